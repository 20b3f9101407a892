// The parameter base and the knob: status texts, refresh from change masks,
// the drag law, the order of host gestures, edits and undo grouping, the
// value bubble, the menus and the modulation feedback.
#include "gui/controls/PPEParamWidgets.h"
#include "gui/views/PPEValueMenus.h"
#include "patch_fixtures.h"
#include "recording_editor.h"
#include "gui/PPEColourScheme.h"
#include "gui/PPELookAndFeel.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace widget_test;

namespace {

// The module id of the first oscillator slot.
uint8_t oscillatorOne()
{
    // Ids run from 0, so the scan stops at the first id whose coordinates are the oscillator
    // section and slot 0. If no id matches, the result equals metapatch_module_id_count, which is
    // no valid id.
    uint8_t id = 0;
    while (id < metapatch_module_id_count
           && !(metapatch_module_coords_of_id[id].section == metapatch_section_osc
                && metapatch_module_coords_of_id[id].slot == 0))
        ++id;
    return id;
}

// Builds a plain pointer event without buttons or modifiers, so a test can call mouseEnter
// directly on a component that has no window. The component is both the event's target and its
// originator.
juce::MouseEvent hoverAt(juce::Component& c)
{
    const juce::Point<float> p(20, 20);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 0, false);
}

// Looks up a parameter's description in the general section, where the block number serves as the
// slot. Neither index is checked, so callers must pass a block and a parameter that exist.
const metapatch_param_t& generalParam(uint8_t block, uint8_t p)
{
    return metapatch_sections[metapatch_section_general].modules[block].params[p];
}

// The editor's log without the status texts.
std::vector<std::string> editsAndGestures(const RecordingEditor& editor)
{
    // rfind with start position 0 tests for a prefix, so every entry starting with "status" is
    // dropped, and so is the exact entry "clear", which is logged when the status is cleared. The
    // remaining entries keep their order, which the gesture tests compare as a whole.
    std::vector<std::string> relevant;
    for (const auto& e : editor.log)
        if (e.rfind("status", 0) != 0 && e != "clear")
            relevant.push_back(e);
    return relevant;
}

// Holds one knob inside a plain parent component, with an editor that logs what the knob asks for.
// Entries name a parameter as section/slot/parameter: "edit 2 0/0/0=65" sets the volume to 65, and
// "edit 3 0/0/0" resets it.
struct KnobFixture : ::testing::Test
{
    // Declared first and so destroyed last: the knob still reports to the editor from its
    // destructor when it is removed during a drag.
    RecordingEditor editor;
    juce::Component parent;
    std::unique_ptr<PPEParamKnob> knob;

    // The description comes from the general section whatever c.section says, so callers must pass
    // section 0. The parent does not own the knob; it gives the value bubble a place to appear.
    void make(metapatch_param_coords_t c)
    {
        knob = std::make_unique<PPEParamKnob>(editor, c, generalParam(c.slot, c.parameter));
        knob->setBounds(0, 0, 48, 48);
        parent.setSize(200, 200);
        parent.addAndMakeVisible(*knob);
    }
    void SetUp() override { make({0, 0, 0}); } // volume
    void TearDown() override { knob.reset(); }
};

// Each event moves the value by the distance since the previous event times a factor that depends
// on that distance. Ten pixels down from 100 give 100 - 31.33 = 68.67, which becomes 68. Twenty
// pixels down from 127 give 127 - 20 * 5 = 27. With Shift the distance does not count: two events
// upwards from 60 give 62.
TEST_F(KnobFixture, DragLawFromTheExamples)
{
    struct Case
    {
        int start;
        std::vector<float> steps; // pointer offsets from the press, one per event
        bool shift;
        int expected;
    };
    const Case cases[] = {
        {50, {-10}, false, 81},         // factor 3.1333334
        {100, {10}, false, 68},         // truncated, not rounded
        {127, {20}, false, 27},         // factor 5
        {60, {2, 4, 6}, false, 54},     // 2 px per event: 2 per event
        {60, {-30, -60}, true, 62},     // Shift: one step per event
        {5, {40}, false, 0},            // clamped
    };
    for (const auto& c : cases)
    {
        // The value is set before the press because the knob does not take over patch values while
        // a drag is running. The second argument is the parameter index.
        knob->setValue(uint8_t(c.start), 0);
        Mouse m {*knob};
        m.press({24, 24}, c.shift ? leftShift : left);
        for (float dy : c.steps)
            m.dragBy(dy);
        EXPECT_EQ(knob->getValue(), c.expected) << "from " << c.start;
        // Ends the drag, so that the next case can set its own start value and its offsets count
        // from a fresh press.
        m.releaseAtPress();
    }
}

// Fixes the exact order that hosts and undo rely on. The gesture begins just before the first
// edit, and grouping starts after that edit, so the first edit opens the undo step and the later
// ones join it. On release the gesture ends before the grouping is switched off.
TEST_F(KnobFixture, OneGestureAndOneUndoStepPerDrag)
{
    knob->setValue(64, 0);
    editor.clearLog();
    Mouse m {*knob};
    m.press({24, 24});
    m.dragBy(-1);
    m.dragBy(-2);
    m.dragBy(-3);
    m.releaseAtPress();
    // One pixel per event gives one step per event, hence 65, 66 and 67. Each edit is followed by
    // its own notification to the host, inside the begin and end pair.
    const std::vector<std::string> expected = {
        "begin 0/0/0", "edit 2 0/0/0=65", "notify 0/0/0", "group on", "edit 2 0/0/0=66", "notify 0/0/0",
        "edit 2 0/0/0=67", "notify 0/0/0", "end 0/0/0", "group off"};
    EXPECT_EQ(editsAndGestures(editor), expected);
    EXPECT_EQ(editor.undoSteps, 1);
    EXPECT_EQ(editor.patch.body[0], 67);
}

