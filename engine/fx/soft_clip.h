// The engine's rational soft clipper and the drive curve behind every `gain`
// value: helpers shared by the drive effects, the dynamics, the resonators and
// the physical-model oscillators.
#pragma once

#include "engine/dsp_common.h"

// x (x^2 + 27) / (9 x^2 + 27) inside -3..3, where it reaches +-1 with zero
// slope, and +-1 beyond; NaN gives -1. Never beyond +-1.
inline float synth_dsp_soft_clip(float x)
{
    if (!(x > -3.0f))
        return -1.0f;
    if (x > 3.0f)
        return 1.0f;
    const float x2 = x * x;
    const float y = x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    // Rounding can carry the curve an ulp past +-1 just inside 3.
    return y > 1.0f ? 1.0f : (y < -1.0f ? -1.0f : y);
}

// The same curve without branches, for whole-block loops that vectorise: the
// rational part is formed for every input and the ends are chosen after.
inline float synth_dsp_soft_clip_vector(float x)
{
    const float x2 = x * x;
    const float y = x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    const float inside = synth_select(y > 1.0f, 1.0f, synth_select(y < -1.0f, -1.0f, y));
    return synth_select(x > -3.0f, synth_select(x > 3.0f, 1.0f, inside), -1.0f);
}

struct synth_dsp_drive_gain_t
{
    float drive;
    float makeup;
};

// The drive factor and the make-up factor of a unipolar gain g: (0, 3.1395)
// below 0, (24, 1) from 1 on, linear between the 64 tabled points in between
// (position 62 g: the last interval is only reached at g = 1).
synth_dsp_drive_gain_t synth_dsp_drive_gain_curve(float g);

extern const float synth_dsp_drive_table[64];
extern const float synth_dsp_makeup_table[64];
