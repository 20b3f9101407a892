// What every oscillator kind shares: the kind numbers, reading the parameter
// bytes (with the replicant's own pitch bytes), the note and its per-sample
// phase increment, the block ramp of that increment, and the trigger rule.
#pragma once

#include "engine/dsp_common.h"
#include "engine/module.h"
#include "engine/osc/osc_kinds.h"

#include <cstdint>

// Parameter bytes every pitched kind shares.
constexpr int synth_osc_byte_pitch_source = 1;
constexpr int synth_osc_byte_semitone = 2;
constexpr int synth_osc_byte_fine = 3;

// One-pole lag per block for block-rate parameters.
constexpr float synth_osc_block_lag = synth_smoothing_block_50ms;
// 1/48 as the ramps use it.
constexpr float synth_osc_ramp_scale = 0.020833334f;
// A fresh object glides from this increment to its first note.
constexpr float synth_osc_initial_increment = 0.001f;

// A replicant plays its source's model bytes with pitch bytes of its own:
// bytes 1..3 come from here, everything from byte 4 on from ctx->params.
inline const uint8_t* synth_osc_pitch_bytes(const synth_dsp_osc_ctx_t* ctx)
{
    return ctx->own_params ? ctx->own_params : ctx->params;
}

// The value 0..127 of continuous byte `index`, resolving a value-slot
// reference; bytes 1..3 follow the replicant rule.
inline float synth_osc_param(const synth_dsp_osc_ctx_t* ctx, int index)
{
    const uint8_t* bytes = index >= 1 && index <= 3 ? synth_osc_pitch_bytes(ctx) : ctx->params;
    return synth_param_value(bytes[index], ctx->mod_values);
}

// The pitch-source index of byte 1, read raw; 10 and above mean source 0.
inline int synth_osc_pitch_source(const synth_dsp_osc_ctx_t* ctx)
{
    const uint8_t s = synth_osc_pitch_bytes(ctx)[synth_osc_byte_pitch_source];
    return s < synth_pitch_source_count ? s : 0;
}

// The slot's note in MIDI-note units, not yet limited:
// pitch source - 64 + semitone + bipolar fine (fine 127 is one whole semitone).
float synth_osc_note(const synth_dsp_osc_ctx_t* ctx);

// Cycles per sample of a note, limited to notes 1..127 (NaN plays note 1).
float synth_osc_increment(float note);

// synth_osc_increment(synth_osc_note(ctx)): the block's target increment.
float synth_osc_target_increment(const synth_dsp_osc_ctx_t* ctx);

// A value moving linearly across one block: the sample j (1..48) of the block
// gets from + j * (to - from) / 48, so the last sample reaches the target.
struct synth_osc_ramp_t
{
    float value;
    float step;

    static synth_osc_ramp_t across_block(float from, float to)
    {
        return {from, (to - from) * synth_osc_ramp_scale};
    }
    float next()
    {
        value += step;
        return value;
    }
};

// A trigger byte, read raw: 0..25 name one of the voice's trigger flags,
// anything above never fires.
inline bool synth_osc_trigger_fired(const synth_dsp_osc_ctx_t* ctx, uint8_t trigger_byte)
{
    return synth_trigger_fired(ctx->trigger_flags, trigger_byte);
}
