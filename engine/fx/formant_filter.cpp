#include "engine/fx/formant_filter.h"

namespace {

// The states saturate; products go through 64 bits, since a coefficient
// (up to 25,078) times a state difference (up to 3 x 32,767) leaves 32 bits.
inline int16_t saturate(int64_t v)
{
    return int16_t(v < -32767 ? -32767 : (v > 32767 ? 32767 : v));
}

} // namespace

void synth_dsp_fx_formant_filter::process(synth_dsp_fx_ctx_t* ctx)
{
    vowel_glide = synth_dsp_glide(vowel_glide, synth_dsp_fx_unipolar(ctx, vowel), synth_dsp_fx_glide_block);
    age_glide = synth_dsp_glide(age_glide, synth_dsp_fx_unipolar(ctx, age), synth_dsp_fx_glide_block);
    int16_t lookup[2 * formants];
    synth_dsp_formant_lookup(lookup, vowel_glide, age_glide);
    for (int k = 0; k < formants; ++k)
    {
        amplitude[k] = lookup[k];
        coefficient[k] = lookup[formants + k];
    }

    float* bus = synth_dsp_fx_bus(ctx);
    float* wet = ctx->scratch_a;
    synth_dsp_fx_send(bus, wet, &send_glide, synth_dsp_fx_unipolar(ctx, send));

    for (int i = 0; i < synth_block_size; ++i)
    {
        const int64_t x = synth_dsp_fx_q15_wrapped(wet[i]);
        int32_t sum = 0;
        for (int k = 0; k < formants; ++k)
        {
            const int64_t f = coefficient[k];
            resonator_t& r = resonator[k];
            r.low_pass = saturate(r.low_pass + ((f * r.band_pass) >> 15));
            r.band_pass = saturate(r.band_pass + ((f * (x - r.low_pass - (r.band_pass >> 6))) >> 15));
            sum += (int32_t(amplitude[k]) * r.band_pass) >> 15;
        }
        // The sum wraps around in 16 bits before the soft clip.
        wet[i] = synth_dsp_soft_clip(float(int16_t(uint16_t(uint32_t(sum)))) * (1.0f / 32767.0f));
    }

    synth_dsp_fx_dry_wet(bus, wet, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}
