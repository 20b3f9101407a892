// The tempo-synced delay: the shared delay line with its time measured from
// the clock. It counts engine blocks (one millisecond each) between the
// moments the clock has advanced by the division's ticks and uses the last
// count as the delay time, so no tempo value (0, NaN, absurdly fast) can ask
// for more than the ring holds.
#pragma once

#include "engine/fx/chorus_delay.h"

// The measured period of a note division.
struct synth_dsp_sync_timer_t
{
    uint32_t last_tick = 0;
    uint32_t blocks = 0;  // since the last measurement
    float seconds = 0.5f; // used until the first measurement; 0..1
};

// Before a block: when the clock has moved on by division `choice` (0..13;
// others measure nothing) since the last measurement and at least one block
// has passed, takes the block count as the new time.
void synth_dsp_sync_timer_measure(synth_dsp_sync_timer_t* timer, uint8_t choice, uint32_t tick);
// After a block.
inline void synth_dsp_sync_timer_count(synth_dsp_sync_timer_t* timer)
{
    ++timer->blocks;
}

class synth_dsp_fx_delay_sync final : public synth_dsp_fx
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
    synth_dsp_sync_timer_t timer {};

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

SYNTH_DSP_FITS(synth_dsp_fx_delay_sync, synth_fx_slot_memory);
