// The simple equaliser: a resonant band stage whose band output is added in,
// then a one-pole high-pass and a one-pole low-pass, blended with the dry bus.
#pragma once

#include "engine/fx/fx_common.h"

class synth_dsp_fx_simple_eq final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int send = 2;
        static constexpr int dry_wet = 3;
        static constexpr int low_pass = 4;
        static constexpr int high_pass = 5;
        static constexpr int peak = 6;
        static constexpr int peak_q = 7;
        static constexpr int peak_gain = 8;
    };
    float hp_state = 0.0f, hp_coefficient = 0.0f;
    float lp_state = 0.0f, lp_coefficient = 0.0f;
    float band_high = 0.0f, band = 0.0f, band_low = 0.0f;
    float band_input_gain = 0.0f;
    float band_damping = 0.0f;
    float band_frequency = 0.0f;
    float send = 0.0f;
    float dry_wet = 0.0f;
    float low_pass = 0.0f, high_pass = 0.0f, peak = 0.0f, peak_q = 0.0f, peak_gain = 0.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

// The one-pole coefficient of a corner in Hz: 2 pi f / 48000, levelling off
// above 7.1 kHz.
float synth_dsp_eq_one_pole_coefficient(float hz);

SYNTH_DSP_FITS(synth_dsp_fx_simple_eq, synth_fx_slot_memory);
