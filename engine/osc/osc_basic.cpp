#include "engine/osc/osc_basic.h"

#include "engine/osc/osc_frame.h"

#include <cstring>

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

namespace {

// The shapes the virtual analog oscillator blends, by segment of the
// waveform: 0 sine and triangle, 1 triangle and sawtooth, 2 sawtooth and
// square, 3 and beyond the square alone.
enum : unsigned
{
    va_sine = 1,
    va_triangle = 2,
    va_saw = 4,
    va_square = 8,
};

inline unsigned va_shapes_of(int segment)
{
    switch (segment)
    {
    case 0: return va_sine | va_triangle;
    case 1: return va_triangle | va_saw;
    case 2: return va_saw | va_square;
    default: return va_square;
    }
}

// A shape's edge state (pending value, rising or high flag) after a sample
// depends only on that sample's phase and increment and on the flag the
// sample before left; so two steps over a block's last samples bring an
// unused shape's state up to date exactly as stepping every sample would.
constexpr int va_catch_up = 2;

} // namespace

void synth_dsp_osc_va::process(synth_dsp_osc_ctx_t* ctx)
{
    float target = synth_osc_target_increment(ctx);
    target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
    const float waveform = synth_unipolar(synth_osc_param(ctx, synth_osc_va_byte_waveform));

    // The serial part first: increments, the waveform lag (a change glides
    // over some 700 samples), and the phases. The shapes then run one at a
    // time over the block with their state in registers, each only where the
    // waveform blends it in.
    float inc[synth_block_size], shape_phase[synth_block_size], sine_phase[synth_block_size];
    float mix[synth_block_size];
    int segment[synth_block_size];
    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    float smoothed = smoothed_waveform, p = phase;
    const bool lag_settled = synth_one_pole(smoothed, waveform, synth_smoothing_sample_100ms) == smoothed;
    for (int j = 0; j < synth_block_size; ++j)
    {
        inc[j] = increment.next();
        if (!lag_settled)
            smoothed = synth_one_pole(smoothed, waveform, synth_smoothing_sample_100ms);
        const float x = 4.0f * smoothed;
        segment[j] = int(x);
        mix[j] = x - float(segment[j]);

        // The triangle, sawtooth and square each step a copy of this phase.
        float o = p + 0.5f;
        if (o >= 1.0f)
            o -= 1.0f;
        shape_phase[j] = o;
        p += inc[j];
        if (p > 1.0f)
            p -= 1.0f;
        sine_phase[j] = p;
    }
    smoothed_waveform = smoothed;
    phase = p;
    previous_increment = target;

    unsigned used = 0;
    for (int j = 0; j < synth_block_size; ++j)
        used |= va_shapes_of(segment[j]);
    auto first_sample = [used](unsigned shape) { return used & shape ? 0 : synth_block_size - va_catch_up; };

    float sine[synth_block_size], tri[synth_block_size], saw[synth_block_size], square[synth_block_size];
    if (used & va_sine)
        for (int j = 0; j < synth_block_size; ++j)
            sine[j] = synth_dsp_osc_sine_at(sine_phase[j]);
    {
        float pending = triangle_pending;
        uint8_t rising = triangle_rising;
        for (int j = first_sample(va_triangle); j < synth_block_size; ++j)
        {
            float triangle_phase = shape_phase[j];
            tri[j] = synth_dsp_osc_bl_triangle_step(triangle_phase, pending, rising, inc[j]);
        }
        triangle_pending = pending;
        triangle_rising = rising;
    }
    {
        float pending = saw_pending;
        for (int j = first_sample(va_saw); j < synth_block_size; ++j)
        {
            float saw_phase = shape_phase[j];
            saw[j] = 2.0f * synth_dsp_osc_bl_saw_step(saw_phase, pending, inc[j]) - 1.0f;
        }
        saw_pending = pending;
    }
    {
        float pending = square_pending;
        uint8_t high = square_high;
        for (int j = first_sample(va_square); j < synth_block_size; ++j)
        {
            const int s = segment[j];
            float width = s < 3 ? 0.5f : (s == 3 ? 0.5f - 0.49f * mix[j] : 0.01f);
            width = synth_dsp_osc_limit_width(width, inc[j]);
            float square_phase = shape_phase[j];
            square[j] = 2.0f * synth_dsp_osc_bl_pulse_step(square_phase, pending, high, width, inc[j]) - 1.0f;
        }
        square_pending = pending;
        square_high = high;
    }

    float* out = ctx->output;
    auto blend = [&](const float* a, const float* b) {
        for (int j = 0; j < synth_block_size; ++j)
            out[j] = a[j] + mix[j] * (b[j] - a[j]);
    };
    bool one_segment = true;
    for (int j = 1; j < synth_block_size; ++j)
        one_segment = one_segment && segment[j] == segment[0];
    if (one_segment)
    {
        switch (segment[0])
        {
        case 0: blend(sine, tri); break;
        case 1: blend(tri, saw); break;
        case 2: blend(saw, square); break;
        default: std::memcpy(out, square, sizeof square); break;
        }
        return;
    }
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float m = mix[j];
        switch (segment[j])
        {
        case 0: out[j] = sine[j] + m * (tri[j] - sine[j]); break;
        case 1: out[j] = tri[j] + m * (saw[j] - tri[j]); break;
        case 2: out[j] = saw[j] + m * (square[j] - saw[j]); break;
        default: out[j] = square[j]; break;
        }
    }
}
