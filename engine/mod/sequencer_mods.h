// The sequencer modulators: a 16-step value sequencer and two rhythm
// generators (euclidean patterns, and the bits of an 8-digit hexadecimal
// number). Each advances only in blocks where its step trigger fires; a reset
// trigger returns it to the start. The rhythm kinds output 1 on a beat.
#pragma once

#include "engine/mod/mod_common.h"

class synth_dsp_mod_sequencer final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    uint64_t step_ = 0;
    float value_ = 0.0f;
    uint8_t started_ = 0;
};

class synth_dsp_mod_euclidean_sequencer final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    uint32_t position_ = 0;
    uint8_t beat_ = 0;
};

class synth_dsp_mod_hexadecimal_sequencer final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    int32_t position_ = 0;
};
