/*
 * Drives the FM operator through a test rig and measures what comes out: frequency, RMS level,
 * duty cycle, sideband amplitude and finiteness. A test sets parameter bytes on a rig, feeds a
 * modulator as a function of the sample index, and discards the start of the output so that
 * settling does not colour the measurement. Expected levels come from a sine passed through the
 * same soft clipper. A rig keeps its state from one run to the next, so where a test calls run
 * repeatedly, the order of those calls is part of the test.
 */
#include "engine/fx/fm_operator.h"

#include "tests/support/fx_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int fm_kind = synth_fx_kind_fm_operator;
using fm = synth_dsp_fx_fm_operator;

// An operator whose level follows the patch expression at full scale.
FxRig operator_rig(float note, uint8_t waveform = 0)
{
    FxRig r(fm_kind, note);
    r.params[fm::waveform] = waveform;
    // Without this the level stays at zero and every measurement would be of silence, as the first
    // half of ExpressionSetsTheLevel shows.
    r.expressions[1] = 1.0f;
    return r;
}

// The operator's sine comes out through the soft clipper.
double clipped_sine_rms()
{
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i)
    {
        // The 1000 points cover exactly one cycle, so the mean square is not skewed by a partial
        // period.
        const double y = synth_dsp_soft_clip(float(std::sin(2.0 * M_PI * i / 1000.0)));
        sum += y * y;
    }
    return std::sqrt(sum / 1000.0);
}

std::function<float(size_t)> constant(float v)
{
    return [v](size_t) { return v; };
}

} // namespace

TEST(FmOperator, DampingCurveHoldsItsRows)
{
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(synth_dsp_fm_damping_curve[i], (std::pow(10000.0, i / 63.0) - 1.0) / 9999.0, 1e-6) << i;
    // The rows run from 0 at i = 0 to 1 at i = 63, and the entry after them repeats the last one;
    // both ends must be exact, not merely near.
    EXPECT_EQ(synth_dsp_fm_damping_curve[63], 1.0f);
    EXPECT_EQ(synth_dsp_fm_damping_curve[64], 1.0f);
}

TEST(FmOperator, PlaysAtTheTunedPitchAtEveryOversampling)
{
    for (uint8_t oversampling : {0, 1, 2})
        for (float note : {45.0f, 69.0f, 93.5f})
        {
            FxRig r = operator_rig(note);
            r.params[fm::modulation_index] = 0;
            r.params[fm::oversampling] = oversampling;
            const std::vector<float> y = r.run(48000, nullptr);
            const double error = signal_measure::cents(signal_measure::frequency(y, 4800), signal_measure::note_hz(note));
            EXPECT_LT(std::fabs(error), 1.0) << int(oversampling) << " " << note;
            // The level has to match at each oversampling setting too, not just the pitch.
            EXPECT_NEAR(signal_measure::rms(y, 4800), clipped_sine_rms(), 0.01) << int(oversampling) << " " << note;
        }
    // Oversampled, a low pitch runs the core at pitch 1 at the higher rate,
    // never below.
    FxRig low = operator_rig(10.0f);
    low.params[fm::modulation_index] = 0;
    low.params[fm::oversampling] = 1;
    const std::vector<float> y = low.run(4 * 48000, nullptr);
    // One doubling of the rate lowers the core's pitch by 12: 10 - 12 = -2, which is held at 1.
    // Played at twice the rate, that sounds an octave above pitch 1.
    EXPECT_NEAR(signal_measure::frequency(y, 48000), 2.0 * signal_measure::note_hz(1.0), 0.01 * signal_measure::note_hz(1.0));
}

TEST(FmOperator, Waveform127IsAOnePercentPulse)
{
    FxRig r = operator_rig(45.0f, 127);
    const std::vector<float> y = r.run(48000, nullptr);
    size_t low = 0, high = 0;
    for (size_t n = 4800; n < y.size(); ++n)
        (y[n] < 0.0f ? low : high) += 1;
    // Taking the shorter side makes the check independent of the pulse's polarity. At note 45 a
    // cycle is about 436 samples, so 1 % is only some 4 of them.
    const double narrow = double(std::min(low, high)) / double(low + high);
    EXPECT_NEAR(narrow, 0.01, 0.002);
}

