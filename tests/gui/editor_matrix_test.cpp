// The matrix view inside the editor window: which view is shown, the page and
// its accent following the scheme, edits made in it, feedback reaching it,
// and undo bringing back the view and page the older state had chosen.
#include "editor_test_support.h"
#include "gui/controls/PPEParamWidgets.h"
#include "widget_test_support.h"

using namespace widget_test;

namespace {

struct EditorMatrixFixture : EditorFixture
{
    PPESimpleViewComponent& matrix() { return editor->getSimpleView(); }
    bool matrixShown() { return matrix().isVisible() && !editor->getAdvancedView().isVisible(); }
    bool advancedShown() { return editor->getAdvancedView().isVisible() && !matrix().isVisible(); }
    void clickAltToggle()
    {
        Mouse m {matrix().getAlternateButton()};
        m.enter();
        m.click({4, 4});
        m.exit();
    }
    void reopen()
    {
        editor.reset();
        editor = std::make_unique<PelkoProcessorEditor>(*processor);
    }
};

TEST_F(EditorMatrixFixture, OpensInTheViewAndOnThePageTheStateNames)
{
    ASSERT_EQ(processor->state.inAdvancedView, 0);
    EXPECT_TRUE(matrixShown());
    EXPECT_EQ(editor->toolbarButton("View")->text, "MATRIX");
    EXPECT_TRUE(editor->toolbarButton("View")->isToggled);
    EXPECT_EQ(matrix().getBounds(), editor->getViewContainer().getLocalBounds());
    EXPECT_FALSE(matrix().isShowingAlternate());

    // A reopened window shows the page and the view last chosen.
    processor->state.simpleMatrixIsAlternate = 1;
    reopen();
    EXPECT_TRUE(matrixShown());
    EXPECT_TRUE(matrix().isShowingAlternate());
    EXPECT_TRUE(matrix().getAlternateButton().isToggled);
    EXPECT_TRUE(matrix().getAlternateWidget(0)->isVisible());

    processor->state.inAdvancedView = 1;
    reopen();
    EXPECT_TRUE(advancedShown());
    EXPECT_EQ(editor->toolbarButton("View")->text, "EDITOR");
}

TEST_F(EditorMatrixFixture, ViewButtonCommandsAndFocusSwitchViews)
{
    const auto undoBefore = processor->undoRing.position;
    editor->toolbarButton("View")->onClick();
    EXPECT_TRUE(advancedShown());
    EXPECT_EQ(processor->state.inAdvancedView, 1);
    EXPECT_TRUE(editor->getCommandManager().invokeDirectly(PelkoProcessorEditor::matrixViewCommand, false));
    EXPECT_TRUE(matrixShown());
    EXPECT_EQ(processor->state.inAdvancedView, 0);
    // Focusing a module (a "Go to..." item of a matrix knob) opens the editor view.
    editor->selectModule(ppeModuleWord(metapatch_section_mappings, 2));
    EXPECT_TRUE(advancedShown());
    // Switching views is no undo step.
    EXPECT_EQ(processor->undoRing.position, undoBefore);
}

TEST_F(EditorMatrixFixture, SchemesReachTheMatrixLookAndFeel)
{
    // Appearance -> theme, patch colour -> accent, and the alternate page's accent.
    struct Row
    {
        int appearance, accent;
        bool alternate;
        PPEColourScheme matrixScheme;
    };
    const Row rows[] = {
        {0, 1, false, {0, 1}}, {0, 1, true, {0, 4}}, {2, 0, true, {1, 6}}, {3, 2, true, {2, 7}},
        {4, 8, true, {3, 5}},  {4, 8, false, {3, 8}}, {7, 6, true, {0, 3}},
    };
    auto* settings = editor->getSettings();
    ASSERT_NE(settings, nullptr);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.appearance) + "/" + std::to_string(row.accent) + "/" + std::to_string(row.alternate));
        processor->state.simpleMatrixIsAlternate = row.alternate ? 1 : 0;
        settings->setValue("Appearance", row.appearance);
        editor->setAccent(row.accent);
        editor->applyColourScheme();
        EXPECT_EQ(matrix().getMatrixLookAndFeel().getColourScheme(), row.matrixScheme);
        EXPECT_EQ(matrix().isShowingAlternate(), row.alternate);
        EXPECT_EQ(matrix().getAlternateButton().isToggled, row.alternate);
        // The view itself keeps the patch's accent.
        EXPECT_EQ(matrix().findColour(PPEColourId::accentColourId),
                  ppeAccentColour(row.matrixScheme.theme, uint32_t(row.accent), ppeAccent));
    }
    settings->setValue("Appearance", 0);
}

TEST_F(EditorMatrixFixture, ToggleStoresThePageWithoutAnUndoStep)
{
    const auto undoBefore = processor->undoRing.position;
    editor->setAccent(1); // "Red"
    clickAltToggle();
    EXPECT_EQ(processor->state.simpleMatrixIsAlternate, 1);
    EXPECT_TRUE(matrix().isShowingAlternate());
    EXPECT_EQ(matrix().getMatrixLookAndFeel().getColourScheme().accent, 4u); // shown as "Green"
    clickAltToggle();
    EXPECT_EQ(processor->state.simpleMatrixIsAlternate, 0);
    EXPECT_EQ(matrix().getMatrixLookAndFeel().getColourScheme().accent, 1u);
    EXPECT_EQ(processor->undoRing.position, undoBefore);
}

