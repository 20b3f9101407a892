#include "engine/cores/lfo_core.h"
#include "engine/tables.h"
#include "engine_harness.h"
#include "mod_rig.h"
#include "patch_fixtures.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double two_pi = 6.283185307179586;


// Trigger and gate numbers the tests route through.
using mod_source::channel1;
using mod_source::gate1;

// Blocks between successive firings of trigger output 1 over `blocks` blocks.
std::vector<uint64_t> firing_intervals(ModRig& rig, int blocks)
{
    std::vector<uint64_t> at;
    for (int i = 0; i < blocks; ++i)
    {
        rig.step();
        if (rig.fired(1))
            at.push_back(rig.block);
    }
    std::vector<uint64_t> intervals;
    for (size_t i = 1; i < at.size(); ++i)
        intervals.push_back(at[i] - at[i - 1]);
    return intervals;
}

} // namespace

// ---------------------------------------------------------------------------
// LFOs

TEST(LfoMods, SimpleLfoIsASineAtItsRate)
{
    for (uint8_t rate : {0, 19, 64, 100})
    {
        ModRig rig(synth_mod_kind_lfo_simple, {{1, rate}});
        const uint32_t increment = lfo_core_increment(lfo_rate_increment, synth_unipolar(rate));
        // The rate curve: 1/15 Hz at 0, 150 Hz at 1, exponential between.
        const double hz = double(increment) * 1000.0 / 4294967296.0;
        EXPECT_NEAR(hz, std::pow(2250.0, rate / 128.0) / 15.0, 0.003 * hz) << int(rate);
        for (int k = 1; k <= 400; ++k)
        {
            const float v = rig.step();
            const double phase = double(uint32_t(uint64_t(increment) * uint64_t(k))) / 4294967296.0;
            ASSERT_NEAR(v, std::sin(two_pi * phase), 2e-4) << int(rate) << " block " << k;
            ASSERT_EQ(v, rig.returned_output);
        }
    }
}

TEST(LfoMods, LfoShapeBytesOutsideOneToFourPlayTheSine)
{
    std::vector<float> reference;
    for (uint8_t shape : {0, 5, 127, 128})
    {
        ModRig rig(synth_mod_kind_lfo, {{1, 90}, {3, shape}, {4, 30}, {5, 127}});
        std::vector<float> out;
        for (int i = 0; i < 200; ++i)
            out.push_back(rig.step());
        if (reference.empty())
            reference = out;
        EXPECT_EQ(out, reference) << int(shape);
    }
    ModRig square(synth_mod_kind_lfo, {{1, 90}, {3, 2}, {4, 64}, {5, 127}});
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(std::fabs(square.step()), 1.0f);
}

TEST(LfoMods, FadeRampsRestartAtEachTrigger)
{
    // A full-width square of 1/15 Hz reset to phase 0 stays at +1, so the
    // output is the fade itself.
    struct Case
    {
        uint8_t fade;
        float before_trigger;
        std::vector<std::pair<int, float>> after; // (blocks after the trigger, fade)
    };
    const Case cases[] = {
        {64, 1.0f, {{0, 0.0f}, {1, 0.5f}, {2, 1.0f}, {50, 1.0f}}},            // 2 ms ramp in
        {127, 1.0f, {{0, 0.0f}, {4000, 0.5f}, {8000, 1.0f}, {9000, 1.0f}}},    // 8 s in
        {0, 0.0f, {{0, 1.0f}, {4000, 0.5f}, {8000, 0.0f}, {9000, 0.0f}}},      // 8 s out: silent before
    };
    for (const Case& c : cases)
    {
        ModRig rig(synth_mod_kind_lfo, {{1, 0}, {2, uint8_t(channel1)}, {3, 2}, {4, 127}, {5, c.fade}});
        for (int i = 0; i < 10; ++i)
            rig.step();
        EXPECT_EQ(rig.value, c.before_trigger) << int(c.fade);
        int at = 0;
        rig.step({channel1});
        for (const auto& [blocks, expected] : c.after)
        {
            while (at < blocks)
            {
                rig.step();
                ++at;
            }
            EXPECT_NEAR(rig.value, expected, 2e-3) << int(c.fade) << " +" << blocks;
        }
    }
}

