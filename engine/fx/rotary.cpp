#include "engine/fx/rotary.h"

#include "engine/cores/core_tables.h"
#include "engine/osc/osc_basic.h"

#include <cmath>
#include <cstring>

namespace {

// Rates at byte 0 and byte 127 (Hz): both kinds reach 7 Hz at the top.
constexpr float tremolo_slowest = 0.1f, tremolo_span = 6.9f;
constexpr float rotary_slowest = 0.5f, rotary_span = 6.5f;

// One LFO sample: the glides move, the phase advances, the sine is read.
inline float lfo_step(synth_dsp_rotary_lfo_t& lfo, float amount_target, float increment_target)
{
    lfo.amount = synth_dsp_glide(lfo.amount, amount_target, synth_dsp_fx_glide_sample);
    lfo.increment = synth_dsp_glide(lfo.increment, increment_target, synth_dsp_fx_glide_sample);
    lfo.phase += lfo.increment;
    if (lfo.phase > 1.0f)
        lfo.phase -= 1.0f;
    return synth_dsp_osc_sine_at(lfo.phase);
}

inline float rate_increment(const synth_dsp_fx_ctx_t* ctx, int speed, float slowest, float span)
{
    return (slowest + span * synth_dsp_fx_unipolar(ctx, speed)) / float(synth_sample_rate);
}

// Writes x, then reads `b` samples off the oldest sample (the interpolation
// may reach the sample just written).
inline float ring_step(synth_dsp_rotary_ring_t& ring, float x, float b)
{
    const int size = ring.size;
    ring.buffer[ring.write] = x;
    if (++ring.write >= size)
        ring.write = 0;
    float r = float(ring.write) - b;
    while (r < 0.0f)
        r += float(size);
    while (r >= float(size))
        r -= float(size);
    int i = int(r);
    const float frac = r - float(i);
    if (i >= size) // rounding of a point just below the end
        i = 0;
    const int j = i + 1 >= size ? 0 : i + 1;
    return ring.buffer[i] + (ring.buffer[j] - ring.buffer[i]) * frac;
}

} // namespace

void synth_dsp_rotary_attach(synth_dsp_rotary_t* core, void* work_memory)
{
    float* memory = static_cast<float*>(work_memory);
    core->a = {memory, synth_dsp_rotary_ring_size, 0};
    core->b = {memory + synth_dsp_rotary_ring_size, synth_dsp_rotary_ring_size, 0};
    std::memset(memory, 0, 2 * synth_dsp_rotary_ring_size * sizeof(float));
}

void synth_dsp_rotary_process(synth_dsp_rotary_t* core, float in_a, float in_b, float b, float* out_1, float* out_2)
{
    // The LFO keeps b within -1..1; anything else (NaN included) is held there.
    b = synth_clamp(b, -1.0f, 1.0f);
    const float a = (1.0f - b) * ring_step(core->a, in_a, b);
    const float c = (1.0f + b) * ring_step(core->b, in_b, b);
    *out_1 = 0.7f * c + a;
    *out_2 = 0.7f * a + c;
}

void synth_dsp_fx_tremolo::process(synth_dsp_fx_ctx_t* ctx)
{
    const float amount_target = synth_dsp_fx_unipolar(ctx, amount);
    const float increment_target = rate_increment(ctx, speed, tremolo_slowest, tremolo_span);
    float* bus = synth_dsp_fx_bus(ctx);
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float lfo_value = lfo_step(lfo, amount_target, increment_target);
        // The gain dips twice per cycle, to 1 - amount at the peaks of the sine.
        bus[i] -= std::fabs(lfo_value * lfo.amount) * bus[i];
    }
}

void synth_dsp_fx_rotary_speaker::process(synth_dsp_fx_ctx_t* ctx)
{
    const float amount_target = synth_dsp_fx_unipolar(ctx, amount);
    const float increment_target = rate_increment(ctx, speed, rotary_slowest, rotary_span);
    float* bus = synth_dsp_fx_bus(ctx);
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float b = lfo_step(lfo, amount_target, increment_target) * lfo.amount;
        synth_dsp_rotary_process(&core, bus[i], bus[i], b, &bus[i], &ctx->scratch_a[i]);
    }
}

void synth_dsp_fx_rotary_speaker_stereo::process(synth_dsp_fx_ctx_t* ctx)
{
    const float amount_target = synth_dsp_fx_unipolar(ctx, amount);
    const float increment_target = rate_increment(ctx, speed, rotary_slowest, rotary_span);
    const uint8_t source = ctx->params[input_bus];
    float* main = ctx->main;
    float* aux = ctx->aux;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float b = lfo_step(lfo, amount_target, increment_target) * lfo.amount;
        const float in_a = source == 2 ? aux[i] : main[i];
        const float in_b = source == 1 ? main[i] : aux[i];
        synth_dsp_rotary_process(&core, in_a, in_b, b, &main[i], &aux[i]);
    }
}
