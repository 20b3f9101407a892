// The editor's whole-patch operations (clipboard, save to bank, reset) and its
// toolbar actions (input mode, polyphony, tempo, monitor, MIDI mappings,
// volume) on a real processor.
#include "editor_test_support.h"
#include "widget_test_support.h"

#include "gui/controls/PPEMenus.h"
#include "patch/bank.h"
#include "patch/serial.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using widget_test::MenuCapture;

// Sets up known values by writing to the processor's state, which takes no undo step, then runs an
// editor action and compares state and undo position with those before it. Menus are tested in two
// halves: itemsOf reads what a menu offers, and an id then goes to the result handler or to the
// captured menu's answer. Whole patches are mostly compared through serialForm, so one check
// covers everything the serial form holds.
struct Item
{
    juce::String text;
    int id;
    bool ticked;
};

// Copies the fields out, so the result outlives a menu built just for the call. The iterator stays
// on the top level: submenus are not entered, and a separator would be listed as an item.
std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back({it.getItem().text, it.getItem().itemID, it.getItem().isTicked});
    return items;
}

} // namespace

TEST_F(EditorFixture, CopyOfTheEmptyPatchIsItsBase64SerialForm)
{
    editor->resetCurrentPatch();
    editor->copyPatchToClipboard();
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    // Base64 turns three bytes into four characters, so 1368 characters are 342 groups and the
    // form is 1024 to 1026 bytes long.
    EXPECT_EQ(text.length(), 1368);
    // Two Base64 characters hold twelve bits, so this pins the first byte and the upper half of
    // the version byte after it.
    EXPECT_TRUE(text.startsWith("UA"));
    juce::MemoryOutputStream decoded;
    ASSERT_TRUE(juce::Base64::convertFromBase64(decoded, text));
    ASSERT_EQ(decoded.getDataSize(), metapatch_serial_size);
    EXPECT_EQ(std::memcmp(decoded.getData(), serialForm(processor->state.currentPatch).data(), metapatch_serial_size),
              0);
}

TEST_F(EditorFixture, PasteRoundTripsEveryFactoryPatchAsOneUndoStepLeavingTheBank)
{
    std::vector<metapatch_t> factory(200);
    metapatch_bank_load_factory(factory.data());
    const auto slot = processor->state.bankIndex;
    const auto bankSlotBefore = serialForm(processor->state.bank[slot]);
    for (const auto& patch : factory)
    {
        const auto form = serialForm(patch);
        juce::SystemClipboard::copyTextToClipboard(clipboardFormOf(patch));
        const auto before = processor->undoRing.position;
        ASSERT_TRUE(editor->pastePatchFromClipboard()) << patch.name;
        // The position stops rising at maxSteps, which a run of 200 pastes may reach: below the
        // limit each paste adds one, at the limit the number stays.
        EXPECT_EQ(processor->undoRing.position, std::min(before + 1, UndoRing::maxSteps));
        EXPECT_EQ(serialForm(processor->state.currentPatch), form) << patch.name;
    }
    EXPECT_EQ(serialForm(processor->state.bank[slot]), bankSlotBefore);
    EXPECT_TRUE(editor->bankRefreshTimer.isTimerRunning());

    // Undo gives back the patch before the last paste.
    editor->resetCurrentPatch();
    const auto reset = serialForm(processor->state.currentPatch);
    juce::SystemClipboard::copyTextToClipboard(clipboardFormOf(factory[1]));
    ASSERT_TRUE(editor->pastePatchFromClipboard());
    processor->undo();
    EXPECT_EQ(serialForm(processor->state.currentPatch), reset);
}

