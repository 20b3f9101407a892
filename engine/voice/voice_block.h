// What the stages of the voice renderer share: the body offsets, trigger
// flags and value sources they use, the per-block state of one render call,
// the gain ramps, the activity followers and the slot module management.
// Internal to engine/voice/.
#pragma once

#include "engine/voice.h"
#include "engine/dsp_common.h"
#include "engine/fx/fx_kinds.h"
#include "engine/mod/mod_kinds.h"
#include "engine/osc/osc_kinds.h"
#include "engine/random.h"
#include "engine/tables.h"
#include "patch/catalogue.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace synth_voice_stage {

// Body offsets of the general blocks read here.
constexpr int byte_volume = 0;
constexpr int byte_semitone = 2;
constexpr int byte_fine = 3;
constexpr int byte_glide_time = 4;
constexpr int byte_glide_type = 5;
constexpr int velenv_base = 16;
constexpr int mix_main_base = 32;
constexpr int mix_aux_base = 48;
// The mix blocks' input choice: white noise, or the left, right or summed input.
constexpr int mix_input_source = 7;
enum : uint8_t
{
    mix_input_noise = 0,
    mix_input_left = 1,
    mix_input_right = 2,
    mix_input_sum = 3,
};
inline bool mix_input_reads_audio(uint8_t choice)
{
    return choice == mix_input_left || choice == mix_input_right || choice == mix_input_sum;
}
constexpr int reverb_base = 64;
constexpr int arp_base = 80;
constexpr int macros_base = 96;
constexpr int macros2_base = 112;

constexpr float slow_coefficient = synth_smoothing_sample_100ms; // level followers
constexpr float pan_coefficient = synth_smoothing_block_100ms;
constexpr float bend_coefficient = synth_smoothing_block_50ms;
constexpr uint32_t fade_blocks = synth_voice_start_mute_blocks;
constexpr uint32_t expression_gate_delay = 22;
constexpr uint8_t patch_module_id = 0;
constexpr uint8_t matrix_module_id = 5;

// Trigger flags by trigger-source choice.
enum : int
{
    flag_mono = 1,
    flag_legato = 2,
    flag_note_played = 3,
    flag_last_released = 4,
    flag_note_transition = 5,
    flag_division = 6,
    flag_arp_step = 24,
    flag_sync_reset = 25,
};

enum : int
{
    source_expression = 1,
    source_ctrl1 = 2,
    source_pitch = 6,
    source_bend = 7,
    source_hold = 8,
    source_pitch_class = 9,
    source_arp = 10,
    source_velenv = 11,
    source_mod1 = 12,
    source_macro1 = 28,
    source_poly1 = 42,
    source_constant = 45,
    source_random = 46,
};

// One smoothing step toward t; returns the new state.
inline float ramp(float& s, float t, float c)
{
    s = synth_one_pole(s, t, c);
    return s;
}

// A per-sample one-pole ramp over a whole block in closed form,
// s_i = t + (s_0 - t) c^i, so the gains of a block come without a serial
// dependency from sample to sample.
struct ramp_powers_t
{
    float p[synth_block_size]; // c^1 .. c^48
};

constexpr ramp_powers_t make_powers(double c)
{
    ramp_powers_t r {};
    double x = 1.0;
    for (int i = 0; i < synth_block_size; ++i)
    {
        x *= c;
        r.p[i] = float(x);
    }
    return r;
}

constexpr ramp_powers_t fast_powers = make_powers(synth_smoothing_sample_25ms_exact);
constexpr ramp_powers_t slow_powers = make_powers(synth_smoothing_sample_100ms_exact);

// Fills g with this block's gains ramping s toward t; s ends at the last one.
inline void ramp_gains(float& s, float t, const ramp_powers_t& c, float* g)
{
    const float d = s - t;
    if (d == 0.0f)
    {
        for (int i = 0; i < synth_block_size; ++i)
            g[i] = t;
        return;
    }
    for (int i = 0; i < synth_block_size; ++i)
        g[i] = t + d * c.p[i];
    s = std::fabs(g[synth_block_size - 1] - t) < 1e-9f ? t : g[synth_block_size - 1];
}

// Moves s as ramp_gains does, for a block whose gains scale only zeros.
inline void ramp_state(float& s, float t, const ramp_powers_t& c)
{
    const float d = s - t;
    if (d == 0.0f)
        return;
    const float last = t + d * c.p[synth_block_size - 1];
    s = std::fabs(last - t) < 1e-9f ? t : last;
}

// True when every sample of the block is 0 (of either sign).
inline bool all_zero(const float* x)
{
    if (x[0] != 0.0f)
        return false; // a sounding block, most often, ends the look here
    uint32_t bits = 0;
    for (int i = 0; i < synth_block_size; ++i)
    {
        uint32_t u;
        std::memcpy(&u, &x[i], sizeof u);
        bits |= u << 1;
    }
    return bits == 0;
}

// Everything one render call shares between its stages.
struct block_t
{
    synth_voice_t* voice;
    synth_voice_render_state_t* st;
    const synth_voice_note_t* note;
    uint8_t* body;
    uint32_t time;
    const KeyTuningTable* tuning;
    float* activity_state;  // followers, displayed voice only
    float* activity;        // display values, displayed voice only
    uint32_t monitor_point;
    const float* input_left;
    const float* input_right;

