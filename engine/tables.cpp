// The shared constant tables, computed at compile time. Tables given by a
// formula are evaluated with the constexpr math of const_math.h (libm is not
// constexpr); tables known only by a few sample points are smooth monotone
// cubic fits through those points. Doing all of this at compile time means the
// tables are constant-initialised, so no start-up order can ever see them
// empty.

#include "engine/tables.h"

#include "engine/const_math.h"
#include "engine/fold_curve.h"
#include "engine/monotone_cubic.h"

#include <cstddef>

namespace {

namespace cm = synth_const_math;
using synth_const_math::monotone_cubic_t;

template <typename T, size_t N>
struct table_t
{
    T v[N]{};
};

// ---------------------------------------------------------------------------
// Glide times.

constexpr double glide_g(int v)
{
    if (v <= 31)
        return 400.0 * v;
    if (v <= 63)
        return 12850.0 + 600.0 * (v - 32);
    if (v <= 95)
        return 32250.0 + 1000.0 * (v - 64);
    return 77000.0 + 18000.0 * (v - 96);
}

enum class glide_kind_t { blocks, inverse, coefficient, sample_coefficient };

constexpr table_t<float, 129> make_glide(glide_kind_t kind)
{
    table_t<float, 129> t;
    for (int v = 0; v < 128; ++v)
    {
        const double n = glide_g(v) / 127.0;
        double r = 0.0;
        switch (kind)
        {
        case glide_kind_t::blocks: r = n; break;
        case glide_kind_t::inverse: r = v == 0 ? 1.0 : 1.0 / n; break;
        case glide_kind_t::coefficient: r = v == 0 ? 0.0 : cm::exp(-6.91 / n); break;
        case glide_kind_t::sample_coefficient: r = v == 0 ? 0.0 : cm::exp(-6.91 / (48.0 * n)); break;
        }
        t.v[v] = float(r);
    }
    t.v[128] = t.v[127];
    return t;
}

constexpr auto k_glide_blocks = make_glide(glide_kind_t::blocks);
constexpr auto k_glide_inverse = make_glide(glide_kind_t::inverse);
constexpr auto k_glide_coefficient = make_glide(glide_kind_t::coefficient);
constexpr auto k_glide_sample_coefficient = make_glide(glide_kind_t::sample_coefficient);

// ---------------------------------------------------------------------------
// Curves over x = i/63.

enum class curve_kind_t { log, linear, exp };

constexpr table_t<float, 65> make_curve(curve_kind_t kind)
{
    table_t<float, 65> t;
    const double ln10000 = cm::log(10000.0);
    for (int i = 0; i < 64; ++i)
    {
        const double x = double(i) / 63.0;
        double r = x;
        if (kind == curve_kind_t::log)
            r = (1.0 - cm::exp(-x * ln10000)) / (1.0 - 1.0e-4);
        else if (kind == curve_kind_t::exp)
            r = (cm::exp(x * ln10000) - 1.0) / 9999.0;
        t.v[i] = float(r);
    }
    t.v[64] = 1.0f;
    return t;
}

constexpr auto k_curve_log = make_curve(curve_kind_t::log);
constexpr auto k_curve_linear = make_curve(curve_kind_t::linear);
constexpr auto k_curve_exp = make_curve(curve_kind_t::exp);

// The two S-curves are known by every 8th entry. Each is fitted as a monotone
// cubic in a nearby closed-form curve (so the table follows that curve's shape
// between the points): the sigmoid through a logistic of slope 16.73 rescaled
// to 0..1, the inverse sigmoid through 0.5 + 17 t^5 - 4 t^7 (t = x - 0.5, which
// is 0 and 1 at the ends). Both bases rise strictly, so monotone knots give a
// monotone table.
constexpr int curve_knot_index[9] = {0, 8, 16, 24, 32, 40, 48, 56, 63};
constexpr float curve_sigmoid_rows[9] = {0.0f, 0.0019f, 0.0159f, 0.1198f, 0.5332f, 0.9056f, 0.9877f, 0.9985f, 1.0f};
constexpr float curve_inverse_sigmoid_rows[9] = {0.0f, 0.3772f, 0.4847f, 0.4996f, 0.5f, 0.5008f, 0.5209f, 0.6512f, 1.0f};

constexpr double sigmoid_base(int i)
{
    auto logistic = [](double x) { return 1.0 / (1.0 + cm::exp(-16.73 * (x - 0.5))); };
    const double lo = logistic(0.0), hi = logistic(1.0);
    return (logistic(double(i) / 63.0) - lo) / (hi - lo);
}

constexpr double inverse_sigmoid_base(int i)
{
    const double t = double(i) / 63.0 - 0.5, t2 = t * t;
    return 0.5 + 17.0 * t2 * t2 * t - 4.0 * t2 * t2 * t2 * t;
}

constexpr table_t<float, 65> make_s_curve(bool inverse)
{
    double xs[9]{}, ys[9]{};
    for (int k = 0; k < 9; ++k)
    {
        xs[k] = inverse ? inverse_sigmoid_base(curve_knot_index[k]) : sigmoid_base(curve_knot_index[k]);
        ys[k] = inverse ? curve_inverse_sigmoid_rows[k] : curve_sigmoid_rows[k];
    }
    const monotone_cubic_t<9> fit(xs, ys);
    table_t<float, 65> t;
    for (int i = 0; i < 64; ++i)
        t.v[i] = float(fit(inverse ? inverse_sigmoid_base(i) : sigmoid_base(i)));
    for (int k = 0; k < 9; ++k) // the given points, bit for bit
        t.v[curve_knot_index[k]] = inverse ? curve_inverse_sigmoid_rows[k] : curve_sigmoid_rows[k];
    t.v[64] = 1.0f;
    return t;
}

constexpr auto k_curve_sigmoid = make_s_curve(false);
constexpr auto k_curve_inverse_sigmoid = make_s_curve(true);

// ---------------------------------------------------------------------------
// LFO rates: floor(2^32 / 1000 * f), f = (1/15) 2250^(i/256) Hz, or
// f = 86400^((i - 256)/256) Hz for the slow LFO.

constexpr table_t<uint32_t, 257> make_lfo_rate(bool slow)
{
    table_t<uint32_t, 257> t;
    const double ln_base = cm::log(slow ? 86400.0 : 2250.0);
    for (int i = 0; i <= 256; ++i)
    {
        const double f = slow ? cm::exp(ln_base * double(i - 256) / 256.0) : cm::exp(ln_base * double(i) / 256.0) / 15.0;
        t.v[i] = uint32_t(cm::floor(4294967296.0 / 1000.0 * f));
    }
    return t;
}

constexpr auto k_lfo_rate_increment = make_lfo_rate(false);
constexpr auto k_slow_lfo_rate_increment = make_lfo_rate(true);

// ---------------------------------------------------------------------------
// Envelope segment rates: durations known every 16th entry, fitted as a
// monotone cubic in log(duration), which keeps the curve steepening steadily
// between the points.

constexpr double envelope_durations[17] = {2,     5.787, 14.17, 30.73, 60.75, 111.7, 193.6, 319.8, 507.2,
                                           777.2, 1156,  1676,  2375,  3299,  4502,  6045,  8000};

constexpr table_t<float, 258> make_envelope_rate()
{
    double xs[17]{}, ys[17]{};
    for (int k = 0; k < 17; ++k)
    {
        xs[k] = 16.0 * k;
        ys[k] = cm::log(envelope_durations[k]);
    }
    const monotone_cubic_t<17> fit(xs, ys);
    table_t<float, 258> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = i % 16 == 0 ? float(1.0 / envelope_durations[i / 16]) : float(1.0 / cm::exp(fit(double(i))));
    t.v[257] = t.v[256];
    return t;
}

constexpr auto k_envelope_rate = make_envelope_rate();

enum class shape_kind_t { linear, log, exp };

constexpr table_t<float, 258> make_envelope_shape(shape_kind_t kind)
{
    table_t<float, 258> t;
    const double log2_10 = cm::log(10.0) / cm::log(2.0);
    const double e4 = cm::exp(-4.0);
    for (int i = 0; i <= 256; ++i)
    {
        const double x = double(i) / 256.0;
        double r = x;
        if (kind == shape_kind_t::log)
            r = i == 0 ? 0.0 : (i == 256 ? 1.0 : cm::pow(x, log2_10));
        else if (kind == shape_kind_t::exp)
            r = (1.0 - cm::exp(-4.0 * x)) / (1.0 - e4);
        t.v[i] = float(r);
    }
    t.v[257] = t.v[256];
    return t;
}

constexpr auto k_envelope_shape_linear = make_envelope_shape(shape_kind_t::linear);
constexpr auto k_envelope_shape_log = make_envelope_shape(shape_kind_t::log);
constexpr auto k_envelope_shape_exp = make_envelope_shape(shape_kind_t::exp);

// ---------------------------------------------------------------------------
// Sines and the 16-bit LFO waves.

constexpr table_t<float, 129> make_sine_128()
{
    table_t<float, 129> t;
    for (int i = 0; i <= 128; ++i)
        t.v[i] = float(cm::sin_turns(i, 128));
    return t;
}

constexpr auto k_sine_table_128 = make_sine_128();

constexpr table_t<int16_t, 1026> make_lfo_sine()
{
    table_t<int16_t, 1026> t;
    for (int i = 0; i < 1026; ++i)
        t.v[i] = int16_t(cm::round(32767.0 * cm::sin_turns(i, 1024)));
    return t;
}

constexpr table_t<int16_t, 1025> make_lfo_sharp()
{
    table_t<int16_t, 1025> t;
    for (int i = 0; i < 1024; ++i)
    {
        const double x = double(i - 512) / 512.0, x2 = x * x;
        t.v[i] = int16_t(cm::round(32767.0 * x2 * x2 * x2 * x));
    }
    t.v[1024] = t.v[1023];
    return t;
}

// The fold curve (fold_curve.h) over 1024 points. The fit runs over both
// halves mirrored, so it is odd about 512 by construction and its slope
// through the centre is continuous. The last point stands at 1023, since the
// guard repeats it.
constexpr table_t<int16_t, 1025> make_lfo_fold()
{
    using namespace synth_fold_curve;
    constexpr int n = 2 * knot_count - 1;
    double xs[n]{}, ys[n]{};
    for (int k = 0; k < knot_count; ++k)
    {
        xs[knot_count - 1 + k] = knot_index[k];
        ys[knot_count - 1 + k] = knot_value[k];
        xs[knot_count - 1 - k] = 1024 - knot_index[k];
        ys[knot_count - 1 - k] = -knot_value[k];
    }
    const monotone_cubic_t<n> fit(xs, ys);
    table_t<int16_t, 1025> t;
    for (int i = 1; i < 1024; ++i)
        t.v[i] = int16_t(cm::round(fit(double(i))));
    t.v[0] = -32767;
    t.v[1024] = t.v[1023];
    return t;
}

constexpr auto k_lfo_sine = make_lfo_sine();
constexpr auto k_lfo_sharp = make_lfo_sharp();
constexpr auto k_lfo_fold = make_lfo_fold();

} // namespace

