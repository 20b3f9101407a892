/*
 * Reduces the resolution and sample rate of a bus, one block at a time. Samples are faded in,
 * clamped to -1..1, fed to two sample-and-hold stages and blended, then quantised at two
 * neighbouring depths and blended again before the dry/wet mix. Held samples and counters carry
 * over between blocks, so a hold may span a block boundary.
 */
#include "engine/fx/bitcrusher.h"

namespace {

constexpr uint32_t half_code = 0x80000000u; // the code of 0
constexpr double code_scale = 2147483648.0; // 2^31

// One sample-and-hold stage: holds each taken sample for reload + 1 samples.
inline float hold(float x, float& held, uint64_t& counter, uint64_t reload)
{
    if (counter != 0)
    {
        --counter;
        return held;
    }
    held = x;
    counter = reload;
    return x;
}

inline uint32_t code_of(float s)
{
    // 1.0 maps to 2^32, one past the largest code, so the top has to saturate before the
    // conversion; a NaN fails both tests and gives code 0.
    const double q = double(s) * code_scale + code_scale;
    return q >= 4294967295.0 ? 0xFFFFFFFFu : (q > 0.0 ? uint32_t(q) : 0u);
}

inline uint32_t top_bits(uint32_t q, int bits)
{
    return q & (0xFFFFFFFFu << (32 - bits));
}

} // namespace

uint32_t synth_dsp_bitcrusher_code(float x, int bits)
{
    const uint32_t q = code_of(x);
    if (bits > 1)
        return top_bits(q, bits);
    // One bit: full scale either way, and the codes of 0 (and the one just
    // below it) sit in the middle.
    if (q < half_code - 1)
        return 0u;
    if (q <= half_code)
        return half_code - 1;
    return 0xFFFFFFFFu;
}

void synth_dsp_fx_bitcrusher::process(synth_dsp_fx_ctx_t* ctx)
{
    depth_glide = synth_dsp_glide(depth_glide, synth_dsp_fx_unipolar(ctx, depth), synth_dsp_fx_glide_block);
    reduction_glide = synth_dsp_glide(reduction_glide, synth_dsp_fx_unipolar(ctx, reduction), synth_dsp_fx_glide_block);

    float* bus = synth_dsp_fx_bus(ctx);
    float* wet = ctx->scratch_a;
    // A newly chosen bitcrusher fades its input in over about 100 ms.
    for (int i = 0; i < synth_block_size; ++i)
    {
        input_fade = input_fade * synth_dsp_fx_glide_sample + 0.0014385581f;
        wet[i] = bus[i] * input_fade;
    }

    // A glided depth of 0.5 gives o = 8.5, so t = 8 and u = 9 bits are mixed half and half. At 16
    // bits t and u are equal and the fraction is 0.
    const float o = 16.0f - 15.0f * depth_glide;
    const int t = o >= 16.0f ? 16 : (o > 1.0f ? int(o) : 1);
    const int u = t + 1 > 16 ? 16 : t + 1;
    const float depth_fraction = o - float(t);

    // A reduction of 0.5 gives w = 24.5 and n = 24: reloads of 23 and 24 hold 24 and 25 samples,
    // mixed equally.
    const float w = 47.0f * reduction_glide + 1.0f;
    const int n = w >= 48.0f ? 48 : (w > 1.0f ? int(w) : 1);
    const float hold_fraction = w - float(n);
    const uint64_t reload_first = uint64_t(n - 1);
    const uint64_t reload_second = uint64_t(n < 46 ? n : 46);

    for (int i = 0; i < synth_block_size; ++i)
    {
        const float in = wet[i];
        const float x = in >= -1.0f ? (in <= 1.0f ? in : 1.0f) : (in < -1.0f ? -1.0f : 0.0f); // NaN: 0
        const float first = hold(x, held_first, counter_first, reload_first);
        const float second = hold(x, held_second, counter_second, reload_second);
        const float s = first + (second - first) * hold_fraction;

        const double qt = synth_dsp_bitcrusher_code(s, t);
        // u is at least 2, so the one-bit case can't arise here. With t = 1, qu may lie below qt,
        // which is why the difference is taken in double.
        const double qu = top_bits(code_of(s), u);
        const double out = (qt / code_scale - 1.0) + (qu - qt) / code_scale * double(depth_fraction);
        wet[i] = float(out < -1.0 ? -1.0 : (out > 1.0 ? 1.0 : out));
    }

    synth_dsp_fx_dry_wet(bus, wet, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}
