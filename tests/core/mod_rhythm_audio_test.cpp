#include "engine/tables.h"
#include "mod_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {


// Step and reset triggers.
using mod_source::clock1, mod_source::clock2;

// The beats of `count` advances as a string of 1s and 0s, checking that
// trigger output 1 fires exactly on the beats and the output holds between.
std::string pattern(ModRig& rig, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
    {
        const float v = rig.step({clock1});
        EXPECT_EQ(rig.fired(1), v == 1.0f) << i;
        s += v == 1.0f ? '1' : '0';
        EXPECT_EQ(rig.step(), v) << "held between steps " << i;
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Sequencers

TEST(SequencerMods, StepSequencerStepsWrapsAndResets)
{
    ModRig rig(synth_mod_kind_stepsequencer, {{1, 4}, {2, uint8_t(clock1)}, {3, uint8_t(clock2)}, {4, 16}, {5, 32}, {6, 48}, {7, 64}});
    EXPECT_EQ(rig.step(), 16.0f / 128.0f); // starts on step 1
    const float expected[] = {32, 48, 64, 16, 32};
    for (float e : expected)
        EXPECT_EQ(rig.step({clock1}), e / 128.0f);
    // A step value changed between steps shows only at the next step.
    rig.params[6] = 100;
    EXPECT_EQ(rig.step(), 32.0f / 128.0f);
    EXPECT_EQ(rig.step({clock1}), 100.0f / 128.0f);
    // Reset alone: step 1; reset with an advance: step 2.
    EXPECT_EQ(rig.step({clock2}), 16.0f / 128.0f);
    EXPECT_EQ(rig.step({clock1, clock2}), 32.0f / 128.0f);

    // One step: every advance stays on it, even together with a reset.
    ModRig one(synth_mod_kind_stepsequencer, {{1, 1}, {2, uint8_t(clock1)}, {3, uint8_t(clock2)}, {4, 90}, {5, 10}});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(one.step({clock1}), 90.0f / 128.0f);
    EXPECT_EQ(one.step({clock1, clock2}), 90.0f / 128.0f);

    // Counts outside 1..16 are held to them; a count cut below the current
    // step wraps to the start at the next advance.
    struct Case { uint8_t steps; int period; };
    for (const Case c : {Case {0, 1}, Case {16, 16}, Case {17, 16}, Case {128, 16}, Case {255, 16}})
    {
        ModRig r(synth_mod_kind_stepsequencer, {{1, c.steps}, {2, uint8_t(clock1)}});
        for (int i = 0; i < 16; ++i)
            r.params[4 + i] = uint8_t(i + 1);
        std::vector<float> seen;
        for (int i = 0; i < 2 * c.period; ++i)
            seen.push_back(r.step({clock1}));
        // The first advance starts the sequencer on step 2.
        for (int i = 0; i < 2 * c.period; ++i)
            EXPECT_EQ(seen[size_t(i)], float(c.period == 1 ? 1 : (i + 1) % 16 + 1) / 128.0f) << int(c.steps) << " " << i;
    }
    ModRig cut(synth_mod_kind_stepsequencer, {{1, 8}, {2, uint8_t(clock1)}, {4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}});
    for (int i = 0; i < 5; ++i)
        cut.step({clock1});
    EXPECT_EQ(cut.value, 6.0f / 128.0f);
    cut.params[1] = 3;
    EXPECT_EQ(cut.step({clock1}), 1.0f / 128.0f);
}

TEST(SequencerMods, EuclideanPatterns)
{
    struct Case { uint8_t steps, beats, rotation; std::string expected; };
    const Case cases[] = {
        {0, 64, 0, "1010"},                      // m = 2, o = 1: alternate steps
        {0, 127, 0, "1111"},                     // o = m: every step
        {0, 0, 0, "0000"},                       // o = 0: none
        {13, 48, 0, "1001001010010010"},         // (3, 8)
        {13, 80, 0, "1010110110101101"},         // (5, 8), the defaults
        {13, 80, 16, "0101101101011011"},        // rotated by one step
        {29, 32, 0, "1000100010001000"},         // (4, 16)
        {127, 127, 0, std::string(64, '1')},     // m = 64 at 127
    };
    for (const Case& c : cases)
    {
        ModRig rig(synth_mod_kind_euclidean_sequencer, {{1, c.beats}, {2, c.steps}, {3, uint8_t(clock1)}, {4, c.rotation}, {5, uint8_t(clock2)}, {6, 1}});
        EXPECT_EQ(pattern(rig, int(c.expected.size())), c.expected) << int(c.steps) << " " << int(c.beats);
    }
    // A reset restarts the pattern and counts as a step.
    ModRig rig(synth_mod_kind_euclidean_sequencer, {{1, 48}, {2, 13}, {3, uint8_t(clock1)}, {5, uint8_t(clock2)}, {6, 1}});
    EXPECT_EQ(pattern(rig, 4), "1001");
    EXPECT_EQ(rig.step({clock2}), 1.0f);
    EXPECT_TRUE(rig.fired(1));
    EXPECT_EQ(pattern(rig, 3), "001");
}

TEST(SequencerMods, HexadecimalPatterns)
{
    // Digits are bytes 1, 2, 4, 5, 8, 9, 10, 11 (digit = byte >> 3).
    struct Case { std::vector<std::pair<int, uint8_t>> digits; std::string expected; };
    // After a reset step 1 is current, so the advances play steps 2, 3, ...
    const Case cases[] = {
        {{}, "000000"},           // h = 0: length 1, no beats
        {{{1, 8}}, "111111"},     // h = 1: every step
        {{{1, 72}}, "011001100"}, // h = 0x9, length 4
        {{{1, 80}}, "01010101"},  // the default 0xA
        {{{2, 8}}, "00100001"},   // h = 0x10, length 5
        {{{1, 8}, {11, 64}}, std::string(29, '0').append("110")}, // h = 0x80000001, length 32
    };
    for (const Case& c : cases)
    {
        ModRig rig(synth_mod_kind_hexadecimal_sequencer, {{3, uint8_t(clock1)}, {6, uint8_t(clock2)}, {7, 1}});
        for (const auto& d : c.digits)
            rig.params[d.first] = d.second;
        rig.step({clock2}); // reset: step 1 is current
        std::string s;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const float v = rig.step({clock1});
            EXPECT_EQ(rig.fired(1), v == 1.0f);
            s += v == 1.0f ? '1' : '0';
        }
        EXPECT_EQ(s, c.expected);
    }

    // All digits 15: 32 steps, every one a beat.
    ModRig all(synth_mod_kind_hexadecimal_sequencer, {{3, uint8_t(clock1)}, {7, 1}});
    for (int b : {1, 2, 4, 5, 8, 9, 10, 11})
        all.params[b] = 127;
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_EQ(all.step({clock1}), 1.0f);
        ASSERT_TRUE(all.fired(1));
    }
    // Between steps the output follows pattern edits at once, without a trigger.
    ModRig edit(synth_mod_kind_hexadecimal_sequencer, {{1, 8}, {3, uint8_t(clock1)}, {7, 1}});
    EXPECT_EQ(edit.step({clock1}), 1.0f);
    edit.params[1] = 16; // h = 2: length 2, step 0 is no beat
    EXPECT_EQ(edit.step(), 0.0f);
    EXPECT_FALSE(edit.fired(1));
}

