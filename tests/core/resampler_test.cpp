#include "engine/resampler.h"

#include "signal_measure.h"

#include <gtest/gtest.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

using signal_measure::pi;

std::vector<float> sine(double frequency, double rate, double amplitude, size_t frames, size_t start = 0)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(2.0 * pi * frequency * double(start + i) / rate));
    return out;
}

struct Tone
{
    double frequency = 0.0;
    double rms = 0.0;
};

// Frequency from the upward zero crossings after `skip` samples, and the RMS
// over the whole periods between the first and the last of them.
Tone measure(const std::vector<float>& x, double rate, size_t skip)
{
    std::vector<double> crossings;
    for (size_t i = std::max<size_t>(skip, 1); i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back(double(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (crossings.size() < 2)
        return {};
    const double span = crossings.back() - crossings.front();
    double sum = 0.0;
    const size_t from = size_t(std::ceil(crossings.front())), to = size_t(crossings.back());
    for (size_t i = from; i <= to; ++i)
        sum += double(x[i]) * x[i];
    return {double(crossings.size() - 1) * rate / span, std::sqrt(sum / double(to - from + 1))};
}

// The first channel of a sine at `frequency` converted in blocks of `block`,
// by the resampler or by libsamplerate's medium-quality sinc converter.
std::vector<float> convertSine(bool reference, double rateIn, double rateOut, size_t block, double frequency,
                               double seconds)
{
    const size_t frames = size_t(rateIn * seconds) / block * block;
    const auto x = sine(frequency, rateIn, 0.5, frames);
    std::vector<float> y;
    if (!reference)
    {
        PPEResampler r;
        r.setRates(rateIn, rateOut, block);
        for (size_t at = 0; at < frames; at += block)
        {
            const size_t n = r.process(x.data() + at, x.data() + at, block);
            y.insert(y.end(), r.leftOutput(), r.leftOutput() + n);
        }
        return y;
    }
    int error = 0;
    SRC_STATE* state = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
    std::vector<float> out(size_t(std::ceil(double(block) * rateOut / rateIn)) + 16);
    for (size_t at = 0; at < frames;)
    {
        SRC_DATA data {};
        data.data_in = x.data() + at;
        data.input_frames = long(block);
        data.data_out = out.data();
        data.output_frames = long(out.size());
        data.src_ratio = rateOut / rateIn;
        if (src_process(state, &data) != 0)
            break;
        y.insert(y.end(), out.begin(), out.begin() + data.output_frames_gen);
        at += size_t(data.input_frames_used);
    }
    src_delete(state);
    return y;
}

struct Response
{
    double gainDb;     // of the tone itself, where it lies below the output's Nyquist frequency
    double unwantedDb; // everything else (aliases, images, rounding), relative to the tone's input level
    double peakUnwantedDb; // its largest sample (a gap or a skip), relative to the tone's input peak
};

// Least-squares fit of the tone at its known frequency past the start-up;
// what the fit leaves is unwanted.
Response respond(const std::vector<float>& y, double rate, double frequency)
{
    const size_t from = size_t(rate * 0.05), to = y.size() - 8;
    const bool passes = frequency < rate / 2;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i)
    {
        const double s = std::sin(2.0 * pi * frequency * double(i) / rate), c = std::cos(2.0 * pi * frequency * double(i) / rate);
        ss += s * s, cc += c * c, sc += s * c, ys += y[i] * s, yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = passes ? (ys * cc - yc * sc) / det : 0.0, b = passes ? (yc * ss - ys * sc) / det : 0.0;
    double residual = 0.0, peak = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double e = y[i] - a * std::sin(2.0 * pi * frequency * double(i) / rate) - b * std::cos(2.0 * pi * frequency * double(i) / rate);
        residual += e * e;
        peak = std::max(peak, std::fabs(e));
    }
    residual = std::sqrt(residual / double(to - from));
    return {20.0 * std::log10(std::hypot(a, b) / 0.5 + 1e-30), 20.0 * std::log10(residual / (0.5 / std::sqrt(2.0)) + 1e-30),
            20.0 * std::log10(peak / 0.5 + 1e-30)};
}

} // namespace

// Against libsamplerate's medium-quality sinc converter, tone by tone over
// the whole input band: no more aliasing or imaging anywhere (the worst case
// across the band at most the reference's, and below -120 dB), every alias
// of a tone beyond the output's Nyquist frequency at most the reference's
// (or below -125 dB), and a passband flat to 0.01 dB and at least as wide
// (as much gain wherever the reference is within 6 dB).
TEST(ResamplerQuality, StopBandAndPassbandAtLeastTheReference)
{
    struct Case
    {
        double rateIn, rateOut;
        size_t block;
    };
    for (const Case& c : {Case {48000, 44100, 48}, Case {44100, 48000, 512}, Case {48000, 96000, 48},
                          Case {96000, 48000, 256}, Case {48000, 88200, 48}, Case {22050, 48000, 256}})
    {
        SCOPED_TRACE(testing::Message() << c.rateIn << " -> " << c.rateOut);
        {
            PPEResampler r;
            r.setRates(c.rateIn, c.rateOut, c.block);
            ASSERT_TRUE(r.polyphase());
        }
        const double nyquist = std::min(c.rateIn, c.rateOut) / 2;
        std::vector<double> tones;
        for (int k = 1; k < 12; ++k)
            tones.push_back(k * c.rateIn / 24);
        for (double edge : {0.85, 0.9, 0.95, 0.99, 1.005, 1.02})
            if (edge * nyquist < c.rateIn / 2)
                tones.push_back(edge * nyquist);
        double worst = -400.0, worstReference = -400.0;
        for (double f : tones)
        {
            SCOPED_TRACE(testing::Message() << f << " Hz");
            const Response got = respond(convertSine(false, c.rateIn, c.rateOut, c.block, f, 0.25), c.rateOut, f);
            const Response ref = respond(convertSine(true, c.rateIn, c.rateOut, c.block, f, 0.25), c.rateOut, f);
            worst = std::max(worst, got.unwantedDb);
            worstReference = std::max(worstReference, ref.unwantedDb);
            if (f > c.rateOut / 2)
            {
                EXPECT_LE(got.unwantedDb, std::max(ref.unwantedDb, -125.0));
            }
            else if (f <= 0.85 * nyquist)
            {
                EXPECT_NEAR(got.gainDb, 0.0, 0.01);
            }
            else if (ref.gainDb > -6.0)
            {
                EXPECT_GE(got.gainDb, ref.gainDb - 0.01);
            }
        }
        EXPECT_LE(worst, worstReference);
        EXPECT_LT(worst, -120.0);
    }
}

// Silence over a silent history skips the filter: the output is exact
// silence and keeps the clock, so sound after it lines up as if the filter
// had run throughout.
TEST(Resampler, SilenceKeepsTheClock)
{
    for (const auto& [rateIn, rateOut, block] : {std::tuple {48000.0, 44100.0, size_t(48)}, std::tuple {44100.0, 48000.0, size_t(512)}})
    {
        SCOPED_TRACE(testing::Message() << rateIn << " -> " << rateOut);
        PPEResampler skipping, running;
        skipping.setRates(rateIn, rateOut, block);
        running.setRates(rateIn, rateOut, block);
        const auto tone = sine(1000, rateIn, 0.5, block * 40);
        std::vector<float> zeros(block, 0.0f), faint(block, 0.0f);
        faint[0] = 1e-30f; // keeps the second converter filtering
        auto compare = [&](const float* a, const float* b, double tolerance) {
            const size_t n = skipping.process(a, a, block), m = running.process(b, b, block);
            ASSERT_EQ(n, m);
            for (size_t i = 0; i < n; ++i)
                ASSERT_NEAR(skipping.leftOutput()[i], running.leftOutput()[i], tolerance) << i;
        };
        EXPECT_FALSE(skipping.quiet());
        for (size_t b = 0; b < 40; ++b)
            compare(tone.data() + b * block, tone.data() + b * block, 0.0);
        EXPECT_FALSE(skipping.quiet());
        for (int b = 0; b < 200; ++b) // blocks of prime-ish count shift the phase through its range
            compare(zeros.data(), faint.data(), 1e-25);
        EXPECT_TRUE(skipping.quiet());
        for (size_t i = 0; i < skipping.capacity(); ++i)
            ASSERT_EQ(skipping.leftOutput()[i], 0.0f);
        for (size_t b = 0; b < 40; ++b)
            compare(tone.data() + b * block, tone.data() + b * block, 1e-20);
        EXPECT_FALSE(skipping.quiet());
    }
}

TEST(Resampler, PassesThroughAtEngineRate)
{
    PPEResampler r;
    EXPECT_EQ(r.setRates(48000, 48000, 256), 1.0);
    EXPECT_TRUE(r.valid());
    EXPECT_FALSE(r.needsConversion());
    EXPECT_EQ(r.capacity(), 256u);
    EXPECT_EQ(r.maxFrames(), 256u);

    size_t start = 0;
    for (size_t frames : {0u, 1u, 100u, 256u, 256u})
    {
        const auto left = sine(440, 48000, 0.5, frames, start), right = sine(660, 48000, 0.3, frames, start);
        start += frames;
        ASSERT_EQ(r.process(left.data(), right.data(), frames), frames);
        for (size_t i = 0; i < frames; ++i)
        {
            EXPECT_EQ(r.leftOutput()[i], left[i]);
            EXPECT_EQ(r.rightOutput()[i], right[i]);
        }
    }
}

TEST(Resampler, FrameCountsFollowTheRatio)
{
    struct Case
    {
        double rateIn, rateOut;
        size_t maxFrames, capacity;
    };
    for (const Case& c : {Case {44100, 48000, 512, 558}, // host input -> engine
                          Case {48000, 44100, 48, 45},   // engine -> host output
                          Case {22050, 48000, 100, 218},
                          Case {48000, 96000, 64, 128}})
    {
        SCOPED_TRACE(testing::Message() << c.rateIn << " -> " << c.rateOut);
        PPEResampler r;
        const double ratio = c.rateOut / c.rateIn;
        EXPECT_DOUBLE_EQ(r.setRates(c.rateIn, c.rateOut, c.maxFrames), ratio);
        EXPECT_TRUE(r.valid());
        EXPECT_TRUE(r.needsConversion());
        EXPECT_EQ(r.capacity(), c.capacity);

        const size_t blocks = 2000;
        const auto left = sine(1000, c.rateIn, 0.5, c.maxFrames * blocks);
        size_t total = 0;
        for (size_t b = 0; b < blocks; ++b)
        {
            const float* in = left.data() + b * c.maxFrames;
            const size_t n = r.process(in, in, c.maxFrames);
            ASSERT_LE(n, c.capacity) << "block " << b;
            if (b >= 4) // past the priming's start-up
            {
                ASSERT_GE(n, size_t(std::floor(double(c.maxFrames) * ratio))) << "block " << b;
            }
            total += n;
        }
        EXPECT_NEAR(double(total) / double(blocks), double(c.maxFrames) * ratio, 1.0);
    }
}

TEST(Resampler, RoundTripKeepsFrequencyAndLevel)
{
    PPEResampler up, down;
    up.setRates(44100, 48000, 512);
    down.setRates(48000, 44100, up.capacity());

    const size_t block = 512, blocks = 200; // about 2.3 s
    const auto left = sine(1000, 44100, 0.5, block * blocks), right = sine(1000, 44100, 0.25, block * blocks);
    std::vector<float> midLeft, outLeft, outRight;
    for (size_t b = 0; b < blocks; ++b)
    {
        const size_t n = up.process(left.data() + b * block, right.data() + b * block, block);
        midLeft.insert(midLeft.end(), up.leftOutput(), up.leftOutput() + n);
        const size_t m = down.process(up.leftOutput(), up.rightOutput(), n);
        outLeft.insert(outLeft.end(), down.leftOutput(), down.leftOutput() + m);
        outRight.insert(outRight.end(), down.rightOutput(), down.rightOutput() + m);
    }

    struct Check
    {
        const char* what;
        const std::vector<float>& signal;
        double rate, amplitude;
    };
    for (const Check& c : {Check {"engine side", midLeft, 48000, 0.5},
                           Check {"host left", outLeft, 44100, 0.5},
                           Check {"host right", outRight, 44100, 0.25}})
    {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.signal.size(), size_t(c.rate)); // at least a second came out
        const Tone tone = measure(c.signal, c.rate, size_t(c.rate / 10)); // past the latency
        EXPECT_NEAR(tone.frequency, 1000.0, 1.0);
        EXPECT_NEAR(20.0 * std::log10(tone.rms / (c.amplitude / std::sqrt(2.0))), 0.0, 0.5);
    }
}

