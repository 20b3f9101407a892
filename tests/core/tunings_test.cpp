// Key tables from tuning descriptors, the built-in presets, and the tuning
// file readers (MIDI Tuning Standard dumps, Scala scales and mappings).
#include "tunings/scala.h"
#include "tunings/tuning_descriptor.h"
#include "tunings/tuning_import.h"
#include "tunings/tuning_presets.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// What one key must hold: a whole MIDI semitone, and a fraction in units of 1/16384 semitone.
struct Entry
{
    int key, semitone, fraction;
};

// Compares both parts as exact integers, so a table that rounds its fractions where truncation is
// expected fails here, even when the pitch is within one unit.
void expect_entries(const KeyTuningTable& t, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
    {
        EXPECT_EQ(t.semitone[e.key], e.semitone) << "key " << e.key;
        EXPECT_EQ(t.fraction[e.key], e.fraction) << "key " << e.key;
    }
}

// The frequency is in thousandths of a hertz, so 440000 means 440 Hz. Fields other than the kind
// and the reference keep the descriptor's defaults, and callers fill in divisions or tones
// afterwards.
TuningDescriptor reference_descriptor(uint8_t kind, uint32_t millihertz)
{
    TuningDescriptor d;
    d.kind = kind;
    d.referenceFrequency = millihertz;
    return d;
}

double key_pitch(const KeyTuningTable& t, int key)
{
    return tuning_key_pitch(t, key);
}

// An unknown label records a failure and falls back to the first preset, so the calling test runs
// on with a valid reference instead of stopping.
const TuningPreset& preset_named(const std::string& label)
{
    for (const TuningPreset& p : tuning_presets)
        if (label == p.label)
            return p;
    ADD_FAILURE() << "no preset " << label;
    return tuning_presets[0];
}

} // namespace

TEST(TuningDescriptorTest, TwelveStepsFromAReference)
{
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(reference_descriptor(tuning_kind_edo12_reference, 440000))));
    // 432 Hz lies 12 * log2(432 / 440) = -0.31767 semitones from 440 Hz, so key 69 sits at
    // 68.68233, and 0.68233 * 16384 = 11179.3 is cut to 11179. Key 0 would fall below zero and is
    // held at 0.
    expect_entries(tuning_compute_table(reference_descriptor(tuning_kind_edo12_reference, 432000)),
                   {{69, 68, 11179}, {0, 0, 0}, {127, 126, 11179}});
    // A reference of 1 Hz shifts the keyboard down by 105.376 semitones. Keys up to 105 would be
    // negative and are held at 0, while key 127 lands at 21.624.
    const KeyTuningTable one_hz = tuning_compute_table(reference_descriptor(tuning_kind_edo12_reference, 1000));
    for (int k = 0; k <= 105; ++k)
        expect_entries(one_hz, {{k, 0, 0}});
    expect_entries(one_hz, {{127, 21, 10218}});
}

TEST(TuningDescriptorTest, EqualDivisionsOfTheOctave)
{
    TuningDescriptor d = reference_descriptor(tuning_kind_edo, 440000);
    // Each key is 12 / 19 semitone, so key 0 lies 69 * 12 / 19 = 43.579 below the reference, at
    // 25.421.
    d.divisions = 19;
    expect_entries(tuning_compute_table(d), {{0, 25, 6898}, {69, 69, 0}});
    // Steps of 2.4 semitones put key 70 at 71.4, and 0.4 * 16384 = 6553.6 is cut to 6553. Both
    // ends of the keyboard run out of range and are held at 0 and 127.
    d.divisions = 5;
    expect_entries(tuning_compute_table(d), {{70, 71, 6553}, {60, 47, 6553}, {0, 0, 0}, {127, 127, 0}});
}

TEST(TuningDescriptorTest, ScalesAroundTheReferenceKey)
{
    const KeyTuningTable pythagorean = tuning_compute_table(tuning_preset_descriptor(preset_named("Pythagorean")));
    // The first tone, 256/243, is 0.90225 semitone above the reference, which makes 14782 units.
    expect_entries(pythagorean, {{69, 69, 0}, {70, 69, 14782}});
    // Octaves are pure: key 81 is an octave above key 69.
    EXPECT_NEAR(key_pitch(pythagorean, 81) - key_pitch(pythagorean, 69), 12.0, 2.0 / 16384);

    // More than twelve steps per octave compress the keyboard without clamping.
    const KeyTuningTable shruti = tuning_compute_table(tuning_preset_descriptor(preset_named("22 Shruti")));
    // Key 0 is 69 steps below the reference. At 22 steps per octave that is a little over three
    // octaves, so it stays well above 0; the uneven steps decide the exact figure.
    EXPECT_NEAR(key_pitch(shruti, 0), 31.18, 0.01);
    EXPECT_NEAR(key_pitch(shruti, 127), 100.9, 0.05);
}

