/*
 * Computes control values from a module's parameter bytes, one result per process call, handed
 * back through synth_mod_result. Delay, latch, min, max and compare carry state from call to call,
 * so their output depends on how often they run; clamp, wrap, fold, lerp, morph and calculate work
 * from the current inputs alone. The delay needs attach_memory before its first process call,
 * since its history lives in the work memory.
 */
#include "engine/mod/arithmetic_mods.h"

#include "engine/mod/logic_mods.h"

#include <cmath>

namespace {

namespace delay_byte {
constexpr int input = 1, time = 2;
}
namespace hold_byte {
constexpr int input = 1, trigger = 2;
}
namespace compare_byte {
constexpr int input = 1, threshold_high = 2, threshold_low = 3, gate_out = 4, gate_op = 5, trig_out_high = 6,
              trig_out_low = 7;
}
namespace interval_byte {
constexpr int input = 1, min = 2, max = 3;
}
namespace lerp_byte {
constexpr int input_begin = 1, input_end = 2, lerp = 3;
}
namespace morph_byte {
constexpr int stop1 = 1, stop2 = 2, lerp = 3;
constexpr int value[4] = {4, 5, 6, 7};
}
namespace calculate_byte {
// Inputs and operators alternate in the parameter bytes: op[k] joins the running result with
// input[k + 1].
constexpr int input[4] = {1, 3, 5, 7};
constexpr int op[3] = {2, 4, 6};
}

enum arithmetic_t : uint8_t
{
    arithmetic_add = 0,
    arithmetic_subtract = 1,
    arithmetic_multiply = 2,
    arithmetic_minimum = 3,
    arithmetic_maximum = 4,
};

// On the trigger the held value becomes the input.
float take_on_trigger(const synth_dsp_mod_ctx_t* ctx, float& held)
{
    const float x = synth_mod_value_param(ctx, hold_byte::input);
    if (synth_mod_trigger_input(ctx, ctx->params[hold_byte::trigger]))
        held = x;
    // The current input is returned whether or not the trigger fired, so min and max can go on
    // comparing it with the held value.
    return x;
}

// The interval of clamp, wrap and fold: bounds P/127; reversed bounds mirror
// the input.
struct interval_t
{
    float y, lo, hi;
};

interval_t interval_of(const synth_dsp_mod_ctx_t* ctx)
{
    const float x = synth_mod_value_param(ctx, interval_byte::input);
    const float mn = synth_mod_param(ctx, interval_byte::min) / 127.0f;
    const float mx = synth_mod_param(ctx, interval_byte::max) / 127.0f;
    // With min at 1 and max at 0, an input of 0.2 becomes 1 + 0 - 0.2 = 0.8 in the interval 0..1.
    // lo <= hi holds for either order of the bounds.
    return {mx < mn ? mn + mx - x : x, mn < mx ? mn : mx, mn < mx ? mx : mn};
}

} // namespace

void synth_dsp_mod_delay::attach_memory(void* work_memory)
{
    history_.attach(work_memory);
}

float synth_dsp_mod_delay::process(synth_dsp_mod_ctx_t* ctx)
{
    const float f =
        synth_mod_delay_read_position(history_.write_position, synth_mod_delay_blocks(ctx, delay_byte::time));
    // The whole part of the position picks the entry and the fraction blends it with the next one;
    // both indices wrap at the ring's end.
    const uint64_t i = uint64_t(f) % synth_mod_delay_ring;
    const uint64_t next = (i + 1) % synth_mod_delay_ring;
    const float* h = history_.entries;
    const float out = h[i] + (h[next] - h[i]) * (f - std::floor(f));
    const float x = synth_mod_value_param(ctx, delay_byte::input);
    // Pushed after the read, because the read position was taken from the write position before
    // this block. A non-finite input is stored as 0 so that it cannot come back out of the history
    // later.
    history_.push(std::isfinite(x) ? x : 0.0f);
    return synth_mod_result(ctx, out);
}

float synth_dsp_mod_latch::process(synth_dsp_mod_ctx_t* ctx)
{
    take_on_trigger(ctx, held_);
    return synth_mod_result(ctx, held_);
}

float synth_dsp_mod_min::process(synth_dsp_mod_ctx_t* ctx)
{
    const float x = take_on_trigger(ctx, held_);
    // A trigger has just set held_ to x, so the minimum starts over from the current input;
    // otherwise it can only fall.
    held_ = x < held_ ? x : held_;
    return synth_mod_result(ctx, held_);
}

float synth_dsp_mod_max::process(synth_dsp_mod_ctx_t* ctx)
{
    const float x = take_on_trigger(ctx, held_);
    held_ = x > held_ ? x : held_;
    return synth_mod_result(ctx, held_);
}

