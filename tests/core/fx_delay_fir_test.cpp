/*
 * Checks the 2x and 4x resampling filters, the oversampling wrapper built on them, and the delay
 * line. Helper functions run whole signals block by block through one filter state, and impulses
 * bring the taps back out for comparison with the tables and for frequency responses. Sines and
 * constants then measure the same filters in use. The delay line tests need a line attached to its
 * ring before the first block, and rely on that block taking its settings at once while later
 * changes glide.
 */
#include "engine/fx/delay_fir.h"

#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using signal_measure::pi;

// The 48 taps are symmetric and only the first 24 are stored: tap 24 mirrors 23, and tap 47
// mirrors 0. t must lie in 0 through 47.
float full_tap(const float* half, int t)
{
    return t < 24 ? half[t] : half[47 - t];
}

// |H(f)| of 48 taps at rate fs.
double fir_response(const std::vector<double>& taps, double f, double fs)
{
    // Evaluates the Fourier sum at a single frequency, so f need not fall on a grid. The result is
    // not normalised: an up-sampler's taps add up to about its factor, and callers divide by that.
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < taps.size(); ++n)
        sum += taps[n] * std::polar(1.0, -2.0 * pi * f / fs * double(n));
    return std::abs(sum);
}

// Up-samples a 48 kHz signal block by block.
template <class State>
std::vector<float> upsample(const std::vector<float>& in, int factor)
{
    // One state serves the whole signal, so the filter's history carries across block borders. It
    // starts as silence.
    State s{};
    std::vector<float> out(in.size() * size_t(factor));
    // Only whole blocks are processed; the output of an incomplete last block stays 0.
    for (size_t b = 0; b + synth_block_size <= in.size(); b += synth_block_size)
    {
        // Chooses the function by the size of the state type, so the two types must differ in
        // size. factor must match State, since it sizes the output while State sets how much is
        // written.
        if constexpr (sizeof(State) == sizeof(synth_dsp_upsampler_2x_t))
            synth_dsp_resample_fir_2x(&s, in.data() + b, out.data() + b * 2);
        else
            synth_dsp_resample_fir_4x(&s, in.data() + b, out.data() + b * 4);
    }
    return out;
}

// The caller owns the decimator state, so a signal can be continued in a later call.
std::vector<float> decimate(const std::vector<float>& in, int factor, synth_dsp_decimator_t* d)
{
    std::vector<float> out(in.size() / size_t(factor));
    // Each call consumes factor blocks and produces one.
    const size_t step = size_t(synth_block_size * factor);
    for (size_t b = 0; b + step <= in.size(); b += step)
    {
        if (factor == 2)
            synth_dsp_decimate_fir_2x(d, in.data() + b, out.data() + b / 2);
        else
            synth_dsp_decimate_fir_4x(d, in.data() + b, out.data() + b / 4);
    }
    return out;
}

std::vector<float> decimate(const std::vector<float>& in, int factor)
{
    // A fresh state for each call keeps one measurement's history out of the next.
    synth_dsp_decimator_t d{};
    return decimate(in, factor, &d);
}

// The decimator's 48 taps, recovered from impulses at each of the N phases.
std::vector<double> decimator_taps(int factor)
{
    // A decimator outputs one of every factor samples, so a single impulse shows only every
    // factor-th tap. Moving the impulse through all the phases collects the rest.
    std::vector<double> taps(48);
    for (int q = 0; q < factor; ++q)
    {
        std::vector<float> in(size_t(synth_block_size * factor), 0.0f);
        in[size_t(q)] = 1.0f;
        const std::vector<float> out = decimate(in, factor);
        for (int m = 0; m < synth_block_size; ++m)
        {
            // Output m is computed at the last input of its group, which puts the impulse factor -
            // 1 - q taps back from there. At 4x with q = 1, outputs 0, 1 and 2 give taps 2, 6 and
            // 10.
            const int i = factor * m + factor - 1 - q;
            if (i < 48)
                taps[size_t(i)] = out[size_t(m)];
        }
    }
    return taps;
}

