/*
 * Shapes a value by blending a linear table with a bent one, optionally keeping the value's sign.
 */
#include "engine/mod/mod_common.h"

#include "engine/tables.h"

float synth_curve(uint8_t type, float a, float x)
{
    // A NaN fails the first comparison and becomes 0, so the table position below stays within
    // 0..63.
    a = a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f;
    x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    const float p = 63.0f * x;
    const float mid = synth_lerp(curve_linear, p);
    if (a < 0.5f)
    {
        const float low = synth_lerp(type == 1 ? curve_inverse_sigmoid : curve_log, p);
        return low + (mid - low) * (2.0f * a);
    }
    const float high = synth_lerp(type == 1 ? curve_sigmoid : curve_exp, p);
    return mid + (high - mid) * (2.0f * a - 1.0f);
}

float synth_curve_signed(uint8_t type, float a, float v)
{
    const float m = v < 0.0f ? -v : v;
    const float c = synth_curve(type, a, m);
    return v < 0.0f ? -c : c;
}
