// A plucked/bowed string: a delay-line loop with a damping low-pass,
// dispersion (an all-pass in a second ring), pitch jitter and a pickup
// position; below 48 Hz the loop runs at its longest delay and is
// resampled. The body of the string resonator effect and oscillator. One
// 48-sample block per call at 48 kHz; the state belongs to the caller, the
// rings to the caller's work memory; the core allocates nothing.
#pragma once

#include "engine/cores/core_tables.h"

#include <cstdint>

constexpr int synth_dsp_string_ring_size = 1024;
constexpr int synth_dsp_string_dispersion_size = 256;
// Work memory one string needs: its ring, then the dispersion ring.
constexpr int synth_dsp_string_work_floats = synth_dsp_string_ring_size + synth_dsp_string_dispersion_size;

struct synth_dsp_string_t
{
    synth_dsp_svf_t damping_filter;
    float dc_coefficient;
    float dc_input;
    float dc_output;
    float* ring;              // synth_dsp_string_ring_size floats
    uint64_t ring_position;   // the newest sample; older ones lie above it
    float* dispersion;        // synth_dsp_string_dispersion_size floats
    uint64_t dispersion_position; // likewise
    float previous_out;       // the last two internal output samples
    float last_out;
    float delay;              // smoothed loop length, samples
    float pickup;             // smoothed pickup position, fraction of the loop
    float compensation;       // smoothed delay of the loop filters at the pitch, samples
    float jitter;
    float phase;              // resampling phase
    synth_dsp_svf_t exciter;
    float damping;            // smoothed damping
    uint64_t burst_remaining;
    uint64_t burst_length;
    float burst_amplitude;
    // The loop filters' delays, found again only when what sets them changes.
    float tuned_for[4];       // frequency, filter coefficient, dispersion, delay
    float tuned_filters;
    float tuned_dispersion;
};

// Start state; takes `ring` (synth_dsp_string_work_floats floats) as the two
// rings and clears them. Also the way to silence a string for good.
void synth_dsp_string_init(synth_dsp_string_t* state, float* ring);

// One block. `frequency` in cycles per sample (0..0.5; the loop holds 4 to
// 1,000 samples); structure (dispersion), brightness, damping (0 damps most,
// 1 rings on) and position are 0..1, held at the nearest end when outside. A
// positive `excitation` plucks the string with a sweep one period long of
// that amplitude; `input` always adds to the excitation. `work` receives the
// excitation, `output` all 48 samples; `input` may be `work`.
void synth_dsp_string_process(synth_dsp_string_t* state, const float* input, float* work, float* output,
                              float frequency, float structure, float brightness, float damping, float position,
                              float excitation);
