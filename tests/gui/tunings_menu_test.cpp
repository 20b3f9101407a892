// The tunings menus, slot names, the reference-frequency dialog and the
// tuning file import, driven through a recording stand-in for the editor.
#include "gui/editor/PPETunings.h"
#include "tunings/tuning_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace
{

// Drives the tunings menus, slot-name storage, the reference frequency reading and the file import
// without a real editor. The code under test reports through the PPETuningActions callbacks; the
// recorder appends the arguments to its lists and changes no ProcessorState, so a test that wants
// a tuning stored applies it by hand. The usual path is a default state, a menu built from it, an
// entry run by its label, then a look at the lists. The lists keep growing until a test clears
// them, so indexes and sizes count from the last clear.
struct RecordingTunings : PPETuningActions
{
    // Holds its own copies of the arguments, so a test can compare them after the menu that caused
    // the call is gone.
    struct Call
    {
        uint64_t slot;
        juce::String name;
        TuningDescriptor descriptor;
    };
    std::vector<Call> set;
    // Slot numbers in order of arrival. Comparing a whole list with {5} also catches a second,
    // unwanted call, which a check of the last value would miss.
    std::vector<uint64_t> global, asked, imported;
    juce::StringArray failures;

    void setTuning(uint64_t slot, const juce::String& name, const TuningDescriptor& d) override
    {
        set.push_back({slot, name, d});
    }
    void setGlobalTuning(uint64_t slot) override { global.push_back(slot); }
    void askReferenceFrequency(uint64_t slot) override { asked.push_back(slot); }
    void importTuning(uint64_t slot) override { imported.push_back(slot); }
    void showImportFailure(const juce::String& message) override { failures.add(message); }
};

// The defaults matter to the tests: slot 0 is the global tuning and the eight slots have no names,
// hence "TUN1 (global)" and a bare "TUN2".
std::unique_ptr<ProcessorState> freshState()
{
    auto state = std::make_unique<ProcessorState>();
    processor_state_init_defaults(state.get());
    return state;
}

// Runs the item with the given text in a menu (looking into submenus).
bool choose(const juce::PopupMenu& menu, const juce::String& text)
{
    // Entries without an action, such as section headers, are passed over even when their text
    // matches. The first match in menu order wins.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            // Called directly, without showing the menu, so whatever the action records is in the
            // lists when this function returns.
            it.getItem().action();
            return true;
        }
    // Lets a caller tell a missing label from an action that ran and recorded nothing.
    return false;
}

// Stays on the top level, unlike choose(). Ticks are appended to the given vector, so a caller
// that reuses one must clear it first or the old flags shift the positions.
juce::StringArray topLabels(const juce::PopupMenu& menu, std::vector<bool>* ticks = nullptr)
{
    juce::StringArray labels;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        labels.add(it.getItem().text);
        if (ticks != nullptr)
            ticks->push_back(it.getItem().isTicked);
    }
    return labels;
}

struct TempFolder
{
    // The random part of the name keeps test runs that share the system's temporary folder apart.
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("pelko-tunings-" + juce::String::toHexString(juce::Random().nextInt64()));
    TempFolder() { dir.createDirectory(); }
    // Runs on a failed ASSERT too, since that returns from the test body. It takes the pipe and
    // the 2 GB file along with the rest.
    ~TempFolder() { dir.deleteRecursively(); }
    juce::File write(const juce::String& name, const juce::String& text)
    {
        auto f = dir.getChildFile(name);
        f.replaceWithText(text);
        return f;
    }
};

} // namespace

