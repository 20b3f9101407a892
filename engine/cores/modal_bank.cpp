#include "engine/cores/modal_bank.h"

#include "engine/cores/core_tables.h"
#include "engine/module.h"
#include "engine/random.h"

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

int synth_dsp_modal_bank_process(synth_dsp_modal_bank_t* state, const float* input, float* work, float* output,
                                 float frequency, float structure, float brightness, float damping,
                                 float position, float excitation, uint64_t quality)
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
    // burst one period long; otherwise a fixed, gentler low-pass.
    const float bright = (2.0f - brightness) * brightness;
    float cutoff, r;
    if (excitation > 0.0f)
    {
        cutoff = std::min(synth_dsp_semitone_ratio(96.0f * bright + 80.0f) * frequency, 0.499f);
        const float period = frequency > 0.0f ? 1.0f / frequency : float(max_burst);
        state->burst_remaining = std::min(uint64_t(std::min(period, float(max_burst))), max_burst);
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
        work[i] += synth_random_bipolar(synth_random()) * state->burst_amplitude;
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

    // Mode coefficients. Weights follow the pickup position as 1/2 + cos(2 pi p j)/2
    // by the Chebyshev recurrence; each partial loses Q by a factor q; the
    // partials' spacing grows (or shrinks) by the stiffness step.
    const float d = position_cosine(position);
    float x_prev = 0.25f * d, x = 0.5f;
    float q_mode = 500.0f * synth_dsp_table_257(synth_dsp_four_decades, 256.0f * (1.0f - damping));
    float q = (1.0f - 0.3f * (1.0f - damping)) * (1.0f - 0.3f * structure) * brightness;
    q = 0.85f * q * (2.0f - q) + 0.15f;
    float stretch_step = synth_dsp_table_257(synth_dsp_resonator_stiffness, 256.0f * structure);
    float stretch = 1.0f;

    alignas(16) float gk[synth_dsp_modal_max_modes], gr[synth_dsp_modal_max_modes];
    alignas(16) float gh[synth_dsp_modal_max_modes], gain[synth_dsp_modal_max_modes];
    for (int j = 0; j < modes; ++j)
    {
        const float f = std::min(stretch * frequency * float(j + 1), 0.49f);
        const float g = synth_dsp_tan_pi(f);
        const float rj = 1.0f / (1.0f + f * q_mode);
        gk[j] = g;
        gr[j] = g + rj;
        gh[j] = g / (1.0f + g * (g + rj));
        gain[j] = (1.0f - 2.0f * f) * (0.5f + x);

        const float next = d * x - x_prev;
        x_prev = x;
        x = next;
        q_mode *= q;
        stretch += stretch_step;
        stretch_step *= stretch_step >= 0.0f ? 0.98f : 0.93f;
    }

    // Four modes at a time, each a band-pass fed an eighth of the excitation.
    for (int k = 0; k < modes / 4; ++k)
    {
        synth_dsp_modal_group_t& grp = state->group[k];
        const float* g = gk + 4 * k;
        const float* gpr = gr + 4 * k;
        const float* a = gh + 4 * k;
        const float* w = gain + 4 * k;
        float s1[4], s2[4];
        for (int m = 0; m < 4; ++m)
        {
            s1[m] = grp.s1[m];
            s2[m] = grp.s2[m];
        }
        for (int i = 0; i < synth_block_size; ++i)
        {
            const float in = work[i] * 0.125f;
            float sum[4];
            for (int m = 0; m < 4; ++m)
            {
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
    return modes;
}
