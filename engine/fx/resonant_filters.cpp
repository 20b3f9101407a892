#include "engine/fx/resonant_filters.h"

#include "engine/fx/drive.h"
#include "engine/osc/osc_tables.h"

namespace {

constexpr float half_pi = 1.57079632679f;
constexpr float quarter_pi = 0.78539816340f;

inline float tan_poly(float l)
{
    const float l2 = l * l;
    return l * (1.0f + l2 * (0.31755f + 0.2033f * l2));
}

} // namespace

float synth_dsp_filter_warp(float cutoff)
{
    const float l = cutoff * half_pi;
    return l < quarter_pi ? tan_poly(l) : 1.0f / tan_poly(half_pi - l);
}

float synth_dsp_filter_cutoff(uint8_t cutoff_byte, uint8_t keyfollow_byte, const synth_dsp_fx_ctx_t* ctx)
{
    float p = ctx->pitch_sources[1];
    if (ctx->tuning != nullptr)
        p = synth_dsp_tuned_key_pitch(*ctx->tuning, p);
    float x = synth_unipolar(synth_param_value(cutoff_byte, ctx->mod_values)) +
              synth_bipolar(synth_param_value(keyfollow_byte, ctx->mod_values)) * (p - ctx->pitch_reference) *
                  (1.0f / 128.0f);
    x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; // NaN from a broken pitch counts as 0
    const float n = 127.0f * x;
    const int whole = int(n);
    int fine = int((n - float(whole)) * 256.0f);
    fine = fine < 255 ? fine : 255;
    return pitch_increment_coarse[whole] * 3.0f * pitch_increment_fine[fine];
}

namespace {

// What both kinds do around their per-sample filter: the cutoff glide and the
// linear ramps of cutoff and resonance across the block, then dry/wet.
template <class Filter, class Sample>
void filter_block(Filter* f, synth_dsp_fx_ctx_t* ctx, Sample&& sample)
{
    using param = synth_dsp_filter_param;
    float* const bus = synth_dsp_fx_bus(ctx);
    const float a = synth_dsp_filter_cutoff(ctx->params[param::cutoff], ctx->params[param::keyfollow], ctx);
    f->cutoff_smoothed = synth_dsp_glide(f->cutoff_smoothed, a, synth_dsp_fx_glide_block);
    const float c = f->cutoff_smoothed;
    const float r = synth_dsp_fx_unipolar(ctx, param::resonance);
    const uint8_t mode_byte = ctx->params[param::mode];
    const int mode = mode_byte < Filter::mode_count ? mode_byte : 0;
    const float dc = (c - f->prev_cutoff) * (1.0f / float(synth_block_size));
    const float dr = (r - f->prev_resonance) * (1.0f / float(synth_block_size));
    float* const wet = ctx->scratch_a;
    for (int j = 1; j <= synth_block_size; ++j)
    {
        const float cutoff = f->prev_cutoff + dc * float(j);
        const float resonance = f->prev_resonance + dr * float(j);
        wet[j - 1] = sample(bus[j - 1], synth_dsp_filter_warp(cutoff), resonance, mode);
    }
    f->prev_cutoff = c;
    f->prev_resonance = r;
    synth_dsp_fx_dry_wet(bus, wet, &f->dry_wet_smoothed, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

using svf_read = float (*)(const synth_dsp_fx_filter_svf&);
constexpr svf_read svf_responses[synth_dsp_fx_filter_svf::mode_count] = {
    [](const synth_dsp_fx_filter_svf& f) { return f.lp; },
    [](const synth_dsp_fx_filter_svf& f) { return f.hp; },
    [](const synth_dsp_fx_filter_svf& f) { return f.bp; },
    [](const synth_dsp_fx_filter_svf& f) { return f.notch; },
};

using ladder_read = float (*)(const synth_dsp_fx_filter_ladder&);
constexpr ladder_read ladder_responses[synth_dsp_fx_filter_ladder::mode_count] = {
    [](const synth_dsp_fx_filter_ladder& f) { return f.y1; },
    [](const synth_dsp_fx_filter_ladder& f) { return f.y2; },
    [](const synth_dsp_fx_filter_ladder& f) { return f.y3; },
    [](const synth_dsp_fx_filter_ladder& f) { return f.y4; },
    [](const synth_dsp_fx_filter_ladder& f) { return f.u - f.y1; },
    [](const synth_dsp_fx_filter_ladder& f) { return f.u - 2.0f * f.y1 + f.y2; },
    [](const synth_dsp_fx_filter_ladder& f) { return f.u - 3.0f * f.y1 + 3.0f * f.y2 - f.y3; },
    [](const synth_dsp_fx_filter_ladder& f) { return f.u - 4.0f * f.y1 + 6.0f * f.y2 - 4.0f * f.y3 + f.y4; },
    [](const synth_dsp_fx_filter_ladder& f) { return 2.0f * (f.y1 - f.y2); },
    [](const synth_dsp_fx_filter_ladder& f) { return 4.0f * (f.y2 - 2.0f * f.y3 + f.y4); },
    [](const synth_dsp_fx_filter_ladder& f) { return f.u - 2.0f * f.y1 + 2.0f * f.y2; },
};

// One trapezoidal one-pole stage: returns its output and advances its state.
inline float one_pole(float in, float& s, float G)
{
    const float w = (in - s) * G;
    const float y = s + w;
    s = y + w;
    return y;
}

} // namespace

void synth_dsp_fx_filter_svf::process(synth_dsp_fx_ctx_t* ctx)
{
    filter_block(this, ctx, [&](float x, float warped, float resonance, int mode) {
        g = warped;
        // Full resonance gives a slightly negative damping: the saturated
        // band-pass memory then self-oscillates at a bounded level.
        const float R = 1.0f - 1.02f * resonance;
        two_r = 2.0f * R;
        g_plus_2r = g + two_r;
        m = 1.0f / (g_plus_2r * g + 1.0f);
        hp = (x - g_plus_2r * s1 - s2) * m;
        bp = s1 + g * hp;
        lp = s2 + g * bp;
        notch = x - two_r * bp;
        // What the clipper takes off the band-pass memory is handed back
        // slowly (at a quarter of the cutoff's rate), so the memory loses
        // nothing on average. Otherwise a lopsided waveform's compression
        // drains it every sample and the high-pass makes the drain up as
        // DC, amplified by 1/g.
        const float give_back = 0.25f * g * clip_loss;
        const float z = bp + g * hp + give_back;
        s1 = synth_dsp_soft_clip(z);
        clip_loss += z - s1 - give_back;
        s2 = lp + g * bp;
        return svf_responses[mode](*this);
    });
}

void synth_dsp_fx_filter_ladder::process(synth_dsp_fx_ctx_t* ctx)
{
    filter_block(this, ctx, [&](float x, float warped, float resonance, int mode) {
        k = 4.01f * resonance;
        m = 1.0f / (1.0f + warped);
        G = 1.0f - m;
        const float G2 = G * G;
        inv = 1.0f / (1.0f + k * G2 * G2);
        // The input rises with the resonance to keep the pass-band level.
        u = synth_dsp_soft_clip((x * (1.0f + 0.5f * k) - k * m * (s4 + G * (s3 + G * (s2 + G * s1)))) * inv);
        y1 = one_pole(u, s1, G);
        y2 = one_pole(y1, s2, G);
        y3 = one_pole(y2, s3, G);
        y4 = one_pole(y3, s4, G);
        return ladder_responses[mode](*this);
    });
}