// Keeps a delay line together with the ring it works on. The line points into this object's ring,
// so the ring must neither be resized nor outlived by the line.
struct DelayLine
{
    std::vector<float> ring = std::vector<float>(synth_dsp_delay_line_length, 1.0f); // dirty: attach must clear it
    synth_dsp_delay_line_t line{};
    DelayLine() { synth_dsp_delay_line_attach(&line, ring.data()); }

    // Runs `in` (whole blocks) through the line with fixed settings.
    std::vector<float> run(const std::vector<float>& in, float time, float feedback, float damping)
    {
        // The length must be a multiple of the block size, or the last call would run past both
        // buffers.
        std::vector<float> out(in.size());
        for (size_t b = 0; b < in.size(); b += synth_block_size)
            synth_dsp_delay_line_process(&line, in.data() + b, out.data() + b, time, feedback, damping);
        return out;
    }
};

std::vector<float> impulse(size_t n, size_t at = 0)
{
    std::vector<float> y(n, 0.0f);
    y[at] = 1.0f;
    return y;
}

} // namespace

TEST(OversamplingFir, AnImpulseThroughEachUpsamplerReturnsItsTaps)
{
    for (int factor : {2, 4})
    {
        const std::vector<float> in = impulse(2 * synth_block_size);
        const std::vector<float> out = factor == 2 ? upsample<synth_dsp_upsampler_2x_t>(in, 2)
                                                   : upsample<synth_dsp_upsampler_4x_t>(in, 4);
        const float* half = factor == 2 ? synth_dsp_fir_h2 : synth_dsp_fir_h4;
        // Equality is exact because each output is one tap times 1. The up-sampling gain is
        // therefore already part of the taps.
        for (int t = 0; t < 48; ++t)
            EXPECT_EQ(out[size_t(t)], full_tap(half, t)) << factor << "x tap " << t;
        // Past tap 47 the impulse has left the history, so nothing may ring on, in this block or
        // the next.
        for (size_t t = 48; t < out.size(); ++t)
            EXPECT_EQ(out[t], 0.0f) << factor << "x position " << t;
    }
}

TEST(OversamplingFir, AnImpulseThroughEachDecimatorReturnsItsTaps)
{
    for (int factor : {2, 4})
    {
        const std::vector<double> taps = decimator_taps(factor);
        const float* half = factor == 2 ? synth_dsp_fir_d2 : synth_dsp_fir_d4;
        for (int t = 0; t < 48; ++t)
            EXPECT_FLOAT_EQ(float(taps[size_t(t)]), full_tap(half, t)) << factor << "x tap " << t;
    }
    // The loop takes its expected values from the same tables the filters use. These literals also
    // catch a change to the table itself.
    EXPECT_FLOAT_EQ(synth_dsp_fir_d4[0], -0.0001503592939f);
    EXPECT_FLOAT_EQ(synth_dsp_fir_d4[23], 0.1503013521f);
}

TEST(OversamplingFir, UpsamplersPassBandMeasuredOnSines)
{
    struct Case
    {
        int factor;
        double hz, db, tolerance;
    };
    // The pass band of the up-sampled signal, measured at the high rate.
    for (const Case& c : {Case {4, 1000.0, 0.0, 0.02}, Case {4, 10000.0, -0.78, 0.05}, Case {4, 15000.0, -6.86, 0.1},
                          Case {2, 1000.0, 0.0, 0.02}, Case {2, 10000.0, -0.23, 0.05}, Case {2, 15000.0, -8.01, 0.1}})
    {
        // 200 blocks are 9,600 samples, or 0.2 seconds, which holds a whole number of cycles at
        // each of the tested frequencies.
        const std::vector<float> in = signal_measure::sine(size_t(synth_block_size) * 200, c.hz);
        const std::vector<float> out = c.factor == 2 ? upsample<synth_dsp_upsampler_2x_t>(in, 2)
                                                     : upsample<synth_dsp_upsampler_4x_t>(in, 4);
        const double fs = 48000.0 * c.factor;
        // fs / 100 is 10 ms at the raised rate: 960 samples at 2x and 1,920 at 4x, many times the
        // 48 taps.
        const double a = signal_measure::amplitude(out, size_t(fs / 100), c.hz, fs);
        EXPECT_NEAR(signal_measure::db(a), c.db, c.tolerance) << c.factor << "x at " << c.hz;
    }
}

