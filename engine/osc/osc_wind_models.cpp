/*
 * Renders two blown instruments a block at a time, both driven by the slot level and carrying
 * their state from call to call. The melodica shapes one sine by smoothed breath, timbre and
 * colour; at the double rate its steps go through a ring of 48 samples and a symmetric filter. The
 * brass circulates a signal through two delay lines: each sample works from the line outputs read
 * one sample earlier, derives the valve flow, then reads and writes the lines for the next. The
 * brass needs attach_memory before its first process call, as its lines live in memory it is
 * handed.
 */
#include "engine/osc/osc_wind_models.h"
#include "engine/dsp_common.h"

#include "engine/fx/soft_clip.h"
#include "engine/osc/osc_basic.h"
#include "engine/tables.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Free reed

namespace {

// The 24 values sum to about 0.5, so the mirrored set of 48 passes a steady signal at close to
// unit gain.
constexpr float half_taps[24] = {0.0016786678f, -0.00038805985f, -0.0023150116f, -0.0004174436f, 0.00349962f,
                                 0.0023268044f, -0.00450488f,    -0.005381159f,  0.0042314744f,  0.009780192f,
                                 -0.0019248014f, -0.014682058f,  -0.0037392573f, 0.019116163f,   0.013547088f,
                                 -0.020999448f, -0.028674085f,   0.01766191f,    0.050747443f,   -0.003656223f,
                                 -0.08655803f,  -0.038992703f,   0.18433185f,    0.40583712f};

// (v - v^3/3) g inside -1..1, +-m outside.
inline float cubic_clip(float v, float m, float g)
{
    // The curve is continuous only if m is two thirds of g, as in both calls below: g 0.5 with m
    // 1/3, and g 0.1 with m 0.0667.
    if (v >= 1.0f)
        return m;
    if (v <= -1.0f)
        return -m;
    return (v - v * v * v * (1.0f / 3.0f)) * g;
}

// The share of the remaining distance that each glide keeps per step; nearer 1 is slower.
struct reed_rates_t
{
    float breath;
    float timbre;
    float pitch;
};

constexpr reed_rates_t engine_rate{0.99712497f, 0.99856144f, 0.9857073f};
// Square roots of the above, for twice the steps per block.
constexpr reed_rates_t double_rate{0.99856144f, 0.99928045f, 0.99282795f};

// Counts the trigger's own block too: the pitch is held in that block and the 19 after it.
constexpr uint32_t re_articulation_blocks = 20;
constexpr uint32_t long_note_blocks = 100;
constexpr uint32_t glide_in_blocks = 4;

} // namespace

const float synth_osc_melodica_decimator[synth_osc_melodica_taps] = {
    half_taps[0],  half_taps[1],  half_taps[2],  half_taps[3],  half_taps[4],  half_taps[5],  half_taps[6],
    half_taps[7],  half_taps[8],  half_taps[9],  half_taps[10], half_taps[11], half_taps[12], half_taps[13],
    half_taps[14], half_taps[15], half_taps[16], half_taps[17], half_taps[18], half_taps[19], half_taps[20],
    half_taps[21], half_taps[22], half_taps[23], half_taps[23], half_taps[22], half_taps[21], half_taps[20],
    half_taps[19], half_taps[18], half_taps[17], half_taps[16], half_taps[15], half_taps[14], half_taps[13],
    half_taps[12], half_taps[11], half_taps[10], half_taps[9],  half_taps[8],  half_taps[7],  half_taps[6],
    half_taps[5],  half_taps[4],  half_taps[3],  half_taps[2],  half_taps[1],  half_taps[0]};

