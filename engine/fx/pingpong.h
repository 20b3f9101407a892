// Ping-pong delays over both buses: two one-second lines whose feedback
// crosses over, so an echo of the Main bus returns on the Aux bus and the
// next one on Main again. One kind takes its time from a byte, the other
// measures it from the clock like the synced delay.
#pragma once

#include "engine/fx/delay_sync.h"

struct synth_dsp_pingpong_core_t
{
    float* line_l; // Main
    float* line_r; // Aux
    float delay;   // samples
    float feedback;
    float damping_l;
    float damping_r;
    uint64_t write;
    uint8_t first;
};

constexpr size_t synth_dsp_pingpong_bytes = 2 * synth_dsp_delay_line_bytes;
static_assert(synth_dsp_pingpong_bytes <= synth_fx_work_memory);

// Takes the two lines from the work memory, clears them and arms the core.
void synth_dsp_pingpong_attach(synth_dsp_pingpong_core_t* core, void* memory);
// One block in place on `l` and `r`: time in seconds (one block .. 1 s; NaN
// the shortest), feedback 0..1 (squared), damping 0..1 (held to 0.985).
void synth_dsp_pingpong_process(synth_dsp_pingpong_core_t* core, float* l, float* r, float time, float feedback,
                                float damping);

struct synth_dsp_pingpong_param
{
    static constexpr int send = 1;
    static constexpr int dry_wet = 2;
    static constexpr int balance = 3;
    static constexpr int time = 4;
    static constexpr int feedback = 5;
    static constexpr int damping = 6;
};

// The state both kinds share, in their order, and the block around the core.
struct synth_dsp_pingpong_t
{
    float dry_wet_main = 0.0f, dry_wet_aux = 0.0f;
    float send_main = 0.0f, send_aux = 0.0f;
    synth_dsp_pingpong_core_t core {};

    void process(synth_dsp_fx_ctx_t* ctx, float time);
    // Both buses pass through while the mix and both its glides are 0.
    bool at_rest(const synth_dsp_fx_ctx_t* ctx) const
    {
        return synth_dsp_fx_mix_at_rest(ctx, synth_dsp_pingpong_param::dry_wet, dry_wet_main) && dry_wet_aux == 0.0f;
    }
};

class synth_dsp_fx_pingpong_delay final : public synth_dsp_fx
{
public:
    using param = synth_dsp_pingpong_param;
    synth_dsp_pingpong_t pingpong;

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    bool at_rest(const synth_dsp_fx_ctx_t* ctx) const { return pingpong.at_rest(ctx); }
};

class synth_dsp_fx_pingpong_delay_sync final : public synth_dsp_fx
{
public:
    using param = synth_dsp_pingpong_param;
    synth_dsp_pingpong_t pingpong;
    synth_dsp_sync_timer_t timer {};

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    bool at_rest(const synth_dsp_fx_ctx_t* ctx) const { return pingpong.at_rest(ctx); }
};

SYNTH_DSP_FITS(synth_dsp_fx_pingpong_delay, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_pingpong_delay_sync, synth_fx_slot_memory);
