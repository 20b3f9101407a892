// The simple matrix view: its layout at the window sizes it is shown at, the
// controls it holds, the page toggle with its accents, refreshes and feedback
// reaching both pages, the menus of its controls as undo steps, hit tests and
// the recoloured row icons.
#include "gui/views/PPESimpleViewComponent.h"
#include "engine/random.h"
#include "gui/controls/PPEParamWidgets.h"
#include "gui/editor/PPEPatchCommands.h"
#include "gui/views/PPEValueMenus.h"
#include "recording_editor.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace widget_test;

namespace {

using R = juce::Rectangle<int>;

// The view inside a parent that draws with the editor's look and feel, as
// in the editor window.
struct MatrixFixture : ::testing::Test
{
    std::unique_ptr<PPELookAndFeel> editorLook = makeLookAndFeel({0, 1});
    RecordingEditor editor;
    juce::Component parent;
    PPESimpleViewComponent view {editor};
    char mask[64];

    MatrixFixture()
    {
        parent.setLookAndFeel(editorLook.get());
        parent.setSize(1056, 560);
        parent.addAndMakeVisible(view);
        view.setBounds(parent.getLocalBounds());
        view.applyColourScheme({0, 1});
        fill('!');
        view.refreshFromPatch(mask);
    }
    ~MatrixFixture() override
    {
        parent.removeChildComponent(&view);
        parent.setLookAndFeel(nullptr);
    }
    void fill(char c) { std::memset(mask, c, sizeof mask); }
    uint8_t* block(int b) { return metapatch_slot_bytes(editor.patch.body, 0, uint8_t(b)); }
    void clickToggle()
    {
        Mouse m {view.getAlternateButton()};
        m.enter();
        m.click({5, 5});
    }
};

TEST(SimpleViewLayout, AtTheSizesItIsShownAt)
{
    // View sizes: the two examples, the editor's view area at 1250 x 720
    // (plug-in), 1250 x 768 (standalone) and the minimum window, and a large
    // screen. Expected boxes worked out by hand from the layout rules.
    struct Row
    {
        int w, h;
        int cw, ch, x0, y0;
        R header0, label3, toggle, cell0, label0, cell13, morph, morphLabel;
    };
    const Row rows[] = {
        {1200, 400, 720, 340, 240, 30, {256, 30, 76, 34}, {564, 64, 108, 18}, {852, 30, 108, 25}, {456, 106, 126, 44},
         {456, 150, 126, 16}, {834, 304, 126, 44}, {456, 304, 126, 44}, {456, 348, 126, 16}},
        {600, 200, 700, 260, -50, -30, {-34, -30, 73, 32}, {265, 2, 105, 18}, {545, -30, 105, 24}, {160, 44, 122, 24},
         {160, 68, 122, 16}, {526, 182, 122, 24}, {160, 182, 122, 24}, {160, 206, 122, 16}},
        {1056, 560, 700, 476, 178, 42, {194, 42, 73, 47}, {493, 89, 105, 18}, {773, 42, 105, 35}, {388, 131, 122, 66},
         {388, 197, 122, 24}, {754, 419, 122, 66}, {388, 419, 122, 66}, {388, 485, 122, 24}},
        {1056, 608, 700, 516, 178, 46, {194, 46, 73, 51}, {493, 97, 105, 18}, {773, 46, 105, 38}, {388, 139, 122, 73},
         {388, 212, 122, 26}, {754, 454, 122, 73}, {388, 454, 122, 73}, {388, 527, 122, 26}},
        {981, 490, 700, 416, 140, 37, {156, 37, 73, 41}, {455, 78, 105, 18}, {735, 37, 105, 30}, {350, 120, 122, 57},
         {350, 177, 122, 20}, {716, 369, 122, 57}, {350, 369, 122, 57}, {350, 426, 122, 20}},
        {2000, 1200, 1200, 1020, 400, 90, {424, 90, 132, 102}, {940, 192, 180, 30}, {1420, 90, 180, 76},
         {760, 257, 210, 151}, {760, 408, 210, 53}, {1390, 896, 210, 151}, {760, 896, 210, 151}, {760, 1047, 210, 53}},
    };
    RecordingEditor editor;
    PPESimpleViewComponent view {editor};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
        view.setSize(row.w, row.h);
        const auto& l = view.getLayout();
        EXPECT_EQ(R(l.x0, l.y0, l.contentWidth, l.contentHeight), R(row.x0, row.y0, row.cw, row.ch));
        EXPECT_EQ(view.getHeaderWidget(0)->getBounds(), row.header0);
        EXPECT_EQ(view.getHeaderLabel(3)->getBounds(), row.label3);
        EXPECT_EQ(view.getAlternateButton().getBounds(), row.toggle);
        EXPECT_EQ(view.getMainWidget(0)->getBounds(), row.cell0);
        EXPECT_EQ(view.getAlternateWidget(0)->getBounds(), row.cell0);
        EXPECT_EQ(view.getCellLabel(0)->getBounds(), row.label0);
        EXPECT_EQ(view.getMainWidget(13)->getBounds(), row.cell13);
        EXPECT_EQ(view.getMorphWidget()->getBounds(), row.morph);
        EXPECT_EQ(view.getMorphLabel()->getBounds(), row.morphLabel);
    }
}

