/*
 * Replaces a bus with an oscillator whose frequency is modulated by that bus and by the
 * oscillator's own last output. The effect derives pitch and controls for the block, optionally
 * raises the sample rate, runs the core and then applies a gliding expression level. The core
 * advances one phase and derives a sine and three band-limited shapes from it, blending
 * neighbouring shapes. Phase, pending corrections and glides persist between blocks, so blocks
 * must run in order.
 */
#include "engine/fx/fm_operator.h"

#include "common/const_math.h"
#include "engine/cores/core_tables.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_tables.h"
#include "engine/tables.h"

#include <cmath>
#include <cstring>

namespace {

namespace cm = synth_const_math;

// Entry i is (10^(4i/63) - 1) / 9999, rising from 0 at i = 0 to 1 at i = 63; halfway up it is
// still only about 0.01. Entry 64 is a guard for interpolating at the very top.
constexpr synth_table_t<float, 65> make_damping_curve()
{
    synth_table_t<float, 65> t{};
    for (int i = 0; i < 64; ++i)
        t.v[i] = float((cm::exp(i / 63.0 * 4.0 * cm::ln2 * cm::log2_10) - 1.0) / 9999.0);
    t.v[64] = 1.0f;
    return t;
}

// Applied once per core call, while the self-modulation glide below runs once per processed
// sample.
constexpr float damping_glide = 0.9332334f;
constexpr float self_mod_glide = 0.99712497f;
constexpr float level_glide = 0.9942582f; // about 25 ms to fall 60 dB
// Below this increment (cycles per sample) a step correction would divide by
// almost nothing: the waveforms run uncorrected. Through-zero FM passes
// exactly 0 whenever index x modulator reaches -1.
constexpr float smallest_corrected_increment = 1e-6f;

inline float sq(float x)
{
    return x * x;
}

// One test covers the whole state: a NaN or infinity in any term leaves the sum non-finite, since
// opposite infinities add up to NaN.
inline bool finite(const synth_dsp_fm_core_t& c)
{
    const float sum = c.phase + c.triangle + c.saw + c.pulse + c.shape + c.index + c.damping + c.self_mod +
                      c.increment + c.index_scale + c.last_output;
    return std::isfinite(sum);
}

} // namespace

constexpr synth_table_t<float, 65> synth_dsp_fm_damping_curve = make_damping_curve();

