/*
 * Checks the comb filter and the filter bank from two sides: their tables and period function
 * directly, and their sound through an FxRig that renders a generated input. A rig test writes its
 * parameter bytes and pitch first, renders afterwards, and then measures pitch, harmonic levels or
 * single samples of the result. Expected values come from formulas, so tables and rendering are
 * held to the same tuning. The glide test also reads the effect's state between blocks.
 */
#include "engine/fx/comb_bank.h"

#include "tests/support/fx_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int comb_kind = synth_fx_kind_comb_filter, bank_kind = synth_fx_kind_filter_bank;

} // namespace

TEST(CombFilter, TablesHoldTheirRows)
{
    for (int k = 0; k < 97; ++k)
    {
        // Row k is the period in samples of pitch 116 + k / 8, scaled by 2^27. Row 0 is about 7.22
        // samples; the 97 rows end at pitch 128, one octave up.
        const double expected = std::floor(48000.0 / signal_measure::note_hz(116.0 + k / 8.0) * 134217728.0);
        EXPECT_NEAR(double(synth_dsp_comb_period[k]), expected, 1.0) << k;
    }
    // Dividing by tanh(2) makes row 0 reach the full -32766. The upper side has one step less, so
    // row 255 stops at 32728.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(synth_dsp_comb_feedback[i], int16_t(std::lround(32766.0 * std::tanh(2.0 * (i - 128) / 128.0) / std::tanh(2.0))))
            << i;
    EXPECT_EQ(synth_dsp_comb_feedback[0], -32766);
    EXPECT_EQ(synth_dsp_comb_feedback[128], 0);
    EXPECT_EQ(synth_dsp_comb_feedback[255], 32728);
    EXPECT_EQ(synth_dsp_comb_feedback[256], synth_dsp_comb_feedback[255]);
    for (int i = 0; i <= 256; i += 64)
        EXPECT_NEAR(synth_dsp_filter_bank_resonance[i], std::pow(10.0, i / 64.0), 1e-5 * std::pow(10.0, i / 64.0));
}

TEST(CombFilter, PeriodFollowsThePitchDownToPitchOne)
{
    for (float pitch : {1.0f, 20.0f, 57.0f, 100.5f, 115.9f, 116.0f, 127.0f})
    {
        const double samples = double(synth_dsp_comb_period_of(pitch)) / 65536.0;
        EXPECT_NEAR(samples, 48000.0 / signal_measure::note_hz(pitch), 0.002 * samples) << pitch;
    }
    // Pitch 1 (8.7 Hz) fits the 8,192-sample ring with room to spare.
    EXPECT_NEAR(double(synth_dsp_comb_period_of(1.0f) >> 16), 5541.0, 2.0);
    // 2^29 is 8,192 samples in 16.16 fixed point; pitch 0 needs about 5,871.
    EXPECT_LE(synth_dsp_comb_period_of(0.0f), 1u << 29);
}

TEST(CombFilter, RingsAtTheTunedPitchAndItsMultiples)
{
    for (float note : {45.0f, 57.0f, 69.3f, 81.0f})
    {
        FxRig r(comb_kind, note);
        r.params[synth_dsp_fx_comb_filter::feedback] = 127;
        r.params[synth_dsp_fx_comb_filter::dry_wet] = 127;
        const std::vector<float> y = r.settled(48000, FxRig::impulse);
        const double f0 = signal_measure::note_hz(note);
        EXPECT_LT(std::fabs(signal_measure::cents(signal_measure::strongest_near(y, 0, f0), f0)), 4.0) << note;
        for (int k = 1; k <= 4; ++k)
        {
            // Positive feedback puts the peaks at whole multiples of f0 and the dips half way
            // between them.
            const double peak = signal_measure::amplitude(y, 0, k * f0);
            const double between = signal_measure::amplitude(y, 0, (k + 0.5) * f0);
            EXPECT_GT(peak, 10.0 * between) << note << " harmonic " << k;
        }
    }
}

TEST(CombFilter, CentreFeedbackGivesOneEchoOfHalfTheInput)
{
    FxRig r(comb_kind, 69.0f);
    r.params[synth_dsp_fx_comb_filter::feedback] = 64;
    r.params[synth_dsp_fx_comb_filter::dry_wet] = 127;
    const std::vector<float> y = r.settled(4800, FxRig::impulse);
    EXPECT_NEAR(y[0], 0.5f, 0.001f);
    // The echo, split over two samples by the fractional delay, one period on.
    const size_t period = size_t(48000.0 / 440.0);
    // 48000 / 440 is 109.09, cut to 109, so about 0.91 of the echo falls on sample 109 and the
    // rest on 110. Only their sum is fixed.
    EXPECT_NEAR(y[period] + y[period + 1], 0.5f, 0.01f);
    // Hardly any second echo.
    EXPECT_LT(std::fabs(y[2 * period] + y[2 * period + 1] + y[2 * period + 2]), 0.01f);
}

