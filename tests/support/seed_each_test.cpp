// Every core test starts the engine's random sequence from one fixed seed. The
// system seeds the pool once per process, so a test's noise bursts, grains
// and random sources otherwise depended on the run and on which tests ran
// before it in its shard: a test that measures them passed or failed by luck.
// Tests that seed the pool themselves still do.
#include "engine/random.h"

#include <gtest/gtest.h>

namespace {

class SeedEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { synth_random_seed(20261218); }
};

const bool seed_each_test_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeedEachTest);
    return true;
}();

} // namespace
