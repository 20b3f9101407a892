// Macro oscillators that synthesise percussion: an analog-style snare, kick
// and cymbal from decaying impulses, resonators and metallic squares, and
// additive drum and bell from sine partials. The struck kinds take the
// voice's level as the strength of each strike and shape their own
// amplitude; the cymbal runs continuously and leaves its level to the voice.
#pragma once

#include "engine/module.h"
#include "engine/osc/macro_frame.h"

#include <cstdint>

// An impulse that jumps by |amplitude| after a pre-delay and decays
// exponentially (decay of 4096 per sample); its signal carries the sign of
// the amplitude.
struct vemla_impulse_t
{
    int32_t countdown = 0;
    int64_t envelope = 0;
    int32_t decay = 0;
    int32_t amplitude = 0;
    int32_t predelay = 0;

    void strike(float value, float strength)
    {
        amplitude = int32_t(value * strength);
        countdown = predelay + 1;
    }
    int64_t step()
    {
        envelope = (envelope * decay) >> 12;
        if (countdown > 0 && --countdown == 0)
            envelope += amplitude < 0 ? -int64_t(amplitude) : amplitude;
        return amplitude < 0 ? -envelope : envelope;
    }
    bool pending() const { return countdown > 0; }
};

// A two-pole state-variable resonator in 16 bits: frequency word f (Q15),
// damping word q (Q15).
struct vemla_resonator_t
{
    int32_t lp = 0, bp = 0;

    // Runs one sample; returns the high-pass, unclamped.
    int64_t run(int64_t in, int32_t f, int32_t q)
    {
        lp = vemla_clamp16(int32_t(lp + ((int64_t(f) * bp) >> 15)));
        const int64_t hp = in - lp - ((int64_t(bp) * q) >> 15);
        const int64_t next = bp + ((f * hp) >> 15);
        bp = next < -32767 ? -32767 : (next > 32767 ? 32767 : int32_t(next));
        return hp;
    }
};

// The strength of a strike this block: the level when the trigger (the
// gate's onset, or the flag the trigger byte names) fires, else 0.
inline float vemla_strike(const synth_dsp_osc_ctx_t* ctx, uint8_t trigger_byte)
{
    return vemla_triggered(ctx, trigger_byte) ? vemla_held_level(ctx) : 0.0f;
}

class synth_dsp_osc_vemla_snar final : public synth_dsp_osc
{
public:
    static constexpr int byte_tone = 4;
    static constexpr int byte_snappy = 5;
    static constexpr int byte_trigger = 6;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    vemla_impulse_t pulses[5]{};
    vemla_resonator_t body[2]{}, noise{};
    bool ready = false;
    float tone_s = 0.0f, snappy_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_snar, synth_osc_slot_memory);

class synth_dsp_osc_vemla_cymb final : public synth_dsp_osc
{
public:
    static constexpr int byte_filter = 4;
    static constexpr int byte_tone = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phases[6] = {};
    uint32_t noise_state = 0;
    uint32_t noise_clock = 0;
    vemla_resonator_t metal{}, hiss{};
    float filter_s = 0.0f, tone_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_cymb, synth_osc_slot_memory);

class synth_dsp_osc_vemla_kick final : public synth_dsp_osc
{
public:
    static constexpr int byte_decay = 4;
    static constexpr int byte_tone = 5;
    static constexpr int byte_trigger = 6;
    // The punch: the first 192 samples of a strike sound 17 semitones up.
    static constexpr int32_t punch = 17 * 128;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    vemla_impulse_t pulses[3]{};
    vemla_resonator_t resonator{};
    int32_t out = 0;
    int32_t modulation = 0;
    bool ready = false;
    float decay_s = 0.0f, tone_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_kick, synth_osc_slot_memory);

class synth_dsp_osc_vemla_drum final : public synth_dsp_osc
{
public:
    static constexpr int byte_damping = 4;
    static constexpr int byte_brightness = 5;
    static constexpr int byte_trigger = 6;
    static constexpr int partials = 6;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phases[partials] = {};
    int32_t amplitudes[partials] = {}, targets[partials] = {};
    uint32_t increments[partials] = {};
    int32_t w1 = 0, w2 = 0, w3 = 0;
    bool fresh = false;
    float damping_s = 0.0f, brightness_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_drum, synth_osc_slot_memory);

class synth_dsp_osc_vemla_bell final : public synth_dsp_osc
{
public:
    static constexpr int byte_damping = 4;
    static constexpr int byte_inharmonicity = 5;
    static constexpr int byte_trigger = 6;
    static constexpr int partials = 11;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phases[partials] = {};
    int32_t amplitudes[partials] = {};
    uint32_t increments[partials] = {};
    int32_t refresh = 0;
    bool fresh = false;
    float damping_s = 0.0f, inharmonicity_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_bell, synth_osc_slot_memory);

extern const int16_t vemla_drum_offsets[6];
extern const int16_t vemla_bell_offsets[11];
extern const uint16_t vemla_bell_decay[2][11]; // at damping 0, at full damping
