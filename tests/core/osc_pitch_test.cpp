#include "engine/module.h"
#include "engine/random.h"
#include "engine/fx/fx_kinds.h"
#include "engine/osc/osc_kinds.h"
#include "engine/osc/osc_registry.h"
#include "patch/catalogue.h"

#include "fx_rig.h"
#include "macro_rig.h"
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

struct kind_t
{
    uint8_t number;
    const char* name;
};

std::vector<kind_t> registered()
{
    std::vector<kind_t> k;
#define SYNTH_OSC_KIND(number, cls) k.push_back({number, #cls});
#include "engine/osc/osc_registry.def"
#undef SYNTH_OSC_KIND
    return k;
}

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

// The fundamental of y[skip, skip + n) in cents from `hz`: the strongest
// component within 60 cents of it (a resonator's next mode may lie a
// semitone or so above), located on a spectrum, then refined by
// the phase it gains between two windows.
double fundamental_cents(const std::vector<float>& y, size_t skip, size_t n, double hz)
{
    const std::vector<float> part(y.begin() + long(skip), y.begin() + long(skip + n));
    const std::vector<double> m = spectrum::magnitudes(part, n);
    const double bin = 48000.0 / double(n);
    const double reach = std::exp2(60.0 / 1200.0);
    const size_t first = std::max<size_t>(2, size_t(hz / reach / bin));
    size_t at = first;
    for (size_t b = first; b <= size_t(hz * reach / bin) + 1 && b + 1 < m.size(); ++b)
        if (m[b] > m[at])
            at = b;
    const double a = std::log(m[at - 1] + 1e-30), c = std::log(m[at] + 1e-30), d = std::log(m[at + 1] + 1e-30);
    const double den = a - 2 * c + d;
    const double coarse = (double(at) + (den != 0 ? 0.5 * (a - d) / den : 0.0)) * bin;
    const size_t len = n / 2;
    double f = signal_measure::component_frequency(y, coarse, skip, len, len / 8);
    f = signal_measure::component_frequency(y, f, skip, len, len);
    return signal_measure::cents(f, hz);
}

using setting_t = std::vector<std::pair<int, int>>;

// How a kind is heard. A kind without a row here is pitched over keys 36..96
// at its defaults, so a kind added later is covered from the start.
struct pitch_row_t
{
    uint8_t kind;
    const char* unpitched;         // why it has no pitch to test, else null
    int low = 36, high = 96;       // the keys where it speaks in tune
    std::vector<setting_t> settings = {{}}; // tone bytes moved, {} the defaults
    bool rings_down = false;       // measured early, before it fades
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
        {synth_osc_kind_windaro, "speaks only the notes its preset voices; its own tests hold its pitch"},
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
        // The bowed string's 8-bit lines lock its period to whole samples
        // above key 84 and it finds no steady motion below 60; the bow barely
        // speaks at low friction.
        {synth_osc_kind_vemla_bowd, nullptr, 60, 84, {{}, {{4, 127}}, {{5, 127}}}},
        // At low pressure the breath noise swings the pitch from moment to
        // moment; the tone is tested where the reed speaks clearly.
        {synth_osc_kind_vemla_blow, nullptr, 60, 96, {{{4, 64}}, {{4, 64}, {5, 0}}, {{4, 127}, {5, 127}}}},
        // The flute's pitch moves with its breath noise and, at the ends of
        // the geometry, with its jet: up to 30 cents flat in the low notes.
        {synth_osc_kind_vemla_flut, nullptr, 72, 96, {{}, {{5, 32}}, {{5, 96}}}},
        // The lips are breathed only over keys 47..86.
        {synth_osc_kind_brass, nullptr, 48, 84, {{}, {{4, 127}}, {{5, 127}}, {{6, 127}}, {{7, 127}}}},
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
    const std::vector<kind_t> kinds = registered();
    for (const pitch_row_t& r : pitch_table())
        EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const kind_t& k) { return k.number == r.kind; }))
            << int(r.kind);
}

// Every pitched kind sounds its key within 3 cents over the keys where it
// speaks, at its defaults and with its tone bytes moved.
TEST(OscPitch, EveryPitchedKindPlaysItsKey)
{
    for (const kind_t& k : registered())
    {
        const pitch_row_t row = row_of(k.number);
        if (row.unpitched)
            continue;
        for (const setting_t& setting : row.settings)
            for (int key = row.low; key <= row.high; key += 12)
            {
                synth_random_seed(uint64_t(key)); // noise and plucks alike on every run
                DefaultRig r(k.number, float(key), {});
                for (const auto& b : setting)
                    r.params[b.first] = uint8_t(b.second);
                const size_t skip = row.rings_down ? 960 : 4800, n = row.rings_down ? 8192 : 32768;
                const std::vector<float> y = r.render(int(skip + n) / synth_block_size + 1);
                std::string bytes;
                for (const auto& b : setting)
                    bytes += " byte " + std::to_string(b.first) + "=" + std::to_string(b.second);
                EXPECT_GT(signal_measure::rms_between(y, skip, skip + n), 1e-4) << k.name << " key " << key << bytes;
                EXPECT_NEAR(fundamental_cents(y, skip, n, signal_measure::note_hz(key)), 0.0, 3.0)
                    << k.name << " key " << key << bytes;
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
