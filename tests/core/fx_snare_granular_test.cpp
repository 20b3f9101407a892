/*
 * Checks the snare drum and the granular processor through their output and by reading their state
 * out of the rig. Parameters are set before running, and state is read after enough blocks for it
 * to take its value. The snare tests cover excitation, decay and the loop's stability; the
 * granular ones cover grain length, direction and bounded output. A null input stands for silence.
 */
#include "engine/fx/granular.h"
#include "engine/fx/snare_drum.h"

#include "tests/support/fx_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int snare_kind = synth_fx_kind_snare_drum, granular_kind = synth_fx_kind_granular_processor;
using snare = synth_dsp_fx_snare_drum;
using granular = synth_dsp_fx_granular_processor;

// A short noise burst: a stick hitting the drum.
float hit(size_t n)
{
    return n < 96 ? FxRig::noise(n) : 0.0f;
}

} // namespace

TEST(SnareDrum, SquareRootApproximationHoldsOverTheRange)
{
    // The sweep grows by 7 % a step, so small and large values are tested equally densely, and the
    // tolerance of 0.3 % is relative to the root.
    for (float v = 1e-6f; v <= 4.0f; v *= 1.07f)
        EXPECT_NEAR(synth_dsp_snare_sqrt(v), std::sqrt(v), 3e-3f * std::sqrt(v)) << v;
    EXPECT_NEAR(synth_dsp_snare_sqrt(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(synth_dsp_snare_sqrt(0.5f), std::sqrt(0.5f), 1e-3f);
}

TEST(SnareDrum, SilenceInGivesSilenceOut)
{
    FxRig r(snare_kind);
    // Exact zero is required: an effect that has not been struck may add no noise of its own.
    for (float v : r.run(48000, nullptr))
        ASSERT_EQ(v, 0.0f);
    // Once excited, it rings out rather than sustaining itself.
    FxRig struck(snare_kind);
    struck.params[snare::dry_wet] = 127;
    const std::vector<float> y = struck.run(4 * 48000, hit);
    EXPECT_GT(signal_measure::rms(std::vector<float>(y.begin(), y.begin() + 4800)), 1e-3);
    EXPECT_LT(signal_measure::rms(y, 3 * 48000), 1e-5);
}

TEST(SnareDrum, DampingSetsTheLoopCutoffs)
{
    struct Case
    {
        uint8_t damping;
        float low_hz, high_hz;
    };
    // The lower half of the byte's range moves one cutoff from 2000 to 9000 Hz, the upper half the
    // other from 1 to 200 Hz. At 64 the first has arrived and the second has not yet left.
    for (const Case& c : {Case{0, 2000.0f, 1.0f}, Case{64, 9000.0f, 1.0f}, Case{127, 9000.0f, 200.0f}})
    {
        FxRig r(snare_kind);
        r.params[snare::damping] = c.damping;
        r.run(9600, FxRig::noise); // a steady input holds the envelope at 1
        const auto* fx = reinterpret_cast<const snare*>(r.fx);
        // Cutoffs are stored as fractions of the sample rate: 2000 Hz is 2000 / 48000, about
        // 0.0417.
        EXPECT_NEAR(fx->cut_low * 48000.0f, c.low_hz, 0.01f * c.low_hz) << int(c.damping);
        EXPECT_NEAR(fx->cut_high * 48000.0f, c.high_hz, 0.01f * c.high_hz) << int(c.damping);
    }
}

TEST(SnareDrum, HundredSecondsOfFullBuzzStayFinite)
{
    // Highest buzz, lowest tuning, far position: the envelope's decay exceeds
    // 1 while the input is quiet.
    FxRig r(snare_kind);
    r.params[snare::buzz] = 127;
    r.params[snare::tuning] = 0;
    r.params[snare::distance] = 127;
    r.params[snare::dry_wet] = 127;
    const auto* fx = reinterpret_cast<const snare*>(r.fx);
    for (int second = 0; second < 100; ++second)
    {
        // Only the first second contains a hit. The other 99 run on silence, where a loop that
        // feeds itself would have time to grow.
        for (float v : r.run(48000, second == 0 ? hit : nullptr))
            ASSERT_TRUE(std::isfinite(v)) << second;
        ASSERT_TRUE(std::isfinite(fx->envelope));
        ASSERT_TRUE(std::isfinite(fx->cut_low));
    }
    // The envelope may grow past 1 but must stop at a ceiling: 0.14791666 * 48000 / 2000 is about
    // 3.55. The factor 1.0001 allows for rounding.
    EXPECT_LE(fx->envelope, std::max(0.14791666f * 48000.0f / 2000.0f, 1.0f) * 1.0001f);
}

TEST(SnareDrum, SendZeroExcitesNothingNew)
{
    FxRig r(snare_kind);
    r.params[snare::send] = 0;
    r.params[snare::dry_wet] = 127;
    const std::vector<float> y = r.run(48000, FxRig::noise);
    // The first 4800 samples are left out, so a transient at the start does not count.
    EXPECT_LT(signal_measure::rms(y, 4800), 1e-4);
}

TEST(Granular, SizeTableHoldsItsRows)
{
    // Sizes double three times every 64 rows: 512 at row 0, 4096 at row 64, 32768 at row 128.
    // Fractions are cut off, not rounded, so row 1 holds 528 rather than 528.9.
    for (int i = 0; i <= 128; ++i)
        EXPECT_EQ(synth_dsp_grain_size[i], std::trunc(512.0 * std::exp2(3.0 * i / 64.0))) << i;
    EXPECT_EQ(synth_dsp_grain_size[0], 512.0f);
    EXPECT_EQ(synth_dsp_grain_size[128], 32768.0f);
}

TEST(Granular, DensityZeroIsSilent)
{
    FxRig r(granular_kind);
    r.params[granular::density] = 0;
    r.params[granular::dry_wet] = 127;
    const std::vector<float> y = r.run(48000, FxRig::noise);
    // The second half must be exactly 0, since full wet lets no dry signal through and no grain
    // may sound.
    EXPECT_EQ(signal_measure::rms(y, 24000), 0.0);
}

TEST(Granular, GrainLengthsFollowSizeAndPitch)
{
    struct Case
    {
        uint8_t size, pitch;
        int32_t length;
    };
    // Size 127 reaches the table's last row, 32768. Pitch 127 shortens that grain to 5998, about
    // 5.46 times less, while pitch 0 leaves the length as it is at 64.
    for (const Case& c : {Case{127, 127, 5998}, Case{127, 64, 32768}, Case{0, 64, 512}, Case{127, 0, 32768}})
    {
        FxRig r(granular_kind);
        r.params[granular::size] = c.size;
        r.params[granular::pitch] = c.pitch;
        r.params[granular::density] = 127;
        r.block(FxRig::noise);
        const auto* fx = reinterpret_cast<const granular*>(r.fx);
        int started = 0;
        for (const auto& g : fx->grains)
            if (g.active)
            {
                EXPECT_EQ(g.size, c.length) << int(c.size) << " " << int(c.pitch);
                ++started;
            }
        // Without this check the loop would pass unnoticed if no grain had started.
        EXPECT_GT(started, 0);
    }
}

TEST(Granular, ReversedGrainsPlayBackwardsInsideTheRing)
{
    // A slowly rising input under square envelopes: inside forward grains the
    // output rises, inside reversed grains it falls. The largest reversed
    // grains (size 127, no transposition) start 2^31 in 16.16 past their
    // first sample.
    for (uint8_t size : {20, 127})
        for (uint8_t reverse : {0, 1})
        {
            FxRig r(granular_kind);
            r.params[granular::size] = size;
            r.params[granular::reverse] = reverse;
            r.params[granular::density] = 60;
            r.params[granular::shape] = 0;
            r.params[granular::dry_wet] = 127;
            r.params[granular::position] = 0;
            // The ramp drops back to 0 every two seconds, and grain edges jump too, which is why a
            // share of 0.8 is enough below.
            auto ramp = [](size_t n) { return 0.4f * float(n % 96000) / 96000.0f; };
            const std::vector<float> y = r.run(6 * 48000, ramp);
            size_t rising = 0, falling = 0;
            for (size_t n = 3 * 48000; n + 1 < y.size(); ++n)
            {
                ASSERT_TRUE(std::isfinite(y[n]));
                if (y[n + 1] > y[n])
                    ++rising;
                else if (y[n + 1] < y[n])
                    ++falling;
            }
            // Equal neighbours count for neither side. If the output never moved, this would be 0
            // / 0, and the NaN would fail the comparison.
            const double share = double(reverse ? falling : rising) / double(rising + falling);
            EXPECT_GT(share, 0.8) << int(size) << " " << int(reverse);
        }
}

TEST(Granular, ExtremeSettingsStayBounded)
{
    for (uint8_t v : {0, 127})
    {
        FxRig r(granular_kind);
        for (int p = 2; p < 20; ++p)
            r.params[p] = v;
        // These two are set after the loop, which would otherwise overwrite them with 127; here
        // they are tried only as 0 and 1.
        r.params[granular::random] = v ? 1 : 0;
        r.params[granular::reverse] = v ? 1 : 0;
        for (float s : r.run(5 * 48000, [](size_t n) { return 4.0f * FxRig::noise(n); }))
        {
            ASSERT_TRUE(std::isfinite(s));
            ASSERT_LE(std::fabs(s), 4.0f);
        }
    }
}
