// MIDI input: assembles messages from the byte stream, filters channels, and
// turns them into key state, controller values, mode reports, the MIDI clock
// count and the engine's callbacks. Audio thread only; allocates nothing.
#pragma once

#include "engine/engine.h"

// The full length of a message from its status byte (0 for SysEx).
uint64_t synth_midi_message_length(uint8_t status);

// Processes bytes in order, stamped with the engine's millisecond time.
void synth_midi_input(synth_engine_t* engine, const uint8_t* bytes, uint64_t count, uint32_t time);

// Stores an expression value in a channel's record and its addressed slots.
void synth_midi_expression(synth_engine_t* engine, uint8_t value, uint32_t time, uint8_t channel);

// Registered parameter numbers: returns true when a data entry completes a
// selected parameter other than the null parameter.
bool synth_midi_rpn(synth_rpn_state_t* rpn, uint8_t controller, uint8_t value);

// Key state (voice allocation, key stacks, hold pedal, channel mode messages).
void synth_midi_note_on(synth_engine_t* engine, uint8_t key, uint8_t velocity, uint8_t channel, uint32_t time);
void synth_midi_note_off(synth_engine_t* engine, uint8_t key, uint8_t channel);
bool synth_voice_slot_release_key(synth_voice_slot_t* slot, uint8_t key, bool force);
void synth_midi_hold_pedal(synth_engine_t* engine, bool on, uint8_t channel);
void synth_midi_reset_controllers(synth_engine_t* engine, uint8_t channel);
void synth_midi_all_notes_off(synth_engine_t* engine, uint8_t channel);
void synth_midi_all_sound_off(synth_engine_t* engine, uint8_t channel);

// The voice slots a channel message addresses, as a bit set: slot 0 in Mono,
// every slot in use in Poly, the slots playing that channel in MPE.
uint32_t synth_midi_addressed_slots(const synth_engine_t* engine, uint8_t channel);

// Clears key state at a transport stop, a mode or polyphony change: every
// slot's keys (all slots when `complete`, else those the pedal does not
// hold), the slot keys, channels and times, and the displayed voice.
void synth_engine_clear_key_state(synth_engine_t* engine, bool complete);

// Applies a changed polyphony or input mode at once: every key of every slot
// is released (pedal-held ones too), the pedal and the channel records are
// cleared, and the voices fade over (a polyphony change rebuilds them). The
// engine block step calls it first; a mode report calls it, so that notes
// after the change in the same block keep their keys.
void synth_engine_apply_voice_settings(synth_engine_t* engine);
