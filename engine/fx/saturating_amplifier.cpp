/*
 * Fades the bus in, drives it through the clipper in a scratch buffer, then blends it with the
 * still untouched bus.
 */
#include "engine/fx/saturating_amplifier.h"

void synth_dsp_fx_saturating_amplifier::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    float* const wet = ctx->scratch_a;
    // The fade runs once per amplifier: nothing here lowers `ramp` again after it nears 1.
    for (int i = 0; i < synth_block_size; ++i)
    {
        ramp = synth_dsp_glide(ramp, 1.0f, synth_dsp_fx_glide_sample);
        wet[i] = bus[i] * ramp;
    }
    const synth_dsp_drive_gain_t gains = synth_dsp_drive_gain_curve(synth_dsp_fx_unipolar(ctx, param::gain));
    const float* const in[1] = {wet};
    synth_dsp_oversampled(&oversampling, ctx->params[param::oversampling], in, wet,
                          [&](const float* x) { return drive.step(x[0], gains); });
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}
