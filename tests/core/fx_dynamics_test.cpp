#include "engine/fx/dynamics.h"

#include "engine/fx/drive.h"
#include "fx_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fx_signal::block;
constexpr uint8_t kind_gate = 12, kind_compressor = 13, kind_booster = 14;

using signal_measure::db;

// Gate bytes: dry/wet 127, the given threshold, attack and release 0
// (fastest), hysteresis 0, attenuation 0 (closed is silent).
FxRig* gate(std::initializer_list<std::pair<int, int>> extra)
{
    auto* fx = new FxRig(kind_gate, FxBytes::zero, {{2, 127}, {4, 64}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
    for (const auto& b : extra)
        fx->params[b.first] = uint8_t(b.second);
    return fx;
}

} // namespace

TEST(DynamicsMath, FastLevelAndGainStayWithinAFewHundredthsOfADecibel)
{
    for (double a = 0.001; a < 16.0; a *= 1.01)
        ASSERT_NEAR(synth_dsp_fast_level_db(float(a)), db(a), 0.031) << a;
    EXPECT_NEAR(synth_dsp_fast_level_db(0.001f), -60.0, 0.031);
    for (double g = -59.9; g < 60.0; g += 0.1)
        ASSERT_NEAR(db(synth_dsp_fast_db_gain(float(g))), g, 0.001) << g;
    EXPECT_EQ(synth_dsp_fast_db_gain(-60.0f), 0.0f);
    EXPECT_EQ(synth_dsp_fast_db_gain(-1000.0f), 0.0f);
    EXPECT_EQ(synth_dsp_fast_pow2(0.0f), 1.0f);
    EXPECT_NEAR(synth_dsp_fast_pow2(-1.0f), 0.5f, 2e-5);
    // Exponents beyond the f32 range saturate instead of wrapping the bits.
    EXPECT_EQ(synth_dsp_fast_pow2(1000.0f), std::numeric_limits<float>::max());
    EXPECT_EQ(synth_dsp_fast_db_gain(1e30f), std::numeric_limits<float>::max());
    EXPECT_LT(synth_dsp_fast_pow2(std::nanf("")), 1e-37f);
    EXPECT_GE(synth_dsp_fast_pow2(-500.0f), 0.0f);
    EXPECT_LT(synth_dsp_fast_pow2(-500.0f), 1e-37f);
}

TEST(DynamicsMath, TablesEndOnTheirGuards)
{
    // Byte 127 is x = 3 exactly: entry 3 and its guard.
    EXPECT_EQ(synth_dsp_dynamics_table(synth_dsp_gate_hold_table, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(synth_dsp_dynamics_table(synth_dsp_gate_hold_table, 1.5f), 0.055f);
    EXPECT_EQ(synth_dsp_dynamics_table(synth_dsp_compressor_ratio_table, 4.0f), 64.0f);
    EXPECT_EQ(synth_dsp_dynamics_table(synth_dsp_compressor_attack_table, 3.0f), 0.999979138f);
}

TEST(NoiseGate, AttenuationSetsTheClosedDepth)
{
    // A quiet input below the threshold keeps the gate closed.
    const std::vector<float> in = signal_measure::sine(block * 400, 300.0, 0.01);
    std::unique_ptr<FxRig> none(gate({{9, 127}}));
    const std::vector<float> passed = none->main_of(in);
    EXPECT_NEAR(passed[block * 399], in[block * 399], 1e-6); // depth 0 dB: the gain is 1
    std::unique_ptr<FxRig> full(gate({{9, 0}}));
    full->main_of(in);
    for (int i = 0; i < int(block); ++i)
        ASSERT_EQ(full->scratch[0][i], 0.0f); // the wet path is exactly silent
}

TEST(NoiseGate, OpensAtTheThresholdAndInvertedBelowIt)
{
    // Threshold 64: -15 dB. A constant's envelope settles on its level.
    struct Case
    {
        double level_db;
        int inverted;
        bool open;
    };
    for (const Case& c : {Case {-14.9, 0, true}, Case {-15.5, 0, false}, Case {-15.5, 1, true}, Case {-14.5, 1, false}})
    {
        std::unique_ptr<FxRig> fx(gate({{10, c.inverted}}));
        fx->main_of(fx_signal::constant(block * 100, float(std::pow(10.0, c.level_db / 20.0))));
        EXPECT_EQ(fx->as<synth_dsp_fx_noise_gate>()->open, c.open ? 1 : 0) << c.level_db << " " << c.inverted;
    }
}

TEST(NoiseGate, ClosesOnlyPastTheHysteresisBelowTheThreshold)
{
    // Threshold 64 (-15 dB), hysteresis 64 (6 dB): an open gate stays open
    // down to -21 dB and closes below it; an inverted one, open below the
    // threshold, stays open up to -9 dB and closes above it.
    struct Case
    {
        int inverted;
        double opening_db, inside_db, beyond_db;
    };
    for (const Case& c : {Case {0, -10.0, -20.5, -21.5}, Case {1, -20.0, -9.5, -8.5}})
    {
        std::unique_ptr<FxRig> fx(gate({{8, 64}, {10, c.inverted}}));
        auto hold_at = [&](double level_db) {
            fx->main_of(fx_signal::constant(block * 100, float(std::pow(10.0, level_db / 20.0))));
            return int(fx->as<synth_dsp_fx_noise_gate>()->open);
        };
        EXPECT_EQ(hold_at(c.opening_db), 1) << c.inverted;
        EXPECT_EQ(hold_at(c.inside_db), 1) << c.inverted;
        EXPECT_EQ(hold_at(c.beyond_db), 0) << c.inverted;
    }
}

TEST(NoiseGate, HoldTimeInSamples)
{
    // A short burst on the sidechain opens the gate over a steady signal; it
    // stays open for the hold time, then closes at once (release 0).
    struct Case
    {
        int hold;
        int samples;
    };
    for (const Case& c : {Case {0, 48}, Case {64, 2640}, Case {127, 48000}})
    {
        // Threshold 84 (-7.1 dB): the burst's envelope (peaking at -6 dB)
        // is above it for less than the shortest hold.
        std::unique_ptr<FxRig> fx(gate({{3, 1}, {4, 84}, {6, c.hold}}));
        const size_t n = block * 1200;
        std::vector<float> side(n, 0.0f);
        for (size_t i = block * 100; i < block * 101; ++i)
            side[i] = 1.0f;
        const std::vector<float> out = fx->buses(fx_signal::constant(n, 0.5f), side).first;
        size_t opened = 0, closed = 0;
        for (size_t i = block * 100; i < n && closed == 0; ++i)
        {
            if (opened == 0 && out[i] > 0.25f)
                opened = i;
            if (opened != 0 && out[i] < 0.005f)
                closed = i;
        }
        ASSERT_GT(opened, 0u);
        // The gate opens one sample before its gain passes half, and the
        // closing sample's gain is already below 1 %.
        EXPECT_NEAR(double(closed - opened + 1), double(c.samples), 1.0) << c.hold;
    }
}

TEST(NoiseGate, InvalidLookaheadIsNone)
{
    const std::vector<float> in = fx_signal::noise(block * 200, 0.8f, 9);
    std::unique_ptr<FxRig> none(gate({{11, 0}}));
    const std::vector<float> reference = none->main_of(in);
    for (int bad : {3, 127, 128, 255})
    {
        std::unique_ptr<FxRig> fx(gate({{11, bad}}));
        EXPECT_EQ(fx->main_of(in), reference) << bad;
    }
    // 1.5 ms and 10 ms delay the signal through the ring.
    for (auto [choice, delay] : {std::pair {1, 71}, std::pair {2, 479}})
    {
        std::unique_ptr<FxRig> fx(gate({{4, 0}, {11, choice}})); // threshold 0: always open
        std::vector<float> pulse(block * 200, 0.0f);
        pulse[block * 150] = 0.5f;
        const std::vector<float> out = fx->main_of(pulse);
        EXPECT_NEAR(out[block * 150 + size_t(delay)], 0.5f, 1e-3) << choice;
    }
}

namespace {

// The compressor's law at a DC level in dB, soft-clipped like its output.
double compressed_db(double in_db, double threshold_u, double R, double knee_u, double makeup_u)
{
    const double o = (1.0 - threshold_u) * (1.0 - threshold_u);
    const double T = -60.0 * o, W = 18.0 * knee_u * knee_u, s = R >= 64.0 ? 0.0 : 1.0 / R;
    const double A = in_db - T;
    double out = in_db;
    if (2.0 * A > -W)
        out = 2.0 * A > W ? T + A * s : in_db + (A + W / 2) * (A + W / 2) * (s - 1.0) / (2.0 * W);
    out += 60.0 * o * (1.0 - s) * makeup_u;
    return db(synth_dsp_soft_clip(float(std::pow(10.0, out / 20.0))));
}

} // namespace

TEST(Compressor, StaticCurveFollowsTheLaw)
{
    struct Case
    {
        int threshold, ratio, knee, makeup;
        double R;
    };
    for (const Case& c : {Case {64, 0, 0, 127, 1.0}, Case {64, 32, 0, 0, 1.5}, Case {64, 64, 0, 0, 2.0},
                          Case {64, 96, 0, 0, 5.0}, Case {64, 127, 0, 0, 64.0}, Case {80, 64, 127, 0, 2.0},
                          Case {40, 96, 64, 64, 5.0}, Case {64, 127, 0, 64, 64.0}})
        for (double in_db = -40.0; in_db <= 0.0; in_db += 2.5)
        {
            FxRig fx(kind_compressor, FxBytes::zero, {{2, 127}, {4, c.threshold}, {5, c.ratio}, {6, 0}, {7, 0},
                                           {8, c.knee}, {9, c.makeup}});
            const float x = float(std::pow(10.0, in_db / 20.0));
            const std::vector<float> out = fx.main_of(fx_signal::constant(block * 1000, x));
            const double want = compressed_db(in_db, c.threshold / 128.0, c.R, c.knee / (c.knee == 127 ? 127.0 : 128.0),
                                              c.makeup / (c.makeup == 127 ? 127.0 : 128.0));
            EXPECT_NEAR(db(out.back()), want, 0.05) << "ratio " << c.ratio << " knee " << c.knee << " at " << in_db;
        }
}

TEST(Compressor, InstantAttackAndLookahead)
{
    // Attack 0: the reduction follows a step at once.
    FxRig fx(kind_compressor, FxBytes::zero, {{2, 127}, {4, 64}, {5, 127}, {6, 0}, {7, 64}});
    std::vector<float> in = fx_signal::constant(block * 1000, 0.01f);
    for (size_t i = block * 900 + 10; i < in.size(); ++i)
        in[i] = 0.5f;
    const std::vector<float> out = fx.main_of(in);
    const double T = -60.0 * 0.25;
    EXPECT_NEAR(db(out[block * 900 + 10]), db(synth_dsp_soft_clip(float(std::pow(10.0, T / 20.0)))), 0.05);
    // Lookahead choices delay the signal; others are none.
    for (auto [choice, delay] : {std::pair {0, 0}, std::pair {1, 47}, std::pair {2, 479}, std::pair {3, 0},
                                 std::pair {128, 0}})
    {
        FxRig la(kind_compressor, FxBytes::zero, {{2, 127}, {4, 127}, {5, 0}, {10, choice}});
        std::vector<float> pulse(block * 200, 0.0f);
        pulse[block * 150] = 0.5f;
        const std::vector<float> y = la.main_of(pulse);
        EXPECT_NEAR(y[block * 150 + size_t(delay)], synth_dsp_soft_clip(0.5f), 1e-3) << choice;
    }
}

TEST(Compressor, OutputNeverExceedsUnity)
{
    const std::vector<float> loud = fx_signal::noise(block * 500, 4.0f, 5);
    for (int makeup : {0, 127})
    {
        FxRig fx(kind_compressor, FxBytes::zero, {{2, 127}, {4, 127}, {5, 0}, {9, makeup}});
        fx.main_of(loud);
        EXPECT_LE(fx_signal::peak(std::vector<float>(fx.scratch[0], fx.scratch[0] + block)), 1.0f + 1e-6f);
    }
}

TEST(Booster, NeutralAtTheCentreAndBoundedEverywhere)
{
    const std::vector<float> in = signal_measure::sine(block * 1000, 440.0, 0.2);
    FxRig neutral(kind_booster, FxBytes::zero, {{2, 64}, {3, 64}});
    const std::vector<float> out = neutral.main_of(in);
    for (size_t i = block * 500; i < in.size(); ++i)
        ASSERT_NEAR(out[i], synth_dsp_soft_clip(in[i]), 1e-6) << i;
    // Positive boost raises a quiet signal, negative boost tames a loud one.
    FxRig up(kind_booster, FxBytes::zero, {{2, 127}, {3, 127}});
    EXPECT_GT(signal_measure::rms(up.main_of(in), block * 500), 2.0 * signal_measure::rms(in, block * 500));
    const std::vector<float> loud = signal_measure::sine(block * 1000, 440.0, 0.9);
    FxRig down(kind_booster, FxBytes::zero, {{2, 127}, {3, 0}});
    EXPECT_LT(signal_measure::rms(down.main_of(loud), block * 500), 0.5 * signal_measure::rms(loud, block * 500));
    for (int boost : {0, 64, 127})
    {
        FxRig fx(kind_booster, FxBytes::zero, {{2, 127}, {3, boost}});
        EXPECT_LE(fx_signal::peak(fx.main_of(fx_signal::noise(block * 500, 4.0f, 6))), 1.0f + 1e-6f) << boost;
    }
}
