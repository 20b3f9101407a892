// What the 7-bit values of times, rates and pitches stand for, as the tables
// the engine plays them with. The value texts print the same tables, so what
// a control says is what the engine does.
#pragma once

#include "common/const_table.h"

#include <cstdint>

// Glide times indexed by a 7-bit value v (entry 128 repeats entry 127):
// glide_blocks: the time in blocks (= ms), piecewise linear, 0 at 0 and 5000 at 127;
// glide_inverse: 1 / glide_blocks (1 at 0);
// glide_coefficient: per-block one-pole coefficient e^(-6.91 / N) (0 at 0);
// glide_sample_coefficient: the per-sample coefficient e^(-6.91 / (48 N)) (0 at 0).
extern const synth_table_t<float, 129> glide_blocks;
extern const synth_table_t<float, 129> glide_inverse;
extern const synth_table_t<float, 129> glide_coefficient;
extern const synth_table_t<float, 129> glide_sample_coefficient;

// LFO phase increments per block (a cycle is 2^32): 1/15 Hz .. 150 Hz, and
// one cycle per day .. one per second, over 257 entries.
extern const synth_table_t<uint32_t, 257> lfo_rate_increment;
extern const synth_table_t<uint32_t, 257> slow_lfo_rate_increment;

// Envelope segment progress per block for a time value i/256 (a segment lasts
// 1/rate blocks: 2 at 0 .. 8000 at 256). Entry 257 repeats entry 256.
extern const synth_table_t<float, 258> envelope_rate;

// Phase increment per sample at 48 kHz of MIDI note n (0..128),
// 440 * 2^((n - 69) / 12) / 48000; entries 129..131 are 0.
extern const synth_table_t<float, 132> pitch_increment_coarse;

// 2^(i / 3060) for i = 0..255: a fraction f of a semitone is entry trunc(256 f),
// and entry 255 is the whole semitone ratio 2^(1/12).
extern const synth_table_t<float, 256> pitch_increment_fine;
