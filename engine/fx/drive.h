// Drive, fold and cross-fade effects: a plain gain, an equal-power blend of
// the other bus into this one, the overdrive, and the two-input kinds that
// drive both buses before combining them (cross-fade, fold, ring modulation),
// with the equal-power blend and the fold curve they use.
#pragma once

#include "engine/fx/delay_fir.h"
#include "engine/fx/fx_common.h"
#include "engine/fx/soft_clip.h"

struct synth_dsp_crossfade_t
{
    float other; // weight of the other bus
    float self;  // weight of this bus
};

// Equal-power weights of a unipolar blend position: the squares always sum
// to 1/2, so the blend sits 3 dB below unity everywhere.
synth_dsp_crossfade_t synth_dsp_crossfade_gains(float x);

// 256 entries of each weight and four zero guards.
struct synth_dsp_crossfade_table_t
{
    float other[260];
    float self[260];
};
extern const synth_dsp_crossfade_table_t synth_dsp_crossfade_table;

// The cross-folder's curve at positions -2048..+2048 (entry = position +
// 2048), with a guard entry repeating the last one.
constexpr int synth_dsp_fold_curve_half = 2048;
struct synth_dsp_fold_curve_t
{
    int16_t v[2 * synth_dsp_fold_curve_half + 2];
};
extern const synth_dsp_fold_curve_t synth_dsp_fold_curve;

// Drives one input: drive and make-up glide per processed sample towards the
// block's factors, and the sample passes the soft clipper between them.
struct synth_dsp_drive_glides_t
{
    float drive;
    float makeup;

    float step(float x, const synth_dsp_drive_gain_t& target)
    {
        drive = synth_dsp_glide(drive, target.drive, synth_dsp_fx_glide_sample);
        makeup = synth_dsp_glide(makeup, target.makeup, synth_dsp_fx_glide_sample);
        return makeup * synth_dsp_soft_clip(drive * x);
    }
};

// What every two-input drive kind holds first: the filters that up-sample
// this bus and the other bus and decimate the combined result, the drive
// glides of this bus and of the other bus, and the dry/wet glide.
struct synth_dsp_two_input_drive_t
{
    synth_dsp_oversampling_t<2> oversampling;
    synth_dsp_drive_glides_t self;
    synth_dsp_drive_glides_t other;
    float dry_wet;

    // One block: both buses are driven by byte `Param::gain` (this bus) and
    // the byte after it (the other bus), `combine(a, b)` runs once per
    // processed sample at the factor of byte `Param::oversampling`, and the
    // result is blended into this bus by the per-sample dry/wet glide towards
    // the unipolar byte `Param::dry_wet`. The other bus is only read.
    template <class Param, class Combine>
    void process(synth_dsp_fx_ctx_t* ctx, Combine&& combine)
    {
        float* const bus = synth_dsp_fx_bus(ctx);
        const synth_dsp_drive_gain_t a = synth_dsp_drive_gain_curve(synth_dsp_fx_unipolar(ctx, Param::gain));
        const synth_dsp_drive_gain_t b = synth_dsp_drive_gain_curve(synth_dsp_fx_unipolar(ctx, Param::gain + 1));
        const float* const in[2] = {bus, synth_dsp_fx_other_bus(ctx)};
        synth_dsp_oversampled(&oversampling, ctx->params[Param::oversampling], in, ctx->scratch_a, [&](const float* x) {
            const float driven_self = self.step(x[0], a);
            const float driven_other = other.step(x[1], b);
            return combine(driven_self, driven_other);
        });
        synth_dsp_fx_dry_wet(bus, ctx->scratch_a, &dry_wet, synth_dsp_fx_unipolar(ctx, Param::dry_wet));
    }

    // The same for a kind whose maths follow one control of its own: the
    // control glides per processed sample towards `target` before
    // `combine(a, b, control)` reads it.
    template <class Param, class Combine>
    void process(synth_dsp_fx_ctx_t* ctx, float* control, float target, Combine&& combine)
    {
        process<Param>(ctx, [&](float a, float b) {
            *control = synth_dsp_glide(*control, target, synth_dsp_fx_glide_sample);
            return combine(a, b, *control);
        });
    }
};

// The bytes of the two-input kinds that follow one control: dry/wet, the two
// gains, the control, the oversampling factor.
struct synth_dsp_two_input_bytes
{
    static constexpr int dry_wet = 2;
    static constexpr int gain = 3; // gain2 follows
    static constexpr int control = 5;
    static constexpr int oversampling = 6;
};

// ---- Kinds -----------------------------------------------------------------

class synth_dsp_fx_vca final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int level = 2;
    };
    float level = 0.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
};

class synth_dsp_fx_crossfader final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int mix = 2;
    };
    float other = 0.0f;
    float self = 1.0f; // a new cross-fader starts with this bus at full weight

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
};

class synth_dsp_fx_crossfader_drive final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int gain = 2; // gain2 follows
        static constexpr int dry_wet = 4;
        static constexpr int mix = 5;
        static constexpr int oversampling = 6;
    };
    synth_dsp_two_input_drive_t drive {};
    float other = 0.0f;
    float self = 1.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, drive.dry_wet)
};

class synth_dsp_fx_drive final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int dry_wet = 2;
        static constexpr int drive = 3;
        static constexpr int oversampling = 4;
    };
    synth_dsp_oversampling_t<1> oversampling {};
    float drive = 0.0f; // block-smoothed drive amount
    float level = 0.0f; // output level, fading in from 0
    float dry_wet = 0.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

class synth_dsp_fx_crossfolder final : public synth_dsp_fx
{
public:
    struct param : synth_dsp_two_input_bytes
    {
        static constexpr int fold = control;
    };
    synth_dsp_two_input_drive_t drive {};
    float fold = 0.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, drive.dry_wet)
};

class synth_dsp_fx_ringmod final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int dry_wet = 2;
        static constexpr int gain = 3; // gain2 follows
        static constexpr int boost = 5;
        static constexpr int analog = 6;
        static constexpr int oversampling = 7;
    };
    synth_dsp_two_input_drive_t drive {};
    float boost = 0.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, drive.dry_wet)
};

SYNTH_DSP_FITS(synth_dsp_fx_vca, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_crossfader, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_crossfader_drive, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_drive, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_crossfolder, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_ringmod, synth_fx_slot_memory);
