/*
 * Each block first checks whether the clock has completed a division, then runs the send through
 * the delay line in place in scratch_a and mixes it back into the bus. The block is counted last,
 * so a measurement n blocks after the previous one reads n.
 */
#include "engine/fx/delay_sync.h"

#include "engine/tables.h"

void synth_dsp_sync_timer_measure(synth_dsp_sync_timer_t* timer, uint8_t choice, uint32_t tick)
{
    constexpr uint8_t divisions = sizeof(sync_division_ticks) / sizeof(sync_division_ticks[0]);
    if (choice >= divisions)
        return;
    // Unsigned difference: the tick counter may wrap.
    if (tick - timer->last_tick >= sync_division_ticks[choice] && timer->blocks != 0)
    {
        timer->last_tick = tick;
        // 500 blocks give 0.5 s; counts above 1,000 are held to the ring's one second.
        const float s = float(timer->blocks) * 0.001f;
        timer->seconds = s < 1.0f ? s : 1.0f;
        timer->blocks = 0;
    }
}

void synth_dsp_fx_delay_sync::attach_memory(void* work_memory)
{
    synth_dsp_delay_line_attach(&line, work_memory);
}

void synth_dsp_fx_delay_sync::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    float* const wet = ctx->scratch_a;
    synth_dsp_sync_timer_measure(&timer, ctx->params[param::time], ctx->tick);
    synth_dsp_fx_send(bus, wet, &send, synth_dsp_fx_unipolar(ctx, param::send));
    synth_dsp_delay_line_process(&line, wet, wet, timer.seconds, synth_dsp_fx_unipolar(ctx, param::feedback),
                                 synth_dsp_fx_unipolar(ctx, param::damping));
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
    synth_dsp_sync_timer_count(&timer);
}
