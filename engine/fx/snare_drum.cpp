/*
 * Feeds the input into a loop of four delay lines, with random jitter on the mixing angles and on
 * the length of line A. Each sample, the high-passed input refreshes an envelope; lines A and B
 * are read and mixed, and the result passes C and D, then a low-pass opened by the envelope and a
 * high-pass. That output, scaled down, returns to line B together with the input. The lines live
 * in work memory, so attach_memory must run before process.
 */
#include "engine/fx/snare_drum.h"

#include "engine/cores/core_tables.h"

#include "engine/random.h"
#include "engine/tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float two_pi = 6.2831853f;
constexpr float excitation_coefficient = 0.99942434f;
// The smoothing factors are the share of the distance to the target that is left after one sample:
// nearer 1 is slower.
constexpr float smoothing_fast = 0.9857073f;
constexpr float smoothing_line_a = 0.8659238f;
constexpr float smoothing_slow = 0.99712497f;
constexpr float smoothing_angle_b = 0.9305503f;
constexpr float highest_cut = 0.14791666f; // 7,100 Hz
constexpr float lowest_cut = 1.0f / 48000.0f;
constexpr int fixed_length = 120;          // lines C and D
// The squares add up to nearly 1, so this mix turns two signals into each other without adding
// energy.
constexpr float mix_c = 0.6373666f, mix_s = 0.7704457f;

// sin(2 pi a) from the 128-point table, a reduced to its fractional part.
inline float table_sin(float a)
{
    a -= float(int(a));
    if (a < 0.0f)
        a += 1.0f;
    return synth_lerp(sine_table_128, a * 128.0f);
}

inline float table_cos(float a)
{
    return table_sin(a + 0.25f);
}

inline float clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// `write` marks the oldest sample, so length 1 is the newest and l.size the oldest. With write =
// 10 and length = 3.25, r is 6.75: a quarter of slot 6 plus three quarters of slot 7.
inline float read(const synth_dsp_snare_line_t& l, float length)
{
    // The lengths follow the input; whatever it holds, the read stays in the line.
    float r = float(l.write) - synth_clamp(length, 1.0f, float(l.size));
    while (r < 0.0f)
        r += float(l.size);
    while (r >= float(l.size))
        r -= float(l.size);
    int i = int(r);
    const float frac = r - float(i);
    if (i >= l.size)
        i = 0;
    const int j = i + 1 >= l.size ? 0 : i + 1;
    return l.buffer[i] + (l.buffer[j] - l.buffer[i]) * frac;
}

// A read a whole number of samples back: the interpolation's fraction is 0.
inline float read_whole(const synth_dsp_snare_line_t& l, int length)
{
    const int r = l.write - length;
    return l.buffer[r >= 0 ? r : r + l.size];
}

inline void write(synth_dsp_snare_line_t& l, float x)
{
    l.buffer[l.write] = x;
    if (++l.write >= l.size)
        l.write = 0;
}

inline float unit(uint32_t r)
{
    return float(double(r) * (1.0 / 4294967296.0));
}

} // namespace

// Splits v into 2^e (1 + m), takes the root of 1 + m by polynomial and halves the exponent, an odd
// one leaving a factor of root 2. For 0.5, e = -1 and m = 0: half is -1, giving 0.5 x 1.4142 =
// 0.7071. The sign is ignored, and 0 gives a tiny positive number.
float synth_dsp_snare_sqrt(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int e = int((bits >> 23) & 0xFF) - 127;
    const uint32_t mantissa = bits & 0x7FFFFF;
    const float m = float(mantissa) * (1.0f / 8388608.0f);
    const float m2 = m * m, m4 = m2 * m2;
    const int half = e >= 0 ? e / 2 : -((1 - e) / 2); // floor(e / 2)
    float r = 1.0f + 5.955673e-8f * float(mantissa) - 0.12047308f * m2 + 0.04585425f * m4 - 0.010765647f * m4 * m2;
    r = std::ldexp(r, half);
    return (e & 1) ? r * 1.4142135f : r;
}

void synth_dsp_fx_snare_drum::attach_memory(void* work_memory)
{
    float* memory = static_cast<float*>(work_memory);
    synth_dsp_snare_line_t* lines[4] = {&line_a, &line_b, &line_c, &line_d};
    for (int k = 0; k < 4; ++k)
        *lines[k] = {memory + k * synth_dsp_snare_line_size, synth_dsp_snare_line_size, 0};
    std::memset(memory, 0, 4 * synth_dsp_snare_line_size * sizeof(float));
    f_low = 0.9163f;   // 2 pi x 7,000 / 48,000
    f_high = 0.02618f; // 2 pi x 200 / 48,000
}

