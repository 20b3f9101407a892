// Keeping the shown patch view and the matrix page in step with the state.
#include "gui/editor/PelkoProcessorEditor.h"

void PelkoProcessorEditor::syncViewWithState()
{
    // Undo, redo and state loads restore the view flags along with the patch;
    // without this the window would keep showing what the old state chose.
    const bool advanced = processor->state.inAdvancedView != 0;
    if (advancedViewComponent->isVisible() != advanced || simpleViewComponent->isVisible() == advanced)
        switchView();
    if (simpleViewInstance.isShowingAlternate() != isSimpleMatrixAlternate() && lookAndFeel != nullptr)
        simpleViewInstance.applyColourScheme(lookAndFeel->getColourScheme());
}
