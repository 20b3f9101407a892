// The exciters: unpitched noise sources meant to drive the resonator effects
// and oscillators. Their model bytes start at byte 1 (no pitch bytes).
//   bow    - a random telegraph blended into uniform noise by the bow
//            pressure, low-passed; the voice applies the level.
//   wind   - the looping wind sample bank at a timbre-set speed, jumping at
//            random to a flow-set position, through a four-stage diffuser;
//            applies the level itself.
//   strike - by mallet: sample playback (soft .. hard), a double hit
//            (a small click, then the full impulse), or a run of particles;
//            applies the level itself.
// The sample banks are read through the engine-wide bank pointers below.
#pragma once

#include "engine/module.h"
#include "engine/osc/osc_frame.h"

#include <cstddef>
#include <cstdint>

// One constant sample bank of signed 8-bit data.
struct synth_sample_bank_t
{
    const int8_t* data;
    size_t size;
};

// The engine-wide bank pointers the exciters read. They start at the built-in
// banks; the processor points them there again at start-up. The records must
// outlive every voice; a null record or one with null data plays silence.
void synth_dsp_install_sample_banks(const synth_sample_bank_t* strike, const synth_sample_bank_t* wind);
void synth_dsp_install_builtin_sample_banks();
synth_sample_bank_t synth_dsp_strike_bank();
synth_sample_bank_t synth_dsp_wind_bank();

// The exciter filter rows, indexed 0..256 (four zero guards follow each):
// G the coefficient tan(pi f / 48000) of f = 32 Hz x (16038/32)^(i/256),
// N = 1 / (1 + G)^2, and A the strike's impulse gain (about 20160 / f).
struct synth_dsp_exciter_table_t
{
    float v[261];
    constexpr operator const float*() const { return v; }
};
extern const synth_dsp_exciter_table_t synth_dsp_exciter_cutoff;
extern const synth_dsp_exciter_table_t synth_dsp_exciter_normaliser;
extern const synth_dsp_exciter_table_t synth_dsp_exciter_gain;

// Critically damped two-pole low-pass shared by the bow and the strike.
struct synth_dsp_exciter_lowpass_t
{
    float g;
    float two; // the damping term, always 2
    float n;
    float s1;
    float s2;

    void tune(int index);
    float step(float x)
    {
        const float v = n * g * (x - (two + g) * s1 - s2);
        const float lp = s2 + g * (s1 + v);
        s2 = lp + g * (s1 + v);
        s1 = s1 + 2.0f * v;
        return lp;
    }
};

// Bow: byte 1 timbre, byte 2 bow pressure.
namespace synth_osc_bow_byte {
constexpr int timbre = 1;
constexpr int pressure = 2;
}

class synth_dsp_osc_bow final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return false; }

private:
    synth_dsp_exciter_lowpass_t filter{};
    float telegraph = 0.0f; // +-0.5 from the first onset on
};
SYNTH_DSP_FITS(synth_dsp_osc_bow, synth_osc_slot_memory);

// Wind: byte 1 timbre (playback speed), byte 2 color (start in the bank),
// byte 3 flow (where random jumps land).
namespace synth_osc_wind_byte {
constexpr int timbre = 1;
constexpr int color = 2;
constexpr int flow = 3;
}

class synth_dsp_osc_wind final : public synth_dsp_osc
{
public:
    static constexpr int ring_size = 1024;

    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

private:
    float ring[ring_size] = {};
    uint32_t position = 0; // 10 bits, moving backwards
    float level = 0.0f;
    uint32_t phase = 0; // 15 integer bits, 17 fraction bits
};
SYNTH_DSP_FITS(synth_dsp_osc_wind, synth_osc_slot_memory);

// Strike: byte 1 timbre, byte 2 mallet type, byte 3 trigger (raw).
namespace synth_osc_strike_byte {
constexpr int timbre = 1;
constexpr int mallet = 2;
constexpr int trigger = 3;
}

class synth_dsp_osc_strike final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

private:
    synth_dsp_exciter_lowpass_t filter{};
    float level = 0.0f;
    float interval = 0.0f;  // particle spacing t
    float envelope = 0.0f;  // particle envelope e
    uint32_t phase = 0;     // sample phase, 16.16
    uint32_t click_countdown = 0;
    uint32_t particle_countdown = 0;
};
SYNTH_DSP_FITS(synth_dsp_osc_strike, synth_osc_slot_memory);
