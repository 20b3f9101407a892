// The basic waveforms (sine, triangle, square, sawtooth) and the virtual
// analog oscillator that morphs sine -> triangle -> sawtooth -> square ->
// narrow pulse. Phases are float cycles in 0..1. The triangle's corners are
// band-limited by polynomial corrections that need one sample of look-ahead,
// so it comes out one sample late: its "pending" value is the naive value of
// the current sample plus the correction that belongs to the next, and
// becomes the next output. The square's and sawtooth's edges are corrected
// over four samples (step_kernel.h), so they come out two samples late: their
// three pending values are the two samples before the current one and the
// corrections already due on the current one.
#pragma once

#include "engine/module.h"
#include "engine/osc/osc_frame.h"
#include "engine/osc/osc_tables.h"
#include "engine/osc/step_kernel.h"

#include <cstdint>

// Linear interpolation in sine_table_1024 at phase 0..1 (1 itself included).
inline float synth_dsp_osc_sine_at(float phase)
{
    const float x = phase * 1024.0f;
    const int k = int(x);
    return sine_table_1024[k] + (x - float(k)) * (sine_table_1024[k + 1] - sine_table_1024[k]);
}

// The samples that the square's and sawtooth's edges still correct.
struct synth_osc_edge_pending_t
{
    float v[3] = {0.0f, 0.0f, 0.0f};
};

// The sawtooth's wrap in a sample whose phase is now `phase` (past the wrap)
// corrects w[0..3], the samples two before it to one after it.
inline void synth_dsp_osc_saw_wrap(float phase, float increment, float* w)
{
    synth_step_kernel::add_step(w, phase / increment, -1.0f); // how much of the sample lies past the wrap
}

// One sample of the band-limited sawtooth: advances the phase by the
// increment, corrects a wrap, and returns the value d in 0..1 (map it with
// 2d - 1) of the sample two before.
inline float synth_dsp_osc_bl_saw_step(float& phase, synth_osc_edge_pending_t& pending, float increment)
{
    phase += increment;
    const bool wrap = phase >= 1.0f;
    if (wrap)
        phase -= 1.0f;
    float w[4] = {pending.v[0], pending.v[1], pending.v[2] + phase, 0.0f};
    if (wrap)
        synth_dsp_osc_saw_wrap(phase, increment, w);
    pending.v[0] = w[1];
    pending.v[1] = w[2];
    pending.v[2] = w[3];
    return w[0];
}

// A pulse width kept at least two increments from either end of the cycle,
// so that one sample never holds two edges. Above note 126 two increments are
// more than half a cycle; the margin stops at 0.5 there, so the lower limit
// never passes the upper one and the pulse turns square.
inline float synth_dsp_osc_limit_width(float width, float increment)
{
    float margin = 2.0f * (increment < 0.0f ? -increment : increment);
    if (!(margin <= 0.5f))
        margin = 0.5f;
    if (width < margin)
        return margin;
    if (width > 1.0f - margin)
        return 1.0f - margin;
    return width;
}

// The pulse's edges in a sample that starts at phase `before`: corrects
// w[0..3] (the samples two before it to one after it) and updates `high`,
// whether the sample is past the width. Returns the phase after the sample.
inline float synth_dsp_osc_pulse_edges(float before, uint8_t& high, float width, float increment, float* w)
{
    float phase = before + increment;
    const bool h = phase - width >= 0.0f;
    if (h != (high != 0))
    {
        high = h;
        // A moving width can cross the phase without the phase crossing the
        // width within this sample; the fraction past the edge is then kept
        // inside the sample, and a width rising past the phase is a falling
        // step, so the corrections stay bounded and of the right sign.
        synth_step_kernel::add_step(w, (phase - width) / increment, h ? 1.0f : -1.0f);
    }
    if (phase >= 1.0f)
    {
        phase -= 1.0f;
        high = 0;
        synth_step_kernel::add_step(w, phase / increment, -1.0f);
    }
    return phase;
}

// One sample of the band-limited pulse, low while the phase is below the
// width and high from there to the wrap. `high` holds whether the previous
// sample was high. Returns the value d in 0..1 of the sample two before.
inline float synth_dsp_osc_bl_pulse_step(float& phase, synth_osc_edge_pending_t& pending, uint8_t& high, float width,
                                         float increment)
{
    const float after = phase + increment;
    const float wrapped = after >= 1.0f ? after - 1.0f : after;
    float w[4] = {pending.v[0], pending.v[1], pending.v[2] + (wrapped < width ? 0.0f : 1.0f), 0.0f};
    phase = synth_dsp_osc_pulse_edges(phase, high, width, increment, w);
    pending.v[0] = w[1];
    pending.v[1] = w[2];
    pending.v[2] = w[3];
    return w[0];
}

// synth_dsp_osc_bl_saw_step and synth_dsp_osc_bl_pulse_step over samples
// [first, 48) of a block as whole-block loops that vectorise, to the bit the
// same as stepping sample by sample; each sample steps a copy of phase[j],
// its phase before the step (the caller works the phases out). Writes
// 2d - 1 of each sample to out. A sample's value is the previous sample's
// pending value with this sample's corrections, and everything else about a
// sample (its wrap and edge, its pending value, the pulse's high flag after
// it) depends only on its own phase, increment and width and on the flag
// before it, which is the previous sample's flag after it: so the samples are
// worked out side by side as if none had a wrap or an edge, the pending
// values shifted by one, and the few samples that do have one stepped after.
// A null `width` is a square, 0.5 throughout.
void synth_dsp_osc_bl_saw_block(int first, const float* phase, const float* increment,
                                synth_osc_edge_pending_t& pending, float* out);