void synth_dsp_fm_core_process(synth_dsp_fm_core_t* core, const float* in, float* out, int count, float pitch,
                               float shape, float index, float self_mod, float damping, bool through_zero)
{
    // Works on a copy, so that a block that ends in a broken state never overwrites the stored
    // one. count must be above 0 because the ramps divide by it; in and out may be the same
    // buffer.
    synth_dsp_fm_core_t c = *core;
    const float p = synth_clamp(pitch, 0.0f, 127.0f);

    // Higher notes get less index; with full damping the reduction follows
    // the exponential curve.
    c.damping = synth_dsp_glide(c.damping, damping, damping_glide);
    const float h = p / 127.0f;
    const float g = c.damping;
    // The two halves meet at g = 0.5, where r = h. For a pitch of 63.5 (h = 0.5), g = 0.25 leaves
    // 0.75 of the index, g = 0.5 leaves 0.5, and g = 1 leaves about 0.99, because the curve spares
    // all but the highest notes.
    const float r = g < 0.5f ? 2.0f * g * h
                             : h + (synth_lerp(synth_dsp_fm_damping_curve, h * 63.0f) - h) * (2.0f * g - 1.0f);
    const float k = 1.0f - r;

    const int whole = int(p);
    // Cycles per sample, from a whole-note table times a table of 1/256 note steps: pitch 60.5
    // uses coarse entry 60 and fine entry 128.
    const float f = pitch_increment_coarse[whole] * pitch_increment_fine[int((p - float(whole)) * 256.0f) & 255];
    const float increment_step = (f - c.increment) / float(count);
    const float scale_step = (k - c.index_scale) / float(count);
    // Through-zero lets the phase run backwards. Both bounds keep a step shorter than one cycle,
    // which is why a single wrap per sample is enough below.
    const float lowest = through_zero ? -0.999f : 0.001f, highest = 0.999f;
    const float half_self_mod = 0.5f * self_mod;

    for (int i = 0; i < count; ++i)
    {
        c.increment += increment_step;
        c.index_scale += scale_step;
        c.shape = synth_dsp_glide(c.shape, shape, synth_dsp_fx_glide_sample);
        c.index = synth_dsp_glide(c.index, index, synth_dsp_fx_glide_sample);
        c.self_mod = synth_dsp_glide(c.self_mod, half_self_mod, self_mod_glide);

        const float m = in[i];
        // Crossfades from the input to the last output. The target was halved, so full
        // self-modulation settles at an equal mix of the two.
        const float modulator = m + (c.last_output - m) * c.self_mod;
        // With an index of 2, a scale of 1 and a modulator of -1 the factor is -1, so the phase
        // runs backwards at the note's own speed.
        float d = (c.index * c.index_scale * modulator + 1.0f) * c.increment;
        d = d >= lowest ? (d <= highest ? d : highest) : (d < lowest ? lowest : c.increment); // NaN: unmodulated
        const bool corrected = std::fabs(d) >= smallest_corrected_increment;
        const float ad = std::fabs(d);

        // The old phase is kept because t must stay unwrapped: t at or above 1 marks a forward
        // wrap and t below 0 a backward one, and the distance past the edge divided by d tells how
        // long ago it was crossed.
        const float old = c.phase;
        c.phase = old + d;
        if (c.phase > 1.0f)
            c.phase -= 1.0f;
        if (c.phase < 0.0f)
            c.phase += 1.0f;
        const float sine = synth_dsp_osc_sine_at(c.phase);

        // The band-limited shapes run half a cycle after the sine; t is not wrapped.
        const float t = (old + 0.5f < 1.0f ? old + 0.5f : old - 0.5f) + d;

        // Triangle.
        float tri_this = c.triangle, next = 0.0f;
        const float u = t - 0.5f;
        // triangle_high is set while t is in the rising first half, so a mismatch means the peak
        // at t = 0.5 was crossed in either direction.
        if (c.triangle_high != (u < 0.0f))
        {
            if (corrected)
            {
                // x is half the fraction of a sample since the peak. The slope changes by 4 per
                // cycle there, hence the weight 4|d|. The polynomials round the corner over two
                // samples: the stored previous one, about to be output, and the new one. This is
                // why the corrected shapes come out one sample late.
                const float x = 0.5f * u / d, w = 4.0f * ad, e = 0.5f - x;
                tri_this += (0.3125f - x + (sq(e) - 1.5f) * sq(e)) * w;
                next = (x - 0.1875f + (sq(x) - 1.5f) * sq(x)) * w;
            }
            c.triangle_high = u < 0.0f;
        }
        if (t >= 1.0f)
        {
            const float v = t - 1.0f;
            float tail = 0.0f;
            if (corrected)
            {
                const float x = 0.5f * v / d, e = 0.5f - x;
                tri_this += (x - 0.3125f + (1.5f - sq(e)) * sq(e)) * 4.0f * d;
                tail = ((1.5f - sq(x)) * sq(x) + 0.1875f - x) * 4.0f * d;
            }
            c.triangle_high = 1;
            // A large step can cross the peak and the wrap in the same sample, so both corrections
            // are added.
            c.triangle = 2.0f * v + next + tail;
        }
        else if (t >= 0.0f)
            c.triangle = (u >= 0.0f ? 1.0f - 2.0f * u : 2.0f * t) + next;
        else
        {
            if (corrected)
            {
                // The peak's polynomials are reused for the trough; d is negative here, which
                // flips their sign as the opposite corner needs.
                const float x = 0.5f * t / d, e = 0.5f - x;
                tri_this += (0.3125f - x + (sq(e) - 1.5f) * sq(e)) * 4.0f * d;
                next += (x - 0.1875f + (sq(x) - 1.5f) * sq(x)) * 4.0f * d;
            }
            c.triangle_high = 0;
            c.triangle = 1.0f - 2.0f * (t + 0.5f) + next;
        }
        const float tri = 2.0f * tri_this - 1.0f;

        // Sawtooth.
        float saw_this = c.saw;
        if (t >= 1.0f)
        {
            float saw_next = 0.0f;
            if (corrected)
            {
                // With d = 0.1 and t = 1.03 the wrap was 0.3 samples ago: the previous sample
                // loses 0.045 and the new one becomes 0.03 + 0.245 = 0.275.
                const float y = (t - 1.0f) / d;
                saw_this -= 0.5f * sq(y);
                saw_next = 0.5f * sq(1.0f - y);
            }
            c.saw = t - 1.0f + saw_next;
        }
        else if (t >= 0.0f)
            c.saw = t;
        else
        {
            float saw_next = 0.0f;
            if (corrected)
            {
                const float y = t / d;
                saw_this += 0.5f * sq(y);
                saw_next = -0.5f * sq(1.0f - y);
            }
            c.saw = t + 1.0f + saw_next;
        }
        const float saw = 2.0f * saw_this - 1.0f;

        // Pulse: 50 % up to the square, then narrowing to 1 %, never narrower
        // than two increments.
        const float shape4 = 4.0f * c.shape;
        // The whole part picks a pair of neighbouring shapes and q blends them: a shape of 0.625
        // gives 2.5, half sawtooth and half pulse.
        const int n = int(shape4);
        const float q = shape4 - float(n);
        float width = n == 3 ? 0.5f - 0.49f * q : (n > 3 ? 0.01f : 0.5f);
        width = std::max(width, 2.0f * ad);
        // Applied last, so this limit wins for steps above a quarter cycle: at |d| = 0.3 the width
        // becomes 0.4.
        width = std::min(width, 1.0f - 2.0f * ad);
        float pulse_this = c.pulse, pulse_next = 0.0f, tp = t;
        const bool above = t - width >= 0.0f;
        if (c.pulse_high != above)
        {
            if (corrected)
            {
                // The edge at width rises when the phase runs forwards and falls when it runs
                // backwards; s carries that direction.
                const float y = (t - width) / d, s = d < 0.0f ? -1.0f : 1.0f;
                pulse_this += 0.5f * s * sq(y);
                pulse_next = -0.5f * s * sq(1.0f - y);
            }
            c.pulse_high = above;
        }
        if (t >= 1.0f)
        {
            tp = t - 1.0f;
            if (corrected)
            {
                const float y = tp / d;
                // The wrap is a second, falling edge. Its correction is added to pulse_next,
                // because the edge at width may have been crossed in this sample too.
                pulse_this -= 0.5f * sq(y);
                pulse_next += 0.5f * sq(1.0f - y);
            }
            c.pulse_high = 0;
        }
        else if (t < 0.0f)
        {
            if (corrected)
            {
                const float y = t / d;
                pulse_this += 0.5f * sq(y);
                pulse_next -= 0.5f * sq(1.0f - y);
            }
            c.pulse_high = 1;
            tp = t + 1.0f;
        }
        c.pulse = (tp < width ? 0.0f : 1.0f) + pulse_next;
        const float pulse = 2.0f * pulse_this - 1.0f;

        float shaped;
        if (n >= 3)
            shaped = pulse;
        else if (n == 2)
            shaped = saw + (pulse - saw) * q;
        else if (n == 1)
            shaped = tri + (saw - tri) * q;
        else
            shaped = sine + (tri - sine) * q;

        const float output = synth_dsp_soft_clip(shaped);
        out[i] = output;
        // Self-modulation feeds back the clipped output, one sample later.
        c.last_output = output;
    }

    // Stores the exact targets, so that rounding in the per-sample ramps doesn't build up over
    // blocks.
    c.increment = f;
    c.index_scale = k;
    if (finite(c))
        *core = c;
    else
    {
        // Start again rather than carry a broken state on.
        *core = synth_dsp_fm_core_t{};
        // The output may already contain the broken values, so the whole block is silenced.
        std::memset(out, 0, sizeof(float) * size_t(count));
    }
}

