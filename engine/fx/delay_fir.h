// Two small cores that effects and oscillators share: a one-second delay line
// with a gliding fractional time, feedback and a damping low-pass in the loop,
// and linear-phase 48-tap FIR up-samplers (2x, 4x) and decimators, with the
// frame that runs a per-sample stage at 1x, 2x or 4x. Plain records that live
// inside their owner; nothing here allocates, locks or fails.
#pragma once

#include "engine/dsp_common.h"
#include "engine/lanes.h"
#include "engine/module.h"

#include <cstdint>

// ---- Delay line -------------------------------------------------------------

constexpr int synth_dsp_delay_line_length = 48000; // one second
constexpr size_t synth_dsp_delay_line_bytes = size_t(synth_dsp_delay_line_length) * sizeof(float);
// The shortest delay: the f32 just above one block, so the read point always
// lies at least a whole block behind the write point.
constexpr float synth_dsp_delay_line_min_delay = 48.000004f;
// Per-sample glide of the delay time: -60 dB in one second, bending the pitch
// of what is in the ring like tape.
constexpr float synth_dsp_delay_time_glide = 0.99985605f;
// Damping coefficients above this would let the loop ring almost forever.
constexpr float synth_dsp_delay_max_damping = 0.985f;

struct synth_dsp_delay_line_t
{
    float* buffer;          // 48,000 samples of work memory
    float delay;            // current delay, samples
    float feedback;         // current feedback gain
    float damping_state;    // one-pole low-pass on the delayed signal
    uint64_t write_pos;     // 0..47,999
    uint8_t first;          // 1 until the first block starts the glides at their targets
};

// Takes 192,000 bytes of work memory as the ring, clears it and arms the line.
void synth_dsp_delay_line_attach(synth_dsp_delay_line_t* line, void* memory);

// One block: `time` in seconds (held to 1 block .. 1 s; NaN counts as the
// shortest), `feedback` 0..1 (squared into the loop gain) and `damping` 0..1
// (held to 0.985). Writes the wet (delayed, damped) signal; `in` and `out`
// may be the same block.
void synth_dsp_delay_line_process(synth_dsp_delay_line_t* line, const float* in, float* out, float time,
                                  float feedback, float damping);

// A linearly interpolated read `delay` samples behind `write` in a ring of
// `length` samples (0 < delay <= length): one place for every fractional
// ring read of the delay effects. An index landing on `length` wraps to 0.
inline float synth_dsp_ring_read(const float* ring, int length, float write, float delay)
{
    float r = write - delay;
    while (r < 0.0f)
        r += float(length);
    int i = int(r);
    const float frac = r - float(i);
    if (i >= length)
        i = 0;
    const int j = i + 1 >= length ? 0 : i + 1;
    return ring[i] + (ring[j] - ring[i]) * frac;
}


// A synth_dsp_glide stepped four samples at a time. The steps run without the
// glide's stall test, which the compiler would turn into a select inside the
// serial chain; the test is made on the four results side by side instead. A
// step that cannot move repeats its value from then on, and from there the
// glide holds its target.
struct synth_dsp_glide_chain_t
{
    float step;  // the last step without the stall test
    float value; // the glide's value after it
};

inline synth_dsp_lanes_t synth_dsp_glide4(synth_dsp_glide_chain_t& chain, float target, float c)
{
    const float s0 = synth_one_pole(chain.step, target, c), s1 = synth_one_pole(s0, target, c);
    const float s2 = synth_one_pole(s1, target, c), s3 = synth_one_pole(s2, target, c);
    const synth_dsp_lanes_t now = {s0, s1, s2, s3}, before = {chain.step, s0, s1, s2};
    const synth_dsp_lanes_t value = now == before ? synth_dsp_lanes_t {} + target : now;
    chain = {s3, value[3]};
    return value;
}

// synth_dsp_ring_read at the four positions write .. write + 3 (all below
// `length`), lane k `delays[k]` behind position write + k, without a branch.
// The results equal synth_dsp_ring_read's.
inline synth_dsp_lanes_t synth_dsp_ring_read4(const float* ring, int length, int write, synth_dsp_lanes_t delays)
{
    using index_t = synth_dsp_int_lanes_t;
    const index_t w = write + index_t {0, 1, 2, 3};
    synth_dsp_lanes_t r = __builtin_convertvector(w, synth_dsp_lanes_t) - delays;
    r = r < 0.0f ? r + float(length) : r; // one turn, as the delays stay within the ring
    index_t i = __builtin_convertvector(r, index_t);
    const synth_dsp_lanes_t frac = r - __builtin_convertvector(i, synth_dsp_lanes_t);
    i = i < length ? i : 0;
    const index_t j = i + 1 < length ? i + 1 : 0;
    const synth_dsp_lanes_t a = {ring[i[0]], ring[i[1]], ring[i[2]], ring[i[3]]};
    const synth_dsp_lanes_t b = {ring[j[0]], ring[j[1]], ring[j[2]], ring[j[3]]};
    return a + (b - a) * frac;
}


