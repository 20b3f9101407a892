#include "engine/fx/drive.h"

#include "fx_rig.h"
#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fx_signal::block;
constexpr double root_half = 0.70710678118654752440;

enum : uint8_t
{
    kind_vca = 10,
    kind_crossfader = 15,
    kind_crossfader_drive = 16,
    kind_drive = 19,
    kind_crossfolder = 21,
    kind_ringmod = 22,
};

// The last sample of a long run of a constant through the Main bus.
float settled_main(FxRig& fx, float main, float aux = 0.0f, size_t blocks = 400)
{
    const auto out = fx.buses(fx_signal::constant(block * blocks, main), fx_signal::constant(block * blocks, aux));
    return out.first.back();
}

} // namespace

TEST(DriveCurves, SoftClipIsRationalInsideAndFlatOutside)
{
    struct Case
    {
        float x, y;
    };
    for (const Case& c : {Case {0.0f, 0.0f}, Case {0.5f, 0.5f * 27.25f / 29.25f}, Case {1.0f, 28.0f / 36.0f},
                          Case {3.0f, 1.0f}, Case {-3.0f, -1.0f}, Case {4.0f, 1.0f}, Case {-1e9f, -1.0f}})
        EXPECT_FLOAT_EQ(synth_dsp_soft_clip(c.x), c.y) << c.x;
    for (float x = -3.0f; x <= 3.0f; x += 0.01f)
        ASSERT_LE(std::fabs(synth_dsp_soft_clip(x)), 1.0f + 1e-6f) << x; // the peak at 3 is 1 within rounding
}

TEST(DriveCurves, GainCurveEndsAndInterpolation)
{
    struct Case
    {
        float g, drive, makeup;
    };
    const float at_126 = 126.0f / 128.0f * 62.0f - 61.0f; // position 61.03
    for (const Case& c : {Case {-0.5f, 0.0f, 3.1395125f}, Case {0.0f, 0.0f, 3.1395f}, Case {1.0f, 24.0f, 1.0f},
                          Case {2.0f, 24.0f, 1.0f}, Case {0.5f, 0.35409f, 2.9896f},
                          Case {126.0f / 128.0f, 19.179f + (21.473f - 19.179f) * at_126, 1.0f}})
    {
        const synth_dsp_drive_gain_t r = synth_dsp_drive_gain_curve(c.g);
        EXPECT_NEAR(r.drive, c.drive, 1e-4) << c.g;
        EXPECT_NEAR(r.makeup, c.makeup, 1e-4) << c.g;
    }
    EXPECT_NEAR(synth_dsp_drive_gain_curve(126.0f / 128.0f).drive, 19.25f, 0.01f);
    const synth_dsp_drive_gain_t nan = synth_dsp_drive_gain_curve(std::nanf(""));
    EXPECT_EQ(nan.drive, 0.0f);
}

TEST(DriveCurves, CrossfadeIsEqualPowerWithFlatEnds)
{
    for (int i = 0; i <= 1000; ++i)
    {
        const synth_dsp_crossfade_t w = synth_dsp_crossfade_gains(float(i) / 1000.0f);
        ASSERT_NEAR(w.other * w.other + w.self * w.self, 0.5, 2e-4) << i;
    }
    const synth_dsp_crossfade_table_t& t = synth_dsp_crossfade_table;
    for (int i = 0; i < 256; ++i)
    {
        const double x = std::clamp(1.04 * i / 257.0 - 0.02, 0.0, 1.0);
        EXPECT_NEAR(t.other[i], root_half * std::sin(M_PI / 2 * x), 1e-6) << i;
        EXPECT_NEAR(t.self[i], root_half * std::cos(M_PI / 2 * x), 1e-6) << i;
    }
    for (int i = 256; i < 260; ++i)
        EXPECT_EQ(t.other[i] + t.self[i], 0.0f);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(t.other[i], 0.0f);
    const synth_dsp_crossfade_t low = synth_dsp_crossfade_gains(-1.0f), high = synth_dsp_crossfade_gains(1.0f);
    EXPECT_EQ(low.other, 0.0f);
    EXPECT_FLOAT_EQ(low.self, float(root_half));
    EXPECT_FLOAT_EQ(high.other, float(root_half));
    EXPECT_GT(high.self, 0.0f);
    EXPECT_LT(high.self, 1e-16f);
}

