// The block-rate low-frequency oscillator shared by the LFO modulators and the
// chorus and phaser effects: integer phase (a cycle is 2^32), five shapes with
// a variation control, and 16-bit table arithmetic so that every shape costs a
// few integer operations per block.
#pragma once

#include <cstdint>

struct lfo_core_t
{
    float rate;          // 0..1, used when the caller supplies no increment
    uint32_t shape;      // 0 sine, 1 triangle/sawtooth, 2 square, 3 stepped triangle, 4 noise; others give 0
    float variation;     // 0..1
    float reset_phase;   // 0..1, the phase a reset jumps to
    uint32_t phase;
    uint32_t increment;  // per block, as last used
    // Triangle slopes, recomputed only when the variation changes.
    uint32_t tri_breakpoint;
    uint32_t tri_falling_slope;
    uint32_t tri_rising_slope;
    int16_t tri_key;     // the variation (as V - 32768) the slopes were made for
    // Noise: the random values a half-cycle interpolates between.
    float noise_previous;
    float noise_next;
    uint32_t noise_last_phase; // the previous doubled phase; a smaller one starts a new half-cycle
};

// The phase increment per block for a rate 0..1 in a 257-entry increment
// table (lfo_rate_increment or slow_lfo_rate_increment): entry (c >> 8) plus
// half the step to the next times (c & 255) / 128, c = rate * 65535.
uint32_t lfo_core_increment(const uint32_t* table, float rate);

// The start state of every LFO user: rate 0.5, sine, variation 0.5, reset
// phase 0, phase 0, an empty triangle cache, and a random first noise target.
void lfo_core_init(lfo_core_t* lfo);

// Advances one block and returns the wave, -1..1. The caller writes rate,
// shape, variation and reset phase first. `reset` jumps to the reset phase
// before the step. `cycle_flag`, when given, is set to 1 (never cleared) on a
// reset or when the phase wraps. `increment`, when given, replaces the rate
// lookup.
float lfo_core(lfo_core_t* lfo, bool reset, uint8_t* cycle_flag, const uint32_t* increment);
