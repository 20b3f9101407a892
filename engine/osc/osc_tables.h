// Lookup tables shared by the oscillators and by the filters and modulators
// that tune themselves the same way. They are built by the compiler, so they
// hold their values before any static initialiser of another file runs. The
// note pitch tables (pitch_increment_coarse, pitch_increment_fine) are value
// scales, shared with the value texts.
#pragma once

#include "common/value_scales.h"

// sin(2 pi i / 1024) for i = 0..1280, so that a cosine is 256 entries further
// on and linear interpolation may read past 1024; entries 1281..1283 are 0.
extern const synth_table_t<float, 1284> sine_table_1024;
