// Tables, the fast tangent and the state-variable filter step shared by the
// modal bank, string and reverb cores. Tables are built by the compiler.
#pragma once

#include "common/const_table.h"
#include "engine/dsp_common.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// 2^((i - 128) / 12) and 2^(i / 3072): whole semitones and 1/256 steps of one.
extern const synth_table_t<float, 256> synth_dsp_semitone_ratio_high;
extern const synth_table_t<float, 256> synth_dsp_semitone_ratio_low;

// 10^(4 i / 256) for i = 0..256, then a guard equal to the last entry.
extern const synth_table_t<float, 258> synth_dsp_four_decades;

// Step by which the modal bank stretches its partials, by 256 x structure:
// slightly negative (compressed partials) up to 64, harmonic at 64, then
// rising ever faster to 2 at 255. A monotone cubic through the tuned rows;
// guard at 257.
extern const synth_table_t<float, 258> synth_dsp_resonator_stiffness;

// atan(2^(-i/12)) / pi: the phase delay, in periods, of a critically damped
// two-pole low-pass whose cutoff lies i semitones above the tone. Guard at 257.
extern const synth_table_t<float, 258> synth_dsp_damping_shift;

// 2^((x - 128) / 12) for x in 0..256 semitones (held inside that range).
inline float synth_dsp_semitone_ratio(float x)
{
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > 255.99f)
        x = 255.99f;
    const int whole = int(x);
    const int fine = int((x - float(whole)) * 256.0f);
    return synth_dsp_semitone_ratio_high[whole] * synth_dsp_semitone_ratio_low[fine & 255];
}

// Sample n of a strike `length` samples long: a sweep from 0 Hz up to half
// the sample rate, at the power of uniform noise of amplitude 1. Its spectrum
// is flat and the same at every strike; a burst of noise one period long gave
// each harmonic a random level, so the same note came out up to 15 dB louder
// or softer from one strike to the next.
inline float synth_dsp_strike_sample(uint64_t n, uint64_t length)
{
    const double x = double(n);
    const double turns = 0.25 * x * x / double(length > 0 ? length : 1);
    return 0.81649658f * float(std::cos(6.283185307179586 * (turns - std::floor(turns))));
}

// Linear interpolation in a 257-point table (plus guard) at x in 0..256 (held).
inline float synth_dsp_table_257(const float* table, float x)
{
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > 256.0f)
        x = 256.0f;
    const int i = int(x);
    return table[i] + (table[i + 1] - table[i]) * (x - float(i));
}

// tan(pi f) for f in 0..0.5, as the coefficient of the filter below; close
// enough (a fraction of a cent) below f = 0.1 to tune resonances.
inline float synth_dsp_tan_pi(float f)
{
    const float f2 = f * f;
    return f * (f2 * (f2 * 55.787395f + 10.108047f) + 3.1415927f);
}

// Shorter form, for filters whose tuning matters less.
inline float synth_dsp_tan_pi3(float f)
{
    return f * (f * f * 10.108047f + 3.1415927f);
}

// Two-pole state-variable filter in topology-preserving form: coefficient g,
// damping r (1/Q), h = 1 / (1 + g (g + r)), states s1, s2.
struct synth_dsp_svf_t
{
    float g;
    float r;
    float h;
    float s1;
    float s2;
};

inline void synth_dsp_svf_tune(synth_dsp_svf_t* f, float g, float r)
{
    f->g = g;
    f->r = r;
    f->h = 1.0f / (1.0f + g * (g + r));
}

// One step; returns the low-pass output and leaves the band-pass in *band.
inline float synth_dsp_svf_step(float g, float r, float h, float& s1, float& s2, float x, float* band)
{
    const float v = g * h * (x - (g + r) * s1 - s2);
    const float b = s1 + v;
    const float l = s2 + g * b;
    s1 = b + v;
    s2 = l + g * b;
    *band = b;
    return l;
}

inline float synth_dsp_svf_low_pass(synth_dsp_svf_t* f, float x)
{
    float band;
    return synth_dsp_svf_step(f->g, f->r, f->h, f->s1, f->s2, x, &band);
}

