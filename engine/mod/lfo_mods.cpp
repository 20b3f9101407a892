#include "engine/mod/lfo_mods.h"

#include "engine/tables.h"

namespace {

// Parameter bytes of the LFO kinds.
namespace lfo_simple_byte {
constexpr int rate = 1;
}
namespace lfo_byte {
constexpr int rate = 1, trigger = 2, shape = 3, variation = 4, fade = 5, phase = 6, trig_out = 7;
}
// slow_lfo and lfo_sync share this layout; `period` is a rate for the one and
// a note division for the other.
namespace clocked_lfo_byte {
constexpr int period = 1, trigger = 2, shape = 3, variation = 4, phase = 5, trig_out = 6;
}

// Shape bytes 1..4 select their shape; 0 and anything else the sine.
uint32_t shape_of(uint8_t byte)
{
    return byte >= 1 && byte <= 4 ? byte : 0;
}

// Shape, variation, reset phase and trigger of the kinds that share the
// clocked layout. Returns whether the trigger fired.
bool read_common(lfo_core_t* lfo, const synth_dsp_mod_ctx_t* ctx)
{
    lfo->shape = shape_of(ctx->params[clocked_lfo_byte::shape]);
    lfo->variation = synth_mod_unipolar(ctx, clocked_lfo_byte::variation);
    lfo->reset_phase = synth_mod_unipolar(ctx, clocked_lfo_byte::phase);
    return synth_mod_trigger_input(ctx, ctx->params[clocked_lfo_byte::trigger]);
}

float finish(synth_dsp_mod_ctx_t* ctx, float value, bool cycle, int trig_out_byte)
{
    if (cycle)
        synth_mod_trigger_output(ctx, ctx->params[trig_out_byte]);
    return synth_mod_result(ctx, value);
}

} // namespace

synth_dsp_mod_lfo_simple::synth_dsp_mod_lfo_simple()
{
    lfo_core_init(&lfo_);
}

float synth_dsp_mod_lfo_simple::process(synth_dsp_mod_ctx_t* ctx)
{
    lfo_.rate = synth_mod_unipolar(ctx, lfo_simple_byte::rate);
    return synth_mod_result(ctx, lfo_core(&lfo_, false, nullptr, nullptr));
}

synth_dsp_mod_lfo::synth_dsp_mod_lfo()
{
    lfo_core_init(&lfo_);
    // One segment from point 0 to the final level; hard reset, so every
    // trigger restarts the ramp from its start.
    envelope_core_init(&fade_, 1, 1.0f, 0);
    fade_.points[0] = {0.0f, 0.0f, 0.5f};
    fade_.hard_reset = 1;
}

float synth_dsp_mod_lfo::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    lfo_.rate = synth_mod_unipolar(ctx, lfo_byte::rate);
    lfo_.shape = shape_of(p[lfo_byte::shape]);
    lfo_.variation = synth_mod_unipolar(ctx, lfo_byte::variation);
    lfo_.reset_phase = synth_mod_unipolar(ctx, lfo_byte::phase);
    const bool trigger = synth_mod_trigger_input(ctx, p[lfo_byte::trigger]);
    uint8_t cycle = 0;
    const float wave = lfo_core(&lfo_, trigger, &cycle, nullptr);

    // Fade in (F >= 0) or out (F < 0) over the time |F|.
    const float f = synth_mod_bipolar(ctx, lfo_byte::fade);
    fade_.points[0].level = f >= 0.0f ? 0.0f : 1.0f;
    fade_.final_level = f >= 0.0f ? 1.0f : 0.0f;
    fade_.points[0].time = f >= 0.0f ? f : -f;
    const float fade = envelope_core(&fade_, false, trigger);
    return finish(ctx, fade * wave, cycle != 0, lfo_byte::trig_out);
}

synth_dsp_mod_slow_lfo::synth_dsp_mod_slow_lfo()
{
    lfo_core_init(&lfo_);
}

float synth_dsp_mod_slow_lfo::process(synth_dsp_mod_ctx_t* ctx)
{
    const float period = synth_mod_param(ctx, clocked_lfo_byte::period);
    lfo_.rate = period < 127.0f ? 1.0f - period / 128.0f : 0.0f;
    const bool trigger = read_common(&lfo_, ctx);
    const uint32_t increment = lfo_core_increment(slow_lfo_rate_increment, lfo_.rate);
    uint8_t cycle = 0;
    const float wave = lfo_core(&lfo_, trigger, &cycle, &increment);
    return finish(ctx, wave, cycle != 0, clocked_lfo_byte::trig_out);
}

synth_dsp_mod_lfo_sync::synth_dsp_mod_lfo_sync()
{
    lfo_core_init(&lfo_);
}

float synth_dsp_mod_lfo_sync::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t division = ctx->params[clocked_lfo_byte::period];
    if (division < 14 && ctx->tick - last_sync_tick_ >= sync_division_ticks[division] && blocks_since_sync_ != 0)
    {
        last_sync_tick_ = ctx->tick;
        // A one-block period is a whole cycle per block: increment 2^32 = 0.
        increment_ = uint32_t(uint64_t(4294967296.0 / double(blocks_since_sync_)) & 0xFFFFFFFFu);
        blocks_since_sync_ = 0;
    }
    const bool trigger = read_common(&lfo_, ctx);
    uint8_t cycle = 0;
    const float wave = lfo_core(&lfo_, trigger, &cycle, &increment_);
    ++blocks_since_sync_;
    return finish(ctx, wave, cycle != 0, clocked_lfo_byte::trig_out);
}
