// The advanced view inside the editor window at its smallest, default and a
// large size: the four module columns share the width the window gives, all
// of MODULATORS is in view and no blank block remains right of it.
#include "editor_test_support.h"

namespace {

TEST_F(EditorFixture, ModuleColumnsFillTheWindowAtEverySize)
{
    const struct
    {
        int width, height;
    } sizes[] = {{PelkoProcessorEditor::minimumWidth, PelkoProcessorEditor::minimumHeight}, {1250, 720}, {1920, 1080}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.width);
        editor->setSize(size.width, size.height);
        editor->layoutEditor();
        auto& view = editor->getAdvancedView();
        view.setSize(editor->getViewContainer().getWidth(), editor->getViewContainer().getHeight());
        const int viewWidth = view.getViewport().getWidth();
        EXPECT_EQ(viewWidth, size.width - 194);
        const auto& modulators = view.getColumn(3);
        EXPECT_LE(modulators.getRight(), viewWidth); // wholly in view, no scrolling
        EXPECT_LT(viewWidth - modulators.getRight(), 4); // nothing blank beside it
        EXPECT_EQ(view.getViewport().getViewPositionX(), 0);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(view.getColumn(i).getWidth(), view.getColumn(0).getWidth());
    }
}

} // namespace
