// What the macro oscillator kinds (the vemla_ family) share. Their front end
// is the common oscillator frame (bytes, pitch, per-block smoothing); their
// signal core is integer: 32-bit phases (2^32 is one cycle), controls in
// 15-bit fixed point, 16-bit samples, band-limited steps corrected in
// integers, and 257-entry 16-bit tables read with linear interpolation. This
// header holds the conversions between the two, the pitch paths, the step
// generators, the lookup forms and the family's shared tables.
#pragma once

#include "common/const_math.h"
#include "common/const_table.h"
#include "engine/module.h"
#include "common/monotone_cubic.h"
#include "engine/osc/osc_frame.h"
#include "engine/osc/step_kernel.h"

#include <cmath>
#include <cstdint>

// ---------------------------------------------------------------------------
// Shared tables (macro_tables.cpp). Every 257-entry table can be read at
// index 256, so an interpolating lookup needs no bounds test.

// Increments (2^32 = one cycle per sample) of notes 116..128 in 1/8-semitone
// steps, at twice their 48 kHz value; entry 96 is twice entry 0.
extern const synth_table_t<uint32_t, 97> vemla_increment_table;
// Periods of the same notes in samples, 16.16 fixed point, shifted left by
// 11; entry 96 is half entry 0.
extern const synth_table_t<uint32_t, 97> vemla_delay_table;
// One cycle of a raised sine, 127 - 32639 cos(2 pi i / 256).
extern const synth_table_t<int16_t, 257> vemla_sine_table;
// 32766 tanh((i - 128) / 16).
extern const synth_table_t<int16_t, 257> vemla_tanh_table;
// One-pole and state-variable coefficient 65536 sin(pi f / 48000) per MIDI
// note, levelling off at 6 kHz: the data of the formant lookup's table.
extern const synth_table_t<uint16_t, 257>& vemla_cutoff_table;
// Odd wave-folding curve about index 128.
extern const synth_table_t<int16_t, 257> vemla_fold_table;
// Fast-oscillating sine fold, nearly odd about index 128.
extern const synth_table_t<int16_t, 257> vemla_sine_fold_table;
// Odd soft saturation, 32766 tanh(2 (i - 128) / 128) / tanh(2); entry 256
// repeats entry 255.
extern const synth_table_t<int16_t, 257> vemla_soft_curve_table;
// Smooth falling curve from 65534 to 253.
extern const synth_table_t<uint16_t, 257> vemla_decay_table;

// The rows the sampled curves pass through, {index, value}.
struct vemla_table_row_t
{
    int index;
    int value;
};
// A 257-entry table through sample rows only: the smooth monotone fit
// through every row, rounded.
template <typename T, int N>
constexpr synth_table_t<T, 257> vemla_fit_rows(const vemla_table_row_t (&rows)[N])
{
    double xs[N]{}, ys[N]{};
    for (int k = 0; k < N; ++k)
    {
        xs[k] = rows[k].index;
        ys[k] = rows[k].value;
    }
    const synth_const_math::monotone_cubic_t<N> fit(xs, ys);
    synth_table_t<T, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = T(synth_const_math::round(fit(double(i))));
    return t;
}

extern const vemla_table_row_t vemla_fold_rows[10];
extern const vemla_table_row_t vemla_sine_fold_rows[8];
extern const vemla_table_row_t vemla_decay_rows[7];

// ---------------------------------------------------------------------------
// From the float front end to the integer core

// A 16-bit sample as the float the voice adds up (32769 / 2^30, a hair above
// 1 / 32767).
constexpr float vemla_output_scale = 3.0518509e-5f;

inline float vemla_to_float(int32_t sample)
{
    return float(sample) * vemla_output_scale;
}

// One-pole lag per block of a control toward its new reading.
inline float vemla_smooth(float& smoothed, float target)
{
    smoothed = (smoothed - target) * synth_osc_block_lag + target;
    return smoothed;
}

// The unipolar reading of byte `index`, smoothed in `smoothed`.
inline float vemla_control(const synth_dsp_osc_ctx_t* ctx, int index, float& smoothed)
{
    return vemla_smooth(smoothed, synth_unipolar(synth_osc_param(ctx, index)));
}

// A control 0..1 as a 15-bit value 0..32767 (truncated); anything that is not
// a number reads 0.
inline int32_t vemla_q15(float s)
{
    if (!(s > 0.0f))
        return 0;
    return s < 1.0f ? int32_t(s * 32767.0f) : 32767;
}