// A press or a drag that cannot change the value must leave no empty gesture in the host. The
// gesture therefore opens with the first actual change and not with the press.
TEST_F(KnobFixture, DragAtTheLimitOpensNothingUntilTheFirstChange)
{
    knob->setValue(127, 0);
    editor.clearLog();
    Mouse m {*knob};
    m.press({24, 24});
    m.dragBy(-5);
    EXPECT_TRUE(editor.entries("begin").empty());
    EXPECT_TRUE(editor.entries("edit").empty());
    m.dragBy(-10);
    EXPECT_TRUE(editor.entries("begin").empty());
    // The offset goes from -10 to -9, so this event moves down by one pixel and the value drops to
    // 126 at once. Travel beyond the limit is not stored: the pointer need not first come back the
    // ten pixels it went up.
    m.dragBy(-9); // one pixel down

    EXPECT_EQ(editor.entries("begin").size(), 1u);
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 2 0/0/0=126"}));
    m.releaseAtPress();
    EXPECT_EQ(editor.entries("end").size(), 1u);
    EXPECT_FALSE(editor.grouping);
}

namespace {

// Wheel movements on the knob, in notches (positive up) and sideways.
void wheel(juce::Component& c, float notches, juce::ModifierKeys mods = none, float sideways = 0.0f)
{
    // Zero initialisation also clears the reversed, smooth and inertial flags, so the event looks
    // like an ordinary notched wheel.
    juce::MouseWheelDetails details {};
    details.deltaX = sideways * PPEParamKnob::wheelNotch;
    details.deltaY = notches * PPEParamKnob::wheelNotch;
    c.mouseWheelMove(event(c, {24, 24}, mods, {24, 24}), details);
}

} // namespace

TEST_F(KnobFixture, WheelNotchesStepTheValueAndShiftStepsFinely)
{
    const struct
    {
        const char* what;
        int start;
        std::vector<float> notches;
        juce::ModifierKeys mods;
        int expected;
    } cases[] = {
        {"one notch up", 60, {1}, none, 60 + PPEParamKnob::wheelStep},
        {"two notches down", 60, {-1, -1}, none, 60 - 2 * PPEParamKnob::wheelStep},
        {"Shift: one step a notch", 60, {1, 1, 1}, leftShift.withoutMouseButtons(), 63},
        {"half notches add up", 60, {0.5f, 0.5f}, none, 60 + PPEParamKnob::wheelStep},
        {"a half notch alone", 60, {0.5f}, none, 60},
        {"clamped at the top", 125, {1}, none, 127},
        {"clamped at the bottom", 2, {-3}, none, 0},
    };
    for (const auto& c : cases)
    {
        knob->setValue(uint8_t(c.start), 0);
        for (float n : c.notches)
            wheel(*knob, n, c.mods);
        EXPECT_EQ(knob->getValue(), c.expected) << c.what;
        // Closes the gesture here instead of waiting for the pause that would otherwise end it, so
        // each case runs as a wheel run of its own.
        knob->endWheelRun();
    }
    // Sideways movements are the parents' (the module columns scroll).
    knob->setValue(60, 0);
    wheel(*knob, 0.0f, none, 1.0f);
    EXPECT_EQ(knob->getValue(), 60);
}