TEST_F(EditorFixture, PastingTextThatIsNoPatchChangesNothing)
{
    editor->submitEdit(setEdit(0, 2, 1, 77));
    const auto good = serialForm(processor->state.currentPatch);
    auto withVersion = [&](uint8_t version)
    {
        auto form = good;
        form[1] = version;
        return juce::Base64::toBase64(form.data(), form.size());
    };
    const auto valid = juce::Base64::toBase64(good.data(), good.size());
    // The list goes from foreign text to near misses. 1364 characters are the full 1368 less one
    // group of four, so that text is still Base64 but too short. The last entry swaps the first
    // group for the Base64 of a lone Q, which changes the leading byte.
    const juce::String rejected[] = {
        "",
        "hello, world",
        valid.substring(0, 200),                   // truncated
        valid.substring(0, 1364),                  // one group short of the form
        valid + valid,                             // two forms: no single patch
        juce::String::repeatedString("A", 100000), // huge
        "UA!!" + valid.substring(4),               // not Base64
        withVersion(2),
        juce::Base64::toBase64("Q", 1) + valid.substring(4),
    };
    const auto before = processor->undoRing.position;
    for (const auto& text : rejected)
    {
        juce::SystemClipboard::copyTextToClipboard(text);
        EXPECT_FALSE(editor->pastePatchFromClipboard()) << text.substring(0, 40);
        // Both are checked after each text, because a refused paste must neither take a step nor
        // leave part of a patch behind.
        EXPECT_EQ(processor->undoRing.position, before);
        EXPECT_EQ(serialForm(processor->state.currentPatch), good);
    }

    // Version 1 is this program's own; a surrounding blank or line break is fine.
    editor->resetCurrentPatch();
    juce::SystemClipboard::copyTextToClipboard(" " + withVersion(1) + "\n");
    EXPECT_TRUE(editor->pastePatchFromClipboard());
    EXPECT_EQ(serialForm(processor->state.currentPatch), good);
}

TEST_F(EditorFixture, SaveNamesPlaceholderPatchesAfterTheirSlot)
{
    processor->loadProgram(4);
    // The match is exact: another capital or a trailing blank makes it an ordinary name, which is
    // kept. Slots count from 0, so slot 4 gives User5.
    const struct
    {
        const char* name;
        const char* saved;
    } cases[] = {
        {"(empty)", "User5"},
        {"(random)", "User5"},
        {"(Empty)", "(Empty)"},
        {"(empty) ", "(empty) "},
        {"Brass", "Brass"},
    };
    for (const auto& c : cases)
    {
        // strcpy writes nothing past its terminator. Without this clearing, "Brass" after the
        // longer "(empty) " would leave two old characters behind its zero, and these are part of
        // the name array.
        std::memset(processor->state.currentPatch.name, 0, sizeof processor->state.currentPatch.name);
        std::strcpy(processor->state.currentPatch.name, c.name);
        const auto slotBefore = serialForm(processor->state.bank[4]);
        const auto before = processor->undoRing.position;
        editor->savePatchToBank();
        EXPECT_EQ(processor->undoRing.position, before + 1) << c.name;
        EXPECT_STREQ(processor->state.currentPatch.name, c.saved);
        EXPECT_STREQ(processor->state.bank[4].name, c.saved);

        // Undo gives the slot back; the current patch keeps its new name.
        processor->undo();
        EXPECT_EQ(serialForm(processor->state.bank[4]), slotBefore);
        EXPECT_STREQ(processor->state.currentPatch.name, c.saved);
    }
}

TEST_F(EditorFixture, ResetThenUndoReturnsThePatchAndItsSlotInOneStep)
{
    processor->loadProgram(7);
    const auto current = serialForm(processor->state.currentPatch);
    const auto slot = serialForm(processor->state.bank[7]);
    editor->resetCurrentPatch();
    EXPECT_STREQ(processor->state.currentPatch.name, "(empty)");
    EXPECT_STREQ(processor->state.bank[7].name, "(empty)");
    // The slot now holds the empty patch, the very patch each unused slot of
    // the factory bank holds, and its row reads as theirs do.
    ASSERT_STREQ(processor->state.bank[199].name, "(empty)");
    EXPECT_EQ(serialForm(processor->state.bank[7]), serialForm(processor->state.bank[199]));
    EXPECT_EQ(juce::String::fromUTF8(editor->bankGetPatchSummary(7).name, 16),
              juce::String::fromUTF8(editor->bankGetPatchSummary(199).name, 16));
    processor->undo();
    EXPECT_EQ(serialForm(processor->state.currentPatch), current);
    EXPECT_EQ(serialForm(processor->state.bank[7]), slot);
    // The summary has to follow the undone slot as well, or the bank list would go on showing the
    // empty patch.
    EXPECT_STREQ(editor->bankGetPatchSummary(7).name, processor->state.bank[7].name);
}

