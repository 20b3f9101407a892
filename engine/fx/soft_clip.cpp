/*
 * Turns a unipolar gain into a drive factor and a make-up factor by linear interpolation in two
 * 64-entry tables. Both are read with the same index and fraction, so an edit to one table must
 * keep its entries aligned with the other.
 */
#include "engine/fx/soft_clip.h"

const float synth_dsp_drive_table[64] = {
    0.0f,     0.0079345f, 0.015857f, 0.023756f, 0.031618f, 0.039433f, 0.047189f, 0.054875f,
    0.062481f, 0.07f,     0.077426f, 0.084759f, 0.092001f, 0.099164f, 0.10627f,  0.11334f,
    0.12043f, 0.1276f,    0.13493f,  0.14252f,  0.15053f,  0.15912f,  0.16851f,  0.17896f,
    0.19078f, 0.20436f,   0.22014f,  0.23866f,  0.26054f,  0.28649f,  0.31736f,  0.35409f,
    0.3978f,  0.44972f,   0.51127f,  0.58406f,  0.66989f,  0.77078f,  0.88899f,  1.027f,
    1.1878f,  1.3742f,    1.5898f,   1.8385f,   2.1242f,   2.4517f,   2.8259f,   3.2522f,
    3.7368f,  4.286f,     4.907f,    5.6074f,   6.3955f,   7.2804f,   8.2717f,   9.3799f,
    10.616f,  11.993f,    13.523f,   15.221f,   17.101f,   19.179f,   21.473f,   24.0f};

// Not monotonic: the factor climbs from 3.1395 to a peak of 4.3517 at index 19, then falls to 1
// from index 51 on.
const float synth_dsp_makeup_table[64] = {
    3.1395f, 3.2323f, 3.3247f, 3.4163f, 3.5065f, 3.5948f, 3.6806f, 3.7633f, 3.8425f, 3.9177f, 3.9885f,
    4.0544f, 4.1151f, 4.1701f, 4.2191f, 4.2616f, 4.2969f, 4.3244f, 4.3431f, 4.3517f, 4.3487f, 4.3322f,
    4.2998f, 4.249f,  4.1772f, 4.0819f, 3.9611f, 3.8137f, 3.6399f, 3.4418f, 3.2232f, 2.9896f, 2.748f,
    2.5057f, 2.2701f, 2.0478f, 1.8439f, 1.6621f, 1.5047f, 1.3724f, 1.2646f, 1.1801f, 1.1165f, 1.071f,
    1.0404f, 1.0212f, 1.0102f, 1.0044f, 1.0017f, 1.0006f, 1.0002f, 1.0f,    1.0f,    1.0f,    1.0f,
    1.0f,    1.0f,    1.0f,    1.0f,    1.0f,    1.0f,    1.0f,    1.0f,    1.0f};

synth_dsp_drive_gain_t synth_dsp_drive_gain_curve(float g)
{
    // NaN takes the silent end rather than an index.
    if (!(g >= 0.0f))
        return {0.0f, 3.1395125f};
    if (g >= 1.0f)
        return {24.0f, 1.0f};
    // Here 0 <= g < 1, so i is at most 61 and i + 1 stays inside both tables. For g = 0.25, p =
    // 15.5, i = 15 and f = 0.5, which gives drive 0.116885 and make-up 4.27925.
    const float p = 62.0f * g;
    const int i = int(p);
    const float f = p - float(i);
    return {synth_dsp_drive_table[i] + (synth_dsp_drive_table[i + 1] - synth_dsp_drive_table[i]) * f,
            synth_dsp_makeup_table[i] + (synth_dsp_makeup_table[i + 1] - synth_dsp_makeup_table[i]) * f};
}
