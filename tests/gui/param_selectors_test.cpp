// Selectors, the destination selector, the switch box, the spinner and the
// checkbox, driven by synthetic mouse events and captured menus.
#include "gui/controls/PPEParamWidgets.h"
#include "gui/views/PPEValueMenus.h"
#include "recording_editor.h"
#include "gui/PPEColourScheme.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

using namespace widget_test;

namespace {

// A value-source parameter in a mapping (byte 0) and in a modulator.
const metapatch_param_t& mappingParam(uint8_t p)
{
    return metapatch_sections[metapatch_section_mappings].modules[0].params[p];
}

// param is null when no modulator kind has a value source, and the coordinates then mean nothing,
// so callers check param first.
struct ModSource
{
    metapatch_param_coords_t coords;
    const metapatch_param_t* param;
};

// Finds the first value-source parameter among the modulator kinds and reports it at slot 1. It
// also changes the editor's patch: the kind found goes into byte 0 of that slot, so that
// coordinates and patch agree. Call it before building the widget.
ModSource modulatorSourceParam(RecordingEditor& editor)
{
    const auto& sec = metapatch_sections[metapatch_section_mod];
    for (uint8_t kind = 1; kind < sec.kind_count; ++kind)
        for (uint8_t p = 0; p < sec.modules[kind].param_count; ++p)
        {
            const auto* t = sec.modules[kind].params[p].type;
            if (t != nullptr && t->role == metapatch_role_value_source)
            {
                metapatch_slot_bytes(editor.patch.body, metapatch_section_mod, 1)[0] = kind;
                return {{metapatch_section_mod, 1, p}, &sec.modules[kind].params[p]};
            }
        }
    return {{}, nullptr};
}

// Takes the first parameter with the role, in order of kind. kindOut and paramOut are written only
// on success; on a null return they keep the caller's values.
const metapatch_param_t* findRole(uint8_t section, uint8_t role, uint8_t& kindOut, uint8_t& paramOut)
{
    const auto& sec = metapatch_sections[section];
    for (uint8_t kind = 0; kind < sec.kind_count; ++kind)
        for (uint8_t p = 0; p < sec.modules[kind].param_count; ++p)
            if (sec.modules[kind].params[p].type != nullptr && sec.modules[kind].params[p].type->role == role)
            {
                kindOut = kind;
                paramOut = p;
                return &sec.modules[kind].params[p];
            }
    return nullptr;
}

TEST(Selector, ShortAndFullNamesOfValueSources)
{
    RecordingEditor editor;
    PPEParamSelector inMapping(editor, {4, 0, 0}, mappingParam(0));
    inMapping.setValue(metapatch_source_ctrl1, 0);
    EXPECT_EQ(inMapping.getText(), "Control A");
    const auto mod = modulatorSourceParam(editor);
    ASSERT_NE(mod.param, nullptr);
    PPEParamSelector inModulator(editor, mod.coords, *mod.param);
    inModulator.setValue(metapatch_source_ctrl1, mod.coords.parameter);
    EXPECT_EQ(inModulator.getText(), "A");
    // An invalid value keeps the previous text and is shown faded.
    inMapping.setValue(200, 0);
    EXPECT_FALSE(inMapping.isValid());
    EXPECT_EQ(inMapping.getText(), "Control A");
}

// Walks one widget through four menu answers: the current value, a new one, a dismissal and an id
// past the list. The log is cleared once, before the first answer, so the final count of one edit
// covers all four.
TEST(Selector, ChoosingFromTheListSendsOneEditOnlyForANewValue)
{
    RecordingEditor editor;
    MenuCapture menus;
    PPEParamSelector s(editor, {4, 5, 0}, mappingParam(0));
    s.setBounds(0, 0, 120, 30);
    s.setValue(metapatch_source_ctrl1, 0);
    (void)s.createComponentSnapshot(s.getLocalBounds()); // lays out the value row
    Mouse m {s};
    m.enter({10, 15});
    m.press({10, 15});
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_TRUE(s.isMenuOpen());
    EXPECT_EQ(menus.shown[0].options.getStandardItemHeight(), 16);
    m.releaseAtPress(); // the menu stays open and the widget pressed
    EXPECT_TRUE(s.isMenuOpen());
    editor.clearLog();
    menus.answer(PPEMenuIds::choice + metapatch_source_ctrl1);
    EXPECT_TRUE(editor.entries("edit").empty());
    EXPECT_FALSE(s.isMenuOpen());
    EXPECT_EQ(editor.log, (std::vector<std::string> {"clear"}));
    m.press({10, 15});
    menus.answer(PPEMenuIds::choice + metapatch_source_ctrl2);
    // Entries read section/slot/parameter=value, so parameter 0 of slot 5 in section 4 becomes 3,
    // which is Control B. The 2 in front goes with a set value; a reset is logged with 3 and no
    // value.
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 2 4/5/0=3"}));
    EXPECT_EQ(s.getText(), "Control B");
    // Dismissing or out-of-range ids change nothing.
    m.press({10, 15});
    menus.answer(0);
    m.press({10, 15});
    menus.answer(PPEMenuIds::choice + 100);
    EXPECT_EQ(editor.entries("edit").size(), 1u);
}

// The second menu entry depends on the module that produces the source. Modulators start at source
// 12, so 14 is slot 14 - 12 = 2 of section 3, shown as MOD3 because names count from 1. 30 is a
// macro, found in section 0, and 45 has no module to go to.
TEST(Selector, ContextMenuGoesToTheModuleBehindTheSource)
{
    RecordingEditor editor;
    MenuCapture menus;
    PPEParamSelector s(editor, {4, 0, 0}, mappingParam(0));
    struct Case
    {
        int source;
        const char* goTo;
        const char* selected;
    };
    const Case cases[] = {{14, "Go to MOD3", "select 3/2"}, {30, "Go to MTX", "select 0/6"}, {45, nullptr, nullptr}};
    for (const auto& c : cases)
    {
        s.setValue(uint8_t(c.source), 0);
        Mouse m {s};
        m.press({5, 5}, right);
        const auto t = texts(menus.last());
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t[0], "Reset");
        if (c.goTo == nullptr)
        {
            EXPECT_EQ(t.size(), 1u);
            continue;
        }
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[1], c.goTo);
        editor.clearLog();
        menus.answer(2);
        EXPECT_EQ(editor.log, (std::vector<std::string> {c.selected}));
    }
    // Sources with MIDI assignments get them appended under a header.
    s.setValue(metapatch_source_ctrl1, 0);
    Mouse m {s};
    m.press({5, 5}, right);
    const auto list = items(menus.last());
    // Assignment entries use 0x7000 plus the source number, which keeps them apart from the small
    // ids of Reset (1) and "Go to" (2).
    EXPECT_EQ(list.back().id, 0x7000 + metapatch_source_ctrl1);
    editor.clearLog();
    menus.answer(1);
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 3 4/0/0"}));
}

