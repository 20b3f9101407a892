// What every oscillator kind shares: the type ids, reading the parameter
// bytes (with the replicant's own pitch bytes), the note and its per-sample
// phase increment, the block ramp of that increment, and the trigger rule.
#pragma once

#include "engine/module.h"

#include <cstdint>

// Byte 0 of an oscillator slot. The numbering is the module catalogue's.
enum synth_osc_kind_t : uint8_t
{
    synth_osc_kind_none = 0,
    synth_osc_kind_bow = 1,
    synth_osc_kind_wind = 2,
    synth_osc_kind_strike = 3,
    synth_osc_kind_noise = 4,
    synth_osc_kind_vemla_nois = 5,
    synth_osc_kind_vemla_twnq = 6,
    synth_osc_kind_vemla_clkn = 7,
    synth_osc_kind_vemla_clou = 8,
    synth_osc_kind_vemla_prtc = 9,
    synth_osc_kind_vemla_qpsk = 10,
    synth_osc_kind_vemla_toy = 11,
    synth_osc_kind_modal_resonator = 12,
    synth_osc_kind_string_resonator = 13,
    synth_osc_kind_windaro = 14,
    synth_osc_kind_brass = 15,
    synth_osc_kind_vemla_pluk = 16,
    synth_osc_kind_vemla_bowd = 17,
    synth_osc_kind_vemla_blow = 18,
    synth_osc_kind_vemla_flut = 19,
    synth_osc_kind_tonewheel_organ = 20,
    synth_osc_kind_melodica = 21,
    synth_osc_kind_vemla_bell = 22,
    synth_osc_kind_vemla_drum = 23,
    synth_osc_kind_vemla_kick = 24,
    synth_osc_kind_vemla_cymb = 25,
    synth_osc_kind_vemla_snar = 26,
    synth_osc_kind_sine = 27,
    synth_osc_kind_triangle = 28,
    synth_osc_kind_square = 29,
    synth_osc_kind_sawtooth = 30,
    synth_osc_kind_va = 31,
    synth_osc_kind_vemla_sub = 32,
    synth_osc_kind_vemla_csaw = 33,
    synth_osc_kind_vemla_morph = 34,
    synth_osc_kind_vemla_sawsqr = 35,
    synth_osc_kind_vemla_fold = 36,
    synth_osc_kind_vemla_sync = 37,
    synth_osc_kind_vemla_x3 = 38,
    synth_osc_kind_vemla_sawswarm = 39,
    synth_osc_kind_vemla_sawcomb = 40,
    synth_osc_kind_vemla_buzz = 41,
    synth_osc_kind_vemla_vosm = 42,
    synth_osc_kind_vemla_vowl = 43,
    synth_osc_kind_vemla_vfof = 44,
    synth_osc_kind_vemla_harm = 45,
    synth_osc_kind_vemla_fm = 46,
    synth_osc_kind_meow = 47,
    synth_osc_kind_vemla_zpdf = 48,
    synth_osc_kind_vemla_wtbl = 49,
    synth_osc_kind_vemla_wmap = 50,
    synth_osc_kind_vemla_wlin = 51,
    synth_osc_kind_vemla_wtx4 = 52,
    synth_osc_kind_replicant = 53, // resolved by the voice renderer; no class of its own
};

// Parameter bytes every pitched kind shares.
constexpr int synth_osc_byte_pitch_source = 1;
constexpr int synth_osc_byte_semitone = 2;
constexpr int synth_osc_byte_fine = 3;

// One-pole lag per block for block-rate parameters (about 50 ms to -60 dB).
constexpr float synth_osc_block_lag = 0.8709245f;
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
    return trigger_byte < synth_trigger_flag_count && ctx->trigger_flags[trigger_byte] != 0;
}
