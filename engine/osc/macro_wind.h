// Macro oscillators that model winds and strings with small waveguides in
// integer arithmetic, their delay lines inside the object: flute, single
// reed, bowed string and plucked strings. The level is the breath, the bow
// speed or the pluck strength, so they shape their own amplitude.
#pragma once

#include "engine/module.h"
#include "engine/osc/macro_frame.h"
#include "engine/osc/pitch_trim.h"

#include <cstdint>

class synth_dsp_osc_vemla_flut final : public synth_dsp_osc
{
public:
    static constexpr int byte_pressure = 4;
    static constexpr int byte_geometry = 5;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    int8_t bore[4096] = {};
    int8_t jet[1024] = {};
    uint16_t write = 0;
    int32_t loss = 0;    // the bore's loss filter
    int32_t blocker = 0; // its DC blocker
    int32_t blocker_pole = 4055; // and the blocker's pole, Q12
    int32_t tuned_pitch = -1, tuned_share = -1, tuned_noise = -1; // what the loop length below was found for
    float tuned_base = 0.0f;  // two periods less the filters' lag, samples
    uint32_t tuned_loop = 0;  // bore and jet together, 16.16 samples
    synth_osc_pitch_trim_t trim;
    float pressure_s = 0.0f, geometry_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_flut, synth_osc_slot_memory);

class synth_dsp_osc_vemla_blow final : public synth_dsp_osc
{
public:
    static constexpr int byte_pressure = 4;
    static constexpr int byte_geometry = 5;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    int16_t bore[2048] = {};
    uint32_t write = 0;
    int32_t out = 0;
    int32_t previous = 0; // the previous bore read
    float pressure_s = 0.0f, geometry_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_blow, synth_osc_slot_memory);

class synth_dsp_osc_vemla_bowd final : public synth_dsp_osc
{
public:
    static constexpr int byte_friction = 4;
    static constexpr int byte_position = 5;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    // 16-bit lines: at 8 bits the bow's grip snaps each period to whole
    // samples, and the high notes go flat by up to a semitone.
    int16_t bridge[1024] = {};
    int16_t neck[4096] = {};
    uint32_t write = 0;
    int32_t reflection = 0; // the bridge filter
    int32_t reflect_pole = 18022; // its pole, Q15 (its gain at DC held at 32030)
    int32_t y1 = 0, y2 = 0; // the body filter
    uint32_t tuned_period = 0, tuned_loop = 0; // the loop length found for that period, 16.16 samples
    synth_osc_pitch_trim_t trim;
    int64_t trimmed_slope = -1, trimmed_speed = -1; // the bow the trim last heard
    uint32_t trimmed_position = 0;
    float loudness_s = 0.0f; // the output's gain, faded
    float speed_s = 0.0f;    // the bow's speed, slowed as gently
    float friction_s = 0.0f, position_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_bowd, synth_osc_slot_memory);

class synth_dsp_osc_vemla_pluk final : public synth_dsp_osc
{
public:
    static constexpr int byte_damping = 4;
    static constexpr int byte_position = 5;
    static constexpr int byte_trigger = 6;
    static constexpr int strings = 3;

    SYNTH_VEMLA_OWN_LEVEL
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    struct string_t
    {
        int16_t buffer[1025] = {};
        uint32_t phase = 0, increment = 0, plucked_increment = 0;
        uint32_t pitch_increment = 0; // the played pitch's, before the loop's own delay is taken off
        uint32_t length = 0, mask = 0, shift = 0, head = 0;
        int32_t countdown = 0;
        int32_t pluck_length = 0; // entries the last pluck presses in
    };
    string_t string[strings]{};
    uint32_t last = 0, turn = 0; // the string plucked last, the one plucked next
    float amplitude = 0.0f;
    float damping_s = 0.0f, position_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_pluk, synth_osc_slot_memory);

extern const uint16_t vemla_loss_table[128];
extern const synth_table_t<int16_t, 257> vemla_jet_table; // 32767 (x^3 - x), x = i / 128, held to +-32767
extern const synth_table_t<int16_t, 257> vemla_bow_table; // 32767 (i / 64 + 0.75)^-4, held to the top