// The frame's note, limited to 1..127 (a NaN plays note 1).
inline float vemla_clamped_note(const synth_dsp_osc_ctx_t* ctx)
{
    const float note = synth_osc_note(ctx);
    if (!(note >= 1.0f))
        return 1.0f;
    return note > 127.0f ? 127.0f : note;
}

// A note in 1/128 semitone (note 69 = 440 Hz).
inline int32_t vemla_pitch_of(float clamped_note)
{
    return int32_t(clamped_note * 128.0f);
}

inline int32_t vemla_pitch(const synth_dsp_osc_ctx_t* ctx)
{
    return vemla_pitch_of(vemla_clamped_note(ctx));
}

// Cycles per sample as a 32-bit increment, kept modulo 2^32.
inline uint32_t vemla_increment_of(float cycles)
{
    return uint32_t(uint64_t(int64_t(double(cycles) * 4294967296.0)));
}

// The block's float increment, moving linearly from the previous block's
// target: next() gives the 32-bit increment of each of the 48 samples, the
// last one reaching the target.
struct vemla_increment_ramp_t
{
    synth_osc_ramp_t ramp;

    vemla_increment_ramp_t(float previous, float target) : ramp(synth_osc_ramp_t::across_block(previous, target)) {}
    uint32_t next() { return vemla_increment_of(ramp.next()); }
};

// The ramp of this block toward the context's note; `previous` becomes the
// block's target.
inline vemla_increment_ramp_t vemla_block_ramp(const synth_dsp_osc_ctx_t* ctx, float& previous)
{
    const float target = synth_osc_target_increment(ctx);
    const vemla_increment_ramp_t r(previous, target);
    previous = target;
    return r;
}

// The note's increment held for the whole block.
inline uint32_t vemla_block_increment(const synth_dsp_osc_ctx_t* ctx)
{
    return vemla_increment_of(synth_osc_target_increment(ctx));
}

// Sample k (0..47) of an integer control moving from `from` toward `to`
// across the block (682 / 32768 is about 1/48).
inline int32_t vemla_int_ramp(int32_t from, int32_t to, int k)
{
    return from + int32_t((int64_t(k + 1) * (int64_t(to) - from) * 682) >> 15);
}

// A semitone byte (64 = 0) as a smoothed offset in semitones.
inline float vemla_offset_control(const synth_dsp_osc_ctx_t* ctx, int index, float& smoothed)
{
    return vemla_smooth(smoothed, synth_osc_param(ctx, index) - 64.0f);
}

// Writes a 16-bit sample as the voice's float.
inline void vemla_put(const synth_dsp_osc_ctx_t* ctx, int k, int32_t sample)
{
    ctx->output[k] = vemla_to_float(sample);
}

// Takes a kind's own DC off its block: the block's mean, followed with a
// corner four octaves under the note and never above 10 Hz, is ramped off
// across the block. A wave whose mean sits off centre then starts and stops
// with little step for the voice's 2 Hz blockers to pass as a thump. Once a
// block, so it costs next to nothing; the low corner keeps what is left of a
// high note's last part period in the block mean some 50 dB under the note.
struct vemla_dc_follower_t
{
    float mean = 0.0f;

    // `pitch` in 1/128 semitone, as the kinds keep it.
    void block(const synth_dsp_osc_ctx_t* ctx, int32_t pitch);
};

// Increment of a pitch in 1/128 semitone, from the table of the top octave
// shifted down by whole octaves. Pitches above 16383 play 16383.
inline uint32_t vemla_pitch_to_increment(int32_t p)
{
    if (p > 16383)
        p = 16383;
    int32_t shifts = 1 + (16383 - p) / 1536;
    if (shifts > 31) // far below the keyboard: nothing audible is left anyway
        return 0;
    const int32_t ref = p + 1536 * shifts - 16384;
    const uint32_t a = vemla_increment_table[ref >> 4], b = vemla_increment_table[(ref >> 4) + 1];
    return (a + ((uint32_t(ref & 15) * (b - a)) >> 4)) >> shifts;
}

// The longest delay a pitch asks for: 8192 samples in 16.16.
constexpr uint32_t vemla_max_delay = 0x20000000;