// In a view that scrolls, the wheel scrolls it over a knob too, and Ctrl
// with the wheel turns the knob (the manual says so).
TEST_F(KnobFixture, InAScrollingViewTheWheelScrollsAndCtrlWheelTurnsTheKnob)
{
    // The view shows 300 of the column's 2000 pixels and starts at 300, so the knob at 400 is
    // visible and there is room to scroll both ways.
    juce::Viewport view;
    juce::Component column;
    column.setSize(200, 2000);
    parent.removeChildComponent(knob.get());
    column.addAndMakeVisible(*knob);
    knob->setTopLeftPosition(20, 400);
    // False keeps the view from deleting the column, which lives on the stack.
    view.setViewedComponent(&column, false);
    view.setBounds(0, 0, 220, 300);
    view.setViewPosition(0, 300);
    knob->setValue(60, 0);
    editor.clearLog();

    // A notch down without Ctrl must pass through the knob to the view: the value stays at 60, no
    // edit is sent, and the view position grows beyond 300.
    wheel(*knob, -1);
    EXPECT_EQ(knob->getValue(), 60);
    EXPECT_TRUE(editor.entries("edit").empty());
    EXPECT_GT(view.getViewPositionY(), 300) << "the view did not scroll";

    const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier);
    wheel(*knob, 1, ctrl);
    EXPECT_EQ(knob->getValue(), 60 + PPEParamKnob::wheelStep);
    // Shift refines the step together with Ctrl too: the value rises by 1 from 60 + wheelStep,
    // which gives 61 + wheelStep.
    wheel(*knob, 1, ctrl.withFlags(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(knob->getValue(), 61 + PPEParamKnob::wheelStep);
    knob->endWheelRun();
    // The knob belongs to the fixture and outlives this local column, so it is taken out before
    // the column is destroyed.
    column.removeChildComponent(knob.get());
}

// A wheel has no release, so the gesture and the grouping stay open between notches until the run
// is ended. The log has the same shape as that of a drag: the first edit comes before "group on",
// the second after it.
TEST_F(KnobFixture, AWheelRunIsOneGestureAndOneUndoStep)
{
    knob->setValue(64, 0);
    editor.clearLog();
    wheel(*knob, 1);
    wheel(*knob, 1);
    EXPECT_TRUE(knob->isInWheelRun());
    EXPECT_TRUE(editor.grouping);
    knob->endWheelRun(); // the pause after the last notch
    const int v1 = 64 + PPEParamKnob::wheelStep, v2 = v1 + PPEParamKnob::wheelStep;
    const std::vector<std::string> expected = {
        "begin 0/0/0", "edit 2 0/0/0=" + std::to_string(v1), "notify 0/0/0", "group on",
        "edit 2 0/0/0=" + std::to_string(v2), "notify 0/0/0", "end 0/0/0", "group off"};
    EXPECT_EQ(editsAndGestures(editor), expected);
    EXPECT_EQ(editor.undoSteps, 1);
    EXPECT_FALSE(knob->isInWheelRun());

    // The pointer leaving ends a run too; the next notch starts a new step.
    wheel(*knob, -1);
    // The three runs make three undo steps: the two notches up together, the notch down that ends
    // when the pointer leaves, and the last notch down. Without the end at the exit, the last two
    // would merge into one step.
    Mouse {*knob}.exit();
    EXPECT_FALSE(editor.grouping);
    wheel(*knob, -1);
    knob->endWheelRun();
    EXPECT_EQ(editor.undoSteps, 3);
}

// The two presses do not move, so neither sends a value edit. The second click, with a click count
// of 2, sends the reset alone, and the knob takes over the default value without waiting for a
// refresh from the patch. No grouping is left open.
TEST_F(KnobFixture, DoubleClickResetsAtOnce)
{
    knob->setValue(20, 0);
    editor.clearLog();
    Mouse m {*knob};
    m.click({24, 24});
    m.click({24, 24}, left, 2);
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 3 0/0/0"}));
    EXPECT_EQ(knob->getValue(), generalParam(0, 0).default_value);
    EXPECT_FALSE(editor.grouping);
}

// While the button is held, the user's value has priority: a patch value of 90 leaves the knob at
// 10. The value is sent again after the release, so the test does not depend on whether the first
// one was kept for later.
TEST_F(KnobFixture, PatchValuesWaitUntilTheDragEnds)
{
    knob->setValue(10, 0);
    Mouse m {*knob};
    m.press({24, 24});
    knob->setValue(90, 0);
    EXPECT_EQ(knob->getValue(), 10);
    m.releaseAtPress();
    knob->setValue(90, 0);
    EXPECT_EQ(knob->getValue(), 90);
}

// A widget can be destroyed under the pointer, for example when its view is rebuilt. Its
// destructor must then send the missing end of the gesture and switch the grouping off, or the
// host would keep the parameter as touched and later edits would join this undo step.
TEST_F(KnobFixture, RemovedMidDragClosesGestureAndGrouping)
{
    Mouse m {*knob};
    m.press({24, 24});
    m.dragBy(-4);
    ASSERT_TRUE(editor.grouping);
    knob.reset();
    EXPECT_EQ(editor.entries("end").size(), 1u);
    EXPECT_FALSE(editor.grouping);
}

// Follows one pointer visit: entering shows the parameter's name and description in the status,
// pressing shows the bubble, and leaving removes both. The bubble is a child of the knob's parent,
// not of the knob, so it can extend beyond the knob's bounds.
TEST_F(KnobFixture, HoverStatusAndBubble)
{
    Mouse m {*knob};
    m.enter({10, 10});
    EXPECT_EQ(editor.statusTitle, juce::String(generalParam(0, 0).name));
    EXPECT_EQ(editor.statusText, juce::String(generalParam(0, 0).description));
    knob->setValue(127, 0);
    m.press({24, 24}); // a press shows the bubble at once
    EXPECT_TRUE(knob->isBubbleShown());
    EXPECT_EQ(knob->getBubble().getParentComponent(), &parent);
    char expected[256] = {};
    // The expected text comes from the parameter type's own formatter with the same value,
    // coordinates and patch, so the test stays valid if the wording of the values changes.
    generalParam(0, 0).type->formatter(expected, sizeof expected, 127, {0, 0, 0}, &editor.patch);
    EXPECT_EQ(knob->getBubbleText(), juce::String(expected));
    m.releaseAtPress();
    m.exit();
    EXPECT_FALSE(knob->isBubbleShown());
    EXPECT_EQ(knob->getBubble().getParentComponent(), nullptr);
    EXPECT_EQ(editor.log.back(), "clear");

    // Without a parent there is nowhere to show the bubble.
    parent.removeChildComponent(knob.get());
    m.enter();
    m.press({24, 24});
    EXPECT_FALSE(knob->isBubbleShown());
    m.releaseAtPress();
}

// In JUCE a component counts as disabled when one of its parents is, although the knob's own flag
// is still set. The knob must then neither show as hovered nor write anything to the status.
TEST_F(KnobFixture, DisabledParentShowsNoStatus)
{
    parent.setEnabled(false);
    Mouse m {*knob};
    m.enter();
    EXPECT_FALSE(knob->isHovered());
    EXPECT_TRUE(editor.log.empty());
}

// The change mask has one byte per area. A space means that nothing changed, a small number names
// the one changed parameter, and '!' means that all of them changed. The probes record each
// setValue call, so a refresh that should not happen shows up as an extra entry.
TEST(ParamComponent, RefreshFollowsTheChangeMask)
{
    RecordingEditor editor;
    const auto& kind = metapatch_sections[metapatch_section_osc].modules[editor.patch.body[128]];
    ASSERT_GE(kind.param_count, 4u);
    struct Probe : PPEParamComponent
    {
        using PPEParamComponent::PPEParamComponent;
        void setValue(uint8_t v, uint8_t i) override { seen.push_back({v, i}); }
        std::vector<std::pair<int, int>> seen;
    };
    // Two parameters of the same oscillator share one mask byte, so they show that a byte of 3
    // reaches parameter 3 and leaves parameter 2 alone.
    Probe p3(editor, {1, 0, 3}, kind.params[3]), p2(editor, {1, 0, 2}, kind.params[2]);
    uint8_t mask[64];
    const int area = metapatch_change_areas[1][0];
    const auto refresh = [&](uint8_t c) {
        std::memset(mask, ' ', sizeof mask);
        mask[area] = c;
        p3.refreshFromPatch(mask);
        p2.refreshFromPatch(mask);
    };
    refresh(' ');
    EXPECT_TRUE(p3.seen.empty() && p2.seen.empty());
    refresh(3);
    EXPECT_EQ(p3.seen.size(), 1u);
    EXPECT_TRUE(p2.seen.empty());
    refresh('!');
    EXPECT_EQ(p3.seen.size(), 2u);
    EXPECT_EQ(p2.seen.size(), 1u);
    // Byte 128 of the body is the first oscillator's type and its parameter 0, so parameter 2 is
    // read from byte 130. The second value is the parameter index handed to setValue.
    EXPECT_EQ(p2.seen[0], (std::pair<int, int> {editor.patch.body[128 + 2], 2}));
    // A type byte naming no kind: not refreshed.
    editor.patch.body[128] = 250;
    refresh('!');
    // Even with '!' in the mask the count stays at 2: the type byte is looked up at each refresh,
    // and without a kind the parameter's meaning is unknown.
    EXPECT_EQ(p3.seen.size(), 2u);
}

TEST(ParamComponent, EditsAndTimer)
{
    RecordingEditor editor;
    PPEParamComponent volume(editor, {0, 0, 0}, generalParam(0, 0));
    volume.sendReset();
    volume.sendValue(90);
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 3 0/0/0", "edit 2 0/0/0=90"}));
    PPETimer timer;
    // The callback is called by hand below, so the test needs no running message loop and does not
    // depend on timing.
    timer.startTimer(1);
    timer.timerCallback(); // no callback: nothing happens
    int fired = 0;
    timer.callback = [&] { ++fired; };
    timer.timerCallback();
    EXPECT_EQ(fired, 1);
}

// The widget is chosen from the type alone. A type with two choices becomes a switchbox, or a
// checkbox if its role is switch; five choices give a selector. A parameter without a type gets
// the plain base widget and not a null pointer.
TEST(ParamComponent, WidgetClassFollowsTheValueType)
{
    RecordingEditor editor;
    metapatch_type_t range {}, two {}, yesNo {}, many {}, continuous {};
    range.kind = metapatch_type_kind_range;
    two.kind = yesNo.kind = many.kind = metapatch_type_kind_choices;
    two.choice_count = yesNo.choice_count = 2;
    yesNo.role = metapatch_role_switch;
    many.choice_count = 5;
    continuous.kind = metapatch_type_kind_continuous;
    struct Case
    {
        const metapatch_type_t* type;
        const char* expected;
    };
    const Case cases[] = {{nullptr, "plain"}, {&range, "spinner"}, {&two, "switchbox"},
                          {&yesNo, "checkbox"}, {&many, "selector"}, {&continuous, "knob"}};
    for (const auto& c : cases)
    {
        metapatch_param_t param {};
        param.type = c.type;
        auto w = ppeMakeParamWidget(editor, {0, 0, 0}, param);
        const char* got = dynamic_cast<PPEParamSpinner*>(w.get())     ? "spinner"
                          : dynamic_cast<PPEParamSwitchbox*>(w.get()) ? "switchbox"
                          : dynamic_cast<PPEParamCheckbox*>(w.get())  ? "checkbox"
                          : dynamic_cast<PPEParamSelector*>(w.get())  ? "selector"
                          : dynamic_cast<PPEParamKnob*>(w.get())      ? "knob"
                                                                       : "plain";
        EXPECT_STREQ(got, c.expected);
        EXPECT_TRUE(w->isOpaque());
    }
}

// ---- menus -----------------------------------------------------------------

void fillAllMappings(metapatch_t& patch)
{
    // A source byte other than 0 marks a mapping as used, so writing one to all 32 slots leaves no
    // free slot.
    for (uint8_t s = 0; s < 32; ++s)
        metapatch_slot_bytes(patch.body, metapatch_section_mappings, s)[0] = metapatch_source_constant;
}

// Takes the whole path from a right click through the menu to the edits. The chosen source goes
// into the first free mapping slot with this knob's parameter as destination, everything in one
// undo step, and the new mapping is selected at the end.
TEST_F(KnobFixture, MenuAddsAMappingFromASourceAsOneUndoStep)
{
    MenuCapture menus;
    Mouse m {*knob};
    m.press({24, 24}, right);
    ASSERT_EQ(menus.shown.size(), 1u);
    // No mapping of the empty patch targets the volume, so there is nothing to go to.
    EXPECT_EQ(texts(menus.last()), (std::vector<std::string> {"Reset", "Add mapping from..."}));
    // Every source but "None", which would add no mapping; its id adds nothing.
    const auto* sources = subMenu(menus.last(), "Add mapping from...");
    ASSERT_NE(sources, nullptr);
    const auto top = items(*sources);
    ASSERT_FALSE(top.empty());
    EXPECT_FALSE(top.front().separator);
    for (const auto& i : top)
        EXPECT_NE(i.id, PPEMenuIds::choice + metapatch_source_none) << i.text;
    EXPECT_EQ(texts(*sources), (std::vector<std::string> {"Controller", "Modulators", "Matrix", "Paraphonic", "Other"}));
    editor.clearLog();
    menus.answer(PPEMenuIds::choice + metapatch_source_none);
    EXPECT_TRUE(editor.entries("edit").empty());
    const int free = ppeFreeMappingSlot(&editor.patch);
    // Slots 0 to 2 are already in use in this patch. The expected edits below therefore address
    // 4/3, which is section 4, slot 3.
    ASSERT_EQ(free, 3);
    menus.answer(PPEMenuIds::choice + metapatch_source_ctrl4);
    const auto edits = editor.entries("edit");
    // All eleven bytes of the mapping are written in order, not just source and destination, so
    // nothing from earlier use of the slot remains. Bytes 0, 1 and 2 are the source, the
    // destination module and the destination parameter.
    ASSERT_EQ(edits.size(), 11u);
    EXPECT_EQ(edits[0], "edit 2 4/3/0=" + std::to_string(metapatch_source_ctrl4));
    EXPECT_EQ(edits[1], "edit 2 4/3/1=0");
    EXPECT_EQ(edits[3], "edit 2 4/3/3=127");
    EXPECT_EQ(edits[10], "edit 2 4/3/10=64");
    EXPECT_EQ(editor.undoSteps, 1);
    EXPECT_FALSE(editor.grouping);
    EXPECT_EQ(editor.log.back(), "select 4/3");

    // Id 1 is the "Reset" entry. It resets the knob's own parameter and does not touch the new
    // mapping.
    menus.answer(1);
    EXPECT_EQ(editor.entries("edit").back(), "edit 3 0/0/0");
}

// The menu is asynchronous, so the patch may change while it is open. The free slot is searched
// again when the answer arrives; a slot remembered from opening the menu would overwrite mapping 3
// here.
TEST_F(KnobFixture, MenuResultFindsTheFreeSlotAgain)
{
    MenuCapture menus;
    Mouse m {*knob};
    m.press({24, 24}, right);
    // A program change fills the slot the menu saw as free.
    metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 3)[0] = metapatch_source_constant;
    editor.clearLog();
    menus.answer(PPEMenuIds::choice + metapatch_source_ctrl4);
    ASSERT_FALSE(editor.entries("edit").empty());
    EXPECT_EQ(editor.entries("edit")[0].substr(0, 12), "edit 2 4/4/0");
    // With none left the result does nothing.
    fillAllMappings(editor.patch);
    editor.clearLog();
    menus.answer(PPEMenuIds::choice + metapatch_source_ctrl4);
    EXPECT_TRUE(editor.entries("edit").empty());
    EXPECT_TRUE(editor.entries("select").empty());
}

