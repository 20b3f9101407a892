#include "engine/module.h"
#include "engine/random.h"
#include "engine/fx/fx_kinds.h"
#include "engine/osc/osc_kinds.h"
#include "engine/osc/osc_registry.h"
#include "patch/bank.h"
#include "patch/catalogue.h"

#include "engine_harness.h"
#include "fx_rig.h"
#include "macro_rig.h"
#include "patch_fixtures.h"
#include "registered_kinds.h"
#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_kinds::kind_t;

// A rig at the catalogue's defaults with the bytes given as {index, value}.
struct DefaultRig : MacroRig
{
    DefaultRig(uint8_t kind, float key, std::initializer_list<std::pair<int, int>> bytes) : MacroRig(kind, key)
    {
        if (const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_osc, kind))
            for (uint64_t p = 0; p < m->param_count; ++p)
                if (m->params[p].index >= 4)
                    params[m->params[p].index] = uint8_t(m->params[p].default_value);
        for (const auto& b : bytes)
            params[b.first] = uint8_t(b.second);
        osc = synth_dsp_osc_create(kind, slot, work);
        ctx.onset = 1;
    }
};

// The bin of the strongest component within `reach` cents of f (a
// resonator's next mode may lie a semitone or so above).
size_t peak_near(const std::vector<double>& m, double f, double bin, double reach_cents = 60.0)
{
    const double reach = std::exp2(reach_cents / 1200.0);
    size_t at = std::max<size_t>(2, size_t(f / reach / bin));
    for (size_t b = at; b <= size_t(f * reach / bin) + 1 && b + 1 < m.size(); ++b)
        if (m[b] > m[at])
            at = b;
    return at;
}

// The mean frequency of the component near f over y[skip, skip + n): its
// phase in short windows, unwrapped and fitted with a line. A component that
// wavers is taken at its average, where two windows far apart could slip a
// whole turn.
double tracked_frequency(const std::vector<float>& y, size_t skip, size_t n, double f, size_t len = 4096,
                         size_t hop = 512)
{
    constexpr double two_pi = 6.283185307179586;
    const std::vector<double> window = [len] {
        std::vector<double> w(len);
        for (size_t i = 0; i < len; ++i)
        {
            const double x = two_pi * double(i) / double(len);
            w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        }
        return w;
    }();
    for (int pass = 0; pass < 2; ++pass)
    {
        double previous = 0, unwrapped = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, k = 0;
        const std::complex<double> turn = std::polar(1.0, -two_pi * f / 48000.0);
        for (size_t from = skip; from + len <= skip + n; from += hop)
        {
            std::complex<double> sum = 0, at = std::polar(1.0, -two_pi * f * double(from) / 48000.0);
            for (size_t i = 0; i < len; ++i, at *= turn)
                sum += window[i] * double(y[from + i]) * at;
            const double phase = std::arg(sum);
            if (k > 0)
                unwrapped += std::remainder(phase - previous, two_pi);
            previous = phase;
            const double t = double(from - skip);
            sx += t;
            sy += unwrapped;
            sxx += t * t;
            sxy += t * unwrapped;
            k += 1;
        }
        f += (k * sxy - sx * sy) / (k * sxx - sx * sx) * 48000.0 / two_pi;
    }
    return f;
}

// A note as a listener hears it: the pitch of its fundamental itself, and
// what would make it another note.
struct heard_t
{
    double cents = 0.0;      // the fundamental, from the key
    double under_db = 0.0;   // how far the fundamental lies under the strongest harmonic
    double strongest = 1.0;  // the strongest component from half the key up, in multiples of the key
    double octave_db = 0.0;  // how far the strongest odd harmonic lies under the strongest harmonic
    double twelfth_db = 0.0; // the same of the harmonics that are no multiple of 3
};

