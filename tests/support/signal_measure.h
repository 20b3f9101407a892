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

} // namespace signal_measure
