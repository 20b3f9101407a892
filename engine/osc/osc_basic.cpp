#include "engine/osc/osc_basic.h"

#include "engine/osc/osc_frame.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The block forms run in two passes. The first works out every sample's
// naive value, as if no sample had a wrap, edge or corner, in loops that
// vectorise; the second steps the few samples that do have one (most blocks
// have none) with the one-sample step, from the pending value the sample
// before left. A correction a sample does not have is 0, which adds and
// subtracts exactly, so the naive values are to the bit those of the step.
// Inline in the virtual analog oscillator, so that its blocks are known
// apart from the state.

// Calls fix(j) for each sample j of [first, 48) whose flag (0 or 1) is set,
// in order. The flags are gathered into bits four at a time first.
template <typename Fix> inline void each_flagged(int first, const int32_t* flag, Fix fix)
{
    static_assert(synth_block_size % 4 == 0 && synth_block_size <= 64);
    uint64_t bits = 0;
    unsigned j = unsigned(first);
    for (; j % 4 != 0 && j < unsigned(synth_block_size); ++j)
        bits |= uint64_t(flag[j] != 0) << j;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; j < unsigned(synth_block_size); j += 4)
    {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flag + j));
        bits |= uint64_t(unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(f, zero))))) << j;
    }
#else
    for (; j < unsigned(synth_block_size); ++j)
        bits |= uint64_t(flag[j] != 0) << j;
#endif
    while (bits != 0)
    {
        fix(int(__builtin_ctzll(bits)));
        bits &= bits - 1;
    }
}

// A sample's output 2 d - 1 from its value d before the corrections it adds
// and subtracts; the naive value of a sample that has none.
inline float bipolar_of(float d)
{
    return 2.0f * d - 1.0f;
}

inline void saw_block(int first, const float* phase, const float* increment, float& pending, float* out)
{
    alignas(16) float next[synth_block_size + 1];
    alignas(16) int32_t wraps[synth_block_size];
    next[first] = pending;
    for (int j = first; j < synth_block_size; ++j)
    {
        const float p = phase[j] + increment[j];
        const bool wrap = p >= 1.0f;
        wraps[j] = wrap;
        next[j + 1] = synth_select(wrap, p - 1.0f, p);
    }
    for (int j = first; j < synth_block_size; ++j)
        out[j] = bipolar_of(next[j]);
    each_flagged(first, wraps, [&](int j) {
        float p = phase[j];
        next[j + 1] = next[j];
        out[j] = bipolar_of(synth_dsp_osc_bl_saw_step(p, next[j + 1], increment[j]));
        if (j + 1 < synth_block_size)
            out[j + 1] = bipolar_of(next[j + 1]);
    });
    pending = next[synth_block_size];
}

template <bool fixed_width>
inline void pulse_block(int first, const float* phase, const float* increment, const float* width, float& pending,
                        uint8_t& high, float* out)
{
    alignas(16) float next[synth_block_size + 1];
    alignas(16) int32_t high_after[synth_block_size + 1], events[synth_block_size];
    next[first] = pending;
    high_after[first] = high != 0;
    for (int j = first; j < synth_block_size; ++j)
    {
        const float w = fixed_width ? 0.5f : width[j];
        const float p = phase[j] + increment[j];
        const bool wrap = p >= 1.0f;
        high_after[j + 1] = (p - w >= 0.0f) & !wrap;
        next[j + 1] = synth_select(synth_select(wrap, p - 1.0f, p) < w, 0.0f, 1.0f);
    }
    for (int j = first; j < synth_block_size; ++j)
    {
        const float w = fixed_width ? 0.5f : width[j];
        const float p = phase[j] + increment[j];
        events[j] = (int32_t(p - w >= 0.0f) ^ high_after[j]) | int32_t(p >= 1.0f);
        out[j] = bipolar_of(next[j]);
    }
    each_flagged(first, events, [&](int j) {
        float p = phase[j];
        uint8_t h = uint8_t(high_after[j]);
        next[j + 1] = next[j];
        const float w = fixed_width ? 0.5f : width[j];
        out[j] = bipolar_of(synth_dsp_osc_bl_pulse_step(p, next[j + 1], h, w, increment[j]));
        if (j + 1 < synth_block_size)
            out[j + 1] = bipolar_of(next[j + 1]);
    });
    pending = next[synth_block_size];
    high = uint8_t(high_after[synth_block_size]);
}

inline void triangle_block(int first, const float* phase, const float* increment, float& pending, uint8_t& rising,
                           float* out)
{
    alignas(16) float next[synth_block_size + 1];
    alignas(16) int32_t rising_after[synth_block_size + 1], events[synth_block_size];
    next[first] = pending;
    rising_after[first] = rising != 0;
    for (int j = first; j < synth_block_size; ++j)
    {
        const float a = phase[j] + increment[j];
        const float c = a - 0.5f;
        const bool wrap = a >= 1.0f;
        rising_after[j + 1] = (c < 0.0f) | wrap;
        next[j + 1] = synth_select(wrap, 2.0f * (a - 1.0f), synth_select(c >= 0.0f, 1.0f - 2.0f * c, 2.0f * a));
    }
    for (int j = first; j < synth_block_size; ++j)
    {
        const float a = phase[j] + increment[j];
        events[j] = (int32_t(a - 0.5f < 0.0f) ^ rising_after[j]) | int32_t(a >= 1.0f);
        out[j] = bipolar_of(next[j]);
    }
    each_flagged(first, events, [&](int j) {
        float p = phase[j];
        uint8_t r = uint8_t(rising_after[j]);
        next[j + 1] = next[j];
        out[j] = synth_dsp_osc_bl_triangle_step(p, next[j + 1], r, increment[j]);
        if (j + 1 < synth_block_size)
            out[j + 1] = bipolar_of(next[j + 1]);
    });
    pending = next[synth_block_size];
    rising = uint8_t(rising_after[synth_block_size]);
}

