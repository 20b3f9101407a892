#include "engine/module.h"
#include "engine/random.h"
#include "engine/fx/fx_kinds.h"
#include "engine/osc/osc_kinds.h"
#include "engine/osc/osc_registry.h"
#include "patch/catalogue.h"

#include "fx_rig.h"
#include "macro_rig.h"
#include "registered_kinds.h"
#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The bin of the strongest component within 60 cents of f (a resonator's
// next mode may lie a semitone or so above).
size_t peak_near(const std::vector<double>& m, double f, double bin)
{
    const double reach = std::exp2(60.0 / 1200.0);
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
double tracked_frequency(const std::vector<float>& y, size_t skip, size_t n, double f)
{
    constexpr double two_pi = 6.283185307179586;
    constexpr size_t len = 4096, hop = 512;
    for (int pass = 0; pass < 2; ++pass)
    {
        double previous = 0, unwrapped = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, k = 0;
        for (size_t from = skip; from + len <= skip + n; from += hop)
        {
            double re = 0, im = 0;
            for (size_t i = 0; i < len; ++i)
            {
                const double x = two_pi * double(i) / double(len);
                const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
                const double a = two_pi * f * double(from + i) / 48000.0;
                re += w * double(y[from + i]) * std::cos(a);
                im -= w * double(y[from + i]) * std::sin(a);
            }
            const double phase = std::atan2(im, re);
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

// The pitch of y[skip, skip + n) in cents from `hz`: its fundamental, or,
// where that is ten times weaker than the second or third harmonic (a bowed
// or blown tone can all but lose it), that harmonic over its number.
double fundamental_cents(const std::vector<float>& y, size_t skip, size_t n, double hz)
{
    const std::vector<float> part(y.begin() + long(skip), y.begin() + long(skip + n));
    const std::vector<double> m = spectrum::magnitudes(part, n);
    const double bin = 48000.0 / double(n);
    int h = 1;
    double strongest = 10.0 * m[peak_near(m, hz, bin)];
    for (int k = 2; k <= 3 && k * hz < 20000.0; ++k)
        if (m[peak_near(m, k * hz, bin)] > strongest)
        {
            strongest = m[peak_near(m, k * hz, bin)];
            h = k;
        }
    const double f = tracked_frequency(y, skip, n, double(peak_near(m, h * hz, bin)) * bin) / h;
    return signal_measure::cents(f, hz);
}

using pitch_setting_t = std::vector<std::pair<int, int>>;

// How a kind is heard. A kind without a row here is pitched over keys 36..96
// at its defaults, so a kind added later is covered from the start.
struct pitch_row_t
{
    uint8_t kind;
    const char* unpitched;         // why it has no pitch to test, else null
    int low = 36, high = 96;       // the keys where it speaks in tune
    std::vector<pitch_setting_t> settings = {{}}; // tone bytes moved, {} the defaults
    bool rings_down = false;       // measured early, before it fades
    std::vector<int> more_keys = {}; // played too, at the first setting
};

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
        {synth_osc_kind_vemla_fm, "a free frequency ratio: its sidebands are inharmonic, some near the key"},
        // A pluck or strike rings down: it is measured early.
        {synth_osc_kind_modal_resonator, nullptr, 36, 96, {{}, {{5, 90}}, {{5, 127}}, {{6, 0}}, {{7, 0}}}, true},
        {synth_osc_kind_string_resonator, nullptr, 36, 96,
         {{}, {{5, 0}}, {{6, 0}}, {{6, 100}}, {{7, 0}}, {{7, 127}}, {{4, 20}}, {{4, 64}}}, true},
        // Below half damping the string averages only by chance, which makes
        // its phase wander.
        {synth_osc_kind_vemla_pluk, nullptr, 36, 96, {{}, {{4, 80}}, {{5, 0}}, {{5, 127}}}, true},
        // Below 48, and at low friction, it finds no steady motion; with the
        // bow near the bridge (position under 64) or at friction 0 the high
        // keys hardly sound, and some settings there split the string's
        // motion into partials a few cents apart. At its defaults every high
        // key, where the motion most readily splits.
        {synth_osc_kind_vemla_bowd, nullptr, 48, 96,
         {{}, {{4, 127}}, {{4, 96}}, {{5, 127}}, {{5, 80}}, {{5, 96}}, {{4, 0}, {5, 127}}, {{4, 127}, {5, 127}},
          {{4, 100}, {5, 80}}},
         false, {85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95}},
        // At low pressure the breath noise swings the pitch from moment to
        // moment; the tone is tested where the reed speaks clearly.
        {synth_osc_kind_vemla_blow, nullptr, 60, 96, {{{4, 64}}, {{4, 64}, {5, 0}}, {{4, 127}, {5, 127}}}},
        // The flute at its breath noise (pressure: less noise as it rises)
        // and geometry, alone and together. Below key 72, at the geometry's
        // ends (under about 24 and over 108) and, at some settings, about key
        // 75, it leaves its first register for another mode of its loop.
        {synth_osc_kind_vemla_flut, nullptr, 72, 96,
         {{}, {{4, 32}}, {{4, 64}}, {{4, 127}}, {{5, 32}}, {{5, 104}}, {{4, 127}, {5, 32}}, {{4, 127}, {5, 104}},
          {{4, 64}, {5, 48}}, {{4, 96}, {5, 80}}}},
        // The lips are breathed only over keys 47..86.
        {synth_osc_kind_brass, nullptr, 48, 84, {{}, {{4, 127}}, {{5, 127}}, {{6, 127}}, {{7, 127}}}},
        // Each voicing speaks its own range (Reed One 33..102, Flute 39..104,
        // Duduk 32..93, Caldrimex 32..92); all four share 48..84. The growl
        // is a sub-harmonic roughness, not a pitch.
        {synth_osc_kind_windaro, nullptr, 48, 84,
         {{}, {{8, 1}}, {{8, 2}}, {{8, 3}}, {{4, 0}}, {{4, 127}}, {{8, 1}, {4, 127}}, {{8, 2}, {4, 127}},
          {{8, 3}, {4, 127}}, {{8, 2}, {4, 96}}, {{5, 127}}, {{8, 1}, {5, 127}}, {{8, 3}, {5, 127}},
          {{8, 3}, {4, 127}, {5, 127}}, {{7, 0}}, {{7, 127}}}},
        // Two voices, the second detuned: in unison at detune 0.
        {synth_osc_kind_vemla_buzz, nullptr, 36, 96, {{{5, 0}}}},
        // A swarm of detuned saws: in unison at detune 0.
        {synth_osc_kind_vemla_sawswarm, nullptr, 36, 96, {{{4, 0}}}},
    };
    return rows;
}

pitch_row_t row_of(uint8_t kind)
{
    for (const pitch_row_t& r : pitch_table())
        if (r.kind == kind)
            return r;
    pitch_row_t r;
    r.kind = kind;
    r.unpitched = nullptr;
    return r;
}

} // namespace

TEST(OscPitch, TheTableNamesOnlyRegisteredKinds)
{
    const std::vector<kind_t> kinds = test_kinds::oscillator_kinds();
    for (const pitch_row_t& r : pitch_table())
        EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const kind_t& k) { return k.number == r.kind; }))
            << int(r.kind);
}