TEST_F(EditorFixture, ModeButtonCyclesOrEndsTheReportedMode)
{
    processor->state.polyMode = 0;
    // With 3 reported, a click moves the stored mode: 0, 1, 2 and back to 0. Each click takes a
    // step, so three undos lead back to the start.
    processor->reportedPolyMode = 3;
    const auto before = processor->undoRing.position;
    editor->onModeButtonClicked();
    EXPECT_EQ(processor->state.polyMode, 1);
    EXPECT_EQ(processor->undoRing.position, before + 1);
    editor->onModeButtonClicked();
    editor->onModeButtonClicked();
    EXPECT_EQ(processor->state.polyMode, 0); // Poly, MPE, Mono
    processor->undo();
    processor->undo();
    processor->undo();
    EXPECT_EQ(processor->state.polyMode, 0);
    EXPECT_EQ(processor->undoRing.position, before);

    processor->reportedPolyMode = 2; // the engine switched to MPE on MIDI
    // A reported 2 is ended first: the click puts the report back to 3, leaves the stored mode
    // alone and takes no undo step.
    editor->onModeButtonClicked();
    EXPECT_EQ(processor->state.polyMode, 0);
    EXPECT_EQ(processor->reportedPolyMode.load(), 3);
    EXPECT_EQ(processor->undoRing.position, before);
}

TEST_F(EditorFixture, TempoDialogLimitsTheTempoAndRejectsZero)
{
    // Accepted numbers are held within 5 to 500, so 3 becomes 5 and 999 becomes 500. Zero is
    // refused rather than raised to 5, and so is an empty text.
    const struct
    {
        const char* text;
        bool accepted;
        int tempo;
    } cases[] = {{"3", true, 5}, {"999", true, 500}, {"120", true, 120}, {"5", true, 5},
                 {"500", true, 500}, {"0", false, 0}, {"", false, 0}};
    for (const auto& c : cases)
    {
        // 77 is none of the accepted results, so a refused text shows as 77 left in place.
        processor->state.internalClockTempo = 77;
        const auto before = processor->undoRing.position;
        EXPECT_EQ(editor->applyTempoText(c.text), c.accepted) << c.text;
        EXPECT_EQ(processor->state.internalClockTempo, c.accepted ? c.tempo : 77) << c.text;
        EXPECT_EQ(processor->undoRing.position, before + (c.accepted ? 1 : 0));
    }

    auto dialog = editor->createTempoDialog();
    EXPECT_EQ(dialog->getName(), "Internal Tempo");
    auto* field = dialog->getTextEditor("bpm");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), juce::String(int(processor->state.internalClockTempo)));
    field->setText("");
    // insertTextAtCaret goes through the field's input filter, as typing does. The letter is
    // dropped first, leaving 12345, and the cut to three characters follows; the other order would
    // give 12.
    field->insertTextAtCaret("12a345");
    EXPECT_EQ(field->getText(), "123");
}

TEST_F(EditorFixture, TempoMenuShowsTheTempoAndTogglesTheInternalClock)
{
    processor->state.internalClockTempo = 133;
    processor->state.forceInternalClock = 0;
    const auto items = itemsOf(editor->buildTempoMenu());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Set Internal Tempo (133 BPM)...");
    EXPECT_EQ(items[1].text, "Always Use Internal Tempo");
    EXPECT_FALSE(items[1].ticked);
    const auto before = processor->undoRing.position;
    editor->onTempoMenuResult(items[1].id);
    EXPECT_EQ(processor->state.forceInternalClock, 1);
    EXPECT_EQ(processor->undoRing.position, before + 1);
    EXPECT_TRUE(itemsOf(editor->buildTempoMenu())[1].ticked);
    // JUCE gives 0 for a menu closed without a choice, so this result must change nothing.
    editor->onTempoMenuResult(0);
    EXPECT_EQ(processor->undoRing.position, before + 1);
}

