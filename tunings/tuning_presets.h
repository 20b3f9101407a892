// The built-in tunings offered for every tuning slot, in menu order and
// grouped under their section headers.
#pragma once

#include "tunings/tuning_descriptor.h"

struct TuningPreset
{
    const char* group;  // section header
    const char* label;  // menu text
    const char* name;   // the name the slot stores
    uint8_t kind;       // tuning_kind_scale or tuning_kind_edo
    uint32_t divisions; // tuning_kind_edo
    const char* tones;  // tuning_kind_scale: "a/b" ratio tones and plain 1/16384-semitone steps, degree 1 to the period
};

constexpr int tuning_preset_count = 38;
extern const TuningPreset tuning_presets[tuning_preset_count];

// The descriptor a preset hands to the slot: 440 Hz on key 69, degree 0 on key 60.
TuningDescriptor tuning_preset_descriptor(const TuningPreset& preset);
