// The shared constant tables, computed at compile time. Tables given by a
// formula are evaluated with the constexpr math of const_math.h (libm is not
// constexpr); tables known only by a few sample points are smooth monotone
// cubic fits through those points. Doing all of this at compile time means the
// tables are constant-initialised, so no start-up order can ever see them
// empty.

#include "engine/tables.h"

#include "common/const_math.h"
#include "common/monotone_cubic.h"
#include "engine/fold_curve.h"

#include <cstddef>

namespace {

namespace cm = synth_const_math;
using synth_const_math::monotone_cubic_t;

// ---------------------------------------------------------------------------
// Curves over x = i/63.

enum class curve_kind_t { log, linear, exp };

constexpr synth_table_t<float, 65> make_curve(curve_kind_t kind)
{
    synth_table_t<float, 65> t{};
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

constexpr synth_table_t<float, 65> make_s_curve(bool inverse)
{
    double xs[9]{}, ys[9]{};
    for (int k = 0; k < 9; ++k)
    {
        xs[k] = inverse ? inverse_sigmoid_base(curve_knot_index[k]) : sigmoid_base(curve_knot_index[k]);
        ys[k] = inverse ? curve_inverse_sigmoid_rows[k] : curve_sigmoid_rows[k];
    }
    const monotone_cubic_t<9> fit(xs, ys);
    synth_table_t<float, 65> t{};
    for (int i = 0; i < 64; ++i)
        t.v[i] = float(fit(inverse ? inverse_sigmoid_base(i) : sigmoid_base(i)));
    for (int k = 0; k < 9; ++k) // the given points, bit for bit
        t.v[curve_knot_index[k]] = inverse ? curve_inverse_sigmoid_rows[k] : curve_sigmoid_rows[k];
    t.v[64] = 1.0f;
    return t;
}

constexpr auto k_curve_sigmoid = make_s_curve(false);
constexpr auto k_curve_inverse_sigmoid = make_s_curve(true);

enum class shape_kind_t { linear, log, exp };

constexpr synth_table_t<float, 258> make_envelope_shape(shape_kind_t kind)
{
    synth_table_t<float, 258> t{};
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

constexpr synth_table_t<float, 129> make_sine_128()
{
    synth_table_t<float, 129> t{};
    for (int i = 0; i <= 128; ++i)
        t.v[i] = float(cm::sin_turns(i, 128));
    return t;
}

constexpr auto k_sine_table_128 = make_sine_128();

constexpr synth_table_t<int16_t, 1026> make_lfo_sine()
{
    synth_table_t<int16_t, 1026> t{};
    for (int i = 0; i < 1026; ++i)
        t.v[i] = int16_t(cm::round(32767.0 * cm::sin_turns(i, 1024)));
    return t;
}

constexpr synth_table_t<int16_t, 1025> make_lfo_sharp()
{
    synth_table_t<int16_t, 1025> t{};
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
constexpr synth_table_t<int16_t, 1025> make_lfo_fold()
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
    synth_table_t<int16_t, 1025> t{};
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
// The exported tables.

constexpr synth_table_t<float, 65> curve_log = k_curve_log;
constexpr synth_table_t<float, 65> curve_linear = k_curve_linear;
constexpr synth_table_t<float, 65> curve_exp = k_curve_exp;
constexpr synth_table_t<float, 65> curve_sigmoid = k_curve_sigmoid;
constexpr synth_table_t<float, 65> curve_inverse_sigmoid = k_curve_inverse_sigmoid;

constexpr synth_table_t<float, 258> envelope_shape_linear = k_envelope_shape_linear;
constexpr synth_table_t<float, 258> envelope_shape_log = k_envelope_shape_log;
constexpr synth_table_t<float, 258> envelope_shape_exp = k_envelope_shape_exp;

constexpr synth_table_t<float, 129> sine_table_128 = k_sine_table_128;

constexpr synth_table_t<int16_t, 1026> lfo_sine = k_lfo_sine;
constexpr synth_table_t<int16_t, 1025> lfo_sharp = k_lfo_sharp;
constexpr synth_table_t<int16_t, 1025> lfo_fold = k_lfo_fold;

constinit const uint32_t sync_division_ticks[14] = {384, 288, 192, 96, 48, 32, 24, 16, 12, 8, 6, 4, 3, 2};