TEST(TuningDescriptorTest, RequestsThatCannotMakeATableGiveStandardTuning)
{
    TuningDescriptor d = reference_descriptor(tuning_kind_scale, 440000);
    // Both an empty scale and one of 48 tones are turned down, and the result is the identity
    // table rather than an error.
    d.toneCount = 0;
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    d.toneCount = 48;
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    d = reference_descriptor(tuning_kind_edo, 440000);
    d.divisions = 0;
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    d = reference_descriptor(tuning_kind_edo12_reference, 0);
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    // A kind with no table of its own. The reference is 432 Hz here so that the result also shows
    // the fallback ignores it: twelve equal steps at 440 Hz would be the identity anyway.
    d = reference_descriptor(2, 432000);
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    // Ratio tones with a zero count as the unison instead of dividing by zero.
    d = reference_descriptor(tuning_kind_scale, 440000);
    d.toneCount = 2;
    d.tones[0].isRatio = 1;
    d.tones[0].numerator = 0;
    d.tones[0].denominator = 7;
    d.tones[1].isRatio = 1;
    d.tones[1].numerator = 2;
    d.tones[1].denominator = 1;
    const KeyTuningTable t = tuning_compute_table(d);
    // Only the range of each fraction is checked, not the pitches: an undefined value from the
    // zero ratio would show up as a fraction outside one semitone.
    for (int k = 0; k < tuning_key_count; ++k)
        EXPECT_TRUE(t.fraction[k] >= 0 && t.fraction[k] < tuning_fraction_units);
}

TEST(TuningPresetTest, MenuOrderNamesAndReferenceKey)
{
    // Fatal on purpose, since the checks below index entry 37 directly.
    ASSERT_EQ(tuning_preset_count, 38);
    EXPECT_STREQ(tuning_presets[0].label, "Pelog");
    EXPECT_STREQ(tuning_presets[37].label, "53edo");
    EXPECT_STREQ(preset_named("Werckmeister III").name, "WerckmeisterIII");
    EXPECT_STREQ(preset_named("1/4 comma").name, "Meantone 1/4c");
    EXPECT_STREQ(preset_named("Bohlen-Pierce just").name, "Bohln-Prc.Just");
    // Takes a group name each time it differs from the one before. The final comparison therefore
    // checks the order of the groups and also that each one is contiguous: a group that came back
    // later would be listed twice.
    std::vector<std::string> groups;
    for (const TuningPreset& p : tuning_presets)
    {
        if (groups.empty() || groups.back() != p.group)
            groups.push_back(p.group);
        const KeyTuningTable t = tuning_compute_table(tuning_preset_descriptor(p));
        // Whatever its scale, each preset leaves key 69 exactly at standard pitch.
        expect_entries(t, {{69, 69, 0}});
        EXPECT_LE(std::strlen(p.name), tuning_slot_name_size) << p.label;
        // Every table rises from key to key.
        for (int k = 1; k < tuning_key_count; ++k)
        {
            // Keys held at either end share one pitch and cannot rise, so only keys strictly
            // inside the range are compared with the key below them.
            if (key_pitch(t, k) > 0.0 && key_pitch(t, k) < 127.0)
            {
                EXPECT_GT(key_pitch(t, k), key_pitch(t, k - 1)) << p.label << " key " << k;
            }
        }
    }
    EXPECT_EQ(groups, (std::vector<std::string> {"Non-Western", "Well Temperament", "Meantone", "Just Intonation",
                                                  "Non-Octave", "Equal Temperament"}));
}

TEST(TuningPresetTest, ScalesRepeatAtTheirPeriod)
{
    // Moving up by as many keys as the scale has tones must raise the pitch by one period, which
    // need not be an octave: Pelog's 199065 / 16384 is about 12.15 semitones and the Bohlen-Pierce
    // period, 3/1, about 19.02.
    struct Case
    {
        const char* label;
        int tones;
        double period; // semitones
    };
    for (const Case& c : {Case {"Alpha scale", 9, 115015.0 / 16384}, Case {"Beta scale", 11, 114982.0 / 16384},
                          Case {"Bohlen-Pierce equal", 13, 12 * std::log2(3.0)},
                          Case {"Bohlen-Pierce just", 13, 12 * std::log2(3.0)}, Case {"Pelog", 7, 199065.0 / 16384}})
    {
        const KeyTuningTable t = tuning_compute_table(tuning_preset_descriptor(preset_named(c.label)));
        // Both pitches are stored in whole units of 1/16384, so their difference can be off by a
        // unit or so; three units are allowed.
        EXPECT_NEAR(key_pitch(t, 60 + c.tones) - key_pitch(t, 60), c.period, 3.0 / 16384) << c.label;
    }
    // These two presets must give the same table byte for byte, although they have separate menu
    // entries.
    const KeyTuningTable shruti = tuning_compute_table(tuning_preset_descriptor(preset_named("22 Shruti")));
    const KeyTuningTable hirajoshi = tuning_compute_table(tuning_preset_descriptor(preset_named("Hirajoshi")));
    EXPECT_EQ(std::memcmp(&shruti, &hirajoshi, sizeof shruti), 0);
}

