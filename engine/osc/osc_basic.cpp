#include "engine/osc/osc_basic.h"

#include "engine/osc/osc_frame.h"

#include <cstring>

namespace {

// Every sample gets the operations of the one-sample steps; a correction a
// sample does not have is 0, which adds and subtracts exactly. Inline in the
// virtual analog oscillator, so that its blocks are known apart from the
// state.
inline void saw_block(int first, const float* phase, const float* increment, float& pending, float* out)
{
    alignas(16) float next[synth_block_size + 1], before[synth_block_size];
    next[first] = pending;
    for (int j = first; j < synth_block_size; ++j)
    {
        const float p = phase[j] + increment[j];
        const bool wrap = p >= 1.0f;
        const float q = p - 1.0f;
        const float t = q / increment[j]; // how much of the sample lies past the wrap
        const float c = (1.0f - t) * (1.0f - t) * 0.5f;
        before[j] = synth_select(wrap, t * t * 0.5f, 0.0f);
        next[j + 1] = synth_select(wrap, q, p) + synth_select(wrap, c, 0.0f);
    }
    for (int j = first; j < synth_block_size; ++j)
        out[j] = 2.0f * (next[j] - before[j]) - 1.0f;
    pending = next[synth_block_size];
}

template <bool fixed_width>
inline void pulse_block(int first, const float* phase, const float* increment, const float* width, float& pending,
                        uint8_t& high, float* out)
{
    alignas(16) float next[synth_block_size + 1], add[synth_block_size], subtract[synth_block_size];
    alignas(16) int32_t high_after[synth_block_size + 1];
    next[first] = pending;
    high_after[first] = high != 0;
    for (int j = first; j < synth_block_size; ++j)
    {
        const float w = fixed_width ? 0.5f : width[j];
        const float p = phase[j] + increment[j];
        high_after[j + 1] = (p - w >= 0.0f) & !(p >= 1.0f);
    }
    for (int j = first; j < synth_block_size; ++j)
    {
        const float i = increment[j], w = fixed_width ? 0.5f : width[j];
        const float p = phase[j] + i;
        const bool h = p - w >= 0.0f;
        const bool edge = h != (high_after[j] != 0);
        const float s = (p - w) / i;
        const float t = synth_select(s > 0.0f, synth_select(s < 1.0f, s, 1.0f), 0.0f);
        const float rising = -(1.0f - t) * (1.0f - t) * 0.5f;
        const float c = synth_select(edge, synth_select(h, rising, 0.5f), 0.0f);
        add[j] = synth_select(edge & h, t * t * 0.5f, 0.0f);

        const bool wrap = p >= 1.0f;
        const float q = p - 1.0f;
        const float u = q / i;
        subtract[j] = synth_select(wrap, u * u * 0.5f, 0.0f);
        const float after = synth_select(wrap, q, p);
        next[j + 1] = synth_select(after < w, 0.0f, 1.0f) + synth_select(wrap, c + (1.0f - u) * (1.0f - u) * 0.5f, c);
    }
    for (int j = first; j < synth_block_size; ++j)
        out[j] = 2.0f * ((next[j] + add[j]) - subtract[j]) - 1.0f;
    pending = next[synth_block_size];
    high = uint8_t(high_after[synth_block_size]);
}

} // namespace

void synth_dsp_osc_sine_block(const float* phase, float* out)
{
    alignas(16) int32_t index[synth_block_size];
    alignas(16) float fraction[synth_block_size], low[synth_block_size], high[synth_block_size];
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float x = phase[j] * 1024.0f;
        index[j] = int32_t(x);
        fraction[j] = x - float(index[j]);
    }
    for (int j = 0; j < synth_block_size; ++j)
    {
        low[j] = sine_table_1024[index[j]];
        high[j] = sine_table_1024[index[j] + 1];
    }
    for (int j = 0; j < synth_block_size; ++j)
        out[j] = low[j] + fraction[j] * (high[j] - low[j]);
}

void synth_dsp_osc_bl_saw_block(int first, const float* phase, const float* increment, float& pending, float* out)
{
    saw_block(first, phase, increment, pending, out);
}

