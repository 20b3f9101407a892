// What the effect kinds share: the kind numbers, bus selection, parameter
// reading, the glide coefficients, send and dry/wet, the do-nothing
// attach_memory, the tuned pitch of the pitch-following effects and the
// formant lookup of the formant filter and the formant oscillator.
#pragma once

#include "common/const_table.h"
#include "engine/dsp_common.h"
#include "engine/fx/soft_clip.h"
#include "engine/fx/fx_kinds.h"
#include "engine/module.h"

#include <cstdint>

// The effects' glides (synth_dsp_glide): per sample for sends and dry/wet,
// per block for continuous controls and for a tracked pitch or frequency.
constexpr float synth_dsp_fx_glide_sample = synth_smoothing_sample_100ms;
constexpr float synth_dsp_fx_glide_block = synth_smoothing_block_50ms;
constexpr float synth_dsp_fx_glide_pitch = synth_smoothing_block_5ms;

// In floats the step stalls short of the target once it rounds away (about
// 2e-5 short for the per-sample coefficient); a glide that can no longer move
// takes its target, so a setting at its end is reached exactly.
inline float synth_dsp_glide(float state, float target, float c)
{
    const float next = (state - target) * c + target;
    return next == state ? target : next;
}

// P(b) of parameter byte `index`, its unipolar and its bipolar scaling.
inline float synth_dsp_fx_param(const synth_dsp_fx_ctx_t* ctx, int index) { return synth_ctx_param(ctx, index); }
inline float synth_dsp_fx_unipolar(const synth_dsp_fx_ctx_t* ctx, int index) { return synth_ctx_unipolar(ctx, index); }
inline float synth_dsp_fx_bipolar(const synth_dsp_fx_ctx_t* ctx, int index) { return synth_ctx_bipolar(ctx, index); }

// The bus byte of every kind that works on one bus.
constexpr int synth_fx_byte_bus = 1;

// The block an effect works on in place: a bus byte of 0 is Main; any other
// value, listed or not, is Aux.
inline float* synth_dsp_fx_bus(const synth_dsp_fx_ctx_t* ctx)
{
    return ctx->params[synth_fx_byte_bus] == 0 ? ctx->main : ctx->aux;
}

// The bus an effect reads beside its own (two-input kinds, sidechains).
inline float* synth_dsp_fx_other_bus(const synth_dsp_fx_ctx_t* ctx)
{
    return ctx->params[1] == 0 ? ctx->aux : ctx->main;
}

// The wet path's input: bus x the send, the send gliding per sample toward
// `target` (0..1). `wet` may be `bus`.
inline void synth_dsp_fx_send(const float* bus, float* wet, float* glide, float target)
{
    float g = *glide;
    if (g == target)
    {
        // A glide at its target stays there: one gain for the whole block.
        for (int i = 0; i < synth_block_size; ++i)
            wet[i] = bus[i] * g;
        return;
    }
    for (int i = 0; i < synth_block_size; ++i)
    {
        g = synth_dsp_glide(g, target, synth_dsp_fx_glide_sample);
        wet[i] = bus[i] * g;
    }
    *glide = g;
}

// bus + (wet - bus) x mix, the mix gliding per sample toward `target` (0..1).
inline void synth_dsp_fx_dry_wet(float* bus, const float* wet, float* glide, float target)
{
    float g = *glide;
    if (g == target)
    {
        for (int i = 0; i < synth_block_size; ++i)
            bus[i] += (wet[i] - bus[i]) * g;
        return;
    }
    for (int i = 0; i < synth_block_size; ++i)
    {
        g = synth_dsp_glide(g, target, synth_dsp_fx_glide_sample);
        bus[i] += (wet[i] - bus[i]) * g;
    }
    *glide = g;
}

// A kind whose bus becomes bus + (wet - bus) x mix passes the bus through
// unchanged while the mix byte reads 0 (mappings included) and its glide
// has come down to exactly 0: it is at rest, and the renderer leaves it out.
inline bool synth_dsp_fx_mix_at_rest(const synth_dsp_fx_ctx_t* ctx, int dry_wet_byte, float glide)
{
    return glide == 0.0f && synth_ctx_param(ctx, dry_wet_byte) == 0.0f;
}

// The rest test of a kind, in its class body: `at_rest(ctx)` is what the
// renderer asks before it runs the kind (synth_dsp_fx_at_rest). A kind
// without one always runs.
#define SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet_byte, glide) \
    bool at_rest(const synth_dsp_fx_ctx_t* ctx) const { return synth_dsp_fx_mix_at_rest(ctx, dry_wet_byte, glide); }

// A sample in Q15 kept to its low 16 bits, as the 16-bit kinds take their
// input: x 32767, truncated, wrapped in two's complement, so a sample just
// beyond +-1 wraps to the other end. The conversion goes through 64 bits and
// saturates there first (NaN counts as 0), so no input is undefined.
inline int16_t synth_dsp_fx_q15_wrapped(float x)
{
    const float scaled = x * 32767.0f;
    int64_t v = 0;
    if (scaled >= 9.2e18f)
        v = INT64_MAX;
    else if (scaled <= -9.2e18f)
        v = INT64_MIN;
    else if (scaled == scaled)
        v = int64_t(scaled);
    return int16_t(uint16_t(uint64_t(v)));
}

// The shared attach_memory of kinds without buffers, placed in the class body
// (the bases keep no data, so kinds cannot inherit it from a middle class).
#define SYNTH_DSP_FX_NO_WORK_MEMORY \
    void attach_memory(void*) override {}

// A pitch on the MIDI note scale through a key tuning table: keys are tuned
// one by one and the pitch moves linearly between neighbouring keys.
float synth_dsp_tuned_key_pitch(const KeyTuningTable& table, float p);

// A pitch on the MIDI note scale from a pitch-source choice (10 and above
// read source 0, "Fixed"), a semitone byte (64 = 0) and a fine byte (+-1
// semitone), through the context's tuning table when it has one, held to
// 1..127.
float synth_dsp_tuned_pitch(uint8_t source, uint8_t semitone, uint8_t fine, const synth_dsp_fx_ctx_t* ctx);

// Five formants for a vowel position (0..1 over A, E, I, O, U) and an age
// position (0 the oldest voice .. 1 the youngest), both held to 0..1:
// out[0..4] the amplitudes (Q15), out[5..9] the two-pole state-variable
// filter coefficients 2 sin(pi f / 48000) (Q15). Bilinear, in integers.
void synth_dsp_formant_lookup(int16_t* out, float vowel, float age);

// The formant tables, [age 0..4][vowel 0..4][formant 0..4]: pitches in
// 1/128 semitone less 1,536, amplitudes in Q15.
extern const int16_t synth_dsp_formant_pitch[125];
extern const int16_t synth_dsp_formant_amplitude[125];

// Filter coefficient 2 sin(pi f / 48000) of MIDI note n (0..255, guard at
// 256) in Q15, limited at 6 kHz.
using synth_dsp_formant_coefficients_t = synth_table_t<uint16_t, 257>;
extern const synth_dsp_formant_coefficients_t synth_dsp_formant_coefficient;