TEST(SimpleViewLayout, CellsFollowTheGridAndCaptionsTheRows)
{
    RecordingEditor editor;
    PPESimpleViewComponent view {editor};
    view.setSize(1056, 560);
    const auto& l = view.getLayout();
    for (int i = 0; i < PPESimpleViewComponent::cellCount; ++i)
    {
        const auto [c, r] = PPESimpleViewComponent::cellPositions[size_t(i)];
        EXPECT_EQ(view.getMainWidget(i)->getPosition(), juce::Point<int>(388 + 122 * c, 131 + 96 * r)) << i;
        EXPECT_EQ(view.getCellLabel(i)->getY(), view.getMainWidget(i)->getBottom()) << i;
    }
    // Captions in the left column, one row height each, icons between them
    // and the grid.
    const auto boxes = view.captionBoxes();
    EXPECT_EQ(boxes[0].caption, R(183, 160, 151, 96));
    EXPECT_EQ(boxes[3].caption.getHeight(), 81); // what is left of the card
    for (size_t row = 0; row < 4; ++row)
    {
        EXPECT_EQ(boxes[row].caption.getY(), 160 + 96 * int(row));
        EXPECT_EQ(boxes[row].icon, R(178 + 200 + 9 + 16 - 49, 164 + 96 * int(row), 25, 25));
        EXPECT_LT(boxes[row].caption.getRight(), boxes[row].icon.getX());
        EXPECT_LT(boxes[row].icon.getRight(), l.gridX);
    }
}

TEST_F(MatrixFixture, HoldsThePatchControlsAndBothMatrixPages)
{
    const char* headerNames[] = {"Volume", "Pitch (semitones)", "Pitch (fine)", "Tuning"};
    const uint8_t headerParams[] = {0, 2, 3, 6};
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(view.getHeaderWidget(i), nullptr);
        EXPECT_EQ(view.getHeaderLabel(i)->text, headerNames[i]);
        const auto c = view.getHeaderWidget(i)->getCoords();
        EXPECT_EQ(RecordingEditor::coords(c), RecordingEditor::coords(0, 0, headerParams[i]));
    }
    EXPECT_NE(dynamic_cast<PPEParamKnob*>(view.getHeaderWidget(0)), nullptr);
    EXPECT_NE(dynamic_cast<PPEParamSelector*>(view.getHeaderWidget(3)), nullptr);

    const char* cellNames[] = {"Timbre", "Color", "Chaos", "Position", "Geometry", "Material", "Decay",
                               "Resonate", "Drive", "Body", "Space", "Source 2", "FX 1", "FX 2"};
    const uint8_t mainParams[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14};
    for (int i = 0; i < PPESimpleViewComponent::cellCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.getCellLabel(i)->text, cellNames[i]);
        EXPECT_EQ(view.getCellLabel(i)->justification, juce::Justification::centred);
        EXPECT_EQ(RecordingEditor::coords(view.getMainWidget(i)->getCoords()), RecordingEditor::coords(0, 6, mainParams[i]));
        EXPECT_EQ(RecordingEditor::coords(view.getAlternateWidget(i)->getCoords()), RecordingEditor::coords(0, 7, i));
        // The same macro on both pages: the same value source behind the knob.
        auto* mainKnob = dynamic_cast<PPEParamKnob*>(view.getMainWidget(i));
        auto* altKnob = dynamic_cast<PPEParamKnob*>(view.getAlternateWidget(i));
        ASSERT_TRUE(mainKnob != nullptr && altKnob != nullptr);
        EXPECT_EQ(mainKnob->getFeedbackSource(), altKnob->getFeedbackSource());
        EXPECT_EQ(mainKnob->getFeedbackSource(), metapatch_source_macro1 + i);
        EXPECT_TRUE(view.getMainWidget(i)->isVisible());
        EXPECT_FALSE(view.getAlternateWidget(i)->isVisible());
    }
    EXPECT_EQ(view.getMorphLabel()->text, "Morph");
    EXPECT_EQ(RecordingEditor::coords(view.getMorphWidget()->getCoords()), RecordingEditor::coords(0, 6, 11));

    // Hover texts of the toggle and of a label.
    Mouse toggle {view.getAlternateButton()};
    toggle.enter();
    EXPECT_EQ(editor.statusTitle, "Main/Alt. Matrix");
    EXPECT_EQ(editor.statusText,
              "Alternate between the main (Morph = 0%) and the alternate (Morph = 100%) version of the matrix");
    toggle.exit();
    Mouse label {*view.getCellLabel(6)};
    label.enter();
    EXPECT_EQ(editor.statusTitle, "Decay");
}

