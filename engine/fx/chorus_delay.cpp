#include "engine/fx/chorus_delay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// The LFO rate of a rate byte: 0.00546875 a step, so 0.7 (about 14.8 Hz at
// one LFO step per block) at the top, where the unipolar value is exactly 1.
inline float lfo_rate(const synth_dsp_fx_ctx_t* ctx, int index)
{
    return 0.7f * synth_dsp_fx_unipolar(ctx, index);
}

} // namespace

void synth_dsp_fx_chorus::attach_memory(void* work_memory)
{
    ring = static_cast<float*>(work_memory);
    std::memset(ring, 0, ring_length * sizeof(float));
    write = 0;
    zeros_written = ring_length;
}

void synth_dsp_fx_chorus::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    float* const wet = ctx->scratch_a;
    lfo.rate = lfo_rate(ctx, param::modulation_rate);
    const float v = lfo_core(&lfo, false, nullptr, nullptr);
    float D = (0.0265f * synth_dsp_fx_unipolar(ctx, param::time) +
               0.0065f * synth_dsp_fx_unipolar(ctx, param::modulation_amount) * v) *
              48000.0f;
    D = D > synth_dsp_delay_line_min_delay ? (D < float(ring_length) ? D : float(ring_length))
                                           : synth_dsp_delay_line_min_delay;
    // 0.0075 a step: 0.96 at the top, so the loop gain reaches 0.9216.
    const float fb = 0.96f * synth_dsp_fx_unipolar(ctx, param::feedback);
    const float G = fb * fb < 0.9925f ? fb * fb : 0.9925f;
    synth_dsp_fx_send(bus, wet, &send, synth_dsp_fx_unipolar(ctx, param::send));
    // Silence into a ring of zeros reads zeros and writes zeros: the block
    // then only moves the glides, the LFO and the write position on, exactly
    // as the full loop would (its output is 0 either way).
    const bool silent_input =
        std::all_of(bus, bus + synth_block_size, [](float x) { return x == 0.0f; });
    const bool resting = silent_input && zeros_written >= ring_length;
    // The glides and the write position in locals; a feedback glide at its
    // target stays there for the whole block.
    float d = delay, g = feedback;
    const bool feedback_settled = g == G;
    const int w0 = int(write);
    int w = w0;
    synth_dsp_glide_chain_t delay_chain = {d, d}, gain_chain = {g, g};
    // Four samples at a time: the delay glide's serial chain steps through
    // them, and their reads and writes go side by side. A read more than four
    // samples behind its write position never meets a write of its own four,
    // so this gives what the sample-by-sample order gives. The delay glides
    // monotonically towards D (at least a block), so it stays at or above
    // the block's first delay; the write position moves in whole blocks and
    // so stays a multiple of four.
    static_assert(ring_length % 4 == 0 && synth_block_size % 4 == 0);
    if (d >= 5.0f && w % 4 == 0)
    {
        // Only what goes round again is bent, by a check that leaves it
        // alone below the knee: the fresh input enters as it is, however
        // loud (a sample that is no number enters as 0), and at any
        // feedback the repeats stay bounded.
        // (The loop is built twice, with and without the ring's work, so the
        // sounding one carries no test for the rest.)
        auto loop = [&](auto rest) {
            for (int i = 0; i < synth_block_size; i += 4)
            {
                const synth_dsp_lanes_t delays = synth_dsp_glide4(delay_chain, D, synth_dsp_fx_glide_sample);
                const synth_dsp_lanes_t gains = feedback_settled
                                                    ? synth_dsp_lanes_t{} + g
                                                    : synth_dsp_glide4(gain_chain, G, synth_dsp_fx_glide_sample);
                if constexpr (!decltype(rest)::value)
                {
                    const synth_dsp_lanes_t e = synth_dsp_ring_read4(ring, ring_length, w, delays);
                    synth_dsp_lanes_t x;
                    std::memcpy(&x, wet + i, sizeof x);
                    x = (x - x == 0.0f ? x : synth_dsp_lanes_t{}) + synth_loop_bound4(gains * e);
                    std::memcpy(ring + w, &x, sizeof x);
                    std::memcpy(wet + i, &e, sizeof e);
                }
                w = w + 4 == ring_length ? 0 : w + 4;
            }
        };
        if (resting)
            loop(std::true_type{});
        else
            loop(std::false_type{});
        d = delay_chain.value;
        g = gain_chain.value;
    }
    else
    {
        // The glide up from a new delay of 0.
        for (int i = 0; i < synth_block_size; ++i)
        {
            d = synth_dsp_glide(d, D, synth_dsp_fx_glide_sample);
            if (!feedback_settled)
                g = synth_dsp_glide(g, G, synth_dsp_fx_glide_sample);
            if (resting)
            {
                w = w + 1 == ring_length ? 0 : w + 1;
                continue;
            }
            const float e = synth_dsp_ring_read(ring, ring_length, float(w), d);
            ring[w] = synth_loop_bound(g * e) + (wet[i] - wet[i] == 0.0f ? wet[i] : 0.0f);
            wet[i] = e;
            w = w + 1 == ring_length ? 0 : w + 1;
        }
    }
    delay = d;
    feedback = g;
    write = uint64_t(w);
    if (resting)
        std::fill(wet, wet + synth_block_size, 0.0f);
    else if (!silent_input)
        zeros_written = 0;
    else
    {
        // What went round this block: all 0 lengthens the run of zeros.
        bool zeros = true;
        for (int i = 0, p = w0; i < synth_block_size; ++i, p = p + 1 == ring_length ? 0 : p + 1)
            zeros &= ring[p] == 0.0f;
        zeros_written = zeros ? std::min(zeros_written + synth_block_size, int(ring_length)) : 0;
    }
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

