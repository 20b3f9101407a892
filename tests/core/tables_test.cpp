/*
 * Compares the generated lookup tables with their formulas, or with listed points where the shape
 * is only given by points. Each test walks the real entries first, then the ends, and most also
 * check the guard after them, the extra entry that lets synth_lerp read index + 1 at the top.
 * Computed values are compared with a small tolerance, while ends and listed points are mostly
 * compared exactly. The time tables agree on a block of one millisecond holding 48 samples.
 */
#include "engine/tables.h"

#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

namespace {

using signal_measure::pi;

// Glide time as four straight pieces, in units of 1/127 block. The pieces do not meet: 31 gives
// 12400 and 32 gives 12850. The top value 127 gives 77000 + 18000 * 31 = 635000, which is 5000
// blocks.
double glide_g(int v)
{
    if (v <= 31)
        return 400.0 * v;
    if (v <= 63)
        return 12850.0 + 600.0 * (v - 32);
    if (v <= 95)
        return 32250.0 + 1000.0 * (v - 64);
    return 77000.0 + 18000.0 * (v - 96);
}

// Equal neighbours pass, so flat stretches are allowed. The end is exclusive and defaults to the
// full size, which takes in the guard entry as well.
template <typename Table>
bool non_decreasing(const Table& t, size_t from = 0, size_t to = Table::size())
{
    for (size_t i = from + 1; i < to; ++i)
        if (t[i] < t[i - 1])
            return false;
    return true;
}

} // namespace