TEST(SimpleViewFactory, NamesOutsideTheCatalogueGiveNothing)
{
    RecordingEditor editor;
    for (const metapatch_param_coords_t c : {metapatch_param_coords_t {0, 0, 31}, metapatch_param_coords_t {0, 8, 0},
                                             metapatch_param_coords_t {9, 0, 0}, metapatch_param_coords_t {0, 7, 14}})
    {
        EXPECT_EQ(PPESimpleViewComponent::createParamWidget(editor, c), nullptr);
        EXPECT_EQ(PPESimpleViewComponent::createParamLabel(editor, c), nullptr);
    }
    auto label = PPESimpleViewComponent::createParamLabel(editor, {0, 6, 11});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontHeight, 0.0f); // scales with the label
}

TEST_F(MatrixFixture, ToggleSwitchesPagesAndTheAlternateAccent)
{
    // Patch accent -> alternate page accent.
    const int expected[9] = {6, 4, 7, 6, 1, 8, 3, 2, 5};
    for (uint32_t theme : {0u, 3u})
        for (uint32_t accent = 0; accent < 9; ++accent)
        {
            SCOPED_TRACE(std::to_string(theme) + "/" + std::to_string(accent));
            editorLook->setColourScheme({theme, accent});
            parent.sendLookAndFeelChange();
            editor.alternate = false;
            view.applyColourScheme({theme, accent});
            EXPECT_EQ(view.getMatrixLookAndFeel().getColourScheme(), (PPEColourScheme {theme, accent}));

            editor.clearLog();
            clickToggle();
            EXPECT_EQ(editor.log.back(), "alternate 1");
            EXPECT_TRUE(view.isShowingAlternate());
            EXPECT_TRUE(view.getAlternateButton().isToggled);
            EXPECT_EQ(view.getMatrixLookAndFeel().getColourScheme(), (PPEColourScheme {theme, uint32_t(expected[accent])}));
            const auto alt = ppeAccentColour(theme, uint32_t(expected[accent]), ppeAccent);
            const auto own = ppeAccentColour(theme, accent, ppeAccent);
            // The alternate page, Morph and the toggle in the alternate accent;
            // the view, its labels and header in the patch's.
            EXPECT_EQ(view.getAlternateWidget(0)->findColour(PPEColourId::accentColourId), alt);
            EXPECT_EQ(view.getMorphWidget()->findColour(PPEColourId::accentColourId), alt);
            EXPECT_EQ(view.getAlternateButton().findColour(PPEColourId::accentColourId), alt);
            EXPECT_EQ(view.findColour(PPEColourId::accentColourId), own);
            EXPECT_EQ(view.getHeaderWidget(0)->findColour(PPEColourId::accentColourId), own);
            EXPECT_EQ(view.getCellLabel(0)->findColour(PPEColourId::accentColourId), own);
            for (int i = 0; i < PPESimpleViewComponent::cellCount; ++i)
            {
                EXPECT_FALSE(view.getMainWidget(i)->isVisible());
                EXPECT_TRUE(view.getAlternateWidget(i)->isVisible());
                EXPECT_TRUE(view.getCellLabel(i)->isVisible());
            }
            EXPECT_TRUE(view.getMorphWidget()->isVisible());
            EXPECT_TRUE(view.getHeaderWidget(3)->isVisible());

            clickToggle();
            EXPECT_EQ(editor.log.back(), "alternate 0");
            EXPECT_FALSE(view.isShowingAlternate());
            EXPECT_FALSE(view.getAlternateButton().isToggled);
            EXPECT_EQ(view.getMatrixLookAndFeel().getColourScheme(), (PPEColourScheme {theme, accent}));
            EXPECT_TRUE(view.getMainWidget(5)->isVisible());
            EXPECT_FALSE(view.getAlternateWidget(5)->isVisible());
        }
    // The toggle asks for no undo step and sends no edit.
    EXPECT_TRUE(editor.entries("edit").empty());
    EXPECT_EQ(editor.undoSteps, 0);
}

