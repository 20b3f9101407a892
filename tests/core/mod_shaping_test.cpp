#include "engine/tables.h"
#include "mod_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {


using mod_source::in; // the value source the tests drive: "Control A"
using mod_source::channel1;

using mod_source::run;

} // namespace

TEST(ShapingMods, XformRangeCurveAndGlide)
{
    // Reversed bounds mirror the input and clamp to the interval.
    ModRig mirrored(synth_mod_kind_xform, {{1, in}, {2, 100}, {3, 20}, {4, 64}});
    EXPECT_NEAR(run(mirrored, 0.9f), 20.0f / 127.0f, 1e-6f); // 0.0449 clamped up to 0.1575
    EXPECT_NEAR(run(mirrored, 0.5f), 100.0f / 127.0f + 20.0f / 127.0f - 0.5f, 1e-6f);

    // The curve bends the clamped value (log side at 0, exp at 127), keeping the sign.
    ModRig bent(synth_mod_kind_xform, {{1, in}, {2, 0}, {3, 127}, {4, 0}});
    EXPECT_NEAR(run(bent, 0.5f), synth_curve(0, 0.0f, 0.5f), 1e-6f);
    ModRig sig(synth_mod_kind_xform, {{1, in}, {2, 0}, {3, 127}, {4, 127}, {5, 1}});
    EXPECT_NEAR(run(sig, 0.25f), synth_curve(1, 1.0f, 0.25f), 1e-6f);

    // Rise 0 jumps in the same block; rise 64 takes glide_blocks[64] = 253.9 blocks in equal steps.
    ModRig jump(synth_mod_kind_xform, {{1, in}, {2, 0}, {3, 127}, {4, 64}});
    EXPECT_EQ(run(jump, 0.75f), 0.75f);
    ModRig glide(synth_mod_kind_xform, {{1, in}, {2, 0}, {3, 127}, {4, 64}, {6, 64}, {7, 0}});
    std::vector<float> path;
    for (int i = 0; i < 300; ++i)
        path.push_back(run(glide, 1.0f));
    EXPECT_NEAR(path[0], 1.0f / 253.9f, 1e-4f);
    EXPECT_NEAR(path[126], 127.0f / 253.9f, 1e-3f);
    EXPECT_LT(path[252], 1.0f);
    EXPECT_EQ(path[253], 1.0f);
    // The fall time 0 applies on the way down.
    EXPECT_EQ(run(glide, 0.25f), 0.25f);
}

TEST(ShapingMods, CurveQuantizePolarize)
{
    struct Row { uint8_t kind; std::vector<std::pair<int, uint8_t>> bytes; float x, expected; };
    const Row rows[] = {
        {synth_mod_kind_curve, {{2, 0}, {3, 64}}, 0.3f, 0.3f},                          // linear at amount 0.5
        {synth_mod_kind_curve, {{2, 0}, {3, 0}}, -0.5f, -synth_curve(0, 0.0f, 0.5f)},   // sign kept
        {synth_mod_kind_curve, {{2, 1}, {3, 0}}, 0.25f, synth_curve(1, 0.0f, 0.25f)},   // inverse sigmoid
        {synth_mod_kind_curve, {{2, 0}, {3, 127}}, 3.0f, 1.0f},                         // |x| held to 1
        {synth_mod_kind_quantize, {{2, 0}}, 0.4f, 0.0f},                                // steps 0, 1, 2: two levels
        {synth_mod_kind_quantize, {{2, 1}}, 0.6f, 1.0f},
        {synth_mod_kind_quantize, {{2, 2}}, 0.5f, 1.0f},                                // halves away from zero
        {synth_mod_kind_quantize, {{2, 2}}, -0.5f, -1.0f},
        {synth_mod_kind_quantize, {{2, 5}}, 0.3f, 0.25f},                               // 5 levels: 0, 1/4, ..
        {synth_mod_kind_quantize, {{2, 5}}, 0.4f, 0.5f},
        {synth_mod_kind_quantize, {{2, 127}}, 1.0f, 1.0f},
        {synth_mod_kind_polarize, {{2, 0}}, 0.25f, -0.5f},                              // 2x - 1
        {synth_mod_kind_polarize, {{2, 1}}, -0.5f, 0.25f},                              // x/2 + 1/2
        {synth_mod_kind_polarize, {{2, 128}}, 3.0f, 2.0f},                              // not clamped
    };
    for (const Row& r : rows)
    {
        ModRig rig(r.kind, {{1, in}});
        for (const auto& b : r.bytes)
            rig.params[b.first] = b.second;
        EXPECT_NEAR(run(rig, r.x), r.expected, 1e-6f) << int(r.kind) << " x " << r.x;
    }
    // Quantize steps are modulatable: a slot value of 2.7 reads as 2.
    ModRig q(synth_mod_kind_quantize, {{1, in}});
    q.modulate(2, 2.7f);
    EXPECT_EQ(run(q, 0.49f), 0.0f);
}

