/*
 * Checks three lookup tables against the formulas they follow, then plays the blown, bowed and
 * plucked oscillators through a MacroRig and measures the sound. A rig keeps its oscillator
 * between render calls, so a test changes ctx.level, ctx.gate or ctx.onset and renders again to
 * hear how the same note goes on. Renders are given in milliseconds and measured in samples, 48 to
 * the millisecond. Loudness is compared over windows that skip the attack where it would disturb
 * the result, and pitch is read with strongest_cents.
 */
#include "engine/osc/macro_wind.h"
#include "engine/osc/osc_frame.h"

#include "macro_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace macro_measure;
using signal_measure::rms_between;

// The strongest of the note's neighbourhood, in cents from the note.
double strongest_cents(const std::vector<float>& y, double note, size_t skip)
{
    // Probes 151 pitches two cents apart and keeps the loudest; on a tie the lower one stays.
    // Silence gives 0, which reads as perfectly in tune, so callers also check loudness.
    double best = 0.0, at = 0.0;
    for (double c = -150.0; c <= 150.0; c += 2.0)
    {
        const double a = signal_measure::windowed_amplitude(y, skip, note_hz(note + c / 100.0));
        if (a > best)
        {
            best = a;
            at = c;
        }
    }
    return at;
}

} // namespace

TEST(MacroWindTables, RulesAndRows)
{
    for (int i = 0; i <= 256; ++i)
    {
        // x runs from 0 to 2. Entry 64 has x = 0.5, so 32767 * (0.125 - 0.5) = -12287.6, cut
        // toward zero to -12287. Near the end the cubic passes 1 and is clipped at 32767.
        const double x = i / 128.0;
        EXPECT_EQ(vemla_jet_table[i], int(std::max(-32767.0, std::min(32767.0, std::trunc(32767.0 * (x * x * x - x))))))
            << i;
        // The base reaches 1 at entry 16, so entries 0 to 16 hold 32767. Later ones are rounded,
        // not cut.
        const double b = 32767.0 * std::pow(i / 64.0 + 0.75, -4.0);
        EXPECT_EQ(vemla_bow_table[i], b >= 32767.0 ? 32767 : int(std::lround(b))) << i;
    }
    EXPECT_EQ(vemla_jet_table[64], -12287);
    EXPECT_EQ(vemla_jet_table[160], 23039);
    EXPECT_EQ(vemla_bow_table[17], 30797);
    EXPECT_EQ(vemla_bow_table[32], 13421);
    EXPECT_NEAR(vemla_bow_table[128], 572, 1); // 572.95 by the rule
    EXPECT_EQ(vemla_bow_table[256], 64);
    EXPECT_EQ(vemla_loss_table[0], 30);
    // By the rule below this is the last entry under the cap: 30.44 * 2^6.5 is about 2755, while
    // entry 79 would reach about 2919 and is held at 2867.
    EXPECT_EQ(vemla_loss_table[78], 2755);
    for (int n = 0; n < 128; ++n)
        EXPECT_NEAR(vemla_loss_table[n], std::min(2867.0, 30.44 * std::exp2(n / 12.0)), 0.03 * vemla_loss_table[n] + 1) << n;
}

TEST(MacroWind, BlownAndBowedSoundWhileTheLevelHoldsAndFallSilent)
{
    for (uint8_t kind : {synth_osc_kind_vemla_flut, synth_osc_kind_vemla_blow, synth_osc_kind_vemla_bowd})
    {
        MacroRig r(kind, 57.0f, {64, 64});
        EXPECT_TRUE(r.osc->shapes_own_amplitude());
        r.ctx.level = 0.0f;
        std::vector<float> quiet = r.render(100);
        EXPECT_LT(rms_between(quiet, 0, quiet.size()), 1e-3) << int(kind);
        r.ctx.level = 1.0f;
        const std::vector<float> y = r.render(1000);
        EXPECT_GT(rms_between(y, 24000, y.size()), 0.01) << int(kind);
        // Near the note (the waveguide's losses pull it a little).
        EXPECT_LT(std::fabs(strongest_cents(y, 57.0, 24000)), 60.0) << int(kind);
        r.ctx.level = 0.0f;
        const std::vector<float> after = r.render(2000);
        EXPECT_LT(rms_between(after, after.size() - 4800, after.size()), 0.05 * rms_between(y, 24000, y.size()))
            << int(kind);
    }
}