TEST(TuningsMenu, SlotsShowNamesGlobalAndActive)
{
    auto state = freshState();
    RecordingTunings actions;
    std::vector<bool> ticks;
    auto labels = topLabels(ppeTuningsMenu(*state, 2, actions), &ticks);
    EXPECT_EQ(labels, juce::StringArray({"TUN1 (global)", "TUN2", "TUN3", "TUN4", "TUN5", "TUN6", "TUN7", "TUN8"}));
    // Slots count from 0 while labels count from 1, so active slot 2 ticks the third entry, TUN3.
    // The global mark is independent of the tick.
    EXPECT_EQ(ticks, (std::vector<bool>{false, false, true, false, false, false, false, false}));
    ticks.clear();
    topLabels(ppeTuningsMenu(*state, 8, actions), &ticks); // the standard table: nothing ticked
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), true), 0);

    // Pelog into slot 3 reaches the editor; stored, the entry shows its name.
    ASSERT_TRUE(choose(ppeSpecificTuningSubMenu(3, *state, actions), "Pelog"));
    ASSERT_EQ(actions.set.size(), 1u);
    EXPECT_EQ(actions.set[0].slot, 3u);
    EXPECT_EQ(actions.set[0].name, "Pelog");
    EXPECT_EQ(actions.set[0].descriptor.kind, tuning_kind_scale);
    // The recorder left the state alone, so the chosen tuning is stored here, as the next menu
    // reads names from the state.
    ppeApplyTuning(state->tunings[3], actions.set[0].name, actions.set[0].descriptor);
    state->globalTuningIndex = 3;
    labels = topLabels(ppeTuningsMenu(*state, 3, actions));
    // The mark moves with globalTuningIndex: slot 0 loses it and slot 3 gains it after its name.
    EXPECT_EQ(labels[0], "TUN1");
    EXPECT_EQ(labels[3], "TUN4 Pelog (global)");
    // Key 69 is A4. Semitone 69 with fraction 0 means that this scale leaves A4 at its usual
    // pitch.
    EXPECT_EQ(state->tunings[3].table.semitone[69], 69);
    EXPECT_EQ(state->tunings[3].table.fraction[69], 0);

    // Menu label and stored name are separate texts. "Bohlen-Pierce just" has 18 characters, more
    // than the 16 a slot name holds, and is stored as the 14 characters of "Bohln-Prc.Just";
    // "19edo" is the same in both.
    const struct
    {
        const char* label;
        const char* stored;
    } names[] = {{"Werckmeister III", "WerckmeisterIII"},
                 {"1/4 comma", "Meantone 1/4c"},
                 {"Bohlen-Pierce just", "Bohln-Prc.Just"},
                 {"19edo", "19edo"}};
    for (const auto& n : names)
    {
        actions.set.clear();
        ASSERT_TRUE(choose(ppeSpecificTuningSubMenu(0, *state, actions), n.label)) << n.label;
        EXPECT_EQ(actions.set.at(0).name, n.stored);
    }

    // "Hirajoshi" and "22 Shruti" give one table.
    actions.set.clear();
    choose(ppeSpecificTuningSubMenu(0, *state, actions), "Hirajoshi");
    choose(ppeSpecificTuningSubMenu(0, *state, actions), "22 Shruti");
    const auto a = tuning_compute_table(actions.set[0].descriptor), b = tuning_compute_table(actions.set[1].descriptor);
    // Compares the computed tables byte by byte, so a difference of a single fraction unit in one
    // key would show.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(TuningsMenu, SubMenuItemsAndTheirActions)
{
    auto state = freshState();
    RecordingTunings actions;
    const auto menu = ppeSpecificTuningSubMenu(0, *state, actions);
    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().text, "Set As Global Tuning");
    EXPECT_FALSE(it.getItem().isEnabled); // slot 0 is global already
    int headers = 0, items = 0;
    for (juce::PopupMenu::MenuItemIterator all(menu); all.next();)
    {
        // A bool adds 0 or 1, so both sums are counts over the top level of the menu.
        headers += all.getItem().isSectionHeader;
        items += all.getItem().action != nullptr;
    }
    EXPECT_EQ(headers, 6);
    // 42 entries with an action; the four ones stand for the single commands, which the calls
    // below run by label.
    EXPECT_EQ(items, 1 + 1 + 1 + 1 + 38);

    // Slot 5 differs from the global slot 0, so this command is available here. Each call builds a
    // new menu for slot 5, and the 5 in the lists shows that the slot number reaches the callback.
    EXPECT_TRUE(choose(ppeSpecificTuningSubMenu(5, *state, actions), "Set As Global Tuning"));
    EXPECT_TRUE(choose(ppeSpecificTuningSubMenu(5, *state, actions), "Import SCL/KBM/both/SYX..."));
    EXPECT_TRUE(choose(ppeSpecificTuningSubMenu(5, *state, actions), "12edo with reference tone (A4)..."));
    EXPECT_TRUE(choose(ppeSpecificTuningSubMenu(5, *state, actions), "None (12edo)"));
    EXPECT_EQ(actions.global, std::vector<uint64_t>{5});
    EXPECT_EQ(actions.imported, std::vector<uint64_t>{5});
    EXPECT_EQ(actions.asked, std::vector<uint64_t>{5});
    ASSERT_EQ(actions.set.size(), 1u);
    // Choosing no tuning still goes through setTuning, with an empty name and a descriptor whose
    // table leaves the keys at their equal-tempered pitch.
    EXPECT_TRUE(actions.set[0].name.isEmpty());
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(actions.set[0].descriptor)));
}