TEST(DriveCurves, FoldCurvePassesItsKnownPointsAndFolds)
{
    const int16_t* f = synth_dsp_fold_curve.v + synth_dsp_fold_curve_half;
    EXPECT_EQ(f[0], 156);
    EXPECT_EQ(f[1], -1915);
    EXPECT_EQ(f[16], -19492);
    EXPECT_EQ(f[-16], 19490);
    EXPECT_EQ(f[-2048], -28435);
    EXPECT_EQ(f[2048], 28431);
    EXPECT_EQ(f[2049], 28431); // guard
    // Sign changes exactly at the listed crossings (within a step).
    const int crossings[] = {-302, -215, -122, -77, -32, 1, 34, 83, 135, 254, 376};
    int found = 0;
    for (int p = -2048; p < 2048; ++p)
        if ((f[p] < 0) != (f[p + 1] < 0))
        {
            ASSERT_LT(found, 11) << p;
            EXPECT_LE(std::abs(p - crossings[found]), 1) << p;
            ++found;
        }
    EXPECT_EQ(found, 11);
    // Peaks of about 16,500..20,600 at the listed positions.
    for (int p : {-257, -157, -99, -53, -16, 16, 55, 108, 176, 312})
    {
        EXPECT_GE(std::abs(f[p]), 16500) << p;
        EXPECT_LE(std::abs(f[p]), 20600) << p;
        EXPECT_GE(std::abs(f[p]), std::abs(f[p - 1])) << p;
        EXPECT_GE(std::abs(f[p]), std::abs(f[p + 1])) << p;
    }
    // Levelling off towards the ends.
    EXPECT_LT(std::abs(f[2048] - f[2000]), 100);
    EXPECT_LT(std::abs(f[-2048] - f[-2000]), 100);
}

TEST(DriveKinds, VcaFadesInToItsLinearLevel)
{
    FxRig fx(kind_vca, FxBytes::zero, {{2, 64}});
    const std::vector<float> out = fx.main_of(fx_signal::constant(block * 1000, 1.0f));
    EXPECT_LT(out[0], 0.01f);
    EXPECT_NEAR(out.back(), 0.5f, 2e-5); // a float glide stops within about 2e-5 of its target
    FxRig aux(kind_vca, FxBytes::zero, {{1, 2}, {2, 127}}); // an unlisted bus byte works on Aux
    const auto both = aux.buses(fx_signal::constant(block * 1000, 0.7f), fx_signal::constant(block * 1000, 0.3f));
    EXPECT_EQ(both.first.back(), 0.7f);
    EXPECT_NEAR(both.second.back(), 0.3f, 2e-5);
}

TEST(DriveKinds, CrossfaderBlendsAtEqualPower)
{
    const size_t n = block * 2000;
    const std::vector<float> a = signal_measure::sine(n, 500.0), b = signal_measure::sine(n, 1250.0);
    struct Case
    {
        int mix;
        double self, other;
    };
    for (const Case& c : {Case {0, root_half, 0.0}, Case {127, 4.3e-17, root_half}})
    {
        FxRig fx(kind_crossfader, FxBytes::zero, {{2, c.mix}});
        const auto out = fx.buses(a, b);
        EXPECT_NEAR(signal_measure::amplitude(out.first, n / 2, 500.0), c.self, 1e-4) << c.mix;
        EXPECT_NEAR(signal_measure::amplitude(out.first, n / 2, 1250.0), c.other, 1e-4) << c.mix;
        EXPECT_EQ(out.second, b); // the other bus is only read
    }
    // At the centre the two inputs together keep half the power: -3.01 dB.
    FxRig fx(kind_crossfader, FxBytes::zero, {{2, 64}});
    const auto out = fx.buses(a, b);
    const double s = signal_measure::amplitude(out.first, n / 2, 500.0);
    const double o = signal_measure::amplitude(out.first, n / 2, 1250.0);
    EXPECT_NEAR(signal_measure::db(std::sqrt(s * s + o * o)), -3.01, 0.01);
    EXPECT_NEAR(s, o, 0.01);
}

TEST(DriveKinds, CrossfaderDriveMutesAnInputAtGainZero)
{
    const size_t n = block * 2000;
    const std::vector<float> a = signal_measure::sine(n, 500.0, 0.1), b = signal_measure::sine(n, 1250.0, 0.1);
    FxRig fx(kind_crossfader_drive, FxBytes::zero, {{2, 0}, {3, 32}, {4, 127}, {5, 64}});
    const auto out = fx.buses(a, b);
    // What is left of this bus is the dry share that the dry/wet glide stops short of.
    EXPECT_LT(signal_measure::amplitude(out.first, n / 2, 500.0), 3e-6);
    EXPECT_GT(signal_measure::amplitude(out.first, n / 2, 1250.0), 0.02);
    EXPECT_EQ(out.second, b);
    // On the Aux bus the roles of the buses swap.
    FxRig aux(kind_crossfader_drive, FxBytes::zero, {{1, 1}, {2, 0}, {3, 32}, {4, 127}, {5, 64}});
    const auto swapped = aux.buses(a, b);
    EXPECT_EQ(swapped.first, a);
    EXPECT_LT(signal_measure::amplitude(swapped.second, n / 2, 1250.0), 3e-6);
    EXPECT_GT(signal_measure::amplitude(swapped.second, n / 2, 500.0), 0.02);
}