TEST(LfoMods, CycleTriggerFiresOnWrapsAndResets)
{
    // Rate 127: 150 Hz, a wrap every 6.67 blocks.
    ModRig rig(synth_mod_kind_lfo, {{1, 127}, {2, uint8_t(channel1)}, {7, 1}});
    const std::vector<uint64_t> intervals = firing_intervals(rig, 1000);
    ASSERT_GE(intervals.size(), 140u);
    for (uint64_t i : intervals)
        ASSERT_TRUE(i == 6 || i == 7) << i;
    // A reset fires in its own block, whatever the phase.
    // A square of half width reset to phase 0.5 turns low at once.
    ModRig slow(synth_mod_kind_slow_lfo, {{1, 100}, {2, uint8_t(channel1)}, {3, 2}, {4, 64}, {5, 64}, {6, 3}});
    EXPECT_EQ(slow.step(), 1.0f);
    EXPECT_FALSE(slow.fired(3));
    EXPECT_EQ(slow.step({channel1}), -1.0f);
    EXPECT_TRUE(slow.fired(3));
}

TEST(LfoMods, SlowLfoPeriodsFromASecondToADay)
{
    // Period 0: one cycle per second.
    ModRig second(synth_mod_kind_slow_lfo, {{6, 1}});
    for (uint64_t i : firing_intervals(second, 5000))
        EXPECT_TRUE(i == 1000 || i == 1001) << i;

    // Period 127: 49 per block (a cycle in about a day), seen on the sine's
    // steepest part.
    ModRig day(synth_mod_kind_slow_lfo, {{1, 127}, {4, 64}});
    const int blocks = 200000;
    for (int i = 0; i < blocks; ++i)
        day.step();
    EXPECT_NEAR(day.value, std::sin(two_pi * 49.0 * blocks / 4294967296.0), 2.0 / 32767.0);
    EXPECT_EQ(slow_lfo_rate_increment[0], 49u);
}

TEST(LfoMods, SyncLfoCountsClockTicks)
{
    struct Case { uint8_t division; double blocks; };
    // At 120 BPM a tick is 20.83 ms: "1/4" is 500 blocks, "1/8T" 166.7, "1/1" 2000.
    const Case cases[] = {{6, 500.0}, {9, 500.0 / 3.0}, {3, 2000.0}};
    for (const Case& c : cases)
    {
        ModRig rig(synth_mod_kind_lfo_sync, {{1, c.division}, {6, 1}});
        rig.bpm = 120.0;
        // Measured after the first division; cycles then follow the tempo.
        for (int i = 0; i < int(2.0 * c.blocks) + 2; ++i)
            rig.step();
        const std::vector<uint64_t> intervals = firing_intervals(rig, int(8.0 * c.blocks));
        ASSERT_GE(intervals.size(), 6u) << int(c.division);
        for (uint64_t i : intervals)
            EXPECT_NEAR(double(i), c.blocks, 1.5) << int(c.division);
    }

    // Before a measurement: one cycle per 15 s. A stopped clock keeps the
    // last measured period, as does a division byte above 13.
    for (uint8_t division : {6, 14, 200})
    {
        ModRig rig(synth_mod_kind_lfo_sync, {{1, 6}, {6, 1}});
        rig.bpm = 120.0;
        for (int i = 0; i < 1100; ++i)
            rig.step();
        rig.bpm = 0.0; // the tick stands still
        rig.params[1] = division;
        for (uint64_t i : firing_intervals(rig, 3000))
            EXPECT_NEAR(double(i), 500.0, 1.0) << int(division);
    }
    ModRig unclocked(synth_mod_kind_lfo_sync, {{1, 6}, {6, 1}});
    const std::vector<uint64_t> none = firing_intervals(unclocked, 16000);
    ASSERT_EQ(none.size(), 0u);
}

// ---------------------------------------------------------------------------
// Envelopes

namespace {

// Blocks from the stage's start until the output first crosses halfway.
int half_crossing(ModRig& rig, float from, float to, int limit = 20000)
{
    const float half = 0.5f * (from + to);
    for (int n = 0; n < limit; ++n)
        if ((to > from) == (rig.step() >= half))
            return n;
    return -1;
}

} // namespace

