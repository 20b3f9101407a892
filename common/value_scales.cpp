// The value scales, computed at compile time with the constexpr maths of
// const_math.h (libm is not constexpr). Scales known only by a few sample
// points are smooth monotone cubic fits through those points.

#include "common/value_scales.h"

#include "common/const_math.h"
#include "common/monotone_cubic.h"

namespace {

namespace cm = synth_const_math;
using synth_const_math::monotone_cubic_t;

// ---------------------------------------------------------------------------
// Glide times.

constexpr double glide_g(int v)
{
    // Takes whole v only: four straight runs in units of 1/127 block, with a jump at each join
    // (12400 at 31, 12850 at 32; 63250 at 95, 77000 at 96). The last value, 635000 at 127, divides
    // to exactly 5000 blocks.
    if (v <= 31)
        return 400.0 * v;
    if (v <= 63)
        return 12850.0 + 600.0 * (v - 32);
    if (v <= 95)
        return 32250.0 + 1000.0 * (v - 64);
    return 77000.0 + 18000.0 * (v - 96);
}

enum class glide_kind_t { blocks, inverse, coefficient, sample_coefficient };

// Every kind starts from the same n, so entry v means one glide time in all four tables and a
// change to glide_g moves them together.
constexpr synth_table_t<float, 129> make_glide(glide_kind_t kind)
{
    synth_table_t<float, 129> t{};
    for (int v = 0; v < 128; ++v)
    {
        const double n = glide_g(v) / 127.0;
        double r = 0.0;
        switch (kind)
        {
        case glide_kind_t::blocks: r = n; break;
        // n is 0 at v = 0, and a division by zero is not a constant expression, so entry 0 gets a
        // fixed value here and in the two cases below.
        case glide_kind_t::inverse: r = v == 0 ? 1.0 : 1.0 / n; break;
        // e^-6.91 is about 0.001, so after n blocks a thousandth of the distance is left. At v =
        // 127, n = 5000 gives about 0.9986.
        case glide_kind_t::coefficient: r = v == 0 ? 0.0 : cm::exp(-6.91 / n); break;
        case glide_kind_t::sample_coefficient: r = v == 0 ? 0.0 : cm::exp(-6.91 / (48.0 * n)); break;
        }
        t.v[v] = float(r);
    }
    t.v[128] = t.v[127];
    return t;
}

// ---------------------------------------------------------------------------
// LFO rates: floor(2^32 / 1000 * f), f = (1/15) 2250^(i/256) Hz, or
// f = 86400^((i - 256)/256) Hz for the slow LFO.

constexpr synth_table_t<uint32_t, 257> make_lfo_rate(bool slow)
{
    synth_table_t<uint32_t, 257> t{};
    const double ln_base = cm::log(slow ? 86400.0 : 2250.0);
    for (int i = 0; i <= 256; ++i)
    {
        const double f = slow ? cm::exp(ln_base * double(i - 256) / 256.0) : cm::exp(ln_base * double(i) / 256.0) / 15.0;
        // At 1000 blocks a second, 1/15 Hz gives 286331 and 150 Hz gives 644245094, well inside 32
        // bits; the slow table starts at 49.
        t.v[i] = uint32_t(cm::floor(4294967296.0 / 1000.0 * f));
    }
    return t;
}

// ---------------------------------------------------------------------------
// Envelope segment rates: durations known every 16th entry, fitted as a
// monotone cubic in log(duration), which keeps the curve steepening steadily
// between the points.

constexpr double envelope_durations[17] = {2,     5.787, 14.17, 30.73, 60.75, 111.7, 193.6, 319.8, 507.2,
                                           777.2, 1156,  1676,  2375,  3299,  4502,  6045,  8000};

constexpr synth_table_t<float, 258> make_envelope_rate()
{
    double xs[17]{}, ys[17]{};
    for (int k = 0; k < 17; ++k)
    {
        xs[k] = 16.0 * k;
        ys[k] = cm::log(envelope_durations[k]);
    }
    const monotone_cubic_t<17> fit(xs, ys);
    synth_table_t<float, 258> t{};
    // Known points take their duration directly, so the trip through log and exp cannot shift
    // them: entry 32 is exactly float(1 / 14.17).
    for (int i = 0; i <= 256; ++i)
        t.v[i] = i % 16 == 0 ? float(1.0 / envelope_durations[i / 16]) : float(1.0 / cm::exp(fit(double(i))));
    t.v[257] = t.v[256];
    return t;
}

// ---------------------------------------------------------------------------
// Note pitches.

constexpr synth_table_t<float, 132> make_coarse()
{
    synth_table_t<float, 132> t{};
    // Twelve notes double the value: 440 / 48000 at 69, 880 / 48000 at 81.
    for (int n = 0; n <= 128; ++n)
        t.v[n] = float(440.0 * cm::exp2((n - 69) / 12.0) / 48000.0);
    return t;
}

constexpr synth_table_t<float, 256> make_fine()
{
    synth_table_t<float, 256> t{};
    // 3060 is 12 * 255, which makes the last entry a full semitone; entry 128 is about 1.0294.
    for (int i = 0; i < 256; ++i)
        t.v[i] = float(cm::exp2(i / 3060.0));
    return t;
}

} // namespace

// A constexpr object has internal linkage by default; the extern declarations in the header, seen
// first, make these tables visible to other files.
constexpr synth_table_t<float, 129> glide_blocks = make_glide(glide_kind_t::blocks);
constexpr synth_table_t<float, 129> glide_inverse = make_glide(glide_kind_t::inverse);
constexpr synth_table_t<float, 129> glide_coefficient = make_glide(glide_kind_t::coefficient);
constexpr synth_table_t<float, 129> glide_sample_coefficient = make_glide(glide_kind_t::sample_coefficient);

constexpr synth_table_t<uint32_t, 257> lfo_rate_increment = make_lfo_rate(false);
constexpr synth_table_t<uint32_t, 257> slow_lfo_rate_increment = make_lfo_rate(true);

constexpr synth_table_t<float, 258> envelope_rate = make_envelope_rate();

constexpr synth_table_t<float, 132> pitch_increment_coarse = make_coarse();
constexpr synth_table_t<float, 256> pitch_increment_fine = make_fine();

static_assert(pitch_increment_coarse.v[69] == float(440.0 / 48000.0));
static_assert(pitch_increment_fine.v[0] == 1.0f);
