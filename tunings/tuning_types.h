// Key tuning tables: the pitch that every MIDI key plays. Plain data shared by
// the engine (which only reads it), the processor state and the tunings editor.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int tuning_key_count = 128;
constexpr int tuning_fraction_units = 16384; // fractions are 1/16384 semitone

// Key k plays MIDI pitch semitone[k] + fraction[k] / 16384 (69 = 440 Hz).
struct KeyTuningTable
{
    uint8_t semitone[tuning_key_count]; // 0..127
    int16_t fraction[tuning_key_count]; // 0..16383
};
static_assert(sizeof(KeyTuningTable) == 384);
static_assert(offsetof(KeyTuningTable, fraction) == 128);

// Standard tuning: key k plays pitch k.
constexpr KeyTuningTable tuning_identity_table()
{
    KeyTuningTable t {};
    for (int k = 0; k < tuning_key_count; ++k)
        t.semitone[k] = uint8_t(k);
    return t;
}

inline bool tuning_is_identity(const KeyTuningTable& t)
{
    for (int k = 0; k < tuning_key_count; ++k)
        if (t.semitone[k] != k || t.fraction[k] != 0)
            return false;
    return true;
}

// The tuned pitch of a key in MIDI-note units.
inline double tuning_key_pitch(const KeyTuningTable& t, int key)
{
    return double(t.semitone[key]) + double(t.fraction[key]) / tuning_fraction_units;
}

// A tuning name: up to 16 bytes of UTF-8, NUL-padded. A 16-byte name fills
// the field with no terminator, so every reader is bounded by the field.
constexpr size_t tuning_slot_name_size = 16;
constexpr int tuning_slot_count = 8;

struct TuningSlot
{
    KeyTuningTable table;
    char name[tuning_slot_name_size];
};
static_assert(sizeof(TuningSlot) == 400);

// The length of a tuning name field's text (at most 16).
inline size_t tuning_slot_name_length(const char* name)
{
    size_t n = 0;
    while (n < tuning_slot_name_size && name[n] != '\0')
        ++n;
    return n;
}
