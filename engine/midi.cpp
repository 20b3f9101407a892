/*
 * Assembles a MIDI byte stream into whole messages and applies each one to the engine.
 * synth_midi_input keeps the partial message in the engine, so a message may span calls; once
 * complete it goes through dispatch to the channel, SysEx or clock handler. Controller values are
 * written to the channel's record and to the notes of the slots the message addresses, with slot
 * sets passed around as bit masks. Mode changes go through report, which reconfigures the voices
 * before it calls back.
 */
#include "engine/midi.h"

#include <cstring>

namespace {

constexpr uint32_t clock_timeout_ms = 1000;
constexpr float bend_scale = 0.00012208521f; // about 1/8191
// The 22 bytes before the tuning data, 128 keys of three bytes, a checksum and the closing F7: 22
// + 384 + 2 = 408.
constexpr size_t bulk_dump_min_size = 408;
constexpr size_t tuning_data_offset = 22;
constexpr size_t tuning_name_offset = 6;
constexpr size_t tuning_name_size = 16;

bool is_mpe(const synth_engine_t* e)
{
    return e->poly_mode == synth_poly_mode_mpe;
}

// Bit s of the set stands for slot s; bits from synth_voice_count up are ignored.
template <typename F> void for_each_slot(uint32_t set, F&& f)
{
    for (int s = 0; s < synth_voice_count; ++s)
        if (set & (1u << s))
            f(s);
}

// Slots in use whose sounding key is `key` (Mono: slot 0 when it holds it).
uint32_t slots_with_key(const synth_engine_t* e, uint8_t key)
{
    // key_held is tested as well as slot_key, so a key held down while another one sounds in slot
    // 0 still matches.
    if (e->poly_mode == synth_poly_mode_mono)
        return e->slots[0].key_held[key] || e->slot_key[0] == key ? 1u : 0u;
    uint32_t set = 0;
    for (uint64_t s = 0; s < synth_slots_in_use(e); ++s)
        if (e->slot_key[s] == key)
            set |= 1u << s;
    return set;
}

void set_control(synth_engine_t* e, uint32_t slots, int control, float value)
{
    for_each_slot(slots, [&](int s) { e->notes[s].ctrl[control] = value; });
}

// The time is stamped on each addressed slot, but expression_received is raised only where the
// slot has a stale_expression_mode.
void set_expression(synth_engine_t* e, uint32_t slots, float value, uint32_t time)
{
    for_each_slot(slots, [&](int s) {
        e->notes[s].expression = value;
        if (e->slots[s].stale_expression_mode != 0)
            e->notes[s].expression_received = 1;
        e->slots[s].last_expression_time = time;
    });
}

void report(synth_engine_t* e, synth_poly_mode_t mode)
{
    e->last_reported_mode = mode;
    // Modes below synth_poly_mode_none are applied; any other is only recorded and passed to the
    // callback. poly_mode must be set before the voice settings are applied, and the callback
    // comes last so that it sees the new state.
    if (mode < synth_poly_mode_none)
    {
        e->poly_mode = mode;
        synth_engine_apply_voice_settings(e);
    }
    if (e->onPolyModeReport)
        e->onPolyModeReport(mode);
}

// A pressure or slide value sent where an MPE setting routes it.
void mpe_route(synth_engine_t* e, int32_t target, uint8_t value, uint8_t channel, uint32_t time)
{
    // Target 1 is expression and 2 to 5 are controls 0 to 3, so target 3 writes ctrl[1]. Any other
    // target drops the value.
    if (target == 1)
        synth_midi_expression(e, value, time, channel);
    else if (target >= 2 && target <= 5)
    {
        const float v = float(value) / 127.0f;
        e->channels[channel].ctrl[target - 2] = v;
        set_control(e, synth_midi_addressed_slots(e, channel), target - 2, v);
    }
}

void poly_pressure(synth_engine_t* e, uint8_t channel, uint8_t key, uint8_t pressure, uint32_t time)
{
    const MidiMappingSettings& m = *e->midi_mapping;
    const float v = float(pressure) / 127.0f;
    if (is_mpe(e))
    {
        // In MPE, key pressure counts on channel 0 only, and there it reaches each slot sounding
        // the key, whatever channel that slot plays.
        if (channel != 0)
            return;
        const int32_t target = m.mpePressure;
        uint32_t slots = 0;
        for (uint64_t s = 0; s < synth_slots_in_use(e); ++s)
            if (e->slot_key[s] == key)
                slots |= 1u << s;
        if (target == 1)
            set_expression(e, slots, v, time);
        else if (target >= 2 && target <= 5)
            set_control(e, slots, target - 2, v);
        return;
    }
    // Outside MPE an expression mapping wins over a control mapping, and the first match ends the
    // search. The channel record is left alone because the pressure belongs to one key.
    const uint32_t slots = slots_with_key(e, key);
    for (uint8_t cc : m.exprCC)
        if (cc == synth_cc_pressure)
        {
            set_expression(e, slots, v, time);
            return;
        }
    for (int control = 0; control < 4; ++control)
        if (m.ctrlCC[control][0] == synth_cc_pressure || m.ctrlCC[control][1] == synth_cc_pressure)
        {
            set_control(e, slots, control, v);
            return;
        }
}

// The tests run in order of precedence and the first match consumes the message: MPE routing,
// expression, the four controls, volume, hold pedal. Channel mode messages and parameter numbers
// are reached only by controllers that no mapping claims.
void control_change(synth_engine_t* e, uint8_t channel, uint8_t cc, uint8_t value, uint32_t time)
{
    const MidiMappingSettings& m = *e->midi_mapping;
    const float v = float(value) / 127.0f;
    if (is_mpe(e) && (cc == 74 || cc == synth_cc_pressure))
    {
        mpe_route(e, cc == 74 ? m.mpeSlide : m.mpePressure, value, channel, time);
        return;
    }
    for (uint8_t expression_cc : m.exprCC)
        if (cc == expression_cc)
        {
            synth_midi_expression(e, value, time, channel);
            return;
        }
    for (int control = 0; control < 4; ++control)
        if (cc == m.ctrlCC[control][0] || cc == m.ctrlCC[control][1])
        {
            e->channels[channel].ctrl[control] = v;
            set_control(e, synth_midi_addressed_slots(e, channel), control, v);
            return;
        }
    if (cc == m.volumeCC)
    {
        // In MPE a volume controller on a channel other than 0 is consumed without effect.
        if (!is_mpe(e) || channel == 0)
            e->volume = v;
        return;
    }
    if (cc == m.holdPedalCC)
    {
        synth_midi_hold_pedal(e, value > 63, channel);
        return;
    }
    switch (cc)
    {
    case 120:
        synth_midi_all_sound_off(e, channel);
        return;
    case 121:
        synth_midi_reset_controllers(e, channel);
        return;
    case 123:
        synth_midi_all_notes_off(e, channel);
        return;
    case 126:
        // Notes are ended while the old mode is still set; report then switches it.
        synth_midi_all_notes_off(e, channel);
        report(e, synth_poly_mode_mono);
        return;
    case 127:
        synth_midi_all_notes_off(e, channel);
        report(e, synth_poly_mode_poly);
        return;
    default:
        break;
    }
    // synth_midi_rpn records the selection as a side effect, so it has to run before the channel
    // and number tests, not after them. On channel 0, controllers 101 = 0, 100 = 6 and 6 = 15 end
    // here with value 15 and turn MPE on.
    if (cc < 128 && synth_midi_rpn(&e->rpn, cc, value) && channel == 0 && e->rpn.msb == 0 && e->rpn.lsb == 6)
    {
        // The MPE Configuration Message: member channels on, or back to Poly.
        synth_midi_all_notes_off(e, 0);
        // A value of 0 leaves MPE for Poly; if the last reported mode was not MPE, that mode is
        // reported again.
        if (e->rpn.value != 0)
            report(e, synth_poly_mode_mpe);
        else
            report(e, e->last_reported_mode == synth_poly_mode_mpe ? synth_poly_mode_poly
                                                                   : synth_poly_mode_t(e->last_reported_mode));
    }
}

void pitch_bend(synth_engine_t* e, uint8_t channel, uint8_t lsb, uint8_t msb)
{
    float b = float(int(msb) * 128 + int(lsb) - 8192) * bend_scale;
    // The range is lopsided: bytes 127, 127 give 8191 steps and about 1, while 0, 0 gives -8192
    // steps, just past -1, hence the clamp. The centre is msb 64, lsb 0.
    b = b < -1.0f ? -1.0f : (b > 1.0f ? 1.0f : b);
    e->channels[channel].bend = b;
    for_each_slot(synth_midi_addressed_slots(e, channel), [&](int s) { e->notes[s].bend = b; });
}

void dispatch_channel_message(synth_engine_t* e, const uint8_t* msg, uint32_t time)
{
    const uint8_t type = msg[0] & 0xF0, channel = msg[0] & 0x0F;
    // A filter of 16 or more lets every channel through. MPE bypasses the filter because its notes
    // are spread over channels.
    const uint8_t filter = e->midi_mapping->channel;
    if (!is_mpe(e) && filter < 16 && channel != filter)
        return;
    switch (type)
    {
    case 0x80:
        synth_midi_note_off(e, msg[1], channel);
        break;
    case 0x90:
        // A note-on with velocity 0 is a note-off, which lets senders use running status for both.
        if (msg[2] > 0)
            synth_midi_note_on(e, msg[1], msg[2], channel, time);
        else
            synth_midi_note_off(e, msg[1], channel);
        break;
    case 0xA0:
        poly_pressure(e, channel, msg[1], msg[2], time);
        break;
    case 0xB0:
        control_change(e, channel, msg[1], msg[2], time);
        break;
    case 0xC0:
        if (!(is_mpe(e) && channel != 0) && e->onProgramChange)
            e->onProgramChange(msg[1]);
        break;
    case 0xD0:
        // Channel pressure is handled as a controller with its own number, so it can be mapped
        // like one.
        control_change(e, channel, synth_cc_pressure, msg[1], time);
        break;
    case 0xE0:
        pitch_bend(e, channel, msg[1], msg[2]);
        break;
    default:
        break;
    }
}

void timing_clock(synth_engine_t* e, uint32_t time)
{
    // A gap of more than 1000 ms restarts the count, as does a pending clock_restart. After a
    // start message the next three clocks therefore give 0, 1 and 2.
    if (time - e->last_clock_time <= clock_timeout_ms)
    {
        e->midi_clock_count = e->clock_restart ? 0.0 : e->midi_clock_count + 1.0;
        e->clock_restart = 0;
    }
    else
    {
        e->midi_clock_count = 0.0;
        e->clock_restart = 0;
    }
    e->last_clock_time = time;
    e->clock_received = 1;
}

void dispatch_sysex(synth_engine_t* e, const uint8_t* msg, size_t m)
{
    // Device id 127 addresses every device, and an engine id of 127 accepts every id.
    const bool for_us = msg[2] == 127 || e->sysex_device_id == 127 || msg[2] == e->sysex_device_id;
    // Only universal SysEx (7E or 7F) with sub-id 8, MIDI tuning, goes on.
    if (m < 6 || (msg[1] != 0x7E && msg[1] != 0x7F) || !for_us || msg[3] != 8)
        return;
    if (msg[4] == 1 && msg[1] == 0x7E && m >= bulk_dump_min_size)
    {
        // One byte longer than the name field and zeroed, so the name is terminated even when all
        // 16 characters are used.
        char name[tuning_name_size + 1] = {};
        for (size_t i = 0; i < tuning_name_size && msg[tuning_name_offset + i] != 0; ++i)
            name[i] = char(msg[tuning_name_offset + i]);
        if (e->onTuningBulkDump)
            e->onTuningBulkDump(msg[5], name, msg + tuning_data_offset);
    }
    else if (msg[4] == 2 && msg[1] == 0x7F && m > 6)
    {
        // The data starts at the change count, and m - 7 leaves out the six header bytes and the
        // closing F7. A message with one key change has 12 bytes and passes 5.
        if (e->onTuningNoteChange)
            e->onTuningNoteChange(msg[5], msg + 6, m - 7);
    }
}

void dispatch(synth_engine_t* e, const uint8_t* msg, size_t size, uint32_t time)
{
    const uint8_t status = msg[0];
    if (status < 0xF0)
    {
        dispatch_channel_message(e, msg, time);
        return;
    }
    switch (status)
    {
    case 0xF0:
        dispatch_sysex(e, msg, size);
        break;
    case 0xF8:
        timing_clock(e, time);
        break;
    case 0xFA:
    case 0xFB:
    case 0xFC:
        // Start, continue and stop only set the flag; the next timing clock consumes it.
        e->clock_restart = 1;
        break;
    default:
        break;
    }
}

} // namespace

