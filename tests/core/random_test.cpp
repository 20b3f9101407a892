#include "engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>
#include <thread>
#include <utility>

namespace {

// A length past which the sequence once came from a refilled table: runs
// across it are still worth drawing.
constexpr size_t long_run = 768;

} // namespace

TEST(RandomPool, ValuesVaryAndTwoThreadsCanDraw)
{
    std::set<uint32_t> seen;
    for (size_t i = 0; i < 3 * long_run; ++i)
        seen.insert(synth_random());
    EXPECT_GT(seen.size(), 3 * long_run - 4); // no value repeats soon

    // Two threads can draw at once (the sanitizer builds check the accesses).
    auto draw = [] {
        uint64_t sum = 0;
        for (int i = 0; i < 200000; ++i)
            sum += synth_random();
        return sum;
    };
    uint64_t a = 0, b = 0;
    std::thread t([&] { a = draw(); });
    b = draw();
    t.join();
    EXPECT_NE(a, b);

    // Conversions.
    EXPECT_NEAR(synth_random_bipolar(0), -1.0f, 1e-6);
    EXPECT_NEAR(synth_random_unipolar(0xFFFFFFFFu), 1.0f, 1e-6);
    EXPECT_LT(synth_random_index(0xFFFFFFFFu, 10), 10u);
}

// Every seeded render (the factory bank's comparisons, offline renders)
// depends on the sequence itself: a change to how it is made would change
// every noise and random source, so the values are held here.
TEST(RandomPool, ASeedGivesTheSameValuesAsEver)
{
    synth_random_seed(7);
    std::vector<uint32_t> v(1600);
    v[0] = synth_random();
    synth_random_fill(v.data() + 1, v.size() - 1);
    const std::pair<size_t, uint32_t> expected[] = {
        {1, 0xEF953636u},   {2, 0xBE706064u},   {3, 0x8A582FCAu},   {767, 0xF00164D0u}, {768, 0x4CD2B120u},
        {769, 0xA88DF9FDu}, {1536, 0x3F35FBB1u}, {1537, 0x53D4D326u}, {1600, 0xE8BE14F6u}};
    for (const auto& [draw, value] : expected)
        EXPECT_EQ(v[draw - 1], value) << "draw " << draw;
}

TEST(RandomPool, ASeedRepeatsTheSequence)
{
    auto draw = [](uint64_t seed) {
        synth_random_seed(seed);
        std::vector<uint32_t> v(2 * long_run + 5);
        for (uint32_t& x : v)
            x = synth_random();
        return v;
    };
    const std::vector<uint32_t> a = draw(7);
    EXPECT_EQ(draw(7), a);
    EXPECT_NE(draw(8), a);
}

// A block drawn at once is the sequence of single draws, over long runs and
// from any start; mixed with single draws it continues it.
TEST(RandomPool, ABlockDrawIsTheSequenceOfSingleDraws)
{
    for (size_t start : {size_t(0), size_t(1), long_run - 20, long_run - 1})
    {
        synth_random_seed(11);
        std::vector<uint32_t> single(3 * long_run);
        for (uint32_t& x : single)
            x = synth_random();
        synth_random_seed(11);
        std::vector<uint32_t> blocks(single.size());
        for (size_t k = 0; k < start; ++k)
            blocks[k] = synth_random();
        for (size_t k = start; k < blocks.size();)
        {
            const size_t n = std::min<size_t>(k % 3 == 0 ? 144 : 48, blocks.size() - k);
            synth_random_fill(blocks.data() + k, n);
            k += n;
            if (k < blocks.size())
                blocks[k++] = synth_random();
        }
        EXPECT_EQ(blocks, single) << "from " << start;
    }
}

// Skipping n draws leaves the sequence where n single draws would, from any
// start and for short and long skips.
TEST(RandomPool, SkippedDrawsMoveOnAsSingleDraws)
{
    constexpr size_t p = long_run;
    synth_random_seed(13);
    std::vector<uint32_t> single(4 * p);
    for (uint32_t& x : single)
        x = synth_random();
    for (size_t start : {size_t(0), size_t(1), p - 64, p - 1, p, 2 * p - 3})
        for (size_t n : {size_t(1), size_t(64), p - 1, p, p + 1})
        {
            synth_random_seed(13);
            for (size_t k = 0; k < start; ++k)
                synth_random();
            synth_random_skip(n);
            for (size_t k = start + n; k < single.size(); ++k)
                ASSERT_EQ(synth_random(), single[k]) << "from " << start << " skipping " << n << " at " << k;
        }
}

// The bipolar conversion is v / 2^31 - 1 rounded once to a float.
TEST(RandomPool, BipolarIsTheQuotientRoundedOnce)
{
    std::vector<uint32_t> values = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu, 0xFFFFFF80u, 0x40000040u};
    synth_random_seed(3);
    for (int i = 0; i < 100000; ++i)
        values.push_back(synth_random());
    for (uint32_t v : values)
        ASSERT_EQ(synth_random_bipolar(v), float(double(v) * (1.0 / 2147483648.0) - 1.0)) << v;
}
