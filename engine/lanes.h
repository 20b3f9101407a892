// The lanes of the engine's four-wide loops: four floats side by side, and
// four 32-bit integers (indices, or the masks the float comparisons give).
// The compiler maps them onto SSE registers and keeps IEEE arithmetic lane
// by lane.
#pragma once

#include "engine/dsp_common.h"

#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

typedef float synth_dsp_lanes_t __attribute__((vector_size(16)));
typedef int32_t synth_dsp_int_lanes_t __attribute__((vector_size(16)));

// synth_loop_limit (engine/dsp_common.h) on four lanes.
inline synth_dsp_lanes_t synth_loop_limit4(synth_dsp_lanes_t x, float knee = 1.0f)
{
    const synth_dsp_lanes_t zero = {}, k = zero + knee, span = zero + 2.0f * knee;
    const synth_dsp_lanes_t m = x < zero ? -x : x;
    synth_dsp_lanes_t t = m - k;
    t = t > zero ? t : zero;
    t = t < span ? t : span;
    const synth_dsp_lanes_t y = (m < k ? m : k) + t - (0.25f / knee) * t * t;
    return x < zero ? -y : y;
}

// True when synth_loop_limit4 would change some lane of x.
inline bool synth_loop_over4(synth_dsp_lanes_t x, float knee)
{
    const synth_dsp_lanes_t zero = {};
    const synth_dsp_lanes_t m = x < zero ? -x : x;
    return _mm_movemask_ps(__m128(m > knee)) != 0;
}

// synth_loop_limit4 where some lane would change (engine/dsp_common.h).
inline synth_dsp_lanes_t synth_loop_bound4(synth_dsp_lanes_t x, float knee = 1.0f)
{
    if (__builtin_expect(synth_loop_over4(x, knee), 0))
        return synth_loop_limit4(x, knee);
    return x;
}

// True when some sample of x[0 .. n) lies beyond +-knee; NaN does not count,
// as synth_loop_bound passes it. One compare a lane and no branch, so a
// block's loop writes can be checked once, after the loop.
inline bool synth_loop_run_over(const float* x, int n, float knee)
{
    const synth_dsp_int_lanes_t magnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    synth_dsp_int_lanes_t over = {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        synth_dsp_int_lanes_t v;
        std::memcpy(&v, x + i, sizeof v);
        over |= (synth_dsp_lanes_t)(v & magnitude) > knee;
    }
    bool any = _mm_movemask_ps(__m128(over)) != 0;
    for (; i < n; ++i)
        any |= x[i] > knee || x[i] < -knee;
    return any;
}

// synth_loop_run_over for ring[start .. start + count), wrapping at `length`.
inline bool synth_loop_ring_over(const float* ring, int length, int start, int count, float knee)
{
    const int first = count < length - start ? count : length - start;
    return synth_loop_run_over(ring + start, first, knee) ||
           (count > first && synth_loop_run_over(ring, count - first, knee));
}

// Writes of a feedback loop bounded after the fact: x[0 .. n) as
// synth_loop_bound (or, with `groups`, synth_loop_bound4 on the groups of four
// from x) would have left them. Exact only where the loop has not read those
// samples back yet. The bend runs only when the check above finds a sample
// beyond the knee; returns whether it ran.
template <bool groups = false> inline bool synth_loop_bound_run(float* x, int n, float knee = 1.0f)
{
    if (__builtin_expect(!synth_loop_run_over(x, n, knee), 1))
        return false;
    if constexpr (groups)
        for (int i = 0; i + 4 <= n; i += 4)
        {
            synth_dsp_lanes_t v;
            std::memcpy(&v, x + i, sizeof v);
            v = synth_loop_bound4(v, knee);
            std::memcpy(x + i, &v, sizeof v);
        }
    else
        for (int i = 0; i < n; ++i)
            x[i] = synth_loop_bound(x[i], knee);
    return true;
}

// synth_loop_bound_run over ring[start .. start + count), wrapping at
// `length` (with `groups`, all three multiples of four).
template <bool groups = false>
inline void synth_loop_bound_ring(float* ring, int length, int start, int count, float knee = 1.0f)
{
    const int first = count < length - start ? count : length - start;
    synth_loop_bound_run<groups>(ring + start, first, knee);
    if (count > first)
        synth_loop_bound_run<groups>(ring, count - first, knee);
}