TEST_F(KnobFixture, MenuWithEveryMappingInUseOffersNoNewMapping)
{
    fillAllMappings(editor.patch);
    const auto menu = knob->buildMenu();
    for (const auto& t : texts(menu))
        EXPECT_EQ(t.rfind("Add mapping", 0), std::string::npos) << t;
    EXPECT_EQ(texts(menu)[0], "Reset");
}

// Ids are checked against their ranges: there are 32 mappings, so number 40 does nothing, as does
// 0, which JUCE returns for a dismissed menu. Number 2 is in range and selects its mapping,
// although no mapping of this patch targets the volume.
TEST_F(KnobFixture, MenuIgnoresIdsOutOfRangeAndUnresolvedParameters)
{
    editor.clearLog();
    knob->handleMenuResult(PPEMenuIds::mappingToParam + 40);
    knob->handleMenuResult(PPEMenuIds::choice + 60);
    knob->handleMenuResult(0);
    EXPECT_TRUE(editor.log.empty());
    knob->handleMenuResult(PPEMenuIds::mappingToParam + 2);
    EXPECT_EQ(editor.log, (std::vector<std::string> {"select 4/2"}));

    // A knob of an oscillator whose kind changed away from its parameter.
    const auto& kind = metapatch_sections[1].modules[editor.patch.body[128]];
    // The knob is built for the last parameter of the current kind. Once the type byte is 0, that
    // index no longer exists, so the menu is empty and even the reset id is ignored.
    PPEParamKnob osc(editor, {1, 0, uint8_t(kind.param_count - 1)}, kind.params[kind.param_count - 1]);
    editor.patch.body[128] = 0; // "None": one parameter
    EXPECT_EQ(osc.buildMenu().getNumItems(), 0);
    editor.clearLog();
    osc.handleMenuResult(1);
    EXPECT_TRUE(editor.log.empty());
}