// ---------------------------------------------------------------------------
// The exported arrays, element by element from the constexpr tables above
// (an array cannot be initialised from another one as a whole).

#define SYNTH_T2(S, i) S.v[i], S.v[(i) + 1]
#define SYNTH_T4(S, i) SYNTH_T2(S, i), SYNTH_T2(S, (i) + 2)
#define SYNTH_T8(S, i) SYNTH_T4(S, i), SYNTH_T4(S, (i) + 4)
#define SYNTH_T16(S, i) SYNTH_T8(S, i), SYNTH_T8(S, (i) + 8)
#define SYNTH_T32(S, i) SYNTH_T16(S, i), SYNTH_T16(S, (i) + 16)
#define SYNTH_T64(S, i) SYNTH_T32(S, i), SYNTH_T32(S, (i) + 32)
#define SYNTH_T128(S, i) SYNTH_T64(S, i), SYNTH_T64(S, (i) + 64)
#define SYNTH_T256(S, i) SYNTH_T128(S, i), SYNTH_T128(S, (i) + 128)
#define SYNTH_T512(S, i) SYNTH_T256(S, i), SYNTH_T256(S, (i) + 256)
#define SYNTH_T1024(S, i) SYNTH_T512(S, i), SYNTH_T512(S, (i) + 512)

