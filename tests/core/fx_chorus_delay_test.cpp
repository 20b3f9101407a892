#include "engine/fx/chorus_delay.h"

#include "fx_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using fx_signal::block;
constexpr uint8_t kind_chorus = 25, kind_phaser = 26, kind_pitch_shifter = 27, kind_delay = 30;

// Indices of the samples of `y` from `from` on whose magnitude exceeds `level`.
std::vector<size_t> peaks(const std::vector<float>& y, size_t from, float level)
{
    std::vector<size_t> at;
    for (size_t i = from; i < y.size(); ++i)
        if (std::fabs(y[i]) > level)
            at.push_back(i);
    return at;
}

} // namespace

TEST(Chorus, DelayLimitsAndFeedback)
{
    // Time 0 without modulation: the one-block floor; an impulse comes back
    // 48 samples later.
    FxRig shortest(kind_chorus, FxBytes::zero, {{2, 127}, {3, 127}, {4, 0}, {5, 0}, {7, 0}});
    shortest.main_of(fx_signal::constant(block * 1000, 0.0f));
    EXPECT_NEAR(shortest.as<synth_dsp_fx_chorus>()->delay, 48.000004f, 2e-3); // the float glide stops just short
    const std::vector<float> echo = shortest.main_of(fx_signal::impulse(block * 10, 100));
    EXPECT_NEAR(echo[148], 1.0f, 2e-3);
    // Time and modulation at the top ask for 33 ms: held at the ring's 1,272.
    // (The slowest sweep lets the delay glide reach the limit.)
    FxRig longest(kind_chorus, FxBytes::zero, {{2, 127}, {3, 127}, {4, 127}, {6, 0}, {7, 127}});
    float most = 0.0f;
    for (int b = 0; b < 3000; ++b)
    {
        longest.process();
        most = std::max(most, longest.as<synth_dsp_fx_chorus>()->delay);
    }
    EXPECT_LE(most, 1272.0f);
    EXPECT_GT(most, 1271.0f);
    // Feedback 127: 0.96^2 = 0.9216 per pass, never the 0.9925 limit.
    FxRig fb(kind_chorus, FxBytes::zero, {{2, 127}, {3, 127}, {4, 0}, {5, 127}, {7, 0}});
    fb.main_of(fx_signal::constant(block * 1000, 0.0f));
    EXPECT_NEAR(fb.as<synth_dsp_fx_chorus>()->feedback, 0.9216f, 1e-4);
    const std::vector<float> repeats = fb.main_of(fx_signal::impulse(block * 10, 100));
    EXPECT_NEAR(repeats[196] / repeats[148], 0.9216f, 2e-3);
}

// The chorus stepped sample by sample, each read and write in turn, as its
// structure reads: the effect runs its block four samples at a time.
void sample_order_chorus(FxRig& rig)
{
    synth_dsp_fx_chorus& c = *rig.as<synth_dsp_fx_chorus>();
    synth_dsp_fx_ctx_t* ctx = &rig.ctx;
    float* wet = ctx->scratch_a;
    c.lfo.rate = 0.7f * synth_dsp_fx_unipolar(ctx, 6);
    const float v = lfo_core(&c.lfo, false, nullptr, nullptr);
    const float D = std::clamp((0.0265f * synth_dsp_fx_unipolar(ctx, 4) + 0.0065f * synth_dsp_fx_unipolar(ctx, 7) * v) *
                                   48000.0f,
                               48.000004f, float(c.ring_length));
    const float fb = 0.96f * synth_dsp_fx_unipolar(ctx, 5);
    synth_dsp_fx_send(ctx->main, wet, &c.send, synth_dsp_fx_unipolar(ctx, 2));
    for (int i = 0; i < synth_block_size; ++i)
    {
        c.delay = synth_dsp_glide(c.delay, D, synth_dsp_fx_glide_sample);
        c.feedback = synth_dsp_glide(c.feedback, fb * fb, synth_dsp_fx_glide_sample);
        const float e = synth_dsp_ring_read(c.ring, c.ring_length, float(c.write), c.delay);
        c.ring[c.write] = synth_loop_limit(c.feedback * e) + (wet[i] - wet[i] == 0.0f ? wet[i] : 0.0f);
        wet[i] = e;
        c.write = (c.write + 1) % c.ring_length;
    }
    synth_dsp_fx_dry_wet(ctx->main, wet, &c.dry_wet, synth_dsp_fx_unipolar(ctx, 3));
}