TEST(FmOperator, WithoutIndexTheBusDoesNotMatter)
{
    for (uint8_t damping : {0, 127})
    {
        // Index 0, or full damping at pitch 127 (index scale 0).
        FxRig a = operator_rig(damping ? 127.0f : 60.0f, 40);
        FxRig b = operator_rig(damping ? 127.0f : 60.0f, 40);
        for (FxRig* r : {&a, &b})
        {
            // With damping 127 the index is at its maximum, so damping alone must remove the
            // modulation; with damping 0 the index does it.
            r->params[fm::modulation_index] = damping ? 127 : 0;
            r->params[fm::damping] = damping;
        }
        // Alike until the damping has settled, then with different buses.
        a.run(9600, nullptr);
        b.run(9600, nullptr);
        const std::vector<float> ya = a.run(4800, nullptr);
        const std::vector<float> yb = b.run(4800, [](size_t n) { return std::sin(0.01f * float(n)); });
        for (size_t n = 0; n < ya.size(); ++n)
            ASSERT_NEAR(ya[n], yb[n], 1e-4f) << int(damping) << " " << n;
    }
}

TEST(FmOperator, ThroughZeroRunsBackwardsOtherwiseCrawls)
{
    // index 0.5 x modulator -4 + 1 = -1: the increment is the note's, negated.
    const double hz = signal_measure::note_hz(69.0);
    for (uint8_t through : {0, 1})
    {
        FxRig r = operator_rig(69.0f);
        r.params[fm::scale] = 0;
        r.params[fm::through_zero] = through;
        const std::vector<float> y = r.run(48000, constant(-4.0f));
        // Without through-zero the negative increment is held at 0.001 cycles per sample, which is
        // 48 Hz at 48000 samples per second.
        const double expected = through ? hz : 0.001 * 48000.0;
        EXPECT_NEAR(signal_measure::frequency(y, 9600), expected, 0.01 * expected) << int(through);
    }
}

TEST(FmOperator, ZeroIncrementAndBrokenInputsKeepItSounding)
{
    // index 0.5 x -2 + 1 = 0: the instantaneous increment is exactly 0.
    for (uint8_t waveform : {0, 30, 64, 100, 127})
    {
        FxRig r = operator_rig(69.0f, waveform);
        r.params[fm::scale] = 0;
        const std::vector<float> stuck = r.run(9600, constant(-2.0f));
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> wild = r.run(4800, [inf](size_t n) {
            return n % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : (n % 3 == 1 ? inf : -1e30f);
        });
        // The same rig carries on after the broken input, so a NaN kept in its phase would surface
        // here. A zero modulator gives 0.5 x 0 + 1 = 1, the note's own pitch.
        const std::vector<float> y = r.run(48000, constant(0.0f));
        for (const auto* v : {&stuck, &wild, &y})
            for (float s : *v)
                ASSERT_TRUE(std::isfinite(s)) << int(waveform);
        EXPECT_LT(std::fabs(signal_measure::cents(signal_measure::frequency(y, 9600), signal_measure::note_hz(69.0))), 2.0)
            << int(waveform);
    }
}

TEST(FmOperator, ExpressionSetsTheLevel)
{
    // Nothing maps the operator or the patch expression: it falls silent.
    FxRig silent(fm_kind, 60.0f);
    const std::vector<float> quiet = silent.run(9600, nullptr);
    EXPECT_EQ(signal_measure::rms(quiet, 4800), 0.0);

    // A mapping onto the operator's own output wins over the patch expression.
    FxRig r = operator_rig(60.0f);
    r.slots.module[7] = r.ctx.module_id;
    r.slots.saved[7] = fm::expression_output;
    r.slots.value[7] = 0.5f;
    const std::vector<float> y = r.run(9600, nullptr);
    EXPECT_NEAR(signal_measure::rms(y, 4800), 0.5 * clipped_sine_rms(), 0.01);
}

TEST(FmOperator, ModulationAddsSidebands)
{
    // A sine modulator a fifth up at index 1 puts energy at f +- fm.
    const double hz = signal_measure::note_hz(60.0), mod_hz = hz * 1.5;
    FxRig r = operator_rig(60.0f);
    r.params[fm::modulation_index] = 127;
    r.params[fm::scale] = 0;
    const std::vector<float> y =
        r.run(48000, [mod_hz](size_t n) { return float(std::sin(2.0 * M_PI * mod_hz * double(n) / 48000.0)); });
    const double carrier = signal_measure::amplitude(y, 4800, hz);
    // The upper sideband lies at 2.5 times the carrier, between its harmonics, so the soft
    // clipper's distortion of a plain sine cannot pass for modulation.
    const double upper = signal_measure::amplitude(y, 4800, hz + mod_hz);
    EXPECT_GT(upper, 0.1 * carrier);
    EXPECT_LT(carrier, 0.99);
}