// Whether phase p has passed the end of the cycle: above 1, or with
// `at_one` at 1 too.
template <bool at_one> inline bool past_cycle_end(float p)
{
    return at_one ? p >= 1.0f : p > 1.0f;
}

// The phases of a block on a phase accumulator that wraps past the end of
// the cycle: phase[0] is the phase before the block, phase[j + 1] the phase
// after sample j. Writes the ramp's increments to increment; returns the
// last phase. Only the phase is a serial chain: a steady increment (the
// ramp's value plus a zero step is the value) is not stepped along, and
// every sample stores one value.
template <bool at_one = false>
inline float phase_block(float p, synth_osc_ramp_t ramp, float* increment, float* phase)
{
    phase[0] = p;
    if (ramp.step == 0.0f)
    {
        const float c = ramp.value;
        for (int j = 0; j < synth_block_size; ++j)
            increment[j] = c;
        for (int j = 0; j < synth_block_size; ++j)
        {
            p += c;
            if (past_cycle_end<at_one>(p))
                p -= 1.0f;
            phase[j + 1] = p;
        }
        return p;
    }
    for (int j = 0; j < synth_block_size; ++j)
    {
        increment[j] = ramp.next();
        p += increment[j];
        if (past_cycle_end<at_one>(p))
            p -= 1.0f;
        phase[j + 1] = p;
    }
    return p;
}

// The ramp's values over a block.
inline void ramp_block(synth_osc_ramp_t ramp, float* value)
{
    if (ramp.step == 0.0f)
        for (int j = 0; j < synth_block_size; ++j)
            value[j] = ramp.value;
    else
        for (int j = 0; j < synth_block_size; ++j)
            value[j] = ramp.next();
}

// synth_dsp_osc_sine_at over a block of phases, to the bit the same: the
// index and fraction side by side, the table read, then the blend.
inline void sine_block(const float* phase, float* out)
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

} // namespace

void synth_dsp_osc_bl_triangle_block(int first, const float* phase, const float* increment, float& pending,
                                     uint8_t& rising, float* out)
{
    triangle_block(first, phase, increment, pending, rising, out);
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
    // The phase stays in a register through the serial loop (the output
    // could alias it); the table look-ups follow as independent samples.
    alignas(16) float inc[synth_block_size], at[synth_block_size + 1];
    phase = phase_block(phase, synth_osc_ramp_t::across_block(previous_increment, target), inc, at);
    previous_increment = target;
    sine_block(at + 1, ctx->output);
}

// The triangle, square and sawtooth kinds step their phase as the
// one-sample steps do (wrapping at 1 itself), keep it in a register through
// that serial loop, and run the edges as block forms from the phases.

void synth_dsp_osc_triangle::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    alignas(16) float inc[synth_block_size], before[synth_block_size + 1];
    phase = phase_block<true>(phase, synth_osc_ramp_t::across_block(previous_increment, target), inc, before);
    triangle_block(0, before, inc, pending, rising, ctx->output);
    previous_increment = target;
}

void synth_dsp_osc_square::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    const float width = synth_unipolar(synth_osc_param(ctx, synth_osc_square_byte_width));
    smoothed_width = (smoothed_width - width) * synth_osc_block_lag + width;
    const float target_width = synth_dsp_osc_limit_width(smoothed_width, target);

    alignas(16) float inc[synth_block_size], before[synth_block_size + 1], pulse_width[synth_block_size];
    phase = phase_block<true>(phase, synth_osc_ramp_t::across_block(previous_increment, target), inc, before);
    ramp_block(synth_osc_ramp_t::across_block(previous_width, target_width), pulse_width);
    pulse_block<false>(0, before, inc, pulse_width, pending, high, ctx->output);
    previous_increment = target;
    previous_width = target_width;
}

void synth_dsp_osc_sawtooth::process(synth_dsp_osc_ctx_t* ctx)
{
    const float target = synth_osc_target_increment(ctx);
    alignas(16) float inc[synth_block_size], before[synth_block_size + 1];
    phase = phase_block<true>(phase, synth_osc_ramp_t::across_block(previous_increment, target), inc, before);
    saw_block(0, before, inc, pending, ctx->output);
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
    alignas(16) float inc[synth_block_size], shape_phase[synth_block_size];
    alignas(16) float mix[synth_block_size];
    int segment[synth_block_size];
    float smoothed = smoothed_waveform;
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
    alignas(16) float sine_phase[synth_block_size + 1];
    phase = phase_block(phase, synth_osc_ramp_t::across_block(previous_increment, target), inc, sine_phase);
    // The triangle, sawtooth and square each step a copy of the phase half a
    // cycle on.
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float o = sine_phase[j] + 0.5f;
        shape_phase[j] = synth_select(o >= 1.0f, o - 1.0f, o);
    }
    smoothed_waveform = smoothed;
    previous_increment = target;

    auto first_sample = [used](unsigned shape) { return used & shape ? 0 : synth_block_size - va_catch_up; };

    alignas(16) float sine[synth_block_size], tri[synth_block_size], saw[synth_block_size], square[synth_block_size];
    if (used & va_sine)
        sine_block(sine_phase + 1, sine);
    triangle_block(first_sample(va_triangle), shape_phase, inc, triangle_pending, triangle_rising, tri);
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
