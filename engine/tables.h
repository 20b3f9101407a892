// Constant tables shared by the modulators, the mapping stage, glide and the
// LFO-driven effects. All of them are computed at compile time (see
// tables.cpp), so they are constant-initialised: readable from any thread and
// from other translation units' static initialisers, before main().
//
// Every table that is read with synth_lerp has one guard entry past its last
// point, so a position at the last point needs no bounds test.
#pragma once

#include "common/value_scales.h"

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

// Curves over x = i/63, i = 0..63, guard 1 at 64. log and exp bend the
// linear ramp either way; the sigmoid is flat at both ends and steep in the
// middle, the inverse sigmoid the opposite.
extern const synth_table_t<float, 65> curve_log;
extern const synth_table_t<float, 65> curve_linear;
extern const synth_table_t<float, 65> curve_exp;
extern const synth_table_t<float, 65> curve_sigmoid;
extern const synth_table_t<float, 65> curve_inverse_sigmoid;

// Clock ticks (24 per quarter note) of the 14 note divisions 4/1 .. 1/32T.
extern const uint32_t sync_division_ticks[14];

// Envelope segment shapes over x = i/256 (linear, x^log2(10), and the
// saturating exponential); entry 257 of each repeats entry 256. The segment
// rates are a value scale (common/value_scales.h).
extern const synth_table_t<float, 258> envelope_shape_linear;
extern const synth_table_t<float, 258> envelope_shape_log;
extern const synth_table_t<float, 258> envelope_shape_exp;

// sin(2 pi i / 128), i = 0..128.
extern const synth_table_t<float, 129> sine_table_128;

// 16-bit LFO wave tables over 1024 points plus guard, read with integer
// phase arithmetic: a sine, the seventh power of a ramp from -1 to 1 (guard
// repeats entry 1023), and an odd sine-folding curve (entry 0 is -32767,
// guard repeats entry 1023).
extern const synth_table_t<int16_t, 1026> lfo_sine;
extern const synth_table_t<int16_t, 1025> lfo_sharp;
extern const synth_table_t<int16_t, 1025> lfo_fold;