TEST_F(MatrixFixture, AppliedSchemeShowsTheStoredPage)
{
    editor.alternate = true;
    view.applyColourScheme({1, 2});
    EXPECT_TRUE(view.isShowingAlternate());
    EXPECT_TRUE(view.getAlternateButton().isToggled);
    EXPECT_EQ(view.getMatrixLookAndFeel().getColourScheme(), (PPEColourScheme {1, 7}));
    // A colour byte past the table is grey, shown as blue on the alternate page.
    view.applyColourScheme({1, 40});
    EXPECT_EQ(view.getMatrixLookAndFeel().getColourScheme(), (PPEColourScheme {1, 6}));
    editor.alternate = false;
    view.applyColourScheme({2, 3});
    EXPECT_FALSE(view.isShowingAlternate());
    EXPECT_TRUE(view.getMainWidget(0)->isVisible());
    EXPECT_EQ(view.getMatrixLookAndFeel().getColourScheme(), (PPEColourScheme {2, 3}));
}

TEST_F(MatrixFixture, RefreshAndFeedbackReachBothPages)
{
    block(6)[0] = 90;
    block(7)[0] = 20;
    block(6)[11] = 70;
    block(0)[0] = 33;
    fill(' ');
    view.refreshFromPatch(mask);
    auto knob = [](PPEParamComponent* w) { return dynamic_cast<PPEParamKnob*>(w); };
    EXPECT_NE(knob(view.getMainWidget(0))->getValue(), 90);

    fill(' ');
    mask[metapatch_change_areas[0][6]] = 0; // Timbre of the main page only
    view.refreshFromPatch(mask);
    EXPECT_EQ(knob(view.getMainWidget(0))->getValue(), 90);
    EXPECT_NE(knob(view.getAlternateWidget(0))->getValue(), 20);
    EXPECT_NE(knob(view.getMorphWidget())->getValue(), 70);

    fill('!');
    view.refreshFromPatch(mask); // the hidden page follows too
    EXPECT_EQ(knob(view.getAlternateWidget(0))->getValue(), 20);
    EXPECT_EQ(knob(view.getMorphWidget())->getValue(), 70);
    EXPECT_EQ(knob(view.getHeaderWidget(0))->getValue(), 33);

    // A mapping from the Timbre macro: both pages' Timbre knobs see it in use
    // at the next tick, hidden or not, and drop it when the display is cleared.
    auto* map = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 5);
    map[0] = metapatch_source_macro1;
    map[1] = metapatch_module_ids[1][0];
    synth_voice_feedback_t feedback {};
    for (auto& o : feedback.modulated_offset)
        o = -1;
    feedback.sources[metapatch_source_macro1] = 0.5f;
    view.updateFeedback(&feedback);
    EXPECT_TRUE(knob(view.getMainWidget(0))->isSourceInUse());
    EXPECT_TRUE(knob(view.getAlternateWidget(0))->isSourceInUse());
    EXPECT_TRUE(knob(view.getAlternateWidget(0))->isFeedbackLive());
    EXPECT_FALSE(knob(view.getMainWidget(1))->isSourceInUse());
    view.flushFeedback();
    EXPECT_FALSE(knob(view.getMainWidget(0))->isFeedbackLive());
    EXPECT_FALSE(knob(view.getAlternateWidget(0))->isFeedbackLive());

    // selectModule is not this view's business.
    view.selectModule(ppeModuleWord(1, 0));
    EXPECT_TRUE(editor.log.empty());
}

