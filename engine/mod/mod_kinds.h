// Modulator kind numbers: byte 0 of a modulator slot, numbered as the module
// catalogue numbers its modulator kinds.
#pragma once

#include <cstdint>

// Gives each modulator kind a fixed number that fits in one byte, with 0 for an empty slot and the
// kinds running without a gap from 1 to 46. The numbers are what slot byte 0 holds, so inserting
// or renumbering an entry would make existing bytes select another kind. A new kind goes at the
// end, together with a raised synth_mod_kinds.
enum synth_mod_kind_t : uint8_t
{
    synth_mod_kind_none = 0,
    synth_mod_kind_lfo_simple = 1,
    synth_mod_kind_lfo = 2,
    synth_mod_kind_slow_lfo = 3,
    synth_mod_kind_lfo_sync = 4,
    synth_mod_kind_env_simple = 5,
    synth_mod_kind_env = 6,
    synth_mod_kind_stepsequencer = 7,
    synth_mod_kind_euclidean_sequencer = 8,
    synth_mod_kind_hexadecimal_sequencer = 9,
    synth_mod_kind_envelope_follower = 10,
    synth_mod_kind_timbre_follower = 11,
    synth_mod_kind_drum_trigger = 12,
    synth_mod_kind_xform = 13,
    synth_mod_kind_curve = 14,
    synth_mod_kind_quantize = 15,
    synth_mod_kind_polarize = 16,
    synth_mod_kind_smooth = 17,
    synth_mod_kind_accumulate = 18,
    synth_mod_kind_lut16 = 19,
    synth_mod_kind_bouncing_ball = 20,
    synth_mod_kind_bouncing_balls = 21,
    synth_mod_kind_spring_damper = 22,
    synth_mod_kind_logistic_map = 23,
    synth_mod_kind_tent_map = 24,
    synth_mod_kind_circle_map = 25,
    synth_mod_kind_chaotic_map = 26,
    synth_mod_kind_cellular_automaton = 27,
    synth_mod_kind_gate_combinator = 28,
    synth_mod_kind_trigger_combinator = 29,
    synth_mod_kind_gate2trig = 30,
    synth_mod_kind_gate_delay = 31,
    synth_mod_kind_trigger_delay = 32,
    synth_mod_kind_impulse = 33,
    // A kind like its neighbours, not the size of the list; that is synth_mod_kinds.
    synth_mod_kind_count = 34,
    synth_mod_kind_time = 35,
    synth_mod_kind_delay = 36,
    synth_mod_kind_latch = 37,
    synth_mod_kind_min = 38,
    synth_mod_kind_max = 39,
    synth_mod_kind_compare = 40,
    synth_mod_kind_clamp = 41,
    synth_mod_kind_wrap = 42,
    synth_mod_kind_fold = 43,
    synth_mod_kind_lerp = 44,
    synth_mod_kind_morph = 45,
    synth_mod_kind_calculate = 46,
};

// The number of modulator kinds: kinds 1..synth_mod_kinds; 0 is an empty slot.
constexpr uint8_t synth_mod_kinds = 46;
// Compares the count with this one entry, so it must name the new last kind when the list grows.
static_assert(synth_mod_kind_calculate == synth_mod_kinds);
