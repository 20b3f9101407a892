/*
 * Turns a measured level in dB into a smoothed gain for one block of a bus, either as a gate that
 * opens and closes or as a ratio above a threshold. The compressor and the booster share one gain
 * computer; the booster derives its timing from the signal and writes in place, while the gate and
 * the compressor build a wet signal in scratch memory and blend it into the bus. Smoothed
 * controls, followers and delay rings carry over between blocks, so blocks must run in order, and
 * work memory has to be attached before a lookahead is used.
 */
#include "engine/fx/dynamics.h"

#include "engine/fx/drive.h"

#include <cmath>
#include <cstring>

// ---- Tables ------------------------------------------------------------------

// Time constants 0.1, 50, 100, 150 ms (60 dB fall).
const float synth_dsp_gate_attack_table[5] = {0.237026498f, 0.99712497f, 0.998561442f, 0.999040723f, 0.999040723f};
// 1 ms, 10 ms, 100 ms, 1 s; the guard keeps the top value at byte 127.
const float synth_dsp_gate_hold_table[5] = {0.001f, 0.01f, 0.1f, 1.0f, 1.0f};
// 0.1 ms, 5 ms, 100 ms, 1 s.
const float synth_dsp_gate_release_table[5] = {0.237026498f, 0.971618891f, 0.998561442f, 0.999856055f,
                                               0.999856055f};
// Time constants 0.01 ms, 1 ms, 10 ms, 1 s.
const float synth_dsp_compressor_attack_table[5] = {0.124514468f, 0.979382157f, 0.997918844f, 0.999979138f,
                                                    0.999979138f};
// 1 ms, 100 ms, 1 s, 3 s.
const float synth_dsp_compressor_release_table[5] = {0.979382157f, 0.999791682f, 0.999979138f, 0.999993026f,
                                                     0.999993026f};
// Read at four times the 0..1 ratio control: 0.5 lands on entry 2 and gives 2:1, 0.875 lands
// halfway between 5 and 64 and gives 34.5.
const float synth_dsp_compressor_ratio_table[6] = {1.0f, 1.5f, 2.0f, 5.0f, 64.0f, 64.0f};

// x must not be negative, and entry int(x) + 1 must exist. At x = 3 a five-entry table reads
// entries 3 and 4, which is why the last value is stored twice.
float synth_dsp_dynamics_table(const float* table, float x)
{
    const int i = int(x);
    return table[i] + (table[i + 1] - table[i]) * (x - float(i));
}

namespace {

// Gate lookahead of the choices "None", "1.5ms", "10ms"; anything else
// (a decoded 128 among them) is none.
float gate_lookahead(uint8_t choice)
{
    // In samples at 48 kHz: 72 is 1.5 ms and 480 is 10 ms. A result of 0 makes the caller bypass
    // the ring.
    return choice == 1 ? 72.0f : (choice == 2 ? 480.0f : 0.0f);
}

} // namespace

float synth_dsp_compressor_lookahead(uint8_t choice)
{
    // The f32 just above 48 keeps the read point a whole block back.
    return choice == 1 ? 48.000004f : (choice == 2 ? 480.0f : 0.0f);
}

// ---- Lookahead ring -----------------------------------------------------------

void synth_dsp_lookahead_attach(synth_dsp_lookahead_ring_t* r, void* memory)
{
    // The ring borrows the caller's memory, which must hold 1,920 floats and outlive its use here.
    r->ring = static_cast<float*>(memory);
    // Without clearing, the first reads behind the write point would play whatever the memory held
    // before.
    std::memset(r->ring, 0, synth_dsp_lookahead_ring_size * sizeof(float));
    r->size = synth_dsp_lookahead_ring_size;
    r->write = 0;
}

// Stores each sample before reading, so the delayed read can reach samples of the current block.
// The write index has already moved on by then, so the delay counts back from the next slot to be
// written.
void synth_dsp_lookahead_process(synth_dsp_lookahead_ring_t* r, const float* in, float* out, float samples)
{
    constexpr int size = int(synth_dsp_lookahead_ring_size);
    uint64_t w = r->write;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float x = in[i];
        r->ring[w] = x;
        // Wraps by comparison: slot 1919 is followed by slot 0.
        w = w + 1 == uint64_t(size) ? 0 : w + 1;
        out[i] = synth_dsp_ring_read(r->ring, size, float(w), samples);
    }
    r->write = w;
}