    synth_mod_value_slots_t slots;
    int slots_used;         // the slots the mapping stage claimed
    bool cc_mapped[4];

    alignas(16) float osc_out[synth_block_size];
    alignas(16) float scratch[4][synth_block_size];
    alignas(16) float main[synth_block_size];
    alignas(16) float aux[synth_block_size];
    alignas(16) float monitor[synth_block_size];
    alignas(16) float reverb[synth_block_size];
    float expressions[synth_expression_count];

    float P(int offset) const { return synth_param_value(body[offset], &slots); }
    float U(int offset) const { return synth_unipolar(P(offset)); }
    float B(int offset) const { return synth_bipolar(P(offset)); }
};

inline constexpr float silence_block[synth_block_size] = {};

// ---- activity display -----------------------------------------------------

inline float display_of(float x)
{
    if (x < 0.02f)
        return 0.0f;
    if (x > 0.92f)
        return 1.0f;
    return std::trunc(10.0f - 10.0f * std::pow(1.0f - x, 8.0f)) / 10.0f;
}

// Follows |x| over a block and returns the display value. The one-pole
// follower unrolled: s_48 = c^48 s_0 + (1 - c) sum c^(47 - i) |x_i|.
// The weight of each sample in that sum: c^(47 - i), the last one's 1.
struct follow_weights_t
{
    float w[synth_block_size];
};

constexpr follow_weights_t make_follow_weights()
{
    follow_weights_t r {};
    for (int i = 0; i < synth_block_size - 1; ++i)
        r.w[i] = slow_powers.p[synth_block_size - 2 - i];
    r.w[synth_block_size - 1] = 1.0f;
    return r;
}

inline constexpr follow_weights_t follow_weights = make_follow_weights();

inline float follow(block_t& b, int follower, const float* x)
{
    // The weighted samples as a whole-block loop; only their sum, in
    // sample order, is serial. A silent block (most of an idle voice's)
    // sums to 0 without a look at each sample.
    float sum = 0.0f;
    if (!all_zero(x))
    {
        alignas(16) float weighted[synth_block_size];
        for (int i = 0; i < synth_block_size; ++i)
            weighted[i] = follow_weights.w[i] * std::fabs(x[i]);
        for (int i = 0; i < synth_block_size; ++i)
            sum += weighted[i];
    }
    float& s = b.activity_state[follower];
    s = slow_powers.p[synth_block_size - 1] * s + (1.0f - slow_coefficient) * sum;
    return display_of(s);
}

inline void set_activity(block_t& b, int index, float v)
{
    if (b.activity != nullptr)
        b.activity[index] = v;
}

// ---- oscillators, buses, effects, output ----------------------------------

template <typename Base> void destroy(Base*& object)
{
    if (object != nullptr)
        object->~Base();
    object = nullptr;
}

// The slot's module for `kind`, built anew in the slot's memory when the kind
// changed; null when the family has no such kind.
template <typename Base, typename Create>
Base* slot_module(Base*& object, uint8_t& object_kind, uint8_t kind, Create create, void* memory, void* work)
{
    if (kind != object_kind)
    {
        destroy(object);
        object = create(kind, memory, work);
        object_kind = kind;
    }
    return object;
}

// True when a gain ramp is silent for the whole block.
inline bool silent_ramp(float gain, float t)
{
    return gain == 0.0f && t == 0.0f;
}

// Multiplies x by a gain ramped per sample toward t and adds it into dst.
inline void mix_into(float* dst, const float* x, float& gain, float t, const ramp_powers_t& c)
{
    if (silent_ramp(gain, t))
        return;
    float g[synth_block_size];
    ramp_gains(gain, t, c, g);
    for (int i = 0; i < synth_block_size; ++i)
        dst[i] += x[i] * g[i];
}

inline void scale_block(float* x, float& gain, float t, const ramp_powers_t& c)
{
    float g[synth_block_size];
    ramp_gains(gain, t, c, g);
    for (int i = 0; i < synth_block_size; ++i)
        x[i] *= g[i];
}

// ---- the stages, in the order a block runs them ----------------------------

// The macros, before the mappings read them, when the patch moved them.
void macro_stage(block_t& b);
// Claims the value slots of the block's mappings and computes their values.
void mapping_stage(block_t& b);
// Renders the oscillators and the audio input into the Main and Aux buses.
void oscillator_stage(block_t& b, synth_dsp_osc_ctx_t& ctx);
// Runs the effect slots over the buses.
void effect_stage(block_t& b, synth_dsp_fx_ctx_t& ctx);
// Reverb, pan, volume and the start fade; returns the faded flag.
bool output_stage(block_t& b, float* left, float* right, float volume, bool patch_reset);
// The CC outputs of the matrix for the host.
void finish_head(block_t& b);
// Clock, key gate, arpeggiator, note selection, events, pitch, glide and bend.
void control_stage(block_t& b);
// Velocity envelope, value sources, macros and the modulator pass.
void source_stage(block_t& b, synth_dsp_mod_ctx_t& ctx);
// Puts the rewritten parameter bytes back and reports what was modulated.
void restore_body(block_t& b);

} // namespace synth_voice_stage
