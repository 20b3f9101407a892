// The engine record: every voice, key and controller state, and the work
// memory of all module slots, in one fixed-size object made once at set-up so
// that nothing is allocated while sound is made. Owned by the audio thread.
#pragma once

#include "engine/module.h"
#include "engine/voice_state.h"
#include "tunings/tuning_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int synth_voice_count = 16;
constexpr int synth_midi_channel_count = 16;
constexpr int synth_key_count = 128;
constexpr int synth_key_stack_size = 32;
constexpr int synth_chord_size = 3;
constexpr size_t synth_midi_buffer_size = 8192;
constexpr size_t synth_sysex_max_data = 8190; // bytes after the status
constexpr uint8_t synth_no_key = 255;
constexpr uint8_t synth_no_channel = 255;
// The master volume a fresh processor plays at (of 255); the engine's
// volume is the byte over 255.
constexpr uint8_t synth_default_master_volume = 160;

enum synth_poly_mode_t : uint8_t
{
    synth_poly_mode_mono = 0,
    synth_poly_mode_poly = 1,
    synth_poly_mode_mpe = 2,
    synth_poly_mode_none = 3, // "nothing reported yet"
};

enum synth_dsp_monitor_point_t : uint32_t
{
    synth_monitor_osc1 = 0,
    synth_monitor_fx1 = 3,
    synth_monitor_main_pre_fx = 8,
    synth_monitor_aux_pre_fx = 9,
    synth_monitor_reverb = 10,
    synth_monitor_off = 11,
};

// MIDI mapping settings (kept in the processor state; the engine reads them
// through a pointer). Controller numbers 0..127, 128 = pressure, 129 = none.
constexpr uint8_t synth_cc_pressure = 128;
constexpr uint8_t synth_cc_none = 129;
struct MidiMappingSettings
{
    uint8_t exprCC[3] = {2, 11, synth_cc_none};
    uint8_t ctrlCC[4][2] = {{1, synth_cc_none}, {75, 74}, {76, synth_cc_pressure}, {12, 84}};
    uint8_t volumeCC = 7;
    uint8_t holdPedalCC = 64;
    uint8_t bendRange = 2;
    uint8_t channel = 16;     // 0..15 one channel, 16 all
    uint8_t mpeBendRange = 48;
    int32_t mpePressure = 1;  // 0 none, 1 expression, 2..5 Control A..D
    int32_t mpeSlide = 3;
};
static_assert(sizeof(MidiMappingSettings) == 24);

// Controller values last received on one MIDI channel.
struct synth_midi_channel_t
{
    float expression;
    float bend;     // -1..1
    float ctrl[4];  // Control A..D
};
static_assert(sizeof(synth_midi_channel_t) == 24);

// A voice slot's key state, handed to its voice every block.
struct synth_voice_note_t
{
    uint8_t* keys;            // key stack, press order
    uint8_t* key_velocities;
    uint8_t key_count;
    uint8_t* arp_keys;        // keys the arpeggiator plays, press order
    uint8_t* arp_velocities;
    uint8_t arp_count;
    uint8_t* chord_keys;      // up to three keys feeding the chord sources
    uint8_t* chord_velocities; // 0 marks a released chord note
    uint8_t chord_count;
    float ctrl[4];
    float expression;
    float bend;
    float bend_semitones;     // filled by the audio callback in its per-block copy
    float velocity;           // last note-on velocity / 127
    float reserved;
    uint32_t note_time;
    uint32_t tick;            // filled by the audio callback in its per-block copy
    uint8_t key;              // the sounding key
    uint8_t clock_changed;
    uint8_t held;             // hold pedal state when the slot was last touched
    uint8_t expression_received;
    uint8_t retrigger;        // seen by the renderer in exactly one block
};

struct synth_voice_slot_t
{
    synth_voice_note_t* note;
    uint8_t stale_expression_mode;       // 3: an expression older than 1000 ms is dropped at note-on
    uint32_t key_on_time[synth_key_count];
    // Held keys are flagged apart from their press time, which may be 0.
    uint8_t key_held[synth_key_count];
    uint8_t held_by_pedal[synth_key_count];
    uint32_t last_expression_time;
};

// The displayed voice's head, copied for the editor.
struct synth_voice_feedback_t
{
    int16_t modulated_offset[synth_value_slot_count];  // body offset of each modulated byte, -1 for none
    uint8_t modulated_value[synth_value_slot_count];
    float* mapping_feedback;   // displayed voice only
    float* activity_feedback;  // displayed voice only
    float sources[synth_value_source_count];
    float cc_out[4];
    uint32_t trigger_times[synth_trigger_flag_count];
    uint8_t gates[synth_gate_count];
    uint32_t time;
};
static_assert(sizeof(synth_voice_feedback_t) == 440);

// Work memory of one voice, carved from the engine's pool. Each share is
// rounded up to a multiple of 64 bytes so every block stays float-aligned.
constexpr size_t synth_voice_work_share_exact = 2446662;
constexpr size_t synth_voice_work_share = (synth_voice_work_share_exact + 63) / 64 * 64;
static_assert(3 * synth_osc_work_memory + 5 * synth_fx_work_memory + 16 * synth_mod_work_memory +
                  synth_reverb_work_memory <= synth_voice_work_share);


