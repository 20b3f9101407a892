#include "engine/mod/follower_mods.h"

#include "engine/dsp_common.h"
#include "engine/lanes.h"
#include "engine/mod/mod_kinds.h"
#include "engine/osc/osc_tables.h"
#include "engine/tables.h"

#include <cmath>
#include <cstring>

namespace {

namespace follower_byte {
constexpr int input = 1, rise_time = 2, fall_time = 3, noise_floor = 4, gain = 5;
}
namespace timbre_byte {
constexpr int sensitivity = 6;
}
namespace drum_byte {
constexpr int input = 1, attack = 2, release = 3, threshold = 4, gain = 5, trigger_out = 6;
}

constexpr uint8_t audio_source_count = 5;

using lanes_t = synth_dsp_lanes_t;
using lane_mask_t = synth_dsp_int_lanes_t;

// {0, v0, v1, v2}: each lane moves up one, lane 0 clears.
inline lanes_t shifted_up(lanes_t v)
{
    return __builtin_shufflevector(v, lanes_t {}, 4, 0, 1, 2);
}

float clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Gain byte of the followers: P/32, 4 at 127.
float follower_gain(const synth_dsp_mod_ctx_t* ctx)
{
    const float p = synth_mod_param(ctx, follower_byte::gain);
    return p < 127.0f ? p / 32.0f : 4.0f;
}

// A follower whose state went non-finite (a runaway bus) starts again.
void keep_finite(float& v)
{
    if (!std::isfinite(v))
        v = 0.0f;
}

// The drum trigger's follower coefficients at T<3P/128>: time constants of
// 1, 50, 100 and 150 ms at 48 kHz, with a guard.
constexpr float drum_coefficients[5] = {0.97938216f, 0.99958342f, 0.99979168f, 0.99986112f, 0.99986112f};

float drum_coefficient(const synth_dsp_mod_ctx_t* ctx, int byte)
{
    const float p = synth_mod_param(ctx, byte);
    return synth_lerp(drum_coefficients, p < 127.0f ? 3.0f * p / 128.0f : 3.0f);
}

} // namespace

bool synth_mod_reads_audio_input(uint8_t kind, const uint8_t* params)
{
    int input;
    switch (kind)
    {
    case synth_mod_kind_envelope_follower:
    case synth_mod_kind_timbre_follower: input = follower_byte::input; break;
    case synth_mod_kind_drum_trigger: input = drum_byte::input; break;
    default: return false;
    }
    return params[input] == synth_mod_audio_source_left || params[input] == synth_mod_audio_source_right;
}

float synth_dsp_mod_envelope_follower::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t source = ctx->params[follower_byte::input];
    if (source >= audio_source_count)
        return synth_mod_result(ctx, 0.0f);
    const float* x = synth_mod_audio_source(ctx, source);
    const float rise = synth_lerp(glide_sample_coefficient, 127.0f * synth_mod_unipolar(ctx, follower_byte::rise_time));
    const float fall = synth_lerp(glide_sample_coefficient, 127.0f * synth_mod_unipolar(ctx, follower_byte::fall_time));
    float level = level_;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float o = std::sqrt(std::fabs(x[i]));
        level = (level - o) * (level <= o ? rise : fall) + o;
    }
    keep_finite(level);
    level_ = level;
    const float p = synth_mod_param(ctx, follower_byte::noise_floor);
    const float floor = p < 127.0f ? p * 0.0078046876f : 0.999f;
    const float above = level - floor > 0.0f ? level - floor : 0.0f;
    return synth_mod_result(ctx, clamp01(above / (1.0f - floor) * follower_gain(ctx)));
}