void synth_dsp_osc_bl_pulse_block(int first, const float* phase, const float* increment, const float* width,
                                  synth_osc_edge_pending_t& pending, uint8_t& high, float* out);

// The fraction of a sample that lies past a corner, g = distance / (2 *
// increment), belongs in 0..0.5 (a corner is at most one increment behind).
// Rounding can put a phase within an ulp of a wrap on the wrong side of it
// (the virtual analog oscillator steps a fresh copy of its phase each
// sample), where the plain quotient is huge and the correction's high powers
// explode; so it is held to its range (NaN, from a zero increment, gives 0).
inline float synth_dsp_osc_corner_fraction(float distance, float increment)
{
    const float g = distance / (2.0f * increment);
    return g > 0.0f ? (g < 0.5f ? g : 0.5f) : 0.0f;
}

// One sample of the band-limited triangle, whose naive value is 2p below
// p = 0.5 and 2 - 2p from there (0 at the ends, 1 at the peak). `rising`
// holds whether the previous sample was on the rising half. Returns the
// previous sample's value mapped to -1..1.
inline float synth_dsp_osc_bl_triangle_step(float& phase, float& pending, uint8_t& rising, float increment)
{
    float a = phase + increment;
    phase = a;
    float b = pending;
    const float c = a - 0.5f;
    const float e = 4.0f * increment;
    float f = 0.0f;
    const bool up = c < 0.0f;
    if ((rising != 0) != up)
    {
        rising = up;
        const float g = synth_dsp_osc_corner_fraction(c, increment);
        const float h = (0.5f - g) * (0.5f - g);
        b += (0.3125f - g + (h - 1.5f) * h) * e;
        f = (g - 0.1875f + g * g * (g * g - 1.5f)) * e;
    }
    float naive;
    if (a >= 1.0f)
    {
        a -= 1.0f;
        phase = a;
        rising = 1;
        const float g = synth_dsp_osc_corner_fraction(a, increment);
        const float h = (0.5f - g) * (0.5f - g);
        b += (g - 0.3125f + (1.5f - h) * h) * e;
        f += (0.1875f - g + g * g * (1.5f - g * g)) * e;
        naive = 2.0f * a;
    }
    else
    {
        naive = c >= 0.0f ? 1.0f - 2.0f * c : 2.0f * a;
    }
    pending = f + naive;
    return 2.0f * b - 1.0f;
}

// synth_dsp_osc_bl_triangle_step over samples [first, 48) of a block, in the
// manner of the sawtooth and pulse blocks: the rising flag after a sample is
// set by its own phase alone, so the samples are worked out side by side.
// Writes the step's output (-1..1) to out.
void synth_dsp_osc_bl_triangle_block(int first, const float* phase, const float* increment, float& pending,
                                     uint8_t& rising, float* out);

// Kinds 27..31. None takes work memory and all leave the level to the voice.

class synth_dsp_osc_sine final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return false; }

private:
    float previous_increment = synth_osc_initial_increment;
    float phase = 0.0f;
};
SYNTH_DSP_FITS(synth_dsp_osc_sine, synth_osc_slot_memory);

class synth_dsp_osc_triangle final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return false; }

private:
    float phase = 0.5f;
    float previous_increment = synth_osc_initial_increment;
    float pending = 0.0f;
    uint8_t rising = 1;
};
SYNTH_DSP_FITS(synth_dsp_osc_triangle, synth_osc_slot_memory);

// Pulse width, 64 = square.
constexpr int synth_osc_square_byte_width = 4;

class synth_dsp_osc_square final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return false; }

private:
    float phase = 0.5f;
    float previous_increment = synth_osc_initial_increment;
    float previous_width = 0.5f;
    synth_osc_edge_pending_t pending;
    uint8_t high = 1;
    float smoothed_width = 0.0f; // a new square widens from a narrow pulse
};
SYNTH_DSP_FITS(synth_dsp_osc_square, synth_osc_slot_memory);

class synth_dsp_osc_sawtooth final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return false; }

private:
    float phase = 0.5f;
    float previous_increment = synth_osc_initial_increment;
    synth_osc_edge_pending_t pending;
};
SYNTH_DSP_FITS(synth_dsp_osc_sawtooth, synth_osc_slot_memory);

// Waveform: 0 sine, 32 triangle, 64 sawtooth, 96 square, 127 a narrow pulse,
// blended linearly in between.
constexpr int synth_osc_va_byte_waveform = 4;

class synth_dsp_osc_va final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return false; }

private:
    float phase = 0.0f; // of the sine; the other shapes run half a cycle on
    float triangle_pending = 0.0f;
    synth_osc_edge_pending_t saw_pending;
    synth_osc_edge_pending_t square_pending;
    // The sine and triangle held back one sample more, to stay in line with
    // the sawtooth and square they blend with.
    float sine_last = 0.0f;
    float triangle_last = -1.0f;
    uint8_t triangle_rising = 1;
    uint8_t square_high = 1;
    float smoothed_waveform = 0.0f;
    float previous_increment = synth_osc_initial_increment;
};
SYNTH_DSP_FITS(synth_dsp_osc_va, synth_osc_slot_memory);
