// Small DSP helpers that the voice renderer and the module kinds of every
// family share: the one-pole smoothing coefficients, named by how long they
// take to fall by 60 dB, the one-pole step, the clamp, and the trigger and
// gate readers of the modules.
#pragma once

#include "engine/module.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// One-pole coefficients c of s = (s - target) x c + target. The exact
// decimal forms are kept for tables built in double precision.
constexpr double synth_smoothing_sample_100ms_exact = 0.99856144; // per sample, -60 dB in 100 ms
constexpr double synth_smoothing_sample_25ms_exact = 0.9942582;   // per sample, -60 dB in 25 ms
constexpr float synth_smoothing_sample_100ms = 0.99856144f;
constexpr float synth_smoothing_sample_50ms = 0.99712497f; // per sample, -60 dB in 50 ms
constexpr float synth_smoothing_block_100ms = 0.93323338f; // per block, -60 dB in 100 blocks
constexpr float synth_smoothing_block_50ms = 0.8709245f;   // per block, -60 dB in 50 blocks
constexpr float synth_smoothing_block_5ms = 0.2510759f;    // per block, -60 dB in 5 blocks
static_assert(float(synth_smoothing_sample_100ms_exact) == synth_smoothing_sample_100ms);

// One step of the one-pole smoother toward `target`.
inline float synth_one_pole(float state, float target, float c)
{
    return (state - target) * c + target;
}

// v held to lo..hi; NaN gives lo.
inline float synth_clamp(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// The soft ceiling of what a feedback loop writes back into itself: the
// identity up to +-knee, so echoes at ordinary levels repeat untouched, then
// a parabolic bend that levels off with zero slope at +-2 knee from +-3 knee
// on. A loop gain of 1 fed loud, coherent input settles near the ceiling
// instead of growing without end. NaN stays NaN.
inline float synth_loop_limit(float x, float knee = 1.0f)
{
    const float m = std::fabs(x);
    const float t = std::min(std::max(m - knee, 0.0f), 2.0f * knee);
    return std::copysign(std::min(m, knee) + t - (0.25f / knee) * t * t, x);
}

// synth_loop_limit behind a test that ordinary levels pass: the branch is
// taken only at extreme settings, so the bend stays off the loop's serial
// chain and costs an ordinary sample next to nothing.
inline float synth_loop_bound(float x, float knee = 1.0f)
{
    if (__builtin_expect(std::fabs(x) > knee, 0))
        return synth_loop_limit(x, knee);
    return x;
}

// a where `first` holds, else b, chosen by the bits. The compiler keeps a
// plain conditional between floats computed only for it as a branch around
// their arithmetic, and a loop with a branch does not vectorise; this one
// leaves no branch.
inline float synth_select(bool first, float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const uint32_t mask = 0u - uint32_t(first);
    const uint32_t r = (x & mask) | (y & ~mask);
    float out;
    std::memcpy(&out, &r, sizeof out);
    return out;
}

// True when the trigger source that a raw trigger byte names (0..25) fired in
// this block; bytes above 25 never fire.
inline bool synth_trigger_fired(const uint8_t* trigger_flags, uint8_t source)
{
    return source < synth_trigger_flag_count && trigger_flags[source] != 0;
}

// True when the gate that a raw gate byte names (0 .. count - 1) is open;
// bytes past the family's gate choices name none.
inline bool synth_gate_open(const uint8_t* gates, uint8_t source, uint8_t count)
{
    return source < count && gates[source] != 0;
}
