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

// Filters a block of synth_block_size samples in place.
inline void synth_subsonic_block(synth_subsonic_t& f, float* x)
{
    namespace d = synth_subsonic_detail;
    for (int j = 0; j < 2; ++j)
    {
        const d::section_t c = d::sections[j];
        double s1 = f.s[j][0], s2 = f.s[j][1];
        for (int i = 0; i < synth_block_size; ++i)
        {
            const double in = x[i];
            const double out = c.b0 * in + s1;
            s1 = -2.0 * c.b0 * in - c.a1 * out + s2;
            s2 = c.b0 * in - c.a2 * out;
            x[i] = float(out);
        }
        f.s[j][0] = std::fabs(s1) < d::settled ? 0.0 : s1;
        f.s[j][1] = std::fabs(s2) < d::settled ? 0.0 : s2;
        if (!std::isfinite(s1) || !std::isfinite(s2))
            f.s[j][0] = f.s[j][1] = 0.0; // a broken input sample would stay in the state
    }
}
