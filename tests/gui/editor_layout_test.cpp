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

// A host's window and many window managers draw a resize grip over the
// window's bottom right corner, where the status bar ends when no on-screen
// keyboard lies below it: the load figure stays whole and clear of that
// corner at every size of the window.
TEST_F(EditorFixture, TheLoadFigureKeepsClearOfTheResizeCorner)
{
    auto& load = editor->getLoadDisplay();
    const int corner = PelkoProcessorEditor::resizeCornerSize;
    for (int width = PelkoProcessorEditor::minimumWidth; width <= PelkoProcessorEditor::maximumSize; width += 97)
        for (const int height : {PelkoProcessorEditor::minimumHeight, 720, 1080, PelkoProcessorEditor::maximumSize})
        {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            editor->setSize(width, height);
            editor->layoutEditor();
            const auto figure = editor->getLocalArea(load.getParentComponent(), load.getBounds());
            EXPECT_EQ(figure.getWidth(), 42);
            EXPECT_TRUE(editor->getStatusBar().getBounds().contains(figure));
            EXPECT_FALSE(figure.intersects(juce::Rectangle<int>(width - corner, height - corner, corner, corner)))
                << figure.toString().toStdString();
        }
}

} // namespace
