// The audio follower modulators: 48 samples of an audio block become one
// control value: its level, its brightness, or onsets with a trigger output.
// An audio-source byte above 4 gives 0 and leaves the state alone.
#pragma once

#include "engine/mod/mod_common.h"

// Whether a modulator slot's kind and bytes analyse an input channel.
bool synth_mod_reads_audio_input(uint8_t kind, const uint8_t* params);

class synth_dsp_mod_envelope_follower final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float level_ = 0.0f;
};

class synth_dsp_mod_timbre_follower final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float stage_[4] = {};    // trapezoidal one-pole states
    float input_energy_ = 0.0f;
    float highpass_energy_ = 0.0f;
    float level_ = 0.0f;
};

// A trapezoidal state-variable filter with k = 2 and fixed coefficients.
struct synth_mod_band_filter_t
{
    float s1, s2;
    float g, h, kg; // kg = k + g
};

// One band's onset detector: the squared band two and one samples back, the
// latest peak and the follower that moves toward it.
struct synth_mod_onset_band_t
{
    float older, old;
    float peak, follower;
};

class synth_dsp_mod_drum_trigger final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    // The low band (about 173 Hz) and the mid/high split (about 1843 Hz).
    synth_mod_band_filter_t low_ {0.0f, 0.0f, 0.011306921f, 0.977764f, 2.011307f};
    synth_mod_band_filter_t split_ {0.0f, 0.0f, 0.12120319f, 0.7954839f, 2.1212032f};
    synth_mod_onset_band_t bands_[3] = {};
    float previous_ = 0.0f;
};