TEST_F(MatrixFixture, VeilsFollowTheMappingsAtTheRefreshWithoutAFeedbackTick)
{
    auto knob = [](PPEParamComponent* w) { return dynamic_cast<PPEParamKnob*>(w); };
    auto* morph = knob(view.getMorphWidget());
    auto mapping = [this](int slot) { return metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, uint8_t(slot)); };
    // What the patch says, worked out here: a macro is used when a mapping in
    // use has it as source or sidechain, Morph when a mapping drives it.
    auto macroUsed = [&](uint8_t source) {
        for (int s = 0; s < 32; ++s)
        {
            const uint8_t* m = mapping(s);
            if (m[metapatch_mapping_source] != 0
                && (m[metapatch_mapping_source] == source || m[metapatch_mapping_sidechain] == source))
                return true;
        }
        return false;
    };
    auto morphMappingSlot = [&] {
        for (int s = 0; s < 32; ++s)
        {
            const uint8_t* m = mapping(s);
            // Morph is the first (and only) modulatable parameter of the matrix.
            if (m[metapatch_mapping_source] != 0 && m[metapatch_mapping_destination_module] == metapatch_module_ids[0][6]
                && m[metapatch_mapping_destination_param] == 0)
                return s;
        }
        return -1;
    };
    // Morph also moves the sound where a used macro stands elsewhere in the
    // alternate Matrix.
    auto morphMovesTheSound = [&] {
        const uint8_t* main = metapatch_slot_bytes(editor.patch.body, metapatch_section_general, 6);
        const uint8_t* alternate = metapatch_slot_bytes(editor.patch.body, metapatch_section_general, 7);
        for (int k = 0; k < 14; ++k)
            if (main[k < 11 ? k : k + 1] != alternate[k] && macroUsed(uint8_t(metapatch_source_macro1 + k)))
                return true;
        return false;
    };
    auto expectVeilsAsThePatchSays = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(morph->isVeiled(), morphMappingSlot() < 0 && !morphMovesTheSound());
        for (int i = 0; i < PPESimpleViewComponent::cellCount; ++i)
            for (auto* k : {knob(view.getMainWidget(i)), knob(view.getAlternateWidget(i))})
                EXPECT_EQ(k->isVeiled(), !macroUsed(k->getFeedbackSource())) << i;
    };

    // A patch without mappings: every macro and Morph veiled.
    for (int s = 0; s < 32; ++s)
        std::memset(mapping(s), 0, metapatch_mapping_size);
    fill('!');
    view.refreshFromPatch(mask);
    ASSERT_LT(morphMappingSlot(), 0);
    expectVeilsAsThePatchSays("no mappings");

    // "Randomize Patch": the new patch maps Control A onto Morph and gives
    // the macros targets; the refresh shows that with no tick in between.
    synth_random_seed(3);
    uint8_t changes[metapatch_change_mask_size];
    std::memset(changes, ' ', sizeof changes);
    ppeRandomizePatch(&editor.patch, changes);
    view.refreshFromPatch(reinterpret_cast<const char*>(changes));
    ASSERT_GE(morphMappingSlot(), 0);
    ASSERT_TRUE(macroUsed(metapatch_source_macro1));
    expectVeilsAsThePatchSays("randomised");

    // One mapping's source cleared, its area marked for that byte alone:
    // Morph is veiled again at once, even after a tick had seen it driven.
    synth_voice_feedback_t feedback {};
    for (auto& o : feedback.modulated_offset)
        o = -1;
    feedback.modulated_offset[0] = int16_t(metapatch_section_offsets[0] + metapatch_section_strides[0] * 6 + 11);
    view.updateFeedback(&feedback);
    EXPECT_TRUE(morph->isFeedbackLive());
    const int slot = morphMappingSlot();
    mapping(slot)[metapatch_mapping_source] = 0;
    fill(' ');
    mask[metapatch_change_areas[metapatch_section_mappings][slot]] = metapatch_mapping_source;
    view.refreshFromPatch(mask);
    EXPECT_FALSE(morph->isFeedbackLive());
    expectVeilsAsThePatchSays("Morph unmapped");

    // Clearing the real-time display leaves the veils as the patch has them.
    view.flushFeedback();
    expectVeilsAsThePatchSays("display cleared");
}