// Period of a pitch in 1/128 semitone in samples, 16.16 fixed point, at most
// 8192 samples (pitches so low that the period would need more play 8192).
inline void vemla_dc_follower_t::block(const synth_dsp_osc_ctx_t* ctx, int32_t pitch)
{
    // The corner in cycles a sample, times 2 pi, for a block: small enough
    // for the first term of the exponential to do.
    const float cycles = float(vemla_pitch_to_increment(pitch < 16383 ? pitch : 16383)) * 2.3283064e-10f;
    const float a = float(2.0 * M_PI * synth_block_size) * std::fmin(10.0f / 48000.0f, cycles * (1.0f / 16.0f));
    float* out = ctx->output;
    float lanes[8] = {}; // eight running sums, which the compiler may keep side by side
    for (int k = 0; k < synth_block_size; k += 8)
        for (int j = 0; j < 8; ++j)
            lanes[j] += out[k + j];
    const float sum = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    const float from = mean, to = mean + a * (sum * (1.0f / synth_block_size) - mean);
    const float step = (to - from) * (1.0f / synth_block_size);
    for (int k = 0; k < synth_block_size; ++k)
        out[k] -= from + step * float(k + 1);
    mean = std::fabs(to) < 1e-20f ? 0.0f : to;
}

inline uint32_t vemla_pitch_to_delay(int32_t p)
{
    int32_t ref = 0, shift = 12;
    if (p < 16384)
    {
        const int32_t n = p >= 14848 ? 0 : (14848 - p + 1535) / 1536;
        ref = p + 1536 * n - 14848;
        shift = 11 - n;
        if (shift < 0)
            return vemla_max_delay;
    }
    const int64_t d = vemla_delay_table[ref >> 4], e = vemla_delay_table[(ref >> 4) + 1];
    const uint64_t delay = uint64_t(d + (((ref & 15) * (e - d)) >> 4)) >> shift;
    return delay < vemla_max_delay ? uint32_t(delay) : vemla_max_delay;
}

// ---------------------------------------------------------------------------
// Band-limited step generators (inlined whole into the members' sample
// loops, where a constant sync input drops the reset's work). Each keeps a phase, the samples its edges
// still correct (the two before the current one, whole, and what is already
// due on the current one: the four-sample correction of step_kernel.h) and a
// flag, outputs the sample two before the current one (two samples of
// latency), and stays silent, touching nothing, while the increment is below
// 0x10000 (about 0.73 Hz), where the edge time would divide by 0.

struct vemla_step_t
{
    uint32_t phase;
    int32_t pending[3]; // unsigned 15-bit levels plus corrections
    uint8_t high;
};

constexpr uint32_t vemla_min_increment = 0x10000;

