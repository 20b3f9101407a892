// Macro oscillators that imitate a voice: a formant speech synthesizer with
// consonants, a sawtooth through five resonant formant filters, and
// formant sines hard-synced to the carrier under a window.
#pragma once

#include "engine/module.h"
#include "engine/osc/macro_frame.h"

#include <cstdint>

// Three formant oscillators restarted by a glottal pulse, blended through a
// table of vowels; a trigger speaks a consonant first.
class synth_dsp_osc_vemla_vowl final : public synth_dsp_osc
{
public:
    static constexpr int byte_vowel = 4;
    static constexpr int byte_age = 5;
    static constexpr int byte_consonant = 6;
    static constexpr int byte_consonant_length = 7;
    static constexpr int byte_trigger = 8;
    // Blocks of a consonant at full length (and of the one a new voice starts with).
    static constexpr int32_t longest_consonant = 320;

    // Starts on a random consonant, as if just triggered.
    synth_dsp_osc_vemla_vowl();
    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    void speak_consonant(int row);

    uint32_t increments[3] = {};
    uint8_t levels[3] = {};
    uint32_t phases[3] = {};
    uint32_t glottal = 0;
    int32_t blend = 0;
    int32_t age_scale = 200;
    int32_t countdown = 0;
    int32_t noise = 0;
    int32_t row = 0;
    float vowel_s = 0.0f, age_s = 0.0f;
    float pending[3] = {}; // the two samples before the current one, and what is due on it
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_vowl, synth_osc_slot_memory);

// Rows {formant 1, 2, 3, level 1, 2, 3}.
extern const uint8_t vemla_vowl_consonants[8][6];
extern const uint8_t vemla_vowl_vowels[9][6];
// [phase step 0..15][level 0..15].
extern const int8_t vemla_vowl_sine_levels[16][16];
extern const int8_t vemla_vowl_square_levels[16][16];

// A sawtooth through five resonant formant filters.
class synth_dsp_osc_vemla_vfof final : public synth_dsp_osc
{
public:
    static constexpr int byte_vowel = 4;
    static constexpr int byte_age = 5;
    static constexpr int formants = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;
    int32_t prepared[3] = {};
    int32_t lp[formants] = {}, bp[formants] = {};
    int16_t coefficients[formants] = {};
    float vowel_s = 0.0f, age_s = 0.0f;
    vemla_dc_follower_t dc;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_vfof, synth_osc_slot_memory);

// Two formant sines restarted at each carrier cycle under a raised-cosine
// window (float arithmetic). It smooths its level itself, slower to rise
// than the voice does, and applies it, so the voice leaves it alone.
class synth_dsp_osc_vemla_vosm final : public synth_dsp_osc
{
public:
    static constexpr int byte_formant2 = 4;
    static constexpr int byte_formant3 = 5;
    static constexpr int byte_carrier_shape = 6;
    // Per block: rising level lag, falling level lag, formant lag.
    static constexpr float level_rise = 0.9862751f * 0.88f;
    static constexpr float level_fall = 0.9862751f * 0.988f;
    static constexpr float formant_lag = 0.9332334f;

    void attach_memory(void*) override {}
    bool shapes_own_amplitude() override { return true; }
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    float level_s = 0.0f;
    float formant_s[2] = {};
    float shape_s = 0.0f;
    float previous_increment = synth_osc_initial_increment;
    float previous_formant[2] = {synth_osc_initial_increment, synth_osc_initial_increment};
    float previous_shape = 0.0f;
    float previous_gain = 0.0f;
    float carrier = 0.0f;
    float formant_phase[2] = {};
    float previous_mean = 0.0f; // the wave's mean over a period, at the last block's settings
    float mean_of[4] = {};      // the settings it was worked out for: shape, formants, increment
    bool mean_known = false;    // previous_mean has been worked out
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_vosm, synth_osc_slot_memory);
