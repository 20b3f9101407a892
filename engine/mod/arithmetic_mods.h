// The arithmetic and selection modulators: a value delayed by up to a second,
// sample and hold, running minimum and maximum, a comparator with hysteresis
// that also drives a gate channel and two triggers, limiting, wrapping and
// folding into an interval, two- and four-point interpolation, and a chain
// of three arithmetic operations.
#pragma once

#include "engine/mod/logic_mods.h"
#include "engine/mod/mod_common.h"

// One f32 per block of history, in work memory.
class synth_dsp_mod_delay final : public synth_dsp_mod
{
public:
    void attach_memory(void* work_memory) override;
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    synth_mod_block_history_t<float> history_;
};

// Latch, minimum and maximum: the held value is taken from the input at the
// trigger, then (min, max) follows the input's extreme.
class synth_dsp_mod_latch final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float held_ = 0.0f;
};

class synth_dsp_mod_min final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float held_ = 0.0f;
};

class synth_dsp_mod_max final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float held_ = 0.0f;
};

class synth_dsp_mod_compare final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    uint8_t above_ = 0;
};

class synth_dsp_mod_clamp final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_wrap final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_fold final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_lerp final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_morph final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_calculate final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};