namespace {

// Builds a tuning dump of 408 bytes: a 6-byte head, 16 bytes of name, three bytes for each of 128
// keys, a checksum and the end byte. Keys are written in falling order, key k at semitone 127 - k,
// so a table left at its standard values cannot pass for the dump's contents.
std::vector<uint8_t> bulk_dump(const char* name, int skipKey = -1)
{
    std::vector<uint8_t> d(22, 0);
    const uint8_t head[6] = {0xF0, 0x7E, 0x22, 0x08, 0x01, 0x05};
    std::memcpy(d.data(), head, 6);
    // Longer names are cut to the field's 16 bytes; shorter ones leave the zeros from the
    // constructor behind them.
    std::memcpy(d.data() + 6, name, std::min<size_t>(16, std::strlen(name)));
    for (int k = 0; k < 128; ++k)
    {
        // In the MIDI Tuning Standard this triple means no change for the key.
        if (k == skipKey)
            d.insert(d.end(), {0x7F, 0x7F, 0x7F});
        else
            d.insert(d.end(), {uint8_t(127 - k), 0x20, 0x01}); // fraction 0x1001
    }
    d.insert(d.end(), {0x55, 0xF7}); // a checksum nobody checks
    return d;
}

} // namespace

TEST(MtsImportTest, FindsTheFirstBulkDump)
{
    // The dump starts at byte 6 of the file, so the reader has to skip a complete message before
    // it.
    std::vector<uint8_t> file {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}; // another message first
    const std::vector<uint8_t> dump = bulk_dump("ABCDEFGHIJKLMNOP", 60);
    file.insert(file.end(), dump.begin(), dump.end());
    // Byte 20 of the file is byte 14 of the dump, in the middle of the name. MIDI lets real-time
    // bytes appear inside a system exclusive message, so the reader must drop this one without
    // shifting the name or the key data.
    file.insert(file.begin() + 20, 0xF8); // a clock byte inside the dump
    std::string name;
    KeyTuningTable t {};
    ASSERT_TRUE(parseMtsBulkDump(file.data(), file.size(), name, t));
    EXPECT_EQ(name, "ABCDEFGHIJKLMNOP");
    // The fraction comes from two 7-bit bytes: 0x20 * 128 + 0x01 = 0x1001. Key 60 carries the
    // no-change triple and reads as its standard pitch even though the table passed in was all
    // zeros.
    expect_entries(t, {{0, 127, 0x1001}, {127, 0, 0x1001}, {60, 60, 0}});
}

TEST(MtsImportTest, RefusesWhatIsNotACompleteDump)
{
    // Both outputs start with known contents, so that the last two checks can show a refused file
    // leaves them as they were.
    std::string name = "kept";
    KeyTuningTable t = tuning_identity_table();
    // Each bad file is a copy of this valid dump with a single change, so each refusal can be put
    // down to that change.
    const std::vector<uint8_t> dump = bulk_dump("x");
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(dump.begin(), dump.end() - 1)); // no end
    bad.push_back(dump);
    bad.back()[3] = 0x09; // not the tuning standard
    bad.push_back(dump);
    bad.back()[4] = 0x02; // not a bulk dump reply
    bad.push_back(dump);
    bad.back()[100] = 0x90; // a status byte ends it
    bad.push_back(dump);
    bad.back().insert(bad.back().begin() + 30, 0x11); // one byte too long
    // An empty file has size 0, and its data pointer may be null.
    bad.push_back({});
    for (const auto& file : bad)
        EXPECT_FALSE(parseMtsBulkDump(file.data(), file.size(), name, t));
    EXPECT_EQ(name, "kept");
    EXPECT_TRUE(tuning_is_identity(t));
}

TEST(TuningFileSelectionTest, CombinationsAndTheirMessages)
{
    // The three numbers are positions in the list of files, or -1 where no file of that type was
    // chosen.
    struct Case
    {
        std::vector<std::string> files;
        int scl, kbm, syx;
        const char* error;
    };
    // Extensions match in either case and files of other types are passed over. The order of the
    // list picks the message: a SYX file followed by an SCL file is refused for the SCL file,
    // while the reverse order is refused for the SYX file. In the path dir.scl/file the extension
    // belongs to the directory and does not count.
    const Case cases[] = {
        {{"a.scl", "notes.txt", "b.KBM"}, 0, 2, -1, ""},
        {{"A.SCL"}, 0, -1, -1, ""},
        {{"t.SyX"}, -1, -1, 0, ""},
        {{"a.kbm", "b.kbm"}, -1, 0, -1, "Only one KBM file can be imported at a time."},
        {{"a.syx", "b.kbm"}, -1, -1, 0, "KBM files cannot be imported with SYX files."},
        {{"a.scl", "b.scl"}, 0, -1, -1, "Only one SCL file can be imported at a time."},
        {{"a.syx", "b.scl"}, -1, -1, 0, "SCL files cannot be imported with SYX files."},
        {{"a.syx", "b.syx"}, -1, -1, 0, "Only one SYX file can be imported at a time."},
        {{"b.scl", "a.syx"}, 0, -1, -1, "SYX files cannot be imported with other files."},
        {{"readme.txt", "dir.scl/file"}, -1, -1, -1, "No valid tuning data found in the given files."},
        {{}, -1, -1, -1, "No valid tuning data found in the given files."},
    };
    for (const Case& c : cases)
    {
        const TuningFileSelection s = tuning_select_import_files(c.files);
        EXPECT_EQ(s.error, c.error);
        // Positions are compared only for accepted selections, so the numbers in the refused rows
        // are not checked.
        if (s.error.empty())
        {
            EXPECT_EQ(s.scl, c.scl);
            EXPECT_EQ(s.kbm, c.kbm);
            EXPECT_EQ(s.syx, c.syx);
        }
    }
}

