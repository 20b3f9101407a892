// Lookup tables shared by the oscillators and by the filters and modulators
// that tune themselves the same way. They are built by the compiler, so they
// hold their values before any static initialiser of another file runs.
#pragma once

// Phase increment per sample at 48 kHz of MIDI note n (0..128),
// 440 * 2^((n - 69) / 12) / 48000; entries 129..131 are 0.
extern const float pitch_increment_coarse[132];

// 2^(i / 3060) for i = 0..255: a fraction f of a semitone is entry trunc(256 f),
// and entry 255 is the whole semitone ratio 2^(1/12).
extern const float pitch_increment_fine[256];

// sin(2 pi i / 1024) for i = 0..1280, so that a cosine is 256 entries further
// on and linear interpolation may read past 1024; entries 1281..1283 are 0.
extern const float sine_table_1024[1284];
