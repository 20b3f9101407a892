// Two classic instruments built from plain oscillators:
//   meow (saw FM)    - a band-limited sawtooth frequency-modulating a second
//                      one 4..5 times as high, cross-faded with it; the voice
//                      applies the level.
//   tonewheel_organ  - nine drawbars (by hand or from 76 registrations) on a
//                      set of sine tone wheels chosen per note with fold-back,
//                      odd harmonics on the lowest wheels, key click,
//                      percussion and the drive stage; notes 24..96 only;
//                      applies the level itself.
#pragma once

#include "engine/cores/core_tables.h"
#include "engine/module.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_frame.h"

#include <cstdint>

namespace synth_osc_meow_byte {
constexpr int index = 4;
constexpr int feedback = 5;
constexpr int crossfade = 6;
}

class synth_dsp_osc_meow final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return false; }

private:
    float carrier_phase = 0.0f;
    synth_osc_edge_pending_t carrier_pending;
    float base_phase = 0.0f;
    synth_osc_edge_pending_t base_pending;
    float increment = 0.0f;
    float ratio = 0.0f;
    float depth = 0.0f;
    float mix = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_meow, synth_osc_slot_memory);

namespace synth_osc_organ_byte {
constexpr int gain = 4;
constexpr int click_level = 5;
constexpr int perc_level = 6;
constexpr int preset = 7;
constexpr int mix = 8;
constexpr int drawbar0 = 9; // nine drawbars, 16' first
}

constexpr int synth_osc_organ_drawbars = 9;
constexpr int synth_osc_organ_wheels = 92; // 91 sounding wheels and a silent one
constexpr int synth_osc_organ_low_note = 24;
constexpr int synth_osc_organ_high_note = 96;
constexpr int synth_osc_organ_registrations = 76;

// Increments per sample of the tone wheels: twelve given from 32.69 Hz, every
// wheel above twice the one an octave below, the last one silent.
extern const synth_table_t<float, synth_osc_organ_wheels> synth_osc_organ_wheel_increment;
// Positions 0..8 of each registration, 16' first; a row of zeros follows.
struct synth_osc_organ_registration_table_t
{
    uint8_t v[synth_osc_organ_registrations + 1][synth_osc_organ_drawbars];
};
extern const synth_osc_organ_registration_table_t synth_osc_organ_registration;
// Loudness of drawbar positions 0..8 (3 dB a step, 1 at 8), then a guard.
extern const synth_table_t<float, 10> synth_osc_organ_drawbar_loudness;

// The wheels a note sounds: entries in drawbar order (16', 5 1/3', 8', 4',
// 2 2/3', 2', 1 3/5', 1 1/3', 1'), drawbars that land on one wheel sharing
// the entry of the first of them. `drawbars` is a bit mask per entry.
struct synth_osc_organ_wheel_set_t
{
    int count;
    uint8_t wheel[synth_osc_organ_drawbars];
    uint16_t drawbars[synth_osc_organ_drawbars];
};
synth_osc_organ_wheel_set_t synth_osc_organ_wheel_set(int note);

class synth_dsp_osc_tonewheel_organ final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

private:
    // Per entry position, not per wheel number.
    float phase[synth_osc_organ_drawbars] = {};
    float amplitude[synth_osc_organ_drawbars] = {};
    float entry_increment[synth_osc_organ_drawbars] = {};
    // The two low-wheel slots: increment, third and fifth harmonic phases and
    // amplitude lags.
    float low_increment[2] = {};
    float low_phase3[2] = {};
    float low_phase5[2] = {};
    float low_amplitude3[2] = {};
    float low_amplitude5[2] = {};
    float drive = 0.0f;
    float makeup = 0.0f;
    float click = 0.0f;
    float percussion = 0.0f;
    uint8_t last_note = 0;
    float drawbar[synth_osc_organ_drawbars] = {};
    float gain = 0.0f;
    float click_level = 0.0f;
    float perc_level = 0.0f;
    float preset = 0.0f;
    float mix = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_tonewheel_organ, synth_osc_slot_memory);
