// The renderer's per-voice state: smoothers, gains, clock, arpeggiator,
// glide, velocity envelope and reverb. Lives inside synth_voice_t.
#pragma once

#include "engine/cores/reverb.h"
#include "engine/dsp_common.h"
#include "engine/mod/envelope_core.h"
#include "engine/period_dc.h"
#include "engine/subsonic.h"
#include "engine/module.h"
#include "patch/metapatch.h"

#include <cstdint>

struct synth_mapping_smoother_t
{
    float current;
    float amount;      // smoothing amount last seen
    uint64_t blocks;   // blocks remaining
    float step;
    float target;
};

// The values a mapping's range, curve, smoothing, amount, sidechain amount
// and scale bytes read.
struct synth_mapping_terms_t
{
    float lo, hi; // the range's bounds, 0..1
    uint8_t inverted; // max below min
    float curve, smoothing, amount, sidechain_amount, scale;
};

// What a mapping's bytes resolve to: its destination and, while none of its
// value bytes names a value slot, their values. The mapping stage keeps it
// from block to block while the bytes and the destination's kind byte stay
// the same, and makes it anew when they change.
struct synth_mapping_plan_t
{
    uint8_t bytes[metapatch_mapping_size]; // the mapping's bytes it was made from
    uint8_t made;        // 0: none yet
    uint8_t routed;      // the mapping has a destination
    uint8_t plain;       // `terms` hold the value bytes' values
    uint8_t kind;        // the destination slot's byte 0 then
    int16_t kind_offset; // that byte's place in the body; -1 when no destination was looked up
    int16_t target;      // the parameter byte's place in the body; -1 for an output
    uint8_t output;      // the output's number
    synth_mapping_terms_t terms;
    // The last result and the source values it came from; it stands while
    // they stay and the smoother has settled. Plain plans only.
    uint8_t result_made;
    float source_value, sidechain_value, result;
};

// The mapping stage's short way: while the mapping bytes stand as they did
// at the start of the block the lists were made in, and the kind bytes the
// plans looked up still hold, every plan holds and only the routed mappings
// need a visit. Claims rewrite mapping bytes within the block, so the copy is
// of the bytes before any claim.
struct synth_mapping_routes_t
{
    uint8_t bytes[synth_value_slot_count * metapatch_mapping_size];
    uint8_t valid;          // 0: visit every mapping and make the lists anew
    uint8_t routed_count;
    uint8_t routed[synth_value_slot_count];  // the routed mappings, in the stage's order
    uint8_t watched_count;
    uint8_t watched[synth_value_slot_count]; // the mappings whose plan read a kind byte
};

constexpr int synth_clock_division_count = 14;

struct synth_voice_render_state_t
{
    // Output stage.
    float osc_main_gain[synth_osc_slots];
    float osc_aux_gain[synth_osc_slots];
    float osc_monitor_gain[synth_osc_slots];
    uint8_t osc_previous_gate[synth_osc_slots];
    // The level handed to oscillators that shape their own amplitude: it
    // falls and moves between notes at the pace of the gain ramps above.
    float osc_own_level[synth_osc_slots];
    synth_dc_blocker_t osc_dc[synth_osc_slots];
    synth_subsonic_t osc_subsonic[synth_osc_slots];
    float input_main_gain, input_aux_gain;
    float send_main_gain, send_aux_gain, reverb_input_gain;
    float level_main_gain, level_aux_gain;
    float pan_main, pan_aux;
    float dry_wet_left, dry_wet_right;
    float volume_gain, fade_gain;
    synth_dc_blocker_t dc_left, dc_right;
    uint32_t fade_counter;
    envelope_core_t velocity_envelope;
    synth_dsp_reverb_t reverb;

    // Mapping stage.
    synth_mapping_smoother_t mapping[synth_value_slot_count];
    synth_mapping_plan_t mapping_plan[synth_value_slot_count];
    synth_mapping_routes_t mapping_routes;

    // Source stage: the macro bytes and morph the macro sources were last
    // computed from.
    uint8_t macro_bytes[32];
    float macro_morph;
    uint8_t macros_made;

    // Control stage.
    float pitch_sources[synth_pitch_source_count];
    uint8_t trigger_flags[synth_trigger_flag_count];
    uint32_t clock_reference;
    uint32_t last_firing[synth_clock_division_count];
    uint8_t clock_started;  // 0 until the voice's first block
    uint32_t tick;          // ticks since the clock reference (effects read it one block late)
    uint8_t raw_gate;       // keys held and a level above 0
    uint8_t key_gate;       // the gate after the expression delay
    uint32_t gate_counter;
    uint8_t arp_running, arp_gate, arp_swing_phase, arp_note, arp_velocity;
    uint64_t arp_repeat, arp_step;
    uint32_t arp_last_step;
    uint8_t current_key, previous_key, penultimate_key;
    float glide_current, glide_amount, glide_step, glide_target, glide_smoothed, glide_coefficient;
    uint64_t glide_blocks;
    uint8_t glide_started;
    float bend, bend_semitones;
    float gated_velocity;   // the velocity of the last block whose gate was on
    uint8_t gate;           // the selected note gate g

    // The DC taken off oscillator slots over their wave's period: last, so
    // its long memory keeps no two of the fields above apart.
    synth_period_dc_t osc_period_dc[synth_osc_slots];
};