TEST(TuningsMenu, StoredNamesAreFilteredTrimmedAndBounded)
{
    const struct
    {
        juce::String in;
        const char* stored;
    } cases[] = {
        {"  Pelog  ", "Pelog"},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"}, // 16 characters fill the field
        {juce::String::fromUTF8("\xe2\x82\xac\xe2\x82\xac"), ""}, // nothing allowed
        {juce::String::fromUTF8("ABCDEFGHIJKLMNO\xc2\xb0"), "ABCDEFGHIJKLMNO"}, // a split degree sign is dropped
        {juce::String::fromUTF8("A\xc2\xb0"), "A\xc2\xb0"},
        {"a\tb", "ab"},
        {juce::String::fromUTF8("\xe2\x82\xac Pelog \t"), "Pelog"}, // trimmed after filtering
    };
    for (const auto& c : cases)
    {
        char field[tuning_slot_name_size];
        // Filled with a visible letter so that bytes the function leaves unwritten are noticed by
        // the zero check below.
        std::memset(field, 'x', sizeof field);
        ppeStoreTuningName(field, c.in);
        // A name of 16 characters fills the field and has no terminator, so the length must be
        // bounded by the field size. In the degree-sign case 15 letters plus two UTF-8 bytes make
        // 17, and the half that would fit is left out.
        EXPECT_EQ(std::string(field, strnlen(field, sizeof field)), c.stored) << c.in;
        for (size_t i = strnlen(field, sizeof field); i < sizeof field; ++i)
            EXPECT_EQ(field[i], 0);
    }
}

TEST(ReferenceFrequency, DialogAndItsReading)
{
    auto window = ppeCreateReferenceFrequencyDialog(nullptr);
    // The dialog's text field is looked up by the name "hz", so renaming it there breaks this
    // lookup.
    auto* field = window->getTextEditor("hz");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), "440");
    EXPECT_EQ(window->getNumButtons(), 2);

    auto r = ppeReferenceTuningFor("440");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "A4=440Hz");
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(r->descriptor)));

    r = ppeReferenceTuningFor("432");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "A4=432Hz");
    const auto t = tuning_compute_table(r->descriptor);
    // 12 * log2(432/440) is about -0.3177, so A4 lands at 68.6823: semitone 68 and 0.6823 * 16384
    // = 11179 as the fraction.
    EXPECT_EQ(t.semitone[69], 68);
    EXPECT_EQ(t.fraction[69], 11179);

    // The name is made from the number read, not from the typed text, so leading zeros vanish.
    EXPECT_EQ(ppeReferenceTuningFor("00440")->name, "A4=440Hz");
    // The descriptor holds thousandths of a hertz: 15999 becomes 15999000. This is the highest
    // whole number accepted, as 16000 is refused below.
    EXPECT_EQ(ppeReferenceTuningFor("15999")->descriptor.referenceFrequency, 15999000u);
    for (const char* refused : {"16000", "99999", "0", "", "x12"})
        EXPECT_FALSE(ppeReferenceTuningFor(refused).has_value()) << refused;
}

