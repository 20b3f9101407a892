// Blown physical models that follow the slot's level as breath pressure and
// so apply the level themselves:
//   melodica (free reed) - a sine-driven reed displacement shaped by two
//                          cubic soft clippers, at the engine rate or at
//                          twice the rate with a decimating filter;
//   brass                - a lip valve driving a bore of two delay-line
//                          sections with loss filter, DC blocker and bell
//                          reflection; legato notes cross-fade between bore
//                          lengths; speaks only for notes 47..86.
#pragma once

#include "engine/module.h"
#include "engine/osc/osc_frame.h"

#include <cstdint>

// 4-point Hermite read of a delay line `delay` samples behind its write
// index (the sample about to be written), the line `size` long (a power of
// two); 0 where the line does not reach that far, or for a delay that is not
// a number. The bores of the brass and the Windaro use it.
inline float synth_osc_hermite_read(const float* line, uint32_t size, uint32_t write, float delay)
{
    if (!(delay <= float(size - 3)))
        return 0.0f;
    float pos = float(write) - delay;
    if (pos < 0.0f)
        pos += float(size);
    const uint32_t mask = size - 1;
    const uint32_t i = uint32_t(pos);
    const float f = pos - float(i);
    const float xm1 = line[(i - 1) & mask], x0 = line[i & mask], x1 = line[(i + 1) & mask],
                x2 = line[(i + 2) & mask];
    const float c = (x1 - xm1) * 0.5f;
    const float v = x0 - x1;
    const float w = c + v;
    const float a = w + v + (x2 - x0) * 0.5f;
    const float b = w + a;
    return ((a * f - b) * f + c) * f + x0;
}

namespace synth_osc_melodica_byte {
constexpr int timbre = 4;
constexpr int color = 5;
constexpr int oversampling = 6;
constexpr int trigger = 7;
}

constexpr int synth_osc_melodica_taps = 48;

// The decimation filter's taps 1..48 (tap 1 the newest sample), symmetric.
extern const float synth_osc_melodica_decimator[synth_osc_melodica_taps];

class synth_dsp_osc_melodica final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

private:
    float history[synth_osc_melodica_taps] = {};
    uint32_t history_position = 0;
    float phase = 0.0f;
    float breath1 = 0.0f;
    float breath2 = 0.0f;
    float timbre = 0.0f;
    float colour = 0.0f;
    float pitch = 0.0f;     // the increment in use, per sample
    float amplitude = 0.0f; // A, per block
    uint32_t sounding = 0;  // blocks since the level became non-zero
    uint32_t since_trigger = 0;
};
SYNTH_DSP_FITS(synth_dsp_osc_melodica, synth_osc_slot_memory);

namespace synth_osc_brass_byte {
constexpr int timbre = 4;
constexpr int drive = 5;
constexpr int growl = 6;
constexpr int reflection = 7;
}

constexpr int synth_osc_brass_line = 4096;
constexpr int synth_osc_brass_low_note = 47;
constexpr int synth_osc_brass_high_note = 86;

// The brass model's level curve: a blend of the logarithmic and the linear
// mapping curves.
float synth_osc_brass_level_curve(float x);

class synth_dsp_osc_brass final : public synth_dsp_osc
{
public:
    void attach_memory(void* work_memory) override;
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

private:
    struct state_t
    {
        float reflection;
        float pressure;
        float growl;
        float loss_coefficient;
        float loss_state;
        float previous_loss_out;
        float return_dc;
        float flow_mix1;
        float flow_mix2;
        float flow_lp1;
        float flow_lp2;
        float mod_lp;
        float mod_depth;
        float mod_previous;
        float mod_dc;
        float bore;          // smoothed bore length, samples
        float bore_in_use;
        float bore_previous;
        float share_a;
        float share_b;
        float pressure_mix;
        float phase_sub;
        float phase_tone;
        float line_a_out;
        float line_b_out;
        float section;       // the section value, written a sample late
        float section_delayed;
        float timbre_mix;
        float output_gain;
        float lp_s1;
        float lp_s2;
        float crossfade;
        uint8_t crossfading;
        uint8_t change_pending;
        uint8_t last_note;
        uint8_t previous_gate;
        uint32_t since_onset;
        uint32_t release;
        uint32_t write;
    };

    state_t s{};
    float* line_a = nullptr;
    float* line_b = nullptr;
};
SYNTH_DSP_FITS(synth_dsp_osc_brass, synth_osc_slot_memory);
