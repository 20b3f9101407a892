#include "engine/osc/macro_percussion.h"
#include "engine/osc/osc_frame.h"

#include "macro_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace macro_measure;

// A kind struck in its first block at `level`, rendered for `blocks`.
std::vector<float> struck(uint8_t kind, float note, std::initializer_list<uint8_t> model, float level, int blocks)
{
    MacroRig r(kind, note, model);
    r.ctx.level = level;
    r.ctx.onset = 1;
    return r.render(blocks);
}

using signal_measure::rms_between;

// Upward zero crossings per second in y[from..to).
double crossing_rate(const std::vector<float>& y, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += y[i - 1] < 0.0f && y[i] >= 0.0f;
    return n * 48000.0 / double(to - from);
}

const uint8_t struck_kinds[] = {synth_osc_kind_vemla_snar, synth_osc_kind_vemla_kick, synth_osc_kind_vemla_drum,
                                synth_osc_kind_vemla_bell};

} // namespace

TEST(MacroPercussion, StruckKindsShapeTheirOwnLevelAndLevelZeroStrikesNothing)
{
    for (uint8_t kind : struck_kinds)
    {
        MacroRig r(kind, 48.0f, {64, 64, 1});
        EXPECT_TRUE(r.osc->shapes_own_amplitude()) << int(kind);
        for (float v : struck(kind, 48.0f, {64, 64, 1}, 0.0f, 200))
            ASSERT_EQ(v, 0.0f) << int(kind);
        const std::vector<float> y = struck(kind, 48.0f, {64, 64, 1}, 1.0f, 200);
        EXPECT_GT(rms_between(y, 0, 48 * 50), 0.01) << int(kind);
        // A softer strike starts quieter (the analog-style ones saturate when
        // struck hard, and the kick damps itself harder, so later on and in
        // proportion it need not be).
        const std::vector<float> soft = struck(kind, 48.0f, {64, 64, 1}, 0.3f, 200);
        EXPECT_LT(rms_between(soft, 0, 96), 0.9 * rms_between(y, 0, 96)) << int(kind);
    }
    MacroRig cymbal(synth_osc_kind_vemla_cymb, 48.0f, {64, 64});
    EXPECT_FALSE(cymbal.osc->shapes_own_amplitude());
}

TEST(MacroPercussion, TriggerFlagStrikes)
{
    // Trigger byte 3 names flag 3; 26 and above only the onset.
    MacroRig r(synth_osc_kind_vemla_bell, 60.0f, {64, 64, 3});
    std::vector<float> y = r.render(10);
    EXPECT_EQ(rms_between(y, 0, y.size()), 0.0);
    r.trigger_flags[3] = 1;
    y.clear();
    r.block(y);
    EXPECT_GT(rms_between(y, 0, y.size()), 0.01);
    MacroRig never(synth_osc_kind_vemla_bell, 60.0f, {64, 64, 30});
    std::fill(std::begin(never.trigger_flags), std::end(never.trigger_flags), uint8_t(1));
    y = never.render(10);
    EXPECT_EQ(rms_between(y, 0, y.size()), 0.0);
}

TEST(MacroKick, PunchesSeventeenSemitonesUpFor192Samples)
{
    // Counted by zero crossings, with the output filter open (tone 127).
    const std::vector<float> z = struck(synth_osc_kind_vemla_kick, 48.0f, {30, 127, 1}, 1.0f, 200);
    const double punch = crossing_rate(z, 60, 192), body = crossing_rate(z, 400, 4000);
    EXPECT_NEAR(punch / body, std::exp2(17.0 / 12.0), 0.6);
}

TEST(MacroDrumBell, DampingSetsTheDecay)
{
    for (uint8_t kind : {synth_osc_kind_vemla_drum, synth_osc_kind_vemla_bell})
    {
        auto ring = [&](uint8_t damping) {
            const std::vector<float> y = struck(kind, 60.0f, {damping, 64, 1}, 1.0f, 2000);
            return rms_between(y, 1500 * 48, 2000 * 48) / rms_between(y, 48, 500 * 48);
        };
        const double none = ring(0), some = ring(64), much = ring(127);
        // Damping 0 rings on without decay; more damping, faster decay.
        EXPECT_GT(none, 0.9) << int(kind);
        EXPECT_LT(some, none * 0.8) << int(kind);
        EXPECT_LT(much, some * 0.5) << int(kind);
    }
}

TEST(MacroBell, InharmonicityDetunesPartialPairs)
{
    // Partials 0 and 1 (offsets -1284, -1283) split apart by twice the detune.
    const double low = note_hz(60.0 - 1284.0 / 128.0);
    const std::vector<float> tight = struck(synth_osc_kind_vemla_bell, 60.0f, {0, 0, 1}, 1.0f, 1500);
    const std::vector<float> wide = struck(synth_osc_kind_vemla_bell, 60.0f, {0, 127, 1}, 1.0f, 1500);
    const double pair_tight = signal_measure::windowed_amplitude(tight, 9600, low);
    const double pair_wide = signal_measure::windowed_amplitude(wide, 9600, low);
    EXPECT_GT(pair_tight, 2.0 * pair_wide);
}

TEST(MacroCymb, ToneFadesFromMetalToNoise)
{
    const std::vector<float> metal = render_osc(synth_osc_kind_vemla_cymb, 60.0f, {64, 0}, 300);
    const std::vector<float> noise = render_osc(synth_osc_kind_vemla_cymb, 60.0f, {64, 127}, 300);
    EXPECT_NE(metal, noise);
    EXPECT_GT(signal_measure::rms(metal, 4800), 0.01);
    EXPECT_GT(signal_measure::rms(noise, 4800), 0.01);
}
