#include "engine/fx/cross_modulation.h"

#include "fx_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fx_signal::block;
constexpr uint8_t kind_xor = 23, kind_cmp = 24;

// The driven value of x at gain 127 (drive 24, make-up 1).
float driven(float x)
{
    return synth_dsp_soft_clip(24.0f * x);
}

// Main after a long run of constants on both buses, wet only.
float settled_wet(uint8_t kind, int op, float main, float aux)
{
    FxRig fx(kind, FxBytes::zero, {{2, 127}, {3, 127}, {4, 127}, {5, op}});
    const auto out = fx.buses(fx_signal::constant(block * 2000, main), fx_signal::constant(block * 2000, aux));
    return out.first.back();
}

} // namespace

TEST(CrossModulation, XorBlendsFromTheSumToTheBits)
{
    const float a = driven(0.02f), b = driven(0.01f);
    // bits 0 and 96 (0.75): the plain 0.7 (a + b).
    EXPECT_NEAR(settled_wet(kind_xor, 0, 0.02f, 0.01f), 0.7f * (a + b), 1e-4);
    EXPECT_NEAR(settled_wet(kind_xor, 96, 0.02f, 0.01f), 0.7f * (a + b), 1e-4);
    // bits 127: the XOR of the 15-bit positive halves alone.
    const int32_t bits = int32_t(a * 32767.0f) ^ int32_t(b * 32767.0f);
    EXPECT_NEAR(settled_wet(kind_xor, 127, 0.02f, 0.01f), float(bits) / 32767.0f, 1e-3);
    // Negative halves count as 0.
    EXPECT_NEAR(settled_wet(kind_xor, 127, -0.02f, -0.01f), 0.0f, 1e-4);
    EXPECT_EQ(synth_dsp_xor_bits(-0.5f), 0);
    EXPECT_EQ(synth_dsp_xor_bits(7.0f), 32767);
    EXPECT_EQ(synth_dsp_xor_bits(std::nanf("")), 0);
}

TEST(CrossModulation, XorAloneStaysWithinZeroToOne)
{
    const size_t n = block * 1000;
    FxRig fx(kind_xor, FxBytes::zero, {{2, 127}, {3, 127}, {4, 127}, {5, 127}});
    const auto out = fx.buses(fx_signal::noise(n, 1.0f, 1), fx_signal::noise(n, 1.0f, 2));
    for (size_t i = n / 2; i < n; ++i)
    {
        ASSERT_GE(out.first[i], -2e-3f) << i; // the glides' last trace of the sum
        ASSERT_LE(out.first[i], 1.0f + 1e-3f) << i;
    }
}

TEST(CrossModulation, ComparisonOperatorsAtTheirPositions)
{
    struct Case
    {
        int op;
        float main, aux;
        float expected;
    };
    const float a = driven(0.02f), b = driven(-0.03f);
    for (const Case& c : {Case {0, 0.02f, -0.03f, std::min(a, b)},
                          // 0.5 x 2.995 = 1.4975: between the larger magnitude and the signed comparison.
                          Case {64, 0.02f, -0.03f,
                                std::max(std::fabs(a), std::fabs(b)) +
                                    (std::fabs(b) - std::max(std::fabs(a), std::fabs(b))) * 0.4975f}})
        EXPECT_NEAR(settled_wet(kind_cmp, c.op, c.main, c.aux), c.expected, 2e-4) << c.op;
    // 127: 0.5 % short of the gated selection, |a| when |a| > 0.05.
    const float v2 = std::fabs(a) < std::fabs(b) ? std::fabs(b) : -std::fabs(a);
    EXPECT_NEAR(settled_wet(kind_cmp, 127, 0.02f, -0.03f), v2 + (std::fabs(a) - v2) * 0.995f, 2e-4);
}

TEST(CrossModulation, BothKindsLeaveTheOtherBusAlone)
{
    const size_t n = block * 100;
    const std::vector<float> m = fx_signal::noise(n, 0.5f, 3), x = fx_signal::noise(n, 0.5f, 4);
    for (uint8_t kind : {kind_xor, kind_cmp})
        for (int os : {0, 1, 2})
        {
            FxRig fx(kind, FxBytes::zero, {{2, 100}, {3, 90}, {4, 70}, {5, 40}, {6, os}});
            EXPECT_EQ(fx.buses(m, x).second, x) << int(kind) << " " << os;
            FxRig on_aux(kind, FxBytes::zero, {{1, 1}, {2, 100}, {3, 90}, {4, 70}, {5, 40}, {6, os}});
            EXPECT_EQ(on_aux.buses(m, x).first, m) << int(kind) << " " << os;
        }
}
