#include "engine/cores/modal_bank.h"

#include "engine/cores/core_tables.h"
#include "engine/module.h"

#include <algorithm>

namespace {

constexpr int mode_counts[5] = {24, 16, 12, 8, 4};

// Longest strike burst, for fundamentals too low to give a sensible period.
constexpr uint64_t max_burst = 65536;

// Cosine of the pickup position's angle for the harmonics, by a parabola:
// D = 2 cos(2 pi p) to within a few per cent, exactly at p = 0, 1/4, 1/2, 1.
float position_cosine(float p)
{
    float b = p - 0.25f, s;
    if (b > 0.5f)
    {
        b = p - 0.75f;
        s = 16.0f;
    }
    else if (b >= 0.0f)
        s = -16.0f;
    else
    {
        b = -b;
        s = 16.0f;
    }
    return (1.0f - 2.0f * b) * s * b;
}

} // namespace

void synth_dsp_modal_bank_init(synth_dsp_modal_bank_t* state)
{
    *state = synth_dsp_modal_bank_t{};
}

namespace {

// Every mode's filter coefficients and output gain at one fundamental.
struct mode_coefficients_t
{
    alignas(16) float g[synth_dsp_modal_max_modes];      // the state-variable filter's g
    alignas(16) float g_r[synth_dsp_modal_max_modes];    // g + its damping r
    alignas(16) float g_h[synth_dsp_modal_max_modes];    // g / (1 + g (g + r))
    alignas(16) float gain[synth_dsp_modal_max_modes];
};

// Weights follow the pickup position as 1/2 + cos(2 pi p j)/2 by the
// Chebyshev recurrence; each partial loses Q by a factor q; the partials'
// spacing grows (or shrinks) by the stiffness step.
void mode_coefficients(mode_coefficients_t& c, int modes, float frequency, float structure, float brightness,
                       float damping, float position)
{
    const float d = position_cosine(position);
    float x_prev = 0.25f * d, x = 0.5f;
    float q_mode = 500.0f * synth_dsp_table_257(synth_dsp_four_decades, 256.0f * (1.0f - damping));
    float q = (1.0f - 0.3f * (1.0f - damping)) * (1.0f - 0.3f * structure) * brightness;
    q = 0.85f * q * (2.0f - q) + 0.15f;
    float stretch_step = synth_dsp_table_257(synth_dsp_resonator_stiffness, 256.0f * structure);
    float stretch = 1.0f;
    for (int j = 0; j < modes; ++j)
    {
        const float f = std::min(stretch * frequency * float(j + 1), 0.49f);
        const float g = synth_dsp_tan_pi(f);
        const float rj = 1.0f / (1.0f + f * q_mode);
        c.g[j] = g;
        c.g_r[j] = g + rj;
        c.g_h[j] = g / (1.0f + g * (g + rj));
        c.gain[j] = (1.0f - 2.0f * f) * (0.5f + x);

        const float next = d * x - x_prev;
        x_prev = x;
        x = next;
        q_mode *= q;
        stretch += stretch_step;
        stretch_step *= stretch_step >= 0.0f ? 0.98f : 0.93f;
    }
}

// Four modes, each a band-pass fed an eighth of the excitation, summed into
// `output`. With `Moving`, every coefficient steps from `from` towards `c`
// sample by sample and arrives at the block's last sample.
template <bool Moving>
void run_group(synth_dsp_modal_group_t& grp, const mode_coefficients_t& c, const mode_coefficients_t& from, int k,
               const float* work, float* output)
{
    float g[4], gpr[4], a[4], w[4], dg[4], dgpr[4], da[4], dw[4];
    float s1[4], s2[4];
    for (int m = 0; m < 4; ++m)
    {
        const int j = 4 * k + m;
        constexpr float step = 1.0f / float(synth_block_size);
        g[m] = Moving ? from.g[j] : c.g[j];
        gpr[m] = Moving ? from.g_r[j] : c.g_r[j];
        a[m] = Moving ? from.g_h[j] : c.g_h[j];
        w[m] = Moving ? from.gain[j] : c.gain[j];
        dg[m] = (c.g[j] - from.g[j]) * step;
        dgpr[m] = (c.g_r[j] - from.g_r[j]) * step;
        da[m] = (c.g_h[j] - from.g_h[j]) * step;
        dw[m] = (c.gain[j] - from.gain[j]) * step;
        s1[m] = grp.s1[m];
        s2[m] = grp.s2[m];
    }
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float in = work[i] * 0.125f;
        float sum[4];
        for (int m = 0; m < 4; ++m)
        {
            if (Moving)
            {
                g[m] += dg[m];
                gpr[m] += dgpr[m];
                a[m] += da[m];
                w[m] += dw[m];
            }
            const float v = a[m] * (in - gpr[m] * s1[m] - s2[m]);
            const float band = s1[m] + v;
            const float low = s2[m] + g[m] * band;
            s1[m] = band + v;
            s2[m] = low + g[m] * band;
            sum[m] = w[m] * band;
        }
        output[i] += (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }
    for (int m = 0; m < 4; ++m)
    {
        grp.s1[m] = s1[m];
        grp.s2[m] = s2[m];
    }
}

} // namespace

