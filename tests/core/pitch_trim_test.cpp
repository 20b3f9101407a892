#include "engine/osc/pitch_trim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// A model's note heard by the pitch trim: partials of the given amplitudes,
// `cents` off the period aimed at, its loop lengthened by the trim as it
// learns. The note's final error, in cents.
constexpr float period = 60.0f; // 800 Hz

double trimmed_cents(synth_osc_pitch_trim_t& trim, double cents, std::initializer_list<float> partials,
                     double seconds = 1.0, float noise = 0.0f)
{
    double phase = 0.0;
    uint32_t seed = 1;
    for (int i = 0; i < int(seconds * 48000.0); ++i)
    {
        const double f = std::exp2(cents / 1200.0) / period / (1.0 + double(trim.share()));
        phase += f - std::floor(phase + f) + std::floor(phase);
        float x = 0.0f;
        int h = 1;
        for (float a : partials)
            x += a * float(std::sin(6.283185307179586 * double(h++) * phase));
        seed = seed * 1664525u + 1013904223u;
        x += noise * (float(seed >> 8) / 8388608.0f - 1.0f);
        if (trim.listening()) // as a model hears it
            trim.hear(x, 100.0f);
    }
    return cents - 1200.0 * std::log2(1.0 + double(trim.share()));
}

// The same with vibrato from the first moment: the period aimed at swings
// by `depth` cents at `rate` Hz, followed once a block as a model follows
// its pitch, and the note swings with it.
double trimmed_with_vibrato(double cents, double depth, double rate)
{
    synth_osc_pitch_trim_t trim;
    trim.aim(period);
    double phase = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const double swing = depth * std::sin(6.283185307179586 * rate * double(i / 48 * 48) / 48000.0);
        const double aimed = period * std::exp2(-swing / 1200.0);
        if (i % 48 == 0)
            trim.follow(float(aimed));
        phase += std::exp2(cents / 1200.0) / aimed / (1.0 + double(trim.share()));
        phase -= std::floor(phase);
        const float x = 3000.0f * float(std::sin(6.283185307179586 * phase)) +
                        1000.0f * float(std::sin(2.0 * 6.283185307179586 * phase));
        if (trim.listening())
            trim.hear(x, 100.0f);
    }
    return cents - 1200.0 * std::log2(1.0 + double(trim.share()));
}

double trimmed_cents(double cents, std::initializer_list<float> partials, double seconds = 1.0, float noise = 0.0f)
{
    synth_osc_pitch_trim_t trim;
    trim.aim(period);
    return trimmed_cents(trim, cents, partials, seconds, noise);
}

} // namespace

// The pitch trim lengthens or shortens the loop until the note sits on its
// key, by its fundamental or, where that is all but gone, by the harmonic
// that carries the note; what is no steady note teaches it nothing, and it
// reaches no further than its limit.
TEST(PitchTrim, LearnsTheLoopThatPutsTheNoteOnItsKey)
{
    EXPECT_NEAR(trimmed_cents(10.0, {3000.0f, 1000.0f}), 0.0, 1.1);
    EXPECT_NEAR(trimmed_cents(-8.0, {100.0f, 3000.0f, 500.0f}), 0.0, 1.1);
    EXPECT_NEAR(trimmed_cents(6.0, {100.0f, 200.0f, 3000.0f}), 0.0, 1.1);
    // Within a cent of its key, a note is left as it is.
    EXPECT_EQ(trimmed_cents(0.8, {3000.0f}), 0.8);
    // Noise, and a note too quiet to count.
    EXPECT_NEAR(trimmed_cents(5.0, {}, 1.0, 3000.0f), 5.0, 0.5);
    EXPECT_NEAR(trimmed_cents(5.0, {20.0f}), 5.0, 0.01);
    // 60 cents out: the trim stops at its reach.
    EXPECT_NEAR(trimmed_cents(60.0, {3000.0f}, 2.0), 60.0 - 1200.0 * std::log2(1.0 + synth_osc_pitch_trim_t::reach), 0.01);
}

// Settled, it stops listening until woken; a bend keeps what it learnt, a
// leap to another note starts afresh.
TEST(PitchTrim, SleepsOnceSettledAndForgetsOnALeap)
{
    synth_osc_pitch_trim_t trim;
    trim.aim(period);
    EXPECT_NEAR(trimmed_cents(trim, 10.0, {3000.0f}), 0.0, 1.1);
    EXPECT_FALSE(trim.listening());
    trim.wake();
    EXPECT_TRUE(trim.listening());
    const float learnt = trim.share();
    trimmed_cents(trim, 10.0, {}, 1.0, 3000.0f); // noise
    EXPECT_NEAR(trim.share(), learnt, 0.0003f);
    EXPECT_FALSE(trim.listening()) << "a note that never steadies is heard for half a second";
    trim.aim(period * 1.03f); // half a semitone
    EXPECT_EQ(trim.share(), learnt);
    trim.aim(period * 1.2f);
    EXPECT_EQ(trim.share(), 0.0f);
}