// The level is 1 - elapsed / 500: 250 gives 0.5, and from 500 on it is 0. The last row is the
// exception: elapsed 0 gives 0 and not 1, so a trigger time equal to the present one does not
// count as activity.
TEST(Selector, TriggerActivityFadesOverHalfASecond)
{
    RecordingEditor editor;
    uint8_t kind = 0, p = 0;
    const auto* param = findRole(metapatch_section_mod, metapatch_role_trigger_source, kind, p);
    ASSERT_NE(param, nullptr);
    PPEParamSelector s(editor, {3, 0, p}, *param);
    s.setValue(4, p);
    synth_voice_feedback_t f {};
    f.trigger_times[4] = 10000;
    struct Case
    {
        uint32_t elapsed;
        float level;
    };
    for (const auto& c : {Case {1, 0.998f}, Case {250, 0.5f}, Case {499, 0.002f}, Case {500, 0.0f}, Case {0, 0.0f}})
    {
        f.time = 10000 + c.elapsed;
        s.updateFeedback(&f);
        EXPECT_NEAR(s.getFeedbackLevel(), c.level, 1e-5f) << c.elapsed;
    }
    // The last level was 0 and the widget is still live: this state follows from having received
    // feedback, not from its strength, and lasts until the flush.
    EXPECT_TRUE(s.isFeedbackLive());
    s.flushFeedback();
    EXPECT_FALSE(s.isFeedbackLive());
}

TEST(Selector, FortyPixelsHighUsesTheLargerFontRow)
{
    RecordingEditor editor;
    PPEParamSelector s(editor, {4, 0, 0}, mappingParam(0));
    s.setBounds(0, 0, 120, 40);
    (void)s.createComponentSnapshot(s.getLocalBounds());
    EXPECT_EQ(s.getValueRow().getHeight(), 17); // 12 + 5.4, truncated
    EXPECT_EQ(s.getValueRow().getY(), (36 - 17) / 2 + 2);
}