// A mapping stores its destination as a position in the module's list of modulatable parameters. A
// parameter outside that list has no position, so a menu id that would add a mapping must not
// write anything.
TEST_F(KnobFixture, ParameterOutsideTheModulatableListAddsNoMapping)
{
    // Block 0's parameter 1 (colour) is no continuous parameter; find a
    // continuous one that is not modulatable.
    const auto& kind = metapatch_sections[0].modules[0];
    int p = -1;
    for (uint8_t i = 0; i < kind.param_count; ++i)
        if (kind.params[i].type != nullptr && kind.params[i].type->kind == 0 && kind.params[i].type->continuous != 0
            && metapatch_modulatable_position(&kind, i) < 0)
            p = i;
    if (p < 0)
        GTEST_SKIP() << "every continuous parameter of the block is modulatable";
    PPEParamKnob k(editor, {0, 0, uint8_t(p)}, kind.params[p]);
    editor.clearLog();
    k.handleMenuResult(PPEMenuIds::choice + metapatch_source_ctrl1);
    EXPECT_TRUE(editor.entries("edit").empty());
}

// Sources for the macros start at 28 and skip the Morph at parameter 11, which is no source.
// Parameter 10 is therefore 28 + 10 = 38, but parameter 12 is 28 + 11 = 39. The alternate Matrix
// in block 7 shares these sources, so its parameter 3 gives 31.
TEST(KnobMacros, MacroKnobsKnowTheirSources)
{
    RecordingEditor editor;
    struct Case
    {
        uint8_t slot, param;
        bool source;
        int expected;
    };
    const Case cases[] = {{6, 0, true, 28}, {6, 10, true, 38}, {6, 11, false, 0}, {6, 12, true, 39},
                          {6, 14, true, 41}, {7, 3, true, 31}, {0, 0, false, 0}};
    for (const auto& c : cases)
    {
        const auto& kind = metapatch_sections[0].modules[c.slot];
        if (c.param >= kind.param_count)
            continue;
        PPEParamKnob k(editor, {0, c.slot, c.param}, kind.params[c.param]);
        const bool isMacro = kind.params[c.param].type->role == metapatch_role_macro;
        EXPECT_EQ(k.hasMacroSource(), c.source && isMacro) << int(c.slot) << "/" << int(c.param);
        if (k.hasMacroSource())
        {
            EXPECT_EQ(k.getFeedbackSource(), c.expected);
        }
    }
}