TEST(DriveKinds, OverdriveCurveAtNoAndFullDrive)
{
    struct Case
    {
        int drive;
        float x, y;
    };
    // Drive 0: x|x| / (x^2 - |x| + 1); full drive: level -10 dB, k = 20.
    const float full = std::exp2(-1.660964f);
    for (const Case& c : {Case {0, 1.0f, 1.0f}, Case {0, 0.5f, 1.0f / 3.0f}, Case {0, -0.5f, -1.0f / 3.0f},
                          Case {127, 1.0f, full}, Case {127, 0.1f, full * 0.1f * 20.1f / (0.01f + 1.0f + 1.9f)}})
    {
        FxRig fx(kind_drive, FxBytes::zero, {{2, 127}, {3, c.drive}});
        EXPECT_NEAR(settled_main(fx, c.x), c.y, 1e-4) << c.drive << " " << c.x;
    }
    // The level starts at 0 and fades in; meanwhile the dry share is still 1.
    FxRig fx(kind_drive, FxBytes::zero, {{2, 127}, {3, 0}});
    const std::vector<float> first = fx.main_of(fx_signal::constant(block, 1.0f));
    EXPECT_GT(first[0], 0.99f);
    EXPECT_LT(fx.as<synth_dsp_fx_drive>()->level, 0.05f);
}

TEST(DriveKinds, OversamplingLowersAliasing)
{
    // A hard-driven 4.1 kHz sine: its upper harmonics fold back at 1x.
    const size_t n = 48000;
    const std::vector<float> in = signal_measure::sine(n, 4100.0, 0.9);
    // The ring modulator multiplies by the other bus: a constant there keeps
    // the sine's own harmonics.
    const std::vector<float> other = fx_signal::constant(n, 0.3f);
    auto alias = [&](uint8_t kind, std::initializer_list<std::pair<int, int>> bytes) {
        FxRig fx(kind, FxBytes::zero, bytes);
        return spectrum::aliasing(fx.main_of(in, other), 4100.0, 48000.0, 16384).worst_db;
    };
    const double x1 = alias(kind_drive, {{2, 127}, {3, 127}, {4, 0}});
    const double x2 = alias(kind_drive, {{2, 127}, {3, 127}, {4, 1}});
    const double x4 = alias(kind_drive, {{2, 127}, {3, 127}, {4, 2}});
    const double x3 = alias(kind_drive, {{2, 127}, {3, 127}, {4, 3}});
    EXPECT_LT(x2, x1 - 10.0);
    EXPECT_LT(x4, x1 - 15.0);
    EXPECT_EQ(x3, x1); // a byte of 3 runs unoversampled
    const double r1 = alias(kind_ringmod, {{2, 127}, {3, 127}, {4, 127}, {5, 64}, {7, 0}});
    const double r4 = alias(kind_ringmod, {{2, 127}, {3, 127}, {4, 127}, {5, 64}, {7, 2}});
    EXPECT_LT(r4, r1 - 10.0);
}

TEST(DriveKinds, CrossfolderWithoutGainGivesTheCurvesCentre)
{
    FxRig fx(kind_crossfolder, FxBytes::zero, {{2, 127}, {3, 0}, {4, 0}, {5, 127}});
    EXPECT_NEAR(settled_main(fx, 0.5f, -0.5f), 156.0f / 32767.0f, 2e-5);
    // Both inputs at +1 sweep the curve to its end at full fold.
    FxRig full(kind_crossfolder, FxBytes::zero, {{2, 127}, {3, 127}, {4, 127}, {5, 127}});
    EXPECT_NEAR(settled_main(full, 4.0f, 4.0f, 2000), 28431.0f / 32767.0f, 2e-3);
    // The loudest make-up drives past the end, where the curve holds.
    FxRig loud(kind_crossfolder, FxBytes::zero, {{2, 127}, {3, 39}, {4, 39}, {5, 127}});
    EXPECT_NEAR(settled_main(loud, 4.0f, 4.0f, 2000), 28431.0f / 32767.0f, 1e-4);
    EXPECT_NEAR(settled_main(loud, -4.0f, -4.0f, 2000), -28435.0f / 32767.0f, 1e-4);
}

TEST(DriveKinds, RingModulatorModels)
{
    // Digital, boost 64: -4ab / (|4ab| + 1) of the driven inputs.
    FxRig digital(kind_ringmod, FxBytes::zero, {{2, 127}, {3, 127}, {4, 127}, {5, 64}});
    const float a = synth_dsp_soft_clip(24.0f * 0.05f), b = synth_dsp_soft_clip(24.0f * -0.03f);
    const float z = -4.0f * a * b;
    EXPECT_NEAR(settled_main(digital, 0.05f, -0.03f, 2000), z / (std::fabs(z) + 1.0f), 1e-4);
    // Analog: |b +- 2a| <= 0.667 conducts nothing.
    FxRig quiet(kind_ringmod, FxBytes::zero, {{2, 127}, {3, 0}, {4, 0}, {5, 127}, {6, 1}});
    EXPECT_NEAR(settled_main(quiet, 0.5f, 0.5f), 0.0f, 2e-5);
    FxRig analog(kind_ringmod, FxBytes::zero, {{2, 127}, {3, 127}, {4, 127}, {5, 127}, {6, 1}});
    const float out = settled_main(analog, 0.5f, 0.5f, 2000);
    EXPECT_GT(out, 0.5f);
    EXPECT_LE(out, 1.0f);
}