TEST(OversamplingFir, StopBandsFromTheRenderedImpulseResponses)
{
    // The images of the zero insertion lie from 24 kHz up.
    for (int factor : {2, 4})
    {
        const std::vector<float> in = impulse(synth_block_size);
        const std::vector<float> out = factor == 2 ? upsample<synth_dsp_upsampler_2x_t>(in, 2)
                                                   : upsample<synth_dsp_upsampler_4x_t>(in, 4);
        // The output begins with the impulse response itself, so its first 48 samples are the
        // taps.
        const std::vector<double> taps(out.begin(), out.begin() + 48);
        const double fs = 48000.0 * factor;
        double worst = 0.0;
        // Sweeps up to half the raised rate: 48 kHz at 2x and 96 kHz at 4x.
        for (double f = 24000.0; f <= fs / 2; f += 25.0)
            worst = std::max(worst, fir_response(taps, f, fs) / factor);
        EXPECT_LT(signal_measure::db(worst), factor == 4 ? -79.9 : -150.0) << factor;
        // The same levels at 10 kHz as in the sine test, which ties the computed response to the
        // measured one.
        EXPECT_NEAR(signal_measure::db(fir_response(taps, 10000.0, fs) / factor), factor == 4 ? -0.78 : -0.23, 0.02);
    }
    // The 4x decimator shares the up-sampler's shape; the 2x one is its own.
    const std::vector<double> d4 = decimator_taps(4), d2 = decimator_taps(2);
    // No division by the factor here: a decimator's taps already add up to about 1.
    double worst4 = 0.0, worst2 = 0.0;
    for (double f = 24000.0; f <= 96000.0; f += 25.0)
        worst4 = std::max(worst4, fir_response(d4, f, 192000.0));
    for (double f = 24000.0; f <= 48000.0; f += 25.0)
        worst2 = std::max(worst2, fir_response(d2, f, 96000.0));
    EXPECT_LT(signal_measure::db(worst4), -79.9);
    EXPECT_LT(signal_measure::db(worst2), -51.9);
}

TEST(OversamplingFir, DecimatorsPassBandMeasuredOnSines)
{
    struct Case
    {
        int factor;
        double hz, db, tolerance;
    };
    // The 2x decimator stays flat to 18 kHz, where the 2x up-sampler is already down by 8 dB at 15
    // kHz. Its stop band is shallower in return.
    for (const Case& c : {Case {4, 10000.0, -0.78, 0.05}, Case {4, 15000.0, -6.86, 0.1}, Case {2, 1000.0, 0.009, 0.02},
                          Case {2, 18000.0, -0.01, 0.05}, Case {2, 20000.0, -1.87, 0.1}, Case {2, 22000.0, -11.58, 0.2}})
    {
        const double fs = 48000.0 * c.factor;
        // The sine is made at the raised rate, and its length grows with the factor so that 9,600
        // samples remain after decimation.
        const std::vector<float> in = signal_measure::sine(size_t(synth_block_size * c.factor) * 200, c.hz, 1.0, fs);
        const std::vector<float> out = decimate(in, c.factor);
        EXPECT_NEAR(signal_measure::db(signal_measure::amplitude(out, 480, c.hz)), c.db, c.tolerance)
            << c.factor << "x at " << c.hz;
    }
    // Above 24 kHz a sine folds back into the band, weakened by the stop band.
    const std::vector<float> in = signal_measure::sine(size_t(synth_block_size * 2) * 200, 26000.0, 1.0, 96000.0);
    // 48,000 - 26,000 = 22,000 Hz is where the folded tone appears.
    EXPECT_LT(signal_measure::db(signal_measure::amplitude(decimate(in, 2), 480, 22000.0)), -52.0);
}

