/*
 * Turns key, pedal and panic messages into changes to the voice slots and the notes they play. A
 * note-on picks a slot, adds the key to its key stack, arpeggio and chord lists, and stamps the
 * slot with the time. Releases go through synth_voice_slot_release_key, after which settle_slot
 * decides whether the slot is free. The engine's slot_key, slot_channel and slot_time say who owns
 * a slot, while each slot's key_held and held_by_pedal say which keys are down; the two sides must
 * change together. A new polyphony or mode clears both.
 */
#include "engine/midi.h"

#include <algorithm>
#include <cstring>

namespace {

// Compared with differences of the note time, which is therefore in milliseconds.
constexpr uint32_t stale_expression_ms = 1000;

bool mono(const synth_engine_t* e)
{
    return e->poly_mode == synth_poly_mode_mono;
}

// The panic messages reach slot 0 in Mono and every slot otherwise, so no
// slot beyond a reduced polyphony keeps a stuck key.
int panic_slot_count(const synth_engine_t* e)
{
    return mono(e) ? 1 : synth_voice_count;
}

// In MPE mode these messages count only when they come on channel 0; in the other modes the
// channel does not matter.
bool ignored_in_mpe(const synth_engine_t* e, uint8_t channel)
{
    return e->poly_mode == synth_poly_mode_mpe && channel != 0;
}

// Prefers a free slot whose voice is silent, then the free slot used longest ago, which may still
// be sounding, and last steals the oldest slot with a key. With all slots taken at times 30, 10
// and 20, slot 1 is stolen. On equal times the lowest index wins.
int choose_slot(const synth_engine_t* e)
{
    if (mono(e))
        return 0;
    const int n = int(synth_slots_in_use(e));
    for (int s = 0; s < n; ++s)
        if (e->slot_key[s] == synth_no_key && !e->voice_active[s] && !e->voice_audible[s])
            return s;
    int best = -1;
    for (int s = 0; s < n; ++s)
        if (e->slot_key[s] == synth_no_key && (best < 0 || e->slot_time[s] < e->slot_time[best]))
            best = s;
    if (best >= 0)
        return best;
    best = 0;
    for (int s = 1; s < n; ++s)
        if (e->slot_time[s] < e->slot_time[best])
            best = s;
    return best;
}

// Closes the gap so the press order survives: removing index 0 from 60, 64, 67 leaves 64, 67 and a
// zeroed last entry. The index must lie below count, which also keeps count from wrapping below
// zero.
void remove_at(uint8_t* keys, uint8_t* velocities, uint8_t& count, int index)
{
    for (int i = index; i + 1 < count; ++i)
    {
        keys[i] = keys[i + 1];
        velocities[i] = velocities[i + 1];
    }
    --count;
    keys[count] = 0;
    velocities[count] = 0;
}

// Looks at keys only. In the chord list a match may be a released entry, so callers there check
// its velocity too.
int find_key(const uint8_t* keys, uint8_t count, uint8_t key)
{
    for (int i = 0; i < count; ++i)
        if (keys[i] == key)
            return i;
    return -1;
}

// The key arrays keep their old bytes, which the zero counts put out of reach. The pedal flag
// n.held is left for the caller to handle.
void clear_keys(synth_voice_slot_t& slot)
{
    synth_voice_note_t& n = *slot.note;
    n.key_count = n.arp_count = n.chord_count = 0;
    std::memset(n.key_velocities, 0, synth_key_stack_size);
    std::memset(n.arp_velocities, 0, synth_key_stack_size);
    std::memset(n.chord_velocities, 0, synth_chord_size);
    std::memset(slot.key_on_time, 0, sizeof slot.key_on_time);
    std::memset(slot.key_held, 0, sizeof slot.key_held);
    std::memset(slot.held_by_pedal, 0, sizeof slot.held_by_pedal);
}

// Releases every key the pedal kept; true when any was released.
bool release_pedal_keys(synth_voice_slot_t& slot)
{
    // The release is forced so that it works whatever n.held says, and |= keeps calling it for
    // later keys after one has succeeded.
    bool any = false;
    for (int k = 0; k < synth_key_count; ++k)
        if (slot.held_by_pedal[k])
            any |= synth_voice_slot_release_key(&slot, uint8_t(k), true);
    return any;
}

// Gives up ownership only. voice_active and slot_time stay, so choose_slot can still tell a
// sounding free slot from a silent one.
void free_slot(synth_engine_t* e, int s)
{
    e->slot_key[s] = synth_no_key;
    e->slot_channel[s] = synth_no_channel;
}

// After keys left a slot: a slot that still holds keys keeps its sounding key
// as its slot key, so the note-off of that key finds it (a pedal release may
// free the stolen key of a slot whose new key is still down); an empty slot
// is free.
void settle_slot(synth_engine_t* e, int s)
{
    const synth_voice_note_t& n = e->notes[s];
    if (n.key_count == 0)
        free_slot(e, s);
    else
        e->slot_key[s] = e->slots[s].key_held[n.key] ? n.key : n.keys[n.key_count - 1];
}

} // namespace

