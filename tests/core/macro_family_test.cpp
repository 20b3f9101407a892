// What every macro oscillator kind must do, checked over all of them: play
// at the tuned pitch over the keyboard, stay finite and bounded for any byte,
// allocate nothing; and the alias floors at the top of the keyboard, which
// are reported rather than held to one number, since each kind's method of
// band-limiting (or its absence) is its own.

#include "engine/module.h"
#include "engine/osc/osc_frame.h"

#include "alloc_counter.h"
#include "macro_rig.h"
#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Config
{
    uint8_t kind;
    std::initializer_list<uint8_t> model; // bytes from 4 on
    const char* name;
    int divisor = 1; // the period is this many periods of the note (sub-oscillators)
    bool periodic = true; // false: partials off the note's harmonics by design
    bool pitched = true;  // false: a cluster around the note (random phases move its centre)
};

// Every kind at its defaults, and the settings that change how it is built.
const Config configs[] = {
    {synth_osc_kind_vemla_sync, {64, 0, 0, 64}, "sync square"},
    {synth_osc_kind_vemla_sync, {64, 127, 1, 64}, "sync saw slave"},
    {synth_osc_kind_vemla_sub, {64, 0, 0}, "sub square", 4},
    {synth_osc_kind_vemla_sub, {30, 127, 1}, "sub saw", 2},
    {synth_osc_kind_vemla_sawsqr, {64, 64}, "sawsqr"},
    {synth_osc_kind_vemla_csaw, {64, 64}, "csaw"},
    {synth_osc_kind_vemla_morph, {0, 0}, "morph triangle"},
    {synth_osc_kind_vemla_morph, {64, 64}, "morph"},
    {synth_osc_kind_vemla_morph, {110, 127}, "morph pulse"},
    {synth_osc_kind_vemla_fold, {64, 64}, "fold"},
    {synth_osc_kind_vemla_x3, {52, 76, 0}, "x3 square", 2},
    {synth_osc_kind_vemla_x3, {52, 76, 1}, "x3 saw", 2},
    {synth_osc_kind_vemla_x3, {52, 76, 2}, "x3 triangle", 2},
    {synth_osc_kind_vemla_x3, {64, 64, 3}, "x3 sine"},
    {synth_osc_kind_vemla_buzz, {64, 0}, "buzz"},
    {synth_osc_kind_vemla_buzz, {64, 64}, "buzz detuned", 1, false},
    {synth_osc_kind_vemla_buzz, {127, 0}, "buzz many"},
    {synth_osc_kind_vemla_sawcomb, {64, 64}, "sawcomb"},
    {synth_osc_kind_vemla_sawcomb, {64, 127}, "sawcomb ringing"},
    {synth_osc_kind_vemla_sawswarm, {0, 20}, "sawswarm", 1, true, false},
    {synth_osc_kind_vemla_sawswarm, {64, 64}, "sawswarm spread", 1, false},
    {synth_osc_kind_vemla_fm, {0, 64, 0}, "fm sine"},
    {synth_osc_kind_vemla_fm, {0, 64, 1}, "fm feedback"},
    {synth_osc_kind_vemla_fm, {0, 64, 2}, "fm chaotic"},
    {synth_osc_kind_vemla_fm, {64, 64, 0}, "fm classic 64", 1, false},
    {synth_osc_kind_vemla_harm, {64, 64}, "harm"},
    {synth_osc_kind_vemla_zpdf, {64, 64, 0}, "zpdf low-pass"},
    {synth_osc_kind_vemla_zpdf, {64, 100, 2}, "zpdf band-pass"},
    {synth_osc_kind_vemla_vowl, {64, 64, 0, 0, 1}, "vowl"},
    {synth_osc_kind_vemla_vfof, {64, 64}, "vfof"},
    {synth_osc_kind_vemla_vosm, {32, 96, 64}, "vosm"},
    {synth_osc_kind_noise, {}, "noise", 1, false},
    {synth_osc_kind_vemla_nois, {127, 64}, "nois", 1, false},
    {synth_osc_kind_vemla_twnq, {64, 64}, "twnq", 1, false},
    {synth_osc_kind_vemla_clkn, {121, 64, 1}, "clkn", 1, false},
    {synth_osc_kind_vemla_clou, {64, 0}, "clou", 1, false},
    {synth_osc_kind_vemla_prtc, {64, 64}, "prtc", 1, false},
    {synth_osc_kind_vemla_qpsk, {64, 0, 1}, "qpsk", 1, false},
    {synth_osc_kind_vemla_toy, {127, 0}, "toy"},
    {synth_osc_kind_vemla_toy, {127, 64}, "toy bent", 1, false},
    {synth_osc_kind_vemla_wtbl, {64, 0}, "wtbl"},
    {synth_osc_kind_vemla_wtbl, {100, 90}, "wtbl digital"},
    {synth_osc_kind_vemla_wmap, {64, 64}, "wmap"},
    {synth_osc_kind_vemla_wlin, {64, 64}, "wlin"},
    {synth_osc_kind_vemla_wlin, {64, 127}, "wlin 16 steps"},
    {synth_osc_kind_vemla_wtx4, {64, 0}, "wtx4 detuned", 1, false},
    {synth_osc_kind_vemla_snar, {64, 64, 1}, "snar", 1, false},
    {synth_osc_kind_vemla_cymb, {64, 64}, "cymb", 1, false},
    {synth_osc_kind_vemla_kick, {64, 64, 1}, "kick", 1, false},
    {synth_osc_kind_vemla_drum, {95, 64, 1}, "drum", 1, false},
    {synth_osc_kind_vemla_bell, {95, 127, 1}, "bell", 1, false},
    {synth_osc_kind_vemla_flut, {0, 64}, "flut", 1, false},
    {synth_osc_kind_vemla_blow, {0, 64}, "blow", 1, false},
    {synth_osc_kind_vemla_bowd, {64, 64}, "bowd", 1, false},
    {synth_osc_kind_vemla_pluk, {64, 64, 1}, "pluk", 1, false},
};

