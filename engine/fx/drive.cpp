#include "engine/fx/drive.h"

#include "common/const_math.h"
#include "common/monotone_cubic.h"

#include <cmath>

namespace cm = synth_const_math;

// ---- Curves -------------------------------------------------------------------

namespace {

constexpr double root_half = 0.70710678118654752440;

// t runs a little past both ends so that the first and last entries sit flat.
constexpr synth_dsp_crossfade_table_t make_crossfade()
{
    synth_dsp_crossfade_table_t t{};
    for (int i = 0; i < 256; ++i)
    {
        double x = 1.04 * i / 257.0 - 0.02;
        x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
        const double angle = 0.5 * cm::pi * x;
        t.other[i] = float(root_half * cm::sin_quarter(angle));
        t.self[i] = float(root_half * cm::cos_quarter(angle));
    }
    return t;
}

} // namespace

constexpr synth_dsp_crossfade_table_t synth_dsp_crossfade_table = make_crossfade();

namespace {
const synth_dsp_crossfade_table_t& crossfade = synth_dsp_crossfade_table;
} // namespace

synth_dsp_crossfade_t synth_dsp_crossfade_gains(float x)
{
    if (!(x >= 0.0f))
        return {0.0f, float(root_half)};
    if (x >= 1.0f)
        return {crossfade.other[255], crossfade.self[255]};
    const float p = 255.0f * x;
    const int i = int(p);
    const float f = p - float(i);
    return {crossfade.other[i] + (crossfade.other[i + 1] - crossfade.other[i]) * f,
            crossfade.self[i] + (crossfade.self[i + 1] - crossfade.self[i]) * f};
}

namespace {

// The folding curve through its known points: the values at 0, 1 and +-16,
// the zero crossings, alternating peaks that shrink outwards, and ends that
// level off towards about +-28,430 (two shoulder points shape the flattening).
// A monotone fit keeps every peak on its knot and never overshoots.
constexpr int fold_knots = 32;
constexpr double fold_x[fold_knots] = {-2050, -2049, -2048, -1100, -600, -302, -257, -215, -157, -122, -99,
                                       -77,   -53,   -32,   -16,   0,    1,    16,   34,   55,   83,   108,
                                       135,   176,   254,   312,   376,  600,  1100, 2048, 2049, 2050};
// The points past both ends only make the ends level.
constexpr double fold_y[fold_knots] = {-28435, -28435, -28435, -26500, -21000, 0,     16600, 0,     -17700, 0,
                                       18900,  0,      -20550, 0,      19490,  156,   -1915, -19492, 0,     20600,
                                       0,      -18800, 0,      17600,  0,      -16500, 0,    21000, 26500,  28431,
                                       28431,  28431};

constexpr synth_dsp_fold_curve_t make_fold()
{
    const cm::monotone_cubic_t<fold_knots> fit(fold_x, fold_y);
    synth_dsp_fold_curve_t t{};
    for (int i = 0; i <= 2 * synth_dsp_fold_curve_half; ++i)
        t.v[i] = int16_t(cm::round(fit(double(i - synth_dsp_fold_curve_half))));
    t.v[4097] = t.v[4096];
    return t;
}

} // namespace

constexpr synth_dsp_fold_curve_t synth_dsp_fold_curve = make_fold();

// ---- Kinds ------------------------------------------------------------------

void synth_dsp_fx_vca::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    const float target = synth_dsp_fx_unipolar(ctx, param::level);
    float g = level;
    for (int i = 0; i < synth_block_size; ++i)
    {
        g = synth_dsp_glide(g, target, synth_dsp_fx_glide_sample);
        bus[i] *= g;
    }
    level = g;
}

namespace {

// this x self + other x other, both weights gliding per sample.
struct crossfade_glides
{
    float* other;
    float* self;
    synth_dsp_crossfade_t target;

    float step(float a, float b)
    {
        *other = synth_dsp_glide(*other, target.other, synth_dsp_fx_glide_sample);
        *self = synth_dsp_glide(*self, target.self, synth_dsp_fx_glide_sample);
        return a * *self + b * *other;
    }
};

} // namespace

void synth_dsp_fx_crossfader::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    const float* const in = synth_dsp_fx_other_bus(ctx);
    crossfade_glides blend {&other, &self, synth_dsp_crossfade_gains(synth_dsp_fx_unipolar(ctx, param::mix))};
    for (int i = 0; i < synth_block_size; ++i)
        bus[i] = blend.step(bus[i], in[i]);
}

void synth_dsp_fx_crossfader_drive::process(synth_dsp_fx_ctx_t* ctx)
{
    crossfade_glides blend {&other, &self, synth_dsp_crossfade_gains(synth_dsp_fx_unipolar(ctx, param::mix))};
    drive.process<param>(ctx, [&](float a, float b) { return blend.step(a, b); });
}

void synth_dsp_fx_drive::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    const float amount = synth_dsp_fx_unipolar(ctx, param::drive);
    drive = (drive - amount) * 0.9332334f + amount;
    const float k = 20.0f * drive;
    // About 10^(-drive / 2): -10 dB at full drive keeps the level even.
    const float target = std::exp2(-1.660964f * drive);
    const float* const in[1] = {bus};
    synth_dsp_oversampled(&oversampling, ctx->params[param::oversampling], in, ctx->scratch_a, [&](const float* x) {
        level = 0.999f * level + 0.001f * target;
        const float v = x[0], m = std::fabs(v);
        return level * v * (m + k) / (v * v + 1.0f + m * (k - 1.0f));
    });
    synth_dsp_fx_dry_wet(bus, ctx->scratch_a, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

void synth_dsp_fx_crossfolder::process(synth_dsp_fx_ctx_t* ctx)
{
    const float amount = synth_dsp_fx_unipolar(ctx, param::fold);
    drive.process<param>(ctx, &fold, amount * amount, [](float a, float b, float f) {
        constexpr float top = float(synth_dsp_fold_curve_half);
        float p = (f * 892.3747f + 17.847494f) * (a * b * 0.25f + a + b);
        // Driven inputs above unity reach past the curve's ends, where it has
        // levelled off: hold them there.
        p = p > -top ? (p < top ? p : top) : -top;
        const int i = int(std::trunc(p));
        const float t = p - float(i);
        const int16_t* c = synth_dsp_fold_curve.v + synth_dsp_fold_curve_half;
        return (float(c[i]) + float(c[i + 1] - c[i]) * t) * (1.0f / 32767.0f);
    });
}

namespace {

// A diode pair's conduction: nothing below 0.667, then a square law.
inline float diode(float v)
{
    const float over = std::fabs(v) - 0.667f;
    const float d = over > 0.0f ? 2.0f * over : 0.0f;
    const float y = 0.043247659f * d * d;
    return v < 0.0f ? -y : y;
}

} // namespace

void synth_dsp_fx_ringmod::process(synth_dsp_fx_ctx_t* ctx)
{
    const float b = synth_dsp_fx_unipolar(ctx, param::boost);
    if (ctx->params[param::analog] != 0)
        drive.process<param>(ctx, &boost, (2.0f * b - 1.0f) * b, [](float x, float y, float g) {
            const float sum = diode(y + 2.0f * x) + diode(y - 2.0f * x);
            return synth_dsp_soft_clip((24.0f * g + 4.0f) * sum);
        });
    else
        drive.process<param>(ctx, &boost, (3.0f * b - 2.0f) * b, [](float x, float y, float g) {
            const float z = (8.0f * g + 1.0f) * 4.0f * x * y;
            return z / (std::fabs(z) + 1.0f);
        });
}