heard_t hear(const std::vector<float>& y, size_t skip, size_t n, double hz)
{
    const std::vector<float> part(y.begin() + long(skip), y.begin() + long(skip + n));
    const std::vector<double> m = spectrum::magnitudes(part, n);
    const double bin = 48000.0 / double(n);
    heard_t h;
    double all = 0.0, odd = 0.0, not_third = 0.0;
    for (int k = 1; k <= 12 && k * hz < 20000.0; ++k)
    {
        const double a = m[peak_near(m, k * hz, bin, k == 1 ? 60.0 : 30.0)];
        all = std::max(all, a);
        if (k % 2 != 0)
            odd = std::max(odd, a);
        if (k % 3 != 0)
            not_third = std::max(not_third, a);
    }
    const size_t f0 = peak_near(m, hz, bin);
    h.under_db = signal_measure::db(all / std::max(m[f0], 1e-30));
    h.octave_db = signal_measure::db(all / std::max(odd, 1e-30));
    h.twelfth_db = signal_measure::db(all / std::max(not_third, 1e-30));
    size_t top = size_t(0.5 * hz / bin);
    for (size_t b = top; b + 1 < m.size() && double(b) * bin < 20000.0; ++b)
        if (m[b] > m[top])
            top = b;
    // Between bins, by a parabola through the logarithms of its neighbours.
    const double l = std::log(m[top - 1] + 1e-30), c = std::log(m[top] + 1e-30), r = std::log(m[top + 1] + 1e-30);
    h.strongest = (double(top) + (l - 2.0 * c + r < 0.0 ? 0.5 * (l - r) / (l - 2.0 * c + r) : 0.0)) * bin / hz;
    h.cents = signal_measure::cents(tracked_frequency(y, skip, n, double(f0) * bin), hz);
    return h;
}

// What is wrong with a heard note, or nothing: it must sound its key within
// 3 cents (or the row's tolerance) by its fundamental, which stands within 40 dB of its strongest
// harmonic; its strongest component must be a harmonic (not a mode of
// another note, nor a sub-octave), unless its partials are free; and it must
// not have leapt to its octave or twelfth, where every harmonic but those of
// the new note fades.
std::string fault(const heard_t& h, bool harmonic_partials = true, double tolerance = 3.0)
{
    char text[200];
    std::snprintf(text, sizeof text, "%+.2f cents, fundamental %.1f dB under, strongest at %.3f x the key, "
                                     "odd harmonics %.1f dB under, non-thirds %.1f dB under",
                  h.cents, h.under_db, h.strongest, h.octave_db, h.twelfth_db);
    const double harmonic = std::round(h.strongest);
    const bool off_harmonic = harmonic < 1.0 || std::fabs(1200.0 * std::log2(h.strongest / harmonic)) > 30.0;
    const bool fails = !(std::fabs(h.cents) <= tolerance) || h.under_db > 40.0 || (harmonic_partials && off_harmonic) ||
                       h.octave_db > 20.0 || h.twelfth_db > 20.0;
    return fails ? std::string(text) : std::string();
}

double fundamental_cents(const std::vector<float>& y, size_t skip, size_t n, double hz)
{
    return hear(y, skip, n, hz).cents;
}

using pitch_setting_t = std::vector<std::pair<int, int>>;

// How a kind is heard. A kind without a row here is pitched over keys 36..96
// at its defaults, soft and hard, so a kind added later is covered from the
// start. A kind may have several rows (each with its own keys).
struct pitch_row_t
{
    uint8_t kind;
    const char* unpitched;         // why it has no pitch to test, else null
    int low = 36, high = 96;       // the keys where it speaks in tune
    std::vector<pitch_setting_t> settings = {{}}; // tone bytes moved, {} the defaults
    bool rings_down = false;       // measured early, before it fades
    std::vector<int> more_keys = {}; // played too, at the first setting
    std::vector<float> levels = {0.5f, 1.0f}; // soft and hard
    const char* free_partials = nullptr; // why its strongest partial may lie off the key's harmonics
    double tolerance = 3.0;        // cents
    double wander = 0.0;           // the most its fundamental may stray in 85 ms windows, cents; 0 unread
};

// The furthest the fundamental strays from the key over y[skip, skip + n),
// read in windows of 85 ms (half overlapping): a pitch that is right on
// average but wobbles from moment to moment is heard as out of tune.
double wander_cents(const std::vector<float>& y, size_t skip, size_t n, double hz)
{
    constexpr size_t window = 4096;
    double furthest = 0.0;
    for (size_t from = skip; from + window <= skip + n; from += window / 2)
        furthest = std::max(furthest, std::fabs(signal_measure::cents(tracked_frequency(y, from, window, hz, 2048, 256), hz)));
    return furthest;
}

