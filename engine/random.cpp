#include "engine/random.h"

#include <atomic>
#include <random>

namespace {

// splitmix64: a stateless mix of a counter, so no generator state is shared
// that two threads could race on.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Draw n of a seed is mix(seed + n): a counter-based sequence, so a block of
// draws is one step of the shared counter and a mix per value, with no table
// to refill and nothing for two threads to tear.
struct generator_t
{
    std::atomic<uint64_t> calls;
    std::atomic<uint64_t> seed;

    generator_t()
    {
        std::random_device device;
        restart((uint64_t(device()) << 32) ^ device());
    }

    void restart(uint64_t s)
    {
        seed.store(s, std::memory_order_relaxed);
        calls.store(1, std::memory_order_relaxed); // the first draw is draw 1
    }
};

generator_t& generator()
{
    static generator_t g; // made during static initialisation of the first caller
    return g;
}

const bool initialised_at_start = (generator(), true);

} // namespace

uint32_t synth_random()
{
    generator_t& g = generator();
    const uint64_t call = g.calls.fetch_add(1, std::memory_order_relaxed);
    return uint32_t(mix(g.seed.load(std::memory_order_relaxed) + call));
}

void synth_random_fill(uint32_t* out, size_t n)
{
    generator_t& g = generator();
    const uint64_t first = g.seed.load(std::memory_order_relaxed) + g.calls.fetch_add(n, std::memory_order_relaxed);
    for (size_t k = 0; k < n; ++k)
        out[k] = uint32_t(mix(first + k));
}

void synth_random_skip(size_t n)
{
    generator().calls.fetch_add(n, std::memory_order_relaxed);
}

void synth_random_seed(uint64_t seed)
{
    generator().restart(seed);
}