TEST(OversamplingFir, ConstantOneThroughEachPair)
{
    for (int factor : {2, 4})
    {
        const std::vector<float> in(size_t(synth_block_size) * 4, 1.0f);
        const std::vector<float> up = factor == 2 ? upsample<synth_dsp_upsampler_2x_t>(in, 2)
                                                  : upsample<synth_dsp_upsampler_4x_t>(in, 4);
        const std::vector<float> out = decimate(up, factor);
        // The 2x decimator's gain is slightly above 1: 1.00105 is the 0.009 dB seen at 1 kHz.
        const double expected = factor == 2 ? 1.00105 : 1.0;
        // Skips two blocks while both filters fill. After that the test is per sample, so unequal
        // gain between the interpolated phases would show as ripple.
        for (size_t i = 2 * synth_block_size; i < out.size(); ++i)
            ASSERT_NEAR(out[i], expected, 2e-4) << factor << "x sample " << i;
    }
}

TEST(OversamplingFir, FrameRunsTheStageAtTheSelectedFactorAndKeepsTheOthersHistory)
{
    const std::vector<float> in = signal_measure::sine(size_t(synth_block_size) * 40, 1000.0, 0.5);
    // A stage that counts its calls and passes its first input plus the second.
    auto run = [&](synth_dsp_oversampling_t<2>* os, uint8_t byte, size_t from, size_t blocks, int* calls) {
        std::vector<float> out(blocks * synth_block_size);
        // The second input is a constant, so its share of the sum can be told from the sine. This
        // shows that both inputs are resampled.
        std::vector<float> other(synth_block_size, 0.25f);
        for (size_t b = 0; b < blocks; ++b)
        {
            const float* inputs[2] = {in.data() + (from + b) * synth_block_size, other.data()};
            synth_dsp_oversampled(os, byte, inputs, out.data() + b * synth_block_size, [&](const float* x) {
                ++*calls;
                return x[0] + x[1];
            });
        }
        return out;
    };
    for (uint8_t byte : {0, 1, 2, 3, 200})
    {
        synth_dsp_oversampling_t<2> os{};
        int calls = 0;
        const std::vector<float> out = run(&os, byte, 0, 20, &calls);
        const int factor = synth_dsp_oversampling_factor(byte);
        // The stage runs once for each sample at the raised rate, so the number of calls reveals
        // the factor in use.
        EXPECT_EQ(calls, 20 * synth_block_size * factor) << int(byte);
        // Both filters of a pair are linear phase (23.5 high-rate samples
        // each); the decimator keeps the last of every N samples, so the pair
        // delays by (47 - (N - 1)) / N samples: 23 at 2x, 11 at 4x.
        const double delay = factor == 1 ? 0.0 : (47.0 - (factor - 1)) / factor;
        const double gain = factor == 2 ? 1.00105 : 1.0;
        double worst = 0.0;
        // By sample 200 the start-up of both filters has passed, even at the longest delay of 23
        // samples.
        for (size_t i = 200; i < out.size(); ++i)
        {
            // The expected sine has to be shifted too: 23 samples are almost half of the 48-sample
            // cycle at 1 kHz, so without the shift it would be nearly inverted.
            const double t = double(i) - delay;
            const double expected = gain * (0.5 * std::sin(2.0 * pi * 1000.0 * t / 48000.0) + 0.25);
            worst = std::max(worst, std::fabs(out[i] - expected));
        }
        EXPECT_LT(worst, 2e-3) << int(byte);
    }
    // Switching between factors leaves the other factor's filters as they were.
    synth_dsp_oversampling_t<2> os{};
    int calls = 0;
    run(&os, 1, 0, 5, &calls);
    // A copy taken after the 2x run, to compare with the state once the 4x run has finished.
    const synth_dsp_oversampling_t<2> after2x = os;
    run(&os, 2, 5, 5, &calls);
    EXPECT_EQ(std::memcmp(&os.up2, &after2x.up2, sizeof os.up2), 0);
    EXPECT_EQ(std::memcmp(&os.down2, &after2x.down2, sizeof os.down2), 0);
    // The 4x filters must have changed; otherwise the two equalities above could hold merely
    // because nothing ran.
    EXPECT_NE(std::memcmp(&os.down4, &after2x.down4, sizeof os.down4), 0);
}

