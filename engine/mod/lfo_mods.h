// The low-frequency oscillator modulators: all four run lfo_core once per
// block and differ in where its rate comes from (a rate byte, the slow period
// table, or the measured length of a clock division). Output -1..1.
#pragma once

#include "engine/mod/envelope_core.h"
#include "engine/cores/lfo_core.h"
#include "engine/mod/mod_common.h"

// A plain sine at the rate of its one byte.
class synth_dsp_mod_lfo_simple final : public synth_dsp_mod
{
public:
    synth_dsp_mod_lfo_simple();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    lfo_core_t lfo_;
};

// Five shapes with variation, reset by a trigger to a phase, a cycle trigger
// output, and a fade ramp that each trigger restarts.
class synth_dsp_mod_lfo final : public synth_dsp_mod
{
public:
    synth_dsp_mod_lfo();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    lfo_core_t lfo_;
    envelope_core_t fade_;
};

// Periods from one second (period 0) to one day (period 127).
class synth_dsp_mod_slow_lfo final : public synth_dsp_mod
{
public:
    synth_dsp_mod_slow_lfo();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    lfo_core_t lfo_;
};

// The period is the measured length, in blocks, of the last complete clock
// division: the clock is counted, never converted from a tempo.
class synth_dsp_mod_lfo_sync final : public synth_dsp_mod
{
public:
    synth_dsp_mod_lfo_sync();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    lfo_core_t lfo_;
    uint32_t last_sync_tick_ = 0;
    uint32_t blocks_since_sync_ = 0;
    uint32_t increment_ = 286331; // one cycle per 15 s until the first measurement
};