namespace {

// Twelve ratios above an unwritten unison; the last, 2/1, is the period at which the scale
// repeats. The count and the tones are indented, which the reader accepts.
const char* const pythagorean_scl = "! pythagorean.scl\n!\nPythagorean tuning\n 12\n!\n 256/243\n 9/8\n 32/27\n"
                                    " 81/64\n 4/3\n 1024/729\n 3/2\n 128/81\n 27/16\n 16/9\n 4096/2187\n 2/1\n";
// A decimal point marks these values as cents. The list also covers a bare trailing point and a
// word after the value, separated by a space.
const char* const edo12_cents_scl = "12 equal\n12\n100.0\n200.\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n"
                                    "1000.0\n1100.0\n1200.0 octave\n";

} // namespace

TEST(ScalaImportTest, ScaleAloneSitsOnMiddleC)
{
    // An empty string stands for a file that was not given.
    const ScalaImportResult r = tuning_import_scala(pythagorean_scl, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.usedScale);
    EXPECT_FALSE(r.usedMapping);
    // Key 60 at 261.6256 Hz is MIDI pitch 60; the fifth above is a pure 3/2.
    EXPECT_NEAR(key_pitch(r.table, 60), 60.0, 2.0 / 16384);
    // Key 67 is seven steps above key 60, and the seventh tone in the list is 3/2, about 7.01955
    // semitones, against 7 in equal temperament.
    EXPECT_NEAR(key_pitch(r.table, 67) - key_pitch(r.table, 60), 12 * std::log2(1.5), 2.0 / 16384);
    EXPECT_NEAR(key_pitch(r.table, 72), 72.0, 2.0 / 16384);
}

TEST(ScalaImportTest, MappingPlacesTheReferenceAndSkipsKeys)
{
    // A4 = 432 Hz on twelve equal steps, with key 61 left unmapped.
    const char* kbm = "! map\n12\n0\n127\n60\n69\n432.0\n12\n! the map\n0\nx\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";
    // The values before the entries are map size 12, keys 0 to 127, middle key 60, reference key
    // 69, its frequency, and octave degree 12. Entries count from the middle key, so the x in
    // entry 1 falls on key 61.
    const ScalaImportResult r = tuning_import_scala(edo12_cents_scl, kbm);
    ASSERT_TRUE(r.ok) << r.error;
    // About 68.682, the same shift that the descriptor test expects for 432 Hz.
    const double a4 = 69.0 + 12.0 * std::log2(432.0 / 440.0);
    EXPECT_NEAR(key_pitch(r.table, 69), a4, 2.0 / 16384);
    // The skipped key lies between its neighbours.
    EXPECT_NEAR(key_pitch(r.table, 61), (key_pitch(r.table, 60) + key_pitch(r.table, 62)) / 2, 2.0 / 16384);

    // A mapping alone lays out twelve equal steps.
    const ScalaImportResult m = tuning_import_scala("", kbm);
    ASSERT_TRUE(m.ok) << m.error;
    EXPECT_FALSE(m.usedScale);
    EXPECT_NEAR(key_pitch(m.table, 69), a4, 2.0 / 16384);
}

TEST(ScalaImportTest, KeysOutsideTheRangeAreHeld)
{
    // A scale of 600-cent steps runs off both ends of the keyboard.
    const ScalaImportResult r = tuning_import_scala("wide\n1\n600.0\n", "");
    ASSERT_TRUE(r.ok) << r.error;
    // Each key is six semitones from the next, so key 0 would lie 360 semitones below key 60.
    // Imported tables are held at 1 at the bottom, whereas tables made from descriptors are held
    // at 0.
    expect_entries(r.table, {{0, 1, 0}, {127, 127, 0}});
}

namespace {

// A refused file: the message's first line, and the line (0: the file as a
// whole) and reason that follow it.
struct RefusedFile
{
    const char* text;
    int line;
    const char* reason;
};

void expect_refused(const ScalaImportResult& r, const char* error, ScalaFile file, int line, const std::string& reason)
{
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, error);
    EXPECT_EQ(r.refused, file);
    EXPECT_EQ(r.line, line);
    EXPECT_EQ(r.reason, reason);
    EXPECT_EQ(r.detail, (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + reason);
}

} // namespace

