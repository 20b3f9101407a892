// Value texts: every parameter byte shown in the units of the sound (percent,
// semitones, milliseconds, hertz, decibels, ratios, names), and the extra
// description of a modulator used as a value source.
//
// One formatter per continuous value type, named metapatch_format_<type id>,
// reached through the type's `formatter` field. They mirror the engine's own
// scaling of the same bytes and read the engine's tables where it does.
//
// Every formatter behaves like a bounded snprintf: the text is cut to `size`
// bytes and always NUL-terminated when size > 0 (nothing is written when size
// is 0), and the result is the length of the whole text. A byte above 127
// (left by decoding an unknown code) is shown as 127 wherever 127 is an end
// value or the byte would index a table; otherwise it goes through the
// formula like any other byte.
#pragma once

#include "patch/catalogue.h"

#include <cstddef>
#include <cstdint>

// Display text of a byte of any value type: continuous types through their
// formatter (or that of `default`), choices by name ("Unknown" for a byte
// that names no choice), ranges as their number; empty otherwise.
int metapatch_value_text(char* out, size_t size, const metapatch_type_t* type, uint8_t value,
                         metapatch_param_coords_t coords, const metapatch_t* patch);

// Display text of the parameter at coords of a patch, read from its body;
// empty when the parameter does not exist.
int metapatch_param_value_text(char* out, size_t size, const metapatch_t* patch, metapatch_param_coords_t coords);

// Describes a modulator source (MOD1..MOD16) by the kind in its slot and,
// for some kinds, what it reads: "MOD3 (Simple LFO)", "Using Control A".
// Other sources leave the record untouched; an empty or unusable slot only
// clears `visible`. Callers clear the record first.
void metapatch_describe_value_source(metapatch_value_description_t* description, uint8_t value,
                                     const metapatch_type_t* type, const metapatch_t* patch);

// ---- formatters ----------------------------------------------------------
// Only euclidean_sequencer_proportion reads coords and patch (the step count
// in byte 2 of the same slot); the others use the value alone.

// The function type behind metapatch_formatter_fn.
using metapatch_formatter_sig = int(char* out, size_t size, uint8_t value, metapatch_param_coords_t coords,
                                    const metapatch_t* patch);

metapatch_formatter_sig metapatch_format_default;
metapatch_formatter_sig metapatch_format_macro;
metapatch_formatter_sig metapatch_format_volume;
metapatch_formatter_sig metapatch_format_25percent;
metapatch_formatter_sig metapatch_format_bidirectional;
metapatch_formatter_sig metapatch_format_pan;
metapatch_formatter_sig metapatch_format_pitch_semitone;
metapatch_formatter_sig metapatch_format_pitch_fine;
metapatch_formatter_sig metapatch_format_pitch_octave;
metapatch_formatter_sig metapatch_format_filter_cutoff;
metapatch_formatter_sig metapatch_format_counter_steps;
metapatch_formatter_sig metapatch_format_envelope_time;
metapatch_formatter_sig metapatch_format_delay_time;
metapatch_formatter_sig metapatch_format_chorus_time;
metapatch_formatter_sig metapatch_format_chorus_rate;
metapatch_formatter_sig metapatch_format_pitch_shifter_time;
metapatch_formatter_sig metapatch_format_glide_time;
metapatch_formatter_sig metapatch_format_gain;
metapatch_formatter_sig metapatch_format_keyfollow;
metapatch_formatter_sig metapatch_format_lfo_rate;
metapatch_formatter_sig metapatch_format_slow_lfo_period;
metapatch_formatter_sig metapatch_format_mapping_amount;
metapatch_formatter_sig metapatch_format_envelope_shape;
metapatch_formatter_sig metapatch_format_lfo_fade;
metapatch_formatter_sig metapatch_format_curve_amount;
metapatch_formatter_sig metapatch_format_vemla_wtbl_wavetable;
metapatch_formatter_sig metapatch_format_arpeggiator_offset;
metapatch_formatter_sig metapatch_format_arpeggiator_swing;
metapatch_formatter_sig metapatch_format_arpeggiator_gate;
metapatch_formatter_sig metapatch_format_va_waveform;
metapatch_formatter_sig metapatch_format_fm_operator_scale;
metapatch_formatter_sig metapatch_format_booster_amount;
metapatch_formatter_sig metapatch_format_compressor_threshold;
metapatch_formatter_sig metapatch_format_compressor_ratio;
metapatch_formatter_sig metapatch_format_compressor_knee_width;
metapatch_formatter_sig metapatch_format_compressor_makeup_gain;
metapatch_formatter_sig metapatch_format_compressor_attack_time;
metapatch_formatter_sig metapatch_format_compressor_release_time;
metapatch_formatter_sig metapatch_format_noise_gate_hysteresis;
metapatch_formatter_sig metapatch_format_noise_gate_attack_time;
metapatch_formatter_sig metapatch_format_noise_gate_hold_time;
metapatch_formatter_sig metapatch_format_noise_gate_release_time;
metapatch_formatter_sig metapatch_format_tonewheel_organ_drawbar;
metapatch_formatter_sig metapatch_format_fx_dry_wet;
metapatch_formatter_sig metapatch_format_logistic_map_r;
metapatch_formatter_sig metapatch_format_tent_map_mu;
metapatch_formatter_sig metapatch_format_chaotic_map_equation;
metapatch_formatter_sig metapatch_format_cellular_automaton_rule;
metapatch_formatter_sig metapatch_format_cellular_automaton_initial_state;
metapatch_formatter_sig metapatch_format_cellular_automaton_cell;
metapatch_formatter_sig metapatch_format_euclidean_sequencer_steps;
metapatch_formatter_sig metapatch_format_euclidean_sequencer_proportion;
metapatch_formatter_sig metapatch_format_hexadecimal_sequencer_digit;
metapatch_formatter_sig metapatch_format_bouncing_ball_initial_height;
metapatch_formatter_sig metapatch_format_bitcrusher_depth;
metapatch_formatter_sig metapatch_format_bitcrusher_reduction;
metapatch_formatter_sig metapatch_format_bus_balance;
