// The factory designs as a player meets them: each one rendered with a short
// phrase and with a sixteen-note chord at the default master volume, judged
// by its levels, its DC, its loudness beside the others and its silence after
// the last note; its macros, each of which must audibly change the sound; and
// the bank as a whole, which shows every module kind.
#include "loudness.h"
#include "patch_fixtures.h"
#include "patch_render.h"
#include "registered_kinds.h"

#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch/load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr size_t design_count = 71;

// Under the sanitizers the renders run several times slower; every tenth
// design still goes through them there, the levels are judged in the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t rendered_step = 10;
#else
constexpr size_t rendered_step = 1;
#endif

// Designs meant to sound on after their notes end: the latched arpeggio
// keeps playing until the latch is cleared.
const std::set<std::string> drones = {"Latch Loop"};

// After the chord's release every other design is silent (below -80 dBFS)
// within this time, long reverbs and ringing bodies included.
constexpr int release_limit_ms = 7000;

// Level windows. The sixteen-note chord at velocity 100 stays below full
// scale; a single note at full velocity peaks at about -12 dBFS, lower where
// sixteen voices of a dense or bright sound add up to more than 12 dB over
// one (up to 18 dB for unison and struck sounds), and lower still (to -20)
// for bright sounds, which the loudness meter weighs up; no note of the phrase comes
// near full scale; neither the note nor the phrase nor the chord carries DC.
constexpr double note_peak_min_db = -20.0, note_peak_max_db = -6.0;
constexpr double phrase_peak_max_db = -3.0;
constexpr double chord_peak_max_db = 0.0;
constexpr double dc_max_db = -40.0;

// Stepping through the bank keeps an even level: each design's loudness
// (BS.1770, the median over repeated notes) lies within this distance of the
// bank's median. The designs below sit lower on purpose (see their notes in
// the designs file): a note of the drum machine is a sparse pattern of short
// hits, and the harp's pluck falls away at once; lifting either further would
// take its sixteen-note chord over full scale. Each keeps its own window.
constexpr double loudness_spread_lu = 4.0;
const std::map<std::string, std::pair<double, double>> quieter_by_design = {
    {"Beat Box", {-7.0, -2.0}},
    {"Harp Dust", {-5.5, -1.5}},
    {"Up Cascade", {-9.5, -4.0}},
    {"Random Rain", {-7.5, -3.0}},
};

// The same key at the same velocity comes out at the same loudness every
// time: each of the repeated notes lies within this distance of their median.
// The designs below vary on purpose, each by no more than its own figure
// (their notes in the designs file say why). "Slow Dawn": eight notes measured
// from -22.9 to -26.3 LUFS; two free-running parts meet each note at another
// point: its seven saws (their phases) and its chorus (its sweep). Each alone
// spreads eight notes by about 2.8 LU; one saw without the chorus, 0.2 LU.
constexpr double repeat_spread_lu = 1.5;
const std::map<std::string, double> varying_by_design = {
    {"Slow Dawn", 3.0},     {"Drift Field", 3.0},    {"Winter Haze", 2.0},   {"Frozen Lake", 6.0},
    {"Pizzicato", 2.0},     {"VA Pluck", 3.0},       {"Up Cascade", 2.0},     {"String Ensemble", 2.5},
    {"Wind Tunnel", 3.5},   {"Space Wash", 2.5},
    {"Random Rain", 2.5},   {"Latch Loop", 2.5},
};

// Key 60 at full velocity, held 1.5 s, played five times 4 s apart as the
// plug-in plays it; the loudness of each note over the 2 s from its start.
constexpr int repeats = 5;
constexpr uint32_t repeat_gap_ms = 4000, repeat_window_ms = 2000;

const metapatch_t& factory_bank_design(size_t design);

