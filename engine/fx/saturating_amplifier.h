// The saturating amplifier: one bus driven into the soft clipper by the
// drive and make-up factors of its `gain`, optionally oversampled, blended
// with the dry bus.
#pragma once

#include "engine/fx/drive.h"

class synth_dsp_fx_saturating_amplifier final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int dry_wet = 2;
        static constexpr int gain = 3;
        static constexpr int oversampling = 4;
    };
    synth_dsp_oversampling_t<1> oversampling {};
    synth_dsp_drive_glides_t drive {};
    float ramp = 0.0f; // fades a new amplifier's input in
    float dry_wet = 0.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

SYNTH_DSP_FITS(synth_dsp_fx_saturating_amplifier, synth_fx_slot_memory);