// Every pitched kind sounds its key within 3 cents over the keys where it
// speaks, at its defaults and with its tone bytes moved.
TEST(OscPitch, EveryPitchedKindPlaysItsKey)
{
    for (const kind_t& k : test_kinds::oscillator_kinds())
    {
        const pitch_row_t row = row_of(k.number);
        if (row.unpitched)
            continue;
        for (const pitch_setting_t& setting : row.settings)
        {
            std::vector<int> keys;
            for (int key = row.low; key <= row.high; key += 12)
                keys.push_back(key);
            if (&setting == &row.settings.front())
                keys.insert(keys.end(), row.more_keys.begin(), row.more_keys.end());
            for (int key : keys)
            {
                synth_random_seed(uint64_t(key)); // noise and plucks alike on every run
                DefaultRig r(k.number, float(key), {});
                for (const auto& b : setting)
                    r.params[b.first] = uint8_t(b.second);
                const size_t skip = row.rings_down ? 960 : 4800, n = row.rings_down ? 8192 : 32768;
                // The note-on's first block carries the "Mono" trigger, as a
                // voice's does: a kind that tunes itself on a trigger hears it.
                std::vector<float> y;
                r.trigger_flags[1] = 1;
                r.block(y);
                r.trigger_flags[1] = 0;
                for (int b = 1; b <= int(skip + n) / synth_block_size; ++b)
                    r.block(y);
                std::string bytes;
                for (const auto& b : setting)
                    bytes += " byte " + std::to_string(b.first) + "=" + std::to_string(b.second);
                EXPECT_GT(signal_measure::rms_between(y, skip, skip + n), 1e-4) << k.name << " key " << key << bytes;
                EXPECT_NEAR(fundamental_cents(y, skip, n, signal_measure::note_hz(key)), 0.0, 3.0)
                    << k.name << " key " << key << bytes;
            }
        }
    }
}

// The string resonator effect rings at the pitch it is given, struck by an
// impulse, at its defaults and with its tone bytes moved.
TEST(OscPitch, StringResonatorEffectPlaysItsPitch)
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