TEST(Chorus, FourAtATimeMatchesSampleOrder)
{
    // Times from the one-block floor to the ring's end, fast and slow sweeps,
    // feedback gliding up and down, from a new effect on.
    FxRig fx(kind_chorus, FxBytes::zero, {{2, 127}, {3, 90}, {4, 60}, {5, 100}, {6, 56}, {7, 50}});
    FxRig reference(kind_chorus, FxBytes::zero, {{2, 127}, {3, 90}, {4, 60}, {5, 100}, {6, 56}, {7, 50}});
    struct Setting
    {
        int time, feedback, rate, amount;
    };
    const Setting settings[] = {{60, 100, 56, 50}, {0, 0, 0, 0},    {127, 127, 0, 127}, {5, 64, 127, 127},
                                {127, 30, 90, 20}, {30, 127, 10, 90}, {0, 127, 127, 127}};
    const std::vector<float> in = fx_signal::noise(block * 400 * std::size(settings), 0.5f, 7);
    for (size_t b = 0; b * block < in.size(); ++b)
    {
        const Setting& s = settings[b / 400];
        for (FxRig* rig : {&fx, &reference})
        {
            rig->params[4] = uint8_t(s.time), rig->params[5] = uint8_t(s.feedback);
            rig->params[6] = uint8_t(s.rate), rig->params[7] = uint8_t(s.amount);
            std::memcpy(rig->main, in.data() + b * block, sizeof rig->main);
        }
        fx.process();
        sample_order_chorus(reference);
        for (int i = 0; i < synth_block_size; ++i)
            ASSERT_EQ(fx.main[i], reference.main[i]) << b << " " << i;
    }
    const auto* a = fx.as<synth_dsp_fx_chorus>();
    const auto* r = reference.as<synth_dsp_fx_chorus>();
    EXPECT_EQ(a->delay, r->delay);
    EXPECT_EQ(a->feedback, r->feedback);
    EXPECT_EQ(a->write, r->write);
    EXPECT_TRUE(std::equal(a->ring, a->ring + a->ring_length, r->ring));
}

TEST(Chorus, AnInfiniteInputAtTheShortestDelayComesBackBounded)
{
    // At the shortest delay the last group of a block reads the block's
    // first write, with weight zero: an infinite first sample must reach
    // that read finite, or zero times infinity leaves the loop NaN for good.
    // It enters as 0; what circulates stays within twice the knee, the
    // fresh input's 0.5 on top.
    FxRig fx(kind_chorus, FxBytes::zero, {{2, 127}, {3, 127}, {4, 0}, {5, 127}, {6, 0}, {7, 0}});
    const auto* c = fx.as<synth_dsp_fx_chorus>();
    for (int b = 0; b < 2000; ++b)
    {
        std::fill(std::begin(fx.main), std::end(fx.main), 0.5f);
        const bool infinite = b % 10 == 3;
        if (infinite)
            fx.main[0] = b % 20 == 3 ? INFINITY : -INFINITY;
        fx.process();
        for (int i = infinite ? 1 : 0; i < synth_block_size; ++i)
            ASSERT_TRUE(std::isfinite(fx.main[i])) << "block " << b << " sample " << i;
    }
    EXPECT_EQ(c->delay, 48.000004f);
    const float *ring = c->ring, *ring_end = c->ring + c->ring_length;
    EXPECT_TRUE(std::all_of(ring, ring_end, [](float v) { return std::fabs(v) <= 2.5f; }));
    EXPECT_GT(*std::max_element(ring, ring_end), 1.0f);
}