TEST_F(MatrixFixture, HitTestsFindTheControlOfTheShownPage)
{
    auto centre = [](juce::Component* c) { return c->getBounds().getCentre(); };
    for (int i = 0; i < PPESimpleViewComponent::cellCount; ++i)
        EXPECT_EQ(view.getComponentAt(centre(view.getMainWidget(i))), view.getMainWidget(i)) << i;
    EXPECT_EQ(view.getComponentAt(centre(view.getMorphWidget())), view.getMorphWidget());
    EXPECT_EQ(view.getComponentAt(centre(view.getHeaderWidget(3))), view.getHeaderWidget(3));
    EXPECT_EQ(view.getComponentAt(centre(&view.getAlternateButton())), &view.getAlternateButton());
    // The caption column and the margins are the view's own.
    EXPECT_EQ(view.getComponentAt(view.captionBoxes()[1].caption.getCentre()), &view);
    EXPECT_EQ(view.getComponentAt(5, 5), &view);

    clickToggle();
    for (int i = 0; i < PPESimpleViewComponent::cellCount; ++i)
        EXPECT_EQ(view.getComponentAt(centre(view.getAlternateWidget(i))), view.getAlternateWidget(i)) << i;
    // Labels are hit themselves; they pass presses on to the view.
    EXPECT_EQ(view.getComponentAt(centre(view.getCellLabel(2))), view.getCellLabel(2));
}

TEST_F(MatrixFixture, MacroKnobMenusAddMappingsAsOneUndoStep)
{
    // Walk the built menus of the Decay macro on each page and add a mapping
    // from it to OSC1's parameter 2: eleven edits, one undo step.
    const uint8_t osc1 = metapatch_module_ids[1][0];
    for (bool alternate : {false, true})
    {
        SCOPED_TRACE(alternate ? "alternate" : "main");
        editor.alternate = !alternate;
        clickToggle();
        ASSERT_EQ(view.isShowingAlternate(), alternate);
        auto* w = alternate ? view.getAlternateWidget(6) : view.getMainWidget(6);
        auto* target = view.getComponentAt(w->getBounds().getCentre());
        ASSERT_EQ(target, w);

        MenuCapture menus;
        Mouse m {*target};
        m.press({10, 10}, right);
        ASSERT_EQ(menus.shown.size(), 1u);
        // On the second page the mapping made from the first is there to go to:
        // both pages stand for one macro source.
        std::vector<std::string> expected {"Reset", "Add mapping to..."};
        if (alternate)
            expected.push_back("Go to...");
        EXPECT_EQ(texts(menus.last()), expected);
        const auto* destinations = subMenu(menus.last(), "Add mapping to...");
        ASSERT_NE(destinations, nullptr);
        EXPECT_FALSE(items(*destinations).empty());

        const int slot = ppeFreeMappingSlot(&editor.patch);
        const int steps = editor.undoSteps;
        editor.clearLog();
        menus.answer(PPEMenuIds::destination + (osc1 << 8) + 2);
        EXPECT_EQ(editor.undoSteps, steps + 1);
        EXPECT_EQ(editor.entries("edit").size(), 11u);
        EXPECT_FALSE(editor.grouping);
        const auto* map = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, uint8_t(slot));
        EXPECT_EQ(map[0], metapatch_source_macro1 + 6); // Decay on either page
        EXPECT_EQ(map[1], osc1);

        // Reset: one reset edit of the knob's own byte.
        editor.clearLog();
        menus.answer(1);
        EXPECT_EQ(editor.entries("edit"),
                  (std::vector<std::string> {alternate ? "edit 3 0/7/6" : "edit 3 0/6/6"}));
        EXPECT_EQ(editor.undoSteps, steps + 2);
    }
}