void synth_dsp_osc_melodica::process(synth_dsp_osc_ctx_t* ctx)
{
    namespace byte = synth_osc_melodica_byte;
    const bool oversample = ctx->params[byte::oversampling] != 0;
    float inc = synth_osc_target_increment(ctx);
    // The phase advances twice per output sample, so each step covers half the distance.
    if (oversample)
        inc *= 0.5f;
    const bool fired = synth_osc_trigger_fired(ctx, ctx->params[byte::trigger]);
    const float T = synth_unipolar(synth_osc_param(ctx, byte::timbre));
    const float c = synth_osc_param(ctx, byte::color);
    // 126 gives 0.492 and 127/256 would stop at 0.496, so the top value is set to 0.5 outright.
    const float C = c >= 127.0f ? 0.5f : c * (1.0f / 256.0f);
    const float L = ctx->level;

    // Must be taken before the counter is updated, since it asks about triggers in earlier blocks;
    // this block's own is covered by fired.
    const bool recent = since_trigger + 1 < re_articulation_blocks;
    since_trigger = fired ? 0 : (since_trigger < 0xFFFFFFF0u ? since_trigger + 1 : since_trigger);

    if (L == 0.0f)
    {
        // The next note starts its rise from near zero. The old one does not stop dead: d becomes
        // 0 and the two breath glides in step() fade it.
        amplitude = 0.0f;
        sounding = 0;
        pitch = inc;
    }
    else
    {
        if (sounding < 0xFFFFFFF0u)
            ++sounding;
        if (sounding <= glide_in_blocks)
            pitch = inc; // a new note starts on its pitch
    }
    float a = 1.0f;
    float pitch_target = inc;
    if (recent || fired)
    {
        // A re-articulation: the pitch holds still, and a long note dips.
        pitch_target = pitch;
        // The length is counted from when the level rose, not from the last trigger, so in a long
        // legato run each later trigger dips the breath.
        if (sounding > long_note_blocks)
            a = 0.0f;
    }
    amplitude = (amplitude - a) * synth_osc_block_lag + a;
    // The breath follows the square of the level: with amplitude at 1, level 0.5 gives 0.25.
    const float d = (amplitude * L) * (amplitude * L);

    // Two double-rate steps decay as much as one engine-rate step (0.99856 squared is 0.99712), so
    // glides last equally long at either rate.
    const reed_rates_t& rate = oversample ? double_rate : engine_rate;
    const auto step = [&]() {
        breath1 = (breath1 - d) * rate.breath + d;
        // The second stage follows the first, so the breath starts to move gently instead of with
        // a corner.
        breath2 = (breath2 - breath1) * rate.breath + breath1;
        timbre = (timbre - T) * rate.timbre + T;
        pitch = (pitch - pitch_target) * rate.pitch + pitch_target;
        phase += pitch;
        // One subtraction is enough only while the increment stays below 1.
        if (phase > 1.0f)
            phase -= 1.0f;
        const float S = synth_dsp_osc_sine_at(phase);
        // For S at or below 0 the argument is -1 or less, so this clipper rests at -1/3 through
        // the negative half of the sine and shapes only the positive half. More timbre or breath
        // makes it reach its upper limit sooner.
        const float c1 = cubic_clip((5.4f * timbre + 0.75f * breath2) * 2.0f * S - 1.0f, 1.0f / 3.0f, 0.5f);
        // The counterpart: it rests at 0.0667 for S at or above 0 and shapes only the negative
        // half.
        const float c2 = cubic_clip(2.0f * S + 1.0f, 0.06666667f, 0.1f);
        colour = (colour - C) * rate.timbre + C;
        // The factor breath2 takes the output to zero with the breath, whatever the clippers hold.
        return 1.5f * breath2 * (0.4f - breath2 * (1.0f / 3.0f) + c1 + c2 - colour * S);
    };

    if (!oversample)
    {
        for (int j = 0; j < synth_block_size; ++j)
            ctx->output[j] = step();
        return;
    }
    for (int j = 0; j < synth_block_size; ++j)
    {
        for (int pair = 0; pair < 2; ++pair)
        {
            history[history_position] = step();
            history_position = (history_position + 1) % synth_osc_melodica_taps;
        }
        // Tap 1 is the newest sample, just before the write position.
        float y = 0.0f;
        // The write position now points at the oldest sample, so the walk goes backwards from it.
        // The filter runs once per pair, as only one output per pair is kept.
        uint32_t at = history_position;
        for (int k = 0; k < synth_osc_melodica_taps; ++k)
        {
            at = at == 0 ? synth_osc_melodica_taps - 1 : at - 1;
            y += synth_osc_melodica_decimator[k] * history[at];
        }
        ctx->output[j] = y;
    }
}

// ---------------------------------------------------------------------------
// Brass

