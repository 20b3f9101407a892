// Key tables from tuning descriptors, the built-in presets, and the tuning
// file readers (MIDI Tuning Standard dumps, Scala scales and mappings).
#include "tunings/scala.h"
#include "tunings/tuning_descriptor.h"
#include "tunings/tuning_import.h"
#include "tunings/tuning_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Entry
{
    int key, semitone, fraction;
};

void expect_entries(const KeyTuningTable& t, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
    {
        EXPECT_EQ(t.semitone[e.key], e.semitone) << "key " << e.key;
        EXPECT_EQ(t.fraction[e.key], e.fraction) << "key " << e.key;
    }
}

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
    expect_entries(tuning_compute_table(reference_descriptor(tuning_kind_edo12_reference, 432000)),
                   {{69, 68, 11179}, {0, 0, 0}, {127, 126, 11179}});
    const KeyTuningTable one_hz = tuning_compute_table(reference_descriptor(tuning_kind_edo12_reference, 1000));
    for (int k = 0; k <= 105; ++k)
        expect_entries(one_hz, {{k, 0, 0}});
    expect_entries(one_hz, {{127, 21, 10218}});
}

TEST(TuningDescriptorTest, EqualDivisionsOfTheOctave)
{
    TuningDescriptor d = reference_descriptor(tuning_kind_edo, 440000);
    d.divisions = 19;
    expect_entries(tuning_compute_table(d), {{0, 25, 6898}, {69, 69, 0}});
    d.divisions = 5;
    expect_entries(tuning_compute_table(d), {{70, 71, 6553}, {60, 47, 6553}, {0, 0, 0}, {127, 127, 0}});
}

TEST(TuningDescriptorTest, ScalesAroundTheReferenceKey)
{
    const KeyTuningTable pythagorean = tuning_compute_table(tuning_preset_descriptor(preset_named("Pythagorean")));
    expect_entries(pythagorean, {{69, 69, 0}, {70, 69, 14782}});
    // Octaves are pure: key 81 is an octave above key 69.
    EXPECT_NEAR(key_pitch(pythagorean, 81) - key_pitch(pythagorean, 69), 12.0, 2.0 / 16384);

    // More than twelve steps per octave compress the keyboard without clamping.
    const KeyTuningTable shruti = tuning_compute_table(tuning_preset_descriptor(preset_named("22 Shruti")));
    EXPECT_NEAR(key_pitch(shruti, 0), 31.18, 0.01);
    EXPECT_NEAR(key_pitch(shruti, 127), 100.9, 0.05);
}

TEST(TuningDescriptorTest, RequestsThatCannotMakeATableGiveStandardTuning)
{
    TuningDescriptor d = reference_descriptor(tuning_kind_scale, 440000);
    d.toneCount = 0;
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    d.toneCount = 48;
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    d = reference_descriptor(tuning_kind_edo, 440000);
    d.divisions = 0;
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
    d = reference_descriptor(tuning_kind_edo12_reference, 0);
    EXPECT_TRUE(tuning_is_identity(tuning_compute_table(d)));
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
    for (int k = 0; k < tuning_key_count; ++k)
        EXPECT_TRUE(t.fraction[k] >= 0 && t.fraction[k] < tuning_fraction_units);
}