float synth_dsp_mod_timbre_follower::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t source = ctx->params[follower_byte::input];
    if (source >= audio_source_count)
        return synth_mod_result(ctx, 0.0f);
    const float* x = synth_mod_audio_source(ctx, source);

    // The four-stage low-pass sits at the filter pitch; what it removes is
    // the bright part.
    const float sensitivity = synth_mod_param(ctx, timbre_byte::sensitivity);
    const float pitch = sensitivity < 127.0f ? 120.65f - 0.59531254f * sensitivity : 44.449997f;
    const int semitone = int(pitch);
    const float f = pitch_increment_coarse[semitone] * pitch_increment_fine[int((pitch - float(semitone)) * 256.0f) & 0xFF];
    const float v = 1.5f * f;
    constexpr float half_pi = 1.5707963f;
    auto tangent = [](float a) { return a + 0.31755f * a * a * a + 0.2033f * a * a * a * a * a; };
    const float a = v * half_pi;
    const float b = v < 0.5f ? 1.0f / (1.0f + tangent(a)) : (v < 1.0f ? 1.0f - 1.0f / (1.0f + tangent(half_pi - a)) : 0.0f);
    const float c = 1.0f - b;

    const float gate = synth_mod_unipolar(ctx, follower_byte::noise_floor);
    // The gated input and its soft-clipped copy, four samples at a time (the
    // copy's three past the block stay at zero, for the last steps below).
    float in[synth_block_size], y[synth_block_size + 3] = {};
    for (int i = 0; i < synth_block_size; i += 4)
    {
        lanes_t v;
        std::memcpy(&v, x + i, sizeof v);
        const lanes_t magnitude = lanes_t(lane_mask_t(v) & 0x7FFFFFFF);
        v = magnitude < gate ? lanes_t {} : v;
        const lanes_t soft = (v * v + 27.0f) * v / (9.0f * v * v + 27.0f);
        const lanes_t clipped = v < -3.0f ? lanes_t {} - 1.0f : (v > 3.0f ? lanes_t {} + 1.0f : soft);
        const lanes_t defined = clipped == clipped ? clipped : lanes_t {};
        std::memcpy(in + i, &v, sizeof v);
        std::memcpy(y + i, &defined, sizeof defined);
    }

    // The four low-pass stages as a wavefront: at step t lane s runs stage s
    // on sample t - s, fed by what lane s - 1 gave one step before, so the
    // stages work side by side. The bright part z = y - 4 o0 + 6 o1 - 4 o2 + o3
    // builds up alongside, a term a step, in the same order; lane 3 holds a
    // finished sample's z.
    lanes_t stage = {stage_[0], stage_[1], stage_[2], stage_[3]};
    const lanes_t weights = {-4.0f, 6.0f, -4.0f, 1.0f};
    const lanes_t lane_numbers = {0.0f, 1.0f, 2.0f, 3.0f};
    lanes_t out = {}, partial = {};
    float input_energy = input_energy_, highpass_energy = highpass_energy_;
    for (int t = 0; t < synth_block_size + 3; ++t)
    {
        lanes_t stage_in = shifted_up(out);
        stage_in[0] = y[t];
        const lanes_t d = (stage_in - stage) * c;
        out = stage + d;
        const lanes_t updated = out + d;
        partial = shifted_up(partial);
        partial[0] = y[t];
        partial += out * weights;
        if (t >= 3 && t < synth_block_size)
            stage = updated;
        else // the first and last steps: only the lanes on a sample of this block move
            stage = lane_numbers >= float(t - synth_block_size + 1) && lane_numbers <= float(t) ? updated : stage;
        if (t < 3)
            continue;
        const float z = partial[3], in2 = in[t - 3] * in[t - 3];
        input_energy = (input_energy - in2) * synth_smoothing_sample_100ms + in2;
        highpass_energy = (highpass_energy - z * z) * synth_smoothing_sample_100ms + z * z;
    }
    for (int s = 0; s < 4; ++s)
    {
        float v = stage[s];
        keep_finite(v);
        stage_[s] = v;
    }
    keep_finite(input_energy);
    keep_finite(highpass_energy);
    input_energy_ = input_energy;
    highpass_energy_ = highpass_energy;

    const float brightness = highpass_energy_ * 1000.0f / (input_energy_ + 1.0f);
    const int time_byte = level_ <= brightness ? follower_byte::rise_time : follower_byte::fall_time;
    const float coefficient = synth_lerp(glide_coefficient, 127.0f * synth_mod_unipolar(ctx, time_byte));
    level_ = (level_ - brightness) * coefficient + brightness;
    keep_finite(level_);
    return synth_mod_result(ctx, clamp01(level_ * follower_gain(ctx)));
}