namespace vemla_detail {

// Fraction of a sample (0..0xFFFF) since an edge the phase passed `since` ago.
inline uint32_t edge_time(uint32_t since, uint32_t increment_high)
{
    const uint32_t t = since / increment_high;
    return t < 0xFFFF ? t : 0xFFFF;
}

// The samples one call works on: w[0] the one it plays, w[1] and w[2] the
// next two (w[2] the current one, its level not yet added), w[3] the one
// after, which only corrections reach yet.
inline void open_samples(const int32_t (&pending)[3], int32_t (&w)[4])
{
    w[0] = pending[0];
    w[1] = pending[1];
    w[2] = pending[2];
    w[3] = 0;
}
inline void close_samples(int32_t (&pending)[3], const int32_t (&w)[4], int32_t level)
{
    pending[0] = w[1];
    pending[1] = w[2] + level;
    pending[2] = w[3];
}

// A step of `size` (in the level's units) t after it.
[[gnu::always_inline]] inline void step(int32_t* w, uint32_t t, int32_t size)
{
    synth_step_kernel::add_fixed_step(w, t, size);
}

// A 15-bit level as a signed 16-bit sample (0 -> -32768, 0x7FFF -> 32766).
// The corrected edges overshoot the level's range by some 3 %, and several
// in one sample can push it further; it saturates an eighth of the range
// out instead of wrapping round to the other extreme.
inline int32_t level_to_sample(int32_t level)
{
    level = level < -0x1000 ? -0x1000 : (level > 0x8FFF ? 0x8FFF : level);
    return level * 2 - 32768;
}

// When (1..128) within the sample a wrap happened, earlier = larger.
inline uint8_t sync_time(uint32_t phase, uint32_t increment)
{
    const uint32_t s = 1 + phase / (increment >> 7);
    return uint8_t(s < 128 ? s : 128);
}

// The phase where a synced slave restarts.
inline uint32_t sync_restart(uint8_t sync_in, uint32_t increment_high)
{
    return uint32_t(sync_in - 1) * 512u * increment_high;
}

// The slave's phase at the master's reset, (sync_in - 1) / 128 of a sample ago.
inline uint32_t phase_at_reset(uint32_t phase, uint8_t sync_in, uint32_t increment_high)
{
    return phase + (0x101FFu - 512u * sync_in) * increment_high;
}

inline uint32_t sync_edge_time(uint8_t sync_in)
{
    const uint32_t t = uint32_t(sync_in - 1) * 512u;
    return t < 0xFFFF ? t : 0xFFFF;
}

// The edges one sample passes in a cycle with two of them: the wrap at 0 and
// a second edge `width` into the cycle (`high` says the phase is past it).
// `at_cross(t, w)` and `at_wrap(t, w)` correct the samples for an edge t
// after it.
template <class Cross, class Wrap>
[[gnu::always_inline]] inline void cycle_edges(vemla_step_t& s, int32_t* w, bool wrapped, uint32_t width, uint32_t hi, Cross at_cross,
                        Wrap at_wrap)
{
    auto cross = [&] {
        at_cross(edge_time(s.phase - width, hi), w);
        s.high = 1;
    };
    auto wrap = [&] {
        at_wrap(edge_time(s.phase, hi), w);
        s.high = 0;
        if (s.phase >= width)
            cross();
    };
    if (s.high != 0)
    {
        if (wrapped)
            wrap();
    }
    else if (s.phase >= width)
    {
        cross();
        if (wrapped)
            wrap();
    }
}

// A shape's edges as objects that the compiler inlines (a plain function
// pointer it may call, and then the samples leave the registers).
template <class Shape>
constexpr auto cross_of = [](uint32_t t, int32_t* w) { Shape::at_cross(t, w); };
template <class Shape>
constexpr auto wrap_of = [](uint32_t t, int32_t* w) { Shape::at_wrap(t, w); };

// One sample of a two-edge generator with the sync contract below. `Shape`
// says what is particular to the waveform: `at_reset(r, width, t, w)`
// corrects for a sync reset t after it, the slave's phase at the reset being
// r; `at_cross(t, w)` and `at_wrap(t, w)` for its edges at the width and at
// the wrap; `level(phase, width)` is the naive level of the current sample.
// A slave that restarts past its width (a narrow first part) has crossed it
// since the reset, within this sample: that edge is corrected here, at its
// own time, and not again a sample later.
template <class Shape>
[[gnu::always_inline]] inline int32_t sync_step(vemla_step_t& s, uint8_t sync_in, uint8_t& sync_out, uint32_t increment, uint32_t width)
{
    if (increment < vemla_min_increment)
    {
        sync_out = 0;
        return 0;
    }
    int32_t w[4];
    open_samples(s.pending, w);
    const uint32_t hi = increment >> 16;
    bool transition_during_reset = false;
    if (sync_in != 0)
    {
        const uint32_t r = phase_at_reset(s.phase, sync_in, hi);
        transition_during_reset = r < s.phase || (r >= width && s.high == 0);
        Shape::at_reset(r, width, sync_edge_time(sync_in), w);
    }
    s.phase += increment;
    const bool wrapped = s.phase < increment;
    sync_out = wrapped ? sync_time(s.phase, increment) : 0;
    if (sync_in == 0 || transition_during_reset)
        cycle_edges(s, w, wrapped, width, hi, cross_of<Shape>, wrap_of<Shape>);
    if (sync_in != 0)
    {
        s.phase = sync_restart(sync_in, hi);
        s.high = 0;
        if (s.phase >= width)
        {
            Shape::at_cross(edge_time(s.phase - width, hi), w);
            s.high = 1;
        }
    }
    close_samples(s.pending, w, Shape::level(s.phase, width));
    return level_to_sample(w[0]);
}

// The pulse: low (level 0) below the width, high (0x7FFF) from there.
struct pulse_shape
{
    [[gnu::always_inline]] static void at_reset(uint32_t r, uint32_t width, uint32_t t, int32_t* w)
    {
        if (r >= width) // high at the reset: it falls there
            step(w, t, -0x8000);
    }
    [[gnu::always_inline]] static void at_cross(uint32_t t, int32_t* w) { step(w, t, 0x8000); }
    [[gnu::always_inline]] static void at_wrap(uint32_t t, int32_t* w) { step(w, t, -0x8000); }
    static int32_t level(uint32_t phase, uint32_t width) { return phase >= width ? 0x7FFF : 0; }
};

// The naive sawtooth made of two 14-bit ramps, the second `width` later.
inline int32_t two_ramps(uint32_t phase, uint32_t width)
{
    return int32_t(phase >> 18) + int32_t((phase - width) >> 18);
}

// The sawtooth of two ramps: both edges are falls of one ramp (half the full
// scale). A sync reset's jump is corrected at its true size, whatever the
// level it interrupts.
struct two_ramp_shape
{
    [[gnu::always_inline]] static void at_reset(uint32_t r, uint32_t width, uint32_t t, int32_t* w)
    {
        step(w, t, two_ramps(0, width) - two_ramps(r, width));
    }
    [[gnu::always_inline]] static void at_cross(uint32_t t, int32_t* w) { step(w, t, -0x4000); }
    [[gnu::always_inline]] static void at_wrap(uint32_t t, int32_t* w) { step(w, t, -0x4000); }
    static int32_t level(uint32_t phase, uint32_t width) { return two_ramps(phase, width); }
};

} // namespace vemla_detail