TEST(Resampler, OversizedBlockStaysInsideTheBuffers)
{
    struct Case
    {
        double rateIn, rateOut;
        size_t maxFrames, frames;
    };
    for (const Case& c : {Case {44100, 48000, 64, 10000},
                          Case {48000, 44100, 64, 10000},
                          Case {48000, 192000, 16, 5000},
                          Case {48000, 48000, 64, 1000}})
    {
        SCOPED_TRACE(testing::Message() << c.rateIn << " -> " << c.rateOut);
        PPEResampler r;
        r.setRates(c.rateIn, c.rateOut, c.maxFrames);
        const auto left = sine(1000, c.rateIn, 0.5, c.frames);
        for (int pass = 0; pass < 3; ++pass)
        {
            const size_t n = r.process(left.data(), left.data(), c.frames);
            EXPECT_LE(n, r.capacity());
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE(std::isfinite(r.leftOutput()[i]) && std::isfinite(r.rightOutput()[i]));
        }
        // Blocks of the prepared size still come out whole afterwards.
        const size_t n = r.process(left.data(), left.data(), c.maxFrames);
        EXPECT_LE(n, r.capacity());
        EXPECT_GE(n + 1, size_t(double(c.maxFrames) * c.rateOut / c.rateIn));
    }
}

TEST(Resampler, OversizedBlockUsesEveryInputFrameThatFits)
{
    // 22,050 -> 48,000 Hz, blocks of 220: the output holds ceil(220 r) = 479
    // frames, and 220 input frames are the most whose output surely fits. An
    // oversized block converts exactly those 220, pass after pass, so the
    // output keeps the rate of whole prepared blocks.
    const double ratio = 48000.0 / 22050.0;
    PPEResampler r;
    r.setRates(22050.0, 48000.0, 220);
    ASSERT_EQ(r.capacity(), 479u);
    const auto input = sine(500, 22050.0, 0.5, 10000);
    for (int pass = 0; pass < 20; ++pass) // past the filter's start-up
        r.process(input.data(), input.data(), input.size());
    size_t total = 0;
    const int passes = 50;
    for (int pass = 0; pass < passes; ++pass)
        total += r.process(input.data(), input.data(), input.size());
    EXPECT_NEAR(double(total), passes * 220 * ratio, 2.0);
}