const std::vector<pitch_row_t>& pitch_table()
{
    static const std::vector<pitch_row_t> rows = {
        {synth_osc_kind_bow, "an exciter: bowing noise for a resonator"},
        {synth_osc_kind_wind, "an exciter: breath noise for a resonator"},
        {synth_osc_kind_strike, "an exciter: particles for a resonator"},
        {synth_osc_kind_noise, "noise"},
        {synth_osc_kind_vemla_nois, "filtered noise"},
        {synth_osc_kind_vemla_twnq, "noise through two resonant peaks"},
        {synth_osc_kind_vemla_clkn, "noise clocked at the note"},
        {synth_osc_kind_vemla_clou, "a cloud of grains scattered about the note"},
        {synth_osc_kind_vemla_prtc, "random particles"},
        {synth_osc_kind_vemla_qpsk, "a carrier keyed by random data"},
        {synth_osc_kind_vemla_bell, "inharmonic: no partial lies on the key"},
        {synth_osc_kind_vemla_kick, "a drum whose pitch sweeps down"},
        {synth_osc_kind_vemla_cymb, "metallic noise"},
        {synth_osc_kind_vemla_snar, "a snare: noise and sweeping drum tones"},
        {synth_osc_kind_vemla_wtx4, "a chord whose voices are detuned by design, even in unison"},
        // A pluck or strike rings down: it is measured early.
        {synth_osc_kind_modal_resonator, nullptr, 36, 96, {{}, {{5, 90}}, {{5, 127}}, {{6, 0}}, {{7, 0}}}, true, {}, {0.5f, 1.0f},
         "a bar's modes: the higher ones lie off the key's harmonics by design"},
        {synth_osc_kind_string_resonator, nullptr, 36, 96,
         {{}, {{5, 0}}, {{6, 0}}, {{6, 100}}, {{7, 0}}, {{7, 127}}, {{4, 20}}, {{4, 64}}}, true},
        // Below half damping the string averages only by chance, which makes
        // its phase wander.
        {synth_osc_kind_vemla_pluk, nullptr, 36, 96, {{}, {{4, 80}}, {{5, 0}}, {{5, 127}}}, true},
        // Below 48 it finds no steady motion; with the bow at the bridge
        // (position 0) the string hardly sounds. At its defaults every high
        // key, where the motion most readily leaps to another mode.
        {synth_osc_kind_vemla_bowd, nullptr, 48, 96, {{}, {{5, 127}}}, false,
         {85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95}},
        // With the friction or the position moved, the motion at keys 48..54
        // settles some 4 to 18 cents off the key, its fundamental 20 dB
        // under the partials the body lifts: from key 57.
        {synth_osc_kind_vemla_bowd, nullptr, 57, 96,
         {{{4, 0}}, {{4, 32}}, {{4, 96}}, {{4, 127}}, {{5, 32}}, {{5, 80}}, {{5, 96}}, {{4, 0}, {5, 127}},
          {{4, 127}, {5, 127}}, {{4, 100}, {5, 80}}}},
        // At every pressure (its default 0 the most breath noise; 50 and 50
        // are "Reed Whistle"'s), soft to hard, and steady from moment to
        // moment as well as on average. Under key 42 a soft breath (level
        // 0.3) lets the noise waver the note by up to 17 cents in 85 ms.
        {synth_osc_kind_vemla_blow, nullptr, 42, 96,
         {{}, {{4, 50}, {5, 50}}, {{4, 64}}, {{4, 64}, {5, 0}}, {{4, 127}, {5, 127}}}, false, {}, {0.3f, 0.5f, 1.0f},
         nullptr, 3.0, 10.0},
        {synth_osc_kind_vemla_blow, nullptr, 36, 41,
         {{}, {{4, 50}, {5, 50}}, {{4, 64}}, {{4, 64}, {5, 0}}, {{4, 127}, {5, 127}}}, false, {}, {0.3f, 0.5f, 1.0f}},
        // The flute at its breath noise (pressure: less noise as it rises)
        // and geometry, alone and together. At its most noise (pressure 0,
        // its default) the noise moves a note by up to 5 cents from one
        // note to the next, which no trim can hold.
        {synth_osc_kind_vemla_flut, nullptr, 48, 96, {{}, {{5, 0}}, {{5, 32}}, {{5, 104}}, {{5, 127}}}, false, {},
         {0.5f, 1.0f}, nullptr, 5.0},
        {synth_osc_kind_vemla_flut, nullptr, 48, 96,
         {{{4, 32}}, {{4, 64}}, {{4, 127}}, {{4, 127}, {5, 0}}, {{4, 127}, {5, 127}}, {{4, 64}, {5, 48}},
          {{4, 96}, {5, 80}}}},
        // The lips are breathed only over keys 47..86.
        {synth_osc_kind_brass, nullptr, 48, 84, {{}, {{4, 127}}, {{5, 127}}, {{6, 127}}, {{7, 127}}}},
        // Each voicing over the keys where it speaks at every breath from
        // half the level up (at full breath Reed One speaks 33..102, Flute
        // 39..104, Duduk 32..93, Caldrimex 32..92), within 5 cents: its reed
        // moves with the breath, and the trim holds what is left. The Flute
        // under key 51 wavers by some 20 cents from moment to moment; at the
        // most breath noise (byte 5 at 127) the noise moves a note by up to
        // 15 cents at half breath in the top keys, and by 10 at full breath
        // in the low keys of the Flute and Caldrimex. The growl is a
        // sub-harmonic roughness, not a pitch.
        {synth_osc_kind_windaro, nullptr, 36, 96, {{}, {{4, 0}}, {{4, 127}}, {{7, 0}}}, false, {}, {0.5f, 1.0f},
         nullptr, 5.0},
        // With the AM at its depth's top key 42 sits 6.5 cents sharp.
        {synth_osc_kind_windaro, nullptr, 45, 96, {{{7, 127}}}, false, {}, {0.5f, 1.0f}, nullptr, 5.0},
        {synth_osc_kind_windaro, nullptr, 36, 78, {{{5, 127}}}, false, {}, {0.5f, 1.0f}, nullptr, 5.0},
        {synth_osc_kind_windaro, nullptr, 51, 102, {{{8, 1}}, {{8, 1}, {4, 127}}}, false, {}, {0.5f, 1.0f}, nullptr,
         5.0},
        {synth_osc_kind_windaro, nullptr, 52, 102, {{{8, 1}, {5, 127}}}, false, {}, {0.5f, 1.0f}, nullptr, 5.0},
        {synth_osc_kind_windaro, nullptr, 36, 84, {{{8, 2}}, {{8, 2}, {4, 127}}, {{8, 2}, {4, 96}}}, false, {},
         {0.5f, 1.0f}, nullptr, 5.0},
        {synth_osc_kind_windaro, nullptr, 40, 75, {{{8, 3}}, {{8, 3}, {4, 127}}}, false, {}, {0.5f, 1.0f}, nullptr,
         5.0},
        {synth_osc_kind_windaro, nullptr, 43, 75, {{{8, 3}, {5, 127}}, {{8, 3}, {4, 127}, {5, 127}}}, false, {},
         {0.5f, 1.0f}, nullptr, 5.0},
        // Two voices, the second detuned: in unison at detune 0.
        {synth_osc_kind_vemla_buzz, nullptr, 36, 96, {{{5, 0}}}},
        // A swarm of detuned saws: in unison at detune 0.
        {synth_osc_kind_vemla_sawswarm, nullptr, 36, 96, {{{4, 0}}}},
        {synth_osc_kind_tonewheel_organ, nullptr, 36, 96, {{}}, false, {}, {0.5f, 1.0f},
         "drawbars an octave under the key and a fifth over it"},
        {synth_osc_kind_vemla_x3, nullptr, 36, 96, {{}}, false, {}, {0.5f, 1.0f},
         "a voice an octave under the key"},
    };
    return rows;
}