// A pulse threshold kept at least seven quarters of an increment from
// either end of the cycle, for a member whose pulse narrows to a sliver: a
// shorter part leaves its two edges' corrections so close that what folds
// back is no longer held under the harmonics (a pulse one increment wide
// folds some 38 dB under them, two 44 dB). The narrowest pulse the members
// play (1.2 % of the cycle) is free of it below about note 65.
inline uint32_t vemla_held_threshold(uint32_t threshold, uint32_t increment)
{
    const uint32_t least = increment < 0x49249249u ? increment + ((increment >> 2) * 3u) : 0x80000000u;
    if (threshold < least)
        return least;
    return threshold > 0u - least ? 0u - least : threshold;
}

// One sample of a band-limited pulse: low (level 0) while the phase is below
// `pulse_width`, high (0x7FFF) from there to the wrap. sync_in 0 runs free;
// 1..128 restarts the phase as the master's sync_out says. sync_out tells
// when this oscillator wrapped (0: not in this sample).
[[gnu::always_inline]] inline int32_t synth_dsp_vemla_square_sync_step(vemla_step_t& s, uint8_t sync_in, uint8_t& sync_out,
                                                uint32_t increment, uint32_t pulse_width)
{
    return vemla_detail::sync_step<vemla_detail::pulse_shape>(s, sync_in, sync_out, increment, pulse_width);
}

// One sample of a band-limited sawtooth made of two ramps, the second
// starting `width` after the first (the flag says the phase is past width),
// with the same sync contract as the pulse.
[[gnu::always_inline]] inline int32_t synth_dsp_vemla_saw_sync_step(vemla_step_t& s, uint8_t sync_in, uint8_t& sync_out,
                                             uint32_t increment, uint32_t width)
{
    return vemla_detail::sync_step<vemla_detail::two_ramp_shape>(s, sync_in, sync_out, increment, width);
}

// The two-ramp sawtooth without sync.
[[gnu::always_inline]] inline int32_t synth_dsp_vemla_saw_step(vemla_step_t& s, uint32_t increment, uint32_t width)
{
    using namespace vemla_detail;
    if (increment < vemla_min_increment)
        return 0;
    int32_t w[4];
    open_samples(s.pending, w);
    s.phase += increment;
    cycle_edges(s, w, s.phase < increment, width, increment >> 16, cross_of<two_ramp_shape>, wrap_of<two_ramp_shape>);
    close_samples(s.pending, w, two_ramps(s.phase, width));
    return level_to_sample(w[0]);
}

// One sample of a plain band-limited sawtooth (a 15-bit ramp, one step per
// cycle); `pending` as in the step generators. Silent below the minimum
// increment, like them.
[[gnu::always_inline]] inline int32_t vemla_simple_saw_step(uint32_t& phase, int32_t (&pending)[3], uint32_t increment)
{
    using namespace vemla_detail;
    if (increment < vemla_min_increment)
        return 0;
    int32_t w[4];
    open_samples(pending, w);
    phase += increment;
    if (phase < increment)
        step(w, edge_time(phase, increment >> 16), -0x8000);
    close_samples(pending, w, int32_t(phase >> 17));
    return level_to_sample(w[0]);
}

// The naive triangle of a phase: -32768 at 0, 32767 at half a cycle.
inline int32_t vemla_triangle(uint32_t phase)
{
    uint32_t t = (phase >> 15) & 0xFFFE;
    if (phase >= 0x80000000u)
        t ^= 0xFFFF;
    return int32_t(t) - 32768;
}