TEST(Tables, LerpReadsBetweenEntries)
{
    const float t[] = {0.0f, 10.0f, 30.0f, 30.0f};
    EXPECT_FLOAT_EQ(synth_lerp(t, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(synth_lerp(t, 0.25f), 2.5f);
    // Halfway between 10 and 30.
    EXPECT_FLOAT_EQ(synth_lerp(t, 1.5f), 20.0f);
    EXPECT_FLOAT_EQ(synth_lerp(t, 2.0f), 30.0f); // the last point reads the guard with weight 0
}

TEST(Tables, GlideTimes)
{
    for (int v = 0; v < 128; ++v)
    {
        // Here n is the glide length in blocks. Since exp(-6.91) is about 0.001, applying the
        // coefficient n times leaves a thousandth of the distance; the per-sample one spreads that
        // over 48 * n steps. Value 0 has no length to divide by, so its inverse is fixed at 1 and
        // its coefficients at 0.
        const double n = glide_g(v) / 127.0;
        EXPECT_FLOAT_EQ(glide_blocks[v], float(n)) << v;
        EXPECT_FLOAT_EQ(glide_inverse[v], v == 0 ? 1.0f : float(1.0 / n)) << v;
        EXPECT_NEAR(glide_coefficient[v], v == 0 ? 0.0 : std::exp(-6.91 / n), 1e-7) << v;
        EXPECT_NEAR(glide_sample_coefficient[v], v == 0 ? 0.0 : std::exp(-6.91 / (48.0 * n)), 1e-7) << v;
    }
    // Literal values on both sides of each joint, so an error in glide_g itself would show up too.
    struct Row { int v; float blocks; };
    for (const Row r : {Row{0, 0.0f}, {1, 3.1496063f}, {31, 97.637795f}, {32, 101.1811f}, {63, 247.6378f},
                        {64, 253.937f}, {95, 498.0315f}, {96, 606.2992f}, {127, 5000.0f}})
        EXPECT_NEAR(glide_blocks[r.v], r.blocks, 1e-3) << r.v;
    EXPECT_FLOAT_EQ(glide_blocks[32], 12850.0f / 127.0f);
    EXPECT_EQ(glide_blocks[127], 5000.0f);
    EXPECT_TRUE(non_decreasing(glide_blocks));
    // Guards repeat the last entry.
    EXPECT_EQ(glide_blocks[128], glide_blocks[127]);
    EXPECT_EQ(glide_inverse[128], glide_inverse[127]);
    EXPECT_EQ(glide_coefficient[128], glide_coefficient[127]);
    EXPECT_EQ(glide_sample_coefficient[128], glide_sample_coefficient[127]);
    // Interpolated at 127 * 0.5 = 63.5: a quarter second.
    EXPECT_EQ(int(synth_lerp(glide_blocks, 63.5f)), 250);
}

TEST(Tables, CurvesByFormula)
{
    for (int i = 0; i < 64; ++i)
    {
        // Dividing by 63 puts x = 1 on the last real entry; index 64 is the guard.
        const double x = i / 63.0;
        EXPECT_NEAR(curve_log[i], (1.0 - std::pow(10000.0, -x)) / (1.0 - 1e-4), 1e-7) << i;
        EXPECT_FLOAT_EQ(curve_linear[i], float(x)) << i;
        EXPECT_NEAR(curve_exp[i], (std::pow(10000.0, x) - 1.0) / 9999.0, 1e-7) << i;
    }
    for (const float* t : {curve_log, curve_linear, curve_exp, curve_sigmoid, curve_inverse_sigmoid})
    {
        EXPECT_EQ(t[0], 0.0f);
        EXPECT_EQ(t[63], 1.0f);
        EXPECT_EQ(t[64], 1.0f);
    }
}

TEST(Tables, SigmoidCurvesPassTheirPointsMonotonically)
{
    // Every eighth entry, except that the last point sits at 63 because 64 is the guard.
    const int at[9] = {0, 8, 16, 24, 32, 40, 48, 56, 63};
    const float sigmoid[9] = {0.0f, 0.0019f, 0.0159f, 0.1198f, 0.5332f, 0.9056f, 0.9877f, 0.9985f, 1.0f};
    const float inverse[9] = {0.0f, 0.3772f, 0.4847f, 0.4996f, 0.5f, 0.5008f, 0.5209f, 0.6512f, 1.0f};
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_EQ(curve_sigmoid[at[k]], sigmoid[k]) << at[k];
        EXPECT_EQ(curve_inverse_sigmoid[at[k]], inverse[k]) << at[k];
    }
    EXPECT_TRUE(non_decreasing(curve_sigmoid));
    EXPECT_TRUE(non_decreasing(curve_inverse_sigmoid));
    // Sigmoid: flat ends, steep middle; inverse: the opposite.
    EXPECT_LT(curve_sigmoid[4] - curve_sigmoid[3], 0.001f);
    EXPECT_GT(curve_sigmoid[32] - curve_sigmoid[31], 0.05f);
    EXPECT_GT(curve_inverse_sigmoid[1] - curve_inverse_sigmoid[0], 0.04f);
    EXPECT_LT(curve_inverse_sigmoid[32] - curve_inverse_sigmoid[31], 0.0001f);
    // Close to a logistic of slope 16.73 rescaled to 0..1.
    auto logistic = [](double x) { return 1.0 / (1.0 + std::exp(-16.73 * (x - 0.5))); };
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(curve_sigmoid[i], (logistic(i / 63.0) - logistic(0)) / (logistic(1) - logistic(0)), 5e-4) << i;
}

TEST(Tables, LfoRates)
{
    for (int i = 0; i <= 256; ++i)
    {
        // A 32-bit phase that wraps once per cycle and advances 1000 times a second needs 2^32 /
        // 1000 * f per step. At i = 0, f is 1/15 Hz and the step is 286331.15, cut to 286331.
        const double f = std::pow(2250.0, i / 256.0) / 15.0;
        EXPECT_EQ(lfo_rate_increment[i], uint32_t(std::floor(4294967296.0 / 1000.0 * f))) << i;
        // The exponent runs from -1 to 0, so the rate climbs from 1/86400 Hz to 1 Hz.
        const double slow = std::pow(86400.0, (i - 256) / 256.0);
        EXPECT_EQ(slow_lfo_rate_increment[i], uint32_t(std::floor(4294967296.0 / 1000.0 * slow))) << i;
    }
    EXPECT_EQ(lfo_rate_increment[0], 286331u);         // 1/15 Hz
    EXPECT_EQ(lfo_rate_increment[256], 644245094u);    // 150 Hz
    EXPECT_EQ(slow_lfo_rate_increment[0], 49u);        // one cycle a day
    EXPECT_EQ(slow_lfo_rate_increment[256], 4294967u); // one a second
    const uint32_t ticks[14] = {384, 288, 192, 96, 48, 32, 24, 16, 12, 8, 6, 4, 3, 2};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(sync_division_ticks[i], ticks[i]);
}

TEST(Tables, EnvelopeRatesPassTheirDurationsAndSteepenSteadily)
{
    // One duration for every 16th entry; the table holds reciprocals, so 2 becomes the rate 0.5.
    const double durations[17] = {2,     5.787, 14.17, 30.73, 60.75, 111.7, 193.6, 319.8, 507.2,
                                  777.2, 1156,  1676,  2375,  3299,  4502,  6045,  8000};
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(envelope_rate[16 * k], float(1.0 / durations[k])) << 16 * k;
    EXPECT_EQ(envelope_rate[0], 0.5f);
    EXPECT_EQ(envelope_rate[257], envelope_rate[256]);
    // Durations rise, and rise faster and faster.
    for (int i = 1; i <= 256; ++i)
        EXPECT_LT(envelope_rate[i], envelope_rate[i - 1]) << i;
    for (int i = 2; i <= 256; ++i)
    {
        // The growth per entry must itself grow: it averages about 0.24 between the first two
        // points and about 122 between the last two.
        const double d0 = 1.0 / envelope_rate[i - 2], d1 = 1.0 / envelope_rate[i - 1], d2 = 1.0 / envelope_rate[i];
        EXPECT_GT(d2 - d1, d1 - d0) << i;
    }
}

TEST(Tables, EnvelopeShapes)
{
    for (int i = 0; i <= 256; ++i)
    {
        // At the midpoint x = 0.5 the log shape gives 0.1, because 0.5 to the power log2(10) is
        // 1/10, and the exp shape about 0.88.
        const double x = i / 256.0;
        EXPECT_EQ(envelope_shape_linear[i], float(x)) << i;
        EXPECT_NEAR(envelope_shape_log[i], std::pow(x, std::log2(10.0)), 1e-7) << i;
        EXPECT_NEAR(envelope_shape_exp[i], (1.0 - std::exp(-4.0 * x)) / (1.0 - std::exp(-4.0)), 1e-7) << i;
    }
    for (const float* t : {envelope_shape_linear, envelope_shape_log, envelope_shape_exp})
    {
        EXPECT_EQ(t[0], 0.0f);
        EXPECT_EQ(t[256], 1.0f);
        EXPECT_EQ(t[257], 1.0f);
    }
}

TEST(Tables, Sines)
{
    for (int i = 0; i <= 128; ++i)
        EXPECT_NEAR(sine_table_128[i], std::sin(2.0 * pi * i / 128.0), 1e-7) << i;
    // The quarter points must be exact, although std::sin of a rounded multiple of pi does not
    // return a true zero.
    EXPECT_EQ(sine_table_128[0], 0.0f);
    EXPECT_EQ(sine_table_128[32], 1.0f);
    EXPECT_EQ(sine_table_128[64], 0.0f);
    EXPECT_EQ(sine_table_128[96], -1.0f);
    EXPECT_EQ(sine_table_128[128], 0.0f);

    // Two entries past the full cycle of 1024 continue into the next one.
    for (int i = 0; i < 1026; ++i)
        EXPECT_EQ(lfo_sine[i], int16_t(std::lround(32767.0 * std::sin(2.0 * pi * i / 1024.0)))) << i;
    EXPECT_EQ(lfo_sine[256], 32767);
    EXPECT_EQ(lfo_sine[768], -32767);
}

TEST(Tables, LfoSharpIsTheSeventhPowerOfARamp)
{
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(lfo_sharp[i], int16_t(std::lround(32767.0 * std::pow((i - 512) / 512.0, 7)))) << i;
    EXPECT_EQ(lfo_sharp[0], -32767);
    EXPECT_EQ(lfo_sharp[512], 0);
    // Halfway up the positive side the ramp is 0.5, and 32767 / 128 rounds to 256.
    EXPECT_EQ(lfo_sharp[768], 256);
    EXPECT_EQ(lfo_sharp[1024], lfo_sharp[1023]);
}

TEST(Tables, LfoFoldPassesItsPointsAndIsOdd)
{
    // Points of the upper half, 32 entries apart from the centre at 512. The last one falls on the
    // guard at 1024.
    const int16_t rows[17] = {0,     25803, 844,   -18735, 5292,  23420, 12652, 8177, 20079,
                              27100, 25697, 26168, 29274,  30981, 31417, 32025, 32746};
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(lfo_fold[512 + 32 * k], rows[k]) << 512 + 32 * k;
    EXPECT_EQ(lfo_fold[0], -32767);
    EXPECT_EQ(lfo_fold[1024], lfo_fold[1023]);
    // Entry 0 is left out because its mirror would be the guard; its value is checked on its own
    // above.
    for (int k = 1; k < 512; ++k)
        ASSERT_EQ(lfo_fold[512 - k], -lfo_fold[512 + k]) << k;
    // The stated extrema: first maximum 25803 at 544, first minimum -18986 at 605.
    int lowest = 512;
    // The strict comparison keeps the first index if the lowest value occurs more than once.
    for (int i = 512; i < 1024; ++i)
        if (lfo_fold[i] < lfo_fold[lowest])
            lowest = i;
    EXPECT_EQ(lowest, 605);
    EXPECT_EQ(lfo_fold[605], -18986);
    // The range stops at 576 because later folds rise higher, such as 27100 at 800.
    for (int i = 512; i <= 576; ++i)
        EXPECT_LE(lfo_fold[i], 25803) << i;
    EXPECT_LT(lfo_fold[543], 25803);
    EXPECT_LT(lfo_fold[545], 25803);
    // Smooth: no jumps between neighbours beyond the steepest rise at the centre.
    for (int i = 2; i < 1024; ++i)
        EXPECT_LE(std::abs(lfo_fold[i] - lfo_fold[i - 1]), 1300) << i;
}