TEST_F(EditorMatrixFixture, KnobDragInTheMatrixEditsThePatchAsOneUndoStep)
{
    editor->patchRefreshTimer.callback();
    auto* knob = dynamic_cast<PPEParamKnob*>(matrix().getMainWidget(6)); // Decay
    ASSERT_NE(knob, nullptr);
    auto* decay = metapatch_slot_bytes(processor->state.currentPatch.body, 0, metapatch_block_macros) + 6;
    const uint8_t before = *decay;
    const auto undoBefore = processor->undoRing.position;
    Mouse m {*knob};
    m.enter({20, 20});
    m.press({20, 20});
    for (int i = 1; i <= 10; ++i)
        m.drag({20.0f, 20.0f - 3.0f * float(i)});
    m.release({20, -10});
    EXPECT_GT(*decay, before);
    EXPECT_EQ(processor->undoRing.position, undoBefore + 1);
    editor->changesTimer.callback();
    EXPECT_EQ(knob->getValue(), *decay);

    // The alternate page edits the alternate matrix.
    clickAltToggle();
    auto* alt = dynamic_cast<PPEParamKnob*>(matrix().getAlternateWidget(6));
    ASSERT_NE(alt, nullptr);
    Mouse a {*alt};
    a.enter({20, 20});
    a.click({20, 20}, left, 2); // double click: reset
    editor->changesTimer.callback();
    const auto* altDecay = metapatch_slot_bytes(processor->state.currentPatch.body, 0, metapatch_block_macros2) + 6;
    EXPECT_EQ(*altDecay, metapatch_sections[0].modules[metapatch_block_macros2].params[6].default_value);
    EXPECT_EQ(alt->getValue(), *altDecay);
}

TEST_F(EditorMatrixFixture, FeedbackReachesTheShownMatrix)
{
    // A mapping from the Timbre macro makes its knobs live at the next tick.
    auto* map = metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_mappings, 20);
    map[0] = metapatch_source_macro1;
    map[1] = metapatch_module_ids[1][0];
    for (auto& o : processor->feedbackSnapshot.modulated_offset)
        o = -1;
    processor->feedbackSnapshot.sources[metapatch_source_macro1] = 0.25f;
    editor->snapshotTimerDidTick();
    auto* timbre = dynamic_cast<PPEParamKnob*>(matrix().getMainWidget(0));
    auto* altTimbre = dynamic_cast<PPEParamKnob*>(matrix().getAlternateWidget(0));
    ASSERT_TRUE(timbre != nullptr && altTimbre != nullptr);
    EXPECT_TRUE(timbre->isSourceInUse());
    EXPECT_TRUE(altTimbre->isSourceInUse());
    EXPECT_EQ(timbre->getFeedbackValue(), 31);
    // Clearing the display (a patch change) drops it again.
    editor->resetFeedbackMeters();
    EXPECT_FALSE(timbre->isFeedbackLive());
}

TEST_F(EditorMatrixFixture, FullRefreshAfterUndoShowsTheRestoredViewAndPage)
{
    // An edit in the editor view, then a switch to the matrix's alternate
    // page (neither of which takes an undo step) ...
    editor->showInView(true);
    editor->submitEdit(setEdit(0, 0, 0, 99));
    editor->changesTimer.callback();
    editor->showInView(false);
    clickAltToggle();
    ASSERT_TRUE(matrixShown());
    ASSERT_TRUE(matrix().isShowingAlternate());

    // ... undone: the state is back in the editor view on the main page, and
    // the window follows at its full refresh.
    processor->undo();
    ASSERT_EQ(processor->state.inAdvancedView, 1);
    ASSERT_EQ(processor->state.simpleMatrixIsAlternate, 0);
    editor->patchRefreshTimer.callback();
    EXPECT_TRUE(advancedShown());
    EXPECT_EQ(editor->toolbarButton("View")->text, "EDITOR");
    EXPECT_FALSE(matrix().isShowingAlternate());
    EXPECT_FALSE(matrix().getAlternateButton().isToggled);

    // Redo brings back the matrix on its alternate page.
    processor->redo();
    editor->patchRefreshTimer.callback();
    EXPECT_TRUE(matrixShown());
    EXPECT_TRUE(matrix().isShowingAlternate());
    EXPECT_EQ(editor->toolbarButton("View")->text, "MATRIX");
    // The header knob shows the restored volume.
    auto* volume = dynamic_cast<PPEParamKnob*>(matrix().getHeaderWidget(0));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->getValue(), processor->state.currentPatch.body[0]);
}

TEST_F(EditorMatrixFixture, WindowSnapshotInTheMatrixView)
{
    editor->patchRefreshTimer.callback();
    editor->bankRefreshTimer.callback();
    editor->layoutEditor();
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds());
    // The view area shows the matrix: its gradient starts in the accent.
    const auto area = editor->getViewContainer().getBounds();
    EXPECT_EQ(image.getPixelAt(area.getX() + 2, area.getY()), matrix().findColour(PPEColourId::accentColourId));
    const auto& l = matrix().getLayout();
    EXPECT_EQ(image.getPixelAt(area.getX() + l.x0 + 4, area.getY() + l.y0 + l.contentHeight - 4),
              matrix().findColour(PPEColourId::backgroundColourId));

    // For review: the whole window in the matrix view.
    writeReviewPng(image, "editor_matrix");
}

} // namespace
