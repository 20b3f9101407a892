#include "engine/cores/string.h"

#include "engine/dsp_common.h"
#include "engine/module.h"
#include "engine/random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t ring_mask = synth_dsp_string_ring_size - 1;
constexpr uint64_t dispersion_mask = synth_dsp_string_dispersion_size - 1;
constexpr float min_delay = 4.0f;
// Short enough of the ring that the DC blocker's advance at the longest
// delay (about 11 samples), taken back onto the loop, still fits.
constexpr float max_delay = 1000.0f;
constexpr float internal_glide = 0.9305503f;
constexpr uint64_t max_burst = 65536;

// Linear interpolation `delay` samples behind the newest sample, which lies
// at `position`. Every index is masked: while the delay glides in from 0, or
// jitters, it may leave the ring's span, and must then read stale samples
// rather than foreign memory.
float read_ring(const float* ring, uint64_t mask, uint64_t position, float delay)
{
    const float whole = std::floor(delay);
    const float frac = delay - whole;
    const uint64_t i = position + uint64_t(int64_t(whole));
    const float a = ring[i & mask], b = ring[(i + 1) & mask];
    return a + (b - a) * frac;
}

struct loop_delays_t
{
    float filters;    // samples the DC blocker and the damping low-pass delay the fundamental by
    float dispersion; // share of the dispersion delay that the all-pass adds back
};

// Phase delays at the fundamental f (cycles per loop sample): the damping
// low-pass (two coincident poles, warped by g = tan(pi fc)), the DC blocker
// (coefficient c, a small advance) and, with dispersion, the all-pass of
// coefficient a read O = 0.225 d (2 - d) n behind its newest sample (O + 1
// samples). The all-pass's share is its delay over O, so that reading the
// ring O times that share nearer keeps the loop's length.
loop_delays_t loop_delays(float f, float g, float c, float d, float a, float delay)
{
    constexpr float pi = 3.14159265f;
    const float w = 2.0f * pi * std::clamp(f, 1e-5f, 0.49f);
    const float sw = std::sin(w), cw = std::cos(w);
    const float low_pass = 2.0f * std::atan(std::tan(0.5f * w) / std::max(g, 1e-6f));
    const float blocker = std::atan2(c * sw, 1.0f - c * cw) - (0.5f * pi - 0.5f * w);
    loop_delays_t l{(low_pass + blocker) / w, 0.0f};
    const float o = 0.225f * d * (2.0f - d) * (delay - l.filters - 1.0f);
    if (o > 0.0f)
    {
        // (z^-(O+1) - a) / (1 - a z^-(O+1)) at w.
        const float t = w * (o + 1.0f), st = std::sin(t), ct = std::cos(t);
        const float phase = std::atan2(-st, ct - a) - std::atan2(a * st, 1.0f - a * ct);
        l.dispersion = -phase / (w * o);
    }
    return l;
}

} // namespace

void synth_dsp_string_init(synth_dsp_string_t* state, float* ring)
{
    *state = synth_dsp_string_t{};
    state->dc_coefficient = 0.9995833f;
    state->phase = 1.0f;
    state->ring = ring;
    state->dispersion = ring + synth_dsp_string_ring_size;
    std::memset(ring, 0, sizeof(float) * synth_dsp_string_work_floats);
}