// ---- Gain computer ------------------------------------------------------------

void synth_dsp_compressor_core(synth_dsp_compressor_state_t* state, const float* in, const float* detector,
                               float* delayed, float* out, float threshold, float ratio, float knee, float makeup,
                               float attack, float release, uint8_t lookahead)
{
    const float R = synth_dsp_dynamics_table(synth_dsp_compressor_ratio_table, 4.0f * ratio);
    // 64 is the infinite ratio. A float glide stops a hair short of its
    // target, so the top of the ratio range counts as infinite from a
    // hundredth below it; otherwise the top byte would give 64:1.
    const float s = R >= 63.99f ? 0.0f : 1.0f / R;
    // Squaring the distance from the top gives finer threshold steps near 0 dB: a threshold of 0.5
    // gives o = 0.25 and T = -15 dB, and 0 gives -60 dB.
    const float o = (1.0f - threshold) * (1.0f - threshold);
    const float T = -60.0f * o;
    const float W = 18.0f * knee * knee;
    // Full make-up equals the reduction that a level of 0 dB would get above the knee. With T =
    // -15 dB and a 2:1 ratio that is 60 * 0.25 * 0.5 = 7.5 dB.
    const float M = 60.0f * o * (1.0f - s) * makeup;
    const float ahead = synth_dsp_compressor_lookahead(lookahead);
    const float* signal = in;
    // With no lookahead the ring is not touched at all. The booster depends on this, because its
    // ring pointer stays null.
    if (ahead > 0.0f)
    {
        synth_dsp_lookahead_process(&state->lookahead, in, delayed, ahead);
        signal = delayed;
    }
    // The reduction each sample asks for, the smoothed reduction (the only
    // serial part), then the gains: three loops, so that the first and the
    // last run on whole vectors.
    alignas(16) float wanted[synth_block_size], reduction[synth_block_size];
    // Below the knee nothing is asked for; above it the reduction is A * (1 - s), so 10 dB over
    // the threshold at 2:1 asks for 5 dB. Inside the knee a quadratic joins the two. A knee of 0
    // divides by zero in knee_level, but that value is then never selected: a positive A takes the
    // straight branch and any other A gives 0.
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float d = std::fabs(detector[i]);
        const float L = synth_dsp_fast_level_db(synth_select(d > 0.001f, d, 0.001f));
        const float A = L - T;
        const float knee_level = L + (A + 0.5f * W) * (A + 0.5f * W) * (s - 1.0f) / (2.0f * W);
        const float asked = L - synth_select(2.0f * A > W, T + A * s, knee_level);
        wanted[i] = synth_select(2.0f * A > -W, asked, 0.0f);
    }
    float y = state->reduction;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float r = wanted[i];
        // The smoothing works on dB of reduction: a growing reduction uses the attack coefficient,
        // a shrinking one the release. Coefficients near 1 are slow, and 0 jumps straight to the
        // wanted value.
        y = r + (y - r) * (r < y ? release : attack);
        reduction[i] = y;
    }
    state->reduction = y;
    // The detector has been fully read by now, and signal[i] is read before out[i] is written, so
    // out may be the same buffer as in or detector.
    for (int i = 0; i < synth_block_size; ++i)
        out[i] = synth_dsp_soft_clip_vector(synth_dsp_fast_db_gain(M - reduction[i]) * signal[i]);
}

// ---- Kinds --------------------------------------------------------------------

namespace {

// Moves a control one step towards its target. The coefficient is meant for one step per block, so
// a second call in the same block would double the speed.
inline void block_glide(float& s, float target)
{
    s = synth_dsp_glide(s, target, synth_dsp_fx_glide_block);
}

} // namespace

// The ring pointer is null until this runs, so it must come before any block that uses lookahead.
void synth_dsp_fx_noise_gate::attach_memory(void* work_memory)
{
    synth_dsp_lookahead_attach(&lookahead, work_memory);
}

