#include "mod_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {


// Step and reset triggers.
using mod_source::clock1, mod_source::clock2;

} // namespace

TEST(DynamicsMods, BouncingBallFallsBouncesAndStops)
{
    // Force 0 from height 1 with bounciness 0: a fall, a trigger at the first
    // contact, another in the next block (in which it stops), then 0.
    ModRig rig(synth_mod_kind_bouncing_ball, {{1, 127}, {2, 0}, {3, uint8_t(clock1)}, {4, 127}, {5, 0}, {6, 1}});
    EXPECT_EQ(rig.step(), 0.0f); // at rest until thrown
    EXPECT_EQ(rig.step({clock1}), 1.0f);
    std::vector<uint64_t> fired;
    float previous = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        const float v = rig.step();
        if (fired.empty())
        {
            EXPECT_LE(v, previous);
        }
        previous = v;
        if (rig.fired(1))
            fired.push_back(rig.block);
    }
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], fired[0] + 1);
    // With dt 0.1 per block the fall from 1 takes about sqrt(2) / 0.1 = 14 blocks.
    EXPECT_NEAR(double(fired[0]) - 2.0, 14.0, 2.0);
    EXPECT_EQ(rig.value, 0.0f);

    // Bounciness 0.99: many bounces, each fires, the height stays within 0..1.
    ModRig bouncy(synth_mod_kind_bouncing_ball, {{1, 127}, {2, 127}, {3, uint8_t(clock1)}, {4, 127}, {5, 127}, {6, 1}});
    bouncy.step({clock1});
    int bounces = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const float v = bouncy.step();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        bounces += bouncy.fired(1);
    }
    EXPECT_GT(bounces, 10);
}