TEST(ScalaImportTest, MalformedFilesAreRefusedWithWhereAndWhy)
{
    // Four hundred digits exceed the range of a double, which ends near 1.8e308. The text is well
    // formed, so the expected reason is the range and not the syntax, and the quoted number is cut
    // short in the message.
    const std::string huge = "d\n1\n" + std::string(400, '9') + ".0\n";
    const std::string beyond = "d\n1\n1" + std::string(400, '0') + "/1\n";
    const std::string breaks(1 << 20, '\n');
    const RefusedFile bad_scales[] = {
        {"bad\n 3\n 9/8\n 5/4x\n 2/1\n", 4, "invalid ratio \"5/4x\""},
        // Lines count as an editor counts them: comments, blank lines and every
        // kind of line break included.
        {"! c\r\n!\r\nd\r\n 2\r\n! x\r\n\r\n 9/8\r\r 5/4x\n", 9, "invalid ratio \"5/4x\""},
        {"\xEF\xBB\xBF" "d\n1\n5/4x\n", 3, "invalid ratio \"5/4x\""},
        {"! only\n! comments\n", 0, "the file holds no description line"},
        {"only a description\n", 0, "the file ends before its tone count"},
        {breaks.c_str(), 2, "missing tone count"},
        {"d\ntwelve\n100.0\n", 2, "invalid tone count \"twelve\""},
        {"d\n3\n100.0\n200.0\n", 2, "the tone count is 3 but the file lists only 2 tones"},
        {"d\n100000000\n100.0\n", 2, "the tone count must be from 0 to 4096"},
        {"d\n-1\n", 2, "the tone count must be from 0 to 4096"},
        {"d\n2\n3/0\n2/1\n", 3, "the ratio \"3/0\" is not above zero"},
        {"d\n2\n0/5\n2/1\n", 3, "the ratio \"0/5\" is not above zero"},
        {"d\n2\nnan.\n1200.0\n", 3, "invalid ratio \"nan.\""},
        {"d\n1\n1e999.0\n", 3, "invalid ratio \"1e999.0\""},
        {huge.c_str(), 3, "the pitch \"9999999999999999999999999999999999999999...\" is out of range"},
        {beyond.c_str(), 3, "the pitch \"1000000000000000000000000000000000000000...\" is out of range"},
        {"d\n1\n.\n", 3, "invalid pitch in cents \".\""},
        {"d\n1\n-3/2\n", 3, "invalid ratio \"-3/2\""},
        {"d\n1\n3/\n", 3, "invalid ratio \"3/\""},
        {"d\n1\n9 / \n", 3, "invalid ratio \"9 /\""},
        {"d\n1\n9 / x ! nine\n", 3, "invalid ratio \"9 / x\""},
        {"d\n1\nabc\n", 3, "invalid ratio \"abc\""},
        {"d\n1\n3/2abc\n", 3, "invalid ratio \"3/2abc\""},
        {"d\n1\n3/2/5\n", 3, "invalid ratio \"3/2/5\""},
        {"d\n1\n700.0cents\n", 3, "invalid pitch in cents \"700.0cents\""},
        {"d\n1\n7\x01" "00.0\n", 3, "invalid ratio \"7?00.0\""},
    };
    for (const RefusedFile& f : bad_scales)
    {
        // Some of these texts are hundreds of characters or a megabyte long, so the failure trace
        // shows only their start.
        SCOPED_TRACE(std::string(f.text).substr(0, 60));
        expect_refused(tuning_import_scala(f.text, ""), "Unable to parse the SCL file.", ScalaFile::scale, f.line,
                       f.reason);
    }
    const RefusedFile bad_maps[] = {
        {"12\n0\n127\n60\n69\n", 0, "the file ends before its reference frequency"},
        {"12\n0\n128\n60\n69\n440.0\n12\n", 3, "the last key must be from 0 to 127"},
        {"12\n100\n20\n60\n69\n440.0\n12\n", 3, "the first key 100 lies above the last key 20"},
        {"12\n0\n127\n60\n69\n0.0\n12\n", 6, "invalid reference frequency \"0.0\""},
        {"12\n0\n127\n60\n69\nnan\n12\n", 6, "invalid reference frequency \"nan\""},
        {"12\n0\n127\n60\n69\n440.0Hz\n12\n", 6, "invalid reference frequency \"440.0Hz\""},
        {"-1\n0\n127\n60\n69\n440.0\n12\n", 1, "the map size must be from 0 to 4096"},
        {"! map\n\n2\n0\n127\n60\n69\n440.0\n2\n0\ny\n", 11, "invalid map entry \"y\""},
        {"2\n0\n127\n60\n69\n440.0\n2\n0\n9999\n", 9, "the map entry must be x or a degree from 0 to 4096"},
        {"2\n0\n127\n60\n69\n440.0\nx\n", 7, "invalid octave degree \"x\""},
    };
    for (const RefusedFile& f : bad_maps)
    {
        SCOPED_TRACE(f.text);
        expect_refused(tuning_import_scala(pythagorean_scl, f.text), "Unable to parse the KBM file.",
                       ScalaFile::mapping, f.line, f.reason);
    }
    // With no text at all, neither file is at fault, so the result names none.
    const ScalaImportResult none = tuning_import_scala("", "");
    EXPECT_EQ(none.error, "No valid Scala tuning data found in the given files.");
    EXPECT_EQ(none.refused, ScalaFile::none);
}

