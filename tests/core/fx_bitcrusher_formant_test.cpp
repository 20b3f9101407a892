/*
 * Drives a bitcrusher and a formant filter through an FxRig: parameter bytes are set first, then a
 * generated signal is fed in and the returned samples are checked against exact levels, run
 * lengths or measured spectra. The rig keeps its effect between calls, so the order of calls
 * inside a test matters: a later run continues from the state the earlier one left. Where the
 * output alone cannot show a property, a test casts the rig's effect pointer to the concrete type
 * and reads its fields, which is valid only for a rig created with the matching kind.
 */
#include "engine/fx/bitcrusher.h"
#include "engine/fx/formant_filter.h"

#include "tests/support/fx_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int crusher_kind = synth_fx_kind_bitcrusher, formant_kind = synth_fx_kind_formant_filter;
using crusher = synth_dsp_fx_bitcrusher;
using formant = synth_dsp_fx_formant_filter;

} // namespace

TEST(Bitcrusher, OneBitGivesTheSignAndKeepsSilenceSilent)
{
    FxRig r(crusher_kind);
    r.params[crusher::depth] = 127;
    r.params[crusher::reduction] = 0;
    r.params[crusher::dry_wet] = 127;
    // Every third sample is zero and the sign flips with each group of three: n = 1, 2 are
    // negative, n = 4, 5 positive. Magnitudes vary from 0.1 to 0.5, so an output that still
    // followed the level would miss the expected full-scale value.
    auto input = [](size_t n) -> float {
        if (n % 3 == 0)
            return 0.0f;
        const float magnitude = 0.1f + 0.4f * std::fabs(std::sin(0.01f * float(n)));
        return (n / 3) % 2 ? magnitude : -magnitude;
    };
    const std::vector<float> y = r.settled(4800, input);
    for (size_t n = 0; n < y.size(); ++n)
    {
        const float x = input(n);
        const float expected = x == 0.0f ? 0.0f : (x > 0.0f ? 1.0f : -1.0f);
        ASSERT_NEAR(y[n], expected, 1e-4f) << n;
    }
}

TEST(Bitcrusher, DepthsTruncateToTheirTopBits)
{
    // Depth 0 keeps 16 bits, rounding codes down.
    FxRig r(crusher_kind);
    r.params[crusher::depth] = 0;
    r.params[crusher::reduction] = 0;
    r.params[crusher::dry_wet] = 127;
    auto input = [](size_t n) { return 0.9f * std::sin(0.0123f * float(n)); };
    const std::vector<float> y = r.settled(4800, input);
    // Rounding down puts the output between zero and one step of 1/32768 below the input. The
    // comparison is therefore centred half a step low, with half a step of tolerance and 4e-5 on
    // top.
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR(y[n], input(n) - 0.5f / 32768.0f, 0.5f / 32768.0f + 4e-5f) << n;

    // A full-scale input gives the top code at every depth.
    for (int t = 1; t <= 16; ++t)
    {
        const uint32_t code = synth_dsp_bitcrusher_code(1.0f, t);
        // The top t bits are set, for example 0xF0000000 at t = 4. One bit is the exception: the
        // shift would give 0x80000000, but the code is all ones.
        EXPECT_EQ(code, t == 1 ? 0xFFFFFFFFu : 0xFFFFFFFFu << (32 - t)) << t;
        EXPECT_EQ(synth_dsp_bitcrusher_code(-1.0f, t), 0u) << t;
    }
    // At one bit, zero input gets the midpoint between the codes 0 and 0xFFFFFFFF instead of
    // falling to either side.
    EXPECT_EQ(synth_dsp_bitcrusher_code(0.0f, 1), 0x7FFFFFFFu);
    EXPECT_EQ(synth_dsp_bitcrusher_code(0.0f, 16), 0x80000000u);
    for (uint8_t depth : {0, 127})
    {
        FxRig full(crusher_kind);
        full.params[crusher::depth] = depth;
        full.params[crusher::dry_wet] = 127;
        const std::vector<float> z = full.settled(480, [](size_t) { return 1.0f; });
        EXPECT_NEAR(z.back(), 1.0f, 1e-4f) << int(depth);
    }
}

