// The saved and undoable state of the plug-in: one plain fixed-size record,
// copied whole into and out of the undo ring. Plain C++ so that the state
// document, the undo ring and their tests need no audio processor.
#pragma once

#include "engine/engine.h"
#include "patch/bank.h"
#include "tunings/tuning_types.h"

#include <cstdint>

constexpr int processor_tempo_min = 5;
constexpr int processor_tempo_max = 500;

struct ProcessorState
{
    TuningSlot tunings[tuning_slot_count];
    metapatch_t bank[metapatch_bank_size];
    metapatch_t currentPatch;
    MidiMappingSettings midiMapping;
    uint64_t bankIndex;          // 0..199, the slot the current patch came from
    uint64_t globalTuningIndex;  // 0..7, what "Global" tuning means
    uint16_t internalClockTempo; // BPM
    uint8_t polyMode;            // synth_poly_mode_t
    uint8_t polyphony;           // 1..16
    uint8_t forceInternalClock;
    uint8_t masterVolume;        // 0..255; engine volume = masterVolume / 255
    double internalClock;        // seconds accumulated between saves; document only
    uint8_t inAdvancedView;
    uint8_t simpleMatrixIsAlternate;
};

// Fills a state with its defaults: identity tunings, the factory bank, the
// current patch a copy of slot 0, default MIDI mapping, polyphony 16, Mono,
// tempo 120, master volume 160.
void processor_state_init_defaults(ProcessorState* state);

// The allowed characters of patch, program and tuning names.
extern const char* const processor_allowed_name_characters;
