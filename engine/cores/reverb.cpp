#include "engine/cores/reverb.h"

#include "engine/cores/core_tables.h"
#include "engine/module.h"

namespace {

constexpr int32_t mask = synth_dsp_reverb_ring_size - 1;
constexpr float parameter_glide = 0.9727385f;

// Ring offsets from the write position (an offset k holds what was written
// k samples ago): each delay is the stretch between a head and a tail.
struct allpass_taps_t
{
    int32_t head;
    int32_t tail;
};
constexpr allpass_taps_t diffusers[4] = {{-1, 148}, {150, 363}, {365, 683}, {685, 1211}};
constexpr int32_t smear_write = 99;
constexpr float smear_read = 50.0f, smear_depth = 80.0f;
constexpr allpass_taps_t loop_allpass_a = {1213, 3394};
constexpr allpass_taps_t loop_allpass_b = {3396, 6085};
constexpr int32_t loop_head = 6087;
constexpr float loop_tail = 6087.0f + 6261.0f, loop_depth = 100.0f;

inline float& at(float* ring, int32_t w, int32_t offset)
{
    return ring[(w + offset) & mask];
}

inline float read(const float* ring, int32_t w, float offset)
{
    const int32_t whole = int32_t(offset); // offsets stay positive
    const float frac = offset - float(whole);
    const float a = ring[(w + whole) & mask], b = ring[(w + whole + 1) & mask];
    return a + (b - a) * frac;
}

inline void step(synth_dsp_reverb_lfo_t& lfo)
{
    const float next = lfo.k * lfo.current - lfo.previous;
    lfo.previous = lfo.current;
    lfo.current = next;
}

} // namespace

void synth_dsp_reverb_init(synth_dsp_reverb_t* state, float* ring)
{
    *state = synth_dsp_reverb_t{};
    state->ring = ring;
    // Amplitude-0.5 cosines of about 2.2 and 3.7 seconds.
    state->lfo[0] = {0.49999911f, 0.5f, 1.9999964f, 0.49999911f};
    state->lfo[1] = {0.49999967f, 0.5f, 1.9999987f, 0.49999967f};
}

void synth_dsp_reverb_process(synth_dsp_reverb_t* state, const float* input, float* output, float time,
                              float diffusion, float damping)
{
    time = synth_clamp(time, 0.0f, 1.0f);
    diffusion = synth_clamp(diffusion, 0.0f, 1.0f);
    damping = synth_clamp(damping, 0.0f, 1.0f);

    state->diffusion = (state->diffusion - 0.625f * diffusion) * parameter_glide + 0.625f * diffusion;
    state->damping = (state->damping - (1.0f - damping)) * parameter_glide + (1.0f - damping);
    state->time = (state->time - 0.95f * time) * parameter_glide + 0.95f * time;
    const float kap = state->diffusion, klp = state->damping, krt = state->time;

    float* ring = state->ring;
    int32_t w = state->write & mask;
    float lp = state->loop_low_pass;
    for (int i = 0; i < synth_block_size; ++i)
    {
        if ((w & 31) == 0)
        {
            step(state->lfo[0]);
            step(state->lfo[1]);
        }
        const float y1 = state->lfo[0].current, y2 = state->lfo[1].current;

        at(ring, w, smear_write) = read(ring, w, smear_read + smear_depth * y1);

        float x = input[i];
        for (const allpass_taps_t& d : diffusers)
        {
            const float t = at(ring, w, d.tail);
            const float a = x + kap * t;
            at(ring, w, d.head) = a;
            x = t - kap * a;
        }

        lp += (x + krt * read(ring, w, loop_tail + loop_depth * y2) - lp) * klp;

        float t = at(ring, w, loop_allpass_a.tail);
        float a = lp - kap * t;
        at(ring, w, loop_allpass_a.head) = a;
        x = t + kap * a;
        t = at(ring, w, loop_allpass_b.tail);
        a = x + kap * t;
        at(ring, w, loop_allpass_b.head) = a;
        x = t - kap * a;

        at(ring, w, loop_head) = x;
        output[i] = 2.0f * x;
        w = (w - 1) & mask;
    }
    state->write = w;
    state->loop_low_pass = lp;
}
