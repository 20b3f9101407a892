#include "engine/osc/macro_noise.h"
#include "engine/osc/osc_frame.h"

#include "engine/random.h"
#include "macro_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace macro_measure;

using signal_measure::pi;

// Mean power in a band of frequencies, sampled every `step` Hz.
double band_power(const std::vector<float>& y, double from, double to, double step)
{
    double sum = 0.0;
    int n = 0;
    for (double f = from; f <= to; f += step, ++n)
        sum += std::pow(amplitude(y, settled, f), 2.0);
    return sum / n;
}

} // namespace

TEST(MacroNoiseTables, RulesAndRows)
{
    for (int i = 0; i <= 128; ++i)
    {
        const double hz = note_hz(i);
        const double c = std::min(65535.0, std::max(0.0, std::round(65536.0 * std::cos(2.0 * pi * hz / 48000.0))));
        EXPECT_NEAR(vemla_resonator_coefficients[i], c, 1.0) << i;
        const double g = std::min(256.0, std::max(1.0, std::floor(128.0 * std::exp2((i - 69) / 8.0))));
        EXPECT_NEAR(vemla_resonator_gains[i], g, 1.0) << i;
    }
    EXPECT_EQ(vemla_resonator_coefficients[127], 0);
    EXPECT_EQ(vemla_resonator_gains[77], 256);
    for (int i = 0; i <= 256; ++i)
        EXPECT_EQ(vemla_clou_rates[i], std::lround(2048.0 * std::exp2(i / 64.0))) << i;
    for (int i = 0; i < 520; ++i)
    {
        const double s = i < 256 ? std::sin(pi * i / 256.0) : 0.0;
        EXPECT_NEAR(vemla_clou_envelope[i], 32767.0 * s * s, 0.501) << i;
    }
    // The gain table passes every row and falls smoothly.
    for (const vemla_table_row_t& r : vemla_nois_gain_rows)
        EXPECT_EQ(vemla_nois_gain_table[r.index], r.value) << r.index;
    for (int i = 0; i < 256; ++i)
        EXPECT_GE(vemla_nois_gain_table[i], vemla_nois_gain_table[i + 1]) << i;
}

TEST(MacroNoise, WhiteNoiseIgnoresEveryByte)
{
    // A fixed seed: the mean of 19,200 uniform samples strays past the
    // tolerance now and then for an unlucky system seed.
    synth_random_seed(20261217);
    for (uint8_t b : {0, 64, 127, 255})
    {
        MacroRig r(synth_osc_kind_noise, 60.0f, {b, b, b});
        r.params[1] = r.params[2] = r.params[3] = b;
        const std::vector<float> y = r.render(400);
        double mean = 0.0, power = 0.0;
        for (float v : y)
        {
            ASSERT_GE(v, -1.0f);
            ASSERT_LT(v, 1.0f);
            mean += v;
            power += double(v) * v;
        }
        EXPECT_NEAR(mean / y.size(), 0.0, 0.01);
        EXPECT_NEAR(power / y.size(), 1.0 / 3.0, 0.01); // uniform
    }
}

TEST(MacroNois, ModeTiltsTheSpectrum)
{
    // Low-pass at mode 0, high-pass at 127, around the note's cutoff.
    const double f = note_hz(84.0);
    const std::vector<float> low = render_osc(synth_osc_kind_vemla_nois, 84.0f, {40, 0}, 800);
    const std::vector<float> high = render_osc(synth_osc_kind_vemla_nois, 84.0f, {40, 127}, 800);
    const double low_tilt = band_power(low, f / 8, f / 4, 25.0) / band_power(low, 4 * f, 7 * f, 200.0);
    const double high_tilt = band_power(high, f / 8, f / 4, 25.0) / band_power(high, 4 * f, 7 * f, 200.0);
    EXPECT_GT(low_tilt, 100.0);
    EXPECT_LT(high_tilt, 0.05);
}

TEST(MacroTwnq, ResonatesAtTheNote)
{
    const double f = note_hz(69.0);
    const std::vector<float> y = render_osc(synth_osc_kind_vemla_twnq, 69.0f, {127, 64}, 1200);
    EXPECT_GT(band_power(y, f - 10, f + 10, 5.0), 30.0 * band_power(y, 2 * f, 3 * f, 20.0));
}

