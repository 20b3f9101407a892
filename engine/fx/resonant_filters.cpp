#include "engine/fx/resonant_filters.h"

#include "engine/fx/drive.h"
#include "engine/osc/osc_tables.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

constexpr float half_pi = 1.57079632679f;
constexpr float quarter_pi = 0.78539816340f;

inline float tan_poly(float l)
{
    const float l2 = l * l;
    return l * (1.0f + l2 * (0.31755f + 0.2033f * l2));
}

// The warp as a quotient without a branch, so a loop of them vectorises: the
// polynomial of the side the cutoff falls on, over 1 below the split (which
// leaves it as it is) and under 1 above it.
struct warp_quotient_t
{
    float numerator, denominator;
};

inline warp_quotient_t warp_quotient(float cutoff)
{
    const float l = cutoff * half_pi;
    const bool low = l < quarter_pi;
    const float t = tan_poly(synth_select(low, l, half_pi - l));
    return {synth_select(low, t, 1.0f), synth_select(low, 1.0f, t)};
}

} // namespace

float synth_dsp_filter_warp(float cutoff)
{
    const warp_quotient_t q = warp_quotient(cutoff);
    return q.numerator / q.denominator;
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

// synth_dsp_filter_warp of every sample's cutoff as whole-block loops.
inline void warp_block(const float* cutoff, float* warped)
{
    alignas(16) float numerator[synth_block_size], denominator[synth_block_size];
    for (int j = 0; j < synth_block_size; ++j)
    {
        const warp_quotient_t q = warp_quotient(cutoff[j]);
        numerator[j] = q.numerator;
        denominator[j] = q.denominator;
    }
    for (int j = 0; j < synth_block_size; ++j)
        warped[j] = numerator[j] / denominator[j];
}

// What both kinds do around their filter: the cutoff glide and the linear
// ramps of cutoff and resonance across the block, then dry/wet. `run` gets
// the bus, the wet block, the warped cutoff and the resonance of every
// sample, the mode, and whether both hold still over the block (every
// sample's the same), and filters the whole block.
template <class Filter, class Run> void filter_block(Filter* f, synth_dsp_fx_ctx_t* ctx, Run&& run)
{
    using param = synth_dsp_filter_param;
    float* const bus = synth_dsp_fx_bus(ctx);
    const float a = synth_dsp_filter_cutoff(ctx->params[param::cutoff], ctx->params[param::keyfollow], ctx);
    f->cutoff_smoothed = synth_dsp_glide(f->cutoff_smoothed, a, synth_dsp_fx_glide_block);
    const float c = f->cutoff_smoothed;
    const float r = synth_dsp_fx_unipolar(ctx, param::resonance);
    const uint8_t mode_byte = ctx->params[param::mode];
    const int mode = mode_byte < Filter::mode_count ? mode_byte : 0;
    const float c0 = f->prev_cutoff, r0 = f->prev_resonance;
    const float dc = (c - c0) * (1.0f / float(synth_block_size));
    const float dr = (r - r0) * (1.0f / float(synth_block_size));
    alignas(16) float cutoff[synth_block_size], warped[synth_block_size], resonance[synth_block_size];
    for (int j = 0; j < synth_block_size; ++j)
    {
        cutoff[j] = c0 + dc * float(j + 1);
        resonance[j] = r0 + dr * float(j + 1);
    }
    // A cutoff that holds still warps to one value for the whole block.
    const bool steady = dc == 0.0f && dr == 0.0f;
    if (dc == 0.0f)
        std::fill(warped, warped + synth_block_size, synth_dsp_filter_warp(cutoff[0]));
    else
        warp_block(cutoff, warped);
    float* const wet = ctx->scratch_a;
    // A filter whose memories are all 0 fed a silent block (an idle voice's,
    // a tail that has died away) would only work zeros into zeros.
    // (A sounding block ends the look at its first sample.)
    const bool silent = std::all_of(bus, bus + synth_block_size, [](float x) { return x == 0.0f; });
    if (silent && f->still())
        std::fill(wet, wet + synth_block_size, 0.0f);
    else
    {
        run(bus, wet, warped, resonance, mode, steady);
        if (silent)
            f->settle_if_faint();
    }
    f->prev_cutoff = c;
    f->prev_resonance = r;
    synth_dsp_fx_dry_wet(bus, wet, &f->dry_wet_smoothed, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

// Runs `loop` with the mode as a compile-time constant, so the response is
// chosen once per block rather than once per sample.
template <class Loop, int... m> void with_mode_of(int mode, Loop& loop, std::integer_sequence<int, m...>)
{
    ((mode == m ? (loop(std::integral_constant<int, m>{}), 0) : 0), ...);
}

template <int count, class Loop> void with_mode(int mode, Loop&& loop)
{
    with_mode_of(mode, loop, std::make_integer_sequence<int, count>{});
}

// The state-variable filter's responses: low, high, band pass and notch.
template <int mode> inline float svf_response(float lp, float hp, float bp, float notch)
{
    if constexpr (mode == 0)
        return lp;
    else if constexpr (mode == 1)
        return hp;
    else if constexpr (mode == 2)
        return bp;
    else
        return notch;
}

// The ladder's responses from its input u and the four stage outputs: the
// four low passes, the four high passes, two band passes and a notch.
template <int mode> inline float ladder_response(float u, float y1, float y2, float y3, float y4)
{
    if constexpr (mode == 0)
        return y1;
    else if constexpr (mode == 1)
        return y2;
    else if constexpr (mode == 2)
        return y3;
    else if constexpr (mode == 3)
        return y4;
    else if constexpr (mode == 4)
        return u - y1;
    else if constexpr (mode == 5)
        return u - 2.0f * y1 + y2;
    else if constexpr (mode == 6)
        return u - 3.0f * y1 + 3.0f * y2 - y3;
    else if constexpr (mode == 7)
        return u - 4.0f * y1 + 6.0f * y2 - 4.0f * y3 + y4;
    else if constexpr (mode == 8)
        return 2.0f * (y1 - y2);
    else if constexpr (mode == 9)
        return 4.0f * (y2 - 2.0f * y3 + y4);
    else
        return u - 2.0f * y1 + 2.0f * y2;
}

// One sample of the ladder's four stages at coefficient g: the old states'
// parts of the new states (p*) and the weights of the sample's saturated
// input in them (w*); the new state is p + w x input.
struct ladder_step_t
{
    float pa, pb, pc, pd, wa, wb, wc, wd;
};

// The parts of a step that depend on g alone.
struct ladder_parts_t
{
    float two_g, two_h, two_gh, two_g2h, two_g2, two_g3, two_g4;
};

inline ladder_parts_t ladder_parts(float g)
{
    const float g2 = g * g, tg = 2.0f * g, h = g * (1.0f - g);
    const float tg2 = 2.0f * g2;
    return {tg, 2.0f * h, tg * h, 2.0f * g2 * h, tg2, tg2 * g, tg2 * g2};
}

inline ladder_step_t ladder_step(const ladder_parts_t& p, float a, float b, float c, float d)
{
    const float tg = p.two_g, th = p.two_h, tgh = p.two_gh;
    return {a - tg * a,
            (b - tg * b) + th * a,
            (c - tg * c) + (th * b + tgh * a),
            ((d - tg * d) + th * c) + (tgh * b + p.two_g2h * a),
            tg,
            p.two_g2,
            p.two_g3,
            p.two_g4};
}

// Those parts for every sample of a block: formed ahead as a whole-block
// loop, so the sample loop, which waits on the soft clip, is left with the
// parts that need the states.
struct ladder_weights_t
{
    alignas(16) float two_g[synth_block_size], two_h[synth_block_size], two_gh[synth_block_size],
        two_g2h[synth_block_size], two_g2[synth_block_size], two_g3[synth_block_size], two_g4[synth_block_size];

    void fill(const float* G)
    {
        for (int j = 0; j < synth_block_size; ++j)
        {
            const ladder_parts_t p = ladder_parts(G[j]);
            two_g[j] = p.two_g;
            two_h[j] = p.two_h;
            two_gh[j] = p.two_gh;
            two_g2h[j] = p.two_g2h;
            two_g2[j] = p.two_g2;
            two_g3[j] = p.two_g3;
            two_g4[j] = p.two_g4;
        }
    }

    ladder_step_t step(int j, float a, float b, float c, float d) const
    {
        return ladder_step({two_g[j], two_h[j], two_gh[j], two_g2h[j], two_g2[j], two_g3[j], two_g4[j]}, a, b, c, d);
    }
};

// The same for a block whose g holds still: one set, kept in registers,
// serves every sample.
struct ladder_steady_weights_t
{
    ladder_parts_t parts;

    ladder_step_t step(int, float a, float b, float c, float d) const { return ladder_step(parts, a, b, c, d); }
};

// The ladder's four stage states and its last saturated input over a block.
struct ladder_state_t
{
    float a, b, c, d, in;

    // The new states from a sample's step and `in`; returns the response of
    // `mode`, each stage's output the mean of its old and new state.
    template <int mode> float advance(const ladder_step_t& t)
    {
        const float na = t.pa + t.wa * in, nb = t.pb + t.wb * in, nc = t.pc + t.wc * in, nd = t.pd + t.wd * in;
        const float y = ladder_response<mode>(in, 0.5f * (a + na), 0.5f * (b + nb), 0.5f * (c + nc), 0.5f * (d + nd));
        a = na;
        b = nb;
        c = nc;
        d = nd;
        return y;
    }

    void store(float& s1, float& s2, float& s3, float& s4, float& u) const
    {
        s1 = a;
        s2 = b;
        s3 = c;
        s4 = d;
        u = in;
    }
};

} // namespace

void synth_dsp_fx_filter_svf::process(synth_dsp_fx_ctx_t* ctx)
{
    filter_block(this, ctx, [&](const float* bus, float* wet, const float* warped, const float* resonance, int mode, bool) {
        // The next sample's clipper input is this sample's clipped band-pass
        // memory times a weight plus parts known before the clipper has run,
        // so the loop's serial chain is only clipper -> clipper. The
        // coefficients of every sample come first, as a whole-block loop;
        // the next sample's are zero past the block (the next block starts
        // from the memories).
        constexpr int n = synth_block_size;
        alignas(16) float two_r[n], g_plus_2r[n], G[n + 1], X[n + 1], m[n + 1], quarter_g[n + 1],
            clipped_weight[n + 1];
        for (int j = 0; j < n; ++j)
        {
            // Full resonance gives a slightly negative damping: the saturated
            // band-pass memory then self-oscillates at a bounded level.
            const float R = 1.0f - 1.02f * resonance[j];
            const float g = warped[j];
            G[j] = g;
            X[j] = bus[j];
            two_r[j] = 2.0f * R;
            g_plus_2r[j] = g + two_r[j];
            m[j] = 1.0f / (g_plus_2r[j] * g + 1.0f);
            quarter_g[j] = 0.25f * g;
            // Less than 1's part: the memory's own weight of 1 stays exact.
            clipped_weight[j] = -(2.0f * g * m[j] * g_plus_2r[j] + quarter_g[j]);
        }
        G[n] = X[n] = m[n] = quarter_g[n] = clipped_weight[n] = 0.0f;
        with_mode<mode_count>(mode, [&](auto response) {
            float a = s1, b = s2, loss = clip_loss;
            const float h0 = (X[0] - g_plus_2r[0] * a - b) * m[0];
            float z = a + G[0] * h0 + G[0] * h0 + quarter_g[0] * loss; // the first sample's clipper input
            for (int j = 0; j < n; ++j)
            {
                const float x = X[j], g = G[j];
                const float h = (x - g_plus_2r[j] * a - b) * m[j];
                const float band = a + g * h;
                const float low = b + g * band;
                const float notch = x - two_r[j] * band;
                // What the clipper takes off the band-pass memory is handed
                // back slowly (at a quarter of the cutoff's rate), so the
                // memory loses nothing on average. Otherwise a lopsided
                // waveform's compression drains it every sample and the
                // high-pass makes the drain up as DC, amplified by 1/g.
                // z is band + g h + give_back.
                const float give_back = quarter_g[j] * loss;
                const float clipped = synth_dsp_soft_clip(z);
                const float kept = loss + (z - give_back); // the new loss but for the clipped memory
                loss = kept - clipped;
                b = low + g * band;
                const float next_gh = G[j + 1] * ((X[j + 1] - b) * m[j + 1]);
                z = (clipped + ((next_gh + next_gh) + quarter_g[j + 1] * kept)) + clipped_weight[j + 1] * clipped;
                a = clipped;
                wet[j] = svf_response<decltype(response)::value>(low, h, band, notch);
            }
            s1 = a;
            s2 = b;
            clip_loss = loss;
        });
    });
}

void synth_dsp_fx_filter_ladder::process(synth_dsp_fx_ctx_t* ctx)
{
    filter_block(this, ctx, [&](const float* bus, float* wet, const float* warped, const float* resonance, int mode,
                                bool steady) {
        // A stage with input x and state s outputs s + g (x - s) and keeps
        // s + 2 g (x - s), so once a sample's saturated input `in` is known,
        // each new state is a part that depends only on the old states plus a
        // multiple of `in`, and so is the next sample's feedback sum
        // d + g (c + g (b + g a)). The loop's serial chain is then only
        // in -> feedback -> soft clip -> in; the states follow off it. The
        // feedback's coefficients come first as whole-block loops; the
        // states' weights are formed in the loop, which has room for them
        // while it waits on the soft clip.
        constexpr int n = synth_block_size;
        alignas(16) float G[n + 1], drive_inv[n], km_inv[n], km_inv_gamma[n];
        if (steady)
        {
            // Cutoff and resonance hold still: one set of coefficients, worked
            // out as the loops below work out every sample's, serves the block.
            const float k = 4.01f * resonance[0];
            const float m = 1.0f / (1.0f + warped[0]);
            const float g = 1.0f - m;
            const float g2 = g * g;
            const float inv = 1.0f / (1.0f + k * g2 * g2);
            const float gain = 1.0f + 0.5f * k, k_m_inv = k * m * inv;
            const float p = g, p2 = p * p;
            const float gamma = 2.0f * p2 * p2 + g * (2.0f * p2 * p) + g2 * (2.0f * p2) + g2 * g * (2.0f * p);
            for (int j = 0; j < n; ++j)
            {
                G[j] = g;
                drive_inv[j] = bus[j] * gain * inv;
                km_inv[j] = k_m_inv;
                km_inv_gamma[j] = k_m_inv * gamma;
            }
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                const float k = 4.01f * resonance[j];
                const float m = 1.0f / (1.0f + warped[j]);
                const float g = 1.0f - m;
                const float g2 = g * g;
                const float inv = 1.0f / (1.0f + k * g2 * g2);
                G[j] = g;
                // The input rises with the resonance to keep the pass-band level.
                drive_inv[j] = bus[j] * (1.0f + 0.5f * k) * inv;
                km_inv[j] = k * m * inv;
            }
            for (int j = 1; j < n; ++j)
            {
                // The weight of the previous sample's `in` in this sample's
                // feedback sum.
                const float p = G[j - 1], p2 = p * p, g = G[j], g2 = g * g;
                const float gamma = 2.0f * p2 * p2 + g * (2.0f * p2 * p) + g2 * (2.0f * p2) + g2 * g * (2.0f * p);
                km_inv_gamma[j] = km_inv[j] * gamma;
            }
        }
        // The last sample's feedback sum belongs to the next block, which
        // forms it from the states.
        G[n] = 0.0f;
        km_inv_gamma[0] = 0.0f;
        // Without resonance the feedback has no weight: every sample's
        // saturated input is known before the loop, which is left with the
        // states alone (0 x feedback only ever took a zero off the sum).
        // The resonance ramps linearly: 0 at both ends is 0 throughout.
        const bool feedback_free = resonance[0] == 0.0f && resonance[n - 1] == 0.0f;
        alignas(16) float input[n];
        if (feedback_free)
            for (int j = 0; j < n; ++j)
                input[j] = synth_dsp_soft_clip_vector(drive_inv[j]);
        auto run_free = [&](const auto& w) {
            with_mode<mode_count>(mode, [&](auto response) {
                ladder_state_t q {s1, s2, s3, s4, u};
                for (int j = 0; j < n; ++j)
                {
                    q.in = input[j];
                    wet[j] = q.advance<decltype(response)::value>(w.step(j, q.a, q.b, q.c, q.d));
                }
                q.store(s1, s2, s3, s4, u);
            });
        };
        if (feedback_free && steady)
        {
            run_free(ladder_steady_weights_t {ladder_parts(G[0])});
            return;
        }
        ladder_weights_t w;
        w.fill(G);
        if (feedback_free)
            run_free(w);
        else
        {
            // The next sample's g and its powers, in the feedback sum.
            alignas(16) float next2[n], next3[n];
            for (int j = 0; j < n; ++j)
            {
                next2[j] = G[j + 1] * G[j + 1];
                next3[j] = next2[j] * G[j + 1];
            }
            with_mode<mode_count>(mode, [&](auto response) {
                ladder_state_t q {s1, s2, s3, s4, u};
                float feedback = q.d + G[0] * (q.c + G[0] * (q.b + G[0] * q.a)); // without the previous `in`'s part
                for (int j = 0; j < n; ++j)
                {
                    q.in = synth_dsp_soft_clip((drive_inv[j] - km_inv[j] * feedback) - km_inv_gamma[j] * q.in);
                    // The weights of the old states and of `in` in the new states.
                    const ladder_step_t t = w.step(j, q.a, q.b, q.c, q.d);
                    feedback = (t.pd + G[j + 1] * t.pc) + (next2[j] * t.pb + next3[j] * t.pa);
                    wet[j] = q.advance<decltype(response)::value>(t);
                }
                q.store(s1, s2, s3, s4, u);
            });
        }
    });
}
