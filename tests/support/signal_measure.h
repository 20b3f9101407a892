// Measurements on rendered signals for tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace signal_measure {

constexpr double pi = 3.14159265358979323846;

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

// Amplitude of the sinusoid at `frequency` in y[skip..end) under a
// Blackman-Harris window: strong neighbours a few window bins away (the
// fundamental beside a weak harmonic) leak nothing measurable into it.
inline double windowed_amplitude(const std::vector<float>& y, size_t skip, double frequency,
                                 double sample_rate = 48000.0)
{
    const size_t n = y.size() - skip;
    double c = 0.0, s = 0.0, sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = 2.0 * pi * double(i) / double(n);
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        const double a = 2.0 * pi * frequency * double(i) / sample_rate;
        c += w * double(y[skip + i]) * std::cos(a);
        s += w * double(y[skip + i]) * std::sin(a);
        sum += w;
    }
    return 2.0 * std::sqrt(c * c + s * s) / sum;
}

// The frequency of the component near `guess`, from how far its phase moves
// between two Blackman-Harris windows of `length` samples, the second `gap`
// samples after the first (which starts at `skip`). Exact to a small fraction
// of a cent when the component stands clear of its neighbours by some 4
// window bins; `guess` must lie within sample_rate / (2 gap) of the truth.
inline double component_frequency(const std::vector<float>& y, double guess, size_t skip, size_t length, size_t gap,
                                  double sample_rate = 48000.0)
{
    auto correlate = [&](size_t from, double& re, double& im) {
        re = im = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const double x = 2.0 * pi * double(i) / double(length);
            const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
            const double a = 2.0 * pi * guess * double(from + i) / sample_rate;
            re += w * double(y[from + i]) * std::cos(a);
            im -= w * double(y[from + i]) * std::sin(a);
        }
    };
    double r1, i1, r2, i2;
    correlate(skip, r1, i1);
    correlate(skip + gap, r2, i2);
    // Phase of the second relative to the first.
    const double d = std::atan2(i2 * r1 - r2 * i1, r2 * r1 + i2 * i1);
    return guess + d * sample_rate / (2.0 * pi * double(gap));
}

inline double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Root mean square of y[from..to).
inline double rms_between(const std::vector<float>& y, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(y[i]) * double(y[i]);
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Root mean square of y[skip..end).
inline double rms(const std::vector<float>& y, size_t skip = 0)
{
    return rms_between(y, skip, y.size());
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

// The pitch a listener hears near `hz` in y[from, to): the power-weighted
// mean frequency within +-50 cents of it, under a Hann window. A lone
// partial gives its own frequency; partials too close together to be heard
// apart (a reverb tail ringing on several modes round a note) give the
// frequency they are heard at together, where the strongest alone would
// jump from mode to mode.
inline double heard_frequency(const std::vector<float>& y, size_t from, size_t to, double hz,
                              double sample_rate = 48000.0)
{
    const size_t n = to - from;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = double(y[from + i]) * (0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n)));
    double sum = 0.0, weighted = 0.0;
    for (double c = -50.0; c <= 50.0; c += 0.5)
    {
        // Goertzel: the power of the windowed run at this frequency.
        const double k = 2.0 * std::cos(2.0 * pi * hz * std::exp2(c / 1200.0) / sample_rate);
        double s1 = 0.0, s2 = 0.0;
        for (double v : w)
        {
            const double s0 = v + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double p = s1 * s1 + s2 * s2 - k * s1 * s2;
        sum += p;
        weighted += p * c;
    }
    return sum > 0.0 ? hz * std::exp2(weighted / sum / 1200.0) : 0.0;
}

} // namespace signal_measure