TEST(KnobMacros, AddMappingToADestinationFromAMacro)
{
    RecordingEditor editor;
    const auto& kind = metapatch_sections[0].modules[6];
    PPEParamKnob k(editor, {0, 6, 0}, kind.params[0]);
    ASSERT_TRUE(k.hasMacroSource());
    const auto menu = k.buildMenu();
    ASSERT_NE(subMenu(menu, "Add mapping to..."), nullptr);
    const uint8_t osc1 = metapatch_module_ids[1][0];
    editor.clearLog();
    // The id packs the destination: the module id times 256, plus the position in that module's
    // modulatable list. Position 2 thus arrives unchanged in byte 2 of the mapping, and it is not
    // the parameter's index in the module.
    k.handleMenuResult(PPEMenuIds::destination + (osc1 << 8) + 2);
    const auto edits = editor.entries("edit");
    ASSERT_EQ(edits.size(), 11u);
    EXPECT_EQ(edits[0], "edit 2 4/3/0=28");
    EXPECT_EQ(edits[1], "edit 2 4/3/1=" + std::to_string(osc1));
    EXPECT_EQ(edits[2], "edit 2 4/3/2=2");
    EXPECT_EQ(editor.undoSteps, 1);
    // Now the macro has a mapping to go to.
    const auto again = k.buildMenu();
    const auto* goTo = subMenu(again, "Go to...");
    ASSERT_NE(goTo, nullptr);
    // Menu texts count mappings from 1 while ids and log entries count from 0, so "Mapping 4" is
    // slot 3.
    EXPECT_EQ(texts(*goTo), (std::vector<std::string> {"Mapping 4"}));
    editor.clearLog();
    k.handleMenuResult(PPEMenuIds::mappingFromSource + 3);
    EXPECT_EQ(editor.log, (std::vector<std::string> {"select 4/3"}));
}

// ---- feedback --------------------------------------------------------------

synth_voice_feedback_t noFeedback()
{
    synth_voice_feedback_t f {};
    // Offset 0 is a real parameter, the volume. The zeroes from the initialisation would mark it
    // as modulated in every entry, so unused entries need -1.
    for (auto& o : f.modulated_offset)
        o = -1;
    return f;
}

// Entries 2 and 9 both name body offset 0, the volume, and the later one wins with 70. The live
// display ends in two ways: by flushing, or by feedback that no longer contains the parameter.
TEST_F(KnobFixture, ModulatedValueFromTheLastMatchingEntry)
{
    auto f = noFeedback();
    f.modulated_offset[2] = 0;
    f.modulated_value[2] = 40;
    f.modulated_offset[9] = 0;
    f.modulated_value[9] = 70;
    knob->updateFeedback(&f);
    EXPECT_TRUE(knob->isFeedbackLive());
    EXPECT_EQ(knob->getFeedbackValue(), 70);
    knob->flushFeedback();
    EXPECT_FALSE(knob->isFeedbackLive());
    const auto none = noFeedback();
    knob->updateFeedback(&f);
    knob->updateFeedback(&none);
    EXPECT_FALSE(knob->isFeedbackLive());
}