// Prepared for 7,937 frames at 88,200 -> 48,000 Hz the output holds
// ceil(7,937 r) = 4,320 frames, which 7,938 input frames fill exactly: an
// oversized block converts those 7,938, block after block.
TEST(Resampler, OversizedBlockFillsTheOutputExactly)
{
    PPEResampler r;
    const double ratio = r.setRates(88200.0, 48000.0, 7937);
    ASSERT_EQ(r.capacity(), 4320u);
    const auto input = sine(440, 88200.0, 0.5, 3 * 7937);
    for (int pass = 0; pass < 40; ++pass) // past the filter's start-up
        r.process(input.data(), input.data(), 7937);
    size_t total = 0;
    const int passes = 50;
    for (int pass = 0; pass < passes; ++pass)
        total += r.process(input.data(), input.data(), input.size());
    EXPECT_NEAR(double(total), passes * 7938 * ratio, 1.0);
}

// Whichever converter a ratio gets (the polyphase filter, or libsamplerate
// for a ratio that is no small fraction), every input frame of a block that
// fits the output goes through: over many blocks, prepared-size, smaller and
// oversized ones, the output keeps the ratio's pace, so nothing is dropped
// or held back for good. An oversized block counts with the frames that fit.
TEST(Resampler, EveryConverterUsesEveryInputFrameThatFits)
{
    struct Case
    {
        double rateIn, rateOut;
        size_t maxFrames;
        bool polyphase;
    };
    for (const Case& c : {Case {44100, 48000, 512, true}, Case {48000, 44100, 48, true},
                          Case {44099, 48000, 512, false}, Case {48000, 44099, 48, false},
                          Case {48000, 96001, 64, false},
                          // Halving with odd blocks: 47 frames give 23.5, so the output
                          // holds 24 and an oversized block fits 48 input frames, one
                          // more than a prepared block.
                          Case {96000, 48000, 47, true}, Case {96001, 48000, 47, false}})
    {
        SCOPED_TRACE(testing::Message() << c.rateIn << " -> " << c.rateOut);
        PPEResampler r;
        const double ratio = r.setRates(c.rateIn, c.rateOut, c.maxFrames);
        ASSERT_EQ(r.polyphase(), c.polyphase);
        const auto input = sine(440, c.rateIn, 0.5, 4 * c.maxFrames);
        const size_t sizes[] = {c.maxFrames, c.maxFrames / 2 + 1, 1, c.maxFrames - 1, 3 * c.maxFrames};
        for (int pass = 0; pass < 40; ++pass) // past the converter's start-up
            r.process(input.data(), input.data(), c.maxFrames);
        double expected = 0.0;
        size_t total = 0;
        for (int pass = 0; pass < 400; ++pass)
        {
            const size_t frames = sizes[size_t(pass) % std::size(sizes)];
            const size_t n = r.process(input.data(), input.data(), frames);
            ASSERT_LE(n, r.capacity());
            total += n;
            // An oversized block converts the most frames whose output surely fits.
            size_t fits = std::min(frames, c.maxFrames);
            while (fits < frames && std::ceil(double(fits + 1) * ratio) <= double(r.capacity()))
                ++fits;
            expected += double(fits) * ratio;
        }
        EXPECT_NEAR(double(total), expected, 2.0);
    }
}

