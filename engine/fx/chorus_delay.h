// Time-based effects on one bus, each with a send and a dry/wet balance: the
// chorus (an LFO-swept short delay with feedback), the six-stage phaser, the
// free-running delay on the shared delay line, and the rotating-tap pitch
// shifter.
#pragma once

#include "engine/fx/delay_fir.h"
#include "engine/fx/fx_common.h"
#include "engine/cores/lfo_core.h"

// Parameter bytes shared by the four kinds.
struct synth_dsp_send_param
{
    static constexpr int send = 2;
    static constexpr int dry_wet = 3;
};

class synth_dsp_fx_chorus final : public synth_dsp_fx
{
public:
    struct param : synth_dsp_send_param
    {
        static constexpr int time = 4;
        static constexpr int feedback = 5;
        static constexpr int modulation_rate = 6;
        static constexpr int modulation_amount = 7;
    };
    static constexpr int ring_length = 1272; // 26.5 ms

    lfo_core_t lfo {};
    float* ring = nullptr;
    float delay = 0.0f; // samples
    float feedback = 0.0f;
    uint64_t write = 0;
    // How many samples written last into the ring were all 0, up to the
    // ring's length (then the whole ring is 0).
    int zeros_written = 0;
    float send = 0.0f;
    float dry_wet = 0.0f;

    synth_dsp_fx_chorus() { lfo_core_init(&lfo); }
    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

class synth_dsp_fx_phaser final : public synth_dsp_fx
{
public:
    struct param : synth_dsp_send_param
    {
        static constexpr int rate = 4;
        static constexpr int feedback = 5;
    };
    lfo_core_t lfo {};
    float position = 0.0f; // tan(pi f / 48000) of the all-pass break
    float feedback = 0.0f;
    float allpass[6] {};
    float last = 0.0f;
    float send = 0.0f;
    float dry_wet = 0.0f;

    synth_dsp_fx_phaser() { lfo_core_init(&lfo); }
    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

class synth_dsp_fx_delay final : public synth_dsp_fx
{
public:
    struct param : synth_dsp_send_param
    {
        static constexpr int time = 4;
        static constexpr int feedback = 5;
        static constexpr int damping = 6;
    };
    synth_dsp_delay_line_t line {};
    float send = 0.0f;
    float dry_wet = 0.0f;

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

class synth_dsp_fx_pitch_shifter final : public synth_dsp_fx
{
public:
    struct param : synth_dsp_send_param
    {
        static constexpr int pitch = 4;
        static constexpr int time = 5;
    };
    static constexpr int ring_length = 65536; // a 16-bit position wraps by itself
    // The cross-fade after each wrap of the read phase: 20 ms.
    static constexpr double fade_samples = 960.0;

    float* ring = nullptr;
    float gain = 0.0f;   // from the unshifted input to the shifted signal
    double window = 0.0; // samples, growing towards the set length
    double phase = 0.0;  // read delay of the first tap, 0..window
    uint16_t write = 0;
    float send = 0.0f;
    float dry_wet = 0.0f;

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

SYNTH_DSP_FITS(synth_dsp_fx_chorus, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_phaser, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_delay, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_pitch_shifter, synth_fx_slot_memory);
static_assert(synth_dsp_delay_line_bytes <= synth_fx_work_memory);
static_assert(synth_dsp_fx_pitch_shifter::ring_length * sizeof(float) <= synth_fx_work_memory);
