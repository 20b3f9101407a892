/*
 * Delays two buses through a pair of ring lines, each fed by its own input plus the other line's
 * damped echo. The effect classes attach their work memory first, which sets the line pointers and
 * clears the state, and then call process once per block. The shared block step scales both buses
 * into scratch buffers, runs the core on them in place and mixes the result back into the buses.
 * Delay, gain, damping memories and write position stay in the core between blocks, so an echo
 * carries across block borders.
 */
#include "engine/fx/pingpong.h"

#include <cstring>

void synth_dsp_pingpong_attach(synth_dsp_pingpong_core_t* core, void* memory)
{
    // The lines lie back to back in memory the core doesn't own, so the block must hold
    // synth_dsp_pingpong_bytes and outlive the core's use of it.
    core->line_l = static_cast<float*>(memory);
    core->line_r = core->line_l + synth_dsp_delay_line_length;
    std::memset(memory, 0, synth_dsp_pingpong_bytes);
    core->delay = 0.0f;
    core->feedback = 0.0f;
    core->damping_l = 0.0f;
    core->damping_r = 0.0f;
    core->write = 0;
    core->first = 1;
}

void synth_dsp_pingpong_process(synth_dsp_pingpong_core_t* core, float* l, float* r, float time, float feedback,
                                float damping)
{
    constexpr int length = synth_dsp_delay_line_length;
    const float target_delay = synth_clamp(time * float(length), synth_dsp_delay_line_min_delay, float(length));
    const float f = synth_clamp(feedback, 0.0f, 1.0f);
    const float target_feedback = f * f;
    const float a = synth_clamp(damping, 0.0f, synth_dsp_delay_max_damping);
    if (core->first)
    {
        // The feedback starts at f, not f^2, and glides down from there.
        core->first = 0;
        // The delay jumps straight to its target on the first block; gliding from the 0 set by
        // attach would sweep the pitch of the first echoes. With feedback 0.5 the gain starts at
        // 0.5 and heads for 0.25.
        core->delay = target_delay;
        core->feedback = f;
    }
    float delay = core->delay, gain = core->feedback, dl = core->damping_l, dr = core->damping_r;
    uint64_t w = core->write;
    // Where the block's samples go, and the last one's inputs, which the
    // loop overwrites, should that sample be made again (below).
    const uint64_t first = w, last = (w + synth_block_size - 1) % length;
    const float last_l = l[synth_block_size - 1], last_r = r[synth_block_size - 1];
    for (int k = 0; k < synth_block_size; ++k)
    {
        delay = synth_dsp_glide(delay, target_delay, synth_dsp_delay_time_glide);
        gain = synth_dsp_glide(gain, target_feedback, synth_dsp_fx_glide_sample);
        // Both reads come before the writes: at the longest delay, a full length, the slot read is
        // slot w itself, still holding its oldest sample.
        const float sl = synth_dsp_ring_read(core->line_l, length, float(w), delay);
        const float sr = synth_dsp_ring_read(core->line_r, length, float(w), delay);
        // One-pole low pass: a = 0 passes the echo unchanged, and a = 0.75 keeps three quarters of
        // the previous output and adds a quarter of the new echo.
        dl = (dl - sl) * a + sl;
        dr = (dr - sr) * a + sr;
        // Each line is fed by the other's echo: the repeats change sides.
        core->line_l[w] = dr * gain + l[k];
        core->line_r[w] = dl * gain + r[k];
        // The output may replace the input here because the line has already taken l[k] and r[k].
        l[k] = dl;
        r[k] = dr;
        w = w + 1 == uint64_t(length) ? 0 : w + 1;
    }
    // Bounded after the block, the last sample made again where the bound
    // ran, as the delay line's loop is.
    if (__builtin_expect(synth_loop_ring_over(core->line_l, length, int(first), synth_block_size, 1.0f) ||
                             synth_loop_ring_over(core->line_r, length, int(first), synth_block_size, 1.0f),
                         0))
    {
        for (uint64_t p = first; p != last; p = p + 1 == length ? 0 : p + 1)
        {
            core->line_l[p] = synth_loop_bound(core->line_l[p]);
            core->line_r[p] = synth_loop_bound(core->line_r[p]);
        }
        // A delay this short can read back samples of this same block, which have just been
        // bounded, so the last sample is made again from them. Longer delays read older samples
        // and skip this.
        if (delay < float(2 * synth_block_size))
        {
            const float sl = synth_dsp_ring_read(core->line_l, length, float(last), delay);
            const float sr = synth_dsp_ring_read(core->line_r, length, float(last), delay);
            // The second-to-last output is the damping memory as it stood before the last sample,
            // so this repeats that one step instead of damping twice.
            dl = (l[synth_block_size - 2] - sl) * a + sl;
            dr = (r[synth_block_size - 2] - sr) * a + sr;
            l[synth_block_size - 1] = dl;
            r[synth_block_size - 1] = dr;
            core->line_l[last] = dr * gain + last_l;
            core->line_r[last] = dl * gain + last_r;
        }
        // The last slot was left out of the loop above and is bounded here, whether or not it was
        // made again.
        core->line_l[last] = synth_loop_bound(core->line_l[last]);
        core->line_r[last] = synth_loop_bound(core->line_r[last]);
    }
    core->delay = delay;
    core->feedback = gain;
    core->damping_l = dl;
    core->damping_r = dr;
    core->write = w;
}

