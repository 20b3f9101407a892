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

// A first-order DC blocker, y[n] = x[n] - x[n-1] + R y[n-1], with its corner
// at 2 Hz: 0.04 dB down at 20 Hz, a time constant of 80 ms. A constant input
// leaves nothing behind, however large.
struct synth_dc_blocker_t
{
    float x1, y1; // the last input and output
};

namespace synth_dc_blocker_detail {
constexpr double pole = 0.9997382348786702; // exp(-2 pi 2 Hz / 48 kHz)
constexpr float p1 = float(pole), p2 = float(pole * pole), p3 = float(pole * pole * pole),
                p4 = float(pole * pole * pole * pole);
// Below this the state is dropped, so a silent voice runs into no denormals.
constexpr float floor = 1e-20f;

inline float settled(float x)
{
    return std::fabs(x) < floor ? 0.0f : x;
}

// One group of four samples in place; y is the output before the group.
inline void group(float* x, float& x1, float& y)
{
    const float d0 = x[0] - x1, d1 = x[1] - x[0], d2 = x[2] - x[1], d3 = x[3] - x[2];
    x1 = x[3];
    const float t1 = d1 + p1 * d0, t2 = d2 + p1 * t1, t3 = d3 + p1 * t2;
    x[0] = d0 + p1 * y;
    x[1] = t1 + p2 * y;
    x[2] = t2 + p3 * y;
    y = t3 + p4 * y;
    x[3] = y;
}
} // namespace synth_dc_blocker_detail

// Blocks the DC of a block of synth_block_size samples in place. Four
// samples at a time: each group's sums come from its own inputs, so only one
// multiply-add a group waits on the group before it.
inline void synth_dc_block(synth_dc_blocker_t& state, float* x)
{
    using namespace synth_dc_blocker_detail;
    static_assert(synth_block_size % 4 == 0);
    float x1 = state.x1, y = state.y1;
    for (int i = 0; i < synth_block_size; i += 4)
        group(x + i, x1, y);
    state = {settled(x1), settled(y)};
}

// The same for a left and a right block side by side.
inline void synth_dc_block_pair(synth_dc_blocker_t& left_state, synth_dc_blocker_t& right_state, float* left,
                                float* right)
{
    using namespace synth_dc_blocker_detail;
    float lx = left_state.x1, ly = left_state.y1, rx = right_state.x1, ry = right_state.y1;
    for (int i = 0; i < synth_block_size; i += 4)
    {
        group(left + i, lx, ly);
        group(right + i, rx, ry);
    }
    left_state = {settled(lx), settled(ly)};
    right_state = {settled(rx), settled(ry)};
}