TEST(DelayLine, AttachClearsTheRingAndArmsTheLine)
{
    DelayLine d;
    for (float v : d.ring)
        ASSERT_EQ(v, 0.0f);
    // While this is set, the next block takes its time and feedback without gliding. Processing
    // clears it.
    EXPECT_EQ(d.line.first, 1);
    EXPECT_EQ(d.line.write_pos, 0u);
    const std::vector<float> out = d.run(std::vector<float>(synth_block_size * 4, 0.0f), 0.5f, 0.5f, 0.0f);
    EXPECT_EQ(d.line.first, 0);
    // The position counts every sample processed so far: 192 after four blocks.
    EXPECT_EQ(d.line.write_pos, uint64_t(synth_block_size * 4));
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(DelayLine, DelayLengthsAtTheEndsAndBetween)
{
    struct Case
    {
        float time;
        double samples;
    };
    // Time 0 is the one-block floor; 1 and more the whole ring; NaN the floor.
    for (const Case& c : {Case {0.0f, 48.000004}, Case {-3.0f, 48.000004},
                          Case {std::numeric_limits<float>::quiet_NaN(), 48.000004}, Case {0.25f, 12000.0},
                          Case {1.0f, 48000.0}, Case {7.0f, 48000.0}})
    {
        DelayLine d;
        // 1,002 blocks are 48,096 samples, enough for the impulse at 10 to return after the
        // longest delay, at sample 48,010.
        const std::vector<float> out = d.run(impulse(size_t(synth_block_size) * 1002, 10), c.time, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(d.line.delay, float(c.samples)) << c.time;
        // The impulse reappears, split between the two samples around the delay.
        size_t peak = 0;
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] > out[peak])
                peak = i;
        EXPECT_EQ(peak, size_t(10 + std::floor(c.samples))) << c.time;
        // This is a plain sum, not a sum of squares. The two interpolation weights add up to 1,
        // and without feedback there is only one echo, so the total must be 1.
        double energy = 0.0;
        for (float v : out)
        {
            ASSERT_TRUE(std::isfinite(v));
            energy += v;
        }
        EXPECT_NEAR(energy, 1.0, 1e-5) << c.time;
    }
}

TEST(DelayLine, FractionalReadInterpolatesLinearly)
{
    DelayLine d;
    // 100.25 samples: 0.75 of the impulse lands 100 samples later, 0.25 at 101.
    const std::vector<float> out = d.run(impulse(size_t(synth_block_size) * 4, 3), 100.25f / 48000.0f, 0.0f, 0.0f);
    // The impulse sits at sample 3, so the whole delay of 100 puts the larger part at 103.
    EXPECT_NEAR(out[103], 0.75f, 1e-3f);
    EXPECT_NEAR(out[104], 0.25f, 1e-3f);
    EXPECT_EQ(out[102], 0.0f);
    EXPECT_EQ(out[105], 0.0f);
}