TEST(Bitcrusher, ReductionHoldsSamples)
{
    for (uint8_t reduction : {0, 127})
    {
        FxRig r(crusher_kind);
        r.params[crusher::depth] = 0;
        r.params[crusher::reduction] = reduction;
        r.params[crusher::dry_wet] = 127;
        // The ramp climbs 0.0003 a sample, nearly ten 16-bit steps, so neighbouring samples never
        // share a code and equal outputs can only come from holding.
        const std::vector<float> y = r.settled(4800, [](size_t n) { return -0.9f + 0.0003f * float(n); });
        // Lengths of the runs of one held value, between the first and the last change.
        std::vector<size_t> runs;
        size_t start = 0;
        for (size_t n = 1; n < y.size(); ++n)
            if (y[n] != y[n - 1])
            {
                // A start of 0 means no change has been seen yet. That first run may be cut off by
                // the beginning of the buffer, so its length is not counted.
                if (start > 0)
                    runs.push_back(n - start);
                start = n;
            }
        // Without this guard an output that never changes would leave the list empty and the loop
        // below would pass without checking anything.
        ASSERT_GT(runs.size(), 10u);
        for (size_t len : runs)
            EXPECT_EQ(len, reduction == 0 ? 1u : 48u) << int(reduction);
    }
}

TEST(Bitcrusher, InputFadesInAfterCreation)
{
    FxRig r(crusher_kind);
    r.params[crusher::depth] = 0;
    r.block([](size_t) { return 0.5f; });
    auto* fx = reinterpret_cast<crusher*>(r.fx);
    EXPECT_LT(fx->input_fade, 0.07f);
    r.run(4800, [](size_t) { return 0.5f; });
    EXPECT_GT(fx->input_fade, 0.999f);
}

TEST(FormantFilter, PeaksSitAtTheLookedUpFormants)
{
    struct Case
    {
        uint8_t vowel, age;
        int row; // table row: age x 5 + vowel
    };
    // The rows follow from vowel steps of 32 and age steps of 64: vowel 96 is column 3 and age 64
    // is step 2, giving 2 x 5 + 3 = 13. The value 127 stands for the last step.
    for (const Case& c : {Case{0, 0, 0}, Case{127, 0, 4}, Case{32, 127, 21}, Case{96, 64, 13}})
    {
        FxRig r(formant_kind);
        r.params[formant::vowel] = c.vowel;
        r.params[formant::age] = c.age;
        r.params[formant::dry_wet] = 127;
        // A single impulse makes the output the filter's impulse response, so its amplitude at a
        // frequency shows the filter's gain there.
        const std::vector<float> y = r.settled(24000, [](size_t n) { return n == 0 ? 0.5f : 0.0f; });
        // The two lowest formants, each the strongest component within a
        // semitone of where the table puts it.
        for (int k = 0; k < 2; ++k)
        {
            // Table entries count 128ths of a semitone, offset by 12 semitones: an entry of 7296
            // gives (7296 + 1536) / 128 = note 69, which is 440 Hz.
            const double note = (synth_dsp_formant_pitch[c.row * 5 + k] + 1536) / 128.0;
            const double hz = 440.0 * std::exp2((note - 69.0) / 12.0);
            double best = 0.0, best_amplitude = -1.0;
            for (int cents = -100; cents <= 100; cents += 2)
            {
                const double f = hz * std::exp2(cents / 1200.0);
                const double a = signal_measure::amplitude(y, 0, f);
                if (a > best_amplitude)
                {
                    best_amplitude = a;
                    best = f;
                }
            }
            // The 15 cent limit is much tighter than the 100 cent search, so a maximum at the edge
            // of the search, where the true peak may lie outside, fails.
            EXPECT_LT(std::fabs(signal_measure::cents(best, hz)), 15.0) << "row " << c.row << " formant " << k;
            // Well above the level a few semitones either side.
            const double sides = signal_measure::amplitude(y, 0, hz * std::exp2(-2.5 / 12.0)) +
                                 signal_measure::amplitude(y, 0, hz * std::exp2(2.5 / 12.0));
            EXPECT_GT(best_amplitude, sides) << c.row << " " << k;
        }
    }
}

