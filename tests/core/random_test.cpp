#include "engine/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <thread>

TEST(RandomPool, ValuesVaryAndTwoThreadsCanDraw)
{
    std::set<uint32_t> seen;
    for (size_t i = 0; i < 3 * synth_random_pool_size; ++i)
        seen.insert(synth_random());
    EXPECT_GT(seen.size(), 3 * synth_random_pool_size - 4); // refills bring new values

    // Concurrent calls stay within the pool (the sanitizer build checks accesses).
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

TEST(RandomPool, ASeedRepeatsTheSequenceAcrossRefills)
{
    auto draw = [](uint64_t seed) {
        synth_random_seed(seed);
        std::vector<uint32_t> v(2 * synth_random_pool_size + 5);
        for (uint32_t& x : v)
            x = synth_random();
        return v;
    };
    const std::vector<uint32_t> a = draw(7);
    EXPECT_EQ(draw(7), a);
    EXPECT_NE(draw(8), a);
}
