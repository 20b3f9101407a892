// The macro oscillators' shared tables, built by the compiler so that they
// are constant-initialised. Tables known only at a few rows are smooth fits
// through every row (macro_frame.h lists the rows).

#include "common/const_math.h"
#include "engine/fold_curve.h"
#include "engine/fx/fx_common.h"
#include "common/monotone_cubic.h"
#include "engine/osc/macro_frame.h"

#include <cstddef>

namespace {

namespace cm = synth_const_math;

// Hz of a note in 1/8 semitone above note 116.
constexpr double top_octave_hz(int eighths)
{
    return 440.0 * cm::exp2((116.0 + eighths / 8.0 - 69.0) / 12.0);
}

constexpr synth_table_t<uint32_t, 97> make_increments()
{
    synth_table_t<uint32_t, 97> t;
    for (int i = 0; i < 96; ++i)
        t.v[i] = uint32_t(cm::round(cm::scale2(1.0, 33) * top_octave_hz(i) / 48000.0));
    t.v[96] = 2 * t.v[0];
    return t;
}

constexpr synth_table_t<uint32_t, 97> make_delays()
{
    synth_table_t<uint32_t, 97> t;
    for (int i = 0; i < 96; ++i)
        t.v[i] = uint32_t(cm::round(cm::scale2(1.0, 27) * 48000.0 / top_octave_hz(i)));
    t.v[96] = t.v[0] / 2;
    return t;
}

constexpr synth_table_t<int16_t, 257> make_sine()
{
    synth_table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = int16_t(cm::round(127.0 - 32639.0 * cm::sin_turns(i + 64, 256)));
    return t;
}

constexpr synth_table_t<int16_t, 257> make_tanh()
{
    synth_table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = int16_t(cm::round(32766.0 * cm::tanh((i - 128) / 16.0)));
    return t;
}

constexpr synth_table_t<int16_t, 257> make_soft_curve()
{
    synth_table_t<int16_t, 257> t;
    const double top = cm::tanh(2.0);
    for (int i = 0; i < 256; ++i)
        t.v[i] = int16_t(cm::round(32766.0 * cm::tanh(2.0 * (i - 128) / 128.0) / top));
    t.v[256] = t.v[255];
    return t;
}

} // namespace

constexpr vemla_table_row_t vemla_fold_rows[10] = {{0, -32766},   {128, 0},     {129, 5129},  {136, 25802}, {144, 844},
                                                   {152, -18734}, {168, 23420}, {248, 32025}, {255, 32682}, {256, 32682}};
constexpr vemla_table_row_t vemla_sine_fold_rows[8] = {{0, -78},    {8, 31144},    {64, -32766},  {128, -78},
                                                       {129, 2327}, {192, 32610}, {255, 19915}, {256, 19915}};
constexpr vemla_table_row_t vemla_decay_rows[7] = {{0, 65534},   {1, 49213},   {8, 38086}, {16, 32893},
                                                   {64, 19373}, {128, 10639}, {256, 253}};

namespace {

template <size_t N>
constexpr int row_value(const vemla_table_row_t (&rows)[N], int index, int otherwise)
{
    for (const vemla_table_row_t& r : rows)
        if (r.index == index)
            return r.value;
    return otherwise;
}

// The fold curve is the LFO's fold curve at a quarter of its resolution: where
// both are known they agree, so the LFO's knots shape the stretches between
// the rows. Its top knot (1023) gives way to the rows at 255 and 256, and the
// lower half mirrors the upper one except for the row at 0.
constexpr synth_table_t<int16_t, 257> make_fold()
{
    using namespace synth_fold_curve;
    constexpr int upper = knot_count - 1 + 2; // the knots below 1023, then 129 and 255
    constexpr int n = 2 * upper + 1;          // both halves (the centre once), and 0 and 256
    double xs[n]{}, ys[n]{};
    double ux[upper]{}, uy[upper]{};
    int u = 0;
    for (int k = 0; k + 1 < knot_count; ++k)
    {
        ux[u] = knot_index[k] / 4.0 - 128.0;
        uy[u] = row_value(vemla_fold_rows, knot_index[k] % 4 == 0 ? knot_index[k] / 4 : -1, knot_value[k]);
        ++u;
        if (knot_index[k] == 512) // the first row above the centre
        {
            ux[u] = 1.0;
            uy[u] = row_value(vemla_fold_rows, 129, 0);
            ++u;
        }
    }
    ux[u] = 127.0;
    uy[u] = row_value(vemla_fold_rows, 255, 0);
    // Sorted: 0, mirrored upper half (without the centre), centre, upper half, 256.
    int k = 0;
    xs[k] = 0.0;
    ys[k++] = row_value(vemla_fold_rows, 0, 0);
    for (int j = upper - 1; j >= 1; --j)
    {
        xs[k] = 128.0 - ux[j];
        ys[k++] = -uy[j];
    }
    for (int j = 0; j < upper; ++j)
    {
        xs[k] = 128.0 + ux[j];
        ys[k++] = uy[j];
    }
    xs[k] = 256.0;
    ys[k++] = row_value(vemla_fold_rows, 256, 0);
    const cm::monotone_cubic_t<n> fit(xs, ys);
    synth_table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = int16_t(row_value(vemla_fold_rows, i, int(cm::round(fit(double(i))))));
    return t;
}

// A sine whose phase grows with the cube of the distance from the centre,
// pi (3x + 8x^3) with x = (i - 128) / 128: eleven half-turns from the centre
// to either end, crowding towards the ends. It passes every row within one
// step; the rows themselves are kept exactly.
constexpr synth_table_t<int16_t, 257> make_sine_fold()
{
    synth_table_t<int16_t, 257> t;
    for (int i = 0; i < 256; ++i)
    {
        const double x = (i - 128) / 128.0;
        const double v = 32688.0 * cm::sin(cm::pi * (3.0 * x + 8.0 * x * x * x)) - 78.0;
        t.v[i] = int16_t(row_value(vemla_sine_fold_rows, i, int(cm::round(v))));
    }
    t.v[256] = t.v[255];
    return t;
}

} // namespace

constexpr synth_table_t<uint32_t, 97> vemla_increment_table = make_increments();
constexpr synth_table_t<uint32_t, 97> vemla_delay_table = make_delays();
constexpr synth_table_t<int16_t, 257> vemla_sine_table = make_sine();
constexpr synth_table_t<int16_t, 257> vemla_tanh_table = make_tanh();
constexpr synth_table_t<int16_t, 257> vemla_soft_curve_table = make_soft_curve();
constexpr synth_table_t<int16_t, 257> vemla_fold_table = make_fold();
constexpr synth_table_t<int16_t, 257> vemla_sine_fold_table = make_sine_fold();
constexpr synth_table_t<uint16_t, 257> vemla_decay_table = vemla_fit_rows<uint16_t>(vemla_decay_rows);
const synth_table_t<uint16_t, 257>& vemla_cutoff_table = synth_dsp_formant_coefficient;

static_assert(vemla_sine_table[0] == -32512 && vemla_sine_table[128] == 32766 && vemla_sine_table[256] == -32512);
static_assert(vemla_soft_curve_table[0] == -32766 && vemla_soft_curve_table[128] == 0 &&
              vemla_soft_curve_table[255] == 32728);
static_assert(vemla_increment_table[96] == 2 * vemla_increment_table[0] &&
              vemla_delay_table[96] == vemla_delay_table[0] / 2);