void synth_dsp_fx_noise_gate::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    block_glide(threshold, synth_dsp_fx_unipolar(ctx, param::threshold));
    block_glide(hysteresis, synth_dsp_fx_unipolar(ctx, param::hysteresis));
    block_glide(attenuation, synth_dsp_fx_unipolar(ctx, param::attenuation));
    // Squared controls again: at 0.5 each, T is -15 dB, the hysteresis H is 6 dB and the closed
    // gate's attenuation J is 15 dB. An attenuation control of 0 gives J = 60 dB, which the gain
    // function turns into silence.
    const float T = -60.0f * (1.0f - threshold) * (1.0f - threshold);
    const float H = 24.0f * hysteresis * hysteresis;
    const float J = 60.0f * (1.0f - attenuation) * (1.0f - attenuation);
    const float attack = synth_dsp_dynamics_table(synth_dsp_gate_attack_table, 3.0f * synth_dsp_fx_unipolar(ctx, param::attack));
    const float release =
        synth_dsp_dynamics_table(synth_dsp_gate_release_table, 3.0f * synth_dsp_fx_unipolar(ctx, param::release));
    // Seconds to whole samples at 48 kHz, from 48 samples at the lowest setting to 48,000 at the
    // highest.
    const int32_t hold = int32_t(
        synth_dsp_dynamics_table(synth_dsp_gate_hold_table, 3.0f * synth_dsp_fx_unipolar(ctx, param::hold)) * 48000.0f);
    const float* const detector = ctx->params[param::sidechain] != 0 ? synth_dsp_fx_other_bus(ctx) : bus;
    const float* signal = bus;
    // Just the signal path is delayed. The detector still reads the undelayed bus, so the gate can
    // start to open before the sound that triggers it comes out.
    const float ahead = gate_lookahead(ctx->params[param::lookahead]);
    if (ahead > 0.0f)
    {
        synth_dsp_lookahead_process(&lookahead, bus, ctx->scratch_b, ahead);
        signal = ctx->scratch_b;
    }
    const bool inverted = ctx->params[param::inverted] != 0;
    float* const wet = ctx->scratch_a;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float d = std::fabs(detector[i]);
        // One-pole follower of the rectified detector; the floor of 0.001 in the next step keeps
        // silence within the range the fast logarithm accepts.
        envelope = (envelope - d) * 0.9857073f + d;
        const float L = synth_dsp_fast_level_db(envelope > 0.001f ? envelope : 0.001f);
        if (!open)
        {
            // Opening and closing use different levels, so that a signal hovering at the threshold
            // doesn't chatter: with T = -15 and H = 6 the gate opens at -15 dB and closes below
            // -21 dB. Inverted, it opens at or below T and closes above T + H.
            if (inverted ? L <= T : L >= T)
            {
                open = 1;
                // The hold is loaded on opening and not renewed while the gate stays open. The
                // opening sample counts as the first held one, and closing isn't considered until
                // the count reaches 0.
                hold_counter = hold;
                if (hold_counter != 0)
                    --hold_counter;
            }
        }
        else if (hold_counter > 0)
            --hold_counter;
        else if (inverted ? L > T + H : L < T - H)
            open = 0;
        gate = open ? synth_dsp_glide(gate, 1.0f, attack) : synth_dsp_glide(gate, 0.0f, release);
        // The gate position moves the gain linearly in dB: halfway open with J = 60 gives -30 dB.
        wet[i] = synth_dsp_fast_db_gain((gate - 1.0f) * J) * signal[i];
    }
    synth_dsp_fx_dry_wet(bus, wet, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

void synth_dsp_fx_compressor::attach_memory(void* work_memory)
{
    synth_dsp_lookahead_attach(&core.lookahead, work_memory);
}

void synth_dsp_fx_compressor::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    block_glide(threshold, synth_dsp_fx_unipolar(ctx, param::threshold));
    block_glide(ratio, synth_dsp_fx_unipolar(ctx, param::ratio));
    block_glide(makeup, synth_dsp_fx_unipolar(ctx, param::makeup_gain));
    const float attack_u = synth_dsp_fx_unipolar(ctx, param::attack);
    // A control at exactly 0 means an instant attack, which the table can't give because its first
    // entry is above 0.
    const float attack =
        attack_u == 0.0f ? 0.0f : synth_dsp_dynamics_table(synth_dsp_compressor_attack_table, 3.0f * attack_u);
    const float release =
        synth_dsp_dynamics_table(synth_dsp_compressor_release_table, 3.0f * synth_dsp_fx_unipolar(ctx, param::release));
    const float* const detector = ctx->params[param::sidechain] != 0 ? synth_dsp_fx_other_bus(ctx) : bus;
    // The delayed signal and the result go to separate scratch buffers, so the bus still holds the
    // dry signal for the blend below.
    synth_dsp_compressor_core(&core, bus, detector, ctx->scratch_b, ctx->scratch_a, threshold, ratio,
                              synth_dsp_fx_unipolar(ctx, param::knee_width), makeup, attack, release,
                              ctx->params[param::lookahead]);
    synth_dsp_fx_dry_wet(bus, ctx->scratch_a, &dry_wet, synth_dsp_fx_unipolar(ctx, param::dry_wet));
}

