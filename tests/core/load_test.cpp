/*
 * Checks the load estimate of a patch as plain arithmetic: block costs are summed and multiplied
 * by a common scale of 1.0638298. Each test starts from an empty or default patch, changes single
 * bytes through test_patches::set (section, block, byte index, value) and compares the estimate,
 * or its rise over the unchanged patch, with a sum worked out by hand. In the oscillator and
 * effect blocks byte 0 picks the kind.
 */
#include "patch/bank.h"
#include "patch/load.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

TEST(LoadEstimate, EmptyPatchAndNull)
{
    metapatch_t p;
    metapatch_init_empty(&p);
    // The costs add up to 24.7701, which the scale brings to about 26.35; the cast to int further
    // down truncates that to 26.
    const float expected = (7.6f + 13.0f + 2.67f + 0.25f + 3 * 0.4167f) * 1.0638298f;
    EXPECT_NEAR(metapatch_estimate_load(&p), expected, 1e-3);
    EXPECT_EQ(int(metapatch_estimate_load(&p)), 26);
    EXPECT_EQ(metapatch_estimate_load(nullptr), 100.0f);

    test_patches::set(&p, metapatch_section_general, metapatch_block_reverb, 0, 1); // bypass
    EXPECT_NEAR(metapatch_estimate_load(&p), expected - 13.0f * 1.0638298f, 1e-3);
}

TEST(LoadEstimate, ReplicantsCostWhatTheyCopy)
{
    metapatch_t p {};
    metapatch_init_defaults(&p);
    const float base = metapatch_estimate_load(&p);
    test_patches::set(&p, metapatch_section_osc, 0, 0, 8); // vemla_clou, 13.34
    // Kind 53 in slots 1 and 2 is charged at the price of slot 0, so three blocks at 13.34 add
    // 40.02, about 42.57 once scaled.
    test_patches::set(&p, metapatch_section_osc, 1, 0, 53);
    test_patches::set(&p, metapatch_section_osc, 2, 0, 53);
    EXPECT_NEAR(metapatch_estimate_load(&p) - base, 3 * 13.34f * 1.0638298f, 1e-3);
    test_patches::set(&p, metapatch_section_osc, 0, 0, 53); // a replicant first costs its own 0
    EXPECT_NEAR(metapatch_estimate_load(&p) - base, 0.0f, 1e-4);
}

TEST(LoadEstimate, CostsThatFollowSettings)
{
    // Each pair in bytes is (byte index, value); cost is the expected rise before scaling, so the
    // loop divides the scale out again.
    struct Case { uint8_t section, kind; std::vector<std::pair<uint8_t, uint8_t>> bytes; float cost; };
    const Case cases[] = {
        {metapatch_section_osc, 12, {{9, 4}, {8, 3}}, 67.0f},  // modal resonator, highest quality, 3 voices
        {metapatch_section_osc, 12, {{9, 0}, {8, 1}}, 12.0f},
        {metapatch_section_fx, 1, {{12, 2}, {8, 2}}, 30.0f},
        {metapatch_section_osc, 13, {{4, 0}, {8, 2}}, 28.0f},  // string resonator without structure
        {metapatch_section_fx, 2, {{4, 5}, {8, 3}}, 41.0f},
        {metapatch_section_osc, 38, {{6, 4}}, 4.0f},           // x3, ring-modulated sine
        {metapatch_section_osc, 38, {{6, 0}}, 8.34f},
        {metapatch_section_fx, 29, {{11, 2}}, 52.0f},          // FM operator at 4x
        {metapatch_section_fx, 19, {{4, 1}}, 16.0f},           // overdrive at 2x
        {metapatch_section_fx, 13, {{10, 1}}, 8.2f},           // compressor with lookahead
        {metapatch_section_fx, 12, {{10, 1}}, 7.6f},           // noise gate: follows `inverted`
        {metapatch_section_fx, 12, {{11, 2}}, 5.4f},
        {metapatch_section_osc, 21, {{6, 0}}, 5.67f},          // free reed without oversampling
        {metapatch_section_fx, 35, {{6, 10}}, 13.0f},          // granular, sparse
        {metapatch_section_fx, 35, {{6, 127}}, 50.6993f - 16.7902f + 14.2867f},
    };
    for (const Case& c : cases)
    {
        // A fresh patch per case keeps one row's settings out of the next row's difference.
        metapatch_t p {};
        metapatch_init_defaults(&p);
        const float base = metapatch_estimate_load(&p);
        test_patches::set(&p, c.section, 0, 0, c.kind);
        for (auto [index, value] : c.bytes)
            test_patches::set(&p, c.section, 0, index, value);
        EXPECT_NEAR((metapatch_estimate_load(&p) - base) / 1.0638298f, c.cost, 1e-3)
            << int(c.section) << "/" << int(c.kind);
    }
}