TEST(CombFilter, InputBeyondFullScaleWrapsAround)
{
    FxRig r(comb_kind, 69.0f);
    r.params[synth_dsp_fx_comb_filter::dry_wet] = 127;
    // The 48 samples rendered are fewer than the 109 of one period, so no echo of the impulse
    // mixes in.
    const std::vector<float> y = r.settled(48, [](size_t n) { return n == 0 ? 1.5f : 0.0f; });
    EXPECT_NEAR(y[0], -0.25f, 0.001f); // 1.5 x 32767 wraps to -16386
    // Inputs far outside any 32-bit range are still defined, and finite.
    FxRig wild(comb_kind);
    // Converting a float to an integer type that cannot hold it is undefined in C++, so such input
    // has to be reduced before the conversion.
    const std::vector<float> z = wild.run(4800, [](size_t n) { return n % 3 == 0 ? 1e30f : -1e30f; });
    for (float v : z)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(CombFilter, PitchGlidesOverAFewBlocks)
{
    FxRig r(comb_kind, 60.0f);
    r.run(48 * 50, nullptr);
    auto* comb = reinterpret_cast<synth_dsp_fx_comb_filter*>(r.fx);
    EXPECT_NEAR(comb->pitch_glide, 60.0f, 1e-4f);
    // All sources move together, so the test does not depend on which one the effect selects.
    std::fill(std::begin(r.pitch_sources), std::end(r.pitch_sources), 72.0f);
    r.block(nullptr);
    // One block must cover 8 to 10 of the 12 semitones, which leaves between a sixth and a third
    // of the step.
    EXPECT_GT(comb->pitch_glide, 68.0f);
    EXPECT_LT(comb->pitch_glide, 70.0f);
    r.run(48 * 4, nullptr);
    EXPECT_NEAR(comb->pitch_glide, 72.0f, 0.02f);
}

TEST(FilterBank, EachFilterPeaksAtItsTunedPitch)
{
    for (int k = 0; k < 4; ++k)
    {
        FxRig r(bank_kind, 60.0f);
        for (int j = 0; j < 4; ++j)
            r.params[synth_dsp_fx_filter_bank::level_1 + j] = 0;
        r.params[synth_dsp_fx_filter_bank::level_1 + k] = 127;
        // Byte 64 means no shift, so the four filters are expected at pitches 60, 67, 74 and 81.
        r.params[synth_dsp_fx_filter_bank::semitone_1 + k] = uint8_t(64 + 7 * k);
        r.params[synth_dsp_fx_filter_bank::resonance_1 + k] = 64; // Q 1,000
        const std::vector<float> y = r.settled(24000, FxRig::impulse);
        const double expected = signal_measure::note_hz(60.0 + 7 * k);
        EXPECT_LT(std::fabs(signal_measure::cents(signal_measure::frequency(y, 48), expected)), 2.0) << k;
    }
}

TEST(FilterBank, LevelsZeroMuteTheWetSignal)
{
    FxRig r(bank_kind, 60.0f);
    for (int j = 0; j < 4; ++j)
        r.params[synth_dsp_fx_filter_bank::level_1 + j] = 0;
    const std::vector<float> y = r.settled(4800, [](size_t n) { return std::sin(0.05f * float(n)); });
    // The comparison is exact: a level that had only come close to 0 would leave a trace.
    EXPECT_EQ(signal_measure::rms(y), 0.0);
}

TEST(FilterBank, HighestResonanceDrivesTheSoftClipToFullScale)
{
    FxRig r(bank_kind, 60.0f);
    for (int j = 0; j < 4; ++j)
        r.params[synth_dsp_fx_filter_bank::resonance_1 + j] = 127;
    r.params[synth_dsp_fx_filter_bank::level_1] = 127;
    const double hz = signal_measure::note_hz(60.0);
    const std::vector<float> y = r.settled(48000, [hz](size_t n) { return float(std::sin(2.0 * M_PI * hz * n / 48000.0)); });
    float peak = 0.0f;
    for (float v : y)
    {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.99f);
    EXPECT_LE(peak, 1.0f);
}
