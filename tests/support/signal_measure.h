// Measurements on rendered signals for tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace signal_measure {

// Frequency from the interpolated upward zero crossings after `skip` samples.
inline double frequency(const std::vector<float>& y, size_t skip, double sample_rate = 48000.0)
{
    double first = -1.0, last = -1.0;
    size_t count = 0;
    for (size_t i = skip + 1; i < y.size(); ++i)
        if (y[i - 1] < 0.0f && y[i] >= 0.0f)
        {
            const double at = double(i - 1) + double(y[i - 1]) / (double(y[i - 1]) - double(y[i]));
            if (count == 0)
                first = at;
            last = at;
            ++count;
        }
    return count < 2 ? 0.0 : double(count - 1) * sample_rate / (last - first);
}

inline double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

// Amplitude of the sinusoid at `frequency` in y[skip..end), by correlation
// (exact when the window holds whole cycles, close enough for long windows).
inline double amplitude(const std::vector<float>& y, size_t skip, double frequency, double sample_rate = 48000.0)
{
    double c = 0.0, s = 0.0;
    const double w = 2.0 * 3.14159265358979323846 * frequency / sample_rate;
    for (size_t i = skip; i < y.size(); ++i)
    {
        c += double(y[i]) * std::cos(w * double(i));
        s += double(y[i]) * std::sin(w * double(i));
    }
    const double n = double(y.size() - skip);
    return 2.0 * std::sqrt(c * c + s * s) / n;
}

inline double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Root mean square of y[skip..end).
inline double rms(const std::vector<float>& y, size_t skip = 0)
{
    double sum = 0.0;
    for (size_t i = skip; i < y.size(); ++i)
        sum += double(y[i]) * double(y[i]);
    return y.size() > skip ? std::sqrt(sum / double(y.size() - skip)) : 0.0;
}

// The frequency near `hz` (within +-range cents, in steps of `step` cents)
// where y[skip..end) is strongest.
inline double strongest_near(const std::vector<float>& y, size_t skip, double hz, int range = 40, int step = 1)
{
    double best = hz, best_amplitude = -1.0;
    for (int c = -range; c <= range; c += step)
    {
        const double f = hz * std::exp2(c / 1200.0);
        const double a = amplitude(y, skip, f);
        if (a > best_amplitude)
        {
            best_amplitude = a;
            best = f;
        }
    }
    return best;
}

// Equal-tempered frequency of a MIDI note (A4 = 69 = 440 Hz).
inline double note_hz(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

// A sine of `frequency` and amplitude `level`, n samples.
inline std::vector<float> sine(size_t n, double frequency, double level = 1.0, double sample_rate = 48000.0)
{
    std::vector<float> y(n);
    const double w = 2.0 * 3.14159265358979323846 * frequency / sample_rate;
    for (size_t i = 0; i < n; ++i)
        y[i] = float(level * std::sin(w * double(i)));
    return y;
}

} // namespace signal_measure
