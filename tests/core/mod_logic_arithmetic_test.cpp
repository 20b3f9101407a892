#include "engine/tables.h"
#include "mod_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {


using mod_source::channel1, mod_source::channel2, mod_source::channel3;
using mod_source::gate1, mod_source::gate2, mod_source::gate3;
using mod_source::in, mod_source::in2, mod_source::in3, mod_source::in4;

using mod_source::run;

} // namespace

// ---------------------------------------------------------------------------
// Gate and trigger logic

TEST(LogicMods, GateCombinatorOperations)
{
    // (a = gate channel 1, g = gate 2) for each operation.
    const int expected[9][4] = {
        // a,g = 00 01 10 11
        {0, 1, 0, 1}, // set
        {0, 1, 1, 1}, // or
        {0, 0, 0, 1}, // and
        {0, 1, 1, 0}, // xor
        {1, 1, 0, 1}, // imply
        {1, 0, 0, 0}, // nor
        {1, 1, 1, 0}, // nand
        {1, 0, 0, 1}, // xnor
        {0, 0, 1, 0}, // nimply
    };
    for (uint8_t op = 0; op < 10; ++op)
        for (int ag = 0; ag < 4; ++ag)
        {
            ModRig rig(synth_mod_kind_gate_combinator, {{1, 1}, {2, op}, {3, uint8_t(gate2)}});
            rig.gate_out(1) = uint8_t(ag >> 1);
            rig.gates[gate2] = uint8_t(ag & 1);
            const int e = expected[op < 9 ? op : 0][ag]; // other operations act as set
            EXPECT_EQ(rig.step(), float(e)) << int(op) << " " << ag;
            EXPECT_EQ(rig.gate_out(1), e) << int(op) << " " << ag;
        }

    // Operations in turn: (set GATE1) and GATE3; an input of 0 is skipped.
    ModRig chain(synth_mod_kind_gate_combinator, {{1, 2}, {2, 0}, {3, uint8_t(gate1)}, {4, 2}, {5, uint8_t(gate3)}, {6, 1}, {7, 0}});
    chain.gates[gate1] = 1;
    chain.gates[gate3] = 0;
    EXPECT_EQ(chain.step(), 0.0f);
    chain.gates[gate3] = 1;
    EXPECT_EQ(chain.step(), 1.0f);

    // All inputs 0: the channel keeps its value and the output mirrors it.
    ModRig idle(synth_mod_kind_gate_combinator, {{1, 3}});
    idle.gate_out(3) = 1;
    EXPECT_EQ(idle.step(), 1.0f);
    EXPECT_EQ(idle.gate_out(3), 1);
    // nor with the channel itself inverts it every block.
    ModRig flip(synth_mod_kind_gate_combinator, {{1, 1}, {2, 5}, {3, uint8_t(gate1)}});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flip.step(), float(i % 2 == 0)) << i;
    // An output byte of 0 or above 4 does nothing.
    for (uint8_t out : {0, 5, 200})
    {
        ModRig none(synth_mod_kind_gate_combinator, {{1, out}, {2, 5}, {3, uint8_t(gate1)}});
        EXPECT_EQ(none.step(), 0.0f);
        for (int g = 0; g < synth_gate_count; ++g)
            EXPECT_EQ(none.gates[g], 0);
    }
}

TEST(LogicMods, TriggerCombinatorRewritesTheChannel)
{
    // and with an input that did not fire clears the channel's flag.
    ModRig rig(synth_mod_kind_trigger_combinator, {{1, 1}, {2, 2}, {3, uint8_t(channel2)}});
    EXPECT_EQ(rig.step({channel1}), 0.0f);
    EXPECT_FALSE(rig.fired(1));
    EXPECT_EQ(rig.step({channel1, channel2}), 1.0f);
    EXPECT_TRUE(rig.fired(1));
    // Between triggers the display decays.
    EXPECT_NEAR(rig.step(), 0.9727385f, 1e-6f);
    // or merges inputs; trigger operations above 4 act as set.
    ModRig merge(synth_mod_kind_trigger_combinator, {{1, 4}, {2, 1}, {3, uint8_t(channel1)}, {4, 1}, {5, uint8_t(channel2)}});
    merge.step({channel2});
    EXPECT_TRUE(merge.fired(4));
    ModRig odd(synth_mod_kind_trigger_combinator, {{1, 2}, {2, 8}, {3, uint8_t(channel1)}});
    odd.step({channel1});
    EXPECT_TRUE(odd.fired(2));
    odd.step({21}); // channel 2 itself, not the input: set to the (unfired) input clears it
    EXPECT_FALSE(odd.fired(2));
}

