// Resonant filters on one bus: a two-pole state-variable filter with four
// responses and a four-pole ladder with eleven. Both are zero-delay-feedback
// designs with the soft clipper inside the loop, so full resonance rings at a
// bounded level; cutoff and resonance move linearly across each block.
#pragma once

#include "engine/fx/fx_common.h"

// The normalised cutoff (3 x the per-sample phase increment of the cutoff
// note, so the corner sits at 1.5 times that note's frequency) from the
// cutoff and key-follow parameter bytes and the context's controller pitch.
float synth_dsp_filter_cutoff(uint8_t cutoff_byte, uint8_t keyfollow_byte, const synth_dsp_fx_ctx_t* ctx);

// tan(cutoff x pi / 2) by a rational polynomial (cutoff 0..1).
float synth_dsp_filter_warp(float cutoff);

// Parameter bytes of both filter kinds.
struct synth_dsp_filter_param
{
    static constexpr int dry_wet = 2;
    static constexpr int mode = 3;
    static constexpr int cutoff = 4;
    static constexpr int resonance = 5;
    static constexpr int keyfollow = 6;
};

// A filter's memory that silence has brought this low holds no trace of
// sound: rounding, and denormals flushed, would keep it cycling in its last
// bits for ever, so silence drops it and the filter comes to rest.
inline bool synth_dsp_filter_faint(float x)
{
    return std::fabs(x) < 1e-20f;
}

class synth_dsp_fx_filter_svf final : public synth_dsp_fx
{
public:
    using param = synth_dsp_filter_param;
    float s1 = 0.0f, s2 = 0.0f;
    float prev_cutoff = 0.0f, prev_resonance = 0.0f;
    float cutoff_smoothed = 0.0f;
    float dry_wet_smoothed = 0.0f;
    float clip_loss = 0.0f; // what the clipper took off s1, not yet handed back

    // Every memory is 0: a silent block leaves it so and comes out silent.
    bool still() const { return s1 == 0.0f && s2 == 0.0f && clip_loss == 0.0f; }
    void settle_if_faint()
    {
        if (synth_dsp_filter_faint(s1) && synth_dsp_filter_faint(s2) && synth_dsp_filter_faint(clip_loss))
            s1 = s2 = clip_loss = 0.0f;
    }

    // Responses by mode byte; others play the first.
    static constexpr int mode_count = 4;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet_smoothed)
};

class synth_dsp_fx_filter_ladder final : public synth_dsp_fx
{
public:
    using param = synth_dsp_filter_param;
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    float u = 0.0f; // the saturated input of the last sample
    float prev_cutoff = 0.0f, prev_resonance = 0.0f;
    float cutoff_smoothed = 0.0f;
    float dry_wet_smoothed = 0.0f;

    // Every stage and the last input are 0: a silent block leaves them so
    // and comes out silent.
    bool still() const { return s1 == 0.0f && s2 == 0.0f && s3 == 0.0f && s4 == 0.0f && u == 0.0f; }
    void settle_if_faint()
    {
        if (synth_dsp_filter_faint(s1) && synth_dsp_filter_faint(s2) && synth_dsp_filter_faint(s3) &&
            synth_dsp_filter_faint(s4) && synth_dsp_filter_faint(u))
            s1 = s2 = s3 = s4 = u = 0.0f;
    }

    static constexpr int mode_count = 11;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet_smoothed)
};

SYNTH_DSP_FITS(synth_dsp_fx_filter_svf, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_filter_ladder, synth_fx_slot_memory);
