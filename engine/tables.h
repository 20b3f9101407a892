// Constant tables shared by the modulators, the mapping stage, glide and the
// LFO-driven effects. All of them are computed at compile time (see
// tables.cpp), so they are constant-initialised: readable from any thread and
// from other translation units' static initialisers, before main().
//
// Every table that is read with synth_lerp has one guard entry past its last
// point, so a position at the last point needs no bounds test.
#pragma once

#include <cstdint>

// Linear interpolation in `table` at a real position x >= 0:
// T[i] + (T[i+1] - T[i]) * (x - i), i = floor(x). The caller keeps x within
// 0..(last point), which the guard entry makes safe to read.
inline float synth_lerp(const float* table, float x)
{
    const int i = int(x);
    const float a = table[i];
    return a + (table[i + 1] - a) * (x - float(i));
}

// Glide times indexed by a 7-bit value v (entry 128 repeats entry 127):
// glide_blocks: the time in blocks (= ms), piecewise linear, 0 at 0 and 5000 at 127;
// glide_inverse: 1 / glide_blocks (1 at 0);
// glide_coefficient: per-block one-pole coefficient e^(-6.91 / N) (0 at 0);
// glide_sample_coefficient: the per-sample coefficient e^(-6.91 / (48 N)) (0 at 0).
extern const float glide_blocks[129];
extern const float glide_inverse[129];
extern const float glide_coefficient[129];
extern const float glide_sample_coefficient[129];

// Curves over x = i/63, i = 0..63, guard 1 at 64. log and exp bend the
// linear ramp either way; the sigmoid is flat at both ends and steep in the
// middle, the inverse sigmoid the opposite.
extern const float curve_log[65];
extern const float curve_linear[65];
extern const float curve_exp[65];
extern const float curve_sigmoid[65];
extern const float curve_inverse_sigmoid[65];

// LFO phase increments per block (a cycle is 2^32): 1/15 Hz .. 150 Hz, and
// one cycle per day .. one per second, over 257 entries.
extern const uint32_t lfo_rate_increment[257];
extern const uint32_t slow_lfo_rate_increment[257];

// Clock ticks (24 per quarter note) of the 14 note divisions 4/1 .. 1/32T.
extern const uint32_t sync_division_ticks[14];

// Envelope segment progress per block for a time value i/256 (a segment lasts
// 1/rate blocks: 2 at 0 .. 8000 at 256), and the segment shapes over
// x = i/256 (linear, x^log2(10), and the saturating exponential). Entry 257
// of each repeats entry 256.
extern const float envelope_rate[258];
extern const float envelope_shape_linear[258];
extern const float envelope_shape_log[258];
extern const float envelope_shape_exp[258];

// sin(2 pi i / 128), i = 0..128.
extern const float sine_table_128[129];

// 16-bit LFO wave tables over 1024 points plus guard, read with integer
// phase arithmetic: a sine, the seventh power of a ramp from -1 to 1 (guard
// repeats entry 1023), and an odd sine-folding curve (entry 0 is -32767,
// guard repeats entry 1023).
extern const int16_t lfo_sine[1026];
extern const int16_t lfo_sharp[1025];
extern const int16_t lfo_fold[1025];