TEST(LogicMods, GateToTrigger)
{
    ModRig rig(synth_mod_kind_gate2trig, {{1, uint8_t(gate1)}, {2, 1}, {3, 2}});
    const int gate[] = {0, 1, 1, 1, 0, 0, 1};
    for (int i = 0; i < 7; ++i)
    {
        rig.gates[gate1] = uint8_t(gate[i]);
        const float v = rig.step();
        const bool rose = i > 0 && gate[i] && !gate[i - 1];
        const bool fell = i > 0 && !gate[i] && gate[i - 1];
        EXPECT_EQ(rig.fired(1), rose) << i;
        EXPECT_EQ(rig.fired(2), fell) << i;
        if (rose || fell)
        {
            EXPECT_EQ(v, 1.0f);
        }
    }
}

TEST(LogicMods, GateAndTriggerDelays)
{
    // Time byte -> delay in blocks: 7.8125 P rounded, at least 1, 1000 at 127.
    struct Row { uint8_t time; int blocks; };
    for (const Row r : {Row {0, 1}, Row {1, 8}, Row {64, 500}, Row {126, 984}, Row {127, 1000}})
    {
        ModRig gate(synth_mod_kind_gate_delay, {{1, 2}, {2, r.time}});
        ModRig trig(synth_mod_kind_trigger_delay, {{1, 3}, {2, r.time}});
        int gate_seen = -1, trig_seen = -1;
        for (int i = 0; i < 1100; ++i)
        {
            gate.gate_out(2) = i >= 10 ? 1 : 0; // opens at block 10
            if (gate.step() == 1.0f && gate_seen < 0)
                gate_seen = i;
            trig.step_if(i == 10, 22);
            if (trig.fired(3))
            {
                EXPECT_LT(trig_seen, 0) << "a delayed trigger fires once";
                trig_seen = i;
            }
        }
        EXPECT_EQ(gate_seen, 10 + r.blocks) << int(r.time);
        EXPECT_EQ(trig_seen, 10 + r.blocks) << int(r.time);
    }
    // Channel bytes of 0 or too high change nothing.
    ModRig none(synth_mod_kind_gate_delay, {{1, 5}});
    none.gate_out(1) = 1;
    EXPECT_EQ(none.step(), 0.0f);
    EXPECT_EQ(none.gate_out(1), 1);
}

TEST(LogicMods, ImpulseAndCount)
{
    // Jumps up at a trigger, decays toward 0 with the fall time; a smaller
    // second trigger does not jump down.
    ModRig imp(synth_mod_kind_impulse, {{1, in}, {2, uint8_t(channel1)}, {3, 64}});
    const float c = synth_lerp(glide_coefficient, 0.9921875f * 64.0f);
    EXPECT_EQ(run(imp, 0.8f, {channel1}), 0.8f);
    EXPECT_NEAR(run(imp, 0.3f, {channel1}), (0.8f - 0.3f) * c + 0.3f, 1e-6f);
    const float v = imp.value;
    EXPECT_NEAR(run(imp, 0.3f), v * c, 1e-6f);
    ModRig instant(synth_mod_kind_impulse, {{1, in}, {2, uint8_t(channel1)}, {3, 0}});
    EXPECT_EQ(run(instant, 0.8f, {channel1}), 0.8f);
    EXPECT_EQ(run(instant, 0.8f), 0.0f);

    // Count, 4 steps with wrap: 1/3, 2/3, 1, 0, the end trigger with the 0.
    ModRig count(synth_mod_kind_count, {{1, uint8_t(channel1)}, {2, 4}, {3, 1}, {4, uint8_t(channel2)}, {5, 4}});
    const float expected[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 0.0f, 1.0f / 3.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(count.step({channel1}), expected[i]) << i;
        EXPECT_EQ(count.fired(4), i == 3) << i;
    }
    EXPECT_EQ(count.step({channel2}), 0.0f);
    // Without wrap it rises past 1, and the 8-bit count returns to 0 after 255.
    ModRig open(synth_mod_kind_count, {{1, uint8_t(channel1)}, {2, 4}, {3, 0}, {5, 4}});
    int fires = 0;
    for (int i = 1; i <= 256; ++i)
    {
        const float o = open.step({channel1});
        fires += open.fired(4);
        if (i == 6)
        {
            EXPECT_FLOAT_EQ(o, 2.0f);
        }
    }
    EXPECT_EQ(open.value, 0.0f);
    EXPECT_EQ(fires, 1);
    // Steps 0 and 1 count as 2.
    ModRig two(synth_mod_kind_count, {{1, uint8_t(channel1)}, {2, 0}, {3, 1}});
    EXPECT_EQ(two.step({channel1}), 1.0f);
    EXPECT_EQ(two.step({channel1}), 0.0f);
}

