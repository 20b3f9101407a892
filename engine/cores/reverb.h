// A mono reverberator: four diffusing all-passes, one of them smeared by a
// slow oscillator, into a damped loop with two more all-passes and a delay
// whose read sways by a cent or two and back every other trip, so a tail
// keeps the pitch of what went in. The voice's own reverb stage and the reverb effect. One
// 48-sample block per call at 48 kHz; the state belongs to the caller, the
// ring to the caller's work memory; the core allocates nothing.
#pragma once

#include <cstdint>

constexpr int synth_dsp_reverb_ring_size = 16384; // floats: 65,536 bytes

// A slow sine oscillator, stepped every 32 samples by y' = k y - y_prev.
struct synth_dsp_reverb_lfo_t
{
    float previous;
    float current;
    float k;
    float spare;
};

struct synth_dsp_reverb_t
{
    int32_t write;        // ring position written next; older samples lie above it
    bool quiet;           // the ring holds only zeros and nothing else has reached it since
    uint16_t silent_blocks; // blocks of silence in and out since the last look at the ring
    float* ring;          // synth_dsp_reverb_ring_size floats, cleared by the owner
    synth_dsp_reverb_lfo_t lfo[2];
    float diffusion;      // smoothed all-pass gain
    float damping;        // smoothed loop low-pass coefficient
    float time;           // smoothed loop gain
    float loop_low_pass;
};

// Start state, keeping `ring` (synth_dsp_reverb_ring_size floats). The ring is
// left as it is: the owner clears it, and the reverb counts on its zeros.
void synth_dsp_reverb_init(synth_dsp_reverb_t* state, float* ring);

// One block, mono; `input` and `output` may be the same block. time,
// diffusion and damping are 0..1 (held at the nearest end when outside) and
// glide in over a few tens of milliseconds. The output is the wet signal
// alone: time 0 leaves a diffusing all-pass chain without a tail, damping 1
// closes the loop's low-pass and silences the output.
void synth_dsp_reverb_process(synth_dsp_reverb_t* state, const float* input, float* output, float time,
                              float diffusion, float damping);