void synth_dsp_string_process(synth_dsp_string_t* state, const float* input, float* work, float* output,
                              float frequency, float structure, float brightness, float damping, float position,
                              float excitation)
{
    const float f = synth_clamp(frequency, 0.0f, 0.5f);
    structure = synth_clamp(structure, 0.0f, 1.0f);
    brightness = synth_clamp(brightness, 0.0f, 1.0f);
    damping = synth_clamp(damping, 0.0f, 1.0f);
    position = synth_clamp(position, 0.0f, 1.0f);
    excitation = synth_clamp(excitation, 0.0f, 1.0f);

    // Pluck: a one-period sweep through a low-pass that opens with the
    // pitch, the brightness and the strength; it lifts the damping at once.
    const float period = f > 0.0f ? std::min(1.0f / f, float(max_burst)) : float(max_burst);
    if (excitation > 0.0f)
    {
        const float cutoff = std::min(
            4.0f * f * excitation * synth_dsp_semitone_ratio(72.0f * brightness * (2.0f - brightness) + 92.0f),
            0.499f);
        synth_dsp_svf_tune(&state->exciter, synth_dsp_tan_pi(cutoff), 2.0f);
        state->burst_remaining = uint64_t(period);
        state->burst_length = state->burst_remaining;
        state->burst_amplitude = excitation;
        state->damping = 1.0f;
    }
    for (int i = 0; i < synth_block_size; ++i)
    {
        float noise = 0.0f;
        if (state->burst_remaining > 0)
        {
            noise = synth_dsp_strike_sample(state->burst_length - state->burst_remaining, state->burst_length) *
                    state->burst_amplitude;
            --state->burst_remaining;
        }
        work[i] = synth_dsp_svf_low_pass(&state->exciter, noise) + input[i];
    }

    const float d = structure <= 0.02857f ? 0.0f : 0.94594496f * structure - 0.027026994f;

    state->damping = synth_one_pole(state->damping, damping, synth_smoothing_block_50ms);
    const float delay = std::clamp(period, min_delay, max_delay);
    float rate = delay * f;
    if (rate >= 0.9999f)
    {
        rate = 1.0f;
        state->phase = 1.0f;
    }

    // Loop filter: its cutoff sits B semitones above the pitch; near full
    // damping (ringing) it opens completely.
    const float b = state->damping * brightness;
    float b2 = b * b;
    const float shift = std::min(24.0f + 24.0f * b2 + 48.0f * damping * damping, 84.0f);
    float cutoff = std::min(f * synth_dsp_semitone_ratio(128.0f + shift), 0.499f);
    if (damping > 0.95f)
    {
        const float t = 20.0f * damping - 19.0f;
        b2 += (1.0f - b2) * t;
        cutoff += (0.4999f - cutoff) * t;
    }
    const float g = synth_dsp_tan_pi(cutoff);
    synth_dsp_svf_tune(&state->damping_filter, g, 2.0f);
    const float noise_amount = d > 0.75f ? (4.0f * d - 3.0f) * (4.0f * d - 3.0f) * 0.1f : 0.0f;
    const float allpass = -0.618f * d / (std::fabs(d) + 0.15f);
    // What the loop's filters delay the fundamental by is taken off the ring's
    // share of the loop, so that the string sounds at its pitch whatever the
    // damping, brightness or structure.
    const float loop_f = rate < 1.0f ? 1.0f / delay : f;
    float* const tuned = state->tuned_for;
    if (tuned[0] != loop_f || tuned[1] != g || tuned[2] != d || tuned[3] != delay)
    {
        const loop_delays_t lag = loop_delays(loop_f, g, state->dc_coefficient, d, allpass, delay);
        state->tuned_filters = lag.filters;
        state->tuned_dispersion = lag.dispersion;
        tuned[0] = loop_f;
        tuned[1] = g;
        tuned[2] = d;
        tuned[3] = delay;
    }
    const float compensation = state->tuned_filters;
    const float dispersion_delay = state->tuned_dispersion;
    const float jitter_rate = 0.94f * b2 * b2 + 0.06f;
    const float pickup = std::max(0.5f - 0.98f * std::fabs(position - 0.5f), 0.02f);

    // A pluck into a loop that holds (next to) nothing takes the pitch at
    // once. Glided from wherever the loop last sounded or idled, the read
    // would sweep through the pluck as it enters, smear its first trips up
    // the spectrum into the loop filter and leave the note up to 6 dB quieter
    // in its first 10 ms (key 96 after key 64). What still rings more than
    // 26 dB under the pluck is masked by it.
    if (excitation > 0.0f)
    {
        const int held = int(std::min(state->delay, float(synth_dsp_string_ring_size)));
        float sum = 0.0f;
        for (int k = 0; k < held; ++k)
        {
            const float x = state->ring[(state->ring_position + uint64_t(k)) & ring_mask];
            sum += x * x;
        }
        if (!(sum > 0.0025f * excitation * excitation * float(held)))
        {
            state->delay = delay;
            state->pickup = pickup;
            state->compensation = compensation;
        }
    }

    float* ring = state->ring;
    float* disp = state->dispersion;
    for (int i = 0; i < synth_block_size; ++i)
    {
        state->phase += rate;
        if (state->phase > 1.0f)
        {
            state->phase -= 1.0f;
            state->delay = (state->delay - delay) * internal_glide + delay;
            state->pickup = (state->pickup - pickup) * internal_glide + pickup;
            state->compensation = (state->compensation - compensation) * internal_glide + compensation;

            // Reads count back from the newest sample, which this step's
            // write follows: the loop is n + 1 samples long.
            float n = state->delay - state->compensation - 1.0f;
            state->jitter += (-1.5f - state->jitter + 2.0f * synth_random_unipolar(synth_random())) * jitter_rate;
            // The jitter wanders about -0.5: centred, it leaves the mean pitch alone.
            n *= 1.0f + noise_amount * (state->jitter + 0.5f);

            const float o = 0.225f * d * (2.0f - d) * n;
            float s;
            if (o >= 4.0f && n - dispersion_delay * o >= 4.0f)
            {
                const float x = read_ring(ring, ring_mask, state->ring_position, n - dispersion_delay * o);
                const float t = read_ring(disp, dispersion_mask, state->dispersion_position, o);
                const float a = x + allpass * t;
                --state->dispersion_position;
                disp[state->dispersion_position & dispersion_mask] = a;
                s = t - allpass * a;
            }
            else
                s = read_ring(ring, ring_mask, state->ring_position, n);

            s += work[i];
            if (!(std::fabs(s) <= 20.0f)) // also drops a NaN, which would ring on forever
                s = s > 0.0f ? 20.0f : (s < 0.0f ? -20.0f : 0.0f);
            const float dc = s - state->dc_input + state->dc_coefficient * state->dc_output;
            state->dc_input = s;
            state->dc_output = dc;
            const float y = synth_dsp_svf_low_pass(&state->damping_filter, dc);
            --state->ring_position;
            ring[state->ring_position & ring_mask] = y;

            // Pickup: the wave minus its reflection a fraction of the loop later.
            const float out = y - read_ring(ring, ring_mask, state->ring_position, state->pickup * state->delay);
            state->previous_out = state->last_out;
            state->last_out = out;
        }
        output[i] = state->previous_out + (state->last_out - state->previous_out) * state->phase;
    }
}