const std::vector<double>& repeated_note_loudness(size_t design)
{
    static std::map<size_t, std::vector<double>> cache;
    auto found = cache.find(design);
    if (found != cache.end())
        return found->second;
    using namespace patch_render;
    std::vector<note> notes;
    for (int i = 0; i < repeats; ++i)
        notes.push_back({uint32_t(i) * repeat_gap_ms, 60, 127, 1500});
    const stereo s = render_as_played(factory_bank_design(design), notes, repeats * repeat_gap_ms);
    std::vector<double> lufs;
    for (int i = 0; i < repeats; ++i)
        lufs.push_back(loudness::integrated_lufs(s.left, s.right, sample_at(uint32_t(i) * repeat_gap_ms),
                                                 sample_at(uint32_t(i) * repeat_gap_ms + repeat_window_ms)));
    return cache[design] = lufs;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every design maps at least this many of the fourteen macros, and each
// mapped macro, turned from 0 to 127, moves the level of some octave band of
// the single note (in its attack, its held part or its release) within 30 dB
// of the loudest band by at least 3 dB, or its overall loudness by at least
// 1 dB: either is heard.
constexpr int macros_min = 6;
constexpr double macro_band_change_min_db = 3.0, macro_level_change_min_db = 1.0, macro_band_range_db = 30.0;
// The note's level (its loudest 300 ms) at neighbouring positions this far
// apart differs by no more than this; the held note is over by then.
constexpr int macro_step = 16;
constexpr uint32_t macro_step_ms = 2000;
constexpr double macro_jump_max_db = 6.0;
const std::vector<std::pair<uint32_t, uint32_t>> note_spans_ms = {{0, 300}, {300, 1500}, {1500, 3000}};

using test_patches::factory_bank;

const metapatch_t& factory_bank_design(size_t design)
{
    return factory_bank()[design];
}

const uint8_t* slot(const metapatch_t& p, uint8_t section, uint8_t index)
{
    return metapatch_slot_bytes(p.body, section, index);
}

class FactoryDesign : public ::testing::TestWithParam<size_t>
{
};

TEST_P(FactoryDesign, PlaysAPhraseAndAChordWithinItsLevels)
{
    using namespace patch_render;
    const metapatch_t& p = factory_bank()[GetParam()];
    SCOPED_TRACE(p.name);
    EXPECT_LT(metapatch_estimate_load(&p), 100.0f);

    const std::vector<note> one = single_note();
    const stereo n = render(p, one, last_release(one) + 500);
    ASSERT_TRUE(finite(n));
    const double note_peak = db(peak(n));
    EXPECT_GE(note_peak, note_peak_min_db);
    EXPECT_LE(note_peak, note_peak_max_db);
    EXPECT_LT(db(dc(n, 0, n.frames())), dc_max_db);

    const std::vector<note> line = phrase();
    const stereo s = render(p, line, last_release(line) + 600);
    ASSERT_TRUE(finite(s));
    EXPECT_GT(db(peak(s)), -40.0);
    EXPECT_LE(db(peak(s)), phrase_peak_max_db);
    EXPECT_LT(db(dc(s, 0, s.frames())), dc_max_db);

    const std::vector<note> held = chord();
    const uint32_t release = last_release(held);
    const stereo c = render(p, held, release + release_limit_ms + 1000);
    ASSERT_TRUE(finite(c));
    EXPECT_LT(db(peak(c)), chord_peak_max_db);
    EXPECT_GT(db(peak(c)), -40.0);
    EXPECT_LT(db(dc(c, sample_at(200), sample_at(release))), dc_max_db);
    if (drones.count(p.name) == 0)
    {
        const int silent = silent_after(c, release, 1e-4);
        EXPECT_GE(silent, 0) << "still sounding at the end of the render";
        EXPECT_LE(silent, release_limit_ms);
    }
}

// Byte of macro k (0..13) in the Matrix block: the Morph sits between the
// eleventh and the twelfth macro.
uint8_t& macro_byte(metapatch_t& p, int k)
{
    return metapatch_slot_bytes(p.body, metapatch_section_general, 6)[k < 11 ? k : k + 1];
}

std::set<int> mapped_macros(const metapatch_t& p)
{
    std::set<int> macros;
    for (uint8_t m = 0; m < 32; ++m)
    {
        const uint8_t* map = slot(p, metapatch_section_mappings, m);
        const int k = int(map[metapatch_mapping_source]) - metapatch_source_macro1;
        if (k >= 0 && k < 14 && map[metapatch_mapping_amount] != 64)
            macros.insert(k);
    }
    return macros;
}

// Measures a macro's label promises to move, on a single note: the spectral
// centroid of the held part (brightness), the centre of the note's energy in
// time (how long it decays and rings), and the power below 250 Hz (body).
struct note_measures
{
    double centroid_hz, energy_centre_ms, low_db;
};

// Power spectrum of the mid signal over the held part of a note (50 to
// 1500 ms), summed over half-overlapping frames of `frame` samples.
std::vector<double> held_power_spectrum(const patch_render::stereo& s, size_t frame)
{
    using namespace patch_render;
    std::vector<double> power(frame / 2 + 1, 0.0);
    for (size_t at = sample_at(50); at + frame <= std::min(sample_at(1500), s.frames()); at += frame / 2)
    {
        std::vector<float> mid(frame);
        for (size_t i = 0; i < frame; ++i)
            mid[i] = 0.5f * (s.left[at + i] + s.right[at + i]);
        const std::vector<double> m = spectrum::magnitudes(mid, frame);
        for (size_t bin = 0; bin < m.size() && bin < power.size(); ++bin)
            power[bin] += m[bin] * m[bin];
    }
    return power;
}

note_measures measure_note(const patch_render::stereo& s)
{
    using namespace patch_render;
    constexpr size_t frame = 4096;
    const std::vector<double> power = held_power_spectrum(s, frame);
    double total = 0.0, weighted = 0.0, low = 0.0;
    for (size_t bin = 1; bin < power.size(); ++bin)
    {
        const double hz = double(bin) * 48000.0 / double(frame);
        if (hz < 20.0)
            continue;
        total += power[bin];
        weighted += power[bin] * hz;
        if (hz < 250.0)
            low += power[bin];
    }
    double energy = 0.0, moment = 0.0;
    for (size_t i = 0; i < s.frames(); ++i)
    {
        const double m = 0.5 * (double(s.left[i]) + double(s.right[i]));
        energy += m * m;
        moment += m * m * double(i);
    }
    return {total > 0.0 ? weighted / total : 0.0, energy > 0.0 ? moment / energy / 48.0 : 0.0,
            10.0 * std::log10(std::max(low, 1e-30))};
}

// Harmonic content of a note's held part (50 to 1500 ms): the mean level of
// its harmonics 2 to 16 (below 20 kHz) against the fundamental's, in dB, each
// counted down to 60 dB under it. Each harmonic counts as it is heard, so
// the weak upper ones that saturation brings up weigh as much as a strong
// second. The fundamental is the lowest of the key's frequency and the two
// octaves under it (designs an octave or two down) that holds a peak within
// 25 dB of the strongest; `f0` passes the one found in the undriven note.
double harmonic_content_db(const patch_render::stereo& s, double key_hz, double* f0)
{
    using namespace patch_render;
    constexpr size_t frame = 8192;
    constexpr double bin_hz = 48000.0 / double(frame);
    const std::vector<double> power = held_power_spectrum(s, frame);
    auto band = [&](double lo, double hi) {
        double sum = 0.0;
        for (size_t bin = size_t(std::ceil(lo / bin_hz)); bin < power.size() && double(bin) * bin_hz < hi; ++bin)
            sum += power[bin];
        return 10.0 * std::log10(std::max(sum, 1e-30));
    };
    if (*f0 <= 0.0)
    {
        const double strongest = *std::max_element(power.begin() + 2, power.end());
        *f0 = key_hz;
        for (double f : {key_hz / 4.0, key_hz / 2.0})
        {
            double top = 0.0;
            for (size_t bin = size_t(f * 0.97 / bin_hz); bin <= size_t(f * 1.03 / bin_hz) + 1; ++bin)
                top = std::max(top, power[bin]);
            if (top > strongest * std::pow(10.0, -2.5))
            {
                *f0 = f;
                break;
            }
        }
    }
    const double fundamental = band(*f0 * 0.75, *f0 * 1.25);
    double sum = 0.0;
    int count = 0;
    for (int h = 2; h <= 16 && *f0 * h < 20000.0; ++h, ++count)
        sum += std::max(band(*f0 * (h - 0.25), *f0 * (h + 0.25)) - fundamental, -60.0);
    return sum / double(std::max(count, 1));
}

// What turning a macro up must do, by its label: Timbre and Color brighten,
// Decay and Space lengthen the decay or the tail, Drive raises the harmonic
// content (at keys 48 and 60), Body raises the low end.
enum class direction { brighter, longer, richer, fuller };
const std::map<int, direction> promised_directions = {
    {0, direction::brighter}, {1, direction::brighter}, {6, direction::longer},
    {8, direction::richer},   {9, direction::fuller},   {10, direction::longer}};

// Brightness, length and body are also read between the ends, at these
// positions: turned up, the macro never takes the sound back the other way.
// A step back of under 1 % (0.04 dB of low-band power) is below what a
// listener tells apart and counts as level.
const std::vector<int> travel_positions = {32, 64, 96};
constexpr double travel_step_back_max = 0.01;

// Macros whose ends are in the order their label promises but whose travel
// turns back on the way, with the centroid (Hz), energy centre (ms) or power
// below 250 Hz (dB) at 0, 32, 64, 96 and 127.
const std::set<std::pair<std::string, int>> travel_exceptions = {
    {"First Light", 0},    // waveform roll: 751, 635, 602, 649, 1156 Hz
    {"Glass Horizon", 1},  // wavetable chord: 1886, 2859, 2728, 3026, 3402 Hz
    {"Velvet Fog", 0},     // the cloud lies under the cutoff: 284, 329, 322, 318, 317 Hz
    {"Drift Field", 1},    // 445, 494, 598, 788, 609 Hz
    {"Tidal Sweep", 10},   // the reverb mix takes the dry away first: 896, 883, 875, 896, 945 ms
    {"Twilight Bloom", 1}, // 569, 583, 589, 587, 579 Hz
    {"Thin Line", 1},      // 927, 999, 1521, 1560, 1438 Hz
    {"Pluck Bass", 9},     // 26.8, 35.6, 45.0, 47.9, 47.7 dB
    {"Rubber Bass", 0},    // 520, 697, 825, 877, 761 Hz
    {"Deep Pulse", 9},     // 48.4, 48.0, 48.8, 51.4, 54.2 dB
    {"Music Box", 10},     // likewise: 89.0, 88.0, 89.7, 103.8, 142.2 ms
    {"Click Organ", 0},    // organ presets: 293, 653, 644, 624, 1038 Hz
    {"Short Pluck", 6},    // 397, 396, 437, 351, 465 ms
    {"Marimba Wood", 0},   // 274, 697, 633, 333, 912 Hz
    {"Kalimba Tine", 10},  // likewise: 208.7, 207.0, 204.8, 210.6, 244.0 ms
    {"Space Wash", 1},     // grains: 280, 286, 280, 284, 286 Hz
};

// Drive raises the harmonic content over its whole travel, not only from end
// to end: at each of these positions the content at keys 48 and 60 is no
// lower than at the one before, give or take 0.1 dB (well under the decibel
// or so by which a listener tells two levels apart). Key 60 reuses the
// renders of the level check below; key 48 renders only the held part that
// the measure reads.
const std::vector<int> drive_positions = {0, 32, 64, 96, 127};
constexpr double drive_step_tolerance_db = 0.1;
constexpr uint32_t held_part_ms = 1500;

TEST_P(FactoryDesign, EveryMappedMacroChangesTheSoundItsLabelsWay)
{
    using namespace patch_render;
    const metapatch_t& p = factory_bank()[GetParam()];
    SCOPED_TRACE(p.name);
    const std::set<int> macros = mapped_macros(p);
    EXPECT_GE(int(macros.size()), macros_min);
    for (int k : macros)
    {
        const char* label = metapatch_type_value_source.choices[metapatch_source_macro1 + k].name;
        metapatch_t low = p, high = p;
        macro_byte(low, k) = 0;
        macro_byte(high, k) = 127;
        const stereo a = render_as_played(low, single_note(), 4000), b = render_as_played(high, single_note(), 4000);
        const double bands = largest_band_change_db(a, b, note_spans_ms, macro_band_range_db);
        const double level = std::fabs(loudness_db(a) - loudness_db(b));
        EXPECT_TRUE(bands >= macro_band_change_min_db || level >= macro_level_change_min_db)
            << label << " is faint: " << bands << " dB in a band, " << level << " dB overall";

        const auto promised = promised_directions.find(k);
        const bool richer = promised != promised_directions.end() && promised->second == direction::richer;
        std::map<int, stereo> kept; // renders at the Drive positions, for its harmonic content

        // Turned step by step, the note's level moves evenly: no jump between
        // neighbouring positions.
        double previous = loudness_db(a);
        for (int from = 0; from < 127; from += macro_step)
        {
            const int at = std::min(from + macro_step, 127);
            double now;
            if (at == 127)
                now = loudness_db(b);
            else
            {
                metapatch_t turned = p;
                macro_byte(turned, k) = uint8_t(at);
                stereo s = render_as_played(turned, single_note(), macro_step_ms);
                now = loudness_db(s);
                if (richer && std::count(drive_positions.begin(), drive_positions.end(), at) != 0)
                    kept.emplace(at, std::move(s));
            }
            EXPECT_LE(std::fabs(now - previous), macro_jump_max_db)
                << label << " from " << from << " to " << at << ": " << previous << " -> " << now << " dB";
            previous = now;
        }

        if (promised == promised_directions.end())
            continue;
        const note_measures from = measure_note(a), to = measure_note(b);
        switch (promised->second)
        {
        case direction::brighter:
            EXPECT_GT(to.centroid_hz, from.centroid_hz) << label << " darkens";
            break;
        case direction::longer:
            EXPECT_GT(to.energy_centre_ms, from.energy_centre_ms) << label << " shortens";
            break;
        case direction::richer:
            for (uint32_t key : {48u, 60u})
            {
                const stereo dry = key == 60 ? a : render_as_played(low, single_note(key), 2000);
                const stereo driven = key == 60 ? b : render_as_played(high, single_note(key), 2000);
                const double key_hz = 440.0 * std::pow(2.0, (double(key) - 69.0) / 12.0);
                double f0 = 0.0;
                const double before = harmonic_content_db(dry, key_hz, &f0);
                const double after = harmonic_content_db(driven, key_hz, &f0);
                EXPECT_GT(after, before) << label << " at key " << key << " takes harmonics away: " << before
                                         << " -> " << after << " dB";
                double previous_content = before;
                for (size_t i = 1; i < drive_positions.size(); ++i)
                {
                    const int at = drive_positions[i];
                    double now = after;
                    const auto found = key == 60 ? kept.find(at) : kept.end();
                    if (found != kept.end())
                        now = harmonic_content_db(found->second, key_hz, &f0);
                    else if (at != 127)
                    {
                        metapatch_t turned = p;
                        macro_byte(turned, k) = uint8_t(at);
                        now =
                            harmonic_content_db(render_as_played(turned, single_note(key), held_part_ms), key_hz, &f0);
                    }
                    EXPECT_GE(now, previous_content - drive_step_tolerance_db)
                        << label << " at key " << key << " from " << drive_positions[i - 1] << " to " << at
                        << " takes harmonics away: " << previous_content << " -> " << now << " dB";
                    previous_content = now;
                }
            }
            break;
        case direction::fuller:
            EXPECT_GT(to.low_db, from.low_db) << label << " thins";
            break;
        }

        // Between the ends: the same way at every step.
        if (promised->second == direction::richer || travel_exceptions.count({p.name, k}) != 0)
            continue;
        auto promised_quantity = [&](const note_measures& m) {
            if (promised->second == direction::brighter)
                return m.centroid_hz;
            if (promised->second == direction::longer)
                return m.energy_centre_ms;
            return std::pow(10.0, m.low_db / 10.0);
        };
        double before = promised_quantity(from);
        int before_at = 0;
        std::vector<int> positions = travel_positions;
        positions.push_back(127);
        for (int at : positions)
        {
            metapatch_t turned = p;
            macro_byte(turned, k) = uint8_t(at);
            const double now =
                promised_quantity(at == 127 ? to : measure_note(render_as_played(turned, single_note(), 4000)));
            EXPECT_GE(now, before * (1.0 - travel_step_back_max))
                << label << " turns back from " << before_at << " to " << at << ": " << before << " -> " << now;
            before = now;
            before_at = at;
        }
    }
}

// Morph moves each design from its main matrix toward its alternate one,
// which holds Timbre and Space turned up (see the designs file): the held
// note grows brighter (its spectral centroid rises) or roomier (the centre of
// its energy comes later), whichever the design's mappings make measurable.
// The reverb is mono, so neither matrix is wider than the other.
TEST_P(FactoryDesign, MorphMovesTowardABrighterOrRoomierSound)
{
    using namespace patch_render;
    const metapatch_t& p = factory_bank()[GetParam()];
    SCOPED_TRACE(p.name);
    // The Morph knob sits between the eleventh and the twelfth macro.
    metapatch_t primary = p, alternate = p;
    metapatch_slot_bytes(primary.body, metapatch_section_general, 6)[11] = 0;
    metapatch_slot_bytes(alternate.body, metapatch_section_general, 6)[11] = 127;
    const note_measures from = measure_note(render_as_played(primary, single_note(), 4000));
    const note_measures to = measure_note(render_as_played(alternate, single_note(), 4000));
    EXPECT_TRUE(to.centroid_hz > from.centroid_hz || to.energy_centre_ms > from.energy_centre_ms)
        << "Morph darkens (" << from.centroid_hz << " -> " << to.centroid_hz << " Hz) and shortens ("
        << from.energy_centre_ms << " -> " << to.energy_centre_ms << " ms)";
}

// A macro turned to either end keeps the design's sixteen-note chord at
// velocity 100 under full scale, as the plug-in plays it: the chord is held
// and its release begun, where a macro's level or resonance peaks.
constexpr uint32_t macro_chord_ms = 2300;

TEST_P(FactoryDesign, ChordStaysBelowFullScaleAtEveryMacroEnd)
{
    using namespace patch_render;
    const metapatch_t& p = factory_bank()[GetParam()];
    SCOPED_TRACE(p.name);
    for (int k : mapped_macros(p))
    {
        const char* label = metapatch_type_value_source.choices[metapatch_source_macro1 + k].name;
        for (uint8_t end : {uint8_t(0), uint8_t(127)})
        {
            metapatch_t turned = p;
            macro_byte(turned, k) = end;
            const stereo c = render_as_played(turned, chord(), macro_chord_ms);
            EXPECT_LT(db(peak(c)), chord_peak_max_db) << label << " at " << int(end);
        }
    }
}

// Whatever a design leaves after its notes (a DC from its effects, a
// reverb's last whisper), its voices go idle within the release limit: at
// full master volume, where the most is heard, after a short chord.
TEST_P(FactoryDesign, VoicesGoIdleAfterTheLastNote)
{
    using namespace patch_render;
    const metapatch_t& p = factory_bank()[GetParam()];
    SCOPED_TRACE(p.name);
    if (drones.count(p.name) != 0)
        return;
    std::vector<note> held = chord();
    for (note& n : held)
        n.length = 500 - n.time;
    const uint32_t release = last_release(held);
    activity_probe probe {release + release_limit_ms};
    render(p, held, probe.at_ms + 1, 1.0f, &probe);
    EXPECT_EQ(probe.active, 0) << "voices still active " << release_limit_ms << " ms after the last note-off";
}

INSTANTIATE_TEST_SUITE_P(Bank, FactoryDesign, ::testing::Range<size_t>(0, design_count, rendered_step),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return "slot" + std::to_string(info.param);
                         });

