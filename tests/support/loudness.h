// Loudness as a broadcast meter reads it (ITU-R BS.1770): both channels
// K-weighted (a high shelf for the head, a high-pass below the hearing's
// low end), mean square over 400 ms blocks overlapping by three quarters,
// blocks under -70 LUFS dropped, then blocks more than 10 LU under the
// remainder's loudness dropped. Coefficients for 48 kHz.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace loudness {

struct biquad
{
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double step(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The K-weighted squares of one channel.
inline std::vector<double> k_weighted_squares(const std::vector<float>& x)
{
    biquad shelf {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    biquad high_pass {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    std::vector<double> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double y = high_pass.step(shelf.step(double(x[i])));
        out[i] = y * y;
    }
    return out;
}

// Integrated loudness in LUFS of samples [from, to) of a stereo signal; -100
// for silence.
inline double integrated_lufs(const std::vector<float>& left, const std::vector<float>& right, size_t from = 0,
                              size_t to = static_cast<size_t>(-1))
{
    to = std::min({to, left.size(), right.size()});
    if (to <= from)
        return -100.0;
    const std::vector<float> l(left.begin() + std::ptrdiff_t(from), left.begin() + std::ptrdiff_t(to));
    const std::vector<float> r(right.begin() + std::ptrdiff_t(from), right.begin() + std::ptrdiff_t(to));
    const std::vector<double> ls = k_weighted_squares(l), rs = k_weighted_squares(r);
    constexpr size_t block = 19200, hop = 4800;
    std::vector<double> blocks;
    for (size_t at = 0; at + block <= ls.size(); at += hop)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + block; ++i)
            sum += ls[i] + rs[i];
        blocks.push_back(sum / double(block));
    }
    const auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(std::max(power, 1e-30)); };
    const auto gated_mean = [&blocks, &lufs](double gate) {
        double sum = 0.0;
        size_t n = 0;
        for (double b : blocks)
            if (lufs(b) > gate)
            {
                sum += b;
                ++n;
            }
        return n > 0 ? sum / double(n) : 0.0;
    };
    const double absolute = gated_mean(-70.0);
    if (absolute <= 0.0)
        return -100.0;
    return std::max(lufs(gated_mean(lufs(absolute) - 10.0)), -100.0);
}

} // namespace loudness