uint64_t synth_midi_message_length(uint8_t status)
{
    switch (status & 0xF0)
    {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        break;
    }
    switch (status)
    {
    case 0xF2:
        return 3;
    case 0xF1:
    case 0xF3:
        return 2;
    // Zero means open-ended: such a message is never completed by its byte count.
    case 0xF0:
    case 0xF7:
        return 0;
    default:
        return 1;
    }
}

uint32_t synth_midi_addressed_slots(const synth_engine_t* e, uint8_t channel)
{
    if (e->poly_mode == synth_poly_mode_mono)
        return 1u;
    uint32_t set = 0;
    for (uint64_t s = 0; s < synth_slots_in_use(e); ++s)
        if (e->poly_mode != synth_poly_mode_mpe || e->slot_channel[s] == channel)
            set |= 1u << s;
    return set;
}

void synth_midi_expression(synth_engine_t* e, uint8_t value, uint32_t time, uint8_t channel)
{
    channel &= 0x0F;
    const float v = float(value & 0x7F) / 127.0f;
    e->channels[channel].expression = v;
    set_expression(e, synth_midi_addressed_slots(e, channel), v, time);
}

bool synth_midi_rpn(synth_rpn_state_t* rpn, uint8_t controller, uint8_t value)
{
    switch (controller)
    {
    case 101:
        rpn->msb = value;
        // 255 marks the value as not yet entered, so data from the previous parameter cannot pass
        // for data of the new one.
        rpn->value = 255;
        return false;
    case 100:
        rpn->lsb = value;
        rpn->value = 255;
        return false;
    case 6:
        // Stored even when the result is false; callers must check the result before using it.
        rpn->value = value;
        return rpn->msb < 128 && rpn->lsb < 128 && !(rpn->msb == 127 && rpn->lsb == 127);
    default:
        return false;
    }
}