void synth_dsp_fx_fm_operator::process(synth_dsp_fx_ctx_t* ctx)
{
    const float pitch =
        synth_dsp_tuned_pitch(ctx->params[pitch_source], ctx->params[semitone], ctx->params[fine], ctx);

    float e = synth_output_modulation(ctx->mod_values, ctx->module_id, expression_output);
    // Falls back to the channel's expression when no modulation is mapped; written as a negated
    // comparison so that NaN falls back too.
    if (!(e > synth_unmapped_value))
        e = ctx->expressions[1];

    const float shape = synth_dsp_fx_unipolar(ctx, waveform);
    const float scale_byte = synth_dsp_fx_param(ctx, scale);
    // A byte of 64 gives 50.5. The line would end at about 99.23 for 127, so the top is set to
    // exactly 100.
    const float multiplier = scale_byte >= 127.0f ? 100.0f : 1.0f + 0.7734375f * scale_byte;
    const float index = synth_dsp_fx_unipolar(ctx, modulation_index) * multiplier;
    const float self_mod = synth_dsp_fx_unipolar(ctx, selfmod);
    const float damp = synth_dsp_fx_unipolar(ctx, damping);
    const bool zero = ctx->params[through_zero] != 0;

    float* bus = synth_dsp_fx_bus(ctx);
    const int factor = synth_dsp_oversampling_factor(ctx->params[oversampling]);
    if (factor == 1)
        synth_dsp_fm_core_process(&core, bus, bus, synth_block_size, pitch, shape, index, self_mod, damp, zero);
    else
    {
        // Each doubling of the rate lowers the pitch an octave, never below 1.
        float high[4 * synth_block_size];
        const int count = factor * synth_block_size;
        const float shifted = std::max(pitch - (factor == 2 ? 12.0f : 24.0f), 1.0f);
        if (factor == 2)
            synth_dsp_resample_fir_2x(&oversampling_filters.up2[0], bus, high);
        else
            synth_dsp_resample_fir_4x(&oversampling_filters.up4[0], bus, high);
        // Shape, index and self-modulation glide per processed sample with fixed coefficients, so
        // they settle sooner in real time at higher factors.
        synth_dsp_fm_core_process(&core, high, high, count, shifted, shape, index, self_mod, damp, zero);
        if (factor == 2)
            synth_dsp_decimate_fir_2x(&oversampling_filters.down2, high, bus);
        else
            synth_dsp_decimate_fir_4x(&oversampling_filters.down4, high, bus);
    }

    // The level is applied after decimation, so its glide time doesn't depend on the oversampling
    // factor.
    float l = level;
    for (int i = 0; i < synth_block_size; ++i)
    {
        l = (l - e) * level_glide + e;
        bus[i] *= l;
    }
    // A non-finite level would persist through the glide for good, so it restarts from 0.
    level = std::isfinite(l) ? l : 0.0f;
}
