// Macro oscillators built from table oscillators, a delay line, filters and
// an additive bank: band-limited sine sums, a sawtooth through a tuned comb,
// seven detuned sawtooths, two-operator FM, a band of harmonics and phase
// distortion. All run on the integer core of macro_frame.h and leave the
// level to the voice.
#pragma once

#include "engine/module.h"
#include "engine/osc/macro_frame.h"

#include <cstdint>

// Sums of 1 to 128 equal harmonics, fewer for higher notes and lower
// waveform values; a second copy detuned by up to a semitone.
class synth_dsp_osc_vemla_buzz final : public synth_dsp_osc
{
public:
    static constexpr int byte_waveform = 4;
    static constexpr int byte_detune = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0, detuned_phase = 0;
    float waveform_s = 0.0f, detune_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_buzz, synth_osc_slot_memory);

// The harmonic counts of the buzz waves: wave c holds harmonics 1..N_c.
inline constexpr int vemla_buzz_wave_count = 15;
inline constexpr int vemla_buzz_harmonics[vemla_buzz_wave_count] = {128, 128, 128, 128, 128, 128, 128, 81,
                                                                    51,  32,  20,  12,  8,   5,   1};
extern const synth_table_t<int16_t, 257> vemla_buzz_waves[vemla_buzz_wave_count];

// A sawtooth into a comb filter tuned a number of semitones from the note;
// feedback runs from negative through none (64) to positive.
class synth_dsp_osc_vemla_sawcomb final : public synth_dsp_osc
{
public:
    static constexpr int byte_tuning = 4;
    static constexpr int byte_feedback = 5;
    static constexpr int line_length = 8192;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    int16_t line[line_length] = {};
    float previous_increment = synth_osc_initial_increment;
    int32_t pending[3] = {};
    uint32_t phase = 0;
    uint32_t write = 0;
    int32_t delay_pitch = 0; // 1/128 semitone, gliding
    int32_t gain = 0;
    float tuning_s = 0.0f, feedback_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_sawcomb, synth_osc_slot_memory);

// Seven sawtooths spread above the note, through a state-variable high-pass.
class synth_dsp_osc_vemla_sawswarm final : public synth_dsp_osc
{
public:
    static constexpr int byte_detune = 4;
    static constexpr int byte_filter = 5;
    static constexpr int saws = 7;

    // Starts the seven saws at random phases, so that a new note does not
    // begin with one loud edge.
    synth_dsp_osc_vemla_sawswarm();
    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phases[saws] = {};
    int32_t prepared[saws][3] = {};
    int32_t lp = 0, bp = 0;
    float detune_s = 0.0f, filter_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_sawswarm, synth_osc_slot_memory);

// Two sine operators: classic (modulator into carrier), feedback, or a
// modulator whose speed follows the output.
class synth_dsp_osc_vemla_fm final : public synth_dsp_osc
{
public:
    static constexpr int byte_modulation_index = 4;
    static constexpr int byte_harmonicity_ratio = 5;
    static constexpr int byte_topology = 6;
    enum topology_t : uint8_t { classic = 0, feedback = 1, chaotic = 2, topology_count = 3 };

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    struct operators_t
    {
        int32_t previous_index = 0;
        uint32_t carrier = 0, modulator = 0;
        int32_t output = 0;
    };
    operators_t topologies[topology_count]{};
    float index_s = 0.0f, ratio_s = 0.0f;
    vemla_dc_follower_t dc;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_fm, synth_osc_slot_memory);

// Twelve harmonics whose amplitudes form a band around a centre harmonic;
// none passes a quarter of the sample rate.
class synth_dsp_osc_vemla_harm final : public synth_dsp_osc
{
public:
    static constexpr int byte_frequency = 4;
    static constexpr int byte_bandwidth = 5;
    static constexpr int harmonics = 12;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;
    int32_t amplitudes[harmonics] = {};
    float frequency_s = 0.0f, bandwidth_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_harm, synth_osc_slot_memory);

// Phase distortion: a resonance restarted every cycle under a window, which
// sounds like a resonant filter of four kinds swept by the cutoff.
class synth_dsp_osc_vemla_zpdf final : public synth_dsp_osc
{
public:
    static constexpr int byte_cutoff = 4;
    static constexpr int byte_waveform = 5;
    static constexpr int byte_mode = 6;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;            // of the fundamental
    uint32_t resonance = 0;        // first resonator
    uint32_t resonance_increment = 0;
    uint32_t second = 0;           // second resonator, restarted every half cycle
    double second_sin = 0.0, second_cos = 1.0; // of the second resonator's phase
    double integrator = 0.0;       // of the second resonator, in 16-bit units
    uint8_t negative = 1;
    float cutoff_s = 0.0f, waveform_s = 0.0f;
    float pending[3] = {}; // the two samples before the current one, and what is due on it
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_zpdf, synth_osc_slot_memory);

extern const uint32_t vemla_zpdf_reset_phases[4];