TEST(TuningImport, FileCombinationsAndTheirResults)
{
    TempFolder tmp;
    RecordingTunings actions;
    const auto scl = tmp.write("third.scl", "! third.scl\nThirds\n 2\n 5/4\n 2/1\n");
    const auto kbm = tmp.write("map.kbm", "");
    // The upper-case extension shows that case is ignored: together with map.kbm it counts as a
    // second KBM file.
    const auto kbm2 = tmp.write("other.KBM", "");
    const auto text = tmp.write("notes.txt", "hello");
    const auto broken = tmp.write("broken.syx", "not a dump");
    const auto badScale = tmp.write("bad.scl", "bad\n 3\n 9/8\n 5/4x\n 2/1\n");
    const auto badMap = tmp.write("bad.kbm", "12\n0\n127\n60\n69\n440.0\n12\n0\n\n2\n");

    juce::MemoryBlock dump;
    // Zeroed, so the bytes not set below are 0, among them the fractions of the keys.
    dump.setSize(mts_bulk_dump_size, true);
    auto* d = static_cast<uint8_t*>(dump.getData());
    d[0] = 0xF0, d[1] = 0x7E, d[3] = 0x08, d[4] = 0x01, d[407] = 0xF7;
    // The name takes bytes 6 to 21 and has no terminator. Three bytes per key follow from 22:
    // semitone, then the high and low seven bits of the fraction.
    std::memcpy(d + 6, "ABCDEFGHIJKLMNOP", 16);
    for (int k = 0; k < 128; ++k)
        d[22 + 3 * k] = uint8_t(k);
    d[22 + 3 * 60 + 1] = 0x40; // key 60 half a semitone up
    const auto syx = tmp.dir.getChildFile("dump.syx");
    syx.replaceWithData(dump.getData(), dump.getSize());
    // A pipe would block a reader, and a 2 GB file (sparse) only fill the memory.
    const auto fifo = tmp.dir.getChildFile("pipe.scl");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = tmp.dir.getChildFile("huge.syx");
    // resize_file needs an existing file, so an empty one is made first.
    huge.create();
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), uintmax_t(2) << 30);

    // Failures of one file name it on a line of their own.
    auto about = [](const char* text, const juce::File& file) { return juce::String(text) + "\n" + file.getFullPathName(); };
    // The order of the files counts: a SYX file followed by an SCL file gives one message, the
    // reverse order another. A lone text file and a folder both end in the general "no valid
    // tuning data" message.
    const struct
    {
        juce::Array<juce::File> files;
        juce::String failure;
    } cases[] = {
        {{kbm, kbm2}, "Only one KBM file can be imported at a time."},
        {{syx, scl}, "SCL files cannot be imported with SYX files."},
        {{scl, syx}, "SYX files cannot be imported with other files."},
        {{text}, "No valid tuning data found in the given files."},
        {{broken}, about("The file is not a valid tuning file.", broken)},
        {{kbm}, "No valid Scala tuning data found in the given files."},
        {{tmp.dir.getChildFile("missing.syx")}, about("Unable to read the file.", tmp.dir.getChildFile("missing.syx"))},
        {{tmp.dir.getChildFile("missing.scl")}, about("Unable to read the file.", tmp.dir.getChildFile("missing.scl"))},
        {{tmp.dir}, "No valid tuning data found in the given files."},
        {{fifo}, about("Unable to read the file.", fifo)},
        {{huge}, about("The file is not a valid tuning file.", huge)},
        // A refused Scala file: which kind, the file, then the line and the reason.
        {{badScale}, about("Unable to parse the SCL file.", badScale) + "\nline 4: invalid ratio \"5/4x\""},
        {{scl, badMap},
         about("Unable to parse the KBM file.", badMap) + "\nline 9: a blank line stands among the map entries"},
    };
    for (const auto& c : cases)
    {
        // Cleared per case, so the comparison below demands exactly one message for one import.
        actions.failures.clear();
        ppeImportTuningFiles(2, c.files, actions);
        EXPECT_EQ(actions.failures, juce::StringArray(c.failure)) << c.files[0].getFileName() << ": "
                                                                  << actions.failures.joinIntoString("|");
    }
    EXPECT_TRUE(actions.set.empty()); // no refused import touched a slot

    ppeImportTuningFiles(2, {}, actions); // cancelled
    EXPECT_TRUE(actions.failures.isEmpty() || actions.failures.size() == 1);

    actions.failures.clear();
    // The text file is ignored beside a usable dump, although on its own it is refused above.
    ppeImportTuningFiles(4, {syx, text}, actions);
    ASSERT_EQ(actions.set.size(), 1u);
    EXPECT_EQ(actions.set[0].slot, 4u);
    EXPECT_EQ(actions.set[0].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(actions.set[0].descriptor.kind, tuning_kind_key_table);
    // 0x40 << 7 is 8192, half of the 16384 fraction units in a semitone.
    EXPECT_EQ(actions.set[0].descriptor.table.fraction[60], 0x40 << 7);

    ppeImportTuningFiles(1, {scl}, actions);
    ASSERT_EQ(actions.set.size(), 2u);
    // The name comes from the file name without its extension, not from the description "Thirds"
    // inside the file.
    EXPECT_EQ(actions.set[1].name, "third");
    const auto& table = actions.set[1].descriptor.table;
    // Key 61 is the first degree above key 60, the ratio 5/4, or about 3.863 semitones.
    EXPECT_NEAR(tuning_key_pitch(table, 61) - tuning_key_pitch(table, 60), 12 * std::log2(1.25), 1e-3);
    EXPECT_TRUE(actions.failures.isEmpty());

    // A NUL inside a comment is part of the comment, as the reader reads it.
    const auto nul = tmp.dir.getChildFile("nul.scl");
    const char withNul[] = "! a\0b\nFifths\n 1\n 3/2\n";
    // Written as raw bytes, because a string built from this text would end at the NUL. The -1
    // leaves out the terminator the compiler adds to the literal.
    nul.replaceWithData(withNul, sizeof withNul - 1);
    ppeImportTuningFiles(3, {nul}, actions);
    EXPECT_TRUE(actions.failures.isEmpty()) << actions.failures.joinIntoString("|");
    ASSERT_EQ(actions.set.size(), 3u);
    EXPECT_EQ(actions.set[2].name, "nul");
    // The one-note scale steps by 3/2 per key, so key 61 lies about 7.02 semitones above key 60,
    // which itself stays at 60.
    EXPECT_NEAR(tuning_key_pitch(actions.set[2].descriptor.table, 61) - 60.0, 12 * std::log2(1.5), 1e-3);
}