TEST(FormantFilter, LoudInputWrapsTheSumButStaysInRange)
{
    FxRig r(formant_kind);
    r.params[formant::dry_wet] = 127;
    const std::vector<float> y = r.run(48000, [](size_t n) { return 0.95f * std::sin(0.15f * float(n)); });
    float peak = 0.0f;
    for (float v : y)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    // The lower bound keeps a silent output from passing the range check.
    EXPECT_GT(peak, 0.3f);
    const auto* fx = reinterpret_cast<const formant*>(r.fx);
    for (const auto& res : fx->resonator)
    {
        // The bound excludes -32768, the one 16-bit value whose negation does not fit in 16 bits.
        EXPECT_GE(res.low_pass, -32767);
        EXPECT_GE(res.band_pass, -32767);
    }
    // Far outside +-1 the conversion is still defined.
    FxRig wild(formant_kind);
    for (float v : wild.run(4800, [](size_t n) { return n % 2 ? 3e20f : -1e38f; }))
        ASSERT_TRUE(std::isfinite(v));
}

TEST(FormantFilter, WithoutSendTheResonatorsDecayFreely)
{
    FxRig r(formant_kind);
    r.params[formant::dry_wet] = 127;
    r.run(4800, [](size_t n) { return 0.3f * std::sin(0.1f * float(n)); });
    r.params[formant::send] = 0;
    const std::vector<float> y = r.run(48000, nullptr);
    // The first 480 samples must still ring, so cutting the output off together with the send
    // would fail; the last 1,000 must have faded.
    EXPECT_GT(signal_measure::rms(std::vector<float>(y.begin(), y.begin() + 480)), 1e-3);
    EXPECT_LT(signal_measure::rms(y, 47000), 1e-4);
}

// Whatever ring a tone leaves in the 16-bit resonators, once the input has
// stopped they come to rest at exactly zero: a resonator whose damping moves
// it by less than a unit a sample must not settle in a limit cycle that a
// released voice would carry for ever.
TEST(FormantFilter, RingComesToRestAtExactlyZeroOnceTheInputStops)
{
    // Counts the combinations that are not at rest, out of 5 x 3 x 3 = 45. The expectations in the
    // loop do not stop the test, so one failure still lets the others run.
    int rested_late = 0;
    for (uint8_t vowel : {0, 40, 64, 100, 127})
        for (uint8_t age : {0, 60, 127})
            for (float hz : {110.0f, 440.0f, 1500.0f})
            {
                // A new rig for each combination keeps the ring of one from leaking into the next.
                FxRig r(formant_kind);
                r.params[formant::vowel] = vowel;
                r.params[formant::age] = age;
                r.params[formant::dry_wet] = 127;
                const float w = 2.0f * float(M_PI) * hz / 48000.0f;
                r.settled(12000, [w](size_t n) { return 0.3f * std::sin(w * float(n)); });
                // A second for the ring to die away, then half a second of nothing at all.
                r.run(48000, nullptr);
                const std::vector<float> after = r.run(24000, nullptr);
                const auto* fx = reinterpret_cast<const formant*>(r.fx);
                bool zero = true;
                for (float v : after)
                    zero = zero && v == 0.0f;
                // The integer state is checked as well as the output, since a leftover in it could
                // start sounding again later.
                for (const auto& res : fx->resonator)
                    zero = zero && res.low_pass == 0 && res.band_pass == 0;
                EXPECT_TRUE(zero) << "vowel " << int(vowel) << " age " << int(age) << " after " << hz
                                  << " Hz: " << signal_measure::db(signal_measure::rms(after)) << " dBFS left";
                rested_late += zero ? 0 : 1;
            }
    EXPECT_EQ(rested_late, 0);
}
