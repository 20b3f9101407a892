#include "engine/osc/osc_frame.h"

#include "engine/osc/osc_tables.h"

float synth_osc_note(const synth_dsp_osc_ctx_t* ctx)
{
    const float semitone = synth_osc_param(ctx, synth_osc_byte_semitone);
    const float fine = synth_bipolar(synth_osc_param(ctx, synth_osc_byte_fine));
    return ctx->pitch_sources[synth_osc_pitch_source(ctx)] - 64.0f + semitone + fine;
}

float synth_osc_increment(float note)
{
    // Written so that a NaN from a broken pitch source lands on the low end
    // instead of reaching the integer conversion.
    if (!(note >= 1.0f))
        note = 1.0f;
    else if (note > 127.0f)
        note = 127.0f;
    const int whole = int(note);
    int fine_index = int((note - float(whole)) * 256.0f);
    if (fine_index > 255)
        fine_index = 255;
    return pitch_increment_coarse[whole] * pitch_increment_fine[fine_index];
}

float synth_osc_target_increment(const synth_dsp_osc_ctx_t* ctx)
{
    return synth_osc_increment(synth_osc_note(ctx));
}
