/*
 * Both effects hand the shared two-input drive a target and a function of the two driven samples.
 * `op` carries the glided control from block to block.
 */
#include "engine/fx/cross_modulation.h"

#include <cmath>

void synth_dsp_fx_xormod::process(synth_dsp_fx_ctx_t* ctx)
{
    const float v = synth_dsp_fx_unipolar(ctx, param::bits);
    // 0 at 0 and at 0.75 (the plain sum), 1 at the top (the XOR alone).
    drive.process<param>(ctx, &op, (4.0f * v - 3.0f) * v, [](float a, float b, float share) {
        const float sum = 0.7f * (a + b);
        const int32_t bits = synth_dsp_xor_bits(a) ^ synth_dsp_xor_bits(b);
        // Scales the 15-bit result by 1/32767, back to 0..1.
        const float x = float(bits) * 0.00003051851f;
        // Between the two zeros the share is negative, -0.5625 at v = 0.375, which pushes the
        // result past the sum, away from the XOR.
        return sum + (x - sum) * share;
    });
}

void synth_dsp_fx_cmpmod::process(synth_dsp_fx_ctx_t* ctx)
{
    const float target = synth_dsp_fx_unipolar(ctx, param::comparison_operator);
    drive.process<param>(ctx, &op, target, [](float a, float b, float position) {
        const float ma = std::fabs(a), mb = std::fabs(b);
        const float v[4] = {a < b ? a : b, ma > mb ? ma : mb, ma < mb ? mb : -ma, ma > 0.05f ? ma : mb};
        // The glide stays within 0..1, so s stays below 3.
        const float s = 2.995f * position;
        // i is at most 2, so v[i + 1] stays inside the four entries.
        const int i = int(s);
        return v[i] + (v[i + 1] - v[i]) * (s - float(i));
    });
}
