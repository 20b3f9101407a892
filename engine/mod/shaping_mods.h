// The value shaping modulators: one value source per block reshaped by range
// and curve with a glide (xform), a curve, rounding to steps, a change of
// polarity, rise/fall smoothing, an integrator of the input's variations,
// and a lookup table.
#pragma once

#include "engine/mod/mod_common.h"

// A linear glide toward a target over glide_blocks[index] blocks in equal
// steps; a changed target or time restarts it from where it is.
struct synth_mod_linear_glide_t
{
    float output;
    float time;
    uint64_t remaining;
    float step;
    float target;
};

class synth_dsp_mod_xform final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    synth_mod_linear_glide_t glide_ {};
};

class synth_dsp_mod_curve final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_quantize final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_polarize final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_smooth final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    synth_mod_linear_glide_t glide_ {};
    float exponential_ = 0.0f;
};

class synth_dsp_mod_accumulate final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float filter_ = 0.0f;
    float accumulator_ = 0.0f;
    uint8_t folding_down_ = 0;
};

class synth_dsp_mod_lut16 final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};
