// The lanes of the engine's four-wide loops: four floats side by side, and
// four 32-bit integers (indices, or the masks the float comparisons give).
// The compiler maps them onto SSE registers and keeps IEEE arithmetic lane
// by lane.
#pragma once

#include <cstdint>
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

// synth_loop_limit4 where some lane would change (engine/dsp_common.h).
inline synth_dsp_lanes_t synth_loop_bound4(synth_dsp_lanes_t x, float knee = 1.0f)
{
    const synth_dsp_lanes_t zero = {};
    const synth_dsp_lanes_t m = x < zero ? -x : x;
    if (__builtin_expect(_mm_movemask_ps(__m128(m > knee)) != 0, 0))
        return synth_loop_limit4(x, knee);
    return x;
}