// The same triangle at half amplitude (-16384..16383), for members that add
// two of them per sample.
inline int32_t vemla_half_triangle(uint32_t phase)
{
    uint32_t t = (phase >> 15) & 0xFFFE;
    if (phase >= 0x80000000u)
        t ^= 0xFFFF;
    return int32_t(t >> 1) - 16384;
}

// A 15-bit pulse-width control as a pulse threshold (50 % at 0 down to about
// 1.2 % at 32000 and above) and as the width of the two-ramp sawtooth.
inline uint32_t vemla_pulse_threshold(int32_t control)
{
    return 0x80000000u - uint32_t(control < 32000 ? control : 32000) * 65536u;
}

inline uint32_t vemla_saw_width(int32_t control)
{
    return uint32_t(control > 1024 ? control : 1024) << 16;
}

// ---------------------------------------------------------------------------
// Lookups, in a table or from a pointer into one. Products are taken in 64
// bits: the tables with many harmonics have neighbours a full scale apart.

// At a 32-bit phase: entry x >> 24, 16-bit fraction.
template <typename Table>
inline int32_t vemla_phase_lookup(const Table& table, uint32_t x)
{
    const uint32_t i = x >> 24;
    const int64_t a = table[i], b = table[i + 1];
    return int32_t(a + (((b - a) * int64_t((x >> 8) & 0xFFFF)) >> 16));
}

// At a 15-bit control 0..32767 (clamped): entry x >> 7, 7-bit fraction.
template <typename Table>
inline int32_t vemla_control_lookup(const Table& table, int32_t x)
{
    x = x < 0 ? 0 : (x > 32767 ? 32767 : x);
    const int32_t i = x >> 7;
    const int64_t a = table[i], b = table[i + 1];
    return int32_t(a + (((b - a) * int64_t((x & 0x7F) << 9)) >> 16));
}

// The same with an 8-bit fraction, as some members read it.
template <typename Table>
inline int32_t vemla_control_lookup_coarse(const Table& table, int32_t x)
{
    x = x < 0 ? 0 : (x > 32767 ? 32767 : x);
    const int32_t i = x >> 7;
    const int64_t a = table[i], b = table[i + 1];
    return int32_t(a + (((b - a) * int64_t((x << 1) & 0xFF)) >> 8));
}

// An odd curve about entry 128 at a signed 16-bit value (held to 16 bits).
inline int32_t vemla_shaper_lookup(const int16_t* table, int32_t x)
{
    x = x < -32768 ? -32768 : (x > 32767 ? 32767 : x);
    const int32_t i = (x >> 8) + 128;
    const int32_t a = table[i], b = table[i + 1];
    return a + (((x & 0xFF) * (b - a)) >> 8);
}

// The same at the top of a 32-bit product of two 16-bit values.
inline int32_t vemla_shaper_lookup_product(const int16_t* table, int32_t v)
{
    const int32_t i = ((v >> 23) & 0xFF) ^ 0x80;
    const int32_t a = table[i], b = table[i + 1];
    return a + ((((v >> 15) & 0xFF) * (b - a)) >> 8);
}

inline int32_t vemla_clamp16(int32_t x)
{
    return x < -32767 ? -32767 : (x > 32767 ? 32767 : x);
}

// ---------------------------------------------------------------------------
// Triggers: the gate's onset, or the flag the trigger byte names (26 and
// above name none).
inline bool vemla_triggered(const synth_dsp_osc_ctx_t* ctx, uint8_t trigger_byte)
{
    return ctx->onset != 0 || synth_osc_trigger_fired(ctx, trigger_byte);
}

// The members of groups II to IV take no work memory and leave the level to
// the voice; this goes in their class body (the base keeps no data, so they
// cannot inherit it from a middle class).
#define SYNTH_VEMLA_LEVEL_BY_VOICE                                                                                     \
    void attach_memory(void*) override {}                                                                              \
    bool shapes_own_amplitude() override { return false; }

// The same for the members that shape their own amplitude from the level
// (the strikes and the winds).
#define SYNTH_VEMLA_OWN_LEVEL                                                                                          \
    void attach_memory(void*) override {}                                                                              \
    bool shapes_own_amplitude() override { return true; }

// The expression level held to 0..1 (a NaN reads 0).
inline float vemla_held_level(const synth_dsp_osc_ctx_t* ctx)
{
    const float l = ctx->level;
    return l > 0.0f ? (l < 1.0f ? l : 1.0f) : 0.0f;
}
