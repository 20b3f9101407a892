// The band-limited step that the oscillators' edges are corrected with. A
// naive edge is replaced by a step smoothed with a kernel four samples wide,
// so each edge corrects the two samples before it and the two after it and
// the waves come out two samples late. The kernel is piecewise linear, its
// heights at 0, 1/2, 1 and 3/2 samples from its centre 96, 63, 13 and -10
// (over 114, so that its area is 1), 0 at 2. Against the plain two-sample
// correction (a triangle kernel) it passes the same band within 0.3 dB up to
// 16 kHz, and it holds what folds back from 29 to 46 kHz (where a high
// note's harmonics 14 to 22 lie) 10 to 25 dB lower: a sawtooth at 2 kHz
// folds some 48 dB under its harmonics instead of 34. Its small negative
// lobe lets an edge overshoot by about 3 %.
#pragma once

#include "common/const_table.h"

#include <cstdint>

namespace synth_step_kernel {

constexpr double height[5] = {96.0 / 114.0, 63.0 / 114.0, 13.0 / 114.0, -10.0 / 114.0, 0.0};

// The kernel's area beyond x samples from its centre (0..2): 1/2 at 0, 0 at 2.
constexpr double tail(double x)
{
    if (x >= 2.0)
        return 0.0;
    const int i = int(x * 2.0);
    const double s = x - 0.5 * i;
    double area = height[i] * (0.5 - s) + (height[i + 1] - height[i]) * (0.25 - s * s);
    for (int j = i + 1; j < 4; ++j)
        area += 0.25 * (height[j] + height[j + 1]);
    return area;
}

// The tail at 256 points a sample over 0..2, and one more at 2.
constexpr int tail_points = 513;

constexpr synth_table_t<float, tail_points> make_float_tail()
{
    synth_table_t<float, tail_points> t{};
    for (int i = 0; i < tail_points; ++i)
        t.v[i] = float(tail(i / 256.0));
    return t;
}

// The same in units of 2^-24 of the step.
constexpr synth_table_t<int32_t, tail_points> make_fixed_tail()
{
    synth_table_t<int32_t, tail_points> t{};
    for (int i = 0; i < tail_points; ++i)
    {
        const double v = tail(i / 256.0) * 16777216.0;
        t.v[i] = int32_t(v < 0.0 ? v - 0.5 : v + 0.5);
    }
    return t;
}

inline constexpr synth_table_t<float, tail_points> float_tail = make_float_tail();
inline constexpr synth_table_t<int32_t, tail_points> fixed_tail = make_fixed_tail();

// The tail at `whole` + x samples, x in 0..1 (anything else, a NaN too, is
// held to that range).
[[gnu::always_inline]] inline float tail_at(int whole, float x)
{
    if (!(x > 0.0f))
        x = 0.0f;
    const float p = (x < 1.0f ? x : 1.0f) * 256.0f;
    int i = int(p);
    i = i < 255 ? i : 255;
    const float* t = float_tail.v + whole * 256 + i;
    return t[0] + (p - float(i)) * (t[1] - t[0]);
}

// The corrections of a rising step of 1 that happened t (0..1) of a sample
// before the current sample: added to w[0] and w[1] (the two samples before
// it) and w[2] (the current one) and w[3] (the one after). A falling step
// passes -1; `size` scales them.
[[gnu::always_inline]] inline void add_step(float* w, float t, float size)
{
    const float u = 1.0f - t;
    w[0] += size * tail_at(1, u);
    w[1] += size * tail_at(0, u);
    w[2] -= size * tail_at(0, t);
    w[3] -= size * tail_at(1, t);
}

// The four corrections of a rising step of 1 side by side, at 256 points a
// sample over t = 0..1 and one more at 1: {tail(2 - t), tail(1 - t),
// -tail(t), -tail(1 + t)}, so that a step takes one lookup and one
// four-wide multiply-add. Oscillators with several steps a sample use it.
// The point at 1 is repeated once, so t = 1 needs no case of its own.
struct alignas(16) quad_table_t
{
    float v[258][4]{};
};

constexpr quad_table_t make_quad_tail()
{
    quad_table_t q{};
    for (int j = 0; j <= 257; ++j)
    {
        const int i = j < 256 ? j : 256;
        q.v[j][0] = float(tail(2.0 - i / 256.0));
        q.v[j][1] = float(tail(1.0 - i / 256.0));
        q.v[j][2] = -float(tail(i / 256.0));
        q.v[j][3] = -float(tail(1.0 + i / 256.0));
    }
    return q;
}

inline constexpr quad_table_t quad_tail = make_quad_tail();

// add_step by the table above, with t given in 1/256 of a sample (0..256):
// the same corrections within float rounding.
[[gnu::always_inline]] inline void add_step_quad(float* w, float t256, float size)
{
    typedef float four_t __attribute__((vector_size(16)));
    const float p = t256 > 0.0f ? (t256 < 256.0f ? t256 : 256.0f) : 0.0f;
    const int i = int(p);
    four_t a, b, out;
    __builtin_memcpy(&a, quad_tail.v[i], sizeof a);
    __builtin_memcpy(&b, quad_tail.v[i + 1], sizeof b);
    __builtin_memcpy(&out, w, sizeof out);
    out += size * (a + (p - float(i)) * (b - a));
    __builtin_memcpy(w, &out, sizeof out);
}

// The same in integers: t in 1/65536 of a sample (0..0xFFFF), a step of
// `size` in the samples' own units.
[[gnu::always_inline]] inline int32_t fixed_tail_at(int whole, uint32_t x)
{
    const int32_t* t = fixed_tail.v + whole * 256 + (x >> 8);
    return t[0] + (((t[1] - t[0]) * int32_t(x & 0xFF)) >> 8);
}

[[gnu::always_inline]] inline int32_t fixed_part(int32_t tail, int32_t size)
{
    return int32_t((int64_t(tail) * size + (int64_t(1) << 23)) >> 24);
}

[[gnu::always_inline]] inline void add_fixed_step(int32_t* w, uint32_t t, int32_t size)
{
    const uint32_t u = 0xFFFF - t;
    w[0] += fixed_part(fixed_tail_at(1, u), size);
    w[1] += fixed_part(fixed_tail_at(0, u), size);
    w[2] -= fixed_part(fixed_tail_at(0, t), size);
    w[3] -= fixed_part(fixed_tail_at(1, t), size);
}

} // namespace synth_step_kernel