// A ratio's value counts, not how many digits it is written with: a real
// scale of 21-digit ratios, and a fifth written with 400-digit numbers.
TEST(ScalaImportTest, RatiosOfAnyLengthReadToTheirValue)
{
    // The numerator and the denominator are each too large for a double; only their quotient, 1.5,
    // is an ordinary number.
    const std::string long_fifth = "3" + std::string(399, '0') + " / 2" + std::string(399, '0');
    // Calls the scale parser directly because a key table is too coarse for this check: one unit
    // of 1/16384 semitone is about 0.006 cent, and the tolerance here is 1e-11 cent.
    const Tunings::Scale s = Tunings::parseSCLData("comma steps\n3\n156348578434374084375/147573952589676412928\n" +
                                                   long_fifth + "\n0002/01\n");
    ASSERT_EQ(s.tones.size(), 3u);
    EXPECT_NEAR(s.tones[0].cents, 99.9935996127337082789522227446, 1e-11);
    EXPECT_NEAR(s.tones[1].cents, 1200.0 * std::log2(1.5), 1e-11);
    // Leading zeros do not change the value, and an exact octave must come out as exactly 1200.
    EXPECT_EQ(s.tones[2].cents, 1200.0);
}

// Blank and comment lines cost neither memory nor allocations: a scale
// reads with the same allocations after a million of them as after ten.
TEST(ScalaImportTest, BlankAndCommentLinesCostNoMemory)
{
    // Returns how many allocations one import makes with the given number of filler lines. In the
    // scale, the fillers alternate between comments with CR LF and bare line feeds ahead of the
    // tones, with more blank lines after them; the mapping has them around its values.
    auto allocations = [](size_t blanks) {
        std::string text = "d\n3\n";
        for (size_t i = 0; i < blanks; ++i)
            text += i % 2 ? "\n" : "!\r\n";
        text += "9/8\n5/4\n2/1\n" + std::string(blanks, '\n');
        std::string kbm =
            "! map\n" + std::string(blanks, '\n') + "0\n0\n127\n60\n69\n440.0\n0\n" + std::string(blanks, '\n');
        // Counting starts only after both texts are built, since their own growth depends on the
        // number of filler lines and would hide what the import does.
        alloc_counter::Scope scope;
        const ScalaImportResult r = tuning_import_scala(text, kbm);
        EXPECT_TRUE(r.ok) << r.error << " " << r.detail;
        return scope.count();
    };
    // A first read may set up what the reader keeps for later reads.
    allocations(10);
    const size_t few = allocations(10);
    // The counts must be equal, not merely close, so a single allocation per filler line, or a
    // buffer that grows with them, would fail.
    EXPECT_EQ(allocations(1000000), few);
}