// At this height the value row starts at y = 11 and ends at 28, so 2 lies above it, 20 inside and
// 38 below. Moving off the row has to bring the parameter name back although the mouse is still
// over the widget.
TEST(Selector, HoverOverTheValueRowShowsTheChoice)
{
    RecordingEditor editor;
    PPEParamSelector s(editor, {4, 0, 0}, mappingParam(0));
    s.setBounds(0, 0, 120, 40);
    s.setValue(metapatch_source_ctrl1, 0);
    (void)s.createComponentSnapshot(s.getLocalBounds());
    Mouse m {s};
    m.enter({60, 2});
    EXPECT_EQ(editor.statusTitle, juce::String(mappingParam(0).name));
    m.move({60, 20});
    EXPECT_EQ(editor.statusTitle, "Control A");
    m.move({60, 38});
    EXPECT_EQ(editor.statusTitle, juce::String(mappingParam(0).name));
}

// A destination is held in two parameters: the module id in 1 and the position in that module's
// list of modulatable parameters in 2. Only what changes is sent, and a change of both is one undo
// step.
TEST(DestinationSelector, PositionAloneOrModuleAndPosition)
{
    RecordingEditor editor;
    MenuCapture menus;
    PPEParamDestinationSelector d(editor, {4, 2, 1}, mappingParam(1));
    d.setValue(0, 1);
    d.setValue(3, 2);
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(d.getModuleText(), "Patch");
    Mouse m {d};
    m.press({10, 10});
    editor.clearLog();
    // Menu ids carry the module from bit 8 upwards and the position in the low 8 bits. This one
    // has no module part, so it means module 0, which is already set, and one edit is enough.
    menus.answer(PPEMenuIds::destination + 2);
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 2 4/2/2=2"}));
    EXPECT_EQ(editor.undoSteps, 1);

    const uint8_t osc1 = metapatch_module_ids[1][0];
    m.press({10, 10});
    editor.clearLog();
    editor.undoSteps = 0;
    menus.answer(PPEMenuIds::destination + (osc1 << 8) + 1);
    EXPECT_EQ(editor.entries("edit"),
              (std::vector<std::string> {"edit 2 4/2/1=" + std::to_string(osc1), "edit 2 4/2/2=1"}));
    EXPECT_EQ(editor.undoSteps, 1);
    EXPECT_FALSE(editor.grouping);
    EXPECT_EQ(d.getModuleText(), "OSC1");

    // Same destination: nothing.
    m.press({10, 10});
    editor.clearLog();
    menus.answer(PPEMenuIds::destination + (osc1 << 8) + 1);
    EXPECT_TRUE(editor.entries("edit").empty());

    // "Go to" the destination module.
    m.press({10, 10}, right);
    EXPECT_EQ(texts(menus.last()), (std::vector<std::string> {"Go to OSC1"}));
    editor.clearLog();
    menus.answer(1);
    EXPECT_EQ(editor.log, (std::vector<std::string> {"select 1/0"}));
}

// Byte 128 of the patch body is the kind of the first oscillator slot, the module that osc1 names.
// The test picks the last position this kind offers, then empties the slot so that the position no
// longer exists.
TEST(DestinationSelector, ReplacedKindMakesTheDestinationInvalid)
{
    RecordingEditor editor;
    PPEParamDestinationSelector d(editor, {4, 2, 1}, mappingParam(1));
    const uint8_t osc1 = metapatch_module_ids[1][0];
    const auto& kind = metapatch_sections[1].modules[editor.patch.body[128]];
    d.setValue(osc1, 1);
    d.setValue(uint8_t(kind.modulatable_count - 1), 2);
    ASSERT_TRUE(d.isValid());
    const auto text = d.getParamText();
    editor.patch.body[128] = 0; // "None": nothing to modulate
    // The byte was written straight into the patch, past the widget, so the new check has to be
    // asked for. The old text stays, as with an invalid selector value.
    d.updateDestinationText();
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.getParamText(), text);
}

// ---- switch box, spinner, checkbox -------------------------------------------

