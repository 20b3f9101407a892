/*
 * Brings an engine record to its start state and divides each voice's row of the work pool among
 * its slots. The offsets run oscillators, effects, modulators, then reverb, and the set-up loop
 * turns them into pointers kept in each voice. Those pointers lead back into the record itself, so
 * a copied or moved engine would still point at the old one.
 */
#include "engine/engine.h"

#include "engine/voice.h"

#include <cstring>

namespace {

constexpr size_t fx_work_offset = synth_osc_slots * synth_osc_work_memory;
constexpr size_t mod_work_offset = fx_work_offset + synth_fx_slots * synth_fx_work_memory;
constexpr size_t reverb_work_offset = mod_work_offset + synth_mod_slots * synth_mod_work_memory;

} // namespace

uint8_t* synth_voice_work_block(synth_engine_t* engine, int voice, size_t offset)
{
    return engine->work_pool[voice] + offset;
}

// Fields not written here, such as held-key flags and key counts, rely on the zeros of
// value-initialisation; a second call on a used engine would leave them as they were.
void synth_engine_init(synth_engine_t* e, const MidiMappingSettings* mapping)
{
    e->monitor_point = synth_monitor_off;
    e->patch_reset = 1;
    e->second_reset = 1; // the first block builds every voice's modules
    e->volume = 1.0f;
    e->clock_word = 120;
    e->sysex_device_id = 127;
    e->polyphony = synth_voice_count;
    e->slot_count = synth_voice_count;
    e->last_reported_mode = synth_poly_mode_none;
    e->last_poly_mode = synth_poly_mode_none;
    e->processor_value = 0.5f;
    e->previous_clock_position = -1.0;
    e->tick_period = 208333; // 120 BPM
    // 255 lies outside the 0..127 range of MIDI data bytes, so it cannot be mistaken for a
    // received one.
    e->rpn = {255, 255, 255};
    e->midi_mapping = mapping;
    std::memset(e->slot_key, synth_no_key, sizeof e->slot_key);
    std::memset(e->slot_channel, synth_no_channel, sizeof e->slot_channel);
    // Filling by bytes gives each 32-bit stamp 0xFFFFFFFF.
    std::memset(e->slot_time, 0xFF, sizeof e->slot_time);
    // Until the first block renders, the feedback names no modulated byte
    // (offset 0 would claim the patch volume is modulated).
    for (auto& offset : e->feedback_copy.modulated_offset)
        offset = -1;

    for (int v = 0; v < synth_voice_count; ++v)
    {
        synth_voice_note_t& n = e->notes[v];
        n.keys = e->key_arrays[v][0];
        n.key_velocities = e->key_arrays[v][1];
        n.arp_keys = e->key_arrays[v][2];
        n.arp_velocities = e->key_arrays[v][3];
        n.chord_keys = e->key_arrays[v][4];
        n.chord_velocities = e->key_arrays[v][5];
        n.key = 64;
        e->slots[v].note = &n;
        e->slots[v].stale_expression_mode = 3;

        synth_voice_t& voice = e->voices[v];
        for (int i = 0; i < synth_osc_slots; ++i)
            voice.osc_work[i] = synth_voice_work_block(e, v, i * synth_osc_work_memory);
        for (int i = 0; i < synth_fx_slots; ++i)
            voice.fx_work[i] = synth_voice_work_block(e, v, fx_work_offset + i * synth_fx_work_memory);
        for (int i = 0; i < synth_mod_slots; ++i)
            voice.mod_work[i] = synth_voice_work_block(e, v, mod_work_offset + i * synth_mod_work_memory);
        voice.reverb_work = synth_voice_work_block(e, v, reverb_work_offset);
        synth_voice_init(&voice);
    }
    // With 16 voices this is 0xFFFF; the 64-bit shift would stay defined even for 32.
    e->muting_voices = uint32_t((uint64_t(1) << synth_voice_count) - 1); // every voice starts muted
    e->voice_active[0] = 1;
}
