/*
 * Builds five lookup tables at compile time, each filled by its own constexpr function and
 * exported as a constant object. Two hold pitch ratios in whole and 1/256 semitone steps, whose
 * product covers any pitch between; the others are an exponential, an arctangent curve and a curve
 * fitted through a few rows. The assertions at the end stop the build if a fixed point of a table
 * moves.
 */
#include "engine/cores/core_tables.h"

#include "common/const_math.h"

namespace {

namespace cm = synth_const_math;

// Entry 128 is no shift: entry 140 is an octave up, 2.0, and entry 116 an octave down, 0.5.
constexpr synth_table_t<float, 256> make_ratio_high()
{
    synth_table_t<float, 256> t{};
    for (int i = 0; i < 256; ++i)
        t.v[i] = float(cm::exp2((i - 128) / 12.0));
    return t;
}

constexpr synth_table_t<float, 256> make_ratio_low()
{
    synth_table_t<float, 256> t{};
    // 3072 is 12 * 256, so the table stops one step short of a semitone; the next step is entry 0
    // with the high index raised by one.
    for (int i = 0; i < 256; ++i)
        t.v[i] = float(cm::exp2(i / 3072.0));
    return t;
}

constexpr synth_table_t<float, 258> make_four_decades()
{
    synth_table_t<float, 258> t{};
    for (int i = 0; i <= 256; ++i)
        t.v[i] = float(cm::exp2(4.0 * i / 256.0 * cm::log2_10));
    // Lets a lookup that interpolates from entry 256 read its upper neighbour inside the array.
    t.v[257] = t.v[256];
    return t;
}

constexpr synth_table_t<float, 258> make_damping_shift()
{
    synth_table_t<float, 258> t{};
    // The argument runs from 1 downwards, so the result falls from 0.25 towards 0: entry 12 is
    // atan(0.5) / pi, about 0.1476.
    for (int i = 0; i <= 256; ++i)
        t.v[i] = float(cm::atan(cm::exp2(-i / 12.0)) / cm::pi);
    t.v[257] = t.v[256];
    return t;
}

// The stiffness curve is known only at these rows (the first segment is the
// straight line -1/16 + i/1024). Between rows a monotone piecewise cubic
// (Fritsch-Butland slopes) keeps it smooth without overshooting a row.
constexpr int stiffness_rows = 11;
// Positions must rise strictly, since secant divides by their gaps, and must end at 256, which
// bounds the row search in make_stiffness.
constexpr double stiffness_x[stiffness_rows] = {0, 64, 96, 128, 160, 192, 224, 240, 250, 255, 256};
constexpr double stiffness_y[stiffness_rows] = {-0.0625, 0.0, 0.0078, 0.0366, 0.1119, 0.3090,
                                                 0.8246, 1.0480, 1.6337, 2.0, 2.0};

constexpr double secant(int k)
{
    return (stiffness_y[k + 1] - stiffness_y[k]) / (stiffness_x[k + 1] - stiffness_x[k]);
}

constexpr double stiffness_slope(int k)
{
    if (k == 0)
        return secant(0);
    if (k == stiffness_rows - 1)
        return 0.0; // flat at the top
    const double left = secant(k - 1), right = secant(k);
    // A flat or turning neighbour forces a level slope, which also keeps zero out of the divisions
    // below. Row 255 is such a case: the curve stays at 2.0 to the end.
    if (left * right <= 0.0)
        return 0.0;
    const double hl = stiffness_x[k] - stiffness_x[k - 1], hr = stiffness_x[k + 1] - stiffness_x[k];
    const double wl = 2.0 * hr + hl, wr = hr + 2.0 * hl;
    // A weighted harmonic mean leans towards the gentler side: at row 96 the secants 0.00024 and
    // 0.0009 give about 0.00038.
    return (wl + wr) / (wl / left + wr / right);
}

constexpr synth_table_t<float, 258> make_stiffness()
{
    synth_table_t<float, 258> t{};
    for (int i = 0; i <= 64; ++i)
        t.v[i] = float(-0.0625 + i / 1024.0);
    int k = 1;
    for (int i = 65; i <= 256; ++i)
    {
        // A row belongs to the segment it ends, so i = 96 keeps k = 1 with s = 1 and yields
        // 0.0078.
        while (i > stiffness_x[k + 1])
            ++k;
        const double h = stiffness_x[k + 1] - stiffness_x[k];
        const double s = (i - stiffness_x[k]) / h;
        const double s2 = s * s, s3 = s2 * s;
        t.v[i] = float((2 * s3 - 3 * s2 + 1) * stiffness_y[k] + (s3 - 2 * s2 + s) * h * stiffness_slope(k) +
                       (-2 * s3 + 3 * s2) * stiffness_y[k + 1] + (s3 - s2) * h * stiffness_slope(k + 1));
    }
    t.v[257] = t.v[256];
    return t;
}

} // namespace

constexpr synth_table_t<float, 256> synth_dsp_semitone_ratio_high = make_ratio_high();
constexpr synth_table_t<float, 256> synth_dsp_semitone_ratio_low = make_ratio_low();
constexpr synth_table_t<float, 258> synth_dsp_four_decades = make_four_decades();
constexpr synth_table_t<float, 258> synth_dsp_resonator_stiffness = make_stiffness();
constexpr synth_table_t<float, 258> synth_dsp_damping_shift = make_damping_shift();

static_assert(synth_dsp_semitone_ratio_high.v[128] == 1.0f && synth_dsp_semitone_ratio_low.v[0] == 1.0f);
static_assert(synth_dsp_four_decades.v[0] == 1.0f && synth_dsp_four_decades.v[256] == 10000.0f);
static_assert(synth_dsp_damping_shift.v[0] == 0.25f);
static_assert(synth_dsp_resonator_stiffness.v[64] == 0.0f && synth_dsp_resonator_stiffness.v[256] == 2.0f);