TEST(DelayLine, FeedbackIsSquaredAndDampingIsLimited)
{
    {
        // feedback 0.5 -> 0.25 per pass; 0 damping keeps the echoes clean.
        DelayLine d;
        const std::vector<float> out = d.run(impulse(size_t(synth_block_size) * 40, 0), 400.0f / 48000.0f, 0.5f, 0.0f);
        // Feedback acts only when a sample goes round again, so the first echo is at full level:
        // 1, 0.25, 0.0625, 0.015625.
        for (int pass = 1; pass <= 4; ++pass)
            EXPECT_NEAR(out[size_t(400 * pass)], std::pow(0.25, pass - 1), 1e-5) << pass;
    }
    {
        // feedback 1: the loop gain is 1, nothing decays without damping.
        DelayLine d;
        const std::vector<float> out = d.run(impulse(size_t(synth_block_size) * 100, 0), 0.01f, 1.0f, 0.0f);
        // The delay is 480 samples, so this is the ninth echo, after eight trips through the
        // feedback.
        EXPECT_NEAR(out[480 * 9], 1.0f, 1e-5f);
    }
    {
        // damping 1 acts as 0.985: the one-pole's first output is 1 - 0.985.
        DelayLine d;
        const std::vector<float> out = d.run(impulse(size_t(synth_block_size) * 4, 0), 100.0f / 48000.0f, 0.0f, 1.0f);
        EXPECT_NEAR(out[100], 0.015f, 1e-5f);
        // With a silent input the one-pole only decays, by 0.985 for each sample: 0.015 becomes
        // 0.014775.
        EXPECT_NEAR(out[101], 0.015f * 0.985f, 1e-5f);
    }
}

TEST(DelayLine, TimeAndFeedbackGlideWithTheirTimeConstants)
{
    DelayLine d;
    const std::vector<float> silence(synth_block_size, 0.0f);
    std::vector<float> out(synth_block_size);
    // The first block sets the starting point at once: the 48-sample floor and no feedback. Only
    // the calls after it glide.
    synth_dsp_delay_line_process(&d.line, silence.data(), out.data(), 0.0f, 0.0f, 0.0f);
    // A one-second step: after the time constant 1/e of the step is left.
    int samples = 0;
    // Runs until 63.2 % of the step is covered, at a delay of about 30,359 samples.
    while (d.line.delay < 48.0f + (48000.0f - 48.0f) * float(1.0 - std::exp(-1.0)))
    {
        synth_dsp_delay_line_process(&d.line, silence.data(), out.data(), 1.0f, 1.0f, 0.0f);
        samples += synth_block_size;
    }
    // 6,950 samples are about 145 ms. Time is counted in whole blocks, hence the tolerance of one
    // block.
    EXPECT_NEAR(samples, 6950, synth_block_size);
    DelayLine f;
    synth_dsp_delay_line_process(&f.line, silence.data(), out.data(), 0.5f, 0.0f, 0.0f);
    samples = 0;
    // The target is 1, which squaring leaves as it is, so the stored value can be compared
    // directly with the fraction covered.
    while (f.line.feedback < float(1.0 - std::exp(-1.0)))
    {
        synth_dsp_delay_line_process(&f.line, silence.data(), out.data(), 0.5f, 1.0f, 0.0f);
        samples += synth_block_size;
    }
    // Feedback settles ten times as fast as the delay time.
    EXPECT_NEAR(samples, 695, synth_block_size);
}

TEST(DelayLine, InPlaceAndBoundedUnderFullFeedbackAndNoise)
{
    DelayLine d;
    uint32_t seed = 1;
    std::vector<float> buf(synth_block_size);
    float peak = 0.0f;
    for (int b = 0; b < 3000; ++b)
    {
        for (float& v : buf)
        {
            // Unsigned arithmetic wraps by definition, so the noise is the same on every run.
            seed = seed * 1664525u + 1013904223u;
            // The noise lasts 240 samples, less than the shortest delay of 480, so it has ended
            // before its first echo returns. Input and echo never add up, which is what lets the
            // peak stay within 1.
            v = b < 5 ? float(int32_t(seed)) / 2147483648.0f : 0.0f;
        }
        // In place, full feedback, damping, a time that keeps moving.
        synth_dsp_delay_line_process(&d.line, buf.data(), buf.data(), 0.01f + 0.005f * float(b % 7), 1.0f, 0.3f);
        for (float v : buf)
        {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
    }
    // Every ring sample is an interpolation of earlier ones times at most 1.
    EXPECT_LE(peak, 1.0f);
    // Guards against passing on silence, which would also meet the upper bound.
    EXPECT_GT(peak, 0.1f);
}