// Returns true only when a held key really left the slot, which tells callers to run settle_slot.
// With the pedal down and no force, the key is just marked: it stays in key_held and in the stack
// until the pedal lifts. The arpeggio list is not touched here.
bool synth_voice_slot_release_key(synth_voice_slot_t* slot, uint8_t key, bool force)
{
    synth_voice_note_t& n = *slot->note;
    key &= 0x7F;
    if (n.held && !force)
    {
        slot->held_by_pedal[key] = 1;
        return false;
    }
    if (!slot->key_held[key])
        return false;
    slot->key_held[key] = 0;
    slot->key_on_time[key] = 0;
    slot->held_by_pedal[key] = 0;

    // The note falls back to the most recently pressed key still held.
    int latest = -1;
    // With 60 pressed at 100, 64 at 200 and 67 at 300, releasing 67 makes 64 the note. When no key
    // is left, n.key keeps its last value.
    for (int k = 0; k < synth_key_count; ++k)
        if (slot->key_held[k] && (latest < 0 || slot->key_on_time[k] > slot->key_on_time[latest]))
            latest = k;
    if (latest >= 0)
        n.key = uint8_t(latest);

    const int index = find_key(n.keys, n.key_count, key);
    if (index >= 0)
        remove_at(n.keys, n.key_velocities, n.key_count, index);
    // The entry stays in place with velocity 0, which marks it as free, so the other chord notes
    // keep their positions.
    const int chord = find_key(n.chord_keys, n.chord_count, key);
    if (chord >= 0 && n.chord_velocities[chord] != 0)
        n.chord_velocities[chord] = 0;
    return true;
}

