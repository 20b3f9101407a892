// A fourth-order Butterworth high-pass at 25 Hz: what an oscillator slot's
// wave passes through when the wave has no period to take a mean over (the
// noises, the strikes, the winds). Whatever such a wave holds under 20 Hz
// moves a woofer and no ear, and a blocker with a corner of a few hertz
// passes it whole when it comes with a note's start or end; this one takes
// 24 dB off at 12.5 Hz and 50 dB at 6 Hz, and leaves 0.3 dB off at 35 Hz,
// 0.1 dB at 40 Hz.
#pragma once

#include "engine/module.h"

#include <cmath>

struct synth_subsonic_t
{
    // Each section's two states (transposed direct form II).
    double s[2][2];
};

namespace synth_subsonic_detail {

struct section_t
{
    double b0, a1, a2; // b1 = -2 b0, b2 = b0
};

inline section_t section(double q)
{
    const double k = std::tan(M_PI * 25.0 / 48000.0);
    const double norm = 1.0 / (1.0 + k / q + k * k);
    return {norm, 2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm};
}

// The two sections of the fourth-order Butterworth response.
inline const section_t sections[2] = {section(0.5411961001461969), section(1.3065629648763766)};

// Below this a state is dropped, so a silent slot runs into no denormals.
constexpr double settled = 1e-20;

} // namespace synth_subsonic_detail

// Filters a block of synth_block_size samples in place. Both sections run
// in one loop: the second's sample waits on the first's, but the first
// runs on to its next sample meanwhile, so the two recursions overlap.
inline void synth_subsonic_block(synth_subsonic_t& f, float* x)
{
    namespace d = synth_subsonic_detail;
    const d::section_t c = d::sections[0], e = d::sections[1];
    double s1 = f.s[0][0], s2 = f.s[0][1], t1 = f.s[1][0], t2 = f.s[1][1];
    for (int i = 0; i < synth_block_size; ++i)
    {
        const double in = x[i];
        const double mid = c.b0 * in + s1;
        s1 = -2.0 * c.b0 * in - c.a1 * mid + s2;
        s2 = c.b0 * in - c.a2 * mid;
        const double out = e.b0 * mid + t1;
        t1 = -2.0 * e.b0 * mid - e.a1 * out + t2;
        t2 = e.b0 * mid - e.a2 * out;
        x[i] = float(out);
    }
    const double states[4] = {s1, s2, t1, t2};
    bool finite = true;
    for (double v : states)
        finite = finite && std::isfinite(v);
    for (int j = 0; j < 4; ++j)
    {
        // A broken input sample would stay in the states; below the floor
        // a silent slot would run into denormals.
        const double v = states[j];
        f.s[j / 2][j % 2] = !finite || std::fabs(v) < d::settled ? 0.0 : v;
    }
}
