// Two pitch-following filter effects: a feedback comb tuned to one period of
// a tracked pitch, in 16-bit fixed point, and a bank of four band-pass
// state-variable filters, each tuned relative to one pitch source.
#pragma once

#include "engine/fx/fx_common.h"

#include <cstdint>

// Comb periods of one octave (MIDI notes 116..128 in 1/8-semitone steps), in
// samples scaled by 2^27; lower octaves shift them down less.
extern const synth_table_t<uint32_t, 97> synth_dsp_comb_period;
// Feedback coefficients in Q15 over 256 steps (plus a guard): a tanh sweep
// from -32766 through 0 at 128 to 32728 at 255.
extern const synth_table_t<int16_t, 257> synth_dsp_comb_feedback;
// 10^(i / 64) for i = 0..256, plus a guard.
extern const synth_table_t<float, 258> synth_dsp_filter_bank_resonance;

// The comb's delay for a pitch (MIDI note scale): 16.16 fixed-point samples,
// at most 8,192 samples.
uint32_t synth_dsp_comb_period_of(float pitch);

class synth_dsp_fx_comb_filter : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        send = 2,
        dry_wet = 3,
        feedback = 4,
        pitch_source = 5,
        semitone = 6,
        fine = 7,
    };
    static constexpr int ring_size = 8192;

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet, mix_glide)

    int16_t* ring = nullptr;
    uint32_t write = 0;
    int16_t feedback_coefficient = 0;
    float send_glide = 0.0f;
    float mix_glide = 0.0f;
    float feedback_glide = 0.0f;
    float pitch_glide = 0.0f;
    uint32_t period = 0; // the last block's period (16.16 samples); 0 before the first
};

class synth_dsp_fx_filter_bank : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        pitch_source = 2,
        dry_wet = 3,
        semitone_1 = 4,  // .. semitone_4 = 7
        fine_1 = 8,      // .. fine_4 = 11
        resonance_1 = 12, // .. resonance_4 = 15
        level_1 = 16,    // .. level_4 = 19
    };
    static constexpr int filters = 4;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet, mix_glide)

    float s1[filters] = {};
    float s2[filters] = {};
    float frequency_glide[filters] = {};
    float gain_glide[filters] = {};
    float mix_glide = 0.0f;
};