void synth_dsp_fx_booster::process(synth_dsp_fx_ctx_t* ctx)
{
    float* const bus = synth_dsp_fx_bus(ctx);
    // The size of the boost sets the ratio and its sign decides on make-up: +0.5 and -0.5 both
    // compress at 2:1, but -0.5 adds no make-up gain.
    block_glide(boost, synth_dsp_fx_bipolar(ctx, param::boost));
    block_glide(sensitivity, synth_dsp_fx_unipolar(ctx, param::sensitivity));
    // The crest factor: a steady signal gets slow timing, transients fast.
    // The two followers are serial; the powers they take in and the
    // quotients are not, and run on whole vectors before and after them.
    alignas(16) float peaks[synth_block_size], means[synth_block_size], crests[synth_block_size];
    alignas(16) float power[synth_block_size], step[synth_block_size];
    for (int i = 0; i < synth_block_size; ++i)
    {
        power[i] = bus[i] * bus[i];
        // The factor is 1 - 0.99928045, the input share of both one-pole followers below.
        step[i] = 0.0007195473f * power[i];
    }
    float pk = peak, mn = mean;
    // The peak follower jumps to a louder power at once and otherwise falls back at the same rate
    // as the mean, so their quotient rises on transients.
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float p = power[i];
        const float decayed = pk * 0.99928045f + step[i];
        pk = decayed > p ? decayed : p;
        mn = mn * 0.99928045f + step[i];
        peaks[i] = pk;
        means[i] = mn;
    }
    peak = pk;
    mean = mn;
    for (int i = 0; i < synth_block_size; ++i)
    {
        // A mean of 0 gives a crest of 0: over an infinite mean the quotient is 0.
        const float quotient = peaks[i] / synth_select(means[i] != 0.0f, means[i], HUGE_VALF);
        // The comparison also turns a NaN quotient into 0, so it can't reach the timing
        // coefficients.
        crests[i] = synth_select(quotient > 0.0f, quotient, 0.0f);
    }
    float sum = 0.0f;
    for (int i = 0; i < synth_block_size; ++i)
        sum += crests[i];
    const float c = sum * (1.0f / float(synth_block_size));
    // A larger crest gives smaller, faster coefficients: a crest of 1 gives an attack of about
    // 0.99928, a crest of 10 about 0.9928. The release exponent is a tenth of the attack's, so the
    // release takes about ten times as long.
    attack = synth_dsp_fast_pow2(-0.0010384398f * c);
    release = synth_dsp_fast_pow2(-0.00010384398f * c);
    // Runs in place with a hard knee and no lookahead. Full sensitivity means a threshold of 0,
    // which is -60 dB.
    synth_dsp_compressor_core(&core, bus, bus, ctx->scratch_b, bus, 1.0f - sensitivity, std::fabs(boost), 0.0f,
                              boost > 0.0f ? boost : 0.0f, attack, release, 0);
}
