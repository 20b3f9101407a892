/*
 * Filters a send-scaled copy of the bus. Settings glide once a block and fix the coefficients
 * before the sample loop; the filter states carry over from block to block.
 */
#include "engine/fx/simple_eq.h"

#include <cmath>

float synth_dsp_eq_one_pole_coefficient(float hz)
{
    // The floor is 1 Hz, where a NaN lands too; the ceiling is 2 pi x 7100 / 48000, below 1, so a
    // one-pole cannot overshoot its input.
    float fraction = hz * (1.0f / 48000.0f);
    fraction = fraction > 1.0f / 48000.0f ? fraction : 1.0f / 48000.0f;
    return fraction < 0.14791666f ? 6.2831853f * fraction : 0.9293878f;
}

void synth_dsp_fx_simple_eq::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    float* const wet = ctx->scratch_a;
    auto glide = [&](float& s, int index) {
        s = synth_dsp_glide(s, synth_dsp_fx_unipolar(ctx, index), synth_dsp_fx_glide_block);
    };
    glide(low_pass, param::low_pass);
    glide(high_pass, param::high_pass);
    glide(peak, param::peak);
    glide(peak_q, param::peak_q);
    glide(peak_gain, param::peak_gain);
    synth_dsp_fx_send(bus, wet, &send, synth_dsp_fx_unipolar(ctx, param::send));

    hp_coefficient = synth_dsp_eq_one_pole_coefficient(80.0f + 1200.0f * high_pass * high_pass);
    lp_coefficient = synth_dsp_eq_one_pole_coefficient(200.0f + 6400.0f * low_pass * low_pass);
    // 2 pi (80 + 6200 P^2) / 48000.
    band_frequency = 0.8115781f * peak * peak + 0.010471976f;
    const float G = peak_gain;
    // G = 0 gives a damping of 1.1, G = 1 about 0.027; the input gain falls with its root, from
    // 2.1 to 0.33, as the resonance sharpens.
    band_damping = (1.1f - 0.99f * G) * (23.76f * G + 1.0f) / (0.99f * G * (37.125f * G + 63.68f) + 1.0f);
    band_input_gain = 2.0f * std::sqrt(band_damping);

    const float f = band_frequency, q = band_damping, Q = peak_q;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float x = wet[i];
        band_low += f * band;
        band_high = band_input_gain * x - (q * band + band_low);
        band += f * band_high;
        // With Q at 0 the band stage adds nothing and x passes unchanged.
        const float y = x + Q * band;
        hp_state += (y - hp_state) * hp_coefficient;
        const float h = y - hp_state;
        lp_state += (h - lp_state) * lp_coefficient;
        wet[i] = lp_state;
    }
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}