TEST_P(FactoryDesign, RepeatedNotesKeepTheirLoudness)
{
    const std::string name = factory_bank()[GetParam()].name;
    const std::vector<double>& lufs = repeated_note_loudness(GetParam());
    const double middle = median(lufs);
    const auto varying = varying_by_design.find(name);
    const double allowed = varying == varying_by_design.end() ? repeat_spread_lu : varying->second;
    for (int i = 0; i < repeats; ++i)
        EXPECT_LE(std::fabs(lufs[size_t(i)] - middle), allowed)
            << name << " note " << i << " at " << lufs[size_t(i)] << " LUFS, median " << middle;
}

TEST(FactoryDesigns, DesignsAreEvenlyLoud)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "judged in the plain build, where every design renders";
#endif
    std::vector<double> loud(design_count);
    for (size_t i = 0; i < design_count; ++i)
        loud[i] = median(repeated_note_loudness(i));
    const double bank = median(loud);
    for (size_t i = 0; i < design_count; ++i)
    {
        const std::string name = factory_bank()[i].name;
        const auto quieter = quieter_by_design.find(name);
        const std::pair<double, double> window = quieter == quieter_by_design.end()
            ? std::make_pair(-loudness_spread_lu, loudness_spread_lu) : quieter->second;
        EXPECT_GE(loud[i] - bank, window.first) << name << " at " << loud[i] << " LUFS, bank median " << bank;
        EXPECT_LE(loud[i] - bank, window.second) << name << " at " << loud[i] << " LUFS, bank median " << bank;
    }
}

