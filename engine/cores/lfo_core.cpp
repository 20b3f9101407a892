#include "engine/cores/lfo_core.h"

#include "engine/random.h"
#include "engine/tables.h"

namespace {

// Also maps NaN to 0, so the float-to-integer conversions below stay defined.
inline double clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? double(v) : 1.0) : 0.0;
}

// Entry `index` of a 16-bit table plus the fraction (0..65535) of the way to
// the next entry. Only the low 16 bits of the result matter: callers keep all
// arithmetic modulo 2^16, so wide intermediates give the same result as a
// 16-bit machine would.
inline int32_t table_at(const int16_t* table, uint32_t index, uint32_t fraction)
{
    const int32_t a = table[index];
    const int64_t d = int64_t(table[index + 1]) - a;
    return a + int32_t((int64_t(fraction) * d) >> 16);
}

// A 1024-point table at a 32-bit position.
inline int32_t table_read(const int16_t* table, uint32_t x)
{
    return table_at(table, x >> 22, (x >> 6) & 0xFFFF);
}

inline int16_t to_s16(int64_t v)
{
    return int16_t(uint16_t(uint64_t(v) & 0xFFFF));
}

int16_t sine_shape(uint32_t phase, int32_t w)
{
    const int32_t s = table_read(lfo_sine, phase);
    if (w <= 0)
    {
        // Blend towards the 7th power of a triangle in phase with the sine.
        const uint32_t p = phase + 0x40000000u;
        uint32_t u = p << 1;
        if (p & 0x80000000u)
            u = ~u;
        const int32_t t = table_read(lfo_sharp, u);
        return to_s16(s + ((int64_t(s - t) * w) >> 15));
    }
    // Blend towards the sine driven ever harder through the fold curve.
    const int32_t gain = int32_t((int64_t(w) * 63487) >> 15) + 2048;
    const int32_t u = int32_t(uint32_t(uint64_t(int64_t(gain) * s)));
    const int32_t c = table_at(lfo_fold, uint32_t((u >> 22) + 512), (uint32_t(u) >> 6) & 0xFFFF);
    return to_s16(s + ((int64_t(c - s) * w) >> 15));
}

int16_t triangle_shape(lfo_core_t* lfo, uint32_t phase, uint32_t v, int32_t w)
{
    // A zero rising slope marks a cache never filled: the start key 0x7FFF is
    // also the key of variation 1.
    if (lfo->tri_key != int16_t(w) || lfo->tri_rising_slope == 0)
    {
        lfo->tri_key = int16_t(w);
        lfo->tri_breakpoint = v << 16;
        if (v < 2)
        {
            lfo->tri_rising_slope = 1u << 27;
            lfo->tri_falling_slope = 1u << 11;
        }
        else
        {
            lfo->tri_rising_slope = (1u << 27) / v;
            lfo->tri_falling_slope = (1u << 27) / (65536u - v);
        }
    }
    const uint32_t y = phase < lfo->tri_breakpoint
                           ? (phase >> 12) * lfo->tri_rising_slope
                           : ((phase - lfo->tri_breakpoint) >> 12) * lfo->tri_falling_slope + 0x80000000u;
    return to_s16(((y >> 15) & 0xFFFF) ^ (y < 0x80000000u ? 0x8000u : 0x7FFFu));
}

int16_t square_shape(uint32_t phase, uint32_t v, uint32_t increment)
{
    // The pulse never gets shorter than two steps, so it cannot vanish.
    const int64_t lo = 2 * int64_t(increment), hi = int64_t(0xFFFFFFFFu) - 2 * int64_t(increment);
    int64_t threshold = int64_t(v) << 16;
    threshold = threshold < lo ? lo : threshold;
    threshold = threshold > hi ? hi : threshold;
    return int64_t(phase) < threshold ? 32767 : -32767;
}

int16_t stepped_shape(uint32_t phase, int32_t w)
{
    const int32_t n = (w * 15 + 491520) >> 16; // 0..14: n + 2 levels
    uint32_t doubled = phase << 1;
    if (phase >= 0x80000000u)
        doubled = ~doubled;
    const uint32_t tri = doubled >> 16;
    const uint32_t q = (tri * uint32_t(n + 2)) >> 16;
    return to_s16((q * (65535u / uint32_t(n + 1))) ^ 0x8000u);
}

float noise_shape(lfo_core_t* lfo, uint32_t phase, int32_t w)
{
    const uint32_t d = phase << 1;
    if (d < lfo->noise_last_phase)
    {
        lfo->noise_previous = lfo->noise_next;
        lfo->noise_next = synth_random_bipolar(synth_random());
    }
    lfo->noise_last_phase = d;
    float amount = float(w) / 32767.0f;
    amount = amount < -1.0f ? -1.0f : (amount > 1.0f ? 1.0f : amount);
    const float position = float(double(d) * (1.0 / 4294967296.0));
    const float v = lfo->noise_previous + position * (lfo->noise_next - lfo->noise_previous) * amount;
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

uint32_t lfo_core_increment(const uint32_t* table, float rate)
{
    const int32_t c = int32_t(clamp01(rate) * 65535.0);
    const int32_t i = (c >> 8) & 0xFF, f = c & 0xFF;
    const int32_t low = int32_t(table[i]);
    const int32_t half_step = (int32_t(table[i + 1]) - low) >> 1;
    // 64 bits: near the top of the range half_step * f exceeds 2^31.
    return uint32_t(int64_t(low) + ((int64_t(half_step) * f) >> 7));
}

void lfo_core_init(lfo_core_t* lfo)
{
    *lfo = lfo_core_t{};
    lfo->rate = 0.5f;
    lfo->shape = 0;
    lfo->variation = 0.5f;
    lfo->reset_phase = 0.0f;
    lfo->tri_key = 0x7FFF;
    lfo->noise_previous = 0.0f;
    lfo->noise_next = synth_random_bipolar(synth_random());
    lfo->noise_last_phase = 0xFFFFFFFFu;
}

float lfo_core(lfo_core_t* lfo, bool reset, uint8_t* cycle_flag, const uint32_t* increment)
{
    if (reset)
    {
        lfo->phase = uint32_t(uint64_t(clamp01(lfo->reset_phase) * 4294967296.0));
        if (cycle_flag)
            *cycle_flag = 1;
    }

    lfo->increment = increment ? *increment : lfo_core_increment(lfo_rate_increment, lfo->rate);
    const uint32_t before = lfo->phase;
    lfo->phase = before + lfo->increment;
    if (lfo->phase < before && cycle_flag)
        *cycle_flag = 1;

    const uint32_t v = uint32_t(clamp01(lfo->variation) * 65535.0);
    const int32_t w = int32_t(v) - 32768;
    const uint32_t phase = lfo->phase;

    int16_t s16;
    switch (lfo->shape)
    {
    case 0: s16 = sine_shape(phase, w); break;
    case 1: s16 = triangle_shape(lfo, phase, v, w); break;
    case 2: s16 = square_shape(phase, v, lfo->increment); break;
    case 3: s16 = stepped_shape(phase, w); break;
    case 4: return noise_shape(lfo, phase, w);
    default: return 0.0f;
    }
    // -32768 would land just below -1.
    const float out = float(s16) / 32767.0f;
    return out < -1.0f ? -1.0f : out;
}
