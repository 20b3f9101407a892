// The voice renderer: one voice, one 48-sample engine block, from the playing
// patch body, the voice slot's note record and the audio input.
#pragma once

#include "engine/engine.h"

// A voice whose state was just reset stays silent for its first blocks while
// its modules settle.
constexpr uint32_t synth_voice_start_mute_blocks = 16;

inline bool synth_voice_start_mute_pending(const synth_voice_t* voice)
{
    return voice->render.fade_counter < synth_voice_start_mute_blocks;
}

// Renders one block into outLeft/outRight (every sample written). The body is
// rewritten for modulated bytes during the call and is bit-identical again
// when it returns. Returns true when the voice has faded out while a program
// change is pending.
bool synth_voice_render(synth_voice_t* voice, const synth_voice_note_t* note, const float* inLeft,
                        const float* inRight, float* outLeft, float* outRight, uint8_t* body, float volume,
                        uint8_t patchReset, uint32_t time, const KeyTuningTable* tuning, float* activityState,
                        uint32_t monitorPoint);

// Puts a voice's renderer state to its start values (velocity envelope,
// reverb, key history). The engine initialiser calls it for every voice.
void synth_voice_init(synth_voice_t* voice);

// Destroys every module object of a voice, so the next block rebuilds them
// from the playing body.
void synth_voice_release_modules(synth_voice_t* voice);

// Resets a voice to its start state and destroys its modules.
void synth_voice_reset(synth_voice_t* voice);

// A voice's rebuild in steps, so the engine can spread a patch change over
// several blocks: step 0 resets the voice (synth_voice_reset), then one step
// per module slot (oscillators, effects, modulators, in slot order) creates
// that slot's module from the body, resolving replicants.
constexpr int synth_voice_rebuild_steps = 1 + synth_osc_slots + synth_fx_slots + synth_mod_slots;
void synth_voice_rebuild_step(synth_voice_t* voice, const uint8_t* body, int step);

// The most memory a step may clear: the work memory it hands a new module
// (nothing for an empty slot), the reverb's for the reset. The same for
// every voice, since it depends on the body alone.
size_t synth_voice_rebuild_step_cost(const uint8_t* body, int step);
