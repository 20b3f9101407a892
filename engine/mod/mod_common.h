// What every modulator kind shares: reading its parameter bytes, its value,
// trigger, gate and audio inputs, raising triggers and setting gates for the
// slots after it, and the curve function of the curve-shaping kinds.
//
// Selector bytes out of range select nothing: inputs read 0 (or silence),
// triggers never fire and outputs write nothing.
#pragma once

#include "engine/dsp_common.h"
#include "engine/mod/mod_kinds.h"
#include "engine/module.h"

#include <cmath>
#include <cstdint>

// Value-source choices 0..46; trigger-source choices 0..25; gate-source
// choices 0..10. Trigger output k (1..6) is trigger source 19 + k; gate
// output k (1..4) is gate source 6 + k.
constexpr uint8_t synth_mod_trigger_output_base = 19;
constexpr uint8_t synth_mod_trigger_output_count = 6;
constexpr uint8_t synth_mod_gate_source_count = 11;
constexpr uint8_t synth_mod_gate_output_base = 6;
constexpr uint8_t synth_mod_gate_output_count = 4;
constexpr uint8_t synth_mod_audio_source_count = 5;
enum : uint8_t
{
    synth_mod_audio_source_left = 1,
    synth_mod_audio_source_right = 2,
    synth_mod_audio_source_main = 3,
    synth_mod_audio_source_aux = 4,
};

// P(b) of parameter byte `index` (the byte itself, or the value slot it names
// clamped to 0..127), U(P(b)) and B(P(b)).
inline float synth_mod_param(const synth_dsp_mod_ctx_t* ctx, int index) { return synth_ctx_param(ctx, index); }
inline float synth_mod_unipolar(const synth_dsp_mod_ctx_t* ctx, int index) { return synth_ctx_unipolar(ctx, index); }
inline float synth_mod_bipolar(const synth_dsp_mod_ctx_t* ctx, int index) { return synth_ctx_bipolar(ctx, index); }

// The value source that a value-input byte selects; 0 for a byte above 46.
inline float synth_mod_value_input(const synth_dsp_mod_ctx_t* ctx, uint8_t source)
{
    return source < synth_value_source_count ? ctx->sources[source] : 0.0f;
}

// The value source that parameter byte `index` selects.
inline float synth_mod_value_param(const synth_dsp_mod_ctx_t* ctx, int index)
{
    return synth_mod_value_input(ctx, ctx->params[index]);
}

// True when the trigger source that a trigger-input byte selects fired in
// this block.
inline bool synth_mod_trigger_input(const synth_dsp_mod_ctx_t* ctx, uint8_t source)
{
    return synth_trigger_fired(ctx->trigger_flags, source);
}

// Fires trigger output k (1..4 trigger channels, 5 arpeggiator step, 6 sync
// reset); later slots see it in this block. Flags are never cleared here.
inline void synth_mod_trigger_output(synth_dsp_mod_ctx_t* ctx, uint8_t k)
{
    if (k >= 1 && k <= synth_mod_trigger_output_count)
        ctx->trigger_flags[synth_mod_trigger_output_base + k] = 1;
}

// True when the gate that a gate-input byte selects is open.
inline bool synth_mod_gate_input(const synth_dsp_mod_ctx_t* ctx, uint8_t source)
{
    return synth_gate_open(ctx->gates, source, synth_mod_gate_source_count);
}

// The gate byte of gate output k (1..4), or null for none.
inline uint8_t* synth_mod_gate_output(synth_dsp_mod_ctx_t* ctx, uint8_t k)
{
    return k >= 1 && k <= synth_mod_gate_output_count ? &ctx->gates[synth_mod_gate_output_base + k] : nullptr;
}

// Reads gate output k as it stands (false for none).
inline bool synth_mod_gate_output_state(synth_dsp_mod_ctx_t* ctx, uint8_t k)
{
    const uint8_t* gate = synth_mod_gate_output(ctx, k);
    return gate && *gate != 0;
}

// Opens or closes gate output k; does nothing for none.
inline void synth_mod_set_gate_output(synth_dsp_mod_ctx_t* ctx, uint8_t k, bool open)
{
    if (uint8_t* gate = synth_mod_gate_output(ctx, k))
        *gate = open ? 1 : 0;
}

// The audio block an audio-source byte selects: none, input left, input
// right, Main bus, Aux bus (post-FX); silence for anything else.
inline const float* synth_mod_audio_source(const synth_dsp_mod_ctx_t* ctx, uint8_t source)
{
    switch (source)
    {
    case synth_mod_audio_source_left: return ctx->input_left;
    case synth_mod_audio_source_right: return ctx->input_right;
    case synth_mod_audio_source_main: return ctx->main;
    case synth_mod_audio_source_aux: return ctx->aux;
    default: return ctx->silence;
    }
}

// Stores a kind's result in the context's output and returns it; a result
// that is not finite (unbounded arithmetic on extreme inputs) becomes 0.
inline float synth_mod_result(synth_dsp_mod_ctx_t* ctx, float value)
{
    if (!std::isfinite(value))
        value = 0.0f;
    ctx->output = value;
    return value;
}

// curve(type, a, x) for x and a in 0..1 (clamped): a = 0.5 is linear; below
// it the curve bends towards log (type 1: the inverse sigmoid), above it
// towards exp (type 1: the sigmoid). Type 1 is "Sigmoid", any other value
// "Log/Exp".
float synth_curve(uint8_t type, float a, float x);

// The curve applied to |v| clamped to 1, with the sign of v, as the
// curve-shaping kinds use it.
float synth_curve_signed(uint8_t type, float a, float v);

// The family's shared do-nothing attach_memory, for kinds without work
// memory (the bases keep no data, so it is spelled into each kind).
#define SYNTH_DSP_MOD_NO_WORK_MEMORY \
    void attach_memory(void*) override {}
