/*
 * Records the bus into a ring and replays it as overlapping, enveloped grains with their own pitch
 * and direction. Each block runs in a fixed order: high-pass the previous output, mix it with the
 * input into the ring, start new grains, render the active ones, normalise, diffuse, and blend
 * into the bus. The diffused output is kept for the next block, so feedback lags by one block.
 * Grain slots, running averages and glides persist between blocks, and attach_memory must supply
 * the buffers before the first process call.
 */
#include "engine/fx/granular.h"

#include "common/const_math.h"
#include "engine/cores/core_tables.h"
#include "engine/random.h"
#include "engine/tables.h"

#include <algorithm>
#include <cstring>

namespace {

namespace cm = synth_const_math;
using granular = synth_dsp_fx_granular_processor;

// Grain length in samples doubles every 64/3 steps: 512 at 0, 4,096 at 64 and 32,768 at 128. Entry
// 129 is the guard for interpolating at 128.
constexpr synth_table_t<float, 130> make_sizes()
{
    synth_table_t<float, 130> t{};
    for (int i = 0; i <= 128; ++i)
        t.v[i] = float(uint16_t(512.0 * cm::exp2(3.0 * i / 64.0)));
    t.v[129] = t.v[128];
    return t;
}

// Envelope shape points: hard square, ramp up, ramp down, triangle. A is the
// height before clipping (raised to the 27th power), B the peak position.
constexpr float shape_height[4] = {1.3f, 1.0f, 1.0f, 1.0f};
// The envelope phase runs 0..2. Peaks stop just short of both ends because the envelope divides by
// the peak position and by 2 minus it.
constexpr float shape_peak[4] = {1.0f, 1.998f, 0.002f, 1.0f};

constexpr float diffusion_glide_coefficient = 0.9332334f;
// The fade halves in about 1,386 blocks, which brings the feedback in gradually.
constexpr float fade_per_block = 0.9995f;
constexpr float diffuser_gain = 0.625f;
constexpr int32_t diffuser_write[4] = {0, 127, 308, 578};
// The ring index falls by one a sample, so each stage's delay is its read offset minus its write
// offset: 125, 179, 268 and 443 samples. The stretches do not overlap, which is what lets the
// stages share one ring.
constexpr int32_t diffuser_read[4] = {125, 306, 576, 1021};

// Between two shape points: the last tenth of each stretch holds the next point.
inline float shape_point(const float* points, int j, float f)
{
    return f >= 0.9090909f ? points[j + 1] : points[j] + (points[j + 1] - points[j]) * 1.1f * f;
}

// Estimates the root from the float's bits, then refines it with one Newton step. The argument
// must be positive; the caller passes values above 1.
inline float fast_inverse_sqrt(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    return y * (1.5f - 0.5f * x * y * y);
}

inline int64_t wrap(int64_t i, int64_t n)
{
    // The remainder takes the sign of the dividend, so a negative index needs n added.
    const int64_t r = i % n;
    return r < 0 ? r + n : r;
}

} // namespace

constexpr synth_table_t<float, 130> synth_dsp_grain_size = make_sizes();

synth_dsp_fx_granular_processor::synth_dsp_fx_granular_processor()
{
    for (grain_t& g : grains)
        g.env_phase = 2.0f;
}

// Splits one block into the diffuser followed by the ring and its guard, and clears it so that
// early grains read silence. The block is borrowed and must hold the sum of the three sizes in
// floats.
void synth_dsp_fx_granular_processor::attach_memory(void* work_memory)
{
    diffuser = static_cast<float*>(work_memory);
    ring = diffuser + diffuser_size;
    std::memset(diffuser, 0, sizeof(float) * (diffuser_size + ring_length + ring_guard));
}

