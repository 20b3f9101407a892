// Spectra of rendered signals for tests: a windowed FFT and the level of the
// strongest component that is not a harmonic of a known fundamental.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace spectrum {

// Magnitudes of bins 0..n/2 of the last n samples of `y` (n a power of two),
// Blackman-Harris window (side lobes below -92 dB, main lobe +-4 bins).
inline std::vector<double> magnitudes(const std::vector<float>& y, size_t n)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<std::complex<double>> a(n);
    const size_t from = y.size() - n;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = 2.0 * pi * double(i) / double(n);
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        a[i] = double(y[from + i]) * w;
    }
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * pi / double(len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    std::vector<double> m(n / 2 + 1);
    for (size_t i = 0; i <= n / 2; ++i)
        m[i] = std::abs(a[i]);
    return m;
}

struct alias_report
{
    double fundamental;  // magnitude at the fundamental
    double worst_db;     // strongest non-harmonic component below `limit_hz`, dB re the fundamental
    double worst_hz;
};

// Everything within `guard` bins of a harmonic k f0 (k >= 1, below Nyquist)
// or of DC counts as wanted; the rest below `limit_hz` is aliasing (or noise).
inline alias_report aliasing(const std::vector<float>& y, double f0, double rate = 48000.0, size_t n = 32768,
                             double limit_hz = 20000.0, int guard = 6)
{
    const std::vector<double> m = magnitudes(y, n);
    const double bin_hz = rate / double(n);
    std::vector<bool> wanted(m.size(), false);
    auto mark = [&](double hz) {
        const long c = long(std::lround(hz / bin_hz));
        for (long b = c - guard; b <= c + guard; ++b)
            if (b >= 0 && b < long(m.size()))
                wanted[size_t(b)] = true;
    };
    mark(0.0);
    for (double h = f0; h < rate / 2.0; h += f0)
        mark(h);
    double fundamental = 0.0;
    const long c = long(std::lround(f0 / bin_hz));
    for (long b = c - guard; b <= c + guard; ++b)
        if (b >= 0 && b < long(m.size()) && m[size_t(b)] > fundamental)
            fundamental = m[size_t(b)];
    alias_report r{fundamental, -400.0, 0.0};
    for (size_t b = 0; b < m.size() && double(b) * bin_hz < limit_hz; ++b)
        if (!wanted[b] && m[b] > 0.0)
        {
            const double db = 20.0 * std::log10(m[b] / fundamental);
            if (db > r.worst_db)
            {
                r.worst_db = db;
                r.worst_hz = double(b) * bin_hz;
            }
        }
    return r;
}

} // namespace spectrum
