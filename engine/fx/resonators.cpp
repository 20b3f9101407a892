#include "engine/fx/resonators.h"

#include "engine/osc/osc_tables.h"

#include <cmath>
#include <cstring>

namespace {

using wrapper_t = synth_dsp_resonator_wrapper_t;
using P = wrapper_t::param;

constexpr uint8_t trigger_mono = 1;
constexpr float position_glide_coefficient = 0.9727385f;

// The block's shared settings of a resonator.
struct resonator_block_t
{
    float frequency;   // cycles per sample of the current voice
    uint64_t count;    // voices in use
    bool count_changed;
    uint64_t current;  // the voice the bus excites
};

// Steps 1-5 shared by both resonators: pitch, trigger count, glides, voice
// count and send. Leaves the send-scaled bus in scratch_b and a cleared
// scratch_a to collect the voices.
resonator_block_t begin_block(wrapper_t& w, synth_dsp_fx_ctx_t* ctx)
{
    const float p = synth_dsp_tuned_pitch(ctx->params[P::pitch_source], ctx->params[P::semitone], ctx->params[P::fine], ctx);
    const int whole = int(p);
    resonator_block_t b{};
    b.frequency = pitch_increment_coarse[whole] * pitch_increment_fine[int((p - float(whole)) * 256.0f) & 255];

    if (ctx->trigger_flags[trigger_mono])
        ++w.trigger_count;

    w.structure_glide = synth_dsp_glide(w.structure_glide, synth_dsp_fx_unipolar(ctx, P::structure), synth_dsp_fx_glide_block);
    w.brightness_glide = synth_dsp_glide(w.brightness_glide, synth_dsp_fx_unipolar(ctx, P::brightness), synth_dsp_fx_glide_block);
    w.damping_glide = synth_dsp_glide(w.damping_glide, synth_dsp_fx_unipolar(ctx, P::damping), synth_dsp_fx_glide_block);
    w.position_glide = synth_dsp_glide(w.position_glide, synth_dsp_fx_unipolar(ctx, P::position), position_glide_coefficient);

    const uint8_t voices = ctx->params[P::voices];
    b.count = voices == 0 ? 1 : (voices > wrapper_t::max_voices ? wrapper_t::max_voices : voices);
    b.count_changed = b.count != w.voice_count;
    if (b.count_changed)
        w.voice_count = b.count;

    float* bus = synth_dsp_fx_bus(ctx);
    synth_dsp_fx_send(bus, ctx->scratch_a, &w.send_glide, synth_dsp_fx_unipolar(ctx, P::send));
    std::memcpy(ctx->scratch_b, ctx->scratch_a, sizeof(float) * synth_block_size);
    std::memset(ctx->scratch_a, 0, sizeof(float) * synth_block_size);
    b.current = w.trigger_count % b.count;
    return b;
}

// Runs every sounding voice through `run(v, input, frequency)`, which writes
// scratch_d; sums them into scratch_a.
template <class Run>
void run_voices(wrapper_t& w, const resonator_block_t& b, synth_dsp_fx_ctx_t* ctx, Run&& run)
{
    for (uint64_t v = 0; v < b.count; ++v)
    {
        const float f = v == b.current ? b.frequency : w.stored_pitch[v];
        if (f == 0.0f)
            continue;
        run(v, v == b.current ? ctx->scratch_b : ctx->silence, f);
        for (int i = 0; i < synth_block_size; ++i)
            ctx->scratch_a[i] += ctx->scratch_d[i];
    }
    w.stored_pitch[b.current] = b.frequency;
}

// Steps 7-8: a slow level control into the soft clip, then dry/wet.
void end_block(wrapper_t& w, synth_dsp_fx_ctx_t* ctx)
{
    float* wet = ctx->scratch_a;
    float envelope = w.level_envelope;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float d = std::fabs(wet[i]) - envelope;
        envelope += d * (d > 0.0f ? 0.05f : 0.00002f);
        const float gain = envelope > 1.0f ? 0.8f / envelope : 0.8f;
        wet[i] = synth_dsp_soft_clip(gain * wet[i]);
    }
    // A core that ever went wrong must not hold the level control forever.
    w.level_envelope = std::isfinite(envelope) ? envelope : 0.5f;
    synth_dsp_fx_dry_wet(synth_dsp_fx_bus(ctx), wet, &w.mix_glide, synth_dsp_fx_unipolar(ctx, P::dry_wet));
}

} // namespace