void synth_dsp_fx_granular_processor::process(synth_dsp_fx_ctx_t* ctx)
{
    const float shape_value = synth_dsp_fx_unipolar(ctx, shape);
    shape_glide = synth_dsp_glide(shape_glide, shape_value, synth_dsp_fx_glide_block);
    diffusion_glide =
        synth_dsp_glide(diffusion_glide, synth_dsp_fx_unipolar(ctx, diffusion), diffusion_glide_coefficient);

    float* bus = synth_dsp_fx_bus(ctx);
    float* out = ctx->scratch_a;
    synth_dsp_fx_send(bus, out, &send_glide, synth_dsp_fx_unipolar(ctx, send));

    // Feedback: the last output through a 20..120 Hz high-pass.
    const float fb = synth_dsp_fx_unipolar(ctx, feedback);
    // Cutoff as a fraction of 48 kHz: 20 Hz at no feedback, 120 Hz at full. The polynomial below
    // approximates tan(pi c).
    const float c = 0.0020833332f * fb * fb + 0.00041666668f;
    filter_g = (c * c * (55.787395f * c * c + 10.108047f) + 3.1415927f) * c;
    filter_k = 1.0f;
    filter_d = 1.0f / ((filter_g + filter_k) * filter_g + 1.0f);
    for (float& x : last_output)
    {
        // A state-variable high-pass that rewrites last_output in place; it keeps a constant
        // offset from building up in the feedback loop.
        const float hp = (x - ((filter_k + filter_g) * filter_s1 + filter_s2)) * filter_d;
        const float b = filter_s1 + hp * filter_g;
        filter_s1 = b + hp * filter_g;
        filter_s2 += 2.0f * filter_g * b;
        x = hp;
    }
    feedback_fade *= fade_per_block;
    const float q = (1.0f - feedback_fade) * fb;

    // Recording, with the guard repeating the ring's first samples.
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float r = synth_clamp(synth_dsp_soft_clip(last_output[i] * q + out[i]), -1.0f, 1.0f);
        ring[write] = r;
        if (write < ring_guard)
            ring[length + write] = r;
        if (++write >= length)
            write = 0;
    }

    // Spawning.
    const float dens = synth_dsp_fx_unipolar(ctx, density);
    // The wanted overlap, up to 16 grains. Density 0.5 asks for 2, so with an average size of
    // 4,096 a grain starts every 2,048 samples.
    const float target_count = 16.0f * dens * dens * dens;
    const float spacing = target_count > 0.0f ? size_avg / target_count : 3.4e38f;
    const float semitones = 12.0f * synth_dsp_fx_bipolar(ctx, pitch);
    const float ratio = synth_dsp_semitone_ratio(semitones + 128.0f);
    const float size_byte = synth_dsp_fx_param(ctx, size);
    float z = synth_lerp(synth_dsp_grain_size, size_byte < 127.0f ? size_byte : 128.0f);
    // A grain pitched up covers z x ratio ring samples; this holds that to a quarter of the ring,
    // leaving room for the position range.
    if (ratio > 1.0f)
        z = std::min(z, float(length) * 0.25f / ratio);
    // Below any random draw, so regular mode spawns by spacing alone.
    float chance = -1.0f;
    if (ctx->params[random] != 0)
    {
        chance = target_count / size_avg;
        // Far below zero at the start of a block, so the first random grain comes from chance and
        // not from spacing.
        since_spawn = -1000.0f;
    }
    const bool reversed = ctx->params[reverse] != 0;
    const float pos = synth_dsp_fx_unipolar(ctx, position);
    // Envelope of the grains started now. The shape points run out at shape 1:
    // the last stretch ends on the last point.
    const float shape3 = 3.0f * shape_glide;
    const int j = std::min(int(shape3), 2);
    const float f = shape3 - float(j);
    const float height = shape_point(shape_height, j, f);
    // A height of 1.3 gives a gain near 1,190, which the clip at 1 turns into an almost square
    // envelope; 1.0 leaves the slopes as they are.
    float peak_gain = 1.0f;
    for (int k = 0; k < 27; ++k)
        peak_gain *= height;
    const float peak_pos = shape_point(shape_peak, j, f);

    // Built once a block, so a slot freed during rendering is reused from the next block on.
    int free_count = 0;
    for (int g = 0; g < grain_slots; ++g)
        if (!grains[g].active)
            free_list[free_count++] = g;
    for (int k = 0; k < synth_block_size; ++k)
    {
        since_spawn += 1.0f;
        const float u = synth_random_unipolar(synth_random());
        if (free_count == 0 || !((u < chance && active_avg < target_count) || spacing <= since_spawn))
            continue;
        grain_t& g = grains[free_list[--free_count]];
        g.delay = k;
        g.size = int32_t(z) & ~1;
        g.env_phase = 0.0f;
        g.env_increment = 2.0f / float(g.size);
        const int32_t step = int32_t(ratio * 65536.0f);
        g.increment = reversed ? -step : step;
        // A reversed grain starts at the far end and steps back over the stretch a forward one
        // would read.
        g.phase = reversed ? int64_t(g.size) * step : 0;
        // Position 0 starts just far enough back for a forward grain not to
        // reach the write point, 1 as far back as the ring allows.
        const int64_t back = int64_t((float(length) - (z + z * ratio)) * pos + z * ratio);
        // The write index is already a whole block ahead; adding k - synth_block_size returns it
        // to where it stood at sample k.
        g.start = int32_t(wrap(int64_t(write) + length - back + k - synth_block_size, length));
        g.peak_gain = peak_gain;
        g.peak_pos = peak_pos;
        g.active = 1;
        size_avg += (z - size_avg) * 0.1f;
        since_spawn = 0.0f;
    }
    // Counted before rendering, so grains that end in this block still weigh in the normalisation.
    int sounding = 0;
    for (const grain_t& g : grains)
        sounding += g.active;

    // Rendering.
    std::memset(out, 0, sizeof(float) * synth_block_size);
    for (grain_t& g : grains)
    {
        if (!g.active)
            continue;
        for (int i = g.delay; i < synth_block_size; ++i)
        {
            const float e = g.env_phase <= g.peak_pos
                                ? std::min(1.0f, g.peak_gain * g.env_phase / g.peak_pos)
                                : std::min(1.0f, (2.0f - g.env_phase) * g.peak_gain / (2.0f - g.peak_pos));
            envelope_scratch[i] = e;
            g.env_phase += g.env_increment;
            // The sample that reaches the end adds nothing, and its slot is released.
            if (g.env_phase >= 2.0f)
            {
                g.active = 0;
                break;
            }
            // Every read stays inside the ring (the guard serves p + 1).
            const int64_t p = wrap(int64_t(g.start) + (g.phase >> 16), length);
            const float frac = float(g.phase & 0xFFFF) * (1.0f / 65536.0f);
            // Squaring bends the slopes: halfway up a triangle e is 0.5 and the gain 0.25.
            out[i] += e * e * (ring[p] + (ring[p + 1] - ring[p]) * frac);
            g.phase += g.increment;
        }
        // The start offset belongs to the grain's first block alone.
        g.delay = 0;
    }

    // Normalisation to the number of sounding grains.
    const float n = float(sounding);
    // Rises are followed faster than falls, so the level drops promptly when grains pile up: from
    // 0 to 4 grains the average reaches 3.6 in one block, from 4 to 0 it falls to 3.2.
    active_avg += (n - active_avg) * (n > active_avg ? 0.9f : 0.2f);
    // Starts from 1 at an average of 2, without a jump; an average of 5 gives about 0.5.
    const float o = active_avg <= 2.0f ? 1.0f : fast_inverse_sqrt(active_avg - 1.0f);
    const float target_gain = (std::min(2.0f * shape_glide, 1.0f) * dens + 1.0f) * o;
    for (int i = 0; i < synth_block_size; ++i)
    {
        gain += (target_gain - gain) * 0.01f;
        out[i] *= gain;
    }

    // Diffuser: four all-passes sharing one ring.
    for (int i = 0; i < synth_block_size; ++i)
    {
        diffuser_index = diffuser_index == 0 ? diffuser_size - 1 : diffuser_index - 1;
        const float x = out[i];
        float chain = x;
        for (int s = 0; s < 4; ++s)
        {
            // Each stage reads its delayed value before writing the new one, and passes its output
            // on as the next stage's input.
            const float d = diffuser[(diffuser_index + diffuser_read[s]) & (diffuser_size - 1)];
            const float v = diffuser_gain * d + chain;
            diffuser[(diffuser_index + diffuser_write[s]) & (diffuser_size - 1)] = v;
            chain = d - diffuser_gain * v;
        }
        out[i] = synth_dsp_soft_clip(x + (chain - x) * diffusion_glide);
        // Stored before the dry/wet blend, so the feedback carries no dry signal.
        last_output[i] = out[i];
    }

    synth_dsp_fx_dry_wet(bus, out, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}