// The tempo button reads the internal tempo from the state before any audio
// block (no audio device), follows the tempo dialog at once, and shows the
// host's tempo dimmed only while the host's clock rules.
TEST_F(EditorFixture, TempoButtonShowsTheStatesTempoAndDimsOnlyUnderTheHostsClock)
{
    auto* button = editor->toolbarButton("Tempo");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(processor->clockSource.load(), 0) << "no block rendered";
    EXPECT_EQ(button->text, "120 BPM");
    EXPECT_FALSE(button->isDimmed);
    ASSERT_TRUE(editor->applyTempoText("96"));
    dispatchMessages(20);
    EXPECT_EQ(button->text, "96 BPM");

    const struct
    {
        uint8_t source, hostPosition, forceInternal;
        const char* text;
        bool dimmed;
    } cases[] = {
        {1, 0, 0, "96 BPM", false},  // internal tempo
        {1, 1, 0, "96 BPM", false},  // a host that gives a position, its transport stopped
        {3, 1, 0, "140 BPM", true},  // the host's clock rules
        {3, 1, 1, "96 BPM", false},  // forced internal (before the next block says so)
        {2, 0, 0, "EXT", false},     // MIDI clock
        {0, 0, 0, "96 BPM", false},  // before the first block
    };
    // 140 differs from the state's 96, so the text tells which tempo the button took. In the
    // fourth row the source is still 3, but the forced flag in the state wins, and 96 shows
    // undimmed.
    processor->currentTempo = 140;
    for (const auto& c : cases)
    {
        processor->clockSource = c.source;
        processor->hostPositionReported = c.hostPosition;
        processor->state.forceInternalClock = c.forceInternal;
        editor->refreshTempoButton();
        // The casts make the message show numbers; a uint8_t would go to the stream as a
        // character.
        EXPECT_EQ(button->text, c.text) << int(c.source) << " " << int(c.hostPosition) << int(c.forceInternal);
        EXPECT_EQ(button->isDimmed, c.dimmed) << int(c.source) << " " << int(c.hostPosition) << int(c.forceInternal);
    }
}

TEST_F(EditorFixture, MonitorButtonChoosesAPointAndSwitchesItOff)
{
    MenuCapture capture;
    editor->toolbarButton("Monitor")->onClick();
    ASSERT_EQ(capture.shown.size(), 1u);
    const auto items = itemsOf(capture.last());
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[8].text, "Main (Pre-FX)");
    capture.answer(5); // FX2
    // Menu ids lie one above the monitor points, which keeps 0 free for a dismissed menu: answer 5
    // sets point 4.
    EXPECT_EQ(processor->engineState().monitor_point, 4u);
    EXPECT_EQ(editor->toolbarButton("Monitor")->text, "FX2");

    // A module's held monitor button stays in force when the toolbar's ends.
    editor->setMonitorPoint(1);
    editor->toolbarButton("Monitor")->onClick();
    EXPECT_EQ(capture.shown.size(), 1u); // no menu
    EXPECT_EQ(processor->engineState().monitor_point, 1u);
    // Letting go of the module's point leads to 11 and not back to the toolbar's 4, because the
    // click above has already ended that one.
    editor->setMonitorPoint(11);
    EXPECT_EQ(processor->engineState().monitor_point, 11u);
    EXPECT_EQ(editor->toolbarButton("Monitor")->text, "OFF");

    editor->toolbarButton("Monitor")->onClick();
    capture.answer(0); // dismissed
    EXPECT_EQ(processor->engineState().monitor_point, 11u);
}

