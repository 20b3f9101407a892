// Effects around the shared cores: the reverb, and the string and modal
// resonators, which play up to three voices of their core: each new note
// moves the excitation to the next voice, while the others ring on at their
// old pitches.
#pragma once

#include "engine/cores/modal_bank.h"
#include "engine/cores/reverb.h"
#include "engine/cores/string.h"
#include "engine/fx/fx_common.h"

#include <cstdint>

class synth_dsp_fx_reverb : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        send = 2,
        dry_wet = 3,
        time = 4,
        diffusion = 5,
        damping = 6,
    };

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet, mix_glide)

    synth_dsp_reverb_t core = {};
    float send_glide = 0.0f;
    float mix_glide = 0.0f;
};

// What the two resonators share around their cores.
struct synth_dsp_resonator_wrapper_t
{
    enum param : int
    {
        bus = 1,
        send = 2,
        dry_wet = 3,
        structure = 4,
        brightness = 5,
        damping = 6,
        position = 7,
        voices = 8, // 1..3, read raw
        pitch_source = 9,
        semitone = 10,
        fine = 11,
        quality = 12, // modal only: 0 lowest .. 4 highest, read raw
    };
    static constexpr int max_voices = 3;

    float level_envelope = 0.5f;
    float stored_pitch[max_voices] = {}; // each voice's frequency, cycles per sample
    uint64_t voice_count = 1;
    float send_glide = 0.0f;
    float mix_glide = 0.0f;
    float structure_glide = 0.0f;
    float brightness_glide = 0.0f;
    float damping_glide = 0.0f;
    float position_glide = 0.0f;
    uint64_t trigger_count = 0;
};

class synth_dsp_fx_string_resonator : public synth_dsp_fx
{
public:
    using param = synth_dsp_resonator_wrapper_t::param;

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, wrapper.mix_glide)

    synth_dsp_string_t voice[synth_dsp_resonator_wrapper_t::max_voices] = {};
    synth_dsp_resonator_wrapper_t wrapper;
    float* rings = nullptr; // each voice's two rings, one after the other
};

class synth_dsp_fx_modal_resonator : public synth_dsp_fx
{
public:
    using param = synth_dsp_resonator_wrapper_t::param;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, wrapper.mix_glide)

    synth_dsp_modal_bank_t voice[synth_dsp_resonator_wrapper_t::max_voices] = {};
    synth_dsp_resonator_wrapper_t wrapper;
};
