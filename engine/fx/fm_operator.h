// An oscillator in an effect slot: the signal on its bus frequency-modulates
// it, and its own output, scaled by its "Expression" output's level, replaces
// the bus. It morphs from sine through triangle, sawtooth and square to a
// narrow pulse with band-limited steps and corners, with optional
// self-modulation, through-zero FM, pitch-dependent damping of the index and
// 2x or 4x oversampling.
#pragma once

#include "engine/fx/delay_fir.h"
#include "engine/fx/fx_common.h"

#include <cstdint>

// DAMP(h) = (10000^h - 1) / 9999 at h = i / 63, plus a guard of 1.
extern const synth_table_t<float, 65> synth_dsp_fm_damping_curve;

struct synth_dsp_fm_core_t
{
    float phase = 0.0f;        // sine phase 0..1
    float triangle = 0.0f;     // band-limited accumulators: the value of the next sample
    float saw = 0.0f;
    float pulse = 0.0f;
    uint8_t triangle_high = 1; // the shifted phase is below its midpoint
    uint8_t pulse_high = 1;    // the shifted phase is at or above the pulse width
    float shape = 0.0f;        // per-sample glides
    float index = 0.0f;
    float damping = 0.0f;      // per-call glide
    float self_mod = 0.0f;     // per-sample glide of half the self-modulation
    float increment = 1.0f;    // phase increment reached at the end of the last call
    float index_scale = 1.0f;  // damping factor reached at the end of the last call
    float last_output = 0.0f;
};

// `count` samples (48, 96 or 192) at the processing rate; `in` may be `out`.
// The pitch is on the MIDI note scale (held to 0..127); shape, index,
// self_mod and damping are 0..1 (index up to 100).
void synth_dsp_fm_core_process(synth_dsp_fm_core_t* core, const float* in, float* out, int count, float pitch,
                               float shape, float index, float self_mod, float damping, bool through_zero);

class synth_dsp_fx_fm_operator : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        modulation_index = 2,
        scale = 3,
        waveform = 4,
        pitch_source = 5,
        semitone = 6,
        fine = 7,
        selfmod = 8,
        damping = 9,
        through_zero = 10,
        oversampling = 11,
    };
    static constexpr uint8_t expression_output = 0;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;

    synth_dsp_oversampling_t<1> oversampling_filters = {};
    synth_dsp_fm_core_t core;
    float level = 0.0f;
};
