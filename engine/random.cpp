#include "engine/random.h"

#include <algorithm>
#include <atomic>
#include <random>

namespace {

// splitmix64: a stateless mix of a counter, so refilling needs no shared
// generator state that two threads could race on.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct pool_t
{
    std::atomic<uint32_t> values[synth_random_pool_size];
    std::atomic<uint64_t> calls;
    uint64_t seed;

    pool_t()
    {
        std::random_device device;
        restart((uint64_t(device()) << 32) ^ device());
    }

    void restart(uint64_t s)
    {
        seed = s;
        fill(0);
        calls.store(1, std::memory_order_relaxed); // the first call returns entry 1
    }

    // Entry j of refill r is a fixed function of (seed, r, j).
    void fill(uint64_t round)
    {
        for (size_t j = 0; j < synth_random_pool_size; ++j)
            values[j].store(uint32_t(mix(seed + round * synth_random_pool_size + j)), std::memory_order_relaxed);
    }
};

pool_t& pool()
{
    static pool_t p; // made during static initialisation of the first caller
    return p;
}

const bool initialised_at_start = (pool(), true);

} // namespace

uint32_t synth_random()
{
    pool_t& p = pool();
    const uint64_t call = p.calls.fetch_add(1, std::memory_order_relaxed);
    const size_t index = size_t(call % synth_random_pool_size);
    if (index == 0)
        p.fill(call / synth_random_pool_size);
    return p.values[index].load(std::memory_order_relaxed);
}

void synth_random_fill(uint32_t* out, size_t n)
{
    pool_t& p = pool();
    uint64_t call = p.calls.fetch_add(n, std::memory_order_relaxed);
    // Runs of entries up to the end of the pool, refilled where a run
    // starts at entry 0, as a call there refills it.
    for (size_t k = 0; k < n;)
    {
        const size_t index = size_t(call % synth_random_pool_size);
        if (index == 0)
            p.fill(call / synth_random_pool_size);
        const size_t run = std::min(n - k, synth_random_pool_size - index);
        for (size_t j = 0; j < run; ++j)
            out[k + j] = p.values[index + j].load(std::memory_order_relaxed);
        k += run;
        call += run;
    }
}

void synth_random_skip(size_t n)
{
    if (n == 0)
        return;
    pool_t& p = pool();
    const uint64_t call = p.calls.fetch_add(n, std::memory_order_relaxed);
    // Only the last refill that the calls would have made is seen later.
    const uint64_t last = call + n - 1;
    if (last / synth_random_pool_size != call / synth_random_pool_size || call % synth_random_pool_size == 0)
        p.fill(last / synth_random_pool_size);
}

void synth_random_seed(uint64_t seed)
{
    pool().restart(seed);
}