TEST(Resampler, RefusedRatioGivesSilence)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double rateIn, rateOut;
        size_t frames; // expected output frames for 512 in
    };
    for (const Case& c : {Case {48000, 100, 1}, // 1/480
                          Case {100, 48000, 512 * 256}, // capacity of the clamped ratio
                          Case {48000, 0, 0},
                          Case {0, 48000, 0},
                          Case {-44100, 48000, 0},
                          Case {nan, 48000, 0},
                          Case {48000, inf, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.rateIn << " -> " << c.rateOut);
        PPEResampler r;
        const double ratio = r.setRates(c.rateIn, c.rateOut, 512);
        if (std::isnan(c.rateOut / c.rateIn))
            EXPECT_TRUE(std::isnan(ratio));
        else
            EXPECT_EQ(ratio, c.rateOut / c.rateIn);
        EXPECT_FALSE(r.valid());

        const std::vector<float> loud(512, 1.0f);
        for (int call = 0; call < 100; ++call)
        {
            const size_t n = r.process(loud.data(), loud.data(), loud.size());
            ASSERT_EQ(n, c.frames);
            ASSERT_LE(n, r.capacity());
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE(r.leftOutput()[i] == 0.0f && r.rightOutput()[i] == 0.0f);
        }
    }
}

TEST(Resampler, AcceptsTheLimitRatios)
{
    for (double rateIn : {187.5, 48000.0 * 256})
    {
        PPEResampler r;
        r.setRates(rateIn, 48000, 512);
        EXPECT_TRUE(r.valid()) << rateIn;
        const auto left = sine(50, rateIn, 0.5, 512);
        const size_t n = r.process(left.data(), left.data(), 512);
        EXPECT_LE(n, r.capacity());
    }
}

