/*
 * Checks the amplifier's settled output against the soft clipper, its silence at gain 0 and the
 * fade-in of a new instance. The rig starts from zeroed bytes with a few overridden, and keeps the
 * effect's state from one call to the next, so a test can look at the first block and then at the
 * settled signal.
 */
#include "engine/fx/saturating_amplifier.h"

#include "fx_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fx_signal::block;
constexpr uint8_t amplifier_kind = 18;

} // namespace

TEST(SaturatingAmplifier, AtFullGainItIsTheSoftClipOfTheInput)
{
    const size_t n = block * 2000;
    const std::vector<float> in = signal_measure::sine(n, 220.0, 0.3);
    FxRig fx(amplifier_kind, FxBytes::zero, {{2, 127}, {3, 127}});
    const std::vector<float> out = fx.main_of(in);
    double worst = 0.0;
    // Only the second half counts, after the glides have settled. The sine's peak reaches 24 * 0.3
    // = 7.2 before the clipper, far into saturation.
    for (size_t i = n / 2; i < n; ++i)
        worst = std::max(worst, double(std::fabs(out[i] - synth_dsp_soft_clip(24.0f * in[i]))));
    EXPECT_LT(worst, 1e-3);
    EXPECT_GT(fx_signal::peak(out, n / 2), 0.999f); // saturated towards +-1
}

TEST(SaturatingAmplifier, GainZeroSilencesTheWetPath)
{
    FxRig fx(amplifier_kind, FxBytes::zero, {{2, 127}, {3, 0}});
    const std::vector<float> out = fx.main_of(signal_measure::sine(block * 2000, 220.0, 0.8));
    EXPECT_LT(fx_signal::peak(out, block * 1000), 2e-5f); // the dry share the glide stops short of
}

TEST(SaturatingAmplifier, NewAmplifierFadesItsInputInAtEveryFactor)
{
    for (int factor : {0, 1, 2})
    {
        FxRig fx(amplifier_kind, FxBytes::zero, {{2, 127}, {3, 127}, {4, factor}});
        fx.main_of(fx_signal::constant(block, 1.0f));
        // The scratch buffer and the ramp must be read here, before the next call processes
        // further blocks.
        EXPECT_LT(fx_signal::peak(std::vector<float>(fx.scratch[0], fx.scratch[0] + block)), 0.1f) << factor;
        EXPECT_LT(fx.as<synth_dsp_fx_saturating_amplifier>()->ramp, 0.07f);
        const std::vector<float> later = fx.main_of(fx_signal::constant(block * 1000, 1.0f));
        // The 2x filter pair passes DC at 1.00105.
        EXPECT_NEAR(later.back(), factor == 1 ? 1.00105f : 1.0f, 1e-4) << factor;
    }
}