void synth_dsp_osc_bl_pulse_block(int first, const float* phase, const float* increment, const float* width,
                                  float& pending, uint8_t& high, float* out)
{
    if (width == nullptr)
        pulse_block<true>(first, phase, increment, width, pending, high, out);
    else
        pulse_block<false>(first, phase, increment, width, pending, high, out);
}

void synth_dsp_osc_sine::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    // The phase stays in a register through the serial loop (the output
    // could alias it); the table look-ups follow as independent samples.
    alignas(16) float at[synth_block_size];
    float p = phase;
    for (int j = 0; j < synth_block_size; ++j)
    {
        p += increment.next();
        if (p > 1.0f)
            p -= 1.0f;
        at[j] = p;
    }
    phase = p;
    previous_increment = target;
    synth_dsp_osc_sine_block(at, ctx->output);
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
    // time over the block as whole-block loops, each only where the waveform
    // blends it in.
    alignas(16) float inc[synth_block_size], shape_phase[synth_block_size], sine_phase[synth_block_size];
    alignas(16) float mix[synth_block_size];
    int segment[synth_block_size];
    synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous_increment, target);
    float smoothed = smoothed_waveform, p = phase;
    unsigned used = 0;
    bool one_segment = true, narrow = false;
    if (synth_one_pole(smoothed, waveform, synth_smoothing_sample_100ms) == smoothed)
    {
        // A settled lag: one segment and one blend for the whole block.
        const float x = 4.0f * smoothed;
        const int s = int(x);
        const float m = x - float(s);
        for (int j = 0; j < synth_block_size; ++j)
        {
            segment[j] = s;
            mix[j] = m;
        }
        used = va_shapes_of(s);
        narrow = s >= 3;
    }
    else
    {
        for (int j = 0; j < synth_block_size; ++j)
        {
            smoothed = synth_one_pole(smoothed, waveform, synth_smoothing_sample_100ms);
            const float x = 4.0f * smoothed;
            segment[j] = int(x);
            mix[j] = x - float(segment[j]);
        }
        for (int j = 0; j < synth_block_size; ++j)
        {
            used |= va_shapes_of(segment[j]);
            narrow = narrow || segment[j] >= 3;
            one_segment = one_segment && segment[j] == segment[0];
        }
    }
    alignas(16) float before[synth_block_size];
    for (int j = 0; j < synth_block_size; ++j)
    {
        inc[j] = increment.next();
        before[j] = p;
        p += inc[j];
        if (p > 1.0f)
            p -= 1.0f;
        sine_phase[j] = p;
    }
    // The triangle, sawtooth and square each step a copy of the phase half a
    // cycle on.
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float o = before[j] + 0.5f;
        shape_phase[j] = synth_select(o >= 1.0f, o - 1.0f, o);
    }
    smoothed_waveform = smoothed;
    phase = p;
    previous_increment = target;

    auto first_sample = [used](unsigned shape) { return used & shape ? 0 : synth_block_size - va_catch_up; };

    alignas(16) float sine[synth_block_size], tri[synth_block_size], saw[synth_block_size], square[synth_block_size];
    if (used & va_sine)
        synth_dsp_osc_sine_block(sine_phase, sine);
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
    saw_block(first_sample(va_saw), shape_phase, inc, saw_pending, saw);
    if (narrow)
    {
        // Past the square the pulse narrows; a width of one half is never
        // limited, so only here does the width vary.
        alignas(16) float width[synth_block_size];
        for (int j = 0; j < synth_block_size; ++j)
        {
            const int s = segment[j];
            const float w = s < 3 ? 0.5f : (s == 3 ? 0.5f - 0.49f * mix[j] : 0.01f);
            width[j] = synth_dsp_osc_limit_width(w, inc[j]);
        }
        pulse_block<false>(first_sample(va_square), shape_phase, inc, width, square_pending, square_high, square);
    }
    else
        pulse_block<true>(first_sample(va_square), shape_phase, inc, nullptr, square_pending, square_high, square);

    float* out = ctx->output;
    auto blend = [&](const float* a, const float* b) {
        for (int j = 0; j < synth_block_size; ++j)
            out[j] = a[j] + mix[j] * (b[j] - a[j]);
    };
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