// Where an effect slot's module stands between blocks: as built (nothing
// has run since), running, or at rest (left out) after having run.
enum synth_fx_rest_t : uint8_t
{
    synth_fx_rest_fresh = 0,
    synth_fx_rest_running = 1,
    synth_fx_rest_resting = 2,
};

struct synth_voice_t
{
    synth_voice_feedback_t head;
    alignas(64) uint8_t osc_memory[synth_osc_slots][synth_osc_slot_memory];
    alignas(64) uint8_t fx_memory[synth_fx_slots][synth_fx_slot_memory];
    alignas(64) uint8_t mod_memory[synth_mod_slots][synth_mod_slot_memory];
    synth_dsp_osc* osc[synth_osc_slots];
    synth_dsp_fx* fx[synth_fx_slots];
    synth_dsp_mod* mod[synth_mod_slots];
    uint8_t* osc_work[synth_osc_slots];
    uint8_t* fx_work[synth_fx_slots];
    uint8_t* mod_work[synth_mod_slots];
    uint8_t* reverb_work;
    uint8_t osc_kind[synth_osc_slots];
    uint8_t osc_kind_seen[synth_osc_slots];
    uint8_t fx_kind[synth_fx_slots];
    uint8_t fx_rest[synth_fx_slots]; // synth_fx_rest_t of each effect slot's module
    uint8_t mod_kind[synth_mod_slots];
    synth_voice_render_state_t render;
};

struct synth_rpn_state_t
{
    uint8_t msb;
    uint8_t lsb;
    uint8_t value;
};

struct synth_engine_t
{
    std::function<void(uint64_t program)> onProgramChange;
    std::function<void(uint64_t tuningProgram, const char* name, const uint8_t* data)> onTuningBulkDump;
    std::function<void(uint64_t tuningProgram, const uint8_t* data, uint64_t length)> onTuningNoteChange;
    std::function<void(synth_poly_mode_t mode)> onPolyModeReport;

    const KeyTuningTable* tuning;
    uint8_t poly_mode;
    float volume;
    uint32_t clock_word;             // tempo in BPM in the low 16 bits
    uint8_t sysex_device_id;
    uint64_t polyphony;
    uint8_t limiter_on;
    uint8_t last_reported_mode;

    alignas(64) uint8_t work_pool[synth_voice_count][synth_voice_work_share];
    synth_voice_t voices[synth_voice_count];
    uint8_t playing_body[961];
    uint32_t last_audible_time[synth_voice_count];
    float activity_feedback[27];
    float mapping_feedback[32];
    float activity_state[28];
    synth_voice_feedback_t feedback_copy;
    uint32_t monitor_point;
    float processor_value;   // the standalone limiter's envelope
    uint8_t voice_active[synth_voice_count];
    uint8_t voice_audible[synth_voice_count];
    uint32_t muting_voices;  // bit j: voice j is in its silent start blocks
    uint64_t displayed_voice;
    uint8_t patch_reset;
    uint8_t second_reset;
    // A patch change's rebuild spread over blocks: while rebuilding is set,
    // voices below rebuild_voice are rebuilt up to rebuild_step of voice
    // rebuild_voice, and no voice renders.
    uint8_t rebuilding;
    uint8_t rebuild_voice;
    uint8_t rebuild_step;

    uint8_t midi_buffer[synth_midi_buffer_size];
    uint64_t message_count;
    uint64_t message_length;
    uint8_t realtime_byte;

    uint8_t key_arrays[synth_voice_count][6][synth_key_stack_size];
    synth_voice_note_t notes[synth_voice_count];
    synth_midi_channel_t channels[synth_midi_channel_count];
    synth_voice_slot_t slots[synth_voice_count];
    uint8_t slot_key[synth_voice_count];
    uint8_t slot_channel[synth_voice_count];
    uint32_t slot_time[synth_voice_count];
    synth_rpn_state_t rpn;
    uint64_t slot_count;
    const MidiMappingSettings* midi_mapping;

    double previous_clock_position;
    double midi_clock_count;
    uint32_t tick_period;
    uint32_t last_clock_time;
    uint32_t previous_clock_word;
    uint8_t last_poly_mode;
    uint8_t clock_restart;
    uint8_t clock_received;
    uint8_t hold;

    // Engine block step bookkeeping.
    uint32_t last_tempo;      // the tempo the tick period was computed for
    uint8_t used_host_ticks;  // the previous block ran on host ticks
    uint32_t block_time;      // stamp of the last block
    uint64_t block_counter;
};

// The voice slots in play: the configured count, at most synth_voice_count.
inline uint64_t synth_slots_in_use(const synth_engine_t* e)
{
    return e->slot_count < synth_voice_count ? e->slot_count : synth_voice_count;
}

// Sets a value-initialised engine to its start state: lends every voice its
// work memory and points the note records into the key arrays. `mapping`
// must outlive the engine.
void synth_engine_init(synth_engine_t* engine, const MidiMappingSettings* mapping);

// The work memory of a voice's reverb and module slots.
uint8_t* synth_voice_work_block(synth_engine_t* engine, int voice, size_t offset);
