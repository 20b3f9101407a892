/*
 * Reshapes one input value per block into a modulation value. Each process reads its input with
 * synth_mod_value_param, shapes it and returns it through synth_mod_result. Xform, smooth and
 * accumulate carry state from block to block, so their timing counts process calls; the other
 * kinds keep no fields. Xform and smooth share glide_step for their linear glide.
 */
#include "engine/mod/shaping_mods.h"

#include "engine/tables.h"

#include <cmath>

namespace {

namespace xform_byte {
constexpr int input = 1, min = 2, max = 3, curve = 4, curve_type = 5, rise_time = 6, fall_time = 7;
}
namespace curve_byte {
constexpr int input = 1, shape = 2, amount = 3;
}
namespace quantize_byte {
constexpr int input = 1, steps = 2;
}
namespace polarize_byte {
constexpr int input = 1, polarity_change = 2;
}
namespace smooth_byte {
constexpr int input = 1, rise_time = 2, fall_time = 3, shape = 4, link = 5, reset_trigger = 6;
}
namespace accumulate_byte {
constexpr int input = 1, gain = 2, filter = 3, overflow_behavior = 4, reset_trigger = 5, trig_out = 6;
}
namespace lut16_byte {
constexpr int input = 1, steps = 2, lerp = 3, step1 = 4;
constexpr int max_steps = 16;
}

enum overflow_t : uint8_t
{
    overflow_saturate = 0,
    overflow_reset = 1,
    overflow_wrap = 2,
    overflow_fold = 3,
};

// One block of the linear glide toward y with the time index (0..127).
float glide_step(synth_mod_linear_glide_t& g, float y, float time_index, float time_key)
{
    // time_key only detects a changed time, while time_index reads the tables. A restart sets out
    // from the current output, so nothing jumps, but an input that moves every block only gets the
    // first step of each new glide.
    if (time_key != g.time || y != g.target)
    {
        g.time = time_key;
        g.target = y;
        g.remaining = uint64_t(synth_lerp(glide_blocks, time_index));
        // With zero blocks the step is unused and the output takes the target below at once.
        g.step = g.remaining != 0 ? synth_lerp(glide_inverse, time_index) * (y - g.output) : 0.0f;
    }
    // The block after the last step assigns the target itself, which removes the rounding error of
    // the summed steps.
    if (g.remaining != 0)
    {
        g.output += g.step;
        --g.remaining;
    }
    else
        g.output = y;
    // A non-finite input must not keep the glide poisoned.
    if (!std::isfinite(g.output))
        g = {};
    return g.output;
}

} // namespace

// Range, curve and glide run in that order, so the glide smooths jumps made by the curve settings
// as well as those of the input.
float synth_dsp_mod_xform::process(synth_dsp_mod_ctx_t* ctx)
{
    const float x = synth_mod_value_param(ctx, xform_byte::input);
    const float mn = synth_mod_param(ctx, xform_byte::min) / 127.0f;
    const float mx = synth_mod_param(ctx, xform_byte::max) / 127.0f;
    const float lo = mn < mx ? mn : mx, hi = mn < mx ? mx : mn;
    // With min at 127 and max at 0, an input of 0.25 becomes 0.75.
    float y = mx < mn ? mn + mx - x : x; // reversed bounds mirror the input
    y = y < lo ? lo : (y > hi ? hi : y);
    y = synth_curve_signed(ctx->params[xform_byte::curve_type], synth_mod_unipolar(ctx, xform_byte::curve), y);
    // The direction is judged from where the glide stands now, not from the previous input.
    const float t = synth_mod_param(ctx, glide_.output <= y ? xform_byte::rise_time : xform_byte::fall_time);
    return synth_mod_result(ctx, glide_step(glide_, y, t, t / 127.0f));
}

float synth_dsp_mod_curve::process(synth_dsp_mod_ctx_t* ctx)
{
    const float x = synth_mod_value_param(ctx, curve_byte::input);
    return synth_mod_result(
        ctx, synth_curve_signed(ctx->params[curve_byte::shape], synth_mod_unipolar(ctx, curve_byte::amount), x));
}

float synth_dsp_mod_quantize::process(synth_dsp_mod_ctx_t* ctx)
{
    const float x = synth_mod_value_param(ctx, quantize_byte::input);
    const float n = std::floor(synth_mod_param(ctx, quantize_byte::steps));
    // n levels span n - 1 intervals, so 0 and 1 are both levels. Five steps turn 0.4 into 0.5. The
    // minimum of 2 prevents a division by zero.
    const float e = (n < 2.0f ? 2.0f : n) - 1.0f;
    return synth_mod_result(ctx, std::round(x * e) / e); // halves away from zero
}

float synth_dsp_mod_polarize::process(synth_dsp_mod_ctx_t* ctx)
{
    const float x = synth_mod_value_param(ctx, polarize_byte::input);
    // Choice 0 maps 0..1 to -1..1, so 0.25 becomes -0.5; any other value maps it back.
    return synth_mod_result(ctx, ctx->params[polarize_byte::polarity_change] == 0 ? 2.0f * x - 1.0f : 0.5f * x + 0.5f);
}

