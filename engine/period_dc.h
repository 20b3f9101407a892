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
    // Sample by sample, in runs over which neither the read nor the write
    // position wraps round the ring: the running sum is one serial chain,
    // and the rest of each sample's work fits under it. (Whole-block passes
    // around the sum took fewer instructions and more time.)
    constexpr uint32_t mask = synth_period_dc_t::mask, capacity = synth_period_dc_t::capacity;
    for (int i = 0; i < synth_block_size;)
    {
        const uint32_t read = (at - length) & mask, write = at & mask;
        const int run = std::min({synth_block_size - i, int(capacity - read), int(capacity - write)});
        const float* oldest = s.past + read;
        float* newest = s.past + write;
        for (int k = 0; k < run; ++k, ++i)
        {
            const float o = oldest[k];
            newest[k] = x[i];
            sum += double(x[i]) - double(o);
            x[i] -= float((sum + double(fraction) * o) * scale);
        }
        at += uint32_t(run);
    }
    s.at = at & synth_period_dc_t::mask;
    s.sum = std::fabs(sum) < 1e-20 ? 0.0 : sum;
}