TEST(DynamicsMods, BouncingBallsPulseOneBlockAfterEachImpact)
{
    ModRig rig(synth_mod_kind_bouncing_balls, {{1, 127}, {2, 64}, {3, uint8_t(clock1)}, {4, 127}, {5, 0}, {6, 0}, {7, 1}});
    // Dropped from height 1 the ball lands in its 14th block; the pulse (the
    // bounce velocity 0.7 x 1.4) and the trigger come one block later.
    rig.step({clock1});
    float pulse = 0.0f;
    while (pulse == 0.0f && rig.block < 100)
    {
        pulse = rig.step();
        EXPECT_EQ(rig.fired(1), pulse > 0.0f);
    }
    EXPECT_EQ(rig.block, 15u);
    EXPECT_NEAR(pulse, 0.98f, 1e-4f);
    // Fall time 0: the pulse ends at once.
    EXPECT_EQ(rig.step(), 0.0f);

    // The ninth throw reuses the first ball: never more than eight in the air.
    ModRig many(synth_mod_kind_bouncing_balls, {{1, 64}, {2, 127}, {3, uint8_t(clock1)}, {4, 127}, {5, 64}, {6, 64}, {7, 1}});
    for (int i = 0; i < 9; ++i)
        many.step({clock1});
    for (int i = 0; i < 3000; ++i)
    {
        const float v = many.step_if(i % 97 == 0, clock1);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(DynamicsMods, SpringDamperFollowsAndSnapsToANewInput)
{
    ModRig rig(synth_mod_kind_spring_damper, {{1, 2}, {2, 64}, {3, 64}});
    rig.sources[2] = 0.2f;
    EXPECT_EQ(rig.step(), 0.2f); // a new selector is taken up at rest
    rig.sources[2] = 0.8f;
    float hi = 0.0f;
    for (int i = 0; i < 3000; ++i)
        hi = std::max(hi, rig.step());
    EXPECT_NEAR(rig.value, 0.8f, 0.01f); // settles on the input
    EXPECT_GT(hi, 0.8f);                  // after an overshoot
    // Changing the selector snaps to the new value with no overshoot.
    rig.sources[3] = 0.3f;
    rig.params[1] = 3;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(rig.step(), 0.3f);
    // Bounded for extreme bytes, also with the input jumping about.
    for (uint8_t b : {0, 127})
    {
        ModRig s(synth_mod_kind_spring_damper, {{1, 2}, {2, b}, {3, uint8_t(127 - b)}});
        for (int i = 0; i < 5000; ++i)
        {
            s.sources[2] = i % 100 < 50 ? 1.0f : 0.0f;
            const float v = s.step();
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
        }
    }
}

TEST(DynamicsMods, OneDimensionalMaps)
{
    // Logistic map, parameter 0 (r = 2): settles on 0.5; centred: 0.
    ModRig logistic(synth_mod_kind_logistic_map, {{1, uint8_t(clock2)}, {2, 0}, {3, uint8_t(clock1)}, {4, 0}});
    EXPECT_EQ(logistic.step(), 0.5f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(logistic.step({clock1}), 0.5f);
    logistic.params[4] = 1;
    EXPECT_EQ(logistic.step({clock1}), 0.0f);
    // r at 127 is 3.9999: chaos, bounded in 0..1.
    ModRig chaotic(synth_mod_kind_logistic_map, {{1, uint8_t(clock2)}, {2, 127}, {3, uint8_t(clock1)}});
    EXPECT_NEAR(chaotic.step({clock1}), 3.9999f * 0.25f, 1e-6f);
    for (int i = 0; i < 1000; ++i)
    {
        const float v = chaotic.step({clock1});
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
    }
    // The reset comes first, then the step of the same block.
    EXPECT_NEAR(chaotic.step({clock1, clock2}), 3.9999f * 0.25f, 1e-6f);

    // Tent map: mu = 1 (byte 0) halves towards... x < 0.5: x; else 1 - x.
    struct TentRow { uint8_t parameter; float mu; };
    for (const TentRow r : {TentRow {0, 1.0f}, TentRow {64, 1.4142135f}, TentRow {127, 1.999f}})
    {
        ModRig tent(synth_mod_kind_tent_map, {{1, uint8_t(clock2)}, {2, r.parameter}, {3, uint8_t(clock1)}, {4, 1}});
        EXPECT_NEAR(tent.step(), 0.5f - r.mu / (r.mu + 1.0f), 1e-6f);
        EXPECT_NEAR(tent.step({clock1}), r.mu * 0.5f - r.mu / (r.mu + 1.0f), 1e-6f);
        for (int i = 0; i < 500; ++i)
        {
            const float v = tent.step({clock1}) + r.mu / (r.mu + 1.0f);
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
        }
    }

    // Circle map: K = 0 adds omega each step, wrapped into 0..1.
    ModRig circle(synth_mod_kind_circle_map, {{1, uint8_t(clock2)}, {2, 0}, {3, uint8_t(clock1)}, {4, 32}});
    EXPECT_EQ(circle.step(), 0.5f);
    EXPECT_EQ(circle.step({clock1}), 0.75f);
    EXPECT_EQ(circle.step({clock1}), 0.0f);
    EXPECT_EQ(circle.step({clock1}), 0.25f);
    // Full coupling and omega: bounded, finite.
    ModRig strong(synth_mod_kind_circle_map, {{1, uint8_t(clock2)}, {2, 127}, {3, uint8_t(clock1)}, {4, 127}});
    for (int i = 0; i < 2000; ++i)
    {
        const float v = strong.step({clock1});
        ASSERT_TRUE(v >= 0.0f && v < 1.0f) << v;
    }
}

TEST(DynamicsMods, ChaoticMapEquations)
{
    // Before any trigger: the initial value.
    ModRig rig(synth_mod_kind_chaotic_map, {{1, uint8_t(clock2)}, {2, 0}, {3, uint8_t(clock1)}, {4, 64}});
    EXPECT_EQ(rig.step(), 0.5f);
    // Equation 0 (Duffing with b = 0): 2.75 x - x^3.
    EXPECT_NEAR(rig.step({clock1}), 0.75f, 1e-6f); // 1.25 folds back to 0.75 (an odd lap)

    // Henon at 127 (a = 1.4) and 126 (a = 1.03): 1 - a x^2 + 0.3 y from x = y = 0.5.
    struct Row { uint8_t equation; float a; };
    for (const Row r : {Row {127, 1.4f}, Row {126, 1.4f - 0.4f * (5.0f * 126.0f / 128.0f - 4.0f)}})
    {
        ModRig h(synth_mod_kind_chaotic_map, {{1, uint8_t(clock2)}, {2, r.equation}, {3, uint8_t(clock1)}, {4, 64}});
        float v = 1.0f - r.a * 0.25f + 0.15f;
        v -= std::floor(v);
        EXPECT_NEAR(h.step({clock1}), v, 1e-6f) << int(r.equation);
    }
    EXPECT_NEAR(1.4f - 0.4f * (5.0f * 126.0f / 128.0f - 4.0f), 1.03f, 0.002f);

    // Every equation byte stays in 0..1 and finite, also with the byte
    // modulated to its extremes.
    for (float q : {0.0f, 31.0f, 64.0f, 100.0f, 126.9f, 127.0f})
        for (uint8_t init : {0, 64, 127})
        {
            ModRig m(synth_mod_kind_chaotic_map, {{1, uint8_t(clock2)}, {3, uint8_t(clock1)}, {4, init}});
            m.modulate(2, q);
            for (int i = 0; i < 500; ++i)
            {
                const float v = m.step({clock1});
                ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << q << " " << int(init) << " " << v;
            }
        }
}

TEST(DynamicsMods, CellularAutomaton)
{
    // Initial state 5: only cell 5, 32 / 2^32 before the first step.
    ModRig rig(synth_mod_kind_cellular_automaton, {{1, uint8_t(clock2)}, {2, 0}, {3, uint8_t(clock1)}, {4, 5}, {5, 21}, {6, 1}});
    EXPECT_EQ(rig.step(), float(32.0 / 4294967296.0));
    // Rule 0 (byte 0): all cells 0 after one step; observed cell 5 (byte 21:
    // 21 x 31 / 127 = 5.1) changed, so its trigger fires.
    EXPECT_EQ(rig.step({clock1}), 0.0f);
    EXPECT_TRUE(rig.fired(1));
    EXPECT_EQ(rig.step({clock1}), 0.0f);
    EXPECT_FALSE(rig.fired(1));
    // The reset sets the initial state again.
    EXPECT_EQ(rig.step({clock2}), float(32.0 / 4294967296.0));

    // Rule 204 (identity, index 90: byte 124) keeps the cells; rule 170
    // (shift from the right, index 83: byte 115) moves cell 5 to cell 4;
    // rule 240 is not in the table.
    struct Row { uint8_t rule_byte; double after; };
    for (const Row r : {Row {124, 32.0}, Row {115, 16.0}})
    {
        ModRig a(synth_mod_kind_cellular_automaton, {{2, r.rule_byte}, {3, uint8_t(clock1)}, {4, 5}});
        EXPECT_EQ(a.step({clock1}), float(r.after / 4294967296.0)) << int(r.rule_byte);
    }
    // Seeded states (32 and up) fill the cells from the generator; every rule
    // byte, also modulated to its extremes, stays within 0..1.
    for (float rule : {0.0f, 62.0f, 126.99f, 127.0f})
    {
        ModRig a(synth_mod_kind_cellular_automaton, {{3, uint8_t(clock1)}, {4, 77}, {5, 127}, {6, 1}});
        a.modulate(2, rule);
        const float first = a.step();
        EXPECT_GT(first, 0.0f);
        for (int i = 0; i < 200; ++i)
        {
            const float v = a.step({clock1});
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
        }
    }
}
