// A bank of up to 24 tuned resonant modes behind an exciter low-pass: the
// resonating body of the modal resonator effect and oscillator. One 48-sample
// block per call at 48 kHz; the state belongs to the caller and the core
// allocates nothing.
#pragma once

#include <cstdint>

constexpr int synth_dsp_modal_max_modes = 24;

// Four modes' filter states, run side by side.
struct alignas(16) synth_dsp_modal_group_t
{
    float s1[4];
    float s2[4];
};

// All zero is the start state (value-initialise, or call the init below).
struct synth_dsp_modal_bank_t
{
    synth_dsp_modal_group_t group[synth_dsp_modal_max_modes / 4];
    float exciter_s1;
    float exciter_s2;
    uint64_t burst_remaining; // samples of the strike still to play
    uint64_t burst_length;    // the strike's whole length
    float burst_amplitude;
};

void synth_dsp_modal_bank_init(synth_dsp_modal_bank_t* state);

// One block. `frequency` is the fundamental in cycles per sample (0..0.5);
// structure, brightness, damping and position are 0..1 (values outside are
// held at the nearest end); a positive `excitation` strikes the bank with a
// sweep one period long of that amplitude, 0 lets `input` alone excite it.
// `quality` 0..4 runs 24, 16, 12, 8 or 4 modes. `work` receives the filtered
// excitation, `output` the sum of the modes; `input` may be `work`. Returns
// the number of modes run. A positive `from_frequency` other than
// `frequency` is where the modes stand at the block's start: their tuning
// moves across the block from there, so a pitch that changes block by block
// sweeps without steps.
int synth_dsp_modal_bank_process(synth_dsp_modal_bank_t* state, const float* input, float* work, float* output,
                                 float frequency, float structure, float brightness, float damping,
                                 float position, float excitation, uint64_t quality, float from_frequency = 0.0f);
