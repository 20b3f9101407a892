// Effects driven by a sine LFO of their own: the tremolo, and the mono and
// stereo rotary speakers, which share one per-sample core of two short rings
// read at a point the LFO swings.
#pragma once

#include "engine/fx/fx_common.h"

#include <cstdint>

// The LFO of all three kinds: amount and phase increment glide per sample,
// from 0 at construction.
struct synth_dsp_rotary_lfo_t
{
    float amount;
    float increment;
    float phase;
};

constexpr int synth_dsp_rotary_ring_size = 240;

struct synth_dsp_rotary_ring_t
{
    float* buffer; // synth_dsp_rotary_ring_size floats of work memory
    int size;
    int write;
};

struct synth_dsp_rotary_t
{
    synth_dsp_rotary_ring_t a;
    synth_dsp_rotary_ring_t b;
};

// Places both rings in the work memory (ring B 960 bytes after ring A) and
// clears them.
void synth_dsp_rotary_attach(synth_dsp_rotary_t* core, void* work_memory);

// One sample; `b` (-1..1) swings the read points and the levels of the two
// paths. With b = 0 each ring returns its input 239 samples late.
void synth_dsp_rotary_process(synth_dsp_rotary_t* core, float in_a, float in_b, float b, float* out_1, float* out_2);

class synth_dsp_fx_tremolo : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        speed = 2,
        amount = 3,
    };

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;

    synth_dsp_rotary_lfo_t lfo = {};
};

class synth_dsp_fx_rotary_speaker : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        speed = 2,
        amount = 3,
    };

    void attach_memory(void* work_memory) override { synth_dsp_rotary_attach(&core, work_memory); }
    void process(synth_dsp_fx_ctx_t* ctx) override;

    synth_dsp_rotary_lfo_t lfo = {};
    synth_dsp_rotary_t core = {};
};

class synth_dsp_fx_rotary_speaker_stereo : public synth_dsp_fx
{
public:
    enum param : int
    {
        input_bus = 1, // 0 both buses, 1 Main, 2 Aux
        speed = 2,
        amount = 3,
    };

    void attach_memory(void* work_memory) override { synth_dsp_rotary_attach(&core, work_memory); }
    void process(synth_dsp_fx_ctx_t* ctx) override;

    synth_dsp_rotary_lfo_t lfo = {};
    synth_dsp_rotary_t core = {};
};
