// Macro oscillators that play the wavetable bank: along twenty wavetables
// (wtbl), over a 16 x 16 grid (wmap), along a list of 64 waves with a choice
// of interpolation (wlin), and as four voices in chords along a morph list
// (wtx4). All leave the level to the voice.
#pragma once

#include "engine/module.h"
#include "engine/osc/macro_frame.h"

#include <cstdint>

class synth_dsp_osc_vemla_wtbl final : public synth_dsp_osc
{
public:
    static constexpr int byte_sweep = 4;
    static constexpr int byte_wavetable = 5;
    static constexpr int tables = 20;
    // The wavetable control must move this far (of 32767) to switch tables.
    static constexpr int32_t hysteresis = 64;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;
    uint32_t position = 0;
    uint32_t record = 0;
    int32_t accepted = 0;
    float sweep_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_wtbl, synth_osc_slot_memory);

class synth_dsp_osc_vemla_wmap final : public synth_dsp_osc
{
public:
    static constexpr int byte_xpos = 4;
    static constexpr int byte_ypos = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;
    float x_s = 0.0f, y_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_wmap, synth_osc_slot_memory);

class synth_dsp_osc_vemla_wlin final : public synth_dsp_osc
{
public:
    static constexpr int byte_wavetable = 4;
    static constexpr int byte_lerp = 5;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phase = 0;
    int32_t position = 0;
    int32_t previous_selection = 0; // the last block's position, >> 3
    float wavetable_s = 0.0f, lerp_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_wlin, synth_osc_slot_memory);

class synth_dsp_osc_vemla_wtx4 final : public synth_dsp_osc
{
public:
    static constexpr int byte_morph = 4;
    static constexpr int byte_chord = 5;
    static constexpr int voices = 4;

    SYNTH_VEMLA_LEVEL_BY_VOICE
    void process(synth_dsp_osc_ctx_t* ctx) override;

private:
    uint32_t phases[voices] = {};
    float morph_s = 0.0f, chord_s = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_vemla_wtx4, synth_osc_slot_memory);

// Twenty wavetables: a count n and n + 1 wave numbers (the last repeating
// the one before).
struct vemla_wtbl_table_t
{
    uint8_t count;
    uint8_t waves[17];
};
extern const vemla_wtbl_table_t vemla_wtbl_tables[20];
extern const uint8_t vemla_wmap_grid[16][16]; // [x cell][y cell]
extern const uint8_t vemla_wlin_waves[64];
extern const uint8_t vemla_wtx4_morph_waves[33];
extern const int16_t vemla_wtx4_chords[17][3]; // 1/128 semitone above voice 1, voices 2..4
