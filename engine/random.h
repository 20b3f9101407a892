// The process-wide sequence of random values used by the engine, the modules
// and the editor's patch randomiser: draw n is a fixed mix of the seed and n.
// Safe to call from the audio and the message thread at once: the draw count
// is atomic and each value is computed from it alone; the audio thread never
// waits.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t synth_random();

// n values, the same as n calls of synth_random in a row but for one step of
// the shared draw count: a block's worth of noise costs one atomic add.
void synth_random_fill(uint32_t* out, size_t n);

// Moves on as n calls of synth_random would, for a caller that needs its
// draws only some of the time but must not move the others' draws.
void synth_random_skip(size_t n);

// Restarts the pool from a fixed seed, so that offline renders and tests can
// repeat a run exactly. Not for the audio thread while it draws.
void synth_random_seed(uint64_t seed);

// Conversions the callers use.
// v / 2^31 - 1, rounded once to a float: as v - 2^31 in an int32 scaled by a
// power of two, which is the same rounding of the same value and vectorises.
inline float synth_random_bipolar(uint32_t v) { return float(int32_t(v ^ 0x80000000u)) * (1.0f / 2147483648.0f); }
inline float synth_random_unipolar(uint32_t v) { return float(double(v) * (1.0 / 4294967296.0)); }
inline uint32_t synth_random_index(uint32_t v, uint32_t n) { return (v >> 16) % n; }
