// The resonator oscillators: the engine's string and modal-bank cores played
// as self-excited instruments. Up to three resonator voices; each trigger
// hands the current pitch to the next voice and strikes it with the level,
// while the others ring on at their old pitches. A limiter keeps the sum
// within +-1. Both apply the level themselves.
#pragma once

#include "engine/cores/modal_bank.h"
#include "engine/cores/string.h"
#include "engine/module.h"
#include "engine/osc/osc_frame.h"

#include <cstdint>

// Bytes after the pitch bytes; the modal resonator adds `quality` before its
// trigger.
namespace synth_osc_resonator_byte {
constexpr int structure = 4;
constexpr int brightness = 5;
constexpr int damping = 6;
constexpr int position = 7;
constexpr int voices = 8;
constexpr int string_trigger = 9;
constexpr int modal_quality = 9;
constexpr int modal_trigger = 10;
}

constexpr int synth_osc_resonator_voices = 3;

// What both resonators share: voice rotation, glides and the limiter.
struct synth_osc_resonator_frame_t
{
    uint8_t voice_count = 1;
    uint64_t trigger_count = 0;
    float increment[synth_osc_resonator_voices] = {}; // 0: never played
    float limiter = 0.5f;
    float structure = 0.0f;
    float brightness = 0.0f;
    float damping = 0.0f;
    float position = 0.0f;
};

class synth_dsp_osc_string_resonator final : public synth_dsp_osc
{
public:
    void attach_memory(void* work_memory) override;
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

private:
    void clear_voices();

    synth_dsp_string_t string[synth_osc_resonator_voices] = {};
    synth_osc_resonator_frame_t frame;
    float* rings = nullptr; // the work memory, one string's rings after another
    float let_go = 0.0f;    // 0 while the note sounds, gliding to 1 (fully damped) once its level is gone
    bool struck = false;    // a string has been excited since construction
};
SYNTH_DSP_FITS(synth_dsp_osc_string_resonator, synth_osc_slot_memory);

class synth_dsp_osc_modal_resonator final : public synth_dsp_osc
{
public:
    void attach_memory(void*) override {}
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

private:
    synth_dsp_modal_bank_t bank[synth_osc_resonator_voices] = {};
    synth_osc_resonator_frame_t frame;
};
SYNTH_DSP_FITS(synth_dsp_osc_modal_resonator, synth_osc_slot_memory);
