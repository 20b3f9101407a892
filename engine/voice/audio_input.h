// Whether a patch body listens to the audio input at all, so that the host
// side can leave an unused input bus unconverted and hand the engine silence.
#pragma once

#include <cstdint>

// True when a Main or Aux bus takes an input channel in place of noise, or a
// modulator analyses an input channel. Conservative: a mapping that rewrites
// one of those choice bytes can only turn the input off for a block.
bool synth_body_reads_audio_input(const uint8_t* body);