TEST(ShapingMods, SmoothLinearAndExponential)
{
    // Linear, rise 64: floor(glide_blocks<63.5>) = 250 blocks in equal steps.
    ModRig lin(synth_mod_kind_smooth, {{1, in}, {2, 64}, {3, 0}, {4, 1}});
    // 250 equal steps of 1/glide_blocks<63.5> (1/250.8), then the target.
    const float step = synth_lerp(glide_inverse, 63.5f);
    float previous = 0.0f;
    for (int i = 1; i <= 250; ++i)
    {
        const float v = run(lin, 1.0f);
        ASSERT_NEAR(v - previous, step, 1e-5f) << i;
        previous = v;
    }
    EXPECT_GT(previous, 0.99f);
    EXPECT_EQ(run(lin, 1.0f), 1.0f);
    // Fall 0: straight down; with link the rise time serves both ways.
    EXPECT_EQ(run(lin, 0.0f), 0.0f);
    ModRig linked(synth_mod_kind_smooth, {{1, in}, {2, 64}, {3, 0}, {4, 1}, {5, 1}});
    for (int i = 0; i < 300; ++i)
        run(linked, 1.0f);
    EXPECT_GT(run(linked, 0.0f), 0.99f);

    // Exponential: the one-pole coefficient of the rise time; rise 0 jumps.
    ModRig expo(synth_mod_kind_smooth, {{1, in}, {2, 64}, {3, 64}});
    const float c = synth_lerp(glide_coefficient, 63.5f);
    EXPECT_NEAR(run(expo, 1.0f), 1.0f - c, 1e-6f);
    EXPECT_NEAR(run(expo, 1.0f), 1.0f - c * c, 1e-6f);
    ModRig fast(synth_mod_kind_smooth, {{1, in}, {2, 0}, {3, 0}});
    EXPECT_EQ(run(fast, 0.7f), 0.7f);

    // The reset trigger takes the input at once in both modes.
    for (uint8_t shape : {0, 1})
    {
        ModRig r(synth_mod_kind_smooth, {{1, in}, {2, 127}, {3, 127}, {4, shape}, {6, uint8_t(channel1)}});
        run(r, 0.0f);
        r.sources[in] = 0.6f;
        EXPECT_EQ(r.step({channel1}), 0.6f) << int(shape);
    }
}

TEST(ShapingMods, AccumulateOverflowBehaviours)
{
    // Gain 127 (0.25) and filter 0 (slowest high-pass): a constant input of 1
    // adds about 0.25 per block at first.
    struct Case { uint8_t behaviour; int fires_in_40; };
    for (const Case c : {Case {0, 1}, Case {1, 2}, Case {2, 2}, Case {3, 2}})
    {
        ModRig rig(synth_mod_kind_accumulate, {{1, in}, {2, 127}, {3, 0}, {4, c.behaviour}, {6, 1}});
        int fires = 0;
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 12; ++i)
        {
            const float v = run(rig, float(i % 2)); // a square input keeps the variations coming
            fires += rig.fired(1);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GE(fires, 1) << int(c.behaviour);
        EXPECT_GE(lo, 0.0f) << int(c.behaviour);
        EXPECT_LE(hi, 1.0f) << int(c.behaviour);
        if (c.behaviour == 0)
        {
            EXPECT_EQ(rig.value, 1.0f);
            EXPECT_EQ(fires, 1) << "saturating fires once, not in every block at 1";
        }
    }
    // Filter 127 lets nothing through.
    ModRig closed(synth_mod_kind_accumulate, {{1, in}, {2, 127}, {3, 127}, {4, 0}});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(run(closed, float(i % 2)), 0.0f);
    // The reset trigger empties it.
    ModRig reset(synth_mod_kind_accumulate, {{1, in}, {2, 127}, {3, 0}, {4, 2}, {5, uint8_t(channel1)}});
    run(reset, 1.0f);
    reset.sources[in] = 1.0f;
    EXPECT_LT(reset.step({channel1}), 0.3f);

    // Wrap on a huge or infinite step ends at once and stays finite.
    for (float x : {1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()})
    {
        ModRig wrap(synth_mod_kind_accumulate, {{1, in}, {2, 127}, {3, 0}, {4, 2}});
        for (int i = 0; i < 4; ++i)
        {
            const float v = run(wrap, i % 2 ? x : -x);
            ASSERT_TRUE(std::isfinite(v)) << x;
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
    }
    // An unknown behaviour leaves the sum unbounded, and never fires.
    ModRig open(synth_mod_kind_accumulate, {{1, in}, {2, 127}, {3, 0}, {4, 9}, {6, 1}});
    for (int i = 0; i < 40; ++i)
    {
        run(open, float(i % 2));
        ASSERT_FALSE(open.fired(1));
    }
    EXPECT_GT(open.value, 2.0f);
}

TEST(ShapingMods, LookupTable)
{
    struct Case { uint8_t steps, lerp; float x, expected; };
    // Values 1/128 .. 16/128 in the 16 value bytes.
    const Case cases[] = {
        {4, 0, 0.99f, 3.0f},   // position 2.97: value 3
        {4, 0, 1.0f, 4.0f},    // the last value only at 1
        {4, 1, 0.5f, 2.5f},    // between values 2 and 3
        {4, 1, 1.0f, 4.0f},
        {16, 1, 1.0f, 16.0f},  // i = 15: no next value
        {1, 1, 0.7f, 1.0f},
        {0, 0, 0.7f, 1.0f},    // a count of 0 is held to 1
        {200, 0, 1.0f, 16.0f}, // above 16 is held to 16
        {4, 0, -3.0f, 1.0f},   // the input is held to 0..1
        {4, 2, 0.5f, 2.0f},    // lerp only at byte 1
    };
    for (const Case& c : cases)
    {
        ModRig rig(synth_mod_kind_lut16, {{1, in}, {2, c.steps}, {3, c.lerp}});
        for (int i = 0; i < 16; ++i)
            rig.params[4 + i] = uint8_t(i + 1);
        EXPECT_NEAR(run(rig, c.x), c.expected / 128.0f, 1e-6f) << int(c.steps) << " " << c.x;
    }
}
