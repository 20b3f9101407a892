// The lanes of the engine's four-wide loops: four floats side by side, and
// four 32-bit integers (indices, or the masks the float comparisons give).
// The compiler maps them onto SSE registers and keeps IEEE arithmetic lane
// by lane.
#pragma once

#include <cstdint>

typedef float synth_dsp_lanes_t __attribute__((vector_size(16)));
typedef int32_t synth_dsp_int_lanes_t __attribute__((vector_size(16)));
