#include "engine/osc/osc_basic.h"

#include "engine/osc/osc_frame.h"

void synth_dsp_osc_sine::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    for (int j = 0; j < synth_block_size; ++j)
    {
        phase += increment.next();
        if (phase > 1.0f)
            phase -= 1.0f;
        ctx->output[j] = synth_dsp_osc_sine_at(phase);
    }
    previous_increment = target;
}

void synth_dsp_osc_triangle::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    for (int j = 0; j < synth_block_size; ++j)
        ctx->output[j] = synth_dsp_osc_bl_triangle_step(phase, pending, rising, increment.next());
    previous_increment = target;
}

void synth_dsp_osc_square::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    const float width = synth_unipolar(synth_osc_param(ctx, synth_osc_square_byte_width));
    smoothed_width = (smoothed_width - width) * synth_osc_block_lag + width;
    const float target_width = synth_dsp_osc_limit_width(smoothed_width, target);

    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    synth_osc_ramp_t pulse_width = synth_osc_ramp_t::across_block(previous_width, target_width);
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float i = increment.next();
        const float v = pulse_width.next();
        ctx->output[j] = 2.0f * synth_dsp_osc_bl_pulse_step(phase, pending, high, v, i) - 1.0f;
    }
    previous_increment = target;
    previous_width = target_width;
}

void synth_dsp_osc_sawtooth::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    for (int j = 0; j < synth_block_size; ++j)
        ctx->output[j] = 2.0f * synth_dsp_osc_bl_saw_step(phase, pending, increment.next()) - 1.0f;
    previous_increment = target;
}

void synth_dsp_osc_va::process(synth_dsp_osc_ctx_t* ctx)
{
    float target = synth_osc_target_increment(ctx);
    target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
    const float waveform = synth_unipolar(synth_osc_param(ctx, synth_osc_va_byte_waveform));

    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float i = increment.next();

        // Per-sample lag: a waveform change glides over some 700 samples.
        smoothed_waveform = synth_one_pole(smoothed_waveform, waveform, synth_smoothing_sample_100ms);
        const float x = 4.0f * smoothed_waveform;
        const int segment = int(x);
        const float m = x - float(segment);

        // The triangle, sawtooth and square each step a copy of this phase.
        float o = phase + 0.5f;
        if (o >= 1.0f)
            o -= 1.0f;

        phase += i;
        if (phase > 1.0f)
            phase -= 1.0f;
        const float sine = synth_dsp_osc_sine_at(phase);

        float triangle_phase = o;
        const float tri = synth_dsp_osc_bl_triangle_step(triangle_phase, triangle_pending, triangle_rising, i);

        float saw_phase = o;
        const float saw = 2.0f * synth_dsp_osc_bl_saw_step(saw_phase, saw_pending, i) - 1.0f;

        float width = segment < 3 ? 0.5f : (segment == 3 ? 0.5f - 0.49f * m : 0.01f);
        width = synth_dsp_osc_limit_width(width, i);
        float square_phase = o;
        const float square = 2.0f * synth_dsp_osc_bl_pulse_step(square_phase, square_pending, square_high, width, i) - 1.0f;

        float out;
        switch (segment)
        {
        case 0: out = sine + m * (tri - sine); break;
        case 1: out = tri + m * (saw - tri); break;
        case 2: out = saw + m * (square - saw); break;
        default: out = square; break;
        }
        ctx->output[j] = out;
    }
    previous_increment = target;
}