namespace {

// A small Scala file pair and what its import must give: refused with a
// message (its first line, then the line of the file and the reason), or
// accepted with the MIDI pitch of some keys.
struct ScalaFixture
{
    const char* what;
    const char* scl;
    const char* kbm;
    const char* error; // nullptr: accepted
    int line;
    const char* reason;
    // Keys and the MIDI pitch expected for each; left empty for refused files.
    std::vector<std::pair<int, double>> pitches;
};

const double fifth = 12.0 * std::log2(1.5);
const char* const kbm_error = "Unable to parse the KBM file.";

// 261.6255653005987 Hz is MIDI pitch 60 when A4 is 440 Hz. In the quarters fixture an octave
// degree of 8 over four tones spans two periods, so key 68 is 60 + 24 = 84, and key 59 takes entry
// 7 from the span below: 36 + 21 = 57. Keys below the middle key wrap upwards into the map: key 41
// is 19 keys down, and -19 + 24 gives entry 5. An unmapped reference key is reported on the line
// that names it, not on the line of the x.
const ScalaFixture scala_fixtures[] = {
    {"a linear map does not use its octave degree (the standard piano mapping)", "",
     "0\n21\n108\n21\n69\n440.0\n88\n", nullptr, 0, nullptr, {{21, 21.0}, {60, 60.0}, {69, 69.0}, {108, 108.0}, {127, 127.0}}},
    {"a blank line among the map entries would move every later entry", "",
     "12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n\n6\n7\n8\n9\n10\n11\n", kbm_error, 13,
     "a blank line stands among the map entries", {}},
    {"blank lines among the header values and after the entries are allowed", "",
     "12\n\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n\n\n", nullptr, 0, nullptr, {{60, 60.0}, {69, 69.0}}},
    {"a comment glued to a ratio", "glued comment\n2\n3/2!fifth\n2/1\n", "", nullptr, 0, nullptr, {{61, 60.0 + fifth}, {62, 72.0}}},
    {"a comment glued to cents", "glued comment\n1\n1091.!\n", "", nullptr, 0, nullptr, {{61, 70.91}}},
    {"a comment glued to the tone count", "five\n5!five\n240.0\n480.0\n720.0\n960.0\n1200.0\n", "", nullptr, 0, nullptr,
     {{61, 62.4}, {65, 72.0}}},
    {"comments glued to every value of a mapping", "",
     "12!size\n0!first\n127!last\n60!middle\n69!reference\n440.0!A4\n12!octave\n0!C\n1\nx!C#\n3\n4\n5\n6\n7\n8\n9\n10\n11\n",
     nullptr, 0, nullptr, {{60, 60.0}, {61, 61.0}, {62, 62.0}, {69, 69.0}}},
    {"a tone with a plus sign", "plus\n2\n+700.0\n2/1\n", "", nullptr, 0, nullptr, {{61, 67.0}, {62, 72.0}}},
    {"spaces and tabs around a ratio's slash", "spaced\n4\n 9 / 8\n5 /4\n4/ 3\n2\t/\t1 ! octave\n", "", nullptr, 0, nullptr,
     {{61, 60.0 + 12.0 * std::log2(9.0 / 8.0)}, {62, 60.0 + 12.0 * std::log2(1.25)}, {63, 60.0 + 12.0 * std::log2(4.0 / 3.0)}, {64, 72.0}}},
    {"a spaced ratio as the period", "spaced period\n 1\n 3 / 2\n", "", nullptr, 0, nullptr,
     {{61, 60.0 + fifth}, {59, 60.0 - fifth}}},
    {"a byte-order mark ahead of a leading comment",
     "\xEF\xBB\xBF! pent.scl\n5 tone equal\n5\n240.0\n480.0\n720.0\n960.0\n1200.0\n", "", nullptr, 0, nullptr,
     {{61, 62.4}, {65, 72.0}}},
    {"a byte-order mark ahead of a mapping", "",
     "\xEF\xBB\xBF! a4.kbm\n0\n0\n127\n60\n69\n432.0\n0\n", nullptr, 0, nullptr, {{69, 69.0 + 12.0 * std::log2(432.0 / 440.0)}}},
    {"a scale of no tones repeats its tonic at 2/1", "empty\n0\n", "", nullptr, 0, nullptr,
     {{58, 36.0}, {59, 48.0}, {60, 60.0}, {61, 72.0}}},
    {"a last tone at the unison (a subharmonic series)", "Subharmonics\n3\n1/3\n1/2\n1/1\n", "", nullptr, 0, nullptr,
     {{60, 60.0}, {61, 60.0 - 12.0 * std::log2(3.0)}, {62, 48.0}, {63, 60.0}, {64, 60.0 - 12.0 * std::log2(3.0)}}},
    {"a last tone below the unison repeats downwards", "falling\n2\n9/8\n1/2\n", "", nullptr, 0, nullptr,
     {{60, 60.0}, {61, 60.0 + 12.0 * std::log2(9.0 / 8.0)}, {62, 48.0}, {64, 36.0}}},
    {"map entries beyond the scale lie in the periods above",
     "quarters\n4\n300.0\n600.0\n900.0\n1200.0\n",
     "8\n0\n127\n60\n60\n261.6255653005987\n8\n0\n1\n2\n3\n4\n5\n6\n7\n", nullptr, 0, nullptr,
     {{59, 57.0}, {60, 60.0}, {61, 63.0}, {64, 72.0}, {67, 81.0}, {68, 84.0}}},
    {"an octave degree beyond the scale lies in the periods above", "",
     "1\n0\n127\n60\n60\n261.6255653005987\n24\n0\n", nullptr, 0, nullptr, {{59, 36.0}, {60, 60.0}, {61, 84.0}}},
    {"a map that leaves its reference key unmapped plays the reference on no key", "",
     "12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\nx\n10\n11\n", kbm_error, 5,
     "the map leaves the reference key 69 unmapped (its entry 9 is x)", {}},
    {"a reference key below the middle key whose entry is unmapped", "",
     "12\n0\n127\n60\n57\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\nx\n10\n11\n", kbm_error, 5,
     "the map leaves the reference key 57 unmapped (its entry 9 is x)", {}},
    {"a reference key below the middle key, an octave and more down", "",
     "12\n0\n127\n60\n41\n440.0\n12\n0\n1\n2\n3\n4\nx\n6\n7\n8\n9\n10\n11\n", kbm_error, 5,
     "the map leaves the reference key 41 unmapped (its entry 5 is x)", {}},
    {"a reference key below the middle key takes its degree from the period below", pythagorean_scl,
     "12\n0\n127\n60\n57\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", nullptr, 0, nullptr,
     {{57, 69.0}, {60, 81.0 - 12.0 * std::log2(27.0 / 16.0)}, {45, 57.0}, {69, 81.0}}},
    {"a reference key outside the mapped range", "", "0\n70\n127\n60\n69\n440.0\n0\n", kbm_error, 5,
     "the reference key 69 lies outside the mapped keys 70 to 127", {}},
    {"a reference key on the last mapped key", "", "0\n0\n69\n60\n69\n440.0\n0\n", nullptr, 0, nullptr,
     {{60, 60.0}, {69, 69.0}, {70, 70.0}}},
    {"a reference key on the first mapped key", "", "0\n69\n127\n60\n69\n432.0\n0\n", nullptr, 0, nullptr,
     {{69, 69.0 + 12.0 * std::log2(432.0 / 440.0)}, {68, 68.0 + 12.0 * std::log2(432.0 / 440.0)}}},
    {"a map that leaves every key unmapped", "", "2\n0\n127\n60\n69\n440.0\n2\nx\nx\n", kbm_error, 5,
     "the map leaves the reference key 69 unmapped (its entry 1 is x)", {}},
    // Unmapped keys lie between their mapped neighbours, counted from the lower one.
    {"unmapped keys are interpolated from their neighbours", pythagorean_scl,
     "12\n0\n127\n60\n60\n261.6255653005987\n12\n0\nx\nx\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", nullptr, 0, nullptr,
     {{60, 60.0}, {61, 60.0 + 12.0 * std::log2(32.0 / 27.0) / 3.0}, {62, 60.0 + 2.0 * 12.0 * std::log2(32.0 / 27.0) / 3.0}}},
};

} // namespace