// ---------------------------------------------------------------------------
// Audio followers

namespace {

// Feeds `block` (48 samples, repeated) into the left input for n blocks.
float feed(ModRig& rig, const std::vector<float>& signal, int n, size_t& at)
{
    for (int i = 0; i < n; ++i)
    {
        for (int s = 0; s < synth_block_size; ++s)
            rig.input_left[s] = signal[(at + size_t(s)) % signal.size()];
        at += synth_block_size;
        rig.step();
    }
    return rig.value;
}

} // namespace

TEST(FollowerMods, EnvelopeFollowerLevelFloorGainAndFall)
{
    // A DC input of 0.25 has the follower level sqrt(0.25) = 0.5; rise 0 jumps.
    const std::vector<float> dc(synth_block_size, 0.25f);
    struct Case { uint8_t floor, gain; float expected; };
    const Case cases[] = {
        {0, 32, 0.5f},                                     // floor 0, gain 1
        {0, 64, 1.0f},                                     // gain 2, clamped
        {64, 32, (0.5f - 64 * 0.0078046876f) / (1.0f - 64 * 0.0078046876f)},
        {127, 127, 0.0f},                                  // floor 0.999 above the level
    };
    for (const Case& c : cases)
    {
        ModRig rig(synth_mod_kind_envelope_follower, {{1, 1}, {3, 95}, {4, c.floor}, {5, c.gain}});
        size_t at = 0;
        EXPECT_NEAR(feed(rig, dc, 1, at), c.expected, 1e-5) << int(c.floor) << " " << int(c.gain);
    }
    // Floor 127 on a full-scale input: (level - 0.999) x 1000 x gain.
    ModRig full(synth_mod_kind_envelope_follower, {{1, 1}, {4, 127}, {5, 32}});
    const std::vector<float> one(synth_block_size, 1.0f);
    size_t at = 0;
    EXPECT_NEAR(feed(full, one, 1, at), 1.0f, 1e-3);

    // Silence: the fall time (byte 95, about 492 ms to -60 dB) takes it down.
    ModRig rig(synth_mod_kind_envelope_follower, {{1, 1}, {3, 95}, {5, 32}});
    feed(rig, dc, 5, at);
    const std::vector<float> quiet(synth_block_size, 0.0f);
    const float blocks = synth_lerp(glide_blocks, 127.0f * synth_unipolar(95));
    const float half = feed(rig, quiet, int(blocks / 2), at);
    EXPECT_NEAR(half, 0.5f * std::exp(-6.91f / 2.0f), 0.005f);
    EXPECT_NEAR(feed(rig, quiet, int(blocks / 2), at), 0.5f * std::exp(-6.91f), 0.001f);

    // An input byte above 4 gives 0 and keeps the state; byte 0 reads silence.
    ModRig held(synth_mod_kind_envelope_follower, {{1, 1}, {3, 127}, {5, 32}});
    feed(held, dc, 3, at);
    held.params[1] = 5;
    EXPECT_EQ(feed(held, dc, 10, at), 0.0f);
    held.params[1] = 1;
    EXPECT_NEAR(feed(held, quiet, 1, at), 0.5f, 1e-3);
    held.params[1] = 0;
    for (int i = 0; i < 6000; ++i)
        held.step();
    EXPECT_LT(held.value, 0.01f);
}