void synth_midi_note_on(synth_engine_t* e, uint8_t key, uint8_t velocity, uint8_t channel, uint32_t now)
{
    // choose_slot returns 0 even when no slot is in use, so this test has to come first.
    if (synth_slots_in_use(e) == 0)
        return;
    key &= 0x7F;
    velocity &= 0x7F;
    channel &= 0x0F;
    const int s = choose_slot(e);
    synth_voice_slot_t& slot = e->slots[s];
    synth_voice_note_t& n = *slot.note;
    // Kept for the end of the function, where the key this slot played before is released.
    const uint8_t previous = e->slot_key[s];
    const bool stack_was_empty = n.key_count == 0;
    e->slot_key[s] = key;

    const synth_midi_channel_t& c = e->channels[channel];
    // The note starts from the last controller values of its channel, not from those of the slot's
    // former note.
    n.expression = c.expression;
    n.bend = c.bend;
    std::memcpy(n.ctrl, c.ctrl, sizeof n.ctrl);

    // Must be current before the unforced release at the end, which reads it to decide whether the
    // old key stays under the pedal.
    n.held = e->hold;
    if (!mono(e))
        n.retrigger = 1;
    // A repeated key leaves first, so the stack never gets it twice, and it retriggers even in
    // Mono.
    if (slot.key_held[key])
    {
        synth_voice_slot_release_key(&slot, key, true);
        n.retrigger = 1;
    }
    // Each pass shortens the stack by one: it releases the oldest held key, or drops the first
    // entry if no key in the stack is marked held.
    while (n.key_count >= synth_key_stack_size)
    {
        int oldest = -1;
        for (int i = 0; i < n.key_count; ++i)
        {
            const uint8_t k = n.keys[i];
            if (slot.key_held[k] && (oldest < 0 || slot.key_on_time[k] < slot.key_on_time[oldest]))
                oldest = k;
        }
        if (oldest < 0 || !synth_voice_slot_release_key(&slot, uint8_t(oldest), true))
            remove_at(n.keys, n.key_velocities, n.key_count, 0); // always make room
    }
    n.keys[n.key_count] = key;
    n.key_velocities[n.key_count] = velocity;
    ++n.key_count;

    // Overrides the channel value taken above. With the last expression at 500 and a note at 1600,
    // 1100 ms have passed and the note starts from 0.
    if (n.expression_received && now - slot.last_expression_time > stale_expression_ms)
    {
        n.expression = 0.0f;
        n.expression_received = 0;
    }

    n.key = key;
    n.velocity = float(velocity) / 127.0f;
    n.note_time = now;
    // Set after the releases above, because releasing this same key would zero its time and held
    // mark again.
    slot.key_on_time[key] = now;
    slot.key_held[key] = 1;
    slot.held_by_pedal[key] = 0;

    // The first key on an empty stack starts a new arpeggio list. While other keys are down, a key
    // already listed is taken out by pressing it again, and a new one is appended; a full list
    // ignores it.
    if (stack_was_empty)
    {
        n.arp_count = 0;
        n.arp_keys[n.arp_count] = key;
        n.arp_velocities[n.arp_count] = velocity;
        ++n.arp_count;
    }
    else
    {
        const int index = find_key(n.arp_keys, n.arp_count, key);
        if (index >= 0)
            remove_at(n.arp_keys, n.arp_velocities, n.arp_count, index);
        else if (n.arp_count < synth_key_stack_size)
        {
            n.arp_keys[n.arp_count] = key;
            n.arp_velocities[n.arp_count] = velocity;
            ++n.arp_count;
        }
    }

    const int chord = find_key(n.chord_keys, n.chord_count, key);
    if (chord >= 0 && n.chord_velocities[chord] != 0)
        n.chord_velocities[chord] = velocity;
    else
    {
        // The first released entry is reused before the chord grows: if 64 was released from 60,
        // 64, 67, a new 72 takes its place in the middle. A chord with all synth_chord_size
        // entries sounding does not take the key.
        int free_entry = -1;
        for (int i = 0; i < n.chord_count; ++i)
            if (n.chord_velocities[i] == 0)
            {
                free_entry = i;
                break;
            }
        if (free_entry >= 0)
        {
            n.chord_keys[free_entry] = key;
            n.chord_velocities[free_entry] = velocity;
        }
        else if (n.chord_count < synth_chord_size)
        {
            n.chord_keys[n.chord_count] = key;
            n.chord_velocities[n.chord_count] = velocity;
            ++n.chord_count;
        }
    }

    e->voice_active[s] = 1;
    e->slot_time[s] = now;
    e->slot_channel[s] = channel;
    e->displayed_voice = uint64_t(s);

    // Runs last so that the new key is already held and the fallback in the release can land on
    // it. Under the pedal the old key is only marked and stays in the stack.
    if (!mono(e) && previous != synth_no_key && previous != key)
        synth_voice_slot_release_key(&slot, previous, false);
}

void synth_midi_note_off(synth_engine_t* e, uint8_t key, uint8_t channel)
{
    if (synth_slots_in_use(e) == 0)
        return;
    key &= 0x7F;
    if (mono(e))
    {
        // Refreshed before the release, which reads this flag instead of the engine's.
        e->notes[0].held = e->hold;
        if (synth_voice_slot_release_key(&e->slots[0], key, false))
            settle_slot(e, 0);
        return;
    }
    const int n = int(synth_slots_in_use(e));
    // Does not stop at the first match, so each slot playing the key lets go. In MPE mode the
    // channel must match as well, since two channels can play the same key.
    for (int s = 0; s < n; ++s)
    {
        e->notes[s].held = e->hold;
        if (e->slot_key[s] != key)
            continue;
        if (e->poly_mode == synth_poly_mode_mpe && e->slot_channel[s] != channel)
            continue;
        if (synth_voice_slot_release_key(&e->slots[s], key, false))
            settle_slot(e, s);
    }
    // The display moves to the most recently started slot that still owns a key, else to the first
    // free silent one, else it stays where it is.
    int shown = -1;
    for (int s = 0; s < n; ++s)
        if (e->slot_key[s] != synth_no_key && (shown < 0 || e->slot_time[s] > e->slot_time[shown]))
            shown = s;
    for (int s = 0; shown < 0 && s < n; ++s)
        if (e->slot_key[s] == synth_no_key && !e->voice_active[s] && !e->voice_audible[s])
            shown = s;
    if (shown >= 0)
        e->displayed_voice = uint64_t(shown);
}