namespace {

constexpr float loss_cutoff = 0.11165725f;
constexpr float loss_blend = 0.38674799f;
constexpr float reflection_base = 0.1455f;
constexpr float flow_mix_excitation = 0.53959203f;
constexpr float flow_mix_valve = 0.07694995f;
constexpr float flow_gain = 1.19900003f;
constexpr float flow_scale = 1.2010001f;
constexpr float flow_lowpass1 = 0.27131802f;
constexpr float flow_lowpass2 = 0.0042808384f;
constexpr float mod_lowpass = 0.020853347f;
constexpr float mod_depth = 0.400455f;
// The two shares add up to 1, so together the lines hold the whole bore length.
constexpr float share_b = 0.019766f;
constexpr float share_a = 0.980234f;
// dp already contains the excitation once, so this negative weight leaves about 0.31 of it in the
// output.
constexpr float pressure_mix_target = -0.69102401f;
// Seconds: about 1,944 samples at 48 kHz for a fade near a note's start, and about 590 for a later
// one.
constexpr float crossfade_time_onset = 0.001f + 0.099f * 0.39905399f;
constexpr float crossfade_time_later = 0.001f + 0.099f * 0.11398600f;
constexpr float release_blocks = 6.0807495f; // 2^(13 x 0.18039199) + 1
constexpr uint32_t settle_blocks = 16;
constexpr float min_increment = 0.00012207031f;
// The Hermite read looks up to two samples past its position, so a delay of 2 or less could touch
// the slot not yet written.
constexpr float min_delay = 4.0f;

constexpr float lag_fast = synth_smoothing_sample_50ms;
constexpr float lag_pressure = 0.9857073f;
constexpr float lag_reflection = 0.9332334f;
constexpr float lag_output = synth_smoothing_sample_100ms;
constexpr float dc_return = 0.99540627f;
constexpr float dc_modulation = 0.981625f;
constexpr float pi = 3.14159265f;

float read_line(const float* line, uint32_t write, float delay)
{
    return synth_osc_hermite_read(line, synth_osc_brass_line, write, delay);
}

constexpr uint32_t line_mask = synth_osc_brass_line - 1;

} // namespace

float synth_osc_brass_level_curve(float x)
{
    // Keeps the table index 63 x within 0..63.
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    const float lg = synth_lerp(curve_log, 63.0f * x);
    const float ln = synth_lerp(curve_linear, 63.0f * x);
    return lg + 0.400784f * (ln - lg);
}

// The memory must hold two lines of 4,096 floats and outlive its use here; it is cleared, so no
// old sound circulates.
void synth_dsp_osc_brass::attach_memory(void* work_memory)
{
    line_a = static_cast<float*>(work_memory);
    line_b = line_a + synth_osc_brass_line;
    std::memset(line_a, 0, 2 * synth_osc_brass_line * sizeof(float));
    s = state_t{};
    // Counts as long settled, so the start-of-note handling waits for a real onset.
    s.since_onset = 65535;
}