using namespace macro_measure;

std::vector<float> render(const Config& c, float note, int blocks)
{
    MacroRig r(c.kind, note, c.model);
    r.ctx.onset = 1; // a note starts
    EXPECT_NE(r.osc, nullptr) << c.name;
    return r.osc ? r.render(blocks) : std::vector<float>(size_t(blocks) * synth_block_size);
}

} // namespace

TEST(MacroFamily, TunedWithinOneCentOverTheKeyboard)
{
    for (const Config& c : configs)
        for (int note = 24; note <= 108 && c.periodic && c.pitched; note += 12)
        {
            const std::vector<float> y = render(c, float(note), 1200);
            const double f = signal_measure::component_frequency(y, note_hz(note), 9600, 32768, 4800);
            EXPECT_LT(std::fabs(signal_measure::cents(f, note_hz(note))), 1.0) << c.name << " note " << note << ": " << f;
        }
}

TEST(MacroFamily, AliasFloorsAtTheTopOfTheKeyboard)
{
    // Worst component below 20 kHz that is no harmonic of the note, in dB
    // relative to the fundamental, after the controls have settled. Kinds
    // with partials off the harmonics by design have no such floor.
    std::string table = "kind              key 72   key 96  key 108\n";
    for (const Config& c : configs)
    {
        char row[96];
        std::snprintf(row, sizeof row, "%-16s", c.name);
        table += row;
        for (int note : {72, 96, 108})
        {
            if (!c.periodic)
            {
                table += "        -";
                continue;
            }
            const std::vector<float> y = render(c, float(note), 1000);
            const spectrum::alias_report a = spectrum::aliasing(y, note_hz(note) / c.divisor);
            EXPECT_GT(a.fundamental, 0.0) << c.name << " " << note;
            std::snprintf(row, sizeof row, " %8.1f", a.worst_db);
            table += row;
        }
        table += "\n";
    }
    std::printf("%s", table.c_str());
    RecordProperty("alias_floors", table);
}

TEST(MacroFamily, FiniteAndBoundedForAnyByte)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pitches[] = {0.0f, 60.0f, 127.0f, 1e30f, -1e30f, nan};
    const uint8_t extremes[] = {0, 1, 2, 3, 4, 5, 63, 64, 126, 127, 128, 0x80 | 7, 255};
    const float slot_values[] = {1e30f, -1e30f, 126.6f, 0.0f};
    for (const Config& c : configs)
    {
        MacroRig r(c.kind, 60.0f, c.model);
        ASSERT_NE(r.osc, nullptr) << c.name;
        uint32_t state = 0x9E3779B9u * (c.kind + 1);
        auto next = [&] { return state = state * 1664525u + 1013904223u; };
        for (int round = 0; round < 400; ++round)
        {
            for (float& p : r.pitch_sources)
                p = pitches[(next() >> 16) % 6];
            // Extreme bytes first, then random ones, in every byte.
            for (int i = 1; i < 20; ++i)
                r.params[i] = round < 200 ? extremes[(next() >> 16) % 13] : uint8_t(next() >> 24);
            for (float& v : r.slots.value)
                v = slot_values[(next() >> 16) % 4];
            for (uint8_t& f : r.trigger_flags)
                f = uint8_t((next() >> 16) & 1);
            r.ctx.onset = uint8_t((next() >> 16) & 1);
            r.ctx.level = float((next() >> 16) % 3) * 0.5f;
            for (int b = 0; b < 4; ++b)
            {
                r.osc->process(&r.ctx);
                for (float v : r.output)
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 2.0f) << c.name << " round " << round << ": " << v;
            }
        }
    }
}

TEST(MacroFamily, CreateAndProcessAllocateNothing)
{
    std::vector<std::unique_ptr<MacroRig>> rigs;
    for (const Config& c : configs)
        rigs.push_back(std::make_unique<MacroRig>(c.kind, 60.0f, c.model));
    alloc_counter::Scope scope;
    for (auto& r : rigs)
    {
        r->osc = synth_dsp_osc_create(r->params[0], r->slot, r->work);
        ASSERT_NE(r->osc, nullptr);
        for (int b = 0; b < 10; ++b)
            r->osc->process(&r->ctx);
    }
    EXPECT_EQ(scope.count(), 0u);
}

TEST(MacroFamily, WhoAppliesTheLevel)
{
    for (const Config& c : configs)
    {
        MacroRig r(c.kind, 60.0f, c.model);
        ASSERT_NE(r.osc, nullptr) << c.name;
        // vosm applies the level it smooths itself; the struck kinds take it
        // as the strength of a strike.
        const bool own = c.kind == synth_osc_kind_vemla_vosm || c.kind == synth_osc_kind_vemla_snar ||
                         c.kind == synth_osc_kind_vemla_kick || c.kind == synth_osc_kind_vemla_drum ||
                         c.kind == synth_osc_kind_vemla_bell || c.kind == synth_osc_kind_vemla_flut ||
                         c.kind == synth_osc_kind_vemla_blow || c.kind == synth_osc_kind_vemla_bowd ||
                         c.kind == synth_osc_kind_vemla_pluk;
        EXPECT_EQ(r.osc->shapes_own_amplitude(), own) << c.name;
    }
}
