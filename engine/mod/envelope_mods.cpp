#include "engine/mod/envelope_mods.h"

namespace {

namespace env_simple_byte {
constexpr int attack = 1, decay = 2, sustain = 3, release = 4;
}
namespace env_byte {
constexpr int gate = 1, retrig = 2, shape = 3, attack = 4, decay = 5, sustain = 6, release = 7, delay = 8, hold = 9,
              hard_reset = 10, trig_out = 11;
}
namespace time_byte {
constexpr int trigger = 1, time = 2, trig_out = 3;
}

// The gate source the simple envelope follows: "Controller".
constexpr uint8_t env_simple_gate = 1;
// The DAHDSR's points: delay, attack, hold, decay, sustain/release.
constexpr uint64_t env_sustain_point = 4;

} // namespace

synth_dsp_mod_env_simple::synth_dsp_mod_env_simple()
{
    envelope_core_init(&env_, 3, 0.0f, 2);
    env_.points[0] = {0.0f, 0.0f, 0.5f};
    env_.points[1] = {1.0f, 0.0f, 0.5f};
    env_.points[2] = {1.0f, 0.0f, 0.5f};
}

float synth_dsp_mod_env_simple::process(synth_dsp_mod_ctx_t* ctx)
{
    env_.points[0].time = synth_mod_unipolar(ctx, env_simple_byte::attack);
    env_.points[1].time = synth_mod_unipolar(ctx, env_simple_byte::decay);
    env_.points[2].level = synth_mod_unipolar(ctx, env_simple_byte::sustain);
    env_.points[2].time = synth_mod_unipolar(ctx, env_simple_byte::release);
    env_.hard_reset = 1; // each new gate starts from 0
    return synth_mod_result(ctx, envelope_core(&env_, synth_mod_gate_input(ctx, env_simple_gate), false));
}

synth_dsp_mod_env::synth_dsp_mod_env()
{
    envelope_core_init(&env_, 5, 0.0f, env_sustain_point);
    const float levels[5] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
        env_.points[i] = {levels[i], 0.0f, 0.5f};
    // The delay holds 0 and a zero attack, hold or decay is a jump.
    env_.stepped_levels = 1;
}

float synth_dsp_mod_env::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const float shape = synth_mod_unipolar(ctx, env_byte::shape);
    env_.points[0].time = synth_mod_unipolar(ctx, env_byte::delay);
    env_.points[1].time = synth_mod_unipolar(ctx, env_byte::attack);
    env_.points[2].time = synth_mod_unipolar(ctx, env_byte::hold);
    env_.points[3].time = synth_mod_unipolar(ctx, env_byte::decay);
    env_.points[4].time = synth_mod_unipolar(ctx, env_byte::release);
    env_.points[4].level = synth_mod_unipolar(ctx, env_byte::sustain);
    for (int i = 1; i < 5; ++i)
        env_.points[i].shape = shape;
    env_.hard_reset = p[env_byte::hard_reset] == 1 ? 1 : 0;

    const bool gate = synth_mod_gate_input(ctx, p[env_byte::gate]);
    const bool retrig = synth_mod_trigger_input(ctx, p[env_byte::retrig]);
    // Entering the sustain stage fires once per start, not while it holds; a
    // start that lands straight on the sustain point enters it anew.
    if (retrig || (gate && !env_.previous_gate))
        last_index_ = 255;
    const float v = envelope_core(&env_, gate, retrig);
    if (env_.index != last_index_)
    {
        last_index_ = uint32_t(env_.index);
        if (env_.index == env_sustain_point)
            synth_mod_trigger_output(ctx, p[env_byte::trig_out]);
    }
    return synth_mod_result(ctx, v);
}

synth_dsp_mod_time::synth_dsp_mod_time()
{
    envelope_core_init(&env_, 1, 1.0f, 0);
    env_.points[0] = {0.0f, 0.0f, 0.5f};
    env_.hard_reset = 1;
}

float synth_dsp_mod_time::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    env_.points[0].time = synth_mod_unipolar(ctx, time_byte::time);
    const bool trigger = synth_mod_trigger_input(ctx, p[time_byte::trigger]);
    if (trigger)
        end_fired_ = 0;
    // The gate is always open: the ramp starts by itself on the first block.
    const float v = envelope_core(&env_, true, trigger);
    if (env_.finished && !end_fired_)
    {
        synth_mod_trigger_output(ctx, p[time_byte::trig_out]);
        end_fired_ = 1;
    }
    return synth_mod_result(ctx, v);
}