constinit const float glide_blocks[129] = {SYNTH_T128(k_glide_blocks, 0), k_glide_blocks.v[128]};
constinit const float glide_inverse[129] = {SYNTH_T128(k_glide_inverse, 0), k_glide_inverse.v[128]};
constinit const float glide_coefficient[129] = {SYNTH_T128(k_glide_coefficient, 0), k_glide_coefficient.v[128]};
constinit const float glide_sample_coefficient[129] = {SYNTH_T128(k_glide_sample_coefficient, 0),
                                                       k_glide_sample_coefficient.v[128]};

constinit const float curve_log[65] = {SYNTH_T64(k_curve_log, 0), k_curve_log.v[64]};
constinit const float curve_linear[65] = {SYNTH_T64(k_curve_linear, 0), k_curve_linear.v[64]};
constinit const float curve_exp[65] = {SYNTH_T64(k_curve_exp, 0), k_curve_exp.v[64]};
constinit const float curve_sigmoid[65] = {SYNTH_T64(k_curve_sigmoid, 0), k_curve_sigmoid.v[64]};
constinit const float curve_inverse_sigmoid[65] = {SYNTH_T64(k_curve_inverse_sigmoid, 0),
                                                   k_curve_inverse_sigmoid.v[64]};

constinit const uint32_t lfo_rate_increment[257] = {SYNTH_T256(k_lfo_rate_increment, 0),
                                                    k_lfo_rate_increment.v[256]};
