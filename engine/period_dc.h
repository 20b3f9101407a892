// Takes the mean of the wave's last period off each sample: what an
// oscillator slot's wave carries under its note. For a wave that repeats at
// that period the mean is its DC and nothing else, since the average over
// one period has a zero at every harmonic: the harmonics pass untouched,
// and a wave that sits off centre starts and stops without a step under it
// (a blocker with a corner of a few hertz passes that step whole, and it
// thumps). What is not a harmonic is shaped a little: within a dB or two
// between the lowest harmonics, and cut well under the fundamental.
#pragma once

#include "engine/dsp_common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

struct synth_period_dc_t
{
    // The longest window, in samples: a period of 11.7 Hz. A longer one is
    // averaged over this, which still leaves no DC.
    static constexpr uint32_t capacity = 4096;
    static constexpr uint32_t mask = capacity - 1;

    float past[capacity]; // the last inputs, the newest at at - 1
    uint32_t at;
    uint32_t length;      // whole samples in the window
    double sum;           // of the last `length` inputs
};

namespace synth_period_dc_detail {

// Copies `count` samples out of the ring from index `from` (wrapping).
inline void copy_from_ring(const float* past, uint32_t from, float* out, int count)
{
    from &= synth_period_dc_t::mask;
    const int first = std::min(count, int(synth_period_dc_t::capacity - from));
    std::memcpy(out, past + from, sizeof(float) * size_t(first));
    std::memcpy(out + first, past, sizeof(float) * size_t(count - first));
}

// Copies `count` samples into the ring from index `to` (wrapping).
inline void copy_into_ring(float* past, uint32_t to, const float* in, int count)
{
    to &= synth_period_dc_t::mask;
    const int first = std::min(count, int(synth_period_dc_t::capacity - to));
    std::memcpy(past + to, in, sizeof(float) * size_t(first));
    std::memcpy(past, in + first, sizeof(float) * size_t(count - first));
}

} // namespace synth_period_dc_detail

// Removes the mean over one period of `period` samples (fractions are
// weighed in) from a block of synth_block_size samples in place.
inline void synth_period_dc_block(synth_period_dc_t& s, float* x, float period)
{
    constexpr uint32_t longest = synth_period_dc_t::capacity - 2;
    if (!(period >= 1.0f))
        period = 1.0f;
    else if (period > float(longest))
        period = float(longest);
    const uint32_t length = uint32_t(period);
    const float fraction = period - float(length);
    double sum = s.sum;
    uint32_t at = s.at;
    // The window grows or shrinks to the new period over the inputs it holds.
    for (; s.length < length; ++s.length)
        sum += s.past[(at - s.length - 1) & synth_period_dc_t::mask];
    for (; s.length > length; --s.length)
        sum -= s.past[(at - s.length) & synth_period_dc_t::mask];
    if (!std::isfinite(sum))
    {
        // A broken input sample would stay in the sum: the window starts
        // over from silence.
        std::memset(s.past, 0, sizeof s.past);
        sum = 0.0;
    }
    const double scale = 1.0 / double(period);
    // Each sample's oldest input first: while the window is shorter than the
    // block it reaches into the block itself. Then the ring takes the block,
    // and only the running sum is left serial; the differences before it and
    // the subtraction after it run on whole vectors, each sample's arithmetic
    // as a sample-by-sample loop would do it.
    constexpr int n = synth_block_size;
    alignas(16) float oldest[n];
    alignas(16) double sums[n];
    const int from_ring = length < uint32_t(n) ? int(length) : n;
    synth_period_dc_detail::copy_from_ring(s.past, at - length, oldest, from_ring);
    for (int i = from_ring; i < n; ++i)
        oldest[i] = x[i - int(length)];
    synth_period_dc_detail::copy_into_ring(s.past, at, x, n);
    at += uint32_t(n);
    for (int i = 0; i < n; ++i)
        sums[i] = double(x[i]) - double(oldest[i]);
    static_assert(n % 4 == 0);
    for (int i = 0; i < n; i += 4)
    {
        // Four at a time: the adds stay in sample order.
        sum += sums[i];
        sums[i] = sum;
        sum += sums[i + 1];
        sums[i + 1] = sum;
        sum += sums[i + 2];
        sums[i + 2] = sum;
        sum += sums[i + 3];
        sums[i + 3] = sum;
    }
    for (int i = 0; i < n; ++i)
        x[i] -= float((sums[i] + double(fraction) * oldest[i]) * scale);
    s.at = at & synth_period_dc_t::mask;
    s.sum = std::fabs(sum) < 1e-20 ? 0.0 : sum;
}