void synth_dsp_fx_snare_drum::process(synth_dsp_fx_ctx_t* ctx)
{
    float* bus = synth_dsp_fx_bus(ctx);
    float* wet = ctx->scratch_a;
    synth_dsp_fx_send(bus, wet, &send_glide, synth_dsp_fx_unipolar(ctx, send));

    const float T = synth_dsp_fx_unipolar(ctx, tuning);
    const float B = synth_dsp_fx_unipolar(ctx, buzz);
    const float D = synth_dsp_fx_unipolar(ctx, damping);
    const float P = synth_dsp_fx_unipolar(ctx, distance);

    // Damping below the middle opens the low-pass from 2 kHz to 9 kHz; above
    // it the high-pass rises from 1 Hz to 200 Hz.
    const float c_low = clamp(D == 0.0f ? 2000.0f : 2000.0f + 7000.0f * synth_dsp_snare_sqrt(2.0f * std::min(D, 0.5f)),
                              1.0f, 10000.0f) / 48000.0f;
    // A D of 0.75 gives 0.5 here and a corner of 200 x 0.25 = 50 Hz.
    const float high_side = 2.0f * clamp(D, 0.5f, 1.0f) - 1.0f;
    const float c_high = std::min(std::max(200.0f * high_side * high_side, 1.0f), 10000.0f) / 48000.0f;
    const float a = 1.0f - T, e = 1.0f - B;
    // The bracket runs from 0 to 10, so the factor runs from 0.999928, a fall to 1/e in about 0.29
    // s, to about 1.000073.
    const float decay = (3.0f * a + 5.0f + 2.0f * P - 5.0f * e) * 0.000014516f + 0.999928f;
    const float D3 = D * D * D;
    const float jitter_centre = 0.995f + 0.0025f * D3, jitter_spread = 0.005f - 0.0025f * D3;
    const float e2 = e * e;
    // From 0.7 at B = 0 to 0.975 at B = 1: staying below 1 lets the loop die away.
    const float loop_gain = 0.975f - 0.275f * e2 * e2;
    // At high `buzz` the decay exceeds 1 and the envelope would grow without
    // end while the input is quiet. Past 1, and past the point where it holds
    // the low cutoff at its ceiling, growing changes nothing: it stops there.
    const float envelope_limit = std::max(highest_cut / c_low, 1.0f);

    // Three random values a sample, drawn for the whole block at once in the
    // order the samples take them.
    uint32_t drawn[3 * synth_block_size];
    synth_random_fill(drawn, 3 * synth_block_size);
    for (int i = 0; i < synth_block_size; ++i)
    {
        const uint32_t* const random = drawn + 3 * i;
        const float x = wet[i];
        const float c = excitation_coefficient;
        // Four high-pass stages in a row, each with its corner near 4.4 Hz, remove slow offsets.
        // The first also inverts, so e1 is the negated input.
        const float a1 = (x1 - x) * c;
        x1 = a1 + x;
        const float b1 = (x2 + a1) * c;
        const float d1 = (x3 + b1) * c;
        x2 = b1 - a1;
        x3 = d1 - b1;
        const float e1 = (x4 + d1) * c;
        x4 = e1 - d1;
        // What the stages removed, negated: a steady input of 0.1 brings h to -0.1 and shortens
        // line B by 0.5 ms.
        const float v = -e1 - x;

        h = (h - v) * smoothing_fast + v;
        envelope = std::fabs(e1) > 0.0001f ? 1.0f : std::min(envelope * decay, envelope_limit);

        // Lengths are in milliseconds times 48 samples. At T = 0.5 line A wanders between 4.5 and
        // 5.5 ms, 216 to 264 samples; the ceiling is 50 ms.
        const float L0 = clamp((unit(random[0]) + 10.0f * a - 0.5f) * 48.0f, 1.0f, 2400.0f);
        const float L1 = clamp((5.0f * h + P + 2.0f) * 48.0f, 1.0f, 2400.0f);
        t0 = (t0 - L0) * smoothing_line_a + L0;
        t1 = (t1 - L1) * smoothing_slow + L1;

        // q spans 0 to 1.5 turns, but the smoothing holds phase_a near the mean of 0.75, where the
        // cosine is 0 and the sine -1: lines A and B then mostly swap signals.
        const float q = float(double(random[1]) * 3.0 / 8589934592.0);
        phase_a = (phase_a - q) * smoothing_fast + q;
        const float ca = table_cos(phase_a), sa = table_sin(phase_a);

        const float z = synth_random_bipolar(random[2]) * jitter_spread + jitter_centre;
        phase_b = (phase_b - z) * smoothing_angle_b + z;
        const float cb = table_cos(phase_b), sb = table_sin(phase_b);

        cut_low = (cut_low - envelope * c_low) * smoothing_slow + envelope * c_low;
        cut_high = (cut_high - c_high) * smoothing_slow + c_high;
        f_low = two_pi * clamp(cut_low, lowest_cut, highest_cut);
        f_high = two_pi * clamp(cut_high, lowest_cut, highest_cut);

        // Each line is read before it is written, so a length of n returns the value from n
        // samples ago.
        const float F = read(line_b, t1);
        const float I = read(line_a, t0);
        write(line_a, I * ca + F * sa);

        const float I2 = I * sa - F * ca;
        const float Pv = read_whole(line_c, fixed_length);
        write(line_c, Pv * mix_c + I2 * mix_s);
        const float U = I2 * mix_c - Pv * mix_s;

        const float Q = read_whole(line_d, fixed_length);
        write(line_d, Q * cb + U * sb);

        w += (U * cb - Q * sb - w) * f_low;
        feedback = (feedback - loop_gain) * smoothing_slow + loop_gain;
        y += (w - y) * f_high;
        const float out = (y - w) * feedback;

        // Closes the loop; subtracting the inverted e1 adds the input in its own polarity.
        write(line_b, out - e1);
        wet[i] = out;
    }

    synth_dsp_fx_dry_wet(bus, wet, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}