void synth_dsp_osc_brass::process(synth_dsp_osc_ctx_t* ctx)
{
    namespace byte = synth_osc_brass_byte;
    float note = synth_osc_note(ctx);
    // The negated test also turns a NaN into 1. K is thus never 0, which leaves last_note 0 to
    // mean that no note has come yet.
    note = !(note >= 1.0f) ? 1.0f : (note > 127.0f ? 127.0f : note);
    const int K = int(note);
    const float L = ctx->level;

    const float r_target = synth_unipolar(synth_osc_param(ctx, byte::reflection));
    s.reflection = (s.reflection - r_target) * lag_reflection + r_target;
    const float T = synth_unipolar(synth_osc_param(ctx, byte::timbre));
    const float D = synth_unipolar(synth_osc_param(ctx, byte::drive));
    const float G = synth_unipolar(synth_osc_param(ctx, byte::growl));

    const bool gate = L > 0.0f;
    const bool onset = gate && !s.previous_gate;
    s.previous_gate = gate;
    // Outside the range the lips get no pressure, yet gate and onset still follow the level. K is
    // truncated, so a note bent to 86.9 still speaks.
    const float p = K >= synth_osc_brass_low_note && K <= synth_osc_brass_high_note ? L : 0.0f;

    // The lips are driven at the note itself, and the bore follows them: any
    // offset here (even one that moves with the breath) is heard as a mistuning.
    float inc = synth_osc_increment(note);
    if (inc < min_increment)
        inc = min_increment;
    const float Lb = 1.0f / inc - 1.0f;

    const uint32_t N = onset ? 0 : s.since_onset;
    bool bore_set = false;
    const uint8_t old_note = s.last_note;
    s.last_note = uint8_t(K);
    // Only a change of whole key starts a fade; a bend within the key glides the bore sample by
    // sample below. A change during a running fade is only remembered, and when the fade ends the
    // bore goes to the note of that moment, so several changes collapse into one.
    if (old_note != K || s.change_pending)
    {
        if (!s.crossfading)
        {
            s.change_pending = 0;
            if (old_note != 0)
            {
                s.crossfade = 0.0f;
                s.crossfading = 1;
            }
            // Saved before the bore jumps: the fade keeps reading at this old length, which hides
            // the jump.
            s.bore_previous = s.bore_in_use;
            s.bore = Lb;
            bore_set = true;
        }
        else
            s.change_pending = 1;
    }
    // In a note's first 16 blocks the bore is set straight to its length, so the attack does not
    // slide in from the previous pitch.
    if (!bore_set && N < settle_blocks)
        s.bore = Lb;
    s.since_onset = N < 0xFFFFFFF0u ? N + 1 : N;
    const float speed = 1.0f / (48000.0f * (N < settle_blocks ? crossfade_time_onset : crossfade_time_later));

    // Maps the reflection to a signed factor: 0 gives -0.709, about 0.35 gives 0, and from 0.8545
    // up it stays at 1.
    const float refl = 2.0f * (reflection_base + s.reflection < 1.0f ? reflection_base + s.reflection : 1.0f) - 1.0f;
    const float shaper = (1.0f + D) * flow_gain;
    const float M = mod_depth * synth_osc_brass_level_curve(L);
    const float growl_target = G * G;
    // An eighth of the increment puts the growl three octaves below the note.
    const float sub_inc = inc * 0.125f;

    float* out = ctx->output;
    for (int j = 0; j < synth_block_size; ++j)
    {
        s.pressure = (s.pressure - p) * lag_pressure + p;
        s.growl = (s.growl - growl_target) * lag_fast + growl_target;
        s.phase_sub += sub_inc;
        if (s.phase_sub > 1.0f)
            s.phase_sub -= 1.0f;
        s.phase_tone += inc;
        if (s.phase_tone > 1.0f)
            s.phase_tone -= 1.0f;
        const float sA = synth_dsp_osc_sine_at(s.phase_sub);
        const float sB = synth_dsp_osc_sine_at(s.phase_tone);

        // Loss filter on the bore return: a first-order all-pass blended in.
        float c = (s.loss_coefficient - loss_cutoff) * lag_fast + loss_cutoff;
        // The coefficient starts from 0 after attach_memory, so the lower bound applies first; the
        // upper one keeps the tangent polynomial below in its range.
        c = c < 1.0f / 2400.0f ? 1.0f / 2400.0f : (c > 1.0f / 3.0f ? 1.0f / 3.0f : c);
        s.loss_coefficient = c;
        const float w = pi * c;
        // A polynomial for tan(w). At the resting cutoff w is 0.351, t about 0.366 and a about
        // -0.465.
        const float t = ((0.2033f * w * w + 0.31755f) * w * w + 1.0f) * w;
        const float a = (t - 1.0f) / (t + 1.0f);
        const float xA = s.line_a_out;
        const float v = xA - a * s.loss_state;
        const float y = s.loss_state + a * v;
        s.loss_state = v;
        // The all-pass is in phase at DC and inverted at the Nyquist frequency, so its mean with
        // the input is a low-pass. Blending it in leaves DC whole and about 0.61 of the very top.
        const float xl = xA + loss_blend * ((xA + y) * 0.5f - xA);

        // Both factors lie within 0..2, so the excitation never goes negative.
        const float e = s.pressure * (1.0f + sB) * (1.0f + s.growl * sA);
        // A DC blocker; it keeps the offset of that one-sided excitation from circulating in the
        // bore.
        s.return_dc = s.return_dc * dc_return + (xl - s.previous_loss_out);
        s.previous_loss_out = xl;
        const float q = s.return_dc * refl;
        const float dp = e + s.line_b_out - q;

        float flow = 0.0f;
        if (s.pressure > 0.0f)
        {
            // The valve closes as the pressure difference grows: u is 1 at dp 0 and reaches -1 at
            // dp 2.
            float u = 1.0f - dp;
            u = u < -1.0f ? -1.0f : (u > 1.0f ? 1.0f : u);
            const float z = 2.0f * u + 0.5f;
            s.flow_mix1 = (s.flow_mix1 - flow_mix_excitation) * lag_fast + flow_mix_excitation;
            s.flow_mix2 = (s.flow_mix2 - flow_mix_valve) * lag_fast + flow_mix_valve;
            flow = 0.5f * (synth_dsp_soft_clip(z) + u) * dp * s.flow_mix2 + e * s.flow_mix1;
        }

        s.flow_lp1 += (flow_scale * synth_dsp_soft_clip(flow * shaper) - s.flow_lp1) * flow_lowpass1;
        s.flow_lp2 += (s.flow_lp1 - s.flow_lp2) * flow_lowpass2;
        // Takes the previous section value before the next line replaces it.
        s.section_delayed = s.section;
        // The difference of a fast and a slow low-pass drops the steady part of the flow.
        s.section = s.flow_lp1 - s.flow_lp2 - q;

        s.mod_depth = (s.mod_depth - M) * lag_fast + M;
        s.mod_lp += mod_lowpass * (flow - s.mod_lp);
        const float k = s.mod_lp * s.mod_depth;
        // Only changes in the flow stretch the bore; a steady flow dies out here, so it does not
        // detune the note.
        s.mod_dc = s.mod_dc * dc_modulation + (k - s.mod_previous);
        s.mod_previous = k;
        float mod = s.mod_dc + 1.0f;
        if (!(mod >= 0.001f))
            mod = 0.001f;

        s.bore = (s.bore - Lb) * lag_fast + Lb;
        s.bore_in_use = s.bore;
        s.share_b = (s.share_b - share_b) * lag_fast + share_b;
        s.share_a = (s.share_a - share_a) * lag_fast + share_a;

        const auto delay = [](float d) { return d > min_delay ? d : min_delay; };
        // Both lines are read before this sample is written to them.
        const float newA = read_line(line_a, s.write, delay(s.bore * mod * s.share_a));
        const float newB = read_line(line_b, s.write, delay(s.bore * mod * s.share_b));
        float oldA = 0.0f, oldB = 0.0f;
        float wn = 1.0f, wo = 0.0f;
        if (s.crossfading)
        {
            oldA = read_line(line_a, s.write, delay(s.bore_previous * mod * s.share_a));
            oldB = read_line(line_b, s.write, delay(s.bore_previous * mod * s.share_b));
            const float x = s.crossfade, yx = 1.0f - x;
            // The weights are 0 and 1 at the ends and 0.4375 each halfway, so the sum dips to
            // 0.875 in mid-fade.
            wn = x + (x * x - x) * 0.25f;
            wo = yx + (yx * yx - yx) * 0.25f;
            s.crossfade += speed;
            if (s.crossfade >= 1.0f)
            {
                s.crossfade = 1.0f;
                s.crossfading = 0;
            }
        }
        line_a[s.write] = s.section_delayed;
        line_b[s.write] = q;
        s.write = (s.write + 1) & line_mask;
        s.line_a_out = oldA * wo + newA * wn;
        s.line_b_out = oldB * wo + newB * wn;

        s.pressure_mix = (s.pressure_mix - pressure_mix_target) * lag_fast + pressure_mix_target;
        out[j] = 0.5f * (s.pressure_mix * e + dp);
    }

    // Timbre: a resonant low-pass (about 1.36 kHz) blended in.
    const float gain_target_base = Lb <= float(synth_osc_brass_line) && N >= settle_blocks ? 0.25f : 0.0f;
    float ramp = 0.0f;
    if (p == 0.0f)
    {
        const float r = float(s.release) / release_blocks;
        // Without pressure the gain target falls block by block: 1 at first, about 0.51 at release
        // 3, and 0 from 7 on.
        ramp = 4.0f * (r < 1.0f ? r : 1.0f);
        if (s.release < 0xFFFFFFF0u)
            ++s.release;
    }
    else
        s.release = 0;
    const float gain_target = (4.0f - ramp) * gain_target_base;
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float x = out[j];
        const float lp = 0.007629f * x + s.lp_s1;
        s.lp_s1 = s.lp_s2 + 0.015257f * x + 1.908904f * lp;
        s.lp_s2 = 0.015257f * x - 0.939418f * lp;
        s.timbre_mix = (s.timbre_mix - T) * lag_output + T;
        float y = x + (lp - x) * s.timbre_mix;
        // Smoothed per sample, so the block-wise steps of the target do not click.
        s.output_gain = (s.output_gain - gain_target) * lag_output + gain_target;
        out[j] = y * s.output_gain;
    }
}
