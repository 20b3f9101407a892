// Macro oscillators that build analog shapes from the family's band-limited
// steps and naive waves: hard sync, sub-oscillator, saw/square blend, the
// notched sawtooth, the triangle-to-pulse morph, the wave folder and the
// triple oscillator. All run on the integer core of macro_frame.h and leave
// the level to the voice.
#pragma once

#include "engine/module.h"
#include "engine/osc/macro_frame.h"

#include <cstdint>

// Two hard-synced oscillators, square or sawtooth, the slave up to 64/12
// octaves above the master; balance fades from master to slave.
class synth_dsp_osc_vemla_sync final : public synth_dsp_osc
{
public:
    static constexpr int byte_sync = 4;
    static constexpr int byte_balance = 5;
    static constexpr int byte_waveform = 6; // choice: 1 sawtooth, anything else square
    static constexpr int byte_pwm = 7;
    // The slave's highest frequency, in cycles per sample (9.6 kHz).
    static constexpr float slave_ceiling = 0.2f;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

    // 2^x by the float bit-pattern approximation the slave ratio uses.
    static float ratio_of(float x);

private:
    // Square and sawtooth keep separate oscillators, so switching resumes
    // the other's where it stopped.
    struct mode_t
    {
        float previous_increment = synth_osc_initial_increment;
        vemla_step_t master{}, slave{};
        float ratio = 0.5f; // recomputed before use
        uint32_t width = 0;
    };
    mode_t modes[2]{};
    float sync_s = 0.0f, balance_s = 0.0f, pwm_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_sync, synth_osc_slot_memory);

// A square or two-ramp sawtooth with a square sub-oscillator one or two
// octaves down: two octaves at sub 0, none at the middle, one at 127.
class synth_dsp_osc_vemla_sub final : public synth_dsp_osc
{
public:
    static constexpr int byte_pwm = 4;
    static constexpr int byte_sub = 5;
    static constexpr int byte_waveform = 6; // choice: 1 sawtooth, anything else square

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    struct mode_t
    {
        float previous_increment = synth_osc_initial_increment;
        vemla_step_t main{}, sub{};
        int32_t shift = 1;
        uint32_t amount = 0;
    };
    mode_t modes[2]{};
    float pwm_s = 0.0f, sub_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_sub, synth_osc_slot_memory);

// A two-ramp sawtooth blended into a pulse; timbre sets both widths.
class synth_dsp_osc_vemla_sawsqr final : public synth_dsp_osc
{
public:
    static constexpr int byte_timbre = 4;
    static constexpr int byte_waveform = 5;
    // The square enters at 0x9400 / 0x10000 of its level.
    static constexpr int32_t square_share = 0x9400;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    float previous_increment = synth_osc_initial_increment;
    float previous_waveform = 0.0f;
    vemla_step_t saw{}, square{};
    float timbre_s = 0.0f, waveform_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_sawsqr, synth_osc_slot_memory);

// A sawtooth that holds a level (the notch) for the first part of each cycle
// before its ramp; depth sets that level and so the size of both steps.
class synth_dsp_osc_vemla_csaw final : public synth_dsp_osc
{
public:
    static constexpr int byte_notch_width = 4;
    static constexpr int byte_discontinuity_depth = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;
    float previous_increment = synth_osc_initial_increment;
    int32_t pending[3] = {};
    uint32_t notch = 0;
    int32_t latched = 0; // the level held through the notch
    int32_t reset_level = 0;
    int32_t offset = 0;
    uint8_t high = 0;
    float notch_s = 0.0f, depth_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_csaw, synth_osc_slot_memory);

// Triangle -> sawtooth -> square -> narrowing pulse, then a one-pole
// low-pass and a tanh saturation that tone blends in.
class synth_dsp_osc_vemla_morph final : public synth_dsp_osc
{
public:
    static constexpr int byte_waveform = 4;
    static constexpr int byte_tone = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    int32_t previous_pitch = 128;
    vemla_step_t osc_a{}, osc_b{}; // a: triangle or square; b: sawtooth
    int32_t filter = 0;
    float waveform_s = 0.0f, tone_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_morph, synth_osc_slot_memory);

// A sine and a triangle, each driven into its folding curve (less at high
// pitches), blended by the waveform control; twice oversampled.
class synth_dsp_osc_vemla_fold final : public synth_dsp_osc
{
public:
    static constexpr int byte_fold = 4;
    static constexpr int byte_waveform = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    float previous_increment = synth_osc_initial_increment;
    uint32_t sine_phase = 0, triangle_phase = 0;
    int32_t sine_gain = 0, triangle_gain = 0; // the drives reached at the end of the last block
    float fold_s = 0.0f, waveform_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_fold, synth_osc_slot_memory);

// Three oscillators of one waveform at the note and at two semitone offsets
// (an octave down and up by default), or the three sines ring-modulated.
class synth_dsp_osc_vemla_x3 final : public synth_dsp_osc
{
public:
    static constexpr int byte_pitch2 = 4;
    static constexpr int byte_pitch3 = 5;
    static constexpr int byte_waveform = 6;
    enum waveform_t : uint8_t { square = 0, sawtooth = 1, triangle = 2, sine = 3, ring = 4, waveform_count = 5 };

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    // Each waveform keeps its own oscillators, so a change resumes them.
    struct bank_t
    {
        vemla_step_t osc[3]{};
        float previous_note = 1.0f;
    };
    bank_t banks[waveform_count]{};
    float offset2_s = 0.0f, offset3_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_x3, synth_osc_slot_memory);