void synth_midi_input(synth_engine_t* e, const uint8_t* bytes, uint64_t count, uint32_t time)
{
    uint8_t* buffer = e->midi_buffer;
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint8_t b = bytes[i];
        // Real-time bytes may arrive inside any other message, SysEx included. They are dispatched
        // from their own byte so that the partial message in the buffer stays intact.
        if (b >= 0xF8)
        {
            e->realtime_byte = b;
            dispatch(e, &e->realtime_byte, 1, time);
            continue;
        }
        if (b == 0xF7 && e->message_count > 0 && buffer[0] == 0xF0)
        {
            // Data can fill the buffer up to synth_sysex_max_data + 1 bytes, and this F7 takes one
            // more, so the buffer needs synth_sysex_max_data + 2.
            buffer[e->message_count++] = b;
            dispatch(e, buffer, size_t(e->message_count), time);
            e->message_count = 0;
            continue;
        }
        // Any other status byte abandons an unfinished message and starts a new one.
        if (b >= 0x80)
        {
            buffer[0] = b;
            e->message_count = 1;
            e->message_length = synth_midi_message_length(b);
            if (e->message_length == 1)
                dispatch(e, buffer, 1, time);
            continue;
        }
        // Data with no status before it is dropped, and so is SysEx data beyond the limit; the
        // shortened SysEx is still dispatched at its F7.
        if (e->message_count == 0 || e->message_count > synth_sysex_max_data)
            continue;
        if (e->message_length > 0 && e->message_count >= e->message_length)
        {
            if (buffer[0] >= 0xF0)
                continue; // running status applies to channel messages only
            // Running status: the status byte stays in buffer[0] and new data follows it. 90 3C 64
            // 40 64 thus yields two note-ons, keys 3C and 40.
            e->message_count = 1;
        }
        buffer[e->message_count++] = b;
        // message_count is left at the full length, which is how the next data byte recognises
        // running status.
        if (e->message_length > 0 && e->message_count == e->message_length)
            dispatch(e, buffer, size_t(e->message_length), time);
    }
}