struct CustomParam
{
    // param.type points at this member, so the object is built in place and must outlive the
    // widget made from it. A copy would still point at the type of the original.
    metapatch_type_t type {};
    metapatch_param_t param {};
    CustomParam(uint8_t kind, uint8_t min, uint8_t max)
    {
        type.kind = kind;
        type.min = min;
        type.max = max;
        param.name = "Steps";
        param.description = "Number of steps";
        param.type = &type;
    }
};

TEST(Switchbox, HoldingPreviewsAndReleasingOutsideSendsNothing)
{
    RecordingEditor editor;
    uint8_t kind = 0, p = 0;
    const metapatch_param_t* param = nullptr;
    const auto& sec = metapatch_sections[metapatch_section_osc];
    // After the inner break, ++kind still runs before the outer condition ends the search. p keeps
    // the right index, while kind is one past the match and is not used again.
    for (kind = 1; kind < sec.kind_count && param == nullptr; ++kind)
        for (p = 0; p < sec.modules[kind].param_count; ++p)
        {
            const auto* t = sec.modules[kind].params[p].type;
            // A two-way choice with the switch role is what the checkbox shows, so it is passed
            // over here.
            if (t != nullptr && t->kind == metapatch_type_kind_choices && t->choice_count == 2 && t->role != metapatch_role_switch)
            {
                param = &sec.modules[kind].params[p];
                break;
            }
        }
    ASSERT_NE(param, nullptr);
    PPEParamSwitchbox box(editor, {1, 0, p}, *param);
    box.setBounds(0, 0, 60, 30);
    box.setValue(0, p);
    Mouse m {box};
    m.enter({30, 15});
    m.press({30, 15});
    EXPECT_EQ(box.shownChoice(), 1);
    m.drag({100, 15});
    // x = 100 is outside the 60 pixel width, so the preview falls back to the stored choice and
    // the release there commits nothing.
    EXPECT_EQ(box.shownChoice(), 0);
    editor.clearLog();
    m.release({100, 15});
    EXPECT_TRUE(editor.entries("edit").empty());
    m.drag({30, 15});
    m.click({30, 15});
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 2 1/0/" + std::to_string(p) + "=1"}));
    EXPECT_EQ(box.getValue(), 1);

    box.setBounds(0, 0, 60, 40);
    EXPECT_NEAR(box.getFontHeight(), 14.666667f, 1e-4f);
}

TEST(Spinner, DragSensitivityFollowsTheRange)
{
    RecordingEditor editor;
    struct Case
    {
        uint8_t min, max;
        int pixelsPerStep; // dragging up from the middle: the first step
    };
    // 15/127 per pixel over 1..16 (a step per 8.5 px), 0.1 below a range of
    // 10, 64/127 over 0..64.
    for (const auto& c : {Case {1, 16, 9}, Case {1, 3, 10}, Case {0, 64, 2}})
    {
        CustomParam cp(metapatch_type_kind_range, c.min, c.max);
        PPEParamSpinner s(editor, {0, 0, 0}, cp.param);
        s.setBounds(0, 0, 70, 30);
        const int middle = (c.min + c.max) / 2;
        s.setValue(uint8_t(middle), 0);
        Mouse m {s};
        m.press({20, 15});
        m.dragBy(float(-(c.pixelsPerStep - 1)));
        EXPECT_EQ(s.getValue(), middle) << int(c.max);
        m.dragBy(float(-c.pixelsPerStep));
        EXPECT_EQ(s.getValue(), middle + 1) << int(c.max);
        m.dragBy(float(-2 * c.pixelsPerStep));
        // Only 1..3 meets its limit here: the middle is 2, and 2 + 2 is held at 3.
        EXPECT_EQ(s.getValue(), std::min<int>(middle + 2, c.max)) << int(c.max);
        m.releaseAtPress();
    }
}

// The spinner is built from editor and cp, so both must stay declared above it: members are
// initialised in order of declaration and destroyed in reverse.
struct SpinnerFixture : ::testing::Test
{
    RecordingEditor editor;
    CustomParam cp {metapatch_type_kind_range, 1, 16};
    PPEParamSpinner spinner {editor, {0, 0, 0}, cp.param};
    void SetUp() override
    {
        spinner.setBounds(0, 0, 70, 30);
        spinner.setValue(8, 0);
        (void)spinner.createComponentSnapshot(spinner.getLocalBounds()); // lays out the arrows
        editor.clearLog();
    }
    // The arrows: the right-most 10 pixels of the value box (10, 7, 50, 16).
    const juce::Point<float> up {55, 9}, down {55, 20}, body {25, 15};
};

