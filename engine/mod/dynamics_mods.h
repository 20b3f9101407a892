// The physical and chaotic modulators: bouncing balls and a spring-damper
// simulated once per block, and discrete dynamical systems (logistic, tent
// and circle maps, a family of two-dimensional maps, an elementary cellular
// automaton) stepped by a trigger. Every model stays bounded and finite; one
// whose state stops being finite starts again.
#pragma once

#include "engine/mod/mod_common.h"

struct synth_mod_ball_t
{
    float height;
    float velocity;
    uint8_t on_ground;
    uint8_t stopped;
};

class synth_dsp_mod_bouncing_ball final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    synth_mod_ball_t ball_ {0.0f, 0.0f, 0, 1};
};

class synth_dsp_mod_bouncing_balls final : public synth_dsp_mod
{
public:
    synth_dsp_mod_bouncing_balls();
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    static constexpr int ball_count = 8;
    synth_mod_ball_t balls_[ball_count];
    float level_ = 0.0f;
    uint64_t next_ball_ = 0;
    float impact_sum_ = 0.0f;
    uint8_t impact_ = 0;
};

class synth_dsp_mod_spring_damper final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float position_ = 0.0f;
    float previous_position_ = 0.0f;
    float target_ = 0.0f;
    float previous_target_ = 0.0f;
    uint8_t input_ = 0;
};

class synth_dsp_mod_logistic_map final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float x_ = 0.5f;
};

class synth_dsp_mod_tent_map final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float x_ = 0.5f;
};

class synth_dsp_mod_circle_map final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float x_ = 0.5f;
};

class synth_dsp_mod_chaotic_map final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float x_ = -1.0f; // below 0: not yet set
    float y_ = -1.0f;
};

class synth_dsp_mod_cellular_automaton final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    static constexpr int cell_count = 32;
    uint8_t cells_[cell_count] = {};
    uint8_t initialised_ = 0;
};