// ---- Reverb -------------------------------------------------------------------

void synth_dsp_fx_reverb::attach_memory(void* work_memory)
{
    float* ring = static_cast<float*>(work_memory);
    std::memset(ring, 0, sizeof(float) * synth_dsp_reverb_ring_size);
    synth_dsp_reverb_init(&core, ring);
}

void synth_dsp_fx_reverb::process(synth_dsp_fx_ctx_t* ctx)
{
    float* bus = synth_dsp_fx_bus(ctx);
    float* wet = ctx->scratch_a;
    synth_dsp_fx_send(bus, wet, &send_glide, synth_dsp_fx_unipolar(ctx, send));
    synth_dsp_reverb_process(&core, wet, wet, synth_dsp_fx_unipolar(ctx, time), synth_dsp_fx_unipolar(ctx, diffusion),
                             synth_dsp_fx_unipolar(ctx, damping));
    synth_dsp_fx_dry_wet(bus, wet, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}

// ---- String resonator -------------------------------------------------------------

void synth_dsp_fx_string_resonator::attach_memory(void* work_memory)
{
    rings = static_cast<float*>(work_memory);
    for (int v = 0; v < wrapper_t::max_voices; ++v)
        synth_dsp_string_init(&voice[v], rings + v * synth_dsp_string_work_floats);
}

void synth_dsp_fx_string_resonator::process(synth_dsp_fx_ctx_t* ctx)
{
    const resonator_block_t b = begin_block(wrapper, ctx);
    if (b.count_changed)
        for (int v = 0; v < wrapper_t::max_voices; ++v)
            synth_dsp_string_init(&voice[v], rings + v * synth_dsp_string_work_floats);
    run_voices(wrapper, b, ctx, [&](uint64_t v, const float* input, float f) {
        synth_dsp_string_process(&voice[v], input, ctx->scratch_c, ctx->scratch_d, f, wrapper.structure_glide,
                                 wrapper.brightness_glide, 1.0f - wrapper.damping_glide, wrapper.position_glide, 0.0f);
    });
    end_block(wrapper, ctx);
}

// ---- Modal resonator ----------------------------------------------------------------

void synth_dsp_fx_modal_resonator::process(synth_dsp_fx_ctx_t* ctx)
{
    const resonator_block_t b = begin_block(wrapper, ctx);
    if (b.count_changed)
    {
        for (int v = 0; v < wrapper_t::max_voices; ++v)
        {
            synth_dsp_modal_bank_init(&voice[v]);
            wrapper.stored_pitch[v] = 0.0f;
        }
    }
    const uint8_t quality = ctx->params[P::quality];
    const uint64_t code = quality <= 4 ? uint64_t(4 - quality) : 3;
    // A voice moves from where it stood last block, so a pitch that a
    // mapping changes block by block sweeps without steps; a new note takes
    // its pitch at once.
    const bool new_note = ctx->trigger_flags[trigger_mono] != 0;
    run_voices(wrapper, b, ctx, [&](uint64_t v, const float* input, float f) {
        synth_dsp_modal_bank_process(&voice[v], input, ctx->scratch_c, ctx->scratch_d, f, wrapper.structure_glide,
                                     wrapper.brightness_glide, 1.0f - wrapper.damping_glide, wrapper.position_glide,
                                     0.0f, code, new_note ? 0.0f : wrapper.stored_pitch[v]);
    });
    end_block(wrapper, ctx);
}
