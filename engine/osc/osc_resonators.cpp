#include "engine/osc/osc_resonators.h"

#include "engine/fx/soft_clip.h"

#include <cstring>

namespace {

constexpr float string_position_lag = 0.9332334f;
constexpr float modal_position_lag = 0.9727385f;

struct resonator_block_t
{
    float increment;
    bool triggered;
    int voices;
    int active;
    float excitation;
};

// The per-block steps both kinds share. Returns true when the voice count
// changed, so the caller silences every voice.
bool begin_block(synth_osc_resonator_frame_t& f, const synth_dsp_osc_ctx_t* ctx, int trigger_byte,
                 float position_lag, resonator_block_t& b)
{
    namespace byte = synth_osc_resonator_byte;
    b.increment = synth_osc_target_increment(ctx);
    b.triggered = ctx->onset || synth_osc_trigger_fired(ctx, ctx->params[trigger_byte]);
    if (b.triggered)
        ++f.trigger_count;
    const auto lag = [](float& s, float x, float c) { s = (s - x) * c + x; };
    lag(f.structure, synth_unipolar(synth_osc_param(ctx, byte::structure)), synth_osc_block_lag);
    lag(f.brightness, synth_unipolar(synth_osc_param(ctx, byte::brightness)), synth_osc_block_lag);
    lag(f.damping, synth_unipolar(synth_osc_param(ctx, byte::damping)), synth_osc_block_lag);
    lag(f.position, synth_unipolar(synth_osc_param(ctx, byte::position)), position_lag);

    const uint8_t v = ctx->params[byte::voices];
    const uint8_t count = v < 1 ? 1 : (v > 3 ? 3 : v);
    bool changed = false;
    if (count != f.voice_count)
    {
        f.voice_count = count;
        for (float& i : f.increment)
            i = 0.0f;
        changed = true;
    }
    b.voices = count;
    b.active = int(f.trigger_count % count);
    b.excitation = b.triggered ? ctx->level : 0.0f;
    std::memset(ctx->output, 0, sizeof(float) * synth_block_size);
    return changed;
}

void add_block(float* output, const float* voice)
{
    for (int j = 0; j < synth_block_size; ++j)
        output[j] += voice[j];
}

// Follows the sum's peaks quickly and lets go slowly; above 1 the gain falls
// as 0.8 / envelope, and the soft clip bounds what gets through.
void limit(synth_osc_resonator_frame_t& f, float* output)
{
    float env = f.limiter;
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float x = output[j];
        const float d = (x < 0.0f ? -x : x) - env;
        env += d * (d > 0.0f ? 0.05f : 0.00002f);
        const float gain = env > 1.0f ? 0.8f / env : 0.8f;
        output[j] = synth_dsp_soft_clip(gain * x);
    }
    // A non-finite block (never expected from the cores) must not stick.
    f.limiter = env == env && env < 1e30f ? env : 0.5f;
}

} // namespace

void synth_dsp_osc_string_resonator::attach_memory(void* work_memory)
{
    rings = static_cast<float*>(work_memory);
    clear_voices();
}

void synth_dsp_osc_string_resonator::clear_voices()
{
    for (int i = 0; i < synth_osc_resonator_voices; ++i)
        synth_dsp_string_init(&string[i], rings + i * synth_dsp_string_work_floats);
}

void synth_dsp_osc_string_resonator::process(synth_dsp_osc_ctx_t* ctx)
{
    resonator_block_t b;
    if (begin_block(frame, ctx, synth_osc_resonator_byte::string_trigger, string_position_lag, b))
        clear_voices();
    // Once the level has fallen to 0 (the note is over) the strings are
    // damped as a player's hand damps them: the damping glides to its top
    // within a few milliseconds, all the strings together. A sounding note
    // lifts the hand at once. Strings never struck are left alone: damping
    // them would move the loop's smoothed tuning, and the first note would
    // start from there.
    struck = struck || b.excitation > 0.0f;
    let_go = ctx->gate || !struck ? 0.0f : (let_go - 1.0f) * synth_osc_block_lag + 1.0f;
    const float ring_on = (1.0f - frame.damping) * (1.0f - let_go);
    for (int i = 0; i < b.voices; ++i)
    {
        const float inc = i == b.active ? b.increment : frame.increment[i];
        if (inc == 0.0f)
            continue;
        synth_dsp_string_process(&string[i], ctx->silence, ctx->scratch_a, ctx->scratch_b, inc, frame.structure,
                                 frame.brightness, ring_on, frame.position, i == b.active ? b.excitation : 0.0f);
        add_block(ctx->output, ctx->scratch_b);
    }
    frame.increment[b.active] = b.increment;
    limit(frame, ctx->output);
}

void synth_dsp_osc_modal_resonator::process(synth_dsp_osc_ctx_t* ctx)
{
    resonator_block_t b;
    if (begin_block(frame, ctx, synth_osc_resonator_byte::modal_trigger, modal_position_lag, b))
        for (synth_dsp_modal_bank_t& m : bank)
            synth_dsp_modal_bank_init(&m);
    const uint8_t quality = ctx->params[synth_osc_resonator_byte::modal_quality];
    const uint64_t code = quality >= 5 ? 3 : uint64_t(4 - quality);
    for (int i = 0; i < b.voices; ++i)
    {
        const float inc = i == b.active ? b.increment : frame.increment[i];
        if (inc == 0.0f)
            continue;
        synth_dsp_modal_bank_process(&bank[i], ctx->silence, ctx->scratch_a, ctx->scratch_b, inc, frame.structure,
                                     frame.brightness, frame.damping, frame.position,
                                     i == b.active ? b.excitation : 0.0f, code);
        add_block(ctx->output, ctx->scratch_b);
    }
    frame.increment[b.active] = b.increment;
    limit(frame, ctx->output);
}