// ---------------------------------------------------------------------------
// Arithmetic and selection

TEST(ArithmeticMods, DelayHoldsTheValueForItsTime)
{
    for (const auto& [time, blocks] : {std::pair<uint8_t, float> {64, 500.0f}, {127, 1000.0f}, {0, 1.0f}, {3, 23.4375f}})
    {
        ModRig rig(synth_mod_kind_delay, {{1, in}, {2, time}});
        // A ramp: the output is the input `blocks` ago, interpolated.
        for (int i = 0; i < 1500; ++i)
        {
            const float out = run(rig, float(i) * 0.001f);
            if (float(i) > blocks + 1.0f)
            {
                ASSERT_NEAR(out, (float(i) - blocks) * 0.001f, 1e-5f) << int(time) << " " << i;
            }
        }
    }
}

TEST(ArithmeticMods, LatchMinMax)
{
    ModRig latch(synth_mod_kind_latch, {{1, in}, {2, uint8_t(channel1)}});
    ModRig lo(synth_mod_kind_min, {{1, in}, {2, uint8_t(channel1)}});
    ModRig hi(synth_mod_kind_max, {{1, in}, {2, uint8_t(channel1)}});
    struct Step { float x; bool trigger; float latch, min, max; };
    const Step steps[] = {
        {0.5f, false, 0.0f, 0.0f, 0.5f},  // min starts from 0: a positive input shows 0 until a trigger
        {0.7f, true, 0.7f, 0.7f, 0.7f},
        {0.4f, false, 0.7f, 0.4f, 0.7f},
        {0.9f, false, 0.7f, 0.4f, 0.9f},
        {0.6f, true, 0.6f, 0.6f, 0.6f},
        {-0.2f, false, 0.6f, -0.2f, 0.6f},
    };
    for (const Step& s : steps)
    {
        for (ModRig* rig : {&latch, &lo, &hi})
            rig->sources[in] = s.x;
        EXPECT_EQ(latch.step_if(s.trigger, channel1), s.latch) << s.x;
        EXPECT_EQ(lo.step_if(s.trigger, channel1), s.min) << s.x;
        EXPECT_EQ(hi.step_if(s.trigger, channel1), s.max) << s.x;
    }
}

TEST(ArithmeticMods, CompareHysteresisGateAndTriggers)
{
    // Thresholds 70 and 57 (the defaults), in either byte order.
    for (const auto& [high, low] : {std::pair<uint8_t, uint8_t> {70, 57}, {57, 70}})
    {
        ModRig rig(synth_mod_kind_compare, {{1, in}, {2, high}, {3, low}, {4, 1}, {5, 0}, {6, 1}, {7, 2}});
        float up = -1.0f, down = -1.0f;
        int ups = 0, downs = 0;
        for (int i = 0; i <= 1000; ++i)
        {
            const float x = float(i) / 1000.0f;
            const float v = run(rig, x);
            ups += rig.fired(1);
            if (v == 1.0f && up < 0.0f)
                up = x;
        }
        for (int i = 1000; i >= 0; --i)
        {
            const float x = float(i) / 1000.0f;
            const float v = run(rig, x);
            downs += rig.fired(2);
            EXPECT_EQ(rig.gate_out(1), v == 1.0f);
            if (v == 0.0f && down < 0.0f)
                down = x;
        }
        EXPECT_NEAR(up, 70.0f / 128.0f, 0.0011f);   // 0.547
        EXPECT_NEAR(down, 57.0f / 128.0f, 0.0011f); // 0.445
        EXPECT_EQ(ups, 1);
        EXPECT_EQ(downs, 1);
    }
    // Equal thresholds: no hysteresis.
    ModRig same(synth_mod_kind_compare, {{1, in}, {2, 64}, {3, 64}});
    EXPECT_EQ(run(same, 0.51f), 1.0f);
    EXPECT_EQ(run(same, 0.5f), 0.0f);
    // The gate is combined with the channel by the operation: xor with an open channel inverts.
    ModRig x(synth_mod_kind_compare, {{1, in}, {2, 64}, {3, 64}, {4, 2}, {5, 3}});
    x.gate_out(2) = 1;
    run(x, 1.0f);
    EXPECT_EQ(x.gate_out(2), 0);
}

