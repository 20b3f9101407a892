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

template <typename T, size_t N>
struct table_t
{
    T v[N]{};
};

// Hz of a note in 1/8 semitone above note 116.
constexpr double top_octave_hz(int eighths)
{
    return 440.0 * cm::exp2((116.0 + eighths / 8.0 - 69.0) / 12.0);
}

constexpr table_t<uint32_t, 97> make_increments()
{
    table_t<uint32_t, 97> t;
    for (int i = 0; i < 96; ++i)
        t.v[i] = uint32_t(cm::round(cm::scale2(1.0, 33) * top_octave_hz(i) / 48000.0));
    t.v[96] = 2 * t.v[0];
    return t;
}

constexpr table_t<uint32_t, 97> make_delays()
{
    table_t<uint32_t, 97> t;
    for (int i = 0; i < 96; ++i)
        t.v[i] = uint32_t(cm::round(cm::scale2(1.0, 27) * 48000.0 / top_octave_hz(i)));
    t.v[96] = t.v[0] / 2;
    return t;
}

constexpr table_t<int16_t, 257> make_sine()
{
    table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = int16_t(cm::round(127.0 - 32639.0 * cm::sin_turns(i + 64, 256)));
    return t;
}

constexpr table_t<int16_t, 257> make_tanh()
{
    table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = int16_t(cm::round(32766.0 * cm::tanh((i - 128) / 16.0)));
    return t;
}

constexpr table_t<int16_t, 257> make_soft_curve()
{
    table_t<int16_t, 257> t;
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
constexpr table_t<int16_t, 257> make_fold()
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
    table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = int16_t(row_value(vemla_fold_rows, i, int(cm::round(fit(double(i))))));
    return t;
}

// A sine whose phase grows with the cube of the distance from the centre,
// pi (3x + 8x^3) with x = (i - 128) / 128: eleven half-turns from the centre
// to either end, crowding towards the ends. It passes every row within one
// step; the rows themselves are kept exactly.
constexpr table_t<int16_t, 257> make_sine_fold()
{
    table_t<int16_t, 257> t;
    for (int i = 0; i < 256; ++i)
    {
        const double x = (i - 128) / 128.0;
        const double v = 32688.0 * cm::sin(cm::pi * (3.0 * x + 8.0 * x * x * x)) - 78.0;
        t.v[i] = int16_t(row_value(vemla_sine_fold_rows, i, int(cm::round(v))));
    }
    t.v[256] = t.v[255];
    return t;
}

constexpr auto k_increments = make_increments();
constexpr auto k_delays = make_delays();
constexpr auto k_sine = make_sine();
constexpr auto k_tanh = make_tanh();
constexpr auto k_soft_curve = make_soft_curve();
constexpr auto k_fold = make_fold();
constexpr auto k_sine_fold = make_sine_fold();
constexpr auto k_decay = vemla_fit_rows<uint16_t>(vemla_decay_rows);

} // namespace

#define VEMLA_T1(S, i) S.v[i]
#define VEMLA_T4(S, i) S.v[i], S.v[(i) + 1], S.v[(i) + 2], S.v[(i) + 3]
#define VEMLA_T16(S, i) VEMLA_T4(S, i), VEMLA_T4(S, (i) + 4), VEMLA_T4(S, (i) + 8), VEMLA_T4(S, (i) + 12)
#define VEMLA_T32(S, i) VEMLA_T16(S, i), VEMLA_T16(S, (i) + 16)
#define VEMLA_T64(S, i) VEMLA_T32(S, i), VEMLA_T32(S, (i) + 32)
#define VEMLA_T96(S, i) VEMLA_T64(S, i), VEMLA_T32(S, (i) + 64)
#define VEMLA_T256(S, i) VEMLA_T64(S, i), VEMLA_T64(S, (i) + 64), VEMLA_T64(S, (i) + 128), VEMLA_T64(S, (i) + 192)

constinit const uint32_t vemla_increment_table[97] = {VEMLA_T96(k_increments, 0), VEMLA_T1(k_increments, 96)};
constinit const uint32_t vemla_delay_table[97] = {VEMLA_T96(k_delays, 0), VEMLA_T1(k_delays, 96)};
constinit const int16_t vemla_sine_table[257] = {VEMLA_T256(k_sine, 0), VEMLA_T1(k_sine, 256)};
constinit const int16_t vemla_tanh_table[257] = {VEMLA_T256(k_tanh, 0), VEMLA_T1(k_tanh, 256)};
constinit const int16_t vemla_soft_curve_table[257] = {VEMLA_T256(k_soft_curve, 0), VEMLA_T1(k_soft_curve, 256)};
constinit const int16_t vemla_fold_table[257] = {VEMLA_T256(k_fold, 0), VEMLA_T1(k_fold, 256)};
constinit const int16_t vemla_sine_fold_table[257] = {VEMLA_T256(k_sine_fold, 0), VEMLA_T1(k_sine_fold, 256)};
constinit const uint16_t vemla_decay_table[257] = {VEMLA_T256(k_decay, 0), VEMLA_T1(k_decay, 256)};
const uint16_t (&vemla_cutoff_table)[257] = synth_dsp_formant_coefficient.v;

#undef VEMLA_T1
#undef VEMLA_T4
#undef VEMLA_T16
#undef VEMLA_T32
#undef VEMLA_T64
#undef VEMLA_T96
#undef VEMLA_T256

static_assert(k_sine.v[0] == -32512 && k_sine.v[128] == 32766 && k_sine.v[256] == -32512);
static_assert(k_soft_curve.v[0] == -32766 && k_soft_curve.v[128] == 0 && k_soft_curve.v[255] == 32728);
static_assert(k_increments.v[96] == 2 * k_increments.v[0] && k_delays.v[96] == k_delays.v[0] / 2);
