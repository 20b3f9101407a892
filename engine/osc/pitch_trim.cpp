#include "engine/osc/pitch_trim.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float two_pi = 6.2831853f;

} // namespace

void synth_osc_pitch_trim_t::aim(float period)
{
    // A leap of more than a semitone is another note, whose trim may differ
    // by as much as it holds: it starts afresh. A bend carries it along.
    const float aimed = two_pi / period;
    if (!(std::fabs(aimed - w) < 0.06f * w))
        trim = 0.0f;
    w = aimed;
    turn_re = std::cos(w);
    turn_im = -std::sin(w);
    length = uint32_t(std::lround(4.0f * period));
    awake = false;
    wake();
}

void synth_osc_pitch_trim_t::follow(float period)
{
    const float aimed = two_pi / period;
    if (!(std::fabs(aimed - w) < 0.06f * w))
    {
        aim(period);
        return;
    }
    w = aimed;
    turn_re = std::cos(w);
    turn_im = -std::sin(w);
}

void synth_osc_pitch_trim_t::restart()
{
    std::fill(std::begin(sum_re), std::end(sum_re), 0.0f);
    std::fill(std::begin(sum_im), std::end(sum_im), 0.0f);
    travelled = 0.0f;
    count = 0;
}

void synth_osc_pitch_trim_t::wake()
{
    if (awake)
        return;
    restart();
    heard = false;
    settled = 0;
    listened = 0;
    awake = true;
}

void synth_osc_pitch_trim_t::learn(float floor)
{
    // Each harmonic's phasor against the reference; from one window to the
    // next a harmonic h exactly on the aimed pitch keeps its phase, and one
    // sharp by a share s turns by s h times what the reference turned.
    float level[harmonics];
    int heard_h = 0;
    for (int h = 0; h < harmonics; ++h)
    {
        level[h] = std::hypot(sum_re[h], sum_im[h]);
        if (level[h] > (heard_h == 0 ? 10.0f : 1.0f) * level[heard_h])
            heard_h = h;
    }
    float sharp = 1.0f; // not heard
    if (heard && level[heard_h] > 0.5f * floor * float(length))
    {
        const float r = sum_re[heard_h], i = sum_im[heard_h], was_r = last_re[heard_h], was_i = last_im[heard_h];
        const float moved = std::atan2(i * was_r - r * was_i, r * was_r + i * was_i);
        sharp = moved / (float(heard_h + 1) * last_travelled);
    }
    // Only a steady note teaches: two windows in a row that agree (within 2
    // cents and the last step, and in level within 10 %). Where the motion
    // wanders, the trim holds. A note within a cent of its key is left as it
    // is. It settles in about 100 ms at every key: a share of the error per
    // window in proportion to the window's length.
    const bool steady = sharp < 1.0f && std::fabs(sharp - last_sharp) < 0.0012f + std::fabs(step) &&
                        std::fabs(level[heard_h] - last_level) < 0.1f * level[heard_h];
    const bool in_tune = std::fabs(sharp) < 0.0006f;
    step = steady && !in_tune ? sharp * float(length) / 4800.0f : 0.0f;
    trim = std::clamp(trim + step, -reach, reach);
    // Settled after eight steady windows in a row within a cent, but heard
    // for 0.3 s at least: a bowed note can still drift by a few cents after
    // its first steady windows. A note that never steadies is heard for half
    // a second.
    settled = steady && in_tune ? settled + 1 : 0;
    listened += length;
    awake = (settled < 8 || listened < 14400) && listened < 24000;
    last_sharp = sharp;
    last_level = level[heard_h];
    std::copy(std::begin(sum_re), std::end(sum_re), std::begin(last_re));
    std::copy(std::begin(sum_im), std::end(sum_im), std::begin(last_im));
    last_travelled = travelled;
    heard = true;
    // The reference starts each window afresh from its exact phase, so its
    // rounding never builds up.
    phase = std::remainder(phase + double(travelled), 6.283185307179586);
    ref_re = float(std::cos(phase));
    ref_im = float(-std::sin(phase));
    restart();
}