void synth_dsp_pingpong_t::process(synth_dsp_fx_ctx_t* ctx, float time)
{
    using param = synth_dsp_pingpong_param;
    const float s = synth_dsp_fx_unipolar(ctx, param::send);
    const float b = synth_dsp_fx_bipolar(ctx, param::balance);
    // Balance -1 feeds only Main into the delay, 0 both fully, +1 only Aux.
    const float main_send = s * synth_clamp(1.0f - b, 0.0f, 1.0f);
    // Between the ends one side stays full: balance 0.5 gives Main half the send and Aux all of
    // it.
    const float aux_send = s * synth_clamp(b + 1.0f, 0.0f, 1.0f);
    // The core works on scratch copies, so the buses still hold the dry signal when the mix needs
    // it.
    float* const l = ctx->scratch_c;
    float* const r = ctx->scratch_d;
    for (int i = 0; i < synth_block_size; ++i)
    {
        send_main = synth_dsp_glide(send_main, main_send, synth_smoothing_sample_50ms);
        send_aux = synth_dsp_glide(send_aux, aux_send, synth_smoothing_sample_50ms);
        l[i] = ctx->main[i] * send_main;
        r[i] = ctx->aux[i] * send_aux;
    }
    synth_dsp_pingpong_process(&core, l, r, time, synth_dsp_fx_unipolar(ctx, param::feedback),
                               synth_dsp_fx_unipolar(ctx, param::damping));
    const float mix = synth_dsp_fx_unipolar(ctx, param::dry_wet);
    synth_dsp_fx_dry_wet(ctx->main, l, &dry_wet_main, mix);
    synth_dsp_fx_dry_wet(ctx->aux, r, &dry_wet_aux, mix);
}

void synth_dsp_fx_pingpong_delay::attach_memory(void* work_memory)
{
    synth_dsp_pingpong_attach(&pingpong.core, work_memory);
}

void synth_dsp_fx_pingpong_delay::process(synth_dsp_fx_ctx_t* ctx)
{
    pingpong.process(ctx, synth_dsp_fx_unipolar(ctx, param::time));
}

void synth_dsp_fx_pingpong_delay_sync::attach_memory(void* work_memory)
{
    synth_dsp_pingpong_attach(&pingpong.core, work_memory);
}

void synth_dsp_fx_pingpong_delay_sync::process(synth_dsp_fx_ctx_t* ctx)
{
    // The measurement has to come first, since the delay takes its time from timer.seconds; the
    // count follows once the block is done.
    synth_dsp_sync_timer_measure(&timer, ctx->params[param::time], ctx->tick);
    pingpong.process(ctx, timer.seconds);
    synth_dsp_sync_timer_count(&timer);
}