// A macro's feedback comes from the voice's source values and not from the modulated entries. It
// becomes live once some mapping reads the macro: source 30 at 0.5 gives 0.5 * 127 = 63.5, shown
// as 63. The mappings are looked up again at each feedback update, so no refresh is needed in
// between.
TEST(KnobMacros, MatrixMacroIsVeiledUntilAMappingUsesIt)
{
    RecordingEditor editor;
    const auto& kind = metapatch_sections[0].modules[6];
    PPEParamKnob k(editor, {0, 6, 2}, kind.params[2]);
    k.setMatrixStyle(true);
    k.setBounds(0, 0, 40, 40);
    k.setValue(127, 2);
    const auto bg = k.findColour(PPEColourId::backgroundColourId);
    const auto veiled = k.createComponentSnapshot(k.getLocalBounds());
    auto f = noFeedback();
    f.sources[30] = 0.5f;
    k.updateFeedback(&f);
    EXPECT_FALSE(k.isSourceInUse());
    metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 5)[0] = 30;
    k.updateFeedback(&f);
    EXPECT_TRUE(k.isSourceInUse());
    EXPECT_TRUE(k.isFeedbackLive());
    EXPECT_EQ(k.getFeedbackValue(), 63);
    const auto clear = k.createComponentSnapshot(k.getLocalBounds());
    // The veil fades the pointer towards the background.
    const auto pointerPixel = [](const juce::Image& img) { return img.getPixelAt(19, 4); }; // on the full arc
    EXPECT_LT(std::abs(pointerPixel(veiled).getBrightness() - bg.getBrightness()),
              std::abs(pointerPixel(clear).getBrightness() - bg.getBrightness()));
}

// A Matrix knob in use and one veiled are told apart at a glance in every
// scheme: the value arc of a knob in use stands at least 3:1 against the
// background (the rule for marks of state) and at least 2:1 against the same
// arc veiled (the least any scheme gives is 2.1:1; yellow and teal on white
// gave 1.33:1 and 1.36:1 before the arc took on some of the value mark's
// colour, the high-contrast light yellow 1.28:1).
TEST(KnobMacros, InUseAndUnusedDifferInEveryScheme)
{
    RecordingEditor editor;
    const auto& kind = metapatch_sections[0].modules[6];
    // Marks every area as changed, so each refresh reads both the macro's value and the mappings
    // again.
    uint8_t everything[metapatch_change_mask_size];
    std::memset(everything, '!', sizeof everything);
    for (uint32_t theme = 0; theme < ppeThemeCount; ++theme)
        for (uint32_t accent = 0; accent < ppeAccentCount; ++accent)
        {
            SCOPED_TRACE("theme " + std::to_string(theme) + ", accent " + std::to_string(accent));
            const auto lf = makeLookAndFeel({theme, accent});
            PPEParamKnob k(editor, {0, 6, 2}, kind.params[2]);
            k.setLookAndFeel(lf.get());
            k.setMatrixStyle(true);
            k.setBounds(0, 0, 60, 60);
            // At 127 the value arc is full and passes three o'clock, where the pixel is taken. At
            // a low value that pixel would show the unlit part of the ring.
            metapatch_slot_bytes(editor.patch.body, metapatch_section_general, metapatch_block_macros)[2] = 127;
            const auto bg = k.findColour(PPEColourId::backgroundColourId);
            auto* mapping = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 5);
            // The patch is shared by all rounds, so the mapping left from the previous scheme must
            // be cleared before the veiled picture is taken.
            mapping[0] = 0;
            k.refreshFromPatch(everything);
            ASSERT_TRUE(k.isVeiled());
            const auto veiled = k.createComponentSnapshot(k.getLocalBounds());
            mapping[0] = 30; // a mapping from this macro
            k.refreshFromPatch(everything);
            ASSERT_FALSE(k.isVeiled());
            const auto used = k.createComponentSnapshot(k.getLocalBounds());
            const auto arcPixel = [](const juce::Image& image) { return image.getPixelAt(56, 30); }; // on the arc, at three o'clock
            EXPECT_GE(ppeContrastRatio(arcPixel(used), bg), ppeMinimumMarkContrast);
            EXPECT_GE(ppeContrastRatio(arcPixel(used), arcPixel(veiled)), 2.0);
            // JUCE does not own a look and feel set on a component, so the knob lets go of it
            // while lf still exists.
            k.setLookAndFeel(nullptr);
        }
}

// The Morph moves the sound wherever a macro in use stands elsewhere in the
// alternate Matrix: it is drawn in use there, and veiled only where both
// Matrices agree or no mapping reads the macro that differs.
TEST(KnobMacros, MorphIsInUseWhereTheMatricesDiffer)
{
    RecordingEditor editor;
    const auto& kind = metapatch_sections[0].modules[6];
    PPEParamKnob morph(editor, {0, 6, 11}, kind.params[11]);
    morph.setMatrixStyle(true);
    uint8_t* main = metapatch_slot_bytes(editor.patch.body, metapatch_section_general, metapatch_block_macros);
    uint8_t* alternate = metapatch_slot_bytes(editor.patch.body, metapatch_section_general, metapatch_block_macros2);
    // Clears the sources of all mappings first, so that the one mapping set below decides alone
    // whether a macro is in use.
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
        metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, slot)[metapatch_mapping_source] = 0;
    uint8_t* mapping = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 3);
    // The alternate Matrix has no Morph byte. Its first 11 bytes match the main ones, and from
    // there on main byte n corresponds to alternate byte n - 1. After the two copies both Matrices
    // agree although their layouts differ.
    std::memcpy(alternate, main, 11);
    std::memcpy(alternate + 11, main + 12, 3);
    mapping[metapatch_mapping_source] = metapatch_source_macro1 + 12; // FX 1, after the Morph byte
    mapping[metapatch_mapping_amount] = 127;
    mapping[metapatch_mapping_destination_module] = oscillatorOne(); // not the Morph itself
    uint8_t matrices[metapatch_change_mask_size];
    std::memset(matrices, metapatch_mask_unchanged, sizeof matrices);
    // Marks the alternate Matrix alone, not the block the Morph belongs to. The Morph must follow
    // this area as well, or its veil would stay as it was after such an edit.
    matrices[metapatch_change_areas[metapatch_section_general][metapatch_block_macros2]] = '!';
    morph.refreshFromPatch(matrices);
    EXPECT_TRUE(morph.isVeiled());
    // Source macro1 + 12 is read from main byte 13, because the sources skip the Morph, and so
    // from alternate byte 12. The exclusive or with 40 makes the two differ whatever the main
    // value is.
    alternate[12] = uint8_t(main[13] ^ 40);
    morph.refreshFromPatch(matrices); // an edit of the alternate Matrix alone
    EXPECT_FALSE(morph.isVeiled());
    mapping[metapatch_mapping_source] = metapatch_source_macro1; // the macro that differs is unused
    morph.refreshFromPatch(matrices);
    EXPECT_TRUE(morph.isVeiled());
}

