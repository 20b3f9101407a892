// Digital cross-modulations of the two buses after driving each: a bitwise
// XOR of their positive halves blended with their sum, and a morph through
// four comparison operators.
#pragma once

#include "engine/fx/drive.h"

class synth_dsp_fx_xormod final : public synth_dsp_fx
{
public:
    struct param : synth_dsp_two_input_bytes
    {
        static constexpr int bits = control;
    };
    synth_dsp_two_input_drive_t drive {};
    float op = 0.0f; // glide of the XOR share

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, drive.dry_wet)
};

class synth_dsp_fx_cmpmod final : public synth_dsp_fx
{
public:
    struct param : synth_dsp_two_input_bytes
    {
        static constexpr int comparison_operator = control;
    };
    synth_dsp_two_input_drive_t drive {};
    float op = 0.0f; // glide of the operator position

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, drive.dry_wet)
};

// The 15-bit integer of a driven sample's positive half (0 for negative
// values and NaN).
inline int32_t synth_dsp_xor_bits(float x)
{
    return x > 0.0f ? int32_t((x < 1.0f ? x : 1.0f) * 32767.0f) : 0;
}

SYNTH_DSP_FITS(synth_dsp_fx_xormod, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_cmpmod, synth_fx_slot_memory);