int synth_dsp_modal_bank_process(synth_dsp_modal_bank_t* state, const float* input, float* work, float* output,
                                 float frequency, float structure, float brightness, float damping,
                                 float position, float excitation, uint64_t quality, float from_frequency)
{
    frequency = synth_clamp(frequency, 0.0f, 0.5f);
    structure = synth_clamp(structure, 0.0f, 1.0f);
    brightness = synth_clamp(brightness, 0.0f, 1.0f);
    damping = synth_clamp(damping, 0.0f, 1.0f);
    position = synth_clamp(position, 0.0f, 1.0f);
    excitation = synth_clamp(excitation, 0.0f, 1.0f);

    // work first: input may be the same block as output.
    for (int i = 0; i < synth_block_size; ++i)
        work[i] = input[i];
    for (int i = 0; i < synth_block_size; ++i)
        output[i] = 0.0f;

    // Exciter: a strike opens the filter relative to the pitch and starts a
    // sweep one period long; otherwise a fixed, gentler low-pass. The strike's
    // cutoff goes no lower than the fundamental: under it every mode lies in
    // the stop band, so a softer strike only made the note quieter (down to
    // some -85 dBFS), not darker.
    const float bright = (2.0f - brightness) * brightness;
    float cutoff, r;
    if (excitation > 0.0f)
    {
        constexpr float at_fundamental = 128.0f; // semitone_ratio(128) == 1
        cutoff = std::min(synth_dsp_semitone_ratio(std::max(96.0f * bright + 80.0f, at_fundamental)) * frequency,
                          0.499f);
        const float period = frequency > 0.0f ? 1.0f / frequency : float(max_burst);
        state->burst_remaining = std::min(uint64_t(std::min(period, float(max_burst))), max_burst);
        state->burst_length = state->burst_remaining;
        state->burst_amplitude = excitation;
        r = 0.6666667f;
    }
    else
    {
        cutoff = std::min(0.4f * synth_dsp_semitone_ratio(108.0f * bright + 20.0f), 0.499f);
        r = 1.25f;
    }
    const int burst = int(std::min<uint64_t>(state->burst_remaining, synth_block_size));
    for (int i = 0; i < burst; ++i)
        work[i] += synth_dsp_strike_sample(state->burst_length - state->burst_remaining + uint64_t(i),
                                           state->burst_length) * state->burst_amplitude;
    state->burst_remaining -= uint64_t(burst);

    {
        const float g = synth_dsp_tan_pi3(cutoff);
        const float h = 1.0f / (1.0f + g * (g + r));
        float s1 = state->exciter_s1, s2 = state->exciter_s2, band;
        for (int i = 0; i < synth_block_size; ++i)
            work[i] = synth_dsp_svf_step(g, r, h, s1, s2, work[i], &band);
        state->exciter_s1 = s1;
        state->exciter_s2 = s2;
    }

    const int modes = mode_counts[std::min<uint64_t>(quality, 4)];

    mode_coefficients_t c;
    mode_coefficients(c, modes, frequency, structure, brightness, damping, position);
    const bool moving = from_frequency > 0.0f && from_frequency != frequency;
    if (moving)
    {
        mode_coefficients_t from;
        mode_coefficients(from, modes, synth_clamp(from_frequency, 0.0f, 0.5f), structure, brightness, damping,
                          position);
        for (int k = 0; k < modes / 4; ++k)
            run_group<true>(state->group[k], c, from, k, work, output);
    }
    else
        for (int k = 0; k < modes / 4; ++k)
            run_group<false>(state->group[k], c, c, k, work, output);
    return modes;
}