TEST(EnvelopeMods, StageTimesMeasuredInBlocks)
{
    // Time byte -> segment duration in blocks (envelope_rate at 2 x byte).
    struct Row { uint8_t time; double blocks; };
    const Row rows[] = {{0, 2.0}, {8, 5.787}, {32, 60.75}, {64, 507.2}, {96, 2375.0}, {127, 8000.0}};
    for (const Row& r : rows)
    {
        // Attack 0 -> 1 with the gate open; sustain 1, decay 0.
        ModRig attack(synth_mod_kind_env_simple, {{1, r.time}, {3, 127}});
        attack.gates[1] = 1;
        EXPECT_NEAR(half_crossing(attack, 0.0f, 1.0f), r.blocks / 2.0, 1.0) << "attack " << int(r.time);

        // Decay 1 -> sustain 0.
        ModRig decay(synth_mod_kind_env_simple, {{2, r.time}, {3, 0}});
        decay.gates[1] = 1; // attack 0 is skipped: the decay starts at once
        EXPECT_NEAR(half_crossing(decay, 1.0f, 0.0f), r.blocks / 2.0, 1.5) << "decay " << int(r.time);

        // Release sustain 1 -> 0 after the gate closes.
        ModRig release(synth_mod_kind_env_simple, {{3, 127}, {4, r.time}});
        release.gates[1] = 1;
        for (int i = 0; i < 5; ++i)
            release.step();
        EXPECT_EQ(release.value, 1.0f);
        release.gates[1] = 0;
        EXPECT_NEAR(half_crossing(release, 1.0f, 0.0f), r.blocks / 2.0, 1.0) << "release " << int(r.time);
    }
}

TEST(EnvelopeMods, SimpleEnvelopeFollowsTheControllerGate)
{
    // All bytes 0: the sustain level 0 from the first block.
    ModRig zero(synth_mod_kind_env_simple);
    zero.gates[1] = 1;
    EXPECT_EQ(zero.step(), 0.0f);

    // Sustain 1 with zero times: 1 at once; the release takes two blocks.
    ModRig rig(synth_mod_kind_env_simple, {{3, 127}});
    EXPECT_EQ(rig.step(), 0.0f); // never started: the final level
    rig.gates[1] = 1;
    EXPECT_EQ(rig.step(), 1.0f);
    rig.gates[1] = 0;
    EXPECT_EQ(rig.step(), 1.0f);
    EXPECT_EQ(rig.step(), 0.5f);
    EXPECT_EQ(rig.step(), 0.0f);

    // A gate closed during the attack releases from the level reached.
    ModRig early(synth_mod_kind_env_simple, {{1, 64}, {3, 127}, {4, 64}});
    early.gates[1] = 1;
    for (int i = 0; i < 100; ++i)
        early.step();
    const float reached = early.value;
    early.gates[1] = 0;
    EXPECT_NEAR(early.step(), reached, 1e-6f);
    EXPECT_LT(early.step(), reached);
    // Each new gate restarts from 0 (hard reset).
    early.gates[1] = 1;
    EXPECT_EQ(early.step(), 0.0f);
}

TEST(EnvelopeMods, DahdsrDelayRetriggerAndSustainTrigger)
{
    // Delay 127: eight seconds of silence, then the attack (a jump when the
    // attack is 0, a ramp otherwise).
    for (uint8_t attack : {0, 32})
    {
        ModRig delayed(synth_mod_kind_env, {{1, uint8_t(gate1)}, {3, 64}, {4, attack}, {6, 127}, {8, 127}});
        delayed.gates[gate1] = 1;
        for (int i = 0; i < 7990; ++i)
            ASSERT_EQ(delayed.step(), 0.0f) << i;
        for (int i = 0; i < 20; ++i)
            delayed.step();
        EXPECT_NEAR(delayed.value, attack ? 8.0f / 60.75f : 1.0f, 1.5f / 60.75f) << int(attack);
    }

    // Retriggered at 0.6: the attack restarts from there, or from 0 with a hard reset.
    for (uint8_t hard : {0, 1})
    {
        ModRig rig(synth_mod_kind_env, {{1, uint8_t(gate1)}, {2, uint8_t(channel1)}, {3, 64}, {4, 64}, {6, 127}, {10, hard}});
        rig.gates[gate1] = 1;
        while (rig.step() < 0.6f)
            ASSERT_LT(rig.block, 1000u);
        const float level = rig.value;
        EXPECT_NEAR(rig.step({channel1}), hard ? 0.0f : level, 1e-6f) << int(hard);
        EXPECT_GT(rig.step(), hard ? 0.0f : level);
    }

    // The sustain trigger fires once per start when the sustain stage is
    // entered (also straight away with zero times), not while it holds.
    for (uint8_t attack : {0, 20})
    {
        ModRig rig(synth_mod_kind_env, {{1, uint8_t(gate1)}, {2, uint8_t(channel1)}, {3, 64}, {4, attack}, {6, 64}, {11, 2}});
        rig.gates[gate1] = 1;
        std::vector<uint64_t> fired;
        for (int i = 0; i < 600; ++i)
        {
            rig.step_if(i == 300, channel1);
            if (rig.fired(2))
                fired.push_back(rig.block);
        }
        ASSERT_EQ(fired.size(), 2u) << int(attack);
        EXPECT_LT(fired[0], 100u);
        EXPECT_GT(fired[1], 300u);
        EXPECT_NEAR(rig.value, 64.0f / 128.0f, 1e-6f);
    }

    // Shape 0 (log side) lags the linear attack, 127 (exp side) leads it.
    float mid[3];
    const uint8_t shapes[3] = {0, 64, 127};
    for (int s = 0; s < 3; ++s)
    {
        ModRig rig(synth_mod_kind_env, {{1, uint8_t(gate1)}, {3, shapes[s]}, {4, 64}, {6, 127}});
        rig.gates[gate1] = 1;
        for (int i = 0; i < 254; ++i)
            rig.step();
        mid[s] = rig.value;
    }
    EXPECT_LT(mid[0], mid[1]);
    EXPECT_NEAR(mid[1], 0.5f, 0.01f);
    EXPECT_GT(mid[2], mid[1]);
}