float synth_dsp_mod_compare::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const float x = synth_mod_value_param(ctx, compare_byte::input);
    const float a = synth_mod_unipolar(ctx, compare_byte::threshold_high);
    const float b = synth_mod_unipolar(ctx, compare_byte::threshold_low);
    // The thresholds are ordered by value whatever their bytes say.
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    // Hysteresis: with thresholds 0.4 and 0.6 the state turns on above 0.6, stays on at 0.5 and
    // turns off at 0.4 or below. Triggers fire only on these changes, not on every call.
    if (above_)
    {
        if (!(x > lo))
        {
            above_ = 0;
            synth_mod_trigger_output(ctx, p[compare_byte::trig_out_low]);
        }
    }
    else if (x > hi)
    {
        above_ = 1;
        synth_mod_trigger_output(ctx, p[compare_byte::trig_out_high]);
    }
    // The gate is combined with the value it already holds, on every call and not just on a
    // change.
    if (uint8_t* gate = synth_mod_gate_output(ctx, p[compare_byte::gate_out]))
        *gate = synth_mod_logic(p[compare_byte::gate_op], *gate != 0, above_ != 0) ? 1 : 0;
    return synth_mod_result(ctx, above_ ? 1.0f : 0.0f);
}

float synth_dsp_mod_clamp::process(synth_dsp_mod_ctx_t* ctx)
{
    const interval_t v = interval_of(ctx);
    return synth_mod_result(ctx, v.y < v.lo ? v.lo : (v.y > v.hi ? v.hi : v.y));
}

float synth_dsp_mod_wrap::process(synth_dsp_mod_ctx_t* ctx)
{
    const interval_t v = interval_of(ctx);
    const float w = v.hi - v.lo;
    if (!(w > 0.0f))
        return synth_mod_result(ctx, v.y); // an empty interval passes the input through
    // Between 0.25 and 0.75, an input of 0.9 lies 1.3 widths above lo, so one width is taken off
    // and 0.4 remains. An input equal to hi comes out as lo.
    return synth_mod_result(ctx, v.y - std::floor((v.y - v.lo) / w) * w);
}

float synth_dsp_mod_fold::process(synth_dsp_mod_ctx_t* ctx)
{
    const interval_t v = interval_of(ctx);
    const float w = v.hi - v.lo;
    if (!(w > 0.0f))
        return synth_mod_result(ctx, v.y);
    // The lap number, negative below lo. Between 0.25 and 0.75, an input of 0.9 has n = 1 and r =
    // 0.4, and the odd lap mirrors it to 0.6; 0.1 has n = -1 and r = 0.6 and gives 0.4.
    const float n = std::floor((v.y - v.lo) / w);
    const float r = v.y - n * w;
    // Odd laps run backwards.
    return synth_mod_result(ctx, std::fmod(n, 2.0f) != 0.0f ? v.lo + v.hi - r : r);
}

float synth_dsp_mod_lerp::process(synth_dsp_mod_ctx_t* ctx)
{
    const float a = synth_mod_value_param(ctx, lerp_byte::input_begin);
    const float b = synth_mod_value_param(ctx, lerp_byte::input_end);
    return synth_mod_result(ctx, a + (b - a) * synth_mod_value_param(ctx, lerp_byte::lerp));
}

float synth_dsp_mod_morph::process(synth_dsp_mod_ctx_t* ctx)
{
    auto limit = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    // The limits hold the stops off 0 and 1, where the outer segments would divide by zero.
    float p1 = limit(synth_mod_unipolar(ctx, morph_byte::stop1), 0.001f, 0.998f);
    const float p2 = limit(synth_mod_unipolar(ctx, morph_byte::stop2), 0.002f, 0.999f);
    if (p1 == p2)
        p1 = p2 - 0.01f;
    // Only the stops are sorted, not the values: v[1] sits at the lower stop and v[2] at the upper
    // one, whichever byte set them. With stops 0.25 and 0.75, w = 0.5 gives the midpoint of v[1]
    // and v[2].
    const float lo = p1 < p2 ? p1 : p2, hi = p1 < p2 ? p2 : p1;
    float v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = synth_mod_bipolar(ctx, morph_byte::value[i]);
    const float w = synth_mod_value_param(ctx, morph_byte::lerp); // not clamped: outside 0..1 extrapolates
    float out;
    if (w < lo)
        out = v[0] + (v[1] - v[0]) * w / lo;
    else if (w < hi)
        out = v[1] + (v[2] - v[1]) * (w - lo) / (hi - lo);
    else
        out = v[2] + (v[3] - v[2]) * (w - hi) / (1.0f - hi);
    return synth_mod_result(ctx, out);
}

float synth_dsp_mod_calculate::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    float a = synth_mod_value_param(ctx, calculate_byte::input[0]);
    // Strictly left to right, without operator precedence: 0.5 add 0.25 multiply 0.5 gives 0.375.
    // Intermediate results may leave -1..1, as only the final one is clamped.
    for (int k = 0; k < 3; ++k)
    {
        const float b = synth_mod_value_param(ctx, calculate_byte::input[k + 1]);
        switch (p[calculate_byte::op[k]])
        {
        case arithmetic_add: a += b; break;
        case arithmetic_subtract: a -= b; break;
        case arithmetic_multiply: a *= b; break;
        case arithmetic_minimum: a = b < a ? b : a; break;
        case arithmetic_maximum: a = b > a ? b : a; break;
        default: break; // leaves a unchanged
        }
    }
    return synth_mod_result(ctx, a < -1.0f ? -1.0f : (a > 1.0f ? 1.0f : a));
}