TEST_F(EditorFixture, PolyphonyMenuTicksTheVoicesAndSetsThem)
{
    MenuCapture capture;
    processor->state.polyphony = 16;
    editor->toolbarButton("Polyphony")->onClick();
    ASSERT_EQ(capture.shown.size(), 1u);
    const auto items = itemsOf(capture.last());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "4 voices");
    EXPECT_EQ(items[3].text, "16 voices");
    EXPECT_TRUE(items[3].ticked);
    EXPECT_FALSE(items[1].ticked);
    const auto before = processor->undoRing.position;
    // The item id is the voice count itself, so the answer 8 means 8 voices and not the eighth
    // item.
    capture.answer(8);
    EXPECT_EQ(processor->state.polyphony, 8);
    EXPECT_EQ(processor->undoRing.position, before + 1);

    processor->state.polyphony = 5; // from a saved state: no item ticked
    for (const auto& item : itemsOf(editor->buildPolyphonyMenu()))
        EXPECT_FALSE(item.ticked);
}

TEST_F(EditorFixture, MappingsMenuSetsMpePressureAndSlide)
{
    processor->state.midiMapping.mpePressure = 1;
    processor->state.midiMapping.mpeSlide = 3;
    const auto menu = editor->buildMappingsMenu();
    juce::StringArray submenus;
    // The titles carry the current target in brackets, so the submenus are found by their prefix.
    // Targets count from None at 0: 1 is Expression, 2 Control A, 3 Control B.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text.startsWith("MPE Pressure (") || it.getItem().text.startsWith("MPE Slide ("))
        {
            submenus.add(it.getItem().text);
            ASSERT_TRUE(it.getItem().subMenu != nullptr);
            const auto targets = itemsOf(*it.getItem().subMenu);
            ASSERT_EQ(targets.size(), 6u);
            EXPECT_EQ(targets[2].text, "Control A");
        }
    ASSERT_EQ(submenus.size(), 2);
    EXPECT_EQ(submenus[0], "MPE Pressure (Expression)");
    EXPECT_EQ(submenus[1], "MPE Slide (Control B)");

    const auto before = processor->undoRing.position;
    // An id is a base plus the target: 1 to 6 for pressure, 11 to 16 for slide. So 11 + 5 = 16
    // picks target 5 for slide, and the ranges never meet.
    editor->onMappingsMenuResult(11 + 5); // slide: Control D
    EXPECT_EQ(processor->state.midiMapping.mpeSlide, 5);
    editor->onMappingsMenuResult(1 + 0); // pressure: None
    EXPECT_EQ(processor->state.midiMapping.mpePressure, 0);
    EXPECT_EQ(processor->undoRing.position, before + 2);
    editor->onMappingsMenuResult(0);
    EXPECT_EQ(processor->undoRing.position, before + 2);
}

TEST_F(EditorFixture, VolumeDragIsOneUndoStep)
{
    processor->state.masterVolume = 160;
    editor->getVolumeKnob().setValueQuietly(160);
    const auto before = processor->undoRing.position;
    // The second argument is true for the first call only. That call takes the undo step and the
    // other 19 join it, while the value falls by 3 each time: 157, 154 and on to 160 - 60 = 100.
    for (int step = 1; step <= 20; ++step)
        editor->getVolumeKnob().onValueChange(uint8_t(160 - step * 3), step == 1);
    EXPECT_EQ(processor->state.masterVolume, 100);
    EXPECT_EQ(processor->undoRing.position, before + 1);
    EXPECT_TRUE(editor->toolbarButton("Undo")->isEnabled());
    processor->undo();
    EXPECT_EQ(processor->state.masterVolume, 160);

    // A double-click reset takes no step of its own.
    editor->getVolumeKnob().onValueChange(200, false);
    EXPECT_EQ(processor->state.masterVolume, 200);
    // The undo above brought the position back to its start, so an equal value here shows that a
    // call with false took no step.
    EXPECT_EQ(processor->undoRing.position, before);
}