TEST(Resampler, ProcessWithoutRatesIsSafe)
{
    const std::vector<float> in(512, 0.5f);
    PPEResampler r;
    EXPECT_FALSE(r.valid());
    EXPECT_EQ(r.capacity(), 0u);
    EXPECT_EQ(r.process(in.data(), in.data(), in.size()), 0u);
    EXPECT_EQ(r.process(nullptr, nullptr, 0), 0u);

    r.setRates(44100, 48000, 512);
    EXPECT_GT(r.process(in.data(), in.data(), in.size()), 0u);
    r.destroy();
    EXPECT_EQ(r.capacity(), 0u);
    EXPECT_EQ(r.process(in.data(), in.data(), in.size()), 0u);

    // Without a converter the rates are refused: silence of the nominal length.
    r.setRates(44100, 48000, 512);
    EXPECT_FALSE(r.valid());
    ASSERT_EQ(r.process(in.data(), in.data(), in.size()), 557u);
    for (size_t i = 0; i < 557; ++i)
        ASSERT_TRUE(r.leftOutput()[i] == 0.0f && r.rightOutput()[i] == 0.0f);
}

#include "alloc_counter.h"

TEST(ResamplerRealTime, ProcessAllocatesNothing)
{
    PPEResampler in, out;
    in.setRates(44100.0, 48000.0, 512);
    out.setRates(48000.0, 44100.0, 48);
    std::vector<float> block(512, 0.25f);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i)
    {
        in.process(block.data(), block.data(), 512);
        out.process(block.data(), block.data(), 48);
    }
    EXPECT_EQ(scope.count(), 0u);
}