void synth_dsp_fx_phaser::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    float* const wet = ctx->scratch_a;
    lfo.rate = lfo_rate(ctx, param::rate);
    const float v = lfo_core(&lfo, false, nullptr, nullptr);
    // The break frequency sweeps about 280 Hz .. 1,017 Hz.
    const float P = 0.0425f + 0.02416667f * v;
    const float k = 0.995f * synth_dsp_fx_unipolar(ctx, param::feedback);
    const float K = k * k;
    synth_dsp_fx_send(bus, wet, &send, synth_dsp_fx_unipolar(ctx, param::send));
    // The state in locals: the compiler cannot tell the members from the
    // samples written through `wet`, and would take each member through
    // memory on the loop's serial chain.
    float p = position, f = feedback, fed = last;
    float stages[std::size(allpass)];
    std::memcpy(stages, allpass, sizeof stages);
    for (int i = 0; i < synth_block_size; ++i)
    {
        p = synth_dsp_glide(p, P, synth_dsp_delay_time_glide);
        f = synth_dsp_glide(f, K, synth_dsp_fx_glide_sample);
        const float a = (1.0f - p) / (1.0f + p);
        float x = f * fed + wet[i];
        for (float& z : stages)
        {
            const float y = z - a * x;
            z = x + a * y;
            x = y;
        }
        // Held near full scale where it feeds back: at full feedback the
        // notches' peaks would ring 40 dB over the input.
        x = synth_loop_bound(x);
        fed = x;
        wet[i] = x;
    }
    position = p;
    feedback = f;
    last = fed;
    std::memcpy(allpass, stages, sizeof stages);
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

void synth_dsp_fx_delay::attach_memory(void* work_memory)
{
    synth_dsp_delay_line_attach(&line, work_memory);
}

void synth_dsp_fx_delay::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    float* const wet = ctx->scratch_a;
    synth_dsp_fx_send(bus, wet, &send, synth_dsp_fx_unipolar(ctx, param::send));
    synth_dsp_delay_line_process(&line, wet, wet, synth_dsp_fx_unipolar(ctx, param::time),
                                 synth_dsp_fx_unipolar(ctx, param::feedback), synth_dsp_fx_unipolar(ctx, param::damping));
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

void synth_dsp_fx_pitch_shifter::attach_memory(void* work_memory)
{
    ring = static_cast<float*>(work_memory);
    std::memset(ring, 0, ring_length * sizeof(float));
    gain = 0.0f;
    window = 0.0;
    phase = 0.0;
    write = 0;
}

void synth_dsp_fx_pitch_shifter::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    float* const wet = ctx->scratch_a;
    // Tenths of a semitone, -12..+12 semitones.
    const float pitch = synth_dsp_fx_param(ctx, param::pitch);
    const double m = pitch < 127.0f ? std::floor(1.875 * double(pitch) - 120.0) : 120.0;
    const double t = 1.0 - std::exp2(m / 120.0);
    // The window settles at 960 + 367.5 x time samples (48,000 at the top).
    const float time = synth_dsp_fx_param(ctx, param::time);
    const double X = time < 127.0f ? 1.5280725 * double(time) + 3.9916995 : 199.58498;
    synth_dsp_fx_send(bus, wet, &send, synth_dsp_fx_unipolar(ctx, param::send));
    // The sample `d` samples behind the newest, between integer delays.
    auto tap = [&](double d) {
        const int i = int(d);
        const float f = float(d - double(i));
        const float a = ring[uint16_t(write - uint16_t(i))];
        const float b = ring[uint16_t(write - uint16_t(i + 1))];
        return a + (b - a) * f;
    };
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float x = wet[i];
        ring[write] = x;
        gain = 0.995842f * gain + 0.00415802f;
        window = 0.995842 * window + X;
        phase = std::fmod(phase + t + window, window);
        const double fade = phase < fade_samples ? phase / fade_samples : 1.0;
        float blend = tap(phase) * float(fade);
        if (fade < 1.0)
            blend += tap(phase + window) * float(1.0 - fade);
        wet[i] = blend * gain + (1.0f - gain) * x;
        ++write;
    }
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}