// Ticks are called by hand, so no time has to pass. The press itself steps from 8 to 9. Ticks 0
// and 4 only change the interval, which leaves 1 to 3 for the values 10 to 12 and 5 to 8 for 13 to
// 16.
TEST_F(SpinnerFixture, AutoRepeatTiming)
{
    Mouse m {spinner};
    m.press(up);
    EXPECT_EQ(spinner.getValue(), 9);
    EXPECT_EQ(spinner.getTimerIntervalMs(), 400);
    // Ticks: the first restarts at 250 ms, the fifth at 100 ms, the twentieth at 75 ms.
    std::vector<int> steppedAt;
    for (int tick = 0; tick < 22; ++tick)
    {
        const int before = spinner.getValue();
        spinner.repeatTick();
        if (spinner.getValue() != before)
            steppedAt.push_back(tick);
        // Tick 19 comes well after the value reached 16, so ticks must go on being counted when
        // there is nothing left to step.
        const int restartedWith = tick == 0 ? 250 : tick == 4 ? 100 : tick == 19 ? 75 : 0;
        if (restartedWith != 0)
        {
            EXPECT_EQ(spinner.getTimerIntervalMs(), restartedWith) << tick;
        }
    }
    // Steps on ticks 1..3 and 5..: up to the limit 16 after seven steps.
    EXPECT_EQ(steppedAt, (std::vector<int> {1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(spinner.getValue(), 16);
    m.releaseAtPress();
    EXPECT_FALSE(spinner.isRepeating());
    EXPECT_EQ(editor.undoSteps, 1);
    EXPECT_EQ(editor.entries("group"), (std::vector<std::string> {"group on", "group off"}));
}

// The undo group is opened by the first real change, not by the press, so an up arrow at 16 leaves
// no entry at all. The log is not cleared after setValue, which shows that setting a value from
// outside logs nothing either.
TEST_F(SpinnerFixture, PressAtTheLimitGroupsNothingWithoutAnEdit)
{
    spinner.setValue(16, 0);
    Mouse m {spinner};
    m.press(up);
    spinner.repeatTick();
    spinner.repeatTick();
    m.releaseAtPress();
    EXPECT_TRUE(editor.log.empty());
    // A press at the limit that then drags down starts its own undo step.
    editor.undoSteps = 0;
    m.press(up);
    m.dragBy(20);
    m.releaseAtPress();
    EXPECT_EQ(editor.entries("edit").front(), "edit 2 0/0/0=13"); // 16 - 20 * 15/127, truncated
    EXPECT_EQ(editor.log[1], "group on");
    EXPECT_EQ(editor.undoSteps, 1);
}

// The last argument of click is the click count. On an arrow the second click is one more step, 8
// to 9 to 10; over the value it opens the text field.
TEST_F(SpinnerFixture, DoubleClickOnAnArrowStepsTwiceAndOpensNoField)
{
    Mouse m {spinner};
    m.click(up);
    m.click(up, left, 2);
    EXPECT_EQ(spinner.getValue(), 10);
    EXPECT_FALSE(spinner.isEditing());
    m.click(body);
    m.click(body, left, 2);
    EXPECT_TRUE(spinner.isEditing());
}

// Each row is typed and ended with a key, and edits lists what may reach the editor. A number
// outside 1..16 is dropped, not clamped: 20 does not become 16. Spaces, a plus sign and trailing
// words are accepted.
TEST_F(SpinnerFixture, TypedValues)
{
    struct Case
    {
        const char* typed;
        juce::KeyPress key;
        std::vector<std::string> edits;
    };
    const juce::KeyPress enter(juce::KeyPress::returnKey), escape(juce::KeyPress::escapeKey);
    // The two long numbers would land inside the range if cut to 32 bits: 4294967299 is 2^32 + 3
    // and would give 3, and -4294967295 would give 1.
    const Case cases[] = {
        {"12", enter, {"edit 2 0/0/0=12"}},
        {"20", enter, {}},
        {"  +3 steps", enter, {"edit 2 0/0/0=3"}},
        {"12", escape, {}},
        {"abc", enter, {}}, // reads as 0, outside 1..16
        {"4294967299", enter, {}}, // saturates instead of wrapping into the range
        {"-4294967295", enter, {}},
    };
    for (const auto& c : cases)
    {
        spinner.setValue(8, 0);
        editor.clearLog();
        spinner.handleMenuResult(1); // "Edit value..."
        ASSERT_TRUE(spinner.isEditing());
        // While open, the field is a child of the spinner and listens to the mouse everywhere,
        // which is how it learns of a press outside. Closing must undo both, whichever key ended
        // it.
        EXPECT_EQ(spinner.getTextEditor().getParentComponent(), &spinner);
        EXPECT_TRUE(spinner.getTextEditor().isListeningGlobally());
        spinner.getTextEditor().setText(c.typed, false);
        EXPECT_TRUE(spinner.keyPressed(c.key));
        EXPECT_EQ(editor.entries("edit"), c.edits) << c.typed;
        EXPECT_FALSE(spinner.isEditing());
        EXPECT_EQ(spinner.getTextEditor().getParentComponent(), nullptr);
        EXPECT_FALSE(spinner.getTextEditor().isListeningGlobally());
    }
    EXPECT_FALSE(spinner.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
}

TEST_F(SpinnerFixture, PressElsewhereClosesTheFieldWithoutAnEdit)
{
    juce::Component window;
    window.setSize(300, 200);
    window.addAndMakeVisible(spinner);
    juce::Component other;
    window.addAndMakeVisible(other);
    other.setBounds(100, 100, 50, 50);
    spinner.showTextEditor();
    ASSERT_TRUE(spinner.isEditing());
    // 3 is in range and would be sent if the field committed it, so the missing edit shows that
    // closing this way discards the text.
    spinner.getTextEditor().setText("3", false);
    // What the field hears as a global listener: a press on another component.
    spinner.getTextEditor().mouseDown(event(other, {10, 10}, left, {10, 10}));
    EXPECT_FALSE(spinner.isEditing());
    EXPECT_TRUE(editor.entries("edit").empty());
    EXPECT_FALSE(spinner.getTextEditor().isListeningGlobally());
    // The spinner belongs to the fixture and outlives the local window, so it is detached before
    // the window is destroyed.
    window.removeChildComponent(&spinner);
}

// One pixel, painted afresh for each check, tells whether the cross is drawn. Holding the button
// already shows the result of a release, so the picture changes on the press while the value and
// the edit follow on the release.
TEST(Checkbox, ToggleAndCross)
{
    RecordingEditor editor;
    MenuCapture menus;
    CustomParam cp(metapatch_type_kind_choices, 0, 1);
    cp.type.role = metapatch_role_switch;
    cp.type.choice_count = 2;
    PPEParamCheckbox box(editor, {0, 0, 7}, cp.param);
    box.setBounds(0, 0, 30, 30);
    // The cross runs from (12, 12) to (18, 18); this pixel lies wholly on it.
    const auto crossPixel = [&] { return box.createComponentSnapshot(box.getLocalBounds()).getPixelAt(14, 14); };
    const auto value = box.findColour(PPEColourId::valueColourId);
    const auto bg = box.findColour(PPEColourId::backgroundColourId);
    // Off is an empty box: no trace of a cross that could read as "on".
    EXPECT_EQ(crossPixel().getARGB(), bg.getARGB());
    Mouse m {box};
    m.enter({15, 15});
    EXPECT_EQ(crossPixel().getARGB(), bg.getARGB());
    m.press({15, 15});
    EXPECT_EQ(crossPixel().getARGB(), value.getARGB()); // what a release gives
    m.release({15, 15});
    EXPECT_TRUE(box.getValue());
    EXPECT_EQ(crossPixel().getARGB(), value.getARGB());
    m.press({15, 15});
    EXPECT_NE(crossPixel().getARGB(), value.getARGB()); // held over an "on" box: off
    m.release({15, 15});
    EXPECT_FALSE(box.getValue());
    m.click({15, 15});
    EXPECT_EQ(editor.entries("edit"),
              (std::vector<std::string> {"edit 2 0/0/7=1", "edit 2 0/0/7=0", "edit 2 0/0/7=1"}));
    m.press({5, 5}, right);
    EXPECT_EQ(texts(menus.last()), (std::vector<std::string> {"Reset"}));
    menus.answer(1);
    EXPECT_EQ(editor.entries("edit").back(), "edit 3 0/0/7");
}

} // namespace