void synth_midi_hold_pedal(synth_engine_t* e, bool on, uint8_t channel)
{
    if (ignored_in_mpe(e, channel))
        return;
    e->hold = on ? 1 : 0;
    // In Mono only slot 0 takes notes, so only its flag has to follow the pedal.
    const int n = mono(e) ? 1 : int(synth_slots_in_use(e));
    for (int s = 0; s < n; ++s)
    {
        e->notes[s].held = e->hold;
        if (!on && release_pedal_keys(e->slots[s]))
            settle_slot(e, s);
    }
}

void synth_midi_reset_controllers(synth_engine_t* e, uint8_t channel)
{
    if (ignored_in_mpe(e, channel))
        return;
    std::memset(e->channels, 0, sizeof e->channels);
    for (int s = 0; s < panic_slot_count(e); ++s)
    {
        synth_voice_note_t& n = e->notes[s];
        n.held = 0;
        std::memset(n.ctrl, 0, sizeof n.ctrl);
        n.bend = 0.0f;
        // Only keys marked by the pedal go; a key still down keeps its slot.
        if (release_pedal_keys(e->slots[s]))
            settle_slot(e, s);
    }
}

// A slot with the pedal down is passed over and keeps its keys.
void synth_midi_all_notes_off(synth_engine_t* e, uint8_t channel)
{
    if (ignored_in_mpe(e, channel))
        return;
    for (int s = 0; s < panic_slot_count(e); ++s)
        if (!e->notes[s].held)
        {
            clear_keys(e->slots[s]);
            free_slot(e, s); // no later note-off could reach its key
        }
}

// Here the pedal protects nothing: its flag is lowered and the keys go in each slot addressed.
void synth_midi_all_sound_off(synth_engine_t* e, uint8_t channel)
{
    if (ignored_in_mpe(e, channel))
        return;
    for (int s = 0; s < panic_slot_count(e); ++s)
    {
        e->notes[s].held = 0;
        clear_keys(e->slots[s]);
        free_slot(e, s);
    }
    // Without this the next note-on would copy the old pedal state back into its slot.
    e->hold = 0;
}

// When complete is false, slots under the pedal keep their keys and pedal flag, but ownership is
// wiped for every slot either way.
void synth_engine_clear_key_state(synth_engine_t* e, bool complete)
{
    for (int s = 0; s < synth_voice_count; ++s)
    {
        if (complete)
            e->notes[s].held = 0;
        if (complete || !e->notes[s].held)
            clear_keys(e->slots[s]);
    }
    std::memset(e->slot_key, synth_no_key, sizeof e->slot_key);
    std::memset(e->slot_channel, synth_no_channel, sizeof e->slot_channel);
    // Leaves all slots with equal times, so the next choices between them fall to the lowest
    // index.
    std::memset(e->slot_time, 0xFF, sizeof e->slot_time);
    e->displayed_voice = 0;
}

void synth_engine_apply_voice_settings(synth_engine_t* e)
{
    // A polyphony of 0 counts as 1. The clamped value goes to slot_count, while e->polyphony keeps
    // what was asked for.
    const uint64_t polyphony = std::clamp<uint64_t>(e->polyphony, 1, synth_voice_count);
    if (e->poly_mode > synth_poly_mode_mpe)
        e->poly_mode = synth_poly_mode_mono;
    const bool polyphony_changed = polyphony != e->slot_count;
    const bool mode_changed = e->poly_mode != e->last_poly_mode;
    // Repeated calls with the same settings end here and leave playing notes alone.
    if (!polyphony_changed && !mode_changed)
        return;
    // Keys held under the old layout could never be released under the new
    // one (a pedal-held key of a slot the new mode does not address), so
    // every key goes, pedal-held ones included.
    if (polyphony_changed)
    {
        e->slot_count = polyphony;
        e->second_reset = 1;
    }
    e->last_poly_mode = e->poly_mode;
    e->patch_reset = 1;
    e->hold = 0;
    synth_engine_clear_key_state(e, true);
    std::memset(e->channels, 0, sizeof e->channels);
}