std::vector<pitch_row_t> rows_of(uint8_t kind)
{
    std::vector<pitch_row_t> found;
    for (const pitch_row_t& r : pitch_table())
        if (r.kind == kind)
            found.push_back(r);
    if (found.empty())
    {
        pitch_row_t r;
        r.kind = kind;
        r.unpitched = nullptr;
        found.push_back(r);
    }
    return found;
}

} // namespace

TEST(OscPitchTable, NamesOnlyRegisteredKinds)
{
    const std::vector<kind_t> kinds = test_kinds::oscillator_kinds();
    for (const pitch_row_t& r : pitch_table())
        EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const kind_t& k) { return k.number == r.kind; }))
            << int(r.kind);
}

class OscPitch : public ::testing::TestWithParam<kind_t>
{
};

std::string kind_name(const ::testing::TestParamInfo<kind_t>& info)
{
    return info.param.name;
}

// Every pitched kind sounds its key within 3 cents by its fundamental, over
// the keys where it speaks in steps of 3, soft and hard, at its defaults and
// with its tone bytes moved.
TEST_P(OscPitch, PlaysItsKeyByItsFundamental)
{
    const kind_t k = GetParam();
    for (const pitch_row_t& row : rows_of(k.number))
    {
        if (row.unpitched)
            GTEST_SKIP() << row.unpitched;
        for (const pitch_setting_t& setting : row.settings)
        {
            std::vector<int> keys;
            for (int key = row.low; key <= row.high; key += 3)
                keys.push_back(key);
            if (&setting == &row.settings.front())
                keys.insert(keys.end(), row.more_keys.begin(), row.more_keys.end());
            for (float level : row.levels)
                for (int key : keys)
                {
                    synth_random_seed(uint64_t(key)); // noise and plucks alike on every run
                    DefaultRig r(k.number, float(key), {});
                    r.ctx.level = level;
                    for (const auto& b : setting)
                        r.params[b.first] = uint8_t(b.second);
                    // A bowed or blown note finds its pitch over its first quarter
                    // second, as the bow catches or the breath builds.
                    const size_t skip = row.rings_down ? 960 : 12000, n = row.rings_down ? 8192 : 16384;
                    // The note-on's first block carries the "Mono" trigger, as
                    // a voice's does: a kind that tunes itself on a trigger
                    // hears it.
                    std::vector<float> y;
                    r.trigger_flags[1] = 1;
                    r.block(y);
                    r.trigger_flags[1] = 0;
                    for (int b = 1; b <= int(skip + n) / synth_block_size; ++b)
                        r.block(y);
                    std::string what = std::string(k.name) + " key " + std::to_string(key) + " level " +
                                       std::to_string(level).substr(0, 4);
                    for (const auto& b : setting)
                        what += " byte " + std::to_string(b.first) + "=" + std::to_string(b.second);
                    EXPECT_GT(signal_measure::rms_between(y, skip, skip + n), 1e-4 * level * level) << what;
                    EXPECT_EQ(fault(hear(y, skip, n, signal_measure::note_hz(key)), row.free_partials == nullptr, row.tolerance), "")
                        << what;
                    if (row.wander > 0.0)
                    {
                        EXPECT_LE(wander_cents(y, skip, n, signal_measure::note_hz(key)), row.wander) << what;
                    }
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Registered, OscPitch, ::testing::ValuesIn(test_kinds::oscillator_kinds()), kind_name);

// The string resonator effect rings at the pitch it is given, struck by an
// impulse, at its defaults and with its tone bytes moved.
TEST(OscPitchTable, StringResonatorEffectPlaysItsPitch)
{
    const std::vector<std::vector<std::pair<int, int>>> settings = {
        {}, {{5, 0}}, {{5, 127}}, {{6, 0}}, {{6, 80}}, {{7, 30}}, {{7, 100}}, {{4, 20}}, {{4, 64}}};
    for (const auto& setting : settings)
        for (int key = 36; key <= 96; key += 12)
        {
            synth_random_seed(uint64_t(key));
            FxRig fx(synth_fx_kind_string_resonator, FxBytes::defaults, {{3, 127}}, float(key));
            for (const auto& b : setting)
                fx.params[b.first] = uint8_t(b.second);
            const std::vector<float> y = fx.run(4800 + 32768 + 48, [](size_t n) { return n == 0 ? 1.0f : 0.0f; });
            std::string bytes;
            for (const auto& b : setting)
                bytes += " byte " + std::to_string(b.first) + "=" + std::to_string(b.second);
            EXPECT_GT(signal_measure::rms_between(y, 4800, 4800 + 32768), 1e-6) << "key " << key << bytes;
            EXPECT_NEAR(fundamental_cents(y, 4800, 32768, signal_measure::note_hz(key)), 0.0, 3.0) << "key " << key << bytes;
        }
}

// One flute, as a voice in Mono reuses it: a note, another note an octave
// up, a bend and a note back down each sound their own pitch, not the loop
// the note before it found.
TEST(OscPitch, AReusedFluteTakesEachNewNotesPitch)
{
    synth_random_seed(72);
    DefaultRig r(synth_osc_kind_vemla_flut, 72.0f, {});
    const struct
    {
        float key;
        bool note_on; // or a bend
    } steps[] = {{72.0f, true}, {84.0f, true}, {86.0f, false}, {84.5f, false}, {78.0f, true}, {90.0f, true}};
    for (const auto& step : steps)
    {
        r.set_note(step.key);
        std::vector<float> y;
        r.trigger_flags[1] = step.note_on ? 1 : 0;
        r.block(y);
        r.trigger_flags[1] = 0;
        const size_t skip = 4800, n = 32768;
        while (y.size() < skip + n)
            r.block(y);
        EXPECT_NEAR(fundamental_cents(y, skip, n, signal_measure::note_hz(step.key)), 0.0, 3.0)
            << (step.note_on ? "note " : "bent to ") << step.key;
    }
}

// The string's pitch jitter wanders about its centre, so it leaves the mean
// pitch alone: at full structure, where it is widest, the string kinds hold
// their pitch on average.
TEST(OscPitch, StringsAtFullStructureHoldTheirMeanPitch)
{
    for (int key = 36; key <= 96; key += 6)
    {
        synth_random_seed(uint64_t(key));
        DefaultRig osc(synth_osc_kind_string_resonator, float(key), {{4, 127}});
        std::vector<float> y;
        while (y.size() < 960 + 8192)
            osc.block(y);
        const double osc_cents = fundamental_cents(y, 960, 8192, signal_measure::note_hz(key));
        FxRig fx(synth_fx_kind_string_resonator, FxBytes::defaults, {{3, 127}, {4, 127}}, float(key));
        const std::vector<float> z = fx.run(4800 + 32768 + 48, [](size_t n) { return n == 0 ? 1.0f : 0.0f; });
        const double fx_cents = fundamental_cents(z, 4800, 32768, signal_measure::note_hz(key));
        EXPECT_NEAR(osc_cents, 0.0, 4.0) << "oscillator, key " << key;
        EXPECT_NEAR(fx_cents, 0.0, 4.0) << "effect, key " << key;
    }
}

// The kinds that trim their pitch by ear, played with an LFO's vibrato of
// 50 cents from the note-on: the note's centre (its mean over whole cycles
// of the vibrato) sits on its key.
TEST(OscPitchTable, ANoteWithVibratoFromItsStartIsCentredOnItsKey)
{
    struct Case
    {
        uint8_t kind;
        std::vector<std::pair<int, int>> bytes;
        std::vector<int> keys;
    };
    const std::vector<Case> cases = {
        {synth_osc_kind_vemla_bowd, {}, {60, 72, 84, 87, 90, 93, 96}},
        {synth_osc_kind_windaro, {{4, 127}}, {48, 54, 60, 66, 72, 78, 84}},
        {synth_osc_kind_windaro, {{8, 2}}, {48, 60, 72}},
        {synth_osc_kind_vemla_flut, {{4, 127}}, {60, 72, 84}},
    };
    for (const Case& c : cases)
        for (double rate : {5.0, 7.0})
            for (int key : c.keys)
            {
                synth_random_seed(uint64_t(key));
                DefaultRig r(c.kind, float(key), {});
                for (const auto& b : c.bytes)
                    r.params[b.first] = uint8_t(b.second);
                std::vector<float> y;
                const int blocks = 1500;
                for (int b = 0; b < blocks; ++b)
                {
                    r.trigger_flags[1] = b == 0;
                    r.set_note(float(key) + 0.5f * float(std::sin(6.283185307179586 * rate * b * 0.001)));
                    r.block(y);
                }
                // Whole cycles of the vibrato from 0.5 s on.
                const size_t cycle = size_t(48000.0 / rate), skip = 24000, n = cycle * size_t(36000 / cycle);
                const double hz = signal_measure::note_hz(key);
                const double f = tracked_frequency(y, skip, n, hz, key < 66 ? 2048 : 1024, 128);
                std::string what = "kind " + std::to_string(int(c.kind)) + " key " + std::to_string(key) + " at " +
                                   std::to_string(int(rate)) + " Hz";
                for (const auto& b : c.bytes)
                    what += " byte " + std::to_string(b.first) + "=" + std::to_string(b.second);
                EXPECT_NEAR(signal_measure::cents(f, hz), 0.0, 3.0) << what;
            }
}

// ---- The factory designs that play a pitched physical model -----------------

namespace {

// Under the sanitizers the renders run many times slower: the designs are
// played at every fourth key there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool thorough = false;
#else
constexpr bool thorough = true;
#endif

using test_patches::factory_bank;

// Whether a design sounds a physical model that plays the key: one in an
// oscillator slot, or a resonator effect struck or bowed by an exciter.
bool plays_a_pitched_model(const metapatch_t& p)
{
    static const uint8_t oscillators[] = {synth_osc_kind_vemla_bowd,       synth_osc_kind_vemla_flut,
                                          synth_osc_kind_vemla_blow,       synth_osc_kind_vemla_pluk,
                                          synth_osc_kind_windaro,          synth_osc_kind_brass,
                                          synth_osc_kind_melodica,         synth_osc_kind_string_resonator,
                                          synth_osc_kind_modal_resonator};
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_osc]; ++slot)
        if (std::count(std::begin(oscillators), std::end(oscillators),
                       metapatch_kind_number(p.body, metapatch_section_osc, slot)) > 0)
            return true;
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_fx]; ++slot)
    {
        const uint8_t kind = metapatch_kind_number(p.body, metapatch_section_fx, slot);
        if (kind == synth_fx_kind_string_resonator || kind == synth_fx_kind_modal_resonator)
            return true;
    }
    return false;
}