TEST(ArithmeticMods, ClampWrapFold)
{
    struct Row { uint8_t kind, min, max; float x, expected; };
    const Row rows[] = {
        {synth_mod_kind_clamp, 0, 0, 0.7f, 0.0f},          // the defaults: clamp gives the bound,
        {synth_mod_kind_wrap, 0, 0, 0.7f, 0.7f},           // wrap and fold pass the input
        {synth_mod_kind_fold, 0, 0, -3.0f, -3.0f},
        {synth_mod_kind_wrap, 0, 127, 1.25f, 0.25f},
        {synth_mod_kind_wrap, 0, 127, -0.25f, 0.75f},
        {synth_mod_kind_fold, 0, 127, 1.25f, 0.75f},
        {synth_mod_kind_fold, 0, 127, 2.25f, 0.25f},
        {synth_mod_kind_fold, 0, 127, -0.25f, 0.25f},
        {synth_mod_kind_clamp, 0, 127, 1.5f, 1.0f},
        {synth_mod_kind_clamp, 127, 0, 0.25f, 0.75f},      // reversed bounds mirror the input
        {synth_mod_kind_wrap, 127, 0, 0.25f, 0.75f},
        {synth_mod_kind_clamp, 64, 32, 0.0f, 64.0f / 127.0f},
        {synth_mod_kind_wrap, 32, 64, 64.0f / 127.0f + 0.01f, 32.0f / 127.0f + 0.01f},
        {synth_mod_kind_fold, 0, 127, 1e30f, 0.0f},        // huge inputs stay finite
    };
    for (const Row& r : rows)
    {
        ModRig rig(r.kind, {{1, in}, {2, r.min}, {3, r.max}});
        const float v = run(rig, r.x);
        EXPECT_TRUE(std::isfinite(v));
        if (std::fabs(r.x) < 1e20f)
        {
            EXPECT_NEAR(v, r.expected, 1e-5f) << int(r.kind) << " " << int(r.min) << " " << int(r.max) << " " << r.x;
        }
    }
}

TEST(ArithmeticMods, LerpMorphCalculate)
{
    ModRig lerp(synth_mod_kind_lerp, {{1, in}, {2, in2}, {3, in3}});
    lerp.sources[in2] = 1.0f;
    lerp.sources[in3] = 1.5f; // not clamped
    EXPECT_FLOAT_EQ(run(lerp, -1.0f), 2.0f);

    // Stops 32 and 96 (0.25, 0.75); values -1, 0, 0.5, 1.
    ModRig morph(synth_mod_kind_morph, {{1, 96}, {2, 32}, {3, in}, {4, 0}, {5, 64}, {6, 96}, {7, 127}});
    struct Point { float w, expected; };
    for (const Point p : {Point {0.0f, -1.0f}, Point {0.125f, -0.5f}, Point {0.25f, 0.0f}, Point {0.5f, 0.25f},
                          Point {0.75f, 0.5f}, Point {0.875f, 0.75f}, Point {1.0f, 1.0f}, Point {1.25f, 1.5f}})
        EXPECT_NEAR(run(morph, p.w), p.expected, 1e-5f) << p.w;
    // Equal stops are pulled apart.
    ModRig equal(synth_mod_kind_morph, {{1, 64}, {2, 64}, {3, in}, {4, 0}, {5, 64}, {6, 96}, {7, 127}});
    EXPECT_TRUE(std::isfinite(run(equal, 0.495f)));

    struct Calc { uint8_t op1, op2, op3; float expected; };
    // Inputs 0.5, 0.25, -0.75, 0.4.
    const Calc calcs[] = {
        {0, 0, 0, 0.4f},            // 0.5 + 0.25 - 0.75 + 0.4
        {1, 1, 1, 0.6f},            // 0.5 - 0.25 + 0.75 - 0.4
        {2, 2, 2, -0.0375f},        // 0.5 x 0.25 x -0.75 x 0.4
        {3, 3, 3, -0.75f},          // the smallest
        {4, 4, 4, 0.5f},            // the largest
        {9, 9, 9, 0.5f},            // unknown operations leave a unchanged
        {0, 0, 2, 0.0f},
    };
    for (const Calc& c : calcs)
    {
        ModRig rig(synth_mod_kind_calculate, {{1, in}, {2, c.op1}, {3, in2}, {4, c.op2}, {5, in3}, {6, c.op3}, {7, in4}});
        rig.sources[in2] = 0.25f;
        rig.sources[in3] = -0.75f;
        rig.sources[in4] = 0.4f;
        EXPECT_NEAR(run(rig, 0.5f), c.expected, 1e-6f) << int(c.op1) << int(c.op2) << int(c.op3);
    }
    // Results are clamped to -1..1.
    ModRig big(synth_mod_kind_calculate, {{1, in}, {2, 0}, {3, in}, {4, 0}, {5, in}, {6, 0}, {7, in}});
    EXPECT_EQ(run(big, 0.9f), 1.0f);
}
