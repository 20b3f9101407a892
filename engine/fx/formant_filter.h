// Five parallel two-pole resonators tuned to the formants of a vowel, in
// 16-bit fixed point with wrap-around in their sum, soft-clipped. Vowel and
// age are continuous; the formants come from the shared formant lookup. Once
// the input has been silent for 50 ms, what is left of their ring is led to
// zero, where the integer arithmetic alone would hold it in a limit cycle.
#pragma once

#include "engine/fx/fx_common.h"

#include <cstdint>

class synth_dsp_fx_formant_filter : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        send = 2,
        dry_wet = 3,
        vowel = 4,
        age = 5,
    };
    static constexpr int formants = 5;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet, mix_glide)

    int16_t amplitude[formants] = {};
    int16_t coefficient[formants] = {};
    struct resonator_t
    {
        int16_t low_pass;
        int16_t band_pass;
    } resonator[formants] = {};
    uint32_t silent_samples = 0; // of input in a row, counted up to the 50 ms that make silence
    float send_glide = 0.0f;
    float mix_glide = 0.0f;
    float vowel_glide = 0.0f;
    float age_glide = 0.0f;
};
