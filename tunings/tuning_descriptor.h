// Requests for a tuning slot's key table: the ways the editor fills a slot
// (presets, a reference frequency, imported files) all describe the wanted
// tuning as a descriptor, and one function turns it into the 128 key pitches.
#pragma once

#include "tunings/tuning_types.h"

#include <cstdint>

enum tuning_kind_t : uint8_t
{
    tuning_kind_identity = 0,        // standard tuning
    tuning_kind_edo12_reference = 1, // twelve equal steps from a reference frequency
    tuning_kind_key_table = 3,       // a full key table, copied unchanged
    tuning_kind_scale = 4,           // a scale of up to 47 tones around a middle note
    tuning_kind_edo = 5,             // N equal steps per octave
};

// One tone of a scale, above degree 0: a ratio, or a pitch in 1/16384 semitone.
struct ScaleTone
{
    union
    {
        struct
        {
            uint16_t numerator;
            uint16_t denominator;
        };
        int32_t steps;
    };
    uint8_t isRatio;
};

constexpr int tuning_scale_max_tones = 47;

struct TuningDescriptor
{
    union
    {
        KeyTuningTable table; // tuning_kind_key_table
        struct
        {
            ScaleTone tones[tuning_scale_max_tones]; // degree 1 upwards; the last is the period
            uint32_t toneCount;                      // 1..47
        };                                           // tuning_kind_scale
        uint32_t divisions;                          // tuning_kind_edo, 1 or more
    };
    uint32_t referenceFrequency = 440000; // millihertz of the reference key
    uint8_t referenceNote = 69;           // the key that sounds at the reference frequency
    uint8_t middleNote = 60;              // the key of scale degree 0
    uint8_t kind = tuning_kind_identity;

    TuningDescriptor() : table(tuning_identity_table()) {}
};

// The key table a descriptor asks for. Unknown kinds give standard tuning; a
// scale or division count out of range (0, or more tones than the array
// holds) and a non-positive reference frequency give standard tuning as well,
// so no request can produce a NaN pitch.
KeyTuningTable tuning_compute_table(const TuningDescriptor& descriptor);

// One table entry from a pitch in MIDI-note units, held to lo..127.
void tuning_split_pitch(float pitch, float lo, uint8_t& semitone, int16_t& fraction);
