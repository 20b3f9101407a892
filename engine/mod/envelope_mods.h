// The envelope modulators built on envelope_core: the ADSR on the note gate,
// the DAHDSR with its own gate, retrigger and sustain trigger, and the time
// ramp from 0 to 1 after a trigger. Each rewrites its point table from its
// bytes every block and runs the core once. Output 0..1.
#pragma once

#include "engine/mod/envelope_core.h"
#include "engine/mod/mod_common.h"

class synth_dsp_mod_env_simple final : public synth_dsp_mod
{
public:
    synth_dsp_mod_env_simple();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    envelope_core_t env_;
};

class synth_dsp_mod_env final : public synth_dsp_mod
{
public:
    synth_dsp_mod_env();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    envelope_core_t env_;
    uint32_t last_index_ = 255;
};

class synth_dsp_mod_time final : public synth_dsp_mod
{
public:
    synth_dsp_mod_time();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    envelope_core_t env_;
    uint8_t end_fired_ = 0;
};