// A host streams a continuous tone through each converter the processor
// uses (host rate -> 48 kHz prepared for the host's block, 48 kHz -> host
// rate prepared for the engine's 48-frame blocks) in the block patterns hosts
// use: fixed, varying, single frames, and a mix with blocks larger than
// prepared, whose frames beyond what fits are not part of the stream. Over a
// long run the output keeps the input's pace (its count never strays more
// than two frames from what the consumed input makes, so no latency builds
// up) and is the tone without a gap or a skip (a least-squares fit leaves
// only the filter's noise floor).
TEST(Resampler, LongRunsKeepPaceAndTheToneWhole)
{
    enum class Blocks
    {
        fixed,
        varying,
        single,
        mixed
    };
    struct Case
    {
        double rateIn, rateOut;
        size_t maxFrames;
    };
    std::vector<Case> cases;
    for (double host : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        cases.push_back({host, 48000.0, 512});
        cases.push_back({host, 48000.0, 7937});
        cases.push_back({48000.0, host, 48});
    }
    // A rate with no small common fraction goes through libsamplerate.
    cases.push_back({96001.0, 48000.0, 512});
    cases.push_back({96001.0, 48000.0, 7937});
    cases.push_back({48000.0, 96001.0, 48});
    const double frequency = 997.0, amplitude = 0.5; // the level respond() measures against
    for (const Case& c : cases)
        for (Blocks blocks : {Blocks::fixed, Blocks::varying, Blocks::single, Blocks::mixed})
        {
            SCOPED_TRACE(testing::Message() << c.rateIn << " -> " << c.rateOut << ", prepared for " << c.maxFrames
                                            << ", pattern " << int(blocks));
            PPEResampler r;
            const double ratio = r.setRates(c.rateIn, c.rateOut, c.maxFrames);
            const size_t mixed[] = {c.maxFrames, c.maxFrames / 2 + 1, 1, c.maxFrames - 1, 3 * c.maxFrames};
            std::vector<float> x(3 * c.maxFrames), y;
            uint32_t seed = 12345;
            size_t position = 0; // input frames of the stream so far
            double expected = 0.0, worstLag = 0.0;
            const size_t length = size_t(c.rateIn * (blocks == Blocks::single ? 1.5 : 4.0)); // seconds
            for (size_t call = 0; position < length; ++call)
            {
                size_t frames = c.maxFrames;
                if (blocks == Blocks::varying)
                    frames = 1 + (seed = seed * 1664525u + 1013904223u) % c.maxFrames;
                else if (blocks == Blocks::single)
                    frames = 1;
                else if (blocks == Blocks::mixed)
                    frames = mixed[call % std::size(mixed)];
                for (size_t i = 0; i < frames; ++i)
                    x[i] = float(amplitude * std::sin(2.0 * pi * frequency * double(position + i) / c.rateIn));
                // What of an oversized block fits: the most frames whose output surely fits.
                size_t fits = std::min(frames, c.maxFrames);
                while (fits < frames && std::ceil(double(fits + 1) * ratio) <= double(r.capacity()))
                    ++fits;
                const size_t n = r.process(x.data(), x.data(), frames);
                ASSERT_LE(n, r.capacity());
                y.insert(y.end(), r.leftOutput(), r.leftOutput() + n);
                position += fits;
                expected += double(fits) * ratio;
                worstLag = std::max(worstLag, std::fabs(expected - double(y.size())));
            }
            EXPECT_LE(worstLag, 2.0);
            ASSERT_GT(y.size(), size_t(c.rateOut));
            const Response tone = respond(y, c.rateOut, frequency);
            EXPECT_NEAR(tone.gainDb, 0.0, 0.01);
            EXPECT_LT(tone.peakUnwantedDb, -90.0);
        }
}