// How a design is heard: the keys it is played over, how far its lowest
// voice sounds from the key, and whether it rings down (read over its first
// 0.2 s). Wider tolerances, shorter ranges and skipped keys carry their
// measured reason.
struct design_pitch_row_t
{
    const char* design;
    int low, high;
    int transpose = 0; // semitones
    bool rings_down = false;
    double tolerance = 3.0; // cents
    std::vector<int> skipped = {};
    const char* unpitched = nullptr; // why it has no fundamental to read
    // Why the voice reverb is bypassed: its loop read sways and carries a
    // ringing note sharp (by up to 16 cents within 0.2 s), a fault of the
    // reverb, not of the design's model. Remove once the reverb holds pitch.
    const char* reverb_bypassed = nullptr;
    const char* measured = nullptr; // what lies outside the row
};

constexpr const char* reverb_sways = "the voice reverb sways the reading by 3 to 16 cents (Harp Dust key 36: -16)";

const std::vector<design_pitch_row_t>& design_pitch_table()
{
    static const std::vector<design_pitch_row_t> rows = {
        // The bow still speeds up through the window (its attack is some
        // 0.45 s) and the trim follows it: key 96 at velocity 40 reads -3.1.
        {"Silk Strings", 57, 96, 0, false, 3.5, {}, nullptr, nullptr,
         "below key 57 the string at friction 70 and position 50 finds no motion that locks its partials together: "
         "the fundamental reads -3 to -12 cents, 2 to 16 dB under the octave (the kind's own rows with the friction "
         "or position moved start at key 57 for the same reason)"},
        {"Glide Whistle", 36, 96, 0, false, 5.0, {}, nullptr, nullptr,
         "the flute's breath noise moves a note by up to 3.6 cents (key 36)"},
        {"Hollow Reed", 36, 87, 0, false, 6.0, {}, nullptr, nullptr,
         "the reed reads up to +5.2 (key 39, velocity 40); above key 87 it does not speak at velocities 40 and 80 "
         "(key 90 at velocity 40 -55 dBFS, key 96 -76 to -83 dBFS, against -21 to -31 at key 84): what is read there "
         "is the bore ringing under the breath noise, 8 to 22 cents sharp; at velocity 127 keys 90 to 96 read within "
         "1.5 cents"},
        {"Reed Whistle", 45, 96, 0, false, 3.0, {}, nullptr, nullptr,
         "keys 36..44 read -3.3 to +2.5 cents (key 24 at velocity 127 -7.5), and at velocity 40 the breath noise "
         "wavers them by 12 to 75 cents in 85 ms windows; above key 96 at velocity 40 the reed does not speak (only "
         "its breath noise, -39 dBFS)"},
        {"Pluck Bass", 39, 72, -12, true, 8.5, {}, nullptr, nullptr,
         "a full-velocity pluck starts 3.3 to 7.9 cents flat at keys 39..51 in its first 0.2 s: its compressor "
         "(infinite ratio, full make-up, a detector that follows each sample) rides every cycle of the 39 to 65 Hz "
         "note and soft-clips it, and the fundamental's phase moves as the pluck decays (without the compressor keys "
         "33 to 54 read -2.7 to +1.4); below key 39 (under 39 Hz) it reads -11 to +129 cents and at key 24 its octave"},
        {"Reed Organ", 36, 96},
        {"Music Box", 36, 96, 0, true, 3.0, {}, "its lowest mode lies 40 to 90 dB under its strongest, a bar mode "
                                               "8.5 to 31 times the key"},
        {"Short Pluck", 42, 96, 0, true, 3.0, {}, nullptr, reverb_sways,
         "at keys 36 and 39 the pluck reads -3.4 to -11 cents, its fundamental 8 to 11 dB under"},
        {"Harp Dust", 36, 96, 0, true, 3.0, {}, nullptr, reverb_sways},
        {"Pizzicato", 36, 96, 0, true, 3.0, {}, nullptr, reverb_sways},
        {"Marimba Wood", 36, 96, 0, true, 3.0, {}, nullptr, reverb_sways},
        {"Kalimba Tine", 36, 96, 0, true, 3.0, {}, nullptr, reverb_sways},
        {"Nylon Pick", 36, 96, 0, true, 3.0, {}, nullptr, reverb_sways},
        {"Soft Brass", 48, 84, 0, false, 3.0, {}, nullptr, nullptr, "the lips are breathed only over keys 47..86"},
        {"String Ensemble", 36, 96, 0, false, 8.0, {}, nullptr, nullptr,
         "its sawtooth layer (fine 67, +4.7 cents) carries the fundamental: +4 to +7.4; the bow noise through the "
         "string resonator alone wanders -50 to +14 cents from key to key"},
    };
    return rows;
}

} // namespace