constinit const uint32_t slow_lfo_rate_increment[257] = {SYNTH_T256(k_slow_lfo_rate_increment, 0),
                                                         k_slow_lfo_rate_increment.v[256]};
constinit const uint32_t sync_division_ticks[14] = {384, 288, 192, 96, 48, 32, 24, 16, 12, 8, 6, 4, 3, 2};

constinit const float envelope_rate[258] = {SYNTH_T256(k_envelope_rate, 0), SYNTH_T2(k_envelope_rate, 256)};
constinit const float envelope_shape_linear[258] = {SYNTH_T256(k_envelope_shape_linear, 0),
                                                    SYNTH_T2(k_envelope_shape_linear, 256)};
constinit const float envelope_shape_log[258] = {SYNTH_T256(k_envelope_shape_log, 0),
                                                 SYNTH_T2(k_envelope_shape_log, 256)};
constinit const float envelope_shape_exp[258] = {SYNTH_T256(k_envelope_shape_exp, 0),
                                                 SYNTH_T2(k_envelope_shape_exp, 256)};

constinit const float sine_table_128[129] = {SYNTH_T128(k_sine_table_128, 0), k_sine_table_128.v[128]};

constinit const int16_t lfo_sine[1026] = {SYNTH_T1024(k_lfo_sine, 0), SYNTH_T2(k_lfo_sine, 1024)};
constinit const int16_t lfo_sharp[1025] = {SYNTH_T1024(k_lfo_sharp, 0), k_lfo_sharp.v[1024]};
constinit const int16_t lfo_fold[1025] = {SYNTH_T1024(k_lfo_fold, 0), k_lfo_fold.v[1024]};

#undef SYNTH_T2
#undef SYNTH_T4
#undef SYNTH_T8
#undef SYNTH_T16
#undef SYNTH_T32
#undef SYNTH_T64
#undef SYNTH_T128
#undef SYNTH_T256
#undef SYNTH_T512
#undef SYNTH_T1024