TEST(ScalaImportTest, FixtureFilesGiveTheirTuningOrTheirMessage)
{
    for (const ScalaFixture& f : scala_fixtures)
    {
        SCOPED_TRACE(f.what);
        const ScalaImportResult r = tuning_import_scala(f.scl, f.kbm);
        if (f.error != nullptr)
        {
            // The expected message also tells which file must be blamed, so the fixtures need no
            // field for it.
            expect_refused(r, f.error, f.error == std::string(kbm_error) ? ScalaFile::mapping : ScalaFile::scale, f.line,
                           f.reason);
            continue;
        }
        EXPECT_TRUE(r.ok) << r.error;
        // A fixture that should have been accepted has already failed above; its table is skipped
        // and the remaining fixtures still run.
        if (!r.ok)
            continue;
        // Expected pitches are written as the tuning gives them and then limited to 1 to 127, the
        // range in which an imported table holds its keys.
        for (const auto& [key, pitch] : f.pitches)
            EXPECT_NEAR(key_pitch(r.table, key), std::clamp(pitch, 1.0, 127.0), 2.0 / 16384) << "key " << key;
    }
}

// The editor hands the readers a file's bytes through tuning_file_text: a
// NUL or a byte that is not UTF-8 in a comment reads as the reader reads it,
// and UTF-16 text (with its byte-order mark) as its UTF-8 form.
TEST(ScalaImportTest, FileBytesReadAsTheReaderReadsThem)
{
    // The length is given because the text holds a NUL, at which a plain conversion from a literal
    // would stop. The byte 0xE4 followed by a letter is not valid UTF-8.
    const std::string scl("! pyth\xE4goras\0.scl\n", 18);
    const std::string utf8 = scl + pythagorean_scl;
    // The table every variant below must reproduce; the added lines are comments and may not
    // change a pitch.
    const ScalaImportResult plain = tuning_import_scala(pythagorean_scl, "");
    ASSERT_TRUE(plain.ok);
    auto same_table = [&](const std::string& text) {
        const ScalaImportResult r = tuning_import_scala(text, "");
        EXPECT_TRUE(r.ok) << r.error << " " << r.detail;
        EXPECT_EQ(std::memcmp(&r.table, &plain.table, sizeof r.table), 0);
    };
    // Without a UTF-16 mark the bytes pass through unchanged, the NUL and the invalid byte
    // included.
    EXPECT_EQ(tuning_file_text(utf8.data(), utf8.size()), utf8);
    same_table(tuning_file_text(utf8.data(), utf8.size()));

    // "! ½ ≥ 𝄞\n" ahead of the scale, in both byte orders.
    const std::u16string wide = u"! \u00BD \u2265 \U0001D11E\r\n";
    // Each text starts with its byte-order mark, which is how the two orders are told apart.
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    // Appends one 16-bit unit to both texts, low byte first in one and high byte first in the
    // other.
    auto add = [&](char16_t c) {
        little += {char(c & 0xFF), char(c >> 8)};
        big += {char(c >> 8), char(c & 0xFF)};
    };
    for (char16_t c : wide)
        add(c);
    for (const char* p = pythagorean_scl; *p != '\0'; ++p)
        add(char16_t(uint8_t(*p)));
    // The mark itself does not appear in the result, and the line break stays CR LF.
    const std::string expected = std::string("! \xC2\xBD \xE2\x89\xA5 \xF0\x9D\x84\x9E\r\n") + pythagorean_scl;
    EXPECT_EQ(tuning_file_text(little.data(), little.size()), expected);
    EXPECT_EQ(tuning_file_text(big.data(), big.size()), expected);
    same_table(tuning_file_text(little.data(), little.size()));
    // Half a surrogate pair, and a last odd byte.
    const char odd[] = {'\xFF', '\xFE', '\x3D', '\xD8', 'A', 0, 'B'};
    // After the mark come 0xD83D, a high surrogate without its partner, then the letter A and a
    // single leftover byte. The lone surrogate becomes the replacement character U+FFFD without
    // swallowing the A, and the leftover byte is dropped.
    EXPECT_EQ(tuning_file_text(odd, sizeof odd), "\xEF\xBF\xBD" "A");
}
