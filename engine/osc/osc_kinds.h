// Oscillator kind numbers: byte 0 of an oscillator slot, numbered as the
// module catalogue numbers its oscillator kinds.
#pragma once

#include <cstdint>

enum synth_osc_kind_t : uint8_t
{
    synth_osc_kind_none = 0,
    synth_osc_kind_bow = 1,
    synth_osc_kind_wind = 2,
    synth_osc_kind_strike = 3,
    synth_osc_kind_noise = 4,
    synth_osc_kind_vemla_nois = 5,
    synth_osc_kind_vemla_twnq = 6,
    synth_osc_kind_vemla_clkn = 7,
    synth_osc_kind_vemla_clou = 8,
    synth_osc_kind_vemla_prtc = 9,
    synth_osc_kind_vemla_qpsk = 10,
    synth_osc_kind_vemla_toy = 11,
    synth_osc_kind_modal_resonator = 12,
    synth_osc_kind_string_resonator = 13,
    synth_osc_kind_windaro = 14,
    synth_osc_kind_brass = 15,
    synth_osc_kind_vemla_pluk = 16,
    synth_osc_kind_vemla_bowd = 17,
    synth_osc_kind_vemla_blow = 18,
    synth_osc_kind_vemla_flut = 19,
    synth_osc_kind_tonewheel_organ = 20,
    synth_osc_kind_melodica = 21,
    synth_osc_kind_vemla_bell = 22,
    synth_osc_kind_vemla_drum = 23,
    synth_osc_kind_vemla_kick = 24,
    synth_osc_kind_vemla_cymb = 25,
    synth_osc_kind_vemla_snar = 26,
    synth_osc_kind_sine = 27,
    synth_osc_kind_triangle = 28,
    synth_osc_kind_square = 29,
    synth_osc_kind_sawtooth = 30,
    synth_osc_kind_va = 31,
    synth_osc_kind_vemla_sub = 32,
    synth_osc_kind_vemla_csaw = 33,
    synth_osc_kind_vemla_morph = 34,
    synth_osc_kind_vemla_sawsqr = 35,
    synth_osc_kind_vemla_fold = 36,
    synth_osc_kind_vemla_sync = 37,
    synth_osc_kind_vemla_x3 = 38,
    synth_osc_kind_vemla_sawswarm = 39,
    synth_osc_kind_vemla_sawcomb = 40,
    synth_osc_kind_vemla_buzz = 41,
    synth_osc_kind_vemla_vosm = 42,
    synth_osc_kind_vemla_vowl = 43,
    synth_osc_kind_vemla_vfof = 44,
    synth_osc_kind_vemla_harm = 45,
    synth_osc_kind_vemla_fm = 46,
    synth_osc_kind_meow = 47,
    synth_osc_kind_vemla_zpdf = 48,
    synth_osc_kind_vemla_wtbl = 49,
    synth_osc_kind_vemla_wmap = 50,
    synth_osc_kind_vemla_wlin = 51,
    synth_osc_kind_vemla_wtx4 = 52,
    synth_osc_kind_replicant = 53, // resolved by the voice renderer; no class of its own
};

// The number of oscillator kinds with a class of their own (1..synth_osc_kinds);
// the replicant comes after them.
constexpr uint8_t synth_osc_kinds = 52;
static_assert(synth_osc_kind_replicant == synth_osc_kinds + 1);

// The slot whose kind and model bytes a replicant in `slot` plays: the
// nearest earlier slot whose kind byte is not a replicant; -1 when there is
// none (slot 0, or only replicants before it).
inline int synth_osc_replicant_source(const uint8_t* kinds, int slot)
{
    for (int s = slot - 1; s >= 0; --s)
        if (kinds[s] != synth_osc_kind_replicant)
            return s;
    return -1;
}