// Every factory design that plays a pitched physical model has a row, so a
// design added later is heard from the start.
TEST(DesignPitchTable, HoldsEveryDesignThatPlaysAPitchedModel)
{
    for (size_t d = 0; d < metapatch_bank_size; ++d)
    {
        const metapatch_t& p = factory_bank()[d];
        if (p.name[0] == 0 || !plays_a_pitched_model(p))
            continue;
        const auto& rows = design_pitch_table();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const design_pitch_row_t& r) {
            return std::strcmp(r.design, p.name) == 0;
        })) << p.name;
    }
}

class DesignPitch : public ::testing::TestWithParam<design_pitch_row_t>
{
};

// A design plays its key by its fundamental within 3 cents (or its row's
// measured tolerance), over its keys in steps of 3, at velocities 40, 80 and
// 127, as the plug-in plays it.
TEST_P(DesignPitch, PlaysItsKeyByItsFundamental)
{
    const design_pitch_row_t& row = GetParam();
    if (row.unpitched)
        GTEST_SKIP() << row.unpitched;
    const metapatch_t* design = nullptr;
    for (size_t d = 0; d < metapatch_bank_size; ++d)
        if (std::strcmp(factory_bank()[d].name, row.design) == 0)
            design = &factory_bank()[d];
    ASSERT_NE(design, nullptr) << row.design;
    const size_t skip = row.rings_down ? 960 : 12000, n = row.rings_down ? 8192 : 16384;
    const uint32_t ms = uint32_t((skip + n) / synth_block_size) + 1;
    for (int velocity : {40, 80, 127})
        for (int key = row.low; key <= row.high; key += thorough ? 3 : 12)
        {
            if (std::count(row.skipped.begin(), row.skipped.end(), key) > 0)
                continue;
            const auto [l, r] = [&] {
                synth_random_seed(1);
                EngineHarness h;
                h.patch = *design;
                if (row.reverb_bypassed)
                    metapatch_slot_bytes(h.patch.body, metapatch_section_general, metapatch_block_reverb)[0] = 1;
                h.prepare_for_playing();
                return h.play({{0, uint32_t(key), uint32_t(velocity), ms}}, ms);
            }();
            std::vector<float> mid(l.size());
            for (size_t i = 0; i < l.size(); ++i)
                mid[i] = 0.5f * (l[i] + r[i]);
            EXPECT_EQ(fault(hear(mid, skip, n, signal_measure::note_hz(key + row.transpose)), true, row.tolerance), "")
                << row.design << " key " << key << " velocity " << velocity;
        }
}

INSTANTIATE_TEST_SUITE_P(Factory, DesignPitch, ::testing::ValuesIn(design_pitch_table()),
                         [](const ::testing::TestParamInfo<design_pitch_row_t>& info) {
                             std::string name;
                             for (const char* c = info.param.design; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