TEST(EnvelopeMods, TimeRampsFromZeroToOneAfterATrigger)
{
    // Time 0: 0, 0.5, then 1 with the end trigger in the third block only.
    ModRig rig(synth_mod_kind_time, {{1, uint8_t(channel1)}, {3, 1}});
    const float expected[] = {0.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(rig.step(), expected[i]) << i;
        EXPECT_EQ(rig.fired(1), i == 2) << i;
    }

    // Time 64 (507 blocks): start, middle and end, and again after a retrigger.
    ModRig slow(synth_mod_kind_time, {{1, uint8_t(channel1)}, {2, 64}, {3, 1}});
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(slow.step_if(round != 0, channel1), 0.0f);
        for (int i = 1; i < 254; ++i)
            slow.step();
        EXPECT_NEAR(slow.value, 0.5f, 0.002f);
        int fired = 0;
        for (int i = 254; i < 600; ++i)
            fired += slow.step() == 1.0f && slow.fired(1);
        EXPECT_EQ(slow.value, 1.0f);
        EXPECT_EQ(fired, 1) << round;
    }
}

// ---------------------------------------------------------------------------
// Through the voice: a mapping from an LFO moves a sine's pitch.

TEST(LfoMods, MappedLfoIsAudibleAsVibrato)
{
    using test_patches::set;
    const uint8_t rate = 64;
    EngineHarness h;
    set(&h.patch, metapatch_section_osc, 0, 0, 27); // sine
    set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1); // dry
    set(&h.patch, metapatch_section_mod, 0, 0, synth_mod_kind_lfo_simple);
    set(&h.patch, metapatch_section_mod, 0, 1, rate);
    uint8_t* map = metapatch_slot_bytes(h.patch.body, metapatch_section_mappings, 0);
    map[0] = metapatch_source_mod1;
    map[1] = 0; // the Patch module
    map[2] = metapatch_general_fine;
    map[3] = 96; // amount +0.5: fine 64 +- 63.5, about +-1 semitone
    h.send({0x90, 69, 127});
    const auto [l, r] = h.render(3000);

    // Pitch track in semitones from A440, one value per 20 ms window.
    const size_t window = 960;
    std::vector<double> track;
    for (size_t at = 200 * 48; at + window <= l.size(); at += window)
    {
        const std::vector<float> part(l.begin() + long(at), l.begin() + long(at + window));
        track.push_back(12.0 * std::log2(signal_measure::frequency(part, 0) / 440.0));
    }
    double lo = 1e9, hi = -1e9, mean = 0.0;
    for (double t : track)
    {
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        mean += t / double(track.size());
    }
    EXPECT_NEAR(0.5 * (hi - lo), 1.0, 0.04); // depth: +-1 semitone
    EXPECT_NEAR(mean, 0.0, 0.05);

    // Rate: upward crossings of the track through its mean.
    std::vector<double> crossings;
    for (size_t i = 1; i < track.size(); ++i)
        if (track[i - 1] < mean && track[i] >= mean)
            crossings.push_back(double(i - 1) + (mean - track[i - 1]) / (track[i] - track[i - 1]));
    ASSERT_GE(crossings.size(), 5u);
    const double hz = double(crossings.size() - 1) / ((crossings.back() - crossings.front()) * 0.02);
    const double expected = double(lfo_core_increment(lfo_rate_increment, synth_unipolar(rate))) * 1000.0 / 4294967296.0;
    EXPECT_NEAR(hz, expected, 0.02 * expected);
}