TEST(FollowerMods, TimbreFollowerHearsBrightness)
{
    // Sensitivity 0 puts the split high: a 6 kHz sine is bright, 200 Hz dull.
    auto brightness = [](double hz, uint8_t sensitivity) {
        ModRig rig(synth_mod_kind_timbre_follower, {{1, 1}, {5, 32}, {6, sensitivity}});
        const std::vector<float> s = signal_measure::sine(48000, hz, 0.5);
        size_t at = 0;
        return feed(rig, s, 500, at);
    };
    EXPECT_GT(brightness(6000.0, 0), 5.0f * brightness(200.0, 0));
    EXPECT_LT(brightness(200.0, 0), 0.05f);
    // Sensitivity 127: the split at note 44.45 (about 100 Hz), most of the
    // spectrum is bright.
    EXPECT_GT(brightness(1000.0, 127), 5.0f * brightness(1000.0, 0));

    // Silence gives 0, and so does a signal under the noise-floor gate.
    ModRig gated(synth_mod_kind_timbre_follower, {{1, 1}, {4, 127}, {5, 127}, {6, 127}});
    const std::vector<float> soft = signal_measure::sine(48000, 3000.0, 0.9);
    size_t at = 0;
    EXPECT_EQ(feed(gated, soft, 200, at), 0.0f);
    ModRig silent(synth_mod_kind_timbre_follower, {{1, 0}, {5, 127}});
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(silent.step(), 0.0f);
}

TEST(FollowerMods, DrumTriggerFiresWhileTheOnsetRises)
{
    ModRig rig(synth_mod_kind_drum_trigger, {{1, 1}, {3, 95}, {4, 6}, {5, 64}, {6, 2}});
    // Silence: 0 and no trigger.
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(rig.step(), 0.0f);
        EXPECT_FALSE(rig.fired(2));
    }
    // A hit: a decaying 150 Hz burst.
    std::vector<float> hit(48000 / 2);
    for (size_t i = 0; i < hit.size(); ++i)
        hit[i] = float(std::sin(6.283185307 * 150.0 * double(i) / 48000.0) * std::exp(-double(i) / 2400.0));
    size_t at = 0;
    int fires = 0;
    float last = 0.0f, peak = 0.0f;
    for (int b = 0; b < 400; ++b)
    {
        feed(rig, hit, 1, at);
        if (rig.fired(2))
        {
            ++fires;
            EXPECT_EQ(rig.value, 0.0f) << "a firing block outputs 0";
            EXPECT_LT(b, 60) << "fires only during the rise";
        }
        peak = std::max(peak, rig.value);
        last = rig.value;
    }
    EXPECT_GE(fires, 1);
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(last, peak);
}