// A new chorus glides its delay up from 0, sample by sample, reading back
// what the block has just written: each write is bounded as it is made. An
// infinite input in its first block comes back bounded, at every time and
// feedback, and never leaves the loop infinite or NaN.
TEST(Chorus, AnInfiniteInputInTheFirstBlockComesBackBounded)
{
    for (int time : {0, 64, 127})
        for (int feedback : {0, 127})
            for (float inf : {INFINITY, -INFINITY})
            {
                FxRig fx(kind_chorus, FxBytes::zero, {{2, 127}, {3, 127}, {4, time}, {5, feedback}, {6, 0}, {7, 0}});
                const auto* c = fx.as<synth_dsp_fx_chorus>();
                auto infinite = [](int b, int i) { return b == 0 && (i == 0 || i == 7 || i == 30); };
                for (int b = 0; b < 200; ++b)
                {
                    for (int i = 0; i < synth_block_size; ++i)
                        fx.main[i] = infinite(b, i) ? inf : 0.5f;
                    fx.process();
                    for (int i = 0; i < synth_block_size; ++i)
                        ASSERT_TRUE(infinite(b, i) || std::isfinite(fx.main[i]))
                            << "time " << time << " feedback " << feedback << " block " << b << " sample " << i;
                }
                // The fresh 0.5 beside the bent feedback, which never exceeds 2.
                const float *ring = c->ring, *ring_end = c->ring + c->ring_length;
                EXPECT_TRUE(std::all_of(ring, ring_end, [](float v) { return std::fabs(v) <= 2.5f; }))
                    << "time " << time << " feedback " << feedback;
            }
}

TEST(Phaser, FeedbackFollowsItsSquaredCurveToTheTop)
{
    // Six all-passes are lossless, so a small impulse through the loop gives
    // out 1 / (1 - K^2) of its energy, whatever the sweep does, with the
    // loop gain K = (0.995 u)^2 of the unipolar byte u: 0.990 at 127.
    for (int byte : {100, 112, 120, 124, 127})
    {
        FxRig fx(kind_phaser, FxBytes::zero, {{2, 127}, {3, 127}, {4, 0}, {5, byte}});
        const std::vector<float> y = fx.settled(block * 200, [](size_t n) { return n == 0 ? 0.01f : 0.0f; });
        double energy = 0.0;
        for (float v : y)
            energy += double(v) * double(v) / 1e-4;
        const double u = byte == 127 ? 1.0 : byte / 128.0, k = (0.995 * u) * (0.995 * u);
        EXPECT_NEAR(energy, 1.0 / (1.0 - k * k), 0.01 / (1.0 - k * k)) << byte;
    }
}

TEST(Phaser, NotchesWhereTheSixAllPassesTurnHalfCycles)
{
    // Rate 0: the sweep is slow enough to probe at one position. Each stage
    // turns -2 atan(f / fb); the sum of six reaches -180 degrees at
    // fb tan(15 deg), -540 at fb and -900 at fb tan(75 deg).
    const double deg = 3.14159265358979323846 / 180.0;
    for (double ratio : {std::tan(15.0 * deg), 1.0, std::tan(75.0 * deg)})
    {
        FxRig fx(kind_phaser, FxBytes::zero, {{2, 127}, {3, 64}, {4, 0}, {5, 0}});
        fx.main_of(fx_signal::noise(block * 1000, 0.1f, 4));
        const double position = fx.as<synth_dsp_fx_phaser>()->position;
        const double fb = std::atan(position) * 48000.0 / (180.0 * deg);
        EXPECT_GT(fb, 600.0);
        EXPECT_LT(fb, 900.0);
        const double notch = fb * ratio;
        const std::vector<float> at = fx.main_of(signal_measure::sine(block * 100, notch, 0.5));
        const double depth = signal_measure::amplitude(at, block * 50, notch) / 0.5;
        EXPECT_LT(signal_measure::db(depth), -20.0) << notch;
        const std::vector<float> beside = fx.main_of(signal_measure::sine(block * 100, notch * 1.6, 0.5));
        EXPECT_GT(signal_measure::db(signal_measure::amplitude(beside, block * 50, notch * 1.6) / 0.5), -10.0);
    }
    // The sweep's centre: tan(pi f / 48000) = 0.0425 at about 650 Hz.
    EXPECT_NEAR(std::atan(0.0425) * 48000.0 / 3.14159265358979323846, 650.0, 2.0);
}

