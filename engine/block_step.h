// One engine block (48 samples, one millisecond) as the audio callback runs
// it: clock, polyphony and mode changes, note snapshots, voice rendering and
// summing, the standalone limiter, and the program-change fade and rebuild.
// Input conversion, MIDI hand-over and output conversion belong to the caller.
#pragma once

#include "engine/engine.h"

struct synth_block_context_t
{
    const uint8_t* current_body; // the current patch's body, read once per block
    const float* input_left;     // 48 samples at 48 kHz, or null for silence
    const float* input_right;
    double block_time;           // milliseconds since playback was prepared
    bool host_ticks_valid;       // the host transport drives the clock
    double host_ticks;           // its position in ticks (24 per quarter note)
};

// Renders one block into outLeft/outRight (48 samples each).
void synth_engine_block(synth_engine_t* engine, const synth_block_context_t& context, float* outLeft, float* outRight);

// Builds every voice's modules from the body now and renders each voice's
// silent start blocks, so that no note played later waits for them. Not for
// the audio thread: it renders 16 blocks of every voice at once.
void synth_engine_prepare(synth_engine_t* engine, const uint8_t* body);