// Both smoothers run every block whatever the shape, so a change of shape switches to one that is
// already following the input.
float synth_dsp_mod_smooth::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const float x = synth_mod_value_param(ctx, smooth_byte::input);
    const float rise = synth_mod_unipolar(ctx, smooth_byte::rise_time);
    const float fall = p[smooth_byte::link] != 0 ? rise : synth_mod_unipolar(ctx, smooth_byte::fall_time);
    // Both smoothers jump to the input. Should glide_step restart in this block, it has no
    // distance left to cover.
    if (synth_mod_trigger_input(ctx, p[smooth_byte::reset_trigger]))
    {
        glide_.output = x;
        exponential_ = x;
        glide_.remaining = 0;
    }
    const float u = x >= glide_.output ? rise : fall;
    const float linear = glide_step(glide_, x, 127.0f * u, u);
    // Chosen separately from u, since the two smoothers can lie on opposite sides of the input.
    const float w = x >= exponential_ ? rise : fall;
    // The coefficient is the share of the distance that remains: at 0.5, a move from 0 to 1 passes
    // 0.5, then 0.75.
    exponential_ = (exponential_ - x) * synth_lerp(glide_coefficient, 127.0f * w) + x;
    if (!std::isfinite(exponential_))
        exponential_ = 0.0f;
    return synth_mod_result(ctx, p[smooth_byte::shape] != 0 ? linear : exponential_);
}

// Adds up how much the input moves. filter_ follows the scaled input, and the distance it still
// lags is added each block, so a steady input stops adding once the filter catches up.
float synth_dsp_mod_accumulate::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const float x = synth_mod_value_param(ctx, accumulate_byte::input);
    const float g = synth_mod_param(ctx, accumulate_byte::gain);
    const float l = (g < 127.0f ? g / 512.0f : 0.25f) * x;
    const float f = synth_mod_param(ctx, accumulate_byte::filter);
    const float c = f < 127.0f ? synth_lerp(glide_coefficient, 127.0f - 0.9921875f * f) : 0.0f;
    const float h = (filter_ - l) * c;
    filter_ = l + h;
    if (!std::isfinite(filter_))
        filter_ = 0.0f;
    float o = std::fabs(h); // the size of the input's variation

    // folding_down_ may stay set here: the next movement then takes the sum below 0, which turns
    // it upward again.
    if (synth_mod_trigger_input(ctx, p[accumulate_byte::reset_trigger]))
        accumulator_ = 0.0f;
    const uint8_t behaviour = p[accumulate_byte::overflow_behavior];
    if (behaviour == overflow_fold && folding_down_)
    {
        // Falling from 0.1 by 0.3 gives -0.2, reflected to 0.2 and rising from then on.
        o = accumulator_ - o;
        if (o < 0.0f)
        {
            folding_down_ = 0;
            o = -o;
        }
    }
    else
    {
        // Leaving fold mode forgets the direction, so a later return starts upward.
        folding_down_ = 0;
        o = accumulator_ + o;
    }
    if (o >= 1.0f)
    {
        bool overflowed = true;
        switch (behaviour)
        {
        case overflow_saturate:
            // Triggers only on arrival at 1, not in each block spent there.
            overflowed = accumulator_ != 1.0f;
            o = 1.0f;
            break;
        case overflow_reset: o = 0.0f; break;
        // A sum of 2.25 becomes 0.25.
        case overflow_wrap:
            // Down by whole units into (0, 1] at once: a loop would never end
            // for a huge or infinite sum.
            if (o > 1.0f)
                o -= std::ceil(o - 1.0f);
            break;
        case overflow_fold:
            folding_down_ = 1;
            // Reflects at the top: 1.25 becomes 0.75, and the next block counts down.
            o = 2.0f - o;
            break;
        default: overflowed = false; break;
        }
        if (overflowed)
            synth_mod_trigger_output(ctx, p[accumulate_byte::trig_out]);
    }
    // An infinite sum turns into NaN when wrapped, and restarts from 0 here.
    if (!std::isfinite(o))
        o = 0.0f;
    accumulator_ = o;
    return synth_mod_result(ctx, o);
}

float synth_dsp_mod_lut16::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    float x = synth_mod_value_param(ctx, lut16_byte::input);
    x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; // NaN reads as 0 too
    const uint8_t raw = p[lut16_byte::steps];
    const int n = raw < 1 ? 1 : (raw > lut16_byte::max_steps ? lut16_byte::max_steps : raw);
    // The input spans n - 1 intervals: with 5 steps, 0.625 gives position 2.5, halfway from step 2
    // to step 3 counted from 0. Without lerp the fraction is dropped.
    const float position = x * float(n - 1);
    int i = int(position);
    i = i > n - 1 ? n - 1 : i;
    const float value = synth_mod_unipolar(ctx, lut16_byte::step1 + i);
    // The bound keeps the next step within the sixteen step bytes. In a shorter table the last
    // step may read one beyond it, but with weight 0.
    if (p[lut16_byte::lerp] == 1 && i < lut16_byte::max_steps - 1)
    {
        const float next = synth_mod_unipolar(ctx, lut16_byte::step1 + i + 1);
        return synth_mod_result(ctx, value + (next - value) * (position - float(i)));
    }
    return synth_mod_result(ctx, value);
}