// Hovering a Matrix knob names in the status bar what its macro moves here.
TEST(KnobMacros, StatusNamesWhatAMacroMoves)
{
    RecordingEditor editor;
    test_patches::set(&editor.patch, metapatch_section_osc, 0, 0, 27); // a sine in OSC1
    const metapatch_module_t* sine = metapatch_module_of_slot(editor.patch.body, metapatch_section_osc, 0);
    uint8_t module = 0;
    while (module < metapatch_module_id_count
           && !(metapatch_module_coords_of_id[module].section == metapatch_section_osc
                && metapatch_module_coords_of_id[module].slot == 0))
        ++module;
    ASSERT_LT(module, metapatch_module_id_count);
    // The mapping below uses position 1 of the modulatable list, so the list needs at least two
    // entries.
    ASSERT_GT(sine->modulatable_count, 1u);
    EXPECT_EQ(module, oscillatorOne());
    uint8_t* mapping = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 0);
    mapping[metapatch_mapping_source] = metapatch_source_macro1 + 1; // Color
    mapping[metapatch_mapping_destination_module] = module;
    mapping[metapatch_mapping_destination_param] = 1;
    mapping[metapatch_mapping_amount] = 100;
    const auto& kind = metapatch_sections[0].modules[6];
    PPEParamKnob color(editor, {0, 6, 1}, kind.params[1]);
    color.setBounds(0, 0, 40, 40);
    color.mouseEnter(hoverAt(color));
    // The destination byte is a position in the modulatable list, so the name is found through
    // modulatable[1] and not through params[1].
    const juce::String destination = juce::String::fromUTF8(sine->params[sine->modulatable[1]].name);
    EXPECT_TRUE(editor.statusText.contains("Moves OSC")) << editor.statusText;
    EXPECT_TRUE(editor.statusText.contains(destination)) << editor.statusText;
    PPEParamKnob timbre(editor, {0, 6, 0}, kind.params[0]);
    timbre.setBounds(0, 0, 40, 40);
    timbre.mouseEnter(hoverAt(timbre));
    // No mapping of this patch reads macro 0, so the status says so instead of leaving the text of
    // the previous knob.
    EXPECT_TRUE(editor.statusText.contains("Moves nothing in this patch")) << editor.statusText;
}

// A bipolar value draws its arc from the centre value 64 at the top, not from the left end. At 64
// there is no arc, and at 20 it runs from the top to the left, through the sampled pixel.
TEST(KnobPaint, BipolarCentreDrawsNoArcAndPointsUp)
{
    RecordingEditor editor;
    const auto& kind = metapatch_sections[0].modules[2];
    int pan = -1;
    for (uint8_t i = 0; i < kind.param_count; ++i)
        if (kind.params[i].type != nullptr && kind.params[i].type->bipolar != 0)
            pan = i;
    ASSERT_GE(pan, 0);
    PPEParamKnob k(editor, {0, 2, uint8_t(pan)}, kind.params[pan]);
    k.setBounds(0, 0, 46, 46);
    const auto light = k.findColour(PPEColourId::valueLightColourId);
    // Stands for the unlit ring. The pixels are compared by which colour they are nearer to, since
    // smoothed edges need not match either colour exactly.
    const auto faded = light.interpolatedWith(k.findColour(PPEColourId::backgroundColourId), 0.57f);
    const auto distance = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) + std::abs(a.getBlue() - b.getBlue());
    };
    const auto arcPixelAt = [&](int value) {
        k.setValue(uint8_t(value), uint8_t(pan));
        // On the arc, a little left of the top: lit only when the value arc passes there.
        return k.createComponentSnapshot(k.getLocalBounds()).getPixelAt(17, 5);
    };
    const auto centre = arcPixelAt(64), low = arcPixelAt(20);
    EXPECT_LT(distance(centre, faded), distance(centre, light));
    EXPECT_LT(distance(low, light), distance(low, faded));
    // The pointer of the centre stands straight up above the disc's centre.
    k.setValue(64, uint8_t(pan));
    const auto img = k.createComponentSnapshot(k.getLocalBounds());
    // The knob is 46 pixels wide, so x = 23 is its middle, and y = 14 lies 9 pixels above the
    // centre. This point is inside the pointer, away from its smoothed edges, so an exact colour
    // match is possible.
    EXPECT_EQ(img.getPixelAt(23, 14).getARGB(), k.findColour(PPEColourId::valueColourId).getARGB());
}

} // namespace