TEST(Delay, LengthsAndEchoes)
{
    struct Case
    {
        int time;
        size_t samples;
    };
    for (const Case& c : {Case {0, 48}, Case {64, 24000}, Case {127, 48000}})
    {
        FxRig fx(kind_delay, FxBytes::zero, {{2, 127}, {3, 127}, {4, c.time}, {5, 0}, {6, 0}});
        fx.main_of(fx_signal::constant(block * 2000, 0.0f));
        const std::vector<float> out = fx.main_of(fx_signal::impulse(block * 1100, 10));
        const std::vector<size_t> at = peaks(out, 11, 0.5f);
        ASSERT_FALSE(at.empty()) << c.time;
        EXPECT_EQ(at.front(), 10 + c.samples) << c.time;
    }
    // Feedback 64 with damping 0: each echo a quarter of the one before.
    FxRig fx(kind_delay, FxBytes::zero, {{2, 127}, {3, 127}, {4, 0}, {5, 64}, {6, 0}});
    fx.main_of(fx_signal::constant(block * 2000, 0.0f));
    const std::vector<float> out = fx.main_of(fx_signal::impulse(block * 10, 10));
    EXPECT_NEAR(out[58], 1.0f, 1e-3);
    EXPECT_NEAR(out[106], 0.25f, 1e-3);
    EXPECT_NEAR(out[154], 0.0625f, 1e-3);
}

TEST(PitchShifter, CentreDelaysByTheWindow)
{
    // Pitch 64: no shift; the output is the input one window later (time 0:
    // 960 samples, the whole window a cross-fade zone).
    FxRig fx(kind_pitch_shifter, FxBytes::zero, {{2, 127}, {3, 127}, {4, 64}, {5, 0}});
    fx.main_of(fx_signal::constant(block * 1000, 0.0f));
    const auto* p = fx.as<synth_dsp_fx_pitch_shifter>();
    EXPECT_NEAR(p->window, 960.0, 0.01);
    EXPECT_EQ(p->phase, 0.0);
    const std::vector<float> out = fx.main_of(fx_signal::impulse(block * 40, 10));
    const std::vector<size_t> at = peaks(out, 0, 0.5f);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], 970u);
    // Time 127: a one-second window.
    FxRig top(kind_pitch_shifter, FxBytes::zero, {{2, 127}, {3, 127}, {4, 64}, {5, 127}});
    top.main_of(fx_signal::constant(block * 5000, 0.0f));
    EXPECT_NEAR(top.as<synth_dsp_fx_pitch_shifter>()->window, 48000.0, 1.0);
}

TEST(PitchShifter, AnOctaveAtEachEnd)
{
    const size_t n = block * 3000;
    const std::vector<float> in = signal_measure::sine(n, 1000.0, 0.5);
    struct Case
    {
        int pitch;
        double hz;
    };
    for (const Case& c : {Case {0, 500.0}, Case {127, 2000.0}, Case {64, 1000.0}})
    {
        FxRig fx(kind_pitch_shifter, FxBytes::zero, {{2, 127}, {3, 127}, {4, c.pitch}, {5, 64}});
        const std::vector<float> out = fx.main_of(in);
        const double shifted = signal_measure::amplitude(out, n / 2, c.hz);
        EXPECT_GT(shifted, 0.4) << c.pitch;
        if (c.pitch != 64)
        {
            EXPECT_LT(signal_measure::amplitude(out, n / 2, 1000.0), 0.05) << c.pitch;
        }
    }
}

TEST(TimeEffects, SendZeroLeavesOnlyTheDryShare)
{
    for (uint8_t kind : {kind_chorus, kind_phaser, kind_pitch_shifter, kind_delay})
    {
        FxRig fx(kind, FxBytes::zero, {{2, 0}, {3, 127}, {4, 64}, {5, 64}});
        const std::vector<float> out = fx.main_of(fx_signal::noise(block * 2000, 0.5f, 8));
        EXPECT_LT(fx_signal::peak(out, block * 1500), 1e-4f) << int(kind);
    }
}