TEST(TuningPresetTest, MenuOrderNamesAndReferenceKey)
{
    ASSERT_EQ(tuning_preset_count, 38);
    EXPECT_STREQ(tuning_presets[0].label, "Pelog");
    EXPECT_STREQ(tuning_presets[37].label, "53edo");
    EXPECT_STREQ(preset_named("Werckmeister III").name, "WerckmeisterIII");
    EXPECT_STREQ(preset_named("1/4 comma").name, "Meantone 1/4c");
    EXPECT_STREQ(preset_named("Bohlen-Pierce just").name, "Bohln-Prc.Just");
    std::vector<std::string> groups;
    for (const TuningPreset& p : tuning_presets)
    {
        if (groups.empty() || groups.back() != p.group)
            groups.push_back(p.group);
        const KeyTuningTable t = tuning_compute_table(tuning_preset_descriptor(p));
        expect_entries(t, {{69, 69, 0}});
        EXPECT_LE(std::strlen(p.name), tuning_slot_name_size) << p.label;
        // Every table rises from key to key.
        for (int k = 1; k < tuning_key_count; ++k)
        {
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
        EXPECT_NEAR(key_pitch(t, 60 + c.tones) - key_pitch(t, 60), c.period, 3.0 / 16384) << c.label;
    }
    const KeyTuningTable shruti = tuning_compute_table(tuning_preset_descriptor(preset_named("22 Shruti")));
    const KeyTuningTable hirajoshi = tuning_compute_table(tuning_preset_descriptor(preset_named("Hirajoshi")));
    EXPECT_EQ(std::memcmp(&shruti, &hirajoshi, sizeof shruti), 0);
}

namespace {

std::vector<uint8_t> bulk_dump(const char* name, int skipKey = -1)
{
    std::vector<uint8_t> d(22, 0);
    const uint8_t head[6] = {0xF0, 0x7E, 0x22, 0x08, 0x01, 0x05};
    std::memcpy(d.data(), head, 6);
    std::memcpy(d.data() + 6, name, std::min<size_t>(16, std::strlen(name)));
    for (int k = 0; k < 128; ++k)
    {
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
    std::vector<uint8_t> file {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}; // another message first
    const std::vector<uint8_t> dump = bulk_dump("ABCDEFGHIJKLMNOP", 60);
    file.insert(file.end(), dump.begin(), dump.end());
    file.insert(file.begin() + 20, 0xF8); // a clock byte inside the dump
    std::string name;
    KeyTuningTable t {};
    ASSERT_TRUE(parseMtsBulkDump(file.data(), file.size(), name, t));
    EXPECT_EQ(name, "ABCDEFGHIJKLMNOP");
    expect_entries(t, {{0, 127, 0x1001}, {127, 0, 0x1001}, {60, 60, 0}});
}

TEST(MtsImportTest, RefusesWhatIsNotACompleteDump)
{
    std::string name = "kept";
    KeyTuningTable t = tuning_identity_table();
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
    bad.push_back({});
    for (const auto& file : bad)
        EXPECT_FALSE(parseMtsBulkDump(file.data(), file.size(), name, t));
    EXPECT_EQ(name, "kept");
    EXPECT_TRUE(tuning_is_identity(t));
}

TEST(TuningFileSelectionTest, CombinationsAndTheirMessages)
{
    struct Case
    {
        std::vector<std::string> files;
        int scl, kbm, syx;
        const char* error;
    };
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
        if (s.error.empty())
        {
            EXPECT_EQ(s.scl, c.scl);
            EXPECT_EQ(s.kbm, c.kbm);
            EXPECT_EQ(s.syx, c.syx);
        }
    }
}

namespace {

const char* const pythagorean_scl = "! pythagorean.scl\n!\nPythagorean tuning\n 12\n!\n 256/243\n 9/8\n 32/27\n"
                                    " 81/64\n 4/3\n 1024/729\n 3/2\n 128/81\n 27/16\n 16/9\n 4096/2187\n 2/1\n";
const char* const edo12_cents_scl = "12 equal\n12\n100.0\n200.\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n"
                                    "1000.0\n1100.0\n1200.0 octave\n";

} // namespace

TEST(ScalaImportTest, ScaleAloneSitsOnMiddleC)
{
    const ScalaImportResult r = tuning_import_scala(pythagorean_scl, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.usedScale);
    EXPECT_FALSE(r.usedMapping);
    // Key 60 at 261.6256 Hz is MIDI pitch 60; the fifth above is a pure 3/2.
    EXPECT_NEAR(key_pitch(r.table, 60), 60.0, 2.0 / 16384);
    EXPECT_NEAR(key_pitch(r.table, 67) - key_pitch(r.table, 60), 12 * std::log2(1.5), 2.0 / 16384);
    EXPECT_NEAR(key_pitch(r.table, 72), 72.0, 2.0 / 16384);
}

TEST(ScalaImportTest, MappingPlacesTheReferenceAndSkipsKeys)
{
    // A4 = 432 Hz on twelve equal steps, with key 61 left unmapped.
    const char* kbm = "! map\n12\n0\n127\n60\n69\n432.0\n12\n! the map\n0\nx\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";
    const ScalaImportResult r = tuning_import_scala(edo12_cents_scl, kbm);
    ASSERT_TRUE(r.ok) << r.error;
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
    expect_entries(r.table, {{0, 1, 0}, {127, 127, 0}});
}

TEST(ScalaImportTest, MalformedFilesAreRefusedWithTheirMessage)
{
    const std::string scl_error = "Unable to parse the SCL file.";
    const char* bad_scales[] = {
        "only a description\n",                 // no count
        "d\ntwelve\n100.0\n",                  // count not a number
        "d\n3\n100.0\n200.0\n",                // fewer tones than the count
        "d\n100000000\n100.0\n",               // absurd count
        "d\n2\n3/0\n2/1\n",                    // a zero denominator
        "d\n2\n0/5\n2/1\n",                    // a zero ratio
        "d\n2\nnan.\n1200.0\n",                // not a number
        "d\n1\n1e999.0\n",                     // infinite
        "d\n-1\n",                             // a negative count
        "d\n1\n.\n",                           // a point with no digits
        "d\n1\n-3/2\n",                        // a negative ratio
        "d\n1\n3/\n",                          // a ratio without its denominator
        "d\n1\nabc\n",                         // no value at all
        "d\n1\n3/2abc\n",                      // junk in a ratio
        "d\n1\n700.0cents\n",                  // junk after cents
    };
    for (const char* scl : bad_scales)
    {
        const ScalaImportResult r = tuning_import_scala(scl, "");
        EXPECT_FALSE(r.ok) << scl;
        EXPECT_EQ(r.error, scl_error) << scl;
    }
    const std::string kbm_error = "Unable to parse the KBM file.";
    const char* bad_maps[] = {
        "12\n0\n127\n60\n69\n",                        // header cut short
        "12\n0\n128\n60\n69\n440.0\n12\n",             // a key out of range
        "12\n100\n20\n60\n69\n440.0\n12\n",            // first key above the last
        "12\n0\n127\n60\n69\n0.0\n12\n",               // no frequency
        "12\n0\n127\n60\n69\nnan\n12\n",               // not a number
        "-1\n0\n127\n60\n69\n440.0\n12\n",             // negative size
        "2\n0\n127\n60\n69\n440.0\n2\n0\ny\n",         // an entry that is neither a degree nor x
    };
    for (const char* kbm : bad_maps)
    {
        const ScalaImportResult r = tuning_import_scala(pythagorean_scl, kbm);
        EXPECT_FALSE(r.ok) << kbm;
        EXPECT_EQ(r.error, kbm_error) << kbm;
    }
    EXPECT_EQ(tuning_import_scala("", "").error, "No valid Scala tuning data found in the given files.");
}

namespace {

// A small Scala file pair and what its import must give: refused with a
// message, or accepted with the MIDI pitch of some keys.
struct ScalaFixture
{
    const char* what;
    const char* scl;
    const char* kbm;
    const char* error; // nullptr: accepted
    std::vector<std::pair<int, double>> pitches;
};

const double fifth = 12.0 * std::log2(1.5);

const ScalaFixture scala_fixtures[] = {
    {"a linear map does not use its octave degree (the standard piano mapping)", "",
     "0\n21\n108\n21\n69\n440.0\n88\n", nullptr, {{21, 21.0}, {60, 60.0}, {69, 69.0}, {108, 108.0}, {127, 127.0}}},
    {"a blank line among the map entries would move every later entry", "",
     "12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n\n6\n7\n8\n9\n10\n11\n", "Unable to parse the KBM file.", {}},
    {"blank lines among the header values and after the entries are allowed", "",
     "12\n\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n\n\n", nullptr, {{60, 60.0}, {69, 69.0}}},
    {"a comment glued to a ratio", "glued comment\n2\n3/2!fifth\n2/1\n", "", nullptr, {{61, 60.0 + fifth}, {62, 72.0}}},
    {"a comment glued to cents", "glued comment\n1\n1091.!\n", "", nullptr, {{61, 70.91}}},
    {"a byte-order mark ahead of a leading comment",
     "\xEF\xBB\xBF! pent.scl\n5 tone equal\n5\n240.0\n480.0\n720.0\n960.0\n1200.0\n", "", nullptr, {{61, 62.4}, {65, 72.0}}},
    {"a byte-order mark ahead of a mapping", "",
     "\xEF\xBB\xBF! a4.kbm\n0\n0\n127\n60\n69\n432.0\n0\n", nullptr, {{69, 69.0 + 12.0 * std::log2(432.0 / 440.0)}}},
    {"a scale of no tones repeats its tonic at 2/1", "empty\n0\n", "", nullptr, {{58, 36.0}, {59, 48.0}, {60, 60.0}, {61, 72.0}}},
    {"a last tone at the unison (a subharmonic series)", "Subharmonics\n3\n1/3\n1/2\n1/1\n", "", nullptr,
     {{60, 60.0}, {61, 60.0 - 12.0 * std::log2(3.0)}, {62, 48.0}, {63, 60.0}, {64, 60.0 - 12.0 * std::log2(3.0)}}},
    {"a last tone below the unison repeats downwards", "falling\n2\n9/8\n1/2\n", "", nullptr,
     {{60, 60.0}, {61, 60.0 + 12.0 * std::log2(9.0 / 8.0)}, {62, 48.0}, {64, 36.0}}},
    {"map entries beyond the scale lie in the periods above",
     "quarters\n4\n300.0\n600.0\n900.0\n1200.0\n",
     "8\n0\n127\n60\n60\n261.6255653005987\n8\n0\n1\n2\n3\n4\n5\n6\n7\n", nullptr,
     {{59, 57.0}, {60, 60.0}, {61, 63.0}, {64, 72.0}, {67, 81.0}, {68, 84.0}}},
    {"an octave degree beyond the scale lies in the periods above", "",
     "1\n0\n127\n60\n60\n261.6255653005987\n24\n0\n", nullptr, {{59, 36.0}, {60, 60.0}, {61, 84.0}}},
    {"a map that leaves its reference key unmapped plays the reference on no key", "",
     "12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\nx\n10\n11\n", "Unable to parse the KBM file.", {}},
    {"a reference key outside the mapped range", "", "0\n70\n127\n60\n69\n440.0\n0\n", "Unable to parse the KBM file.", {}},
    {"a map that leaves every key unmapped", "", "2\n0\n127\n60\n69\n440.0\n2\nx\nx\n", "Unable to parse the KBM file.", {}},
    // Unmapped keys lie between their mapped neighbours, counted from the lower one.
    {"unmapped keys are interpolated from their neighbours", pythagorean_scl,
     "12\n0\n127\n60\n60\n261.6255653005987\n12\n0\nx\nx\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", nullptr,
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
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, f.error);
            continue;
        }
        EXPECT_TRUE(r.ok) << r.error;
        if (!r.ok)
            continue;
        for (const auto& [key, pitch] : f.pitches)
            EXPECT_NEAR(key_pitch(r.table, key), std::clamp(pitch, 1.0, 127.0), 2.0 / 16384) << "key " << key;
    }
}
