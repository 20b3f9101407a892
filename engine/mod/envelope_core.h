// The multi-point segment envelope behind the envelope and time modulators,
// the LFO fade and the voice's velocity envelope. Runs once per block; each
// segment goes from a level to the next point's level over a time looked up
// in envelope_rate, bent by one of the envelope shapes.
#pragma once

#include <cstdint>

constexpr int envelope_core_max_points = 8;

struct envelope_point_t
{
    float level;
    float time;  // 0..1: the duration of the segment that starts here
    float shape; // 0..1, 0.5 linear
};

// `points`, `from` and `to` point into the object itself, so an initialised
// state must stay where it is (it lives in module or voice memory, never
// copied).
struct envelope_core_t
{
    envelope_point_t point_table[envelope_core_max_points];
    uint64_t count;
    float final_level;
    uint64_t sustain_index;  // 0: no sustain
    uint64_t loop_start;
    uint64_t loop_end;       // 0 never matches: no loop
    uint8_t hard_reset;      // a restart begins at point 0's level, not the current one
    envelope_point_t* points;
    uint64_t index;          // the point whose segment is running
    const float* from;       // null before the first start and after the end
    const float* to;
    float start_level;
    float current;
    float progress;          // 0..1 within the segment
    uint8_t previous_gate;
    uint8_t finished;
    // 0: a segment runs to the next point that has a time (zero-time points
    // drop out of the envelope). 1: a segment runs to the level of the point
    // right after it, and zero-time points in between are instant jumps, so a
    // delay stage holds its level even when the attack after it is 0.
    uint8_t stepped_levels;
};

// Clears the state and sets its fixed layout: `count` points (at most 8), the
// level after the last segment, and the sustain point (0 for none).
void envelope_core_init(envelope_core_t* env, uint64_t count, float final_level, uint64_t sustain_index);

// One block: a rising gate or a trigger starts from point 0, a falling gate
// releases from the sustain point. Returns the envelope value.
float envelope_core(envelope_core_t* env, bool gate, bool trigger);
