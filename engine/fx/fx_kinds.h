// Effect kind numbers: byte 0 of an effect slot, numbered as the module
// catalogue numbers its effect kinds.
#pragma once

#include <cstdint>

// The underlying type matches the single slot byte these numbers are compared with. Each value is
// written out because it is stored data: renumbering a kind would make an existing slot select
// another effect. The numbers run without gaps, which lets 1..synth_fx_kinds stand for the whole
// range.
enum synth_fx_kind_t : uint8_t
{
    synth_fx_kind_none = 0,
    synth_fx_kind_modal_resonator = 1,
    synth_fx_kind_string_resonator = 2,
    synth_fx_kind_snare_drum = 3,
    synth_fx_kind_formant_filter = 4,
    synth_fx_kind_comb_filter = 5,
    synth_fx_kind_filter_bank = 6,
    synth_fx_kind_filter_svf = 7,
    synth_fx_kind_filter_ladder = 8,
    synth_fx_kind_simple_eq = 9,
    synth_fx_kind_vca = 10,
    synth_fx_kind_tremolo = 11,
    synth_fx_kind_noise_gate = 12,
    synth_fx_kind_compressor = 13,
    synth_fx_kind_booster = 14,
    synth_fx_kind_crossfader = 15,
    synth_fx_kind_crossfader_drive = 16,
    synth_fx_kind_rotary_speaker_stereo = 17,
    synth_fx_kind_saturating_amplifier = 18,
    synth_fx_kind_drive = 19,
    synth_fx_kind_bitcrusher = 20,
    synth_fx_kind_crossfolder = 21,
    synth_fx_kind_ringmod = 22,
    synth_fx_kind_xormod = 23,
    synth_fx_kind_cmpmod = 24,
    synth_fx_kind_chorus = 25,
    synth_fx_kind_phaser = 26,
    synth_fx_kind_pitch_shifter = 27,
    synth_fx_kind_rotary_speaker = 28,
    synth_fx_kind_fm_operator = 29,
    synth_fx_kind_delay = 30,
    synth_fx_kind_delay_sync = 31,
    synth_fx_kind_pingpong_delay = 32,
    synth_fx_kind_pingpong_delay_sync = 33,
    synth_fx_kind_reverb = 34,
    synth_fx_kind_granular_processor = 35,
};

// The number of effect kinds: kinds 1..synth_fx_kinds; 0 is an empty slot.
constexpr uint8_t synth_fx_kinds = 35;
// Ties the count to the enumerator with the highest number. A kind appended as 36 needs both a
// higher count and its own name in this check.
static_assert(synth_fx_kind_granular_processor == synth_fx_kinds);