// A note in tune at first that drifts a moment later is followed: the trim
// does not sleep on its first steady windows.
TEST(PitchTrim, FollowsANoteThatDriftsAfterItsFirstSteadyWindows)
{
    synth_osc_pitch_trim_t trim;
    trim.aim(period);
    EXPECT_NEAR(trimmed_cents(trim, 0.0, {3000.0f}, 0.1), 0.0, 0.01);
    EXPECT_NEAR(trimmed_cents(trim, -6.0, {3000.0f}), 0.0, 1.1);
}

// A leap of more than a semitone, up or down, is another note: its trim
// starts afresh. Anything less is a bend, which keeps what was learnt.
TEST(PitchTrim, ForgetsOnALeapOfMoreThanASemitoneOnly)
{
    for (double semitones : {0.5, 0.9, 1.1, 1.5})
        for (double direction : {1.0, -1.0})
        {
            synth_osc_pitch_trim_t trim;
            trim.aim(period);
            EXPECT_NEAR(trimmed_cents(trim, 10.0, {3000.0f}), 0.0, 1.1);
            const float learnt = trim.share();
            ASSERT_GT(learnt, 0.004f);
            trim.aim(period * float(std::exp2(direction * semitones / 12.0)));
            if (semitones < 1.0)
                EXPECT_EQ(trim.share(), learnt) << direction * semitones << " semitones";
            else
                EXPECT_EQ(trim.share(), 0.0f) << direction * semitones << " semitones";
        }
}

namespace {

// A note heard by the trim whose partials need not be whole multiples of
// its fundamental: {amplitude, cents off harmonic h} each. Returns where the
// trim leaves each partial against its harmonic of the key, in cents.
std::vector<double> trimmed_partials(double cents, std::initializer_list<std::pair<float, double>> partials)
{
    synth_osc_pitch_trim_t trim;
    trim.aim(period);
    std::vector<double> phases(partials.size());
    for (int i = 0; i < 48000; ++i)
    {
        const double f = std::exp2(cents / 1200.0) / period / (1.0 + double(trim.share()));
        float x = 0.0f;
        size_t h = 0;
        for (const auto& [amplitude, off] : partials)
        {
            double& phase = phases[h++];
            phase += double(h) * f * std::exp2(off / 1200.0);
            phase -= std::floor(phase);
            x += amplitude * float(std::sin(6.283185307179586 * phase));
        }
        if (trim.listening())
            trim.hear(x, 100.0f);
    }
    std::vector<double> left;
    for (const auto& partial : partials)
        left.push_back(cents + partial.second - 1200.0 * std::log2(1.0 + double(trim.share())));
    return left;
}

} // namespace

// The harmonic the trim follows: the fundamental unless the second or third
// harmonic is ten times stronger than the one chosen before it. Telling them
// apart needs partials a little off their harmonics, as a stiff or bowed
// string's are.
TEST(PitchTrim, FollowsTheFundamentalUnlessAHarmonicIsTenTimesStronger)
{
    // Only twice as strong: the fundamental.
    EXPECT_NEAR(trimmed_partials(8.0, {{1000.0f, 0.0}, {2000.0f, 6.0}})[0], 0.0, 1.1);
    // The second far stronger than the fundamental, the third only a little
    // stronger than the second: the third.
    EXPECT_NEAR(trimmed_partials(8.0, {{100.0f, 0.0}, {3000.0f, 0.0}, {3500.0f, 6.0}})[2], 0.0, 1.1);
    // The second ten times the fundamental and more than the third: the second.
    EXPECT_NEAR(trimmed_partials(-8.0, {{100.0f, 0.0}, {3000.0f, 6.0}, {500.0f, 0.0}})[1], 0.0, 1.1);
}

// A note with vibrato from its first moment is trimmed as a steady one is:
// the trim hears it against the pitch it follows.
TEST(PitchTrim, TrimsANoteWithVibratoFromItsFirstMoment)
{
    for (double rate : {4.0, 5.5, 7.0})
        for (double depth : {20.0, 50.0})
            for (double cents : {10.0, -8.0})
                EXPECT_NEAR(trimmed_with_vibrato(cents, depth, rate), 0.0, 1.1)
                    << cents << " cents off, vibrato of " << depth << " cents at " << rate << " Hz";
}
