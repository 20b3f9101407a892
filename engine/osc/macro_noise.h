// The noise group: plain white noise and the macro oscillators built on
// random numbers: filtered noise, resonant noise, clocked random values,
// a granular cloud, particles exciting resonators, data frames on a
// carrier and a circuit-bent sample-and-hold. All leave the level to the
// voice.
#pragma once

#include "engine/module.h"
#include "engine/osc/macro_frame.h"

#include <cstdint>

// White noise, ignoring every parameter byte.
class synth_dsp_osc_noise final : public synth_dsp_osc
{
public:
    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;
};
SYNTH_DSP_FITS(synth_dsp_osc_noise, synth_osc_slot_memory);

// Noise through a state-variable filter at the note, low-pass to high-pass.
class synth_dsp_osc_vemla_nois final : public synth_dsp_osc
{
public:
    static constexpr int byte_resonance = 4;
    static constexpr int byte_mode = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    int32_t lp = 0, bp = 0;
    float resonance_s = 0.0f, mode_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_nois, synth_osc_slot_memory);

// Noise through two resonators, one at the note and one up to 64 semitones
// either side.
class synth_dsp_osc_vemla_twnq final : public synth_dsp_osc
{
public:
    static constexpr int byte_resonance = 4;
    static constexpr int byte_peak_distance = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    int32_t y1[2] = {}, y2[2] = {};
    float resonance_s = 0.0f, distance_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_twnq, synth_osc_slot_memory);

// Random values on a clock three octaves above the note, repeating after a
// cycle; a trigger draws a new sequence.
class synth_dsp_osc_vemla_clkn final : public synth_dsp_osc
{
public:
    static constexpr int byte_cycle_length = 4;
    static constexpr int byte_quantization = 5;
    static constexpr int byte_trigger = 6;
    static constexpr uint32_t first_seed = 33;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t clock = 0;
    uint32_t seed = first_seed;
    uint32_t cycle = 0;
    uint32_t state = 0;
    uint32_t cycle_increment = 0;
    int32_t value = 0;
    int32_t length = 0, quantization = 0; // the accepted control values
    float length_s = 0.0f, quantization_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_clkn, synth_osc_slot_memory);

// Four sine grains under a raised-cosine envelope, restarted at random.
class synth_dsp_osc_vemla_clou final : public synth_dsp_osc
{
public:
    static constexpr int byte_density = 4;
    static constexpr int byte_randomization = 5;
    static constexpr int grains = 4;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    struct grain_t
    {
        uint32_t phase = 0, increment = 0, envelope = 0, envelope_increment = 0;
    };
    grain_t grain[grains]{};
    float density_s = 0.0f, randomization_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_clou, synth_osc_slot_memory);

// Random particles, each a decaying burst of noise, ringing three
// resonators above the note.
class synth_dsp_osc_vemla_prtc final : public synth_dsp_osc
{
public:
    static constexpr int byte_density = 4;
    static constexpr int byte_randomization = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    int32_t y1[3] = {}, y2[3] = {};
    uint16_t coefficient[3] = {}, gain[3] = {};
    uint16_t envelope = 0;
    int32_t threshold = 1024;
    int32_t amount = 0;
    float density_s = 0.0f, randomization_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_prtc, synth_osc_slot_memory);

// Frames of two-bit symbols on two carriers a quarter cycle apart: a
// preamble, then data that follows the modulation control.
class synth_dsp_osc_vemla_qpsk final : public synth_dsp_osc
{
public:
    static constexpr int byte_baud_rate = 4;
    static constexpr int byte_modulation = 5;
    static constexpr int byte_trigger = 6;
    static constexpr int32_t frame_symbols = 1088;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t carrier = 0;
    uint32_t symbol = 0;
    int32_t counter = 0;
    uint32_t data = 0;
    int32_t source = 0;
    float baud_s = 0.0f, modulation_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_qpsk, synth_osc_slot_memory);

// A sawtooth sampled and held at a low clock, its bits bent.
class synth_dsp_osc_vemla_toy final : public synth_dsp_osc
{
public:
    static constexpr int byte_clock_rate = 4;
    static constexpr int byte_bit_crushing = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;
    int32_t counter = 0;
    int32_t held = 0;
    float clock_s = 0.0f, bits_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_toy, synth_osc_slot_memory);

// Tables of the group.
extern const synth_table_t<uint16_t, 129> vemla_resonator_coefficients; // 65536 cos(2 pi f / 48000) per note
extern const synth_table_t<uint16_t, 129> vemla_resonator_gains;        // 128 2^((n - 69) / 8), 1..256
extern const synth_table_t<uint16_t, 257> vemla_nois_gain_table;        // falling, through the rows below
extern const vemla_table_row_t vemla_nois_gain_rows[8];
extern const synth_table_t<uint16_t, 257> vemla_clou_rates;    // 2048 2^(i / 64)
extern const synth_table_t<uint16_t, 520> vemla_clou_envelope; // 32767 sin^2(pi i / 256), then silence
extern const int16_t vemla_qpsk_symbols[2][4]; // first and second carrier per two-bit symbol

// A resonator table at a pitch 0..16383 in 1/128 semitone, with a 16-bit
// fraction (or a 7-bit one, as one resonator of the particles reads it).
int32_t vemla_resonator_lookup(const uint16_t* table, int32_t pitch);
int32_t vemla_resonator_lookup_coarse(const uint16_t* table, int32_t pitch);