// Energy that folds back from above half the sample rate lands between the
// harmonics. Every oscillator kind plays key 96 at full velocity as the only
// sound of a patch, with its parameters at their defaults, all at 0 and all
// at 127 (choices left alone); the energy more than a few bins away from any
// harmonic, below 20 kHz, is measured against the harmonics' energy. Kinds
// built of noise, inharmonic partials or detuned copies have no such floor
// and are only shown. The kinds that keep their harmonics within the band are
// held 40 dB under them; where one is still short of it, it is held to what
// it reaches now (in brackets, the figures measured), so that none gets worse
// unseen: the hard-synced slave at its widest ratio (at its ceiling of a
// fifth of the sample rate its third harmonic folds from 28.8 kHz), the
// cross-modulated sawtooth whose carrier sweeps to 19 kHz, and the morph at
// 127, whose pulse narrows to 0.3 samples at this key and is not held there
// (held to two samples and without its saturation, which fades out only by
// note 112, it folded 40.3 dB under).
double folded_energy_db(const patch_render::stereo& s, double f0)
{
    using namespace patch_render;
    constexpr size_t n = 32768;
    std::vector<float> mid(n);
    const size_t from = sample_at(400);
    for (size_t i = 0; i < n; ++i)
        mid[i] = 0.5f * (s.left[from + i] + s.right[from + i]);
    const std::vector<double> m = spectrum::magnitudes(mid, n);
    const double bin_hz = 48000.0 / double(n);
    double harmonic = 0.0, folded = 0.0;
    for (size_t b = 1; b < m.size() && double(b) * bin_hz < 20000.0; ++b)
    {
        const double hz = double(b) * bin_hz, k = std::round(hz / f0);
        if (hz < 20.0)
            continue;
        (k >= 1.0 && std::fabs(hz - k * f0) <= 8.0 * bin_hz ? harmonic : folded) += m[b] * m[b];
    }
    return 10.0 * std::log10(std::max(folded, 1e-30) / std::max(harmonic, 1e-30));
}