float synth_dsp_mod_drum_trigger::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const uint8_t source = p[drum_byte::input];
    if (source >= audio_source_count)
        return synth_mod_result(ctx, 0.0f);
    const float* x = synth_mod_audio_source(ctx, source);
    const float attack = drum_coefficient(ctx, drum_byte::attack);
    const float release = drum_coefficient(ctx, drum_byte::release);

    // The state in vector lanes, kept in registers across the block: the two
    // filters side by side (lanes 0 and 1), and the three bands' onset
    // detectors (lanes 0 to 2). The idle lanes stay at zero.
    lanes_t s1 = {low_.s1, split_.s1, 0.0f, 0.0f}, s2 = {low_.s2, split_.s2, 0.0f, 0.0f};
    const lanes_t g = {low_.g, split_.g, 0.0f, 0.0f}, h = {low_.h, split_.h, 0.0f, 0.0f};
    const lanes_t kg = {low_.kg, split_.kg, 0.0f, 0.0f};
    lanes_t older, old, peak, follower;
    for (int k = 0; k < 4; ++k)
    {
        const synth_mod_onset_band_t d = k < 3 ? bands_[k] : synth_mod_onset_band_t {};
        older[k] = d.older;
        old[k] = d.old;
        peak[k] = d.peak;
        follower[k] = d.follower;
    }
    const lanes_t attack_lanes = {attack, attack, attack, attack};
    const lanes_t release_lanes = {release, release, release, release};
    float total[synth_block_size];
    for (int i = 0; i < synth_block_size; ++i)
    {
        const lanes_t in = {x[i], x[i], x[i], x[i]};
        const lanes_t hp = (in - kg * s1 - s2) * h;
        const lanes_t bp = s1 + g * hp;
        const lanes_t lp = s2 + g * bp;
        s1 = bp + g * hp;
        s2 = lp + g * bp;
        // Low band: the low filter's low-pass; mid and high: the split
        // filter's low- and high-pass.
        const lanes_t band = __builtin_shufflevector(lp, hp, 0, 1, 5, 7);
        const lanes_t now = band * band;
        // A local maximum one sample back, or a rise past the peak.
        const lane_mask_t maximum = (old >= older) & (old >= now);
        const lane_mask_t rise = (older < old) & (old < now) & (now > peak);
        peak = maximum ? old : (rise ? now : peak);
        follower = (follower - peak) * (follower < peak ? attack_lanes : release_lanes) + peak;
        older = old;
        old = now;
        // The bands' sum in their order, as a scalar sum would add them.
        const lanes_t pair = follower + __builtin_shufflevector(follower, follower, 1, 1, 3, 3);
        total[i] = (pair + __builtin_shufflevector(follower, follower, 2, 3, 2, 3))[0];
    }
    float sum = 0.0f;
    for (int i = 0; i < synth_block_size; ++i)
        sum += std::sqrt(total[i]);
    low_.s1 = s1[0];
    low_.s2 = s2[0];
    split_.s1 = s1[1];
    split_.s2 = s2[1];
    for (int k = 0; k < 3; ++k)
        bands_[k] = {older[k], old[k], peak[k], follower[k]};
    // A non-finite input must not leave the filters poisoned for good.
    if (!std::isfinite(sum))
    {
        low_.s1 = low_.s2 = split_.s1 = split_.s2 = 0.0f;
        for (synth_mod_onset_band_t& d : bands_)
            d = {};
        sum = 0.0f;
    }

    const float gain_byte = synth_mod_param(ctx, drum_byte::gain);
    const float gain = gain_byte < 127.0f ? gain_byte / 1536.0f : 1.0f / 12.0f;
    const float q = clamp01(gain * sum - synth_mod_unipolar(ctx, drum_byte::threshold));
    const bool rising = q > previous_;
    previous_ = q;
    if (rising)
    {
        synth_mod_trigger_output(ctx, p[drum_byte::trigger_out]);
        return synth_mod_result(ctx, 0.0f);
    }
    return synth_mod_result(ctx, q);
}