TEST_F(MatrixFixture, HeaderMenusEditThePatch)
{
    // Volume: a mapping from Control D to it.
    {
        MenuCapture menus;
        Mouse m {*view.getHeaderWidget(0)};
        m.press({10, 10}, right);
        ASSERT_EQ(menus.shown.size(), 1u);
        const auto* sources = subMenu(menus.last(), "Add mapping from...");
        ASSERT_NE(sources, nullptr);
        const int slot = ppeFreeMappingSlot(&editor.patch);
        const int steps = editor.undoSteps;
        menus.answer(PPEMenuIds::choice + metapatch_source_ctrl4);
        EXPECT_EQ(editor.undoSteps, steps + 1);
        const auto* map = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, uint8_t(slot));
        EXPECT_EQ(map[0], metapatch_source_ctrl4);
        EXPECT_EQ(map[1], metapatch_module_ids[0][0]);
    }
    // Tuning: the list of choices; picking one is one set edit.
    {
        MenuCapture menus;
        auto* tuning = view.getHeaderWidget(3);
        Mouse m {*tuning};
        m.press({10, 10});
        ASSERT_EQ(menus.shown.size(), 1u);
        const auto list = items(menus.last());
        ASSERT_GE(list.size(), 3u);
        const int steps = editor.undoSteps;
        editor.clearLog();
        menus.answer(PPEMenuIds::choice + 2);
        EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 2 0/0/6=2"}));
        EXPECT_EQ(editor.undoSteps, steps + 1);
        EXPECT_EQ(block(0)[6], 2);
    }
}

TEST_F(MatrixFixture, IconsTakeTheValueColourOfTheScheme)
{
    auto expectedColour = [this]
    {
        const auto v = view.findColour(PPEColourId::valueColourId);
        return v.withAlpha(uint8_t(std::min(255, juce::roundToInt(v.getAlpha() * 0.6f))));
    };
    // Every drawn pixel of an icon has the icon colour (no black left).
    auto checkIcons = [this](juce::Colour colour)
    {
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_NE(view.getIcon(i), nullptr);
            juce::Image image(juce::Image::ARGB, 36, 36, true);
            {
                juce::Graphics g(image);
                view.getIcon(i)->drawWithin(g, {0, 0, 36, 36}, juce::RectanglePlacement::centred, 1.0f);
            }
            int drawn = 0, black = 0;
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 36; ++x)
                {
                    const auto p = image.getPixelAt(x, y);
                    if (p.getAlpha() == 0)
                        continue;
                    ++drawn;
                    if (p.getAlpha() > 100 && std::abs(p.getRed() - colour.getRed()) > 8)
                        ++black;
                }
            EXPECT_GT(drawn, 100); // an 18 x 18 picture, drawn twice as large
            EXPECT_EQ(black, 0);
        }
    };
    EXPECT_EQ(view.getIconColour(), expectedColour());
    EXPECT_NE(view.getIconColour().withAlpha(uint8_t(255)), juce::Colours::black);
    checkIcons(view.getIconColour());

    for (PPEColourScheme scheme : {PPEColourScheme {1, 5}, PPEColourScheme {3, 8}, PPEColourScheme {2, 0}})
    {
        editorLook->setColourScheme(scheme);
        parent.sendLookAndFeelChange();
        EXPECT_EQ(view.getIconColour(), expectedColour());
        checkIcons(view.getIconColour());
    }
}

TEST_F(MatrixFixture, PaintsTheGradientTheCardAndTheCaptions)
{
    editorLook->setColourScheme({1, 4});
    parent.sendLookAndFeelChange();
    view.applyColourScheme({1, 4});
    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(2, 0), view.findColour(PPEColourId::accentColourId));
    const auto bottom = image.getPixelAt(2, view.getHeight() - 1);
    const auto light = view.findColour(PPEColourId::accentLightColourId);
    EXPECT_NEAR(bottom.getRed(), light.getRed(), 3);
    EXPECT_NEAR(bottom.getGreen(), light.getGreen(), 3);
    const auto& l = view.getLayout();
    EXPECT_EQ(image.getPixelAt(l.x0 - l.margin + 10, l.y0 + l.contentHeight / 2),
              view.findColour(PPEColourId::backgroundColourId));
    // Each caption puts ink of the icon colour into its box.
    const auto background = view.findColour(PPEColourId::backgroundColourId);
    for (const auto& box : view.captionBoxes())
    {
        int ink = 0;
        for (int y = box.caption.getY(); y < box.caption.getBottom(); ++y)
            for (int x = box.caption.getX(); x < box.caption.getRight(); ++x)
                if (image.getPixelAt(x, y) != background)
                    ++ink;
        EXPECT_GT(ink, 50);
    }

    writeReviewPng(image, "simple_view");
}

} // namespace