// ---- Oversampling filters ---------------------------------------------------

constexpr int synth_dsp_fir_taps = 48;

// The first 24 taps of each symmetric filter (taps 24..47 mirror them).
extern const float synth_dsp_fir_h2[24]; // 2x up-sampler, DC gain 2
extern const float synth_dsp_fir_h4[24]; // 4x up-sampler, DC gain 4
extern const float synth_dsp_fir_d2[24]; // 2x decimator, DC gain 1.00105
extern const float synth_dsp_fir_d4[24]; // 4x decimator, DC gain 1

struct synth_dsp_upsampler_2x_t
{
    float history[24]; // the most recent inputs, newest last
};

struct synth_dsp_upsampler_4x_t
{
    float history[12];
};

struct synth_dsp_decimator_t
{
    // The last 48 high-rate samples, each stored twice (slot and slot + 48)
    // so the taps always read one contiguous run.
    float history[2 * synth_dsp_fir_taps];
    // Writes made so far, modulo 48; the newest sample sits in slot 47 - steps
    // after being written (the ring runs downwards from its top slot).
    uint32_t steps;
};

// 48 samples in, 96 (2x) or 192 (4x) out; `in` and `out` are distinct.
void synth_dsp_resample_fir_2x(synth_dsp_upsampler_2x_t* state, const float* in, float* out);
void synth_dsp_resample_fir_4x(synth_dsp_upsampler_4x_t* state, const float* in, float* out);
// 96 (2x) or 192 (4x) samples in, 48 out.
void synth_dsp_decimate_fir_2x(synth_dsp_decimator_t* state, const float* in, float* out);
void synth_dsp_decimate_fir_4x(synth_dsp_decimator_t* state, const float* in, float* out);

// The filters of an effect that runs a per-sample stage over `Inputs` input
// blocks into one output block: an up-sampler per input and one decimator per
// factor, so switching the factor leaves the other factor's history alone.
template <int Inputs>
struct synth_dsp_oversampling_t
{
    synth_dsp_upsampler_2x_t up2[Inputs];
    synth_dsp_decimator_t down2;
    synth_dsp_upsampler_4x_t up4[Inputs];
    synth_dsp_decimator_t down4;
};

// The factor an "Oversampling" byte selects: 0 -> 1, 1 -> 2, 2 -> 4; any
// other byte runs unoversampled.
inline int synth_dsp_oversampling_factor(uint8_t byte)
{
    return byte == 1 ? 2 : (byte == 2 ? 4 : 1);
}

// Runs `stage` once per processed sample at the factor `byte` selects:
// stage(const float* x) gets the Inputs samples of that instant and returns
// the output sample. The inputs are up-sampled, the results decimated back to
// 48 samples into `out` (which may be one of the inputs). Anything the stage
// glides therefore advances once per processed sample.
template <int Inputs, class Stage>
void synth_dsp_oversampled(synth_dsp_oversampling_t<Inputs>* os, uint8_t byte, const float* const* in, float* out,
                           Stage&& stage)
{
    const int factor = synth_dsp_oversampling_factor(byte);
    float x[Inputs];
    if (factor == 1)
    {
        for (int i = 0; i < synth_block_size; ++i)
        {
            for (int c = 0; c < Inputs; ++c)
                x[c] = in[c][i];
            out[i] = stage(static_cast<const float*>(x));
        }
        return;
    }
    constexpr int max_len = 4 * synth_block_size;
    float high[Inputs][max_len];
    float result[max_len];
    const int len = factor * synth_block_size;
    for (int c = 0; c < Inputs; ++c)
    {
        if (factor == 2)
            synth_dsp_resample_fir_2x(&os->up2[c], in[c], high[c]);
        else
            synth_dsp_resample_fir_4x(&os->up4[c], in[c], high[c]);
    }
    for (int i = 0; i < len; ++i)
    {
        for (int c = 0; c < Inputs; ++c)
            x[c] = high[c][i];
        result[i] = stage(static_cast<const float*>(x));
    }
    if (factor == 2)
        synth_dsp_decimate_fir_2x(&os->down2, result, out);
    else
        synth_dsp_decimate_fir_4x(&os->down4, result, out);
}
