#include "engine/mod/envelope_core.h"

#include "engine/tables.h"

namespace {

inline float clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// The point after j whose segment is worth running: the first with a time or
// the sustain point. When none follows, the plain next point, so a run of
// zero-time points still ends with one short segment.
uint64_t next_point(const envelope_core_t* env, uint64_t j)
{
    uint64_t e = j + 1;
    if (e >= env->count)
        return e;
    bool jumped = false;
    for (;;)
    {
        if (e == env->loop_end && !jumped && env->loop_start < env->count)
        {
            e = env->loop_start;
            jumped = true;
        }
        if (env->points[e].time > 0.0f || e == env->sustain_index)
            return e;
        if (++e >= env->count)
            return j + 1;
    }
}

// Shape h bends the segment from log (0) through linear (0.5) to exp (1).
float segment_shape(float h, float x)
{
    const float p = 256.0f * x;
    const float lin = synth_lerp(envelope_shape_linear, p);
    if (h < 0.5f)
    {
        const float bent = synth_lerp(envelope_shape_log, p);
        return bent + (lin - bent) * 2.0f * h;
    }
    const float bent = synth_lerp(envelope_shape_exp, p);
    return lin + (bent - lin) * (2.0f * h - 1.0f);
}

float evaluate(envelope_core_t* env, float x, bool gate)
{
    if (!env->from)
    {
        env->finished = 1;
        return env->final_level;
    }
    float result;
    if (env->sustain_index != 0 && env->sustain_index == env->index && gate)
    {
        // Holding: read live, so a moving sustain level is followed.
        result = env->points[env->sustain_index].level;
    }
    else
    {
        const envelope_point_t& point = env->points[env->index];
        env->progress = x + synth_lerp(envelope_rate, 256.0f * clamp01(point.time));
        result = *env->from + (*env->to - *env->from) * segment_shape(clamp01(point.shape), x);
    }
    env->current = result;
    return result;
}

float setup(envelope_core_t* env, bool gate)
{
    const uint64_t l = env->stepped_levels ? env->index + 1 : next_point(env, env->index);
    env->to = l < env->count ? &env->points[l].level : &env->final_level;
    return evaluate(env, 0.0f, gate);
}

float start(envelope_core_t* env, bool gate)
{
    env->finished = 0;
    env->progress = 0.0f;
    env->index = 0;
    bool sustain_reached = false;
    if (env->points[0].time <= 0.0f && env->count > 1)
    {
        for (uint64_t e = 1; e < env->count; ++e)
            if (env->points[e].time > 0.0f || e == env->sustain_index)
            {
                env->index = e;
                sustain_reached = e == env->sustain_index;
                break;
            }
    }
    if (env->hard_reset || sustain_reached || !env->from)
    {
        env->from = &env->points[env->index].level;
        env->current = env->points[env->index].level;
    }
    else
    {
        // A retrigger carries on from where the sound is, without a click.
        env->start_level = env->current;
        env->from = &env->start_level;
    }
    return setup(env, gate);
}

float release(envelope_core_t* env, bool gate)
{
    env->progress = 0.0f;
    env->index = env->sustain_index;
    env->start_level = env->current;
    env->from = &env->start_level;
    return setup(env, gate);
}

float advance(envelope_core_t* env, bool gate)
{
    if (env->progress < 1.0f)
        return evaluate(env, env->progress, gate);
    env->progress = 0.0f;
    const uint64_t finished_segment = env->index;
    env->index = next_point(env, env->index);
    if (env->index < env->count)
    {
        // Zero-time segments skipped on the way ended at the new point's level.
        const bool skipped = env->index != finished_segment + 1;
        env->start_level = env->stepped_levels && skipped ? env->points[env->index].level : env->current;
        env->from = &env->start_level;
        return setup(env, gate);
    }
    env->from = nullptr;
    env->to = nullptr;
    env->finished = 1;
    env->current = env->final_level;
    return env->final_level;
}

} // namespace

void envelope_core_init(envelope_core_t* env, uint64_t count, float final_level, uint64_t sustain_index)
{
    *env = envelope_core_t{};
    env->count = count < envelope_core_max_points ? count : envelope_core_max_points;
    env->final_level = final_level;
    // A sustain outside the point table would be read out of bounds: none.
    env->sustain_index = sustain_index < envelope_core_max_points ? sustain_index : 0;
    env->loop_start = 0;
    env->loop_end = 0;
    env->points = env->point_table;
    env->from = nullptr;
    env->to = nullptr;
}

float envelope_core(envelope_core_t* env, bool gate, bool trigger)
{
    const bool was_open = env->previous_gate != 0;
    env->previous_gate = gate ? 1 : 0;
    if (trigger)
        return start(env, gate);
    if (!gate)
        return was_open && env->sustain_index != 0 ? release(env, gate) : advance(env, gate);
    return was_open ? advance(env, gate) : start(env, gate);
}