TEST(MacroWind, LowestNotesFitTheirLines)
{
    // At note 1 the delays would pass the lines: they sound octaves up, and
    // stay bounded.
    for (uint8_t kind : {synth_osc_kind_vemla_flut, synth_osc_kind_vemla_blow, synth_osc_kind_vemla_bowd})
        for (float v : render_osc(kind, 1.0f, {127, 127}, 1000))
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f) << int(kind);
}

TEST(MacroPluk, PluckRingsAndDampingShortensIt)
{
    auto pluck = [](uint8_t damping, float level) {
        // A new rig for each call, so no string still rings from an earlier pluck.
        MacroRig r(synth_osc_kind_vemla_pluk, 48.0f, {damping, 64, 1});
        r.ctx.level = level;
        r.ctx.onset = 1;
        return r.render(1500);
    };
    // A trigger at level 0 plucks nothing.
    for (float v : pluck(64, 0.0f))
        ASSERT_EQ(v, 0.0f);
    const std::vector<float> long_ring = pluck(0, 1.0f), short_ring = pluck(127, 1.0f);
    const double early = rms_between(long_ring, 480, 4800);
    EXPECT_GT(early, 0.01);
    EXPECT_GT(rms_between(long_ring, 60000, 72000), 0.3 * early);
    EXPECT_LT(rms_between(short_ring, 60000, 72000), 0.01 * rms_between(short_ring, 480, 4800));
    EXPECT_LT(std::fabs(strongest_cents(long_ring, 48.0, 4800)), 60.0);
}

TEST(MacroPluk, StringsRingOnAfterALevelZeroTrigger)
{
    MacroRig r(synth_osc_kind_vemla_pluk, 48.0f, {0, 64, 1});
    r.ctx.onset = 1;
    const std::vector<float> a = r.render(200);
    r.ctx.level = 0.0f;
    // A second trigger on the same rig, now at level 0: it must not mute the strings that the
    // first one left ringing.
    r.ctx.onset = 1;
    const std::vector<float> b = r.render(200);
    EXPECT_GT(rms_between(b, 0, b.size()), 0.5 * rms_between(a, 4800, a.size()));
}

TEST(MacroWind, NotesFallSilentAfterTheNoteEnds)
{
    // Alone in a voice at default bytes: held 1 s, then the level drops to 0
    // (release 0) and within 7 s the voice must be quiet enough to be freed
    // (-80 dBFS). The plucked string is damped as a hand damps a string.
    for (uint8_t kind : {synth_osc_kind_vemla_pluk, synth_osc_kind_vemla_flut, synth_osc_kind_vemla_blow,
                         synth_osc_kind_vemla_bowd})
        for (float key : {36.0f, 60.0f, 84.0f})
        {
            MacroRig r(kind, key, {kind == synth_osc_kind_vemla_pluk ? uint8_t(64) : uint8_t(0), 64, 1});
            if (kind == synth_osc_kind_vemla_bowd)
                r.params[4] = 64;
            r.ctx.onset = 1;
            const std::vector<float> held = r.render(1000);
            // Without this, a voice that never sounded would pass the silence check below.
            ASSERT_GT(rms_between(held, 0, 4800), 1e-3) << int(kind) << " " << key;
            r.ctx.level = 0.0f;
            r.ctx.gate = 0;
            const std::vector<float> after = r.render(7000);
            EXPECT_LT(peak(after, after.size() - 24000), 1e-4) << int(kind) << " " << key;
        }
}
