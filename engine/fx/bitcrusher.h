// Bit depth and sample-rate reduction, both continuous: a fractional depth
// cross-fades two neighbouring depths, a fractional hold length two
// sample-and-hold stages of neighbouring lengths.
#pragma once

#include "engine/fx/fx_common.h"

#include <cstdint>

class synth_dsp_fx_bitcrusher : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        dry_wet = 2,
        depth = 3,
        reduction = 4,
    };

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet, mix_glide)

    float input_fade = 0.0f;
    float mix_glide = 0.0f;
    float held_first = 0.0f;
    float held_second = 0.0f;
    uint64_t counter_first = 0;
    uint64_t counter_second = 0;
    float depth_glide = 0.0f;
    float reduction_glide = 0.0f;
};

// A sample (-1..1) quantised to `bits` (1..16) bits and back: the top bits
// of its unsigned 32-bit code. One bit keeps silence silent and gives -1 or
// +1 otherwise.
uint32_t synth_dsp_bitcrusher_code(float x, int bits);
