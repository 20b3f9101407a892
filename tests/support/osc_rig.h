// One oscillator slot for tests, with everything its context points at: the
// pitch sources, value slots and trigger flags a test sets, and the voice's
// gate and onset rule applied to the level it plays at.
#pragma once

#include "engine/module.h"
#include "module_buffers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

struct OscRig : ModuleBuffers
{
    alignas(64) uint8_t slot[synth_osc_slot_memory];
    alignas(64) uint8_t work[synth_osc_work_memory];
    synth_dsp_osc_ctx_t ctx = context<synth_dsp_osc_ctx_t>(8);
    synth_dsp_osc* osc = nullptr;
    float level = 1.0f;      // the level of the next blocks
    bool previous_gate = false;

    // `bytes` from byte 1 on; pitched kinds default to the played note at
    // semitone and fine 64.
    OscRig(uint8_t kind, float note, std::vector<uint8_t> bytes = {})
    {
        std::memset(slot, 0, sizeof slot);
        std::memset(work, 0xA5, sizeof work); // a kind must clear what it uses
        set_note(note);
        params[0] = kind;
        params[1] = 1;
        params[2] = 64;
        params[3] = 64;
        for (size_t i = 0; i < bytes.size() && i + 1 < sizeof params; ++i)
            params[i + 1] = bytes[i];
        osc = synth_dsp_osc_create(kind, slot, work);
    }

    OscRig(const OscRig&) = delete;
    OscRig& operator=(const OscRig&) = delete;

    void set_note(float note)
    {
        for (float& p : pitch_sources)
            p = note;
    }

    // Byte `index` follows value slot `slot_index`, which holds `value`.
    void modulate(int index, int slot_index, float value)
    {
        params[index] = uint8_t(128 + slot_index);
        slots.value[slot_index] = value;
    }

    // One block at `level`, with the voice's gate and onset.
    const float* block()
    {
        ctx.level = level;
        ctx.gate = level > 0.0f;
        ctx.onset = ctx.gate && !previous_gate;
        previous_gate = ctx.gate;
        osc->process(&ctx);
        return output;
    }

    std::vector<float> render(int blocks)
    {
        std::vector<float> y;
        y.reserve(size_t(blocks) * synth_block_size);
        for (int b = 0; b < blocks; ++b)
        {
            block();
            y.insert(y.end(), output, output + synth_block_size);
        }
        return y;
    }

    // One block with trigger flag `flag` set.
    std::vector<float> trigger_block(int flag)
    {
        trigger_flags[flag] = 1;
        std::vector<float> y = render(1);
        trigger_flags[flag] = 0;
        return y;
    }
};

inline double peak(const std::vector<float>& y, size_t from = 0, size_t to = SIZE_MAX)
{
    double p = 0.0;
    for (size_t i = from; i < y.size() && i < to; ++i)
        p = std::fmax(p, std::fabs(double(y[i])));
    return p;
}

inline bool all_finite(const std::vector<float>& y)
{
    for (float v : y)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The fundamental of y[skip..end) near `expected` Hz (within about a
// semitone either way), from the peak of the normalised autocorrelation with
// parabolic interpolation: robust to strong overtones, which a count of zero
// crossings is not.
inline double fundamental_near(const std::vector<float>& y, size_t skip, double expected,
                               double sample_rate = 48000.0)
{
    const double period = sample_rate / expected;
    const size_t lo = size_t(period / 1.07), hi = size_t(period * 1.07) + 2;
    if (y.size() < skip + 2 * hi + 2)
        return 0.0;
    const size_t n = y.size() - skip - hi - 2; // reads reach lag hi + 1
    auto r = [&](size_t lag) {
        double s = 0.0, e0 = 0.0, e1 = 0.0;
        for (size_t i = skip; i < skip + n; ++i)
        {
            s += double(y[i]) * y[i + lag];
            e0 += double(y[i]) * y[i];
            e1 += double(y[i + lag]) * y[i + lag];
        }
        return e0 > 0.0 && e1 > 0.0 ? s / std::sqrt(e0 * e1) : 0.0;
    };
    size_t best = lo;
    double best_r = -2.0;
    std::vector<double> rs(hi + 2, 0.0);
    for (size_t lag = lo - 1; lag <= hi + 1; ++lag)
        rs[lag] = r(lag);
    for (size_t lag = lo; lag <= hi; ++lag)
        if (rs[lag] > best_r)
        {
            best_r = rs[lag];
            best = lag;
        }
    const double a = rs[best - 1], b = rs[best], c = rs[best + 1];
    const double denom = a - 2.0 * b + c;
    const double shift = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return sample_rate / (double(best) + shift);
}

// Amplitude of the component at `frequency` in y[from, from + n), through a
// Hann window so that neighbouring partials do not leak in (short windows).
inline double windowed_amplitude(const std::vector<float>& y, size_t from, size_t n, double frequency,
                                 double sample_rate = 48000.0)
{
    constexpr double pi = 3.14159265358979323846;
    double c = 0.0, s = 0.0, sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n));
        const double phase = 2.0 * pi * frequency * double(from + i) / sample_rate;
        c += w * y[from + i] * std::cos(phase);
        s += w * y[from + i] * std::sin(phase);
        sum += w;
    }
    return 2.0 * std::sqrt(c * c + s * s) / sum;
}