TEST(MacroClkn, SequenceRepeatsAndTheTriggerChangesIt)
{
    // Cycle length 127: the same values every cycle.
    MacroRig r(synth_osc_kind_vemla_clkn, 60.0f, {127, 0, 1});
    const std::vector<float> y = r.render(600);
    // Quantization 0: two levels.
    std::vector<float> levels;
    for (size_t i = settled; i < y.size(); ++i)
        if (std::find(levels.begin(), levels.end(), y[i]) == levels.end())
            levels.push_back(y[i]);
    EXPECT_EQ(levels.size(), 2u);
    // The sequence repeats: the signal equals itself one cycle later, for
    // some cycle length well below the rendered span.
    MacroRig a(synth_osc_kind_vemla_clkn, 60.0f, {127, 127, 1});
    const std::vector<float> ya = a.render(1000);
    size_t period = 0;
    for (size_t lag = 48; lag < 20000 && period == 0; ++lag)
    {
        bool same = true;
        for (size_t i = settled; i < settled + 4000 && same; ++i)
            same = ya[i] == ya[i + lag];
        if (same)
            period = lag;
    }
    EXPECT_GT(period, 0u);
    // A trigger draws a new seed: the sequence changes.
    MacroRig c(synth_osc_kind_vemla_clkn, 60.0f, {127, 127, 1});
    EXPECT_EQ(c.render(1000), ya);
    a.ctx.onset = 1;
    EXPECT_NE(a.render(200), c.render(200));
}

TEST(MacroClou, GrainsPlayTheNoteWithoutRandomization)
{
    // Density 0: grains of 1024 samples, some twenty cycles of the note.
    const double f = note_hz(84.0);
    const std::vector<float> y = render_osc(synth_osc_kind_vemla_clou, 84.0f, {0, 0}, 2000);
    EXPECT_GT(band_power(y, f - 5, f + 5, 5.0), 20.0 * band_power(y, 1.4 * f, 1.6 * f, 20.0));
}

TEST(MacroPrtc, ParticlesRingAboveTheNoteEvenAtDensityZero)
{
    const std::vector<float> sparse = render_osc(synth_osc_kind_vemla_prtc, 48.0f, {0, 64}, 10000);
    EXPECT_GT(signal_measure::rms(sparse), 1e-4);
    const std::vector<float> dense = render_osc(synth_osc_kind_vemla_prtc, 48.0f, {127, 0}, 2400);
    // Without randomization the resonators sit an octave, 15.1 and 19
    // semitones above the note. They are broad (the particles are short)
    // and ring down to DC, but the sound is strongest around them and
    // falls away steeply above.
    const double at = band_power(dense, note_hz(56.0), note_hz(68.0), 3.0);
    EXPECT_GT(at, 1.5 * band_power(dense, note_hz(30.0), note_hz(42.0), 1.0));
    EXPECT_GT(at, 20.0 * band_power(dense, note_hz(80.0), note_hz(90.0), 20.0));
}

TEST(MacroQpsk, PreambleThenData)
{
    // After a trigger both renders play the preamble alike; then the data
    // of the modulation control sets them apart, from the 64th symbol on.
    MacroRig a(synth_osc_kind_vemla_qpsk, 72.0f, {64, 0, 1}), b(synth_osc_kind_vemla_qpsk, 72.0f, {64, 127, 1});
    std::vector<float> ya, yb;
    for (int k = 0; k < 300; ++k) // settle the controls
    {
        a.block(ya);
        b.block(yb);
    }
    a.ctx.onset = b.ctx.onset = 1;
    ya.clear();
    yb.clear();
    for (int k = 0; k < 800; ++k)
    {
        a.block(ya);
        b.block(yb);
    }
    // The symbols run 28 semitones below the note at baud rate 64. The
    // trigger clears the old frame's byte, so the preamble is alike from
    // its first symbol.
    const double symbol_samples = 48000.0 / note_hz(72.0 - 28.0);
    size_t first = 0;
    while (first < ya.size() && ya[first] == yb[first])
        ++first;
    EXPECT_NEAR(double(first) / symbol_samples, 64.0, 1.0);
    for (float v : yb)
        ASSERT_LE(std::fabs(v), 1.0f);
}

TEST(MacroToy, ClockRateSetsTheHold)
{
    // Clock 0 holds each value for 512 quarter steps: 128 samples.
    const std::vector<float> y = render_osc(synth_osc_kind_vemla_toy, 30.0f, {0, 0}, 600);
    std::vector<int> runs;
    int run = 1;
    for (size_t i = settled + 1; i < y.size(); ++i)
    {
        if (y[i] == y[i - 1])
            ++run;
        else
        {
            runs.push_back(run);
            run = 1;
        }
    }
    ASSERT_GT(runs.size(), 10u);
    std::sort(runs.begin(), runs.end());
    EXPECT_NEAR(runs[runs.size() / 2], 127, 1);
    // Clock 127 takes a value every quarter step: the sawtooth at the note.
    const double f = note_hz(50.0);
    const std::vector<float> fine = render_osc(synth_osc_kind_vemla_toy, 50.0f, {127, 0});
    EXPECT_NEAR(amplitude(fine, settled, 2 * f) / amplitude(fine, settled, f), 0.5, 0.05);
}