struct fold_limits
{
    double defaults, low, high; // dB, folded energy under the harmonics
};
const std::map<std::string, fold_limits> band_limited_kinds = {
    {"synth_dsp_osc_sine", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_triangle", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_va", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_square", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_sawtooth", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_vemla_csaw", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_vemla_morph", {-40.0, -40.0, -25.5}}, // [-51.2, -49.3, -28.7]
    {"synth_dsp_osc_vemla_sawsqr", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_vemla_sync", {-40.0, -40.0, -34.0}},  // [-46.2, -52.4, -37.3]
    {"synth_dsp_osc_vemla_harm", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_vemla_vowl", {-40.0, -40.0, -40.0}},
    {"synth_dsp_osc_meow", {-40.0, -40.0, -23.5}},        // [-47.2, -47.4, -26.8]
    {"synth_dsp_osc_vemla_zpdf", {-40.0, -40.0, -40.0}},
};

TEST(OscillatorKinds, FoldLittleAtTheTopOfTheKeyboard)
{
    using namespace patch_render;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "measured in the plain build";
#endif
    constexpr uint32_t key = 96;
    const double f0 = 440.0 * std::pow(2.0, (double(key) - 69.0) / 12.0);
    std::string table = "kind                                 defaults    all 0  all 127\n";
    for (const test_kinds::kind_t& k : test_kinds::oscillator_kinds())
    {
        double folded[3];
        for (int variant = 0; variant < 3; ++variant)
        {
            metapatch_t p;
            metapatch_init_empty(&p);
            test_patches::set(&p, metapatch_section_osc, 0, 0, k.number);
            const metapatch_module_t* kind = metapatch_module_of_slot(p.body, metapatch_section_osc, 0);
            for (uint64_t i = 4; variant > 0 && i < kind->param_count; ++i)
                if (kind->params[i].type->choice_count == 0)
                    test_patches::set(&p, metapatch_section_osc, 0, uint8_t(i), variant == 1 ? 0 : 127);
            folded[variant] = folded_energy_db(render_as_played(p, {{0, key, 127, 1500}}, 1300), f0);
        }
        char row[128];
        std::snprintf(row, sizeof row, "%-36s %8.1f %8.1f %8.1f\n", k.name, folded[0], folded[1], folded[2]);
        table += row;
        const auto limits = band_limited_kinds.find(k.name);
        if (limits == band_limited_kinds.end())
            continue;
        EXPECT_LE(folded[0], limits->second.defaults) << k.name << " at its defaults";
        EXPECT_LE(folded[1], limits->second.low) << k.name << " with its parameters at 0";
        EXPECT_LE(folded[2], limits->second.high) << k.name << " with its parameters at 127";
    }
    std::printf("folded energy at key %u, dB under the harmonics:\n%s", key, table.c_str());
    RecordProperty("folded_energy_key_96", table);
}

TEST(FactoryDesigns, TogetherUseEveryKindOfEveryFamily)
{
    std::set<int> osc, fx, mod;
    for (size_t i = 0; i < design_count; ++i)
    {
        const metapatch_t& p = factory_bank()[i];
        for (uint8_t s = 0; s < 3; ++s)
            osc.insert(slot(p, metapatch_section_osc, s)[0]);
        for (uint8_t s = 0; s < 5; ++s)
            fx.insert(slot(p, metapatch_section_fx, s)[0]);
        for (uint8_t s = 0; s < 16; ++s)
            mod.insert(slot(p, metapatch_section_mod, s)[0]);
    }
    auto expect_all = [](const std::set<int>& used, uint8_t section) {
        const metapatch_section_t& sec = metapatch_sections[section];
        for (int k = 1; k < sec.kind_count; ++k)
            EXPECT_TRUE(used.count(k) != 0) << sec.id << " kind " << sec.modules[k].id << " is in no design";
    };
    expect_all(osc, metapatch_section_osc);
    expect_all(fx, metapatch_section_fx);
    expect_all(mod, metapatch_section_mod);
}

// Noise that the mixer adds has no envelope of its own, and the random source
// is redrawn every block: a design reaches either only through a mapping
// shaped per note (the noise) or through a modulator that holds or smooths it.
TEST(FactoryDesigns, NoiseFollowsTheNoteAndRandomIsHeldPerNote)
{
    const uint8_t main_noise = 3, aux_noise = 3; // byte of the noise level in both mix blocks
    for (size_t i = 0; i < design_count; ++i)
    {
        const metapatch_t& p = factory_bank()[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(slot(p, metapatch_section_general, 2)[main_noise], 0);
        EXPECT_EQ(slot(p, metapatch_section_general, 3)[aux_noise], 0);
        for (uint8_t m = 0; m < 32; ++m)
        {
            const uint8_t* map = slot(p, metapatch_section_mappings, m);
            EXPECT_NE(map[metapatch_mapping_source], metapatch_source_random) << "mapping " << int(m);
            EXPECT_NE(map[metapatch_mapping_sidechain], metapatch_source_random) << "mapping " << int(m);
        }
    }
}

TEST(FactoryDesigns, NamesAreUniqueAndTheRestOfTheBankIsEmpty)
{
    std::set<std::string> names;
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        const std::string name = factory_bank()[i].name;
        if (i < design_count)
            EXPECT_TRUE(names.insert(name).second) << name;
        else
            EXPECT_EQ(name, "(empty)");
    }
}

} // namespace
