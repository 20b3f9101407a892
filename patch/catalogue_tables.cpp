// Generated from the catalogue source tables by a one-off transcription script;
// edit with care: ids, names, order, codes and defaults are shared with stored files.
#include "patch/catalogue.h"
#include "patch/load.h"
#include "patch/value_text.h"

#include <iterator>
#include <string_view>

namespace {

constexpr metapatch_choice_t choices_osc_type[] = {
    {"none", "None", "None", nullptr, 255, 1, 0, 0, 0, 0, 0, 0, 0},
    {"bow", "Bow", "Bow", nullptr, 0, 0, 0, 1, 0, 0, 0, 0, 30},
    {"wind", "Wind", "Wind", nullptr, 0, 0, 0, 2, 0, 0, 0, 0, 31},
    {"strike", "Strike", "Strike", nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 32},
    {"noise", "White noise", "White noise", nullptr, 1, 0, 0, 4, 0, 0, 0, 0, 23},
    {"vemla_nois", "Vemla NOIS", "Vemla NOIS", nullptr, 1, 0, 0, 5, 0, 0, 0, 0, 24},
    {"vemla_twnq", "Vemla TWNQ", "Vemla TWNQ", nullptr, 1, 0, 0, 6, 0, 0, 0, 0, 25},
    {"vemla_clkn", "Vemla CLKN", "Vemla CLKN", nullptr, 1, 0, 0, 7, 0, 0, 0, 0, 26},
    {"vemla_clou", "Vemla CLOU", "Vemla CLOU", nullptr, 1, 0, 0, 8, 0, 0, 0, 0, 27},
    {"vemla_prtc", "Vemla PRTC", "Vemla PRTC", nullptr, 1, 0, 0, 9, 0, 0, 0, 0, 28},
    {"vemla_qpsk", "Vemla QPSK", "Vemla QPSK", nullptr, 1, 0, 0, 10, 0, 0, 0, 0, 29},
    {"vemla_toy", "Vemla TOY*", "Vemla TOY*", nullptr, 1, 0, 0, 11, 0, 0, 0, 0, 36},
    {"modal_resonator", "Modal resonator", "Modal resonator", nullptr, 2, 0, 0, 12, 0, 0, 0, 0, 1},
    {"string_resonator", "String resonator", "String resonator", nullptr, 2, 0, 0, 13, 0, 0, 0, 0, 2},
    {"windaro", "Windaro", "Windaro", nullptr, 2, 0, 0, 14, 0, 0, 0, 0, 4},
    {"brass", "Brass", "Brass", nullptr, 2, 0, 0, 15, 0, 0, 0, 0, 52},
    {"vemla_pluk", "Vemla PLUK", "Vemla PLUK", nullptr, 2, 0, 0, 16, 0, 0, 0, 0, 5},
    {"vemla_bowd", "Vemla BOWD", "Vemla BOWD", nullptr, 2, 0, 0, 17, 0, 0, 0, 0, 6},
    {"vemla_blow", "Vemla BLOW", "Vemla BLOW", nullptr, 2, 0, 0, 18, 0, 0, 0, 0, 7},
    {"vemla_flut", "Vemla FLUT", "Vemla FLUT", nullptr, 2, 0, 0, 19, 0, 0, 0, 0, 8},
    {"tonewheel_organ", "Drawbar organ", "Drawbar organ", nullptr, 2, 0, 0, 20, 0, 0, 0, 0, 34},
    {"melodica", "Free Reed", "Free Reed", nullptr, 2, 0, 0, 21, 0, 0, 0, 0, 53},
    {"vemla_bell", "Vemla BELL", "Vemla BELL", nullptr, 3, 0, 0, 22, 0, 0, 0, 0, 9},
    {"vemla_drum", "Vemla DRUM", "Vemla DRUM", nullptr, 3, 0, 0, 23, 0, 0, 0, 0, 10},
    {"vemla_kick", "Vemla KICK", "Vemla KICK", nullptr, 3, 0, 0, 24, 0, 0, 0, 0, 11},
    {"vemla_cymb", "Vemla CYMB", "Vemla CYMB", nullptr, 3, 0, 0, 25, 0, 0, 0, 0, 12},
    {"vemla_snar", "Vemla SNAR", "Vemla SNAR", nullptr, 3, 0, 0, 26, 0, 0, 0, 0, 13},
    {"sine", "Sine wave", "Sine wave", nullptr, 4, 0, 0, 27, 0, 0, 0, 0, 14},
    {"triangle", "Triangle wave", "Triangle wave", nullptr, 4, 0, 0, 28, 0, 0, 0, 0, 15},
    {"square", "Square wave", "Square wave", nullptr, 4, 0, 0, 29, 0, 0, 0, 0, 16},
    {"sawtooth", "Sawtooth wave", "Sawtooth wave", nullptr, 4, 0, 0, 30, 0, 0, 0, 0, 17},
    {"va", "Virtual analog", "Virtual analog", nullptr, 4, 0, 0, 31, 0, 0, 0, 0, 33},
    {"vemla_sub", "Vemla SUB", "Vemla SUB", nullptr, 4, 0, 0, 32, 0, 0, 0, 0, 3},
    {"vemla_csaw", "Vemla CSAW", "Vemla CSAW", nullptr, 4, 0, 0, 33, 0, 0, 0, 0, 45},
    {"vemla_morph", "Vemla MORPH", "Vemla MORPH", nullptr, 4, 0, 0, 34, 0, 0, 0, 0, 46},
    {"vemla_sawsqr", "Vemla SAWSQR", "Vemla SAWSQR", nullptr, 4, 0, 0, 35, 0, 0, 0, 0, 47},
    {"vemla_fold", "Vemla FOLD", "Vemla FOLD", nullptr, 4, 0, 0, 36, 0, 0, 0, 0, 37},
    {"vemla_sync", "Vemla SYNC", "Vemla SYNC", nullptr, 4, 0, 0, 37, 0, 0, 0, 0, 38},
    {"vemla_x3", "Vemla X3", "Vemla X3", nullptr, 4, 0, 0, 38, 0, 0, 0, 0, 39},
    {"vemla_sawswarm", "Vemla SAWSWARM", "Vemla SAWSWARM", nullptr, 4, 0, 0, 39, 0, 0, 0, 0, 40},
    {"vemla_sawcomb", "Vemla SAWCOMB", "Vemla SAWCOMB", nullptr, 4, 0, 0, 40, 0, 0, 0, 0, 48},
    {"vemla_buzz", "Vemla BUZZ", "Vemla BUZZ", nullptr, 5, 0, 0, 41, 0, 0, 0, 0, 18},
    {"vemla_vosm", "Vemla VOSM", "Vemla VOSM", nullptr, 5, 0, 0, 42, 0, 0, 0, 0, 19},
    {"vemla_vowl", "Vemla VOWL", "Vemla VOWL", nullptr, 5, 0, 0, 43, 0, 0, 0, 0, 20},
    {"vemla_vfof", "Vemla VFOF", "Vemla VFOF", nullptr, 5, 0, 0, 44, 0, 0, 0, 0, 21},
    {"vemla_harm", "Vemla HARM", "Vemla HARM", nullptr, 5, 0, 0, 45, 0, 0, 0, 0, 22},
    {"vemla_fm", "Vemla FM", "Vemla FM", nullptr, 5, 0, 0, 46, 0, 0, 0, 0, 49},
    {"meow", "Saw FM", "Saw FM", nullptr, 5, 0, 0, 47, 0, 0, 0, 0, 50},
    {"vemla_zpdf", "Vemla ZPDF", "Vemla ZPDF", nullptr, 5, 0, 0, 48, 0, 0, 0, 0, 51},
    {"vemla_wtbl", "Vemla WTBL", "Vemla WTBL", nullptr, 6, 0, 0, 49, 0, 0, 0, 0, 41},
    {"vemla_wmap", "Vemla WMAP", "Vemla WMAP", nullptr, 6, 0, 0, 50, 0, 0, 0, 0, 42},
    {"vemla_wlin", "Vemla WLIN", "Vemla WLIN", nullptr, 6, 0, 0, 51, 0, 0, 0, 0, 43},
    {"vemla_wtx4", "Vemla WTx4", "Vemla WTx4", nullptr, 6, 0, 0, 52, 0, 0, 0, 0, 44},
    {"replicant", "Replicant", "Replicant", nullptr, 7, 0, 0, 53, 0, 0, 0, 0, 35},
};
constexpr metapatch_choice_group_t groups_osc_type[] = {
    {"exciter", "Exciters", nullptr, nullptr, {1, 2, 3}, 3},
    {"noise", "Noise", nullptr, nullptr, {4, 5, 6, 7, 8, 9, 10, 11}, 8},
    {"phy", "Physical modeling", nullptr, nullptr, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 10},
    {"perc", "Percussive", nullptr, nullptr, {22, 23, 24, 25, 26}, 5},
    {"analog", "Analog", nullptr, nullptr, {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, 14},
    {"digital", "Digital", nullptr, nullptr, {41, 42, 43, 44, 45, 46, 47, 48}, 8},
    {"wavetable", "Wavetable", nullptr, nullptr, {49, 50, 51, 52}, 4},
    {"other", "Paraphony", nullptr, nullptr, {53}, 1},
};
constexpr uint8_t decode_osc_type[128] = {0, 12, 13, 32, 14, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 41, 42, 43, 44, 45, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 31, 20, 53, 11, 36, 37, 38, 39, 49, 50, 51, 52, 33, 34, 35, 40, 46, 47, 48, 15, 21, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_fx_type[] = {
    {"none", "None", "None", nullptr, 255, 1, 0, 0, 0, 0, 0, 0, 0},
    {"modal_resonator", "Modal resonator", "Modal resonator", nullptr, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    {"string_resonator", "String resonator", "String resonator", nullptr, 0, 0, 0, 2, 0, 0, 0, 0, 2},
    {"snare_drum", "Snare drum", "Snare drum", nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 21},
    {"formant_filter", "Dirty formant filter", "Dirty formant filter", nullptr, 0, 0, 0, 4, 0, 0, 0, 0, 30},
    {"comb_filter", "Comb filter", "Comb filter", nullptr, 0, 0, 0, 5, 0, 0, 0, 0, 34},
    {"filter_bank", "Filter bank", "Filter bank", nullptr, 0, 0, 0, 6, 0, 0, 0, 0, 35},
    {"filter_svf", "State-variable filter", "State-variable filter", nullptr, 1, 0, 0, 7, 0, 0, 0, 0, 3},
    {"filter_ladder", "Ladder filter", "Ladder filter", nullptr, 1, 0, 0, 8, 0, 0, 0, 0, 4},
    {"simple_eq", "Simple EQ", "Simple EQ", nullptr, 1, 0, 0, 9, 0, 0, 0, 0, 5},
    {"vca", "VCA", "VCA", nullptr, 2, 0, 0, 10, 0, 0, 0, 0, 17},
    {"tremolo", "Tremolo", "Tremolo", nullptr, 2, 0, 0, 11, 0, 0, 0, 0, 26},
    {"noise_gate", "Noise gate", "Noise gate", nullptr, 2, 0, 0, 12, 0, 0, 0, 0, 29},
    {"compressor", "Compressor", "Compressor", nullptr, 2, 0, 0, 13, 0, 0, 0, 0, 28},
    {"booster", "Dynamics booster", "Dynamics booster", nullptr, 2, 0, 0, 14, 0, 0, 0, 0, 27},
    {"crossfader", "Cross-fader", "Cross-fader", nullptr, 3, 0, 0, 15, 0, 0, 0, 0, 15},
    {"crossfader_drive", "Cross-fader with drive", "Cross-fader with drive", nullptr, 3, 0, 0, 16, 0, 0, 0, 0, 16},
    {"rotary_speaker_stereo", "Rotary speaker (stereo)", "Rotary speaker (stereo)", nullptr, 3, 0, 0, 17, 0, 0, 0, 0, 24},
    {"saturating_amplifier", "Amplifier", "Amplifier", nullptr, 4, 0, 0, 18, 0, 0, 0, 0, 18},
    {"drive", "Overdrive", "Overdrive", nullptr, 4, 0, 0, 19, 0, 0, 0, 0, 19},
    {"bitcrusher", "Bitcrusher", "Bitcrusher", nullptr, 4, 0, 0, 20, 0, 0, 0, 0, 31},
    {"crossfolder", "Cross-folder", "Cross-folder", nullptr, 5, 0, 0, 21, 0, 0, 0, 0, 11},
    {"ringmod", "Ring modulator", "Ring modulator", nullptr, 5, 0, 0, 22, 0, 0, 0, 0, 12},
    {"xormod", "XOR modulator", "XOR modulator", nullptr, 5, 0, 0, 23, 0, 0, 0, 0, 13},
    {"cmpmod", "CMP modulator", "CMP modulator", nullptr, 5, 0, 0, 24, 0, 0, 0, 0, 14},
    {"chorus", "Chorus", "Chorus", nullptr, 6, 0, 0, 25, 0, 0, 0, 0, 6},
    {"phaser", "Phaser", "Phaser", nullptr, 6, 0, 0, 26, 0, 0, 0, 0, 7},
    {"pitch_shifter", "Pitch-shifter", "Pitch-shifter", nullptr, 6, 0, 0, 27, 0, 0, 0, 0, 8},
    {"rotary_speaker", "Rotary speaker", "Rotary speaker", nullptr, 6, 0, 0, 28, 0, 0, 0, 0, 25},
    {"fm_operator", "FM Operator", "FM Operator", nullptr, 6, 0, 0, 29, 0, 0, 0, 0, 23},
    {"delay", "Delay", "Delay", nullptr, 7, 0, 0, 30, 0, 0, 0, 0, 9},
    {"delay_sync", "Delay (sync)", "Delay (sync)", nullptr, 7, 0, 0, 31, 0, 0, 0, 0, 22},
    {"pingpong_delay", "Ping-pong delay", "Ping-pong delay", nullptr, 7, 0, 0, 32, 0, 0, 0, 0, 32},
    {"pingpong_delay_sync", "Ping-pong delay (sync)", "Ping-pong delay (sync)", nullptr, 7, 0, 0, 33, 0, 0, 0, 0, 33},
    {"reverb", "Reverb", "Reverb", nullptr, 7, 0, 0, 34, 0, 0, 0, 0, 10},
    {"granular_processor", "Granular processor", "Granular processor", nullptr, 7, 0, 0, 35, 0, 0, 0, 0, 20},
};
constexpr metapatch_choice_group_t groups_fx_type[] = {
    {"phy", "Physical modeling", nullptr, nullptr, {1, 2, 3, 4, 5, 6}, 6},
    {"filter", "Filter", nullptr, nullptr, {7, 8, 9}, 3},
    {"dynamics", "Dynamics", nullptr, nullptr, {10, 11, 12, 13, 14}, 5},
    {"mix", "Mix", nullptr, nullptr, {15, 16, 17}, 3},
    {"timbre", "Timbre", nullptr, nullptr, {18, 19, 20}, 3},
    {"crossmod", "Cross-modulation", nullptr, nullptr, {21, 22, 23, 24}, 4},
    {"modulation", "Modulation", nullptr, nullptr, {25, 26, 27, 28, 29}, 5},
    {"delay", "Delay", nullptr, nullptr, {30, 31, 32, 33, 34, 35}, 6},
};
constexpr uint8_t decode_fx_type[128] = {0, 1, 2, 7, 8, 9, 25, 26, 27, 30, 34, 21, 22, 23, 24, 15, 16, 10, 18, 19, 35, 3, 31, 29, 17, 28, 11, 14, 13, 12, 4, 20, 32, 33, 5, 6, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_mod_type[] = {
    {"none", "None", "None", nullptr, 255, 1, 0, 0, 0, 0, 0, 0, 0},
    {"lfo_simple", "Simple LFO", "Simple LFO", nullptr, 0, 0, 0, 1, 0, 0, 0, 0, 3},
    {"lfo", "Advanced LFO", "Advanced LFO", nullptr, 0, 0, 0, 2, 0, 0, 0, 0, 4},
    {"slow_lfo", "Slow LFO", "Slow LFO", nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 24},
    {"lfo_sync", "LFO (sync)", "LFO (sync)", nullptr, 0, 0, 0, 4, 0, 0, 0, 0, 26},
    {"env_simple", "Envelope", "Envelope", nullptr, 1, 0, 0, 5, 0, 0, 0, 0, 1},
    {"env", "DAHDSR Envelope", "DAHDSR Envelope", nullptr, 1, 0, 0, 6, 0, 0, 0, 0, 2},
    {"stepsequencer", "Step sequencer", "Step sequencer", nullptr, 2, 0, 0, 7, 0, 0, 0, 0, 27},
    {"euclidean_sequencer", "Euclidean sequencer", "Euclidean sequencer", nullptr, 2, 0, 0, 8, 0, 0, 0, 0, 41},
    {"hexadecimal_sequencer", "Hex sequencer", "Hex sequencer", nullptr, 2, 0, 0, 9, 0, 0, 0, 0, 42},
    {"envelope_follower", "Envelope follower", "Envelope follower", nullptr, 3, 0, 0, 10, 0, 0, 0, 0, 8},
    {"timbre_follower", "Timbre follower", "Timbre follower", nullptr, 3, 0, 0, 11, 0, 0, 0, 0, 28},
    {"drum_trigger", "Drum trigger", "Drum trigger", nullptr, 3, 0, 0, 12, 0, 0, 0, 0, 29},
    {"xform", "Xform", "Xform", nullptr, 4, 0, 0, 13, 0, 0, 0, 0, 5},
    {"curve", "Curve", "Curve", nullptr, 4, 0, 0, 14, 0, 0, 0, 0, 6},
    {"quantize", "Quantize", "Quantize", nullptr, 4, 0, 0, 15, 0, 0, 0, 0, 7},
    {"polarize", "Change polarity", "Change polarity", nullptr, 4, 0, 0, 16, 0, 0, 0, 0, 36},
    {"smooth", "Smooth", "Smooth", nullptr, 4, 0, 0, 17, 0, 0, 0, 0, 15},
    {"accumulate", "Accumulate", "Accumulate", nullptr, 4, 0, 0, 18, 0, 0, 0, 0, 16},
    {"lut16", "Lookup table", "Lookup table", nullptr, 4, 0, 0, 19, 0, 0, 0, 0, 46},
    {"bouncing_ball", "Bouncing ball", "Bouncing ball", nullptr, 5, 0, 0, 20, 0, 0, 0, 0, 43},
    {"bouncing_balls", "Ball impact", "Ball impact", nullptr, 5, 0, 0, 21, 0, 0, 0, 0, 44},
    {"spring_damper", "Spring-damper system", "Spring-damper system", nullptr, 5, 0, 0, 22, 0, 0, 0, 0, 45},
    {"logistic_map", "Logistic map", "Logistic map", nullptr, 6, 0, 0, 23, 0, 0, 0, 0, 35},
    {"tent_map", "Tent map", "Tent map", nullptr, 6, 0, 0, 24, 0, 0, 0, 0, 38},
    {"circle_map", "Circle map", "Circle map", nullptr, 6, 0, 0, 25, 0, 0, 0, 0, 37},
    {"chaotic_map", "Discrete chaotic map", "Discrete chaotic map", nullptr, 6, 0, 0, 26, 0, 0, 0, 0, 39},
    {"cellular_automaton", "Cellular automaton", "Cellular automaton", nullptr, 6, 0, 0, 27, 0, 0, 0, 0, 40},
    {"gate_combinator", "Gate combinator", "Gate combinator", nullptr, 7, 0, 0, 28, 0, 0, 0, 0, 30},
    {"trigger_combinator", "Trigger combinator", "Trigger combinator", nullptr, 7, 0, 0, 29, 0, 0, 0, 0, 31},
    {"gate2trig", "Gate to trigger", "Gate to trigger", nullptr, 7, 0, 0, 30, 0, 0, 0, 0, 32},
    {"gate_delay", "Gate delay", "Gate delay", nullptr, 7, 0, 0, 31, 0, 0, 0, 0, 33},
    {"trigger_delay", "Trigger delay", "Trigger delay", nullptr, 7, 0, 0, 32, 0, 0, 0, 0, 34},
    {"impulse", "Impulse", "Impulse", nullptr, 8, 0, 0, 33, 0, 0, 0, 0, 17},
    {"count", "Count", "Count", nullptr, 8, 0, 0, 34, 0, 0, 0, 0, 18},
    {"time", "Time", "Time", nullptr, 8, 0, 0, 35, 0, 0, 0, 0, 19},
    {"delay", "Delay", "Delay", nullptr, 8, 0, 0, 36, 0, 0, 0, 0, 23},
    {"latch", "Latch", "Latch", nullptr, 8, 0, 0, 37, 0, 0, 0, 0, 20},
    {"min", "Minimum", "Minimum", nullptr, 8, 0, 0, 38, 0, 0, 0, 0, 21},
    {"max", "Maximum", "Maximum", nullptr, 8, 0, 0, 39, 0, 0, 0, 0, 22},
    {"compare", "Compare", "Compare", nullptr, 8, 0, 0, 40, 0, 0, 0, 0, 25},
    {"clamp", "Clamp", "Clamp", nullptr, 9, 0, 0, 41, 0, 0, 0, 0, 9},
    {"wrap", "Wrap", "Wrap", nullptr, 9, 0, 0, 42, 0, 0, 0, 0, 10},
    {"fold", "Fold", "Fold", nullptr, 9, 0, 0, 43, 0, 0, 0, 0, 11},
    {"lerp", "Interpolate", "Interpolate", nullptr, 10, 0, 0, 44, 0, 0, 0, 0, 12},
    {"morph", "Interpolate (4-point)", "Interpolate (4-point)", nullptr, 10, 0, 0, 45, 0, 0, 0, 0, 13},
    {"calculate", "Calculate", "Calculate", nullptr, 10, 0, 0, 46, 0, 0, 0, 0, 14},
};
constexpr metapatch_choice_group_t groups_mod_type[] = {
    {"lfo", "LFO", nullptr, nullptr, {1, 2, 3, 4}, 4},
    {"envelope", "Envelope", nullptr, nullptr, {5, 6}, 2},
    {"sequencer", "Sequencer", nullptr, nullptr, {7, 8, 9}, 3},
    {"audio", "Audio", nullptr, nullptr, {10, 11, 12}, 3},
    {"shape", "Shape", nullptr, nullptr, {13, 14, 15, 16, 17, 18, 19}, 7},
    {"physics", "Physics", nullptr, nullptr, {20, 21, 22}, 3},
    {"chaos", "Chaos", nullptr, nullptr, {23, 24, 25, 26, 27}, 5},
    {"logic", "Logic", nullptr, nullptr, {28, 29, 30, 31, 32}, 5},
    {"react", "React", nullptr, nullptr, {33, 34, 35, 36, 37, 38, 39, 40}, 8},
    {"constrain", "Constrain", nullptr, nullptr, {41, 42, 43}, 3},
    {"combine", "Combine", nullptr, nullptr, {44, 45, 46}, 3},
};
constexpr uint8_t decode_mod_type[128] = {0, 5, 6, 1, 2, 13, 14, 15, 10, 41, 42, 43, 44, 45, 46, 17, 18, 33, 34, 35, 37, 38, 39, 36, 3, 40, 4, 7, 11, 12, 28, 29, 30, 31, 32, 23, 16, 25, 24, 26, 27, 8, 9, 20, 21, 22, 19, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_module_list[] = {
    {"general_general", "Patch", "PATCH", nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"general_velocity_envelope", "Velocity envelope", "VELENV", nullptr, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    {"general_mix_main", "Mix (Main bus)", "MAIN", nullptr, 0, 0, 0, 2, 0, 0, 0, 0, 2},
    {"general_mix_aux", "Mix (Aux bus)", "AUX", nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 3},
    {"general_reverb", "Reverb", "VERB", nullptr, 0, 0, 0, 4, 0, 0, 0, 0, 4},
    {"general_macros", "Matrix", "MTX", nullptr, 0, 0, 0, 5, 0, 0, 0, 0, 5},
    {"general_macros2", "Matrix (alt.)", "MTXalt", nullptr, 0, 0, 0, 6, 0, 0, 0, 0, 6},
    {"general_arp", "Arpeggiator", "ARP", nullptr, 0, 0, 0, 7, 0, 0, 0, 0, 7},
    {"osc_osc1", "OSC1", "OSC1", nullptr, 1, 0, 0, 8, 0, 0, 0, 0, 8},
    {"osc_osc2", "OSC2", "OSC2", nullptr, 1, 0, 0, 9, 0, 0, 0, 0, 9},
    {"osc_osc3", "OSC3", "OSC3", nullptr, 1, 0, 0, 10, 0, 0, 0, 0, 10},
    {"fx_sfx1", "SFX1", "SFX1", nullptr, 1, 0, 0, 11, 0, 0, 0, 0, 11},
    {"fx_sfx2", "SFX2", "SFX2", nullptr, 1, 0, 0, 12, 0, 0, 0, 0, 12},
    {"fx_sfx3", "SFX3", "SFX3", nullptr, 1, 0, 0, 13, 0, 0, 0, 0, 13},
    {"fx_sfx4", "SFX4", "SFX4", nullptr, 1, 0, 0, 14, 0, 0, 0, 0, 14},
    {"fx_sfx5", "SFX5", "SFX5", nullptr, 1, 0, 0, 15, 0, 0, 0, 0, 15},
    {"mod_mod1", "MOD1", "MOD1", nullptr, 2, 0, 0, 16, 0, 0, 0, 0, 16},
    {"mod_mod2", "MOD2", "MOD2", nullptr, 2, 0, 0, 17, 0, 0, 0, 0, 17},
    {"mod_mod3", "MOD3", "MOD3", nullptr, 2, 0, 0, 18, 0, 0, 0, 0, 18},
    {"mod_mod4", "MOD4", "MOD4", nullptr, 2, 0, 0, 19, 0, 0, 0, 0, 19},
    {"mod_mod5", "MOD5", "MOD5", nullptr, 2, 0, 0, 20, 0, 0, 0, 0, 20},
    {"mod_mod6", "MOD6", "MOD6", nullptr, 2, 0, 0, 21, 0, 0, 0, 0, 21},
    {"mod_mod7", "MOD7", "MOD7", nullptr, 2, 0, 0, 22, 0, 0, 0, 0, 22},
    {"mod_mod8", "MOD8", "MOD8", nullptr, 2, 0, 0, 23, 0, 0, 0, 0, 23},
    {"mod_mod9", "MOD9", "MOD9", nullptr, 3, 0, 0, 24, 0, 0, 0, 0, 24},
    {"mod_mod10", "MOD10", "MOD10", nullptr, 3, 0, 0, 25, 0, 0, 0, 0, 25},
    {"mod_mod11", "MOD11", "MOD11", nullptr, 3, 0, 0, 26, 0, 0, 0, 0, 26},
    {"mod_mod12", "MOD12", "MOD12", nullptr, 3, 0, 0, 27, 0, 0, 0, 0, 27},
    {"mod_mod13", "MOD13", "MOD13", nullptr, 3, 0, 0, 28, 0, 0, 0, 0, 28},
    {"mod_mod14", "MOD14", "MOD14", nullptr, 3, 0, 0, 29, 0, 0, 0, 0, 29},
    {"mod_mod15", "MOD15", "MOD15", nullptr, 3, 0, 0, 30, 0, 0, 0, 0, 30},
    {"mod_mod16", "MOD16", "MOD16", nullptr, 3, 0, 0, 31, 0, 0, 0, 0, 31},
    {"mappings_map1", "Mapping 1", "MAP1", nullptr, 4, 0, 0, 32, 0, 0, 0, 0, 32},
    {"mappings_map2", "Mapping 2", "MAP2", nullptr, 4, 0, 0, 33, 0, 0, 0, 0, 33},
    {"mappings_map3", "Mapping 3", "MAP3", nullptr, 4, 0, 0, 34, 0, 0, 0, 0, 34},
    {"mappings_map4", "Mapping 4", "MAP4", nullptr, 4, 0, 0, 35, 0, 0, 0, 0, 35},
    {"mappings_map5", "Mapping 5", "MAP5", nullptr, 4, 0, 0, 36, 0, 0, 0, 0, 36},
    {"mappings_map6", "Mapping 6", "MAP6", nullptr, 4, 0, 0, 37, 0, 0, 0, 0, 37},
    {"mappings_map7", "Mapping 7", "MAP7", nullptr, 4, 0, 0, 38, 0, 0, 0, 0, 38},
    {"mappings_map8", "Mapping 8", "MAP8", nullptr, 4, 0, 0, 39, 0, 0, 0, 0, 39},
    {"mappings_map9", "Mapping 9", "MAP9", nullptr, 5, 0, 0, 40, 0, 0, 0, 0, 40},
    {"mappings_map10", "Mapping 10", "MAP10", nullptr, 5, 0, 0, 41, 0, 0, 0, 0, 41},
    {"mappings_map11", "Mapping 11", "MAP11", nullptr, 5, 0, 0, 42, 0, 0, 0, 0, 42},
    {"mappings_map12", "Mapping 12", "MAP12", nullptr, 5, 0, 0, 43, 0, 0, 0, 0, 43},
    {"mappings_map13", "Mapping 13", "MAP13", nullptr, 5, 0, 0, 44, 0, 0, 0, 0, 44},
    {"mappings_map14", "Mapping 14", "MAP14", nullptr, 5, 0, 0, 45, 0, 0, 0, 0, 45},
    {"mappings_map15", "Mapping 15", "MAP15", nullptr, 5, 0, 0, 46, 0, 0, 0, 0, 46},
    {"mappings_map16", "Mapping 16", "MAP16", nullptr, 5, 0, 0, 47, 0, 0, 0, 0, 47},
    {"mappings_map17", "Mapping 17", "MAP17", nullptr, 6, 0, 0, 48, 0, 0, 0, 0, 48},
    {"mappings_map18", "Mapping 18", "MAP18", nullptr, 6, 0, 0, 49, 0, 0, 0, 0, 49},
    {"mappings_map19", "Mapping 19", "MAP19", nullptr, 6, 0, 0, 50, 0, 0, 0, 0, 50},
    {"mappings_map20", "Mapping 20", "MAP20", nullptr, 6, 0, 0, 51, 0, 0, 0, 0, 51},
    {"mappings_map21", "Mapping 21", "MAP21", nullptr, 6, 0, 0, 52, 0, 0, 0, 0, 52},
    {"mappings_map22", "Mapping 22", "MAP22", nullptr, 6, 0, 0, 53, 0, 0, 0, 0, 53},
    {"mappings_map23", "Mapping 23", "MAP23", nullptr, 6, 0, 0, 54, 0, 0, 0, 0, 54},
    {"mappings_map24", "Mapping 24", "MAP24", nullptr, 6, 0, 0, 55, 0, 0, 0, 0, 55},
    {"mappings_map25", "Mapping 25", "MAP25", nullptr, 7, 0, 0, 56, 0, 0, 0, 0, 56},
    {"mappings_map26", "Mapping 26", "MAP26", nullptr, 7, 0, 0, 57, 0, 0, 0, 0, 57},
    {"mappings_map27", "Mapping 27", "MAP27", nullptr, 7, 0, 0, 58, 0, 0, 0, 0, 58},
    {"mappings_map28", "Mapping 28", "MAP28", nullptr, 7, 0, 0, 59, 0, 0, 0, 0, 59},
    {"mappings_map29", "Mapping 29", "MAP29", nullptr, 7, 0, 0, 60, 0, 0, 0, 0, 60},
    {"mappings_map30", "Mapping 30", "MAP30", nullptr, 7, 0, 0, 61, 0, 0, 0, 0, 61},
    {"mappings_map31", "Mapping 31", "MAP31", nullptr, 7, 0, 0, 62, 0, 0, 0, 0, 62},
    {"mappings_map32", "Mapping 32", "MAP32", nullptr, 7, 0, 0, 63, 0, 0, 0, 0, 63},
};
constexpr metapatch_choice_group_t groups_module_list[] = {
    {"general", "General", nullptr, nullptr, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
    {"osc_fx", "Oscillators / Effects", nullptr, nullptr, {8, 9, 10, 11, 12, 13, 14, 15}, 8},
    {"mod1_8", "Modulators 1 to 8", nullptr, nullptr, {16, 17, 18, 19, 20, 21, 22, 23}, 8},
    {"mod9_16", "Modulators 9 to 16", nullptr, nullptr, {24, 25, 26, 27, 28, 29, 30, 31}, 8},
    {"map1_8", "Mappings 1 to 8", nullptr, nullptr, {32, 33, 34, 35, 36, 37, 38, 39}, 8},
    {"map9_16", "Mappings 9 to 16", nullptr, nullptr, {40, 41, 42, 43, 44, 45, 46, 47}, 8},
    {"map17_24", "Mappings 17 to 24", nullptr, nullptr, {48, 49, 50, 51, 52, 53, 54, 55}, 8},
    {"map25_32", "Mappings 25 to 32", nullptr, nullptr, {56, 57, 58, 59, 60, 61, 62, 63}, 8},
};
constexpr uint8_t decode_module_list[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_pitch_source[] = {
    {"none", "Fixed", "Fixed", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"pitch", "Controller", "Controller", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"arp", "Arpeggiator", "Arpeggiator", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"poly_first", "Chord note 1", "Chord note 1", nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 5},
    {"poly_second", "Chord note 2", "Chord note 2", nullptr, 0, 0, 0, 4, 0, 0, 0, 0, 6},
    {"poly_third", "Chord note 3", "Chord note 3", nullptr, 0, 0, 0, 5, 0, 0, 0, 0, 7},
    {"poly_lowest", "Lowest note", "Lowest note", nullptr, 0, 0, 0, 6, 0, 0, 0, 0, 3},
    {"poly_highest", "Highest note", "Highest note", nullptr, 0, 0, 0, 7, 0, 0, 0, 0, 4},
    {"previous", "Previous note", "Previous note", nullptr, 1, 0, 0, 8, 0, 0, 0, 0, 8},
    {"previous2", "Penultimate note", "Penultimate note", nullptr, 1, 0, 0, 9, 0, 0, 0, 0, 9},
};
constexpr metapatch_choice_group_t groups_pitch_source[] = {
    {"poly", "Paraphonic", nullptr, nullptr, {3, 4, 5, 6, 7}, 5},
    {"history", "History", nullptr, nullptr, {8, 9}, 2},
};
constexpr uint8_t decode_pitch_source[128] = {0, 1, 2, 6, 7, 3, 4, 5, 8, 9, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_gate_source[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"controller", "Controller", "Controller", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"arp", "Arpeggiator", "Arpeggiator", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"hold_pedal", "Hold pedal", "Hold pedal", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"poly1", "Chord note 1", "Chord note 1", nullptr, 0, 0, 0, 4, 0, 0, 0, 0, 4},
    {"poly2", "Chord note 2", "Chord note 2", nullptr, 0, 0, 0, 5, 0, 0, 0, 0, 5},
    {"poly3", "Chord note 3", "Chord note 3", nullptr, 0, 0, 0, 6, 0, 0, 0, 0, 6},
    {"gate1", "GATE1", "GATE1", nullptr, 1, 0, 0, 7, 0, 0, 0, 0, 7},
    {"gate2", "GATE2", "GATE2", nullptr, 1, 0, 0, 8, 0, 0, 0, 0, 8},
    {"gate3", "GATE3", "GATE3", nullptr, 1, 0, 0, 9, 0, 0, 0, 0, 9},
    {"gate4", "GATE4", "GATE4", nullptr, 1, 0, 0, 10, 0, 0, 0, 0, 10},
};
constexpr metapatch_choice_group_t groups_gate_source[] = {
    {"poly", "Paraphonic", nullptr, nullptr, {4, 5, 6}, 3},
    {"gate", "Gate channels", nullptr, nullptr, {7, 8, 9, 10}, 4},
};
constexpr uint8_t decode_gate_source[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_trigger_source[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"mono", "Mono", "Mono", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"legato", "Legato", "Legato", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"note_on", "Note played", "Note played", nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 3},
    {"legato_end", "Last note released", "Last note released", nullptr, 0, 0, 0, 4, 0, 0, 0, 0, 4},
    {"note_change", "Note transition", "Note transition", nullptr, 0, 0, 0, 5, 0, 0, 0, 0, 5},
    {"div4_1", "Sync (4/1)", "Sync (4/1)", nullptr, 1, 0, 0, 6, 0, 0, 0, 0, 11},
    {"div3_1", "Sync (3/1)", "Sync (3/1)", nullptr, 1, 0, 0, 7, 0, 0, 0, 0, 12},
    {"div2_1", "Sync (2/1)", "Sync (2/1)", nullptr, 1, 0, 0, 8, 0, 0, 0, 0, 13},
    {"div1_1", "Sync (1/1)", "Sync (1/1)", nullptr, 1, 0, 0, 9, 0, 0, 0, 0, 14},
    {"div1_2", "Sync (1/2)", "Sync (1/2)", nullptr, 1, 0, 0, 10, 0, 0, 0, 0, 15},
    {"div1_3", "Sync (1/2T)", "Sync (1/2T)", nullptr, 1, 0, 0, 11, 0, 0, 0, 0, 16},
    {"div1_4", "Sync (1/4)", "Sync (1/4)", nullptr, 1, 0, 0, 12, 0, 0, 0, 0, 17},
    {"div1_6", "Sync (1/4T)", "Sync (1/4T)", nullptr, 1, 0, 0, 13, 0, 0, 0, 0, 18},
    {"div1_8", "Sync (1/8)", "Sync (1/8)", nullptr, 1, 0, 0, 14, 0, 0, 0, 0, 19},
    {"div1_12", "Sync (1/8T)", "Sync (1/8T)", nullptr, 1, 0, 0, 15, 0, 0, 0, 0, 20},
    {"div1_16", "Sync (1/16)", "Sync (1/16)", nullptr, 1, 0, 0, 16, 0, 0, 0, 0, 21},
    {"div1_24", "Sync (1/16T)", "Sync (1/16T)", nullptr, 1, 0, 0, 17, 0, 0, 0, 0, 22},
    {"div1_32", "Sync (1/32)", "Sync (1/32)", nullptr, 1, 0, 0, 18, 0, 0, 0, 0, 23},
    {"div1_48", "Sync (1/32T)", "Sync (1/32T)", nullptr, 1, 0, 0, 19, 0, 0, 0, 0, 24},
    {"trig1", "Trigger channel 1", "Trigger channel 1", nullptr, 2, 0, 0, 20, 0, 0, 0, 0, 6},
    {"trig2", "Trigger channel 2", "Trigger channel 2", nullptr, 2, 0, 0, 21, 0, 0, 0, 0, 7},
    {"trig3", "Trigger channel 3", "Trigger channel 3", nullptr, 2, 0, 0, 22, 0, 0, 0, 0, 8},
    {"trig4", "Trigger channel 4", "Trigger channel 4", nullptr, 2, 0, 0, 23, 0, 0, 0, 0, 9},
    {"arp_step", "Arpeggiator step", "Arpeggiator step", nullptr, 2, 0, 0, 24, 0, 0, 0, 0, 10},
    {"sync_reset", "Sync reset", "Sync reset", nullptr, 2, 0, 0, 25, 0, 0, 0, 0, 25},
};
constexpr metapatch_choice_group_t groups_trigger_source[] = {
    {"controller", "Controller", nullptr, "Derived from controller input", {3, 4, 5}, 3},
    {"sync", "Sync", nullptr, "Derived from the clock", {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 14},
    {"tc", "Trigger channels", nullptr, "Generated by some modulators (indicated as TC.OUT)", {20, 21, 22, 23, 24, 25}, 6},
};
constexpr uint8_t decode_trigger_source[128] = {0, 1, 2, 3, 4, 5, 20, 21, 22, 23, 24, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_value_source[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"expression", "Expression/VelEnv", "EXPR", nullptr, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    {"ctrl1", "Control A", "A", nullptr, 0, 0, 0, 2, 0, 0, 0, 0, 2},
    {"ctrl2", "Control B", "B", nullptr, 0, 0, 0, 3, 0, 0, 0, 0, 3},
    {"ctrl3", "Control C", "C", nullptr, 0, 0, 0, 4, 0, 0, 0, 0, 4},
    {"ctrl4", "Control D", "D", nullptr, 0, 0, 0, 5, 0, 0, 0, 0, 5},
    {"pitch", "Pitch", "PITCH", nullptr, 0, 0, 0, 6, 0, 0, 0, 0, 6},
    {"bend", "Pitch-bend", "BEND", nullptr, 0, 0, 0, 7, 0, 0, 0, 0, 7},
    {"hold_pedal", "Hold pedal", "HOLD", nullptr, 0, 0, 0, 8, 0, 0, 0, 0, 41},
    {"pitch_class", "Pitch class", "PCLASS", nullptr, 0, 0, 0, 9, 0, 0, 0, 0, 42},
    {"arp", "Arp. velocity", "ARP", nullptr, 0, 0, 0, 10, 0, 0, 0, 0, 43},
    {"velenv", "Velocity Envelope", "VELENV", nullptr, 1, 0, 0, 11, 0, 1, 0, 16, 8},
    {"mod1", "MOD1", "MOD1", nullptr, 1, 0, 0, 12, 3, 0, 0, 16, 9},
    {"mod2", "MOD2", "MOD2", nullptr, 1, 0, 0, 13, 3, 1, 0, 16, 10},
    {"mod3", "MOD3", "MOD3", nullptr, 1, 0, 0, 14, 3, 2, 0, 16, 11},
    {"mod4", "MOD4", "MOD4", nullptr, 1, 0, 0, 15, 3, 3, 0, 16, 12},
    {"mod5", "MOD5", "MOD5", nullptr, 1, 0, 0, 16, 3, 4, 0, 16, 13},
    {"mod6", "MOD6", "MOD6", nullptr, 1, 0, 0, 17, 3, 5, 0, 16, 14},
    {"mod7", "MOD7", "MOD7", nullptr, 1, 0, 0, 18, 3, 6, 0, 16, 15},
    {"mod8", "MOD8", "MOD8", nullptr, 1, 0, 0, 19, 3, 7, 0, 16, 16},
    {"mod9", "MOD9", "MOD9", nullptr, 1, 0, 0, 20, 3, 8, 0, 16, 17},
    {"mod10", "MOD10", "MOD10", nullptr, 1, 0, 0, 21, 3, 9, 0, 16, 18},
    {"mod11", "MOD11", "MOD11", nullptr, 1, 0, 0, 22, 3, 10, 0, 16, 19},
    {"mod12", "MOD12", "MOD12", nullptr, 1, 0, 0, 23, 3, 11, 0, 16, 20},
    {"mod13", "MOD13", "MOD13", nullptr, 1, 0, 0, 24, 3, 12, 0, 16, 21},
    {"mod14", "MOD14", "MOD14", nullptr, 1, 0, 0, 25, 3, 13, 0, 16, 22},
    {"mod15", "MOD15", "MOD15", nullptr, 1, 0, 0, 26, 3, 14, 0, 16, 23},
    {"mod16", "MOD16", "MOD16", nullptr, 1, 0, 0, 27, 3, 15, 0, 16, 24},
    {"macro1", "Timbre", "TIMBRE", nullptr, 2, 0, 0, 28, 0, 6, 0, 1, 25},
    {"macro2", "Color", "COLOR", nullptr, 2, 0, 0, 29, 0, 6, 1, 1, 26},
    {"macro3", "Chaos", "CHAOS", nullptr, 2, 0, 0, 30, 0, 6, 2, 1, 27},
    {"macro4", "Position", "POSITION", nullptr, 2, 0, 0, 31, 0, 6, 3, 1, 28},
    {"macro5", "Geometry", "GEOMETRY", nullptr, 2, 0, 1, 32, 0, 6, 4, 1, 29},
    {"macro6", "Material", "MATERIAL", nullptr, 2, 0, 0, 33, 0, 6, 5, 1, 30},
    {"macro7", "Decay", "DECAY", nullptr, 2, 0, 0, 34, 0, 6, 6, 1, 31},
    {"macro8", "Resonate", "RESONATE", nullptr, 2, 0, 1, 35, 0, 6, 7, 1, 32},
    {"macro9", "Drive", "DRIVE", nullptr, 2, 0, 0, 36, 0, 6, 8, 1, 33},
    {"macro10", "Body", "BODY", nullptr, 2, 0, 0, 37, 0, 6, 9, 1, 34},
    {"macro11", "Space", "SPACE", nullptr, 2, 0, 0, 38, 0, 6, 10, 1, 35},
    {"macro12", "Source 2", "SOURCE2", nullptr, 2, 0, 1, 39, 0, 6, 12, 1, 36},
    {"macro13", "FX 1", "FX1", nullptr, 2, 0, 0, 40, 0, 6, 13, 1, 37},
    {"macro14", "FX 2", "FX2", nullptr, 2, 0, 0, 41, 0, 6, 14, 1, 38},
    {"poly1", "Chord note 1 vel.", "POLY1", nullptr, 3, 0, 0, 42, 0, 0, 0, 0, 44},
    {"poly2", "Chord note 2 vel.", "POLY2", nullptr, 3, 0, 0, 43, 0, 0, 0, 0, 45},
    {"poly3", "Chord note 3 vel.", "POLY3", nullptr, 3, 0, 0, 44, 0, 0, 0, 0, 46},
    {"constant", "Constant", "CONST", nullptr, 4, 0, 1, 45, 0, 0, 0, 0, 39},
    {"random", "Random", "RND", nullptr, 4, 0, 0, 46, 0, 0, 0, 0, 40},
};
constexpr metapatch_choice_group_t groups_value_source[] = {
    {"controller", "Controller", nullptr, nullptr, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
    {"mods", "Modulators", nullptr, nullptr, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}, 17},
    {"macros", "Matrix", nullptr, nullptr, {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}, 14},
    {"poly", "Paraphonic", nullptr, nullptr, {42, 43, 44}, 3},
    {"other", "Other", nullptr, nullptr, {45, 46}, 2},
};
constexpr uint8_t decode_value_source[128] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 45, 46, 8, 9, 10, 42, 43, 44, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_boolean[] = {
    {"no", "No", "OFF", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"yes", "Yes", "ON", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_boolean[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_glide_type[] = {
    {"constant_rate", "Constant-rate", "RATE", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"constant_time", "Constant-time", "TIME", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_glide_type[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_smooth_shape[] = {
    {"exponential", "Exponential smoothing", "EXP", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"linear", "Linear smoothing", "LIN", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_smooth_shape[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_curve_type[] = {
    {"exp", "Log/Exp", "EXP", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"sigmoid", "Sigmoid", "SIGM", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_curve_type[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_lfo_shape[] = {
    {"sine", "Sine", "Sine", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"triangle", "Triangle / Sawtooth", "Triangle / Sawtooth", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"square", "Square", "Square", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"stepped_triangle", "Stepped triangle", "Stepped triangle", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"noise", "Noise", "Noise", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
};
constexpr uint8_t decode_lfo_shape[128] = {0, 1, 2, 3, 4, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_bus[] = {
    {"main", "Main bus", "MAIN", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"aux", "Aux bus", "AUX", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_bus[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_bus_with_both[] = {
    {"both", "Both buses", "BOTH", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"main", "Main bus", "MAIN", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"aux", "Aux bus", "AUX", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
};
constexpr uint8_t decode_bus_with_both[128] = {0, 1, 2, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_filter_svf_mode[] = {
    {"lp2", "Low-pass", "Low-pass", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"hp2", "High-pass", "High-pass", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"bp2", "Band-pass", "Band-pass", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"notch", "Notch", "Notch", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
};
constexpr uint8_t decode_filter_svf_mode[128] = {0, 1, 2, 3, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_filter_ladder_mode[] = {
    {"lp1", "Low-pass LP1", "Low-pass LP1", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"lp2", "Low-pass LP2", "Low-pass LP2", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"lp3", "Low-pass LP3", "Low-pass LP3", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"lp4", "Low-pass LP4", "Low-pass LP4", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"hp1", "High-pass HP1", "High-pass HP1", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"hp2", "High-pass HP2", "High-pass HP2", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"hp3", "High-pass HP3", "High-pass HP3", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
    {"hp4", "High-pass HP4", "High-pass HP4", nullptr, 255, 0, 0, 7, 0, 0, 0, 0, 7},
    {"bp1", "Band-pass BP1", "Band-pass BP1", nullptr, 255, 0, 0, 8, 0, 0, 0, 0, 8},
    {"bp2", "Band-pass BP2", "Band-pass BP2", nullptr, 255, 0, 0, 9, 0, 0, 0, 0, 9},
    {"notch", "Notch", "Notch", nullptr, 255, 0, 0, 10, 0, 0, 0, 0, 10},
};
constexpr uint8_t decode_filter_ladder_mode[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_color[] = {
    {"grey", "Grey", "Grey", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"red", "Red", "Red", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"orange", "Orange", "Orange", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"yellow", "Yellow", "Yellow", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"green", "Green", "Green", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"teal", "Teal", "Teal", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"blue", "Blue", "Blue", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
    {"violet", "Violet", "Violet", nullptr, 255, 0, 0, 7, 0, 0, 0, 0, 7},
    {"pink", "Pink", "Pink", nullptr, 255, 0, 0, 8, 0, 0, 0, 0, 8},
};
constexpr uint8_t decode_color[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_modal_resonator_quality[] = {
    {"lowest", "Lowest", "Lowest", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"low", "Low", "Low", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"medium", "Medium", "Medium", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"high", "High", "High", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"highest", "Highest", "Highest", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
};
constexpr uint8_t decode_modal_resonator_quality[128] = {0, 1, 2, 3, 4, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_vemla_sub_waveform[] = {
    {"square", "Square", "SQR", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"saw", "Sawtooth", "SAW", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_vemla_sub_waveform[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_vemla_sync_waveform[] = {
    {"square", "Square", "SQR", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"saw", "Sawtooth", "SAW", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_vemla_sync_waveform[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_vemla_x3_waveform[] = {
    {"square", "Square", "Square", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"saw", "Sawtooth", "Sawtooth", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"triangle", "Triangle", "Triangle", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"sine", "Sine", "Sine", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"ring", "Ring-modulated sine", "Ring-modulated sine", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
};
constexpr uint8_t decode_vemla_x3_waveform[128] = {0, 1, 2, 3, 4, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_vemla_zpdf_mode[] = {
    {"zlpf", "Low-pass", "Low-pass", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"zpkf", "Peaking", "Peaking", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"zbpf", "Band-pass", "Band-pass", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"zhpf", "High-pass", "High-pass", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
};
constexpr uint8_t decode_vemla_zpdf_mode[128] = {0, 1, 2, 3, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_vemla_fm_topology[] = {
    {"fm", "Classic", "Classic", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"fbfm", "Feedback", "Feedback", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"wtfm", "Chaotic feedback", "Chaotic feedback", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
};
constexpr uint8_t decode_vemla_fm_topology[128] = {0, 1, 2, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_calculate_operation[] = {
    {"add", "Add", "Add", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"subtract", "Subtract", "Subtract", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"multiply", "Multiply", "Multiply", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"min", "Minimum", "Minimum", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"max", "Maximum", "Maximum", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
};
constexpr uint8_t decode_calculate_operation[128] = {0, 1, 2, 3, 4, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_trigger_operation[] = {
    {"set", "=", "=", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"or", "OR", "OR", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"and", "AND", "AND", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"xor", "XOR", "XOR", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"imply", "IMPLY", "IMPLY", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
};
constexpr uint8_t decode_trigger_operation[128] = {0, 1, 2, 3, 4, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_logical_operation[] = {
    {"set", "Replace (=)", "Replace (=)", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"or", "OR", "OR", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"and", "AND", "AND", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"xor", "XOR", "XOR", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"imply", "IMPLY", "IMPLY", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"nor", "NOR", "NOR", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"nand", "NAND", "NAND", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
    {"xnor", "XNOR", "XNOR", nullptr, 255, 0, 0, 7, 0, 0, 0, 0, 7},
    {"nimply", "NIMPLY", "NIMPLY", nullptr, 255, 0, 0, 8, 0, 0, 0, 0, 8},
};
constexpr uint8_t decode_logical_operation[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_windaro_preset[] = {
    {"reed_one", "Reed One", "Reed One", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"flute", "Flute", "Flute", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"duduk", "Duduk", "Duduk", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"caldrimex", "Caldrimex", "Caldrimex", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
};
constexpr uint8_t decode_windaro_preset[128] = {0, 1, 2, 3, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_audio_source[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"audio_left", "Audio input (Left)", "Audio input (Left)", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"audio_right", "Audio input (Right)", "Audio input (Right)", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"main_post", "Main bus (post-FX)", "Main bus (post-FX)", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"aux_post", "Aux bus (post-FX)", "Aux bus (post-FX)", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
};
constexpr uint8_t decode_audio_source[128] = {0, 1, 2, 3, 4, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_overflow_behavior[] = {
    {"saturate", "Saturate", "Saturate", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"reset", "Reset", "Reset", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"wrap", "Wrap", "Wrap", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"fold", "Fold", "Fold", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
};
constexpr uint8_t decode_overflow_behavior[128] = {0, 1, 2, 3, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_noise_source[] = {
    {"white_noise", "White noise", "White noise", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"audioin_left", "Left channel", "Left channel", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"audioin_right", "Right channel", "Right channel", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"audioin_both", "Audio input (sum)", "Audio input (sum)", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
};
constexpr uint8_t decode_noise_source[128] = {0, 1, 2, 3, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_velenv_follow[] = {
    {"controller", "Controller", "Controller", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"min", "Min. velocity", "Min. velocity", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"max", "Max. velocity", "Max. velocity", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
};
constexpr uint8_t decode_velenv_follow[128] = {0, 1, 2, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_trigger_output[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"trig1", "Trigger channel 1", "Trigger channel 1", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"trig2", "Trigger channel 2", "Trigger channel 2", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"trig3", "Trigger channel 3", "Trigger channel 3", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"trig4", "Trigger channel 4", "Trigger channel 4", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"arp_step", "Arpeggiator step", "Arpeggiator step", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"sync_reset", "Sync trig reset", "Sync trig reset", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
};
constexpr uint8_t decode_trigger_output[128] = {0, 1, 2, 3, 4, 5, 6, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_gate_output[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"gate1", "Gate 1", "Gate 1", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"gate2", "Gate 2", "Gate 2", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"gate3", "Gate 3", "Gate 3", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"gate4", "Gate 4", "Gate 4", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
};
constexpr uint8_t decode_gate_output[128] = {0, 1, 2, 3, 4, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_tuning[] = {
    {"global", "Global", "Global", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"tuning1", "Tuning 1", "Tuning 1", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"tuning2", "Tuning 2", "Tuning 2", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"tuning3", "Tuning 3", "Tuning 3", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"tuning4", "Tuning 4", "Tuning 4", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"tuning5", "Tuning 5", "Tuning 5", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"tuning6", "Tuning 6", "Tuning 6", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
    {"tuning7", "Tuning 7", "Tuning 7", nullptr, 255, 0, 0, 7, 0, 0, 0, 0, 7},
    {"tuning8", "Tuning 8", "Tuning 8", nullptr, 255, 0, 0, 8, 0, 0, 0, 0, 8},
    {"none", "None", "None", nullptr, 255, 0, 0, 9, 0, 0, 0, 0, 9},
};
constexpr uint8_t decode_tuning[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_arpeggiator_mode[] = {
    {"up", "Up", "Up", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"down", "Down", "Down", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"up_down", "Up/Down", "Up/Down", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"down_up", "Down/Up", "Down/Up", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"up_and_down", "Up and Down", "Up and Down", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"down_and_up", "Down and Up", "Down and Up", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"converge", "Converge", "Converge", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
    {"diverge", "Diverge", "Diverge", nullptr, 255, 0, 0, 7, 0, 0, 0, 0, 7},
    {"converge_diverge", "Converge/Diverge", "Converge/Diverge", nullptr, 255, 0, 0, 8, 0, 0, 0, 0, 8},
    {"thumb_up", "Thumb Up", "Thumb Up", nullptr, 255, 0, 0, 9, 0, 0, 0, 0, 9},
    {"thumb_up_down", "Thumb Up/Down", "Thumb Up/Down", nullptr, 255, 0, 0, 10, 0, 0, 0, 0, 10},
    {"pinky_up", "Pinky Up", "Pinky Up", nullptr, 255, 0, 0, 11, 0, 0, 0, 0, 11},
    {"pinky_up_down", "Pinky Up/Down", "Pinky Up/Down", nullptr, 255, 0, 0, 12, 0, 0, 0, 0, 12},
    {"order", "Order", "Order", nullptr, 255, 0, 0, 13, 0, 0, 0, 0, 13},
    {"random", "Random", "Random", nullptr, 255, 0, 0, 14, 0, 0, 0, 0, 14},
};
constexpr uint8_t decode_arpeggiator_mode[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_arpeggiator_time[] = {
    {"div4_1", "4/1", "4/1", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"div3_1", "3/1", "3/1", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"div2_1", "2/1", "2/1", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"div1_1", "1/1", "1/1", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"div1_2", "1/2", "1/2", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"div1_3", "1/2T", "1/2T", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"div1_4", "1/4", "1/4", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
    {"div1_6", "1/4T", "1/4T", nullptr, 255, 0, 0, 7, 0, 0, 0, 0, 7},
    {"div1_8", "1/8", "1/8", nullptr, 255, 0, 0, 8, 0, 0, 0, 0, 8},
    {"div1_12", "1/8T", "1/8T", nullptr, 255, 0, 0, 9, 0, 0, 0, 0, 9},
    {"div1_16", "1/16", "1/16", nullptr, 255, 0, 0, 10, 0, 0, 0, 0, 10},
    {"div1_24", "1/16T", "1/16T", nullptr, 255, 0, 0, 11, 0, 0, 0, 0, 11},
    {"div1_32", "1/32", "1/32", nullptr, 255, 0, 0, 12, 0, 0, 0, 0, 12},
    {"div1_48", "1/32T", "1/32T", nullptr, 255, 0, 0, 13, 0, 0, 0, 0, 13},
    {"trigger", "Trigger", "Trigger", nullptr, 255, 0, 0, 14, 0, 0, 0, 0, 14},
};
constexpr uint8_t decode_arpeggiator_time[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_time_sync[] = {
    {"div4_1", "4/1", "4/1", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"div3_1", "3/1", "3/1", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"div2_1", "2/1", "2/1", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
    {"div1_1", "1/1", "1/1", nullptr, 255, 0, 0, 3, 0, 0, 0, 0, 3},
    {"div1_2", "1/2", "1/2", nullptr, 255, 0, 0, 4, 0, 0, 0, 0, 4},
    {"div1_3", "1/2T", "1/2T", nullptr, 255, 0, 0, 5, 0, 0, 0, 0, 5},
    {"div1_4", "1/4", "1/4", nullptr, 255, 0, 0, 6, 0, 0, 0, 0, 6},
    {"div1_6", "1/4T", "1/4T", nullptr, 255, 0, 0, 7, 0, 0, 0, 0, 7},
    {"div1_8", "1/8", "1/8", nullptr, 255, 0, 0, 8, 0, 0, 0, 0, 8},
    {"div1_12", "1/8T", "1/8T", nullptr, 255, 0, 0, 9, 0, 0, 0, 0, 9},
    {"div1_16", "1/16", "1/16", nullptr, 255, 0, 0, 10, 0, 0, 0, 0, 10},
    {"div1_24", "1/16T", "1/16T", nullptr, 255, 0, 0, 11, 0, 0, 0, 0, 11},
    {"div1_32", "1/32", "1/32", nullptr, 255, 0, 0, 12, 0, 0, 0, 0, 12},
    {"div1_48", "1/32T", "1/32T", nullptr, 255, 0, 0, 13, 0, 0, 0, 0, 13},
};
constexpr uint8_t decode_time_sync[128] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_arpeggiator_enabled[] = {
    {"no", "No", "No", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"yes", "Yes", "Yes", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"latch", "Latch", "Latch", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
};
constexpr uint8_t decode_arpeggiator_enabled[128] = {0, 1, 2, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_oversampling[] = {
    {"1x", "1x", "1x", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"2x", "2x", "2x", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"4x", "4x", "4x", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
};
constexpr uint8_t decode_oversampling[128] = {0, 1, 2, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_compressor_lookahead[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"1ms", "1ms", "1ms", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"10ms", "10ms", "10ms", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
};
constexpr uint8_t decode_compressor_lookahead[128] = {0, 1, 2, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_noise_gate_lookahead[] = {
    {"none", "None", "None", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"1_5ms", "1.5ms", "1.5ms", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
    {"10ms", "10ms", "10ms", nullptr, 255, 0, 0, 2, 0, 0, 0, 0, 2},
};
constexpr uint8_t decode_noise_gate_lookahead[128] = {0, 1, 2, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

constexpr metapatch_choice_t choices_polarity_change[] = {
    {"unipolar_to_bipolar", "Unipolar to bipolar", "U>B", nullptr, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bipolar_to_unipolar", "Bipolar to unipolar", "B>U", nullptr, 255, 0, 0, 1, 0, 0, 0, 0, 1},
};
constexpr uint8_t decode_polarity_change[128] = {0, 1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

} // namespace

// Continuous: every kind-0 type except `macro` and `arpeggiator_offset`.
constexpr metapatch_type_t metapatch_types[] = {
    {"default", metapatch_format_default, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"macro", metapatch_format_macro, nullptr, 0, nullptr, 0, 0, 0, 127, 20, 0, nullptr, 0, nullptr, 0},
    {"osc_type", nullptr, groups_osc_type, 8, nullptr, 0, 0, 0, 53, 1, 2, choices_osc_type, 54, decode_osc_type, 0},
    {"fx_type", nullptr, groups_fx_type, 8, nullptr, 0, 0, 0, 35, 1, 2, choices_fx_type, 36, decode_fx_type, 0},
    {"mod_type", nullptr, groups_mod_type, 11, nullptr, 0, 0, 0, 46, 1, 2, choices_mod_type, 47, decode_mod_type, 0},
    {"param", nullptr, nullptr, 0, nullptr, 0, 0, 0, 64, 3, 1, nullptr, 0, nullptr, 0},
    {"module_list", nullptr, groups_module_list, 8, nullptr, 0, 0, 0, 63, 2, 2, choices_module_list, 64, decode_module_list, 0},
    {"pitch_source", nullptr, groups_pitch_source, 2, nullptr, 0, 0, 0, 9, 12, 2, choices_pitch_source, 10, decode_pitch_source, 1},
    {"gate_source", nullptr, groups_gate_source, 2, nullptr, 0, 0, 0, 10, 13, 2, choices_gate_source, 11, decode_gate_source, 1},
    {"trigger_source", nullptr, groups_trigger_source, 3, nullptr, 0, 0, 0, 25, 10, 2, choices_trigger_source, 26, decode_trigger_source, 1},
    {"value_source", nullptr, groups_value_source, 5, metapatch_describe_value_source, 0, 0, 0, 46, 11, 2, choices_value_source, 47, decode_value_source, 0},
    {"volume", metapatch_format_volume, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"25percent", metapatch_format_25percent, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"bidirectional", metapatch_format_bidirectional, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"pan", metapatch_format_pan, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"pitch_semitone", metapatch_format_pitch_semitone, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"pitch_fine", metapatch_format_pitch_fine, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"pitch_octave", metapatch_format_pitch_octave, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"filter_cutoff", metapatch_format_filter_cutoff, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"counter_steps", metapatch_format_counter_steps, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"boolean", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 2, 2, choices_boolean, 2, decode_boolean, 0},
    {"envelope_time", metapatch_format_envelope_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"delay_time", metapatch_format_delay_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"chorus_time", metapatch_format_chorus_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"chorus_rate", metapatch_format_chorus_rate, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"pitch_shifter_time", metapatch_format_pitch_shifter_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"glide_type", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 0, 2, choices_glide_type, 2, decode_glide_type, 0},
    {"smooth_shape", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 0, 2, choices_smooth_shape, 2, decode_smooth_shape, 1},
    {"glide_time", metapatch_format_glide_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"gain", metapatch_format_gain, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"keyfollow", metapatch_format_keyfollow, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"curve_type", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 0, 2, choices_curve_type, 2, decode_curve_type, 0},
    {"lfo_shape", nullptr, nullptr, 0, nullptr, 0, 0, 0, 4, 0, 2, choices_lfo_shape, 5, decode_lfo_shape, 0},
    {"lfo_rate", metapatch_format_lfo_rate, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"slow_lfo_period", metapatch_format_slow_lfo_period, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"mapping_amount", metapatch_format_mapping_amount, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"bus", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 3, 2, choices_bus, 2, decode_bus, 0},
    {"bus_with_both", nullptr, nullptr, 0, nullptr, 0, 0, 0, 2, 5, 2, choices_bus_with_both, 3, decode_bus_with_both, 0},
    {"filter_svf_mode", nullptr, nullptr, 0, nullptr, 0, 0, 0, 3, 0, 2, choices_filter_svf_mode, 4, decode_filter_svf_mode, 0},
    {"filter_ladder_mode", nullptr, nullptr, 0, nullptr, 0, 0, 0, 10, 0, 2, choices_filter_ladder_mode, 11, decode_filter_ladder_mode, 0},
    {"color", nullptr, nullptr, 0, nullptr, 0, 0, 0, 8, 4, 2, choices_color, 9, decode_color, 0},
    {"modal_resonator_voice_count", nullptr, nullptr, 0, nullptr, 0, 0, 1, 3, 0, 1, nullptr, 0, nullptr, 1},
    {"string_resonator_voice_count", nullptr, nullptr, 0, nullptr, 0, 0, 1, 3, 0, 1, nullptr, 0, nullptr, 1},
    {"modal_resonator_quality", nullptr, nullptr, 0, nullptr, 0, 0, 0, 4, 0, 2, choices_modal_resonator_quality, 5, decode_modal_resonator_quality, 0},
    {"vemla_sub_waveform", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 0, 2, choices_vemla_sub_waveform, 2, decode_vemla_sub_waveform, 0},
    {"vemla_sync_waveform", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 0, 2, choices_vemla_sync_waveform, 2, decode_vemla_sync_waveform, 0},
    {"vemla_x3_waveform", nullptr, nullptr, 0, nullptr, 0, 0, 0, 4, 0, 2, choices_vemla_x3_waveform, 5, decode_vemla_x3_waveform, 0},
    {"vemla_zpdf_mode", nullptr, nullptr, 0, nullptr, 0, 0, 0, 3, 0, 2, choices_vemla_zpdf_mode, 4, decode_vemla_zpdf_mode, 0},
    {"vemla_fm_topology", nullptr, nullptr, 0, nullptr, 0, 0, 0, 2, 0, 2, choices_vemla_fm_topology, 3, decode_vemla_fm_topology, 0},
    {"envelope_shape", metapatch_format_envelope_shape, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"lfo_fade", metapatch_format_lfo_fade, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"curve_amount", metapatch_format_curve_amount, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"calculate_operation", nullptr, nullptr, 0, nullptr, 0, 0, 0, 4, 0, 2, choices_calculate_operation, 5, decode_calculate_operation, 0},
    {"trigger_operation", nullptr, nullptr, 0, nullptr, 0, 0, 0, 4, 0, 2, choices_trigger_operation, 5, decode_trigger_operation, 1},
    {"logical_operation", nullptr, nullptr, 0, nullptr, 0, 0, 0, 8, 0, 2, choices_logical_operation, 9, decode_logical_operation, 1},
    {"vemla_wtbl_wavetable", metapatch_format_vemla_wtbl_wavetable, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"windaro_preset", nullptr, nullptr, 0, nullptr, 0, 0, 0, 3, 0, 2, choices_windaro_preset, 4, decode_windaro_preset, 0},
    {"audio_source", nullptr, nullptr, 0, nullptr, 0, 0, 0, 4, 0, 2, choices_audio_source, 5, decode_audio_source, 0},
    {"overflow_behavior", nullptr, nullptr, 0, nullptr, 0, 0, 0, 3, 0, 2, choices_overflow_behavior, 4, decode_overflow_behavior, 0},
    {"noise_source", nullptr, nullptr, 0, nullptr, 0, 0, 0, 3, 0, 2, choices_noise_source, 4, decode_noise_source, 0},
    {"velenv_follow", nullptr, nullptr, 0, nullptr, 0, 0, 0, 2, 0, 2, choices_velenv_follow, 3, decode_velenv_follow, 0},
    {"trigger_output", nullptr, nullptr, 0, nullptr, 0, 0, 0, 6, 0, 2, choices_trigger_output, 7, decode_trigger_output, 0},
    {"gate_output", nullptr, nullptr, 0, nullptr, 0, 0, 0, 4, 0, 2, choices_gate_output, 5, decode_gate_output, 0},
    {"tuning", nullptr, nullptr, 0, nullptr, 0, 0, 0, 9, 0, 2, choices_tuning, 10, decode_tuning, 0},
    {"arpeggiator_mode", nullptr, nullptr, 0, nullptr, 0, 0, 0, 14, 0, 2, choices_arpeggiator_mode, 15, decode_arpeggiator_mode, 0},
    {"arpeggiator_offset", metapatch_format_arpeggiator_offset, nullptr, 0, nullptr, 0, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"arpeggiator_repeats", nullptr, nullptr, 0, nullptr, 0, 0, 1, 8, 0, 1, nullptr, 0, nullptr, 1},
    {"arpeggiator_swing", metapatch_format_arpeggiator_swing, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
    {"arpeggiator_gate", metapatch_format_arpeggiator_gate, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 32},
    {"arpeggiator_time", nullptr, nullptr, 0, nullptr, 0, 0, 0, 14, 0, 2, choices_arpeggiator_time, 15, decode_arpeggiator_time, 6},
    {"time_sync", nullptr, nullptr, 0, nullptr, 0, 0, 0, 13, 0, 2, choices_time_sync, 14, decode_time_sync, 6},
    {"arpeggiator_enabled", nullptr, nullptr, 0, nullptr, 0, 0, 0, 2, 0, 2, choices_arpeggiator_enabled, 3, decode_arpeggiator_enabled, 0},
    {"va_waveform", metapatch_format_va_waveform, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"fm_operator_scale", metapatch_format_fm_operator_scale, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"oversampling", nullptr, nullptr, 0, nullptr, 0, 0, 0, 2, 0, 2, choices_oversampling, 3, decode_oversampling, 0},
    {"booster_amount", metapatch_format_booster_amount, nullptr, 0, nullptr, 1, 1, 0, 127, 19, 0, nullptr, 0, nullptr, 64},
    {"compressor_threshold", metapatch_format_compressor_threshold, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"compressor_ratio", metapatch_format_compressor_ratio, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"compressor_knee_width", metapatch_format_compressor_knee_width, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"compressor_makeup_gain", metapatch_format_compressor_makeup_gain, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"compressor_lookahead", nullptr, nullptr, 0, nullptr, 0, 0, 0, 2, 0, 2, choices_compressor_lookahead, 3, decode_compressor_lookahead, 0},
    {"compressor_attack_time", metapatch_format_compressor_attack_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"compressor_release_time", metapatch_format_compressor_release_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"noise_gate_hysteresis", metapatch_format_noise_gate_hysteresis, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"noise_gate_attack_time", metapatch_format_noise_gate_attack_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"noise_gate_hold_time", metapatch_format_noise_gate_hold_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"noise_gate_release_time", metapatch_format_noise_gate_release_time, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"noise_gate_lookahead", nullptr, nullptr, 0, nullptr, 0, 0, 0, 2, 0, 2, choices_noise_gate_lookahead, 3, decode_noise_gate_lookahead, 0},
    {"tonewheel_organ_drawbar", metapatch_format_tonewheel_organ_drawbar, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"sequencer_steps", nullptr, nullptr, 0, nullptr, 0, 0, 1, 16, 0, 1, nullptr, 0, nullptr, 1},
    {"fx_dry_wet", metapatch_format_fx_dry_wet, nullptr, 0, nullptr, 1, 0, 0, 127, 19, 0, nullptr, 0, nullptr, 0},
    {"logistic_map_r", metapatch_format_logistic_map_r, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"polarity_change", nullptr, nullptr, 0, nullptr, 0, 0, 0, 1, 0, 2, choices_polarity_change, 2, decode_polarity_change, 0},
    {"tent_map_mu", metapatch_format_tent_map_mu, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"chaotic_map_equation", metapatch_format_chaotic_map_equation, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"cellular_automaton_rule", metapatch_format_cellular_automaton_rule, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"cellular_automaton_initial_state", metapatch_format_cellular_automaton_initial_state, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"cellular_automaton_cell", metapatch_format_cellular_automaton_cell, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"euclidean_sequencer_steps", metapatch_format_euclidean_sequencer_steps, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"euclidean_sequencer_proportion", metapatch_format_euclidean_sequencer_proportion, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"hexadecimal_sequencer_digit", metapatch_format_hexadecimal_sequencer_digit, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"bouncing_ball_initial_height", metapatch_format_bouncing_ball_initial_height, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"bitcrusher_depth", metapatch_format_bitcrusher_depth, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"bitcrusher_reduction", metapatch_format_bitcrusher_reduction, nullptr, 0, nullptr, 1, 0, 0, 127, 0, 0, nullptr, 0, nullptr, 0},
    {"bus_balance", metapatch_format_bus_balance, nullptr, 0, nullptr, 1, 1, 0, 127, 0, 0, nullptr, 0, nullptr, 64},
};
const size_t metapatch_type_count = std::size(metapatch_types);
static_assert(std::size(metapatch_types) == metapatch_type_index_count && metapatch_type_index_count == 105);
// Code names types by index; each index must still land on its own id.
#define METAPATCH_TYPE(name) \
    static_assert(std::string_view(metapatch_types[metapatch_type_index_##name].id) == #name, "type order: " #name);
#include "patch/catalogue_types.def"
#undef METAPATCH_TYPE

const metapatch_type_t& metapatch_type_value_source = metapatch_types[metapatch_type_index_value_source];
const metapatch_type_t& metapatch_type_module_list = metapatch_types[metapatch_type_index_module_list];
const metapatch_type_t& metapatch_type_osc_type = metapatch_types[metapatch_type_index_osc_type];
const metapatch_type_t& metapatch_type_fx_type = metapatch_types[metapatch_type_index_fx_type];
const metapatch_type_t& metapatch_type_mod_type = metapatch_types[metapatch_type_index_mod_type];

namespace {

// The `flag` byte marks the parameters that may take random values: the
// modulatable, continuous parameters of oscillators, effects and modulators
// that shape the sound, which excludes pitches (semitone, fine, octave), levels
// (value types gain, volume and dry/wet; ids send, level, makeup_gain,
// attenuation), stored patterns (steps of the step sequencer and lookup
// table, digits of the hex sequencer) and the range bounds of value shaping
// modulators (min/max of xform, clamp, wrap and fold; the thresholds of
// compare). 281 parameters carry it; the general blocks and mappings none.
//
// Mapping-destination lists of the general blocks: block `general` offers its
// "OSC Expression" output first, then its modulatable parameters in byte
// order; `macros` offers `morph` first, then its four CC outputs; the other
// blocks and the mapping kind offer their modulatable parameters in byte order.
// Kinds whose editor panel shows no captioned groups have none.

constexpr metapatch_param_t params_general_general[] = {
    {"volume", "Volume", "VOLUME", "Overall output level of the patch", 0, 0, 0, 0, &metapatch_types[metapatch_type_index_volume], 127},
    {"color", "Patch color", "COLOR", "Color label that marks the patch in lists", 0, 1, 0, 1, &metapatch_types[metapatch_type_index_color], 0},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the whole patch in semitones", 0, 2, 0, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the whole patch", 0, 3, 0, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"glide_time", "Glide time", "GLIDE", "Time the pitch takes to slide from one note to the next", 0, 4, 0, 4, &metapatch_types[metapatch_type_index_glide_time], 0},
    {"glide_type", "Glide type", "GLD.TYPE", "Whether glide runs at a constant rate or takes a constant time", 0, 5, 0, 5, &metapatch_types[metapatch_type_index_glide_type], 1},
    {"tuning", "Tuning", "TUNING", "Tuning the patch plays in: the global one, a stored tuning, or none", 0, 6, 0, 6, &metapatch_types[metapatch_type_index_tuning], 0},
    {"tuning_applies_to_all", "Tune pitch modulations", "TUNE.ALL", "Apply the tuning to pitch modulations too, not only to played notes", 0, 7, 0, 7, &metapatch_types[metapatch_type_index_boolean], 0},
};
constexpr uint8_t layout_general_general[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_general_general[] = {32, 0, 2, 3, 4};
constexpr metapatch_output_t outputs_general_general[] = {
    {"expression", "OSC Expression", "OSC.EXPR", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_general_velocity_envelope[] = {
    {"attack_max", "Attack time (MaxVel)", "ATK.MAX", "Attack time of the velocity envelope at maximum velocity", 0, 0, 1, 0, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"decay_max", "Decay time (MaxVel)", "DEC.MAX", "Decay time of the velocity envelope at maximum velocity", 0, 1, 1, 1, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"sustain_max", "Sustain level (MaxVel)", "SUS.MAX", "Sustain level of the velocity envelope at maximum velocity", 0, 2, 1, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"release_max", "Release time (MaxVel)", "REL.MAX", "Release time of the velocity envelope at maximum velocity", 0, 3, 1, 3, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"attack_min", "Attack time (MinVel)", "ATK.MIN", "Attack time of the velocity envelope at minimum velocity", 0, 4, 1, 4, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"decay_min", "Decay time (MinVel)", "DEC.MIN", "Decay time of the velocity envelope at minimum velocity", 0, 5, 1, 5, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"sustain_min", "Sustain level (MinVel)", "SUS.MIN", "Sustain level of the velocity envelope at minimum velocity", 0, 6, 1, 6, &metapatch_types[metapatch_type_index_default], 1},
    {"release_min", "Release time (MinVel)", "REL.MIN", "Release time of the velocity envelope at minimum velocity", 0, 7, 1, 7, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"attack_lvl_max", "Attack level (MaxVel)", "LVL.MAX", "Peak level the velocity envelope reaches at maximum velocity", 0, 8, 1, 8, &metapatch_types[metapatch_type_index_default], 127},
    {"attack_lvl_min", "Attack level (MinVel)", "LVL.MIN", "Peak level the velocity envelope reaches at minimum velocity", 0, 9, 1, 9, &metapatch_types[metapatch_type_index_default], 127},
    {"shape", "Shape", "SHAPE", "Curvature of the velocity envelope segments", 0, 10, 1, 10, &metapatch_types[metapatch_type_index_envelope_shape], 64},
    {"follow", "Velocity follow", "FOLLOW", "Velocity the envelope uses: the played one, or fixed at minimum or maximum", 0, 11, 1, 11, &metapatch_types[metapatch_type_index_velenv_follow], 0},
};
constexpr uint8_t layout_general_velocity_envelope[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_general_velocity_envelope[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr metapatch_param_group_t param_groups_general_velocity_envelope[] = {
    {"At max. velocity", 0, 4},
    {"At min. velocity", 4, 4},
    {"Attack level", 8, 2},
};
constexpr metapatch_param_t params_general_mix_main[] = {
    {"osc1", "OSC1 Level", "OSC1", "Level of oscillator 1 in the Main bus", 0, 0, 2, 0, &metapatch_types[metapatch_type_index_volume], 127},
    {"osc2", "OSC2 Level", "OSC2", "Level of oscillator 2 in the Main bus", 0, 1, 2, 1, &metapatch_types[metapatch_type_index_volume], 127},
    {"osc3", "OSC3 Level", "OSC3", "Level of oscillator 3 in the Main bus", 0, 2, 2, 2, &metapatch_types[metapatch_type_index_volume], 127},
    {"noise", "Audio input Level", "AUDIO.IN", "Level of the audio input (or white noise) in the Main bus", 0, 3, 2, 3, &metapatch_types[metapatch_type_index_volume], 0},
    {"level", "Level", "LEVEL", "Overall level of the Main bus", 0, 4, 2, 4, &metapatch_types[metapatch_type_index_volume], 127},
    {"reverb", "Reverb Send", "REVERB", "Amount of the Main bus sent to the reverb", 0, 5, 2, 5, &metapatch_types[metapatch_type_index_default], 127},
    {"pan", "Pan", "PAN", "Stereo position of the Main bus", 0, 6, 2, 6, &metapatch_types[metapatch_type_index_pan], 64},
    {"noise_source", "Audio input Source", "IN.SRC", "Signal used as audio input of the Main bus: white noise or the audio input", 0, 7, 2, 7, &metapatch_types[metapatch_type_index_noise_source], 0},
};
constexpr uint8_t layout_general_mix_main[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_general_mix_main[] = {0, 1, 2, 3, 4, 5, 6};
constexpr metapatch_param_t params_general_mix_aux[] = {
    {"osc1", "OSC1 Level", "OSC1", "Level of oscillator 1 in the Aux bus", 0, 0, 3, 0, &metapatch_types[metapatch_type_index_volume], 127},
    {"osc2", "OSC2 Level", "OSC2", "Level of oscillator 2 in the Aux bus", 0, 1, 3, 1, &metapatch_types[metapatch_type_index_volume], 127},
    {"osc3", "OSC3 Level", "OSC3", "Level of oscillator 3 in the Aux bus", 0, 2, 3, 2, &metapatch_types[metapatch_type_index_volume], 127},
    {"noise", "Audio input Level", "AUDIO.IN", "Level of the audio input (or white noise) in the Aux bus", 0, 3, 3, 3, &metapatch_types[metapatch_type_index_volume], 0},
    {"level", "Level", "LEVEL", "Overall level of the Aux bus", 0, 4, 3, 4, &metapatch_types[metapatch_type_index_volume], 0},
    {"reverb", "Reverb Send", "REVERB", "Amount of the Aux bus sent to the reverb", 0, 5, 3, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"pan", "Pan", "PAN", "Stereo position of the Aux bus", 0, 6, 3, 6, &metapatch_types[metapatch_type_index_pan], 64},
    {"noise_source", "Audio input Source", "IN.SRC", "Signal used as audio input of the Aux bus: white noise or the audio input", 0, 7, 3, 7, &metapatch_types[metapatch_type_index_noise_source], 0},
};
constexpr uint8_t layout_general_mix_aux[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_general_mix_aux[] = {0, 1, 2, 3, 4, 5, 6};
constexpr metapatch_param_t params_general_reverb[] = {
    {"bypass", "Bypass", "BYPASS", "Switch the reverb at the end of the voice off", 0, 0, 4, 0, &metapatch_types[metapatch_type_index_boolean], 0},
    {"send", "Send", "SEND", "Amount of signal sent into the reverb", 0, 1, 4, 1, &metapatch_types[metapatch_type_index_default], 13},
    {"dry_wet", "Dry/wet", "DRY/WET", "Balance between the dry signal and the reverb", 0, 2, 4, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 32},
    {"time", "Time", "TIME", "Length of the reverb tail", 0, 3, 4, 3, &metapatch_types[metapatch_type_index_default], 38},
    {"diffusion", "Diffusion", "DIFF", "How densely the reflections blur together in the reverb", 0, 4, 4, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "Amount of high frequencies absorbed in the reverb tail", 0, 5, 4, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_general_reverb[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_general_reverb[] = {1, 2, 3, 4, 5};
constexpr metapatch_param_t params_general_arp[] = {
    {"mode", "Mode", "MODE", "Order in which the arpeggiator plays the held notes", 0, 0, 5, 0, &metapatch_types[metapatch_type_index_arpeggiator_mode], 0},
    {"rate", "Rate", "RATE", "Length of each arpeggiator step as a tempo division, or stepped by a trigger", 0, 1, 5, 1, &metapatch_types[metapatch_type_index_arpeggiator_time], 6},
    {"gate", "Gate", "GATE", "Portion of each step during which the arpeggiated note sounds", 0, 2, 5, 2, &metapatch_types[metapatch_type_index_arpeggiator_gate], 32},
    {"swing", "Swing", "SWING", "Shifts every other step for a shuffled feel", 0, 3, 5, 3, &metapatch_types[metapatch_type_index_arpeggiator_swing], 64},
    {"repeats", "Repeats", "REPEATS", "How many times the pattern repeats, each repeat shifted by the Distance", 0, 4, 5, 4, &metapatch_types[metapatch_type_index_arpeggiator_repeats], 1},
    {"distance", "Distance", "DISTANCE", "Transposition in semitones between successive repeats of the pattern", 0, 5, 5, 5, &metapatch_types[metapatch_type_index_pitch_semitone], 76},
    {"offset", "Offset", "OFFSET", "Shifts the arpeggio pattern in either direction", 0, 6, 5, 6, &metapatch_types[metapatch_type_index_arpeggiator_offset], 64},
    {"enabled", "Arpeggiator enabled", "ENABLED", "Turn the arpeggiator off, on, or on with latched notes", 0, 7, 5, 7, &metapatch_types[metapatch_type_index_arpeggiator_enabled], 0},
};
constexpr uint8_t layout_general_arp[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_general_arp[] = {2, 3, 5};
constexpr metapatch_param_t params_general_macros[] = {
    {"macro1", "Timbre", "TIMBRE", "Timbre macro of the main matrix, usable as a modulation source", 0, 0, 6, 0, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro2", "Color", "COLOR", "Color macro of the main matrix, usable as a modulation source", 0, 1, 6, 1, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro3", "Chaos", "CHAOS", "Chaos macro of the main matrix, usable as a modulation source", 0, 2, 6, 2, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro4", "Position", "POSITION", "Position macro of the main matrix, usable as a modulation source", 0, 3, 6, 3, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro5", "Geometry", "GEOMETRY", "Geometry macro of the main matrix, usable as a modulation source", 0, 4, 6, 4, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro6", "Material", "MATERIAL", "Material macro of the main matrix, usable as a modulation source", 0, 5, 6, 5, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro7", "Decay", "DECAY", "Decay macro of the main matrix, usable as a modulation source", 0, 6, 6, 6, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro8", "Resonate", "RESONATE", "Resonate macro of the main matrix, usable as a modulation source", 0, 7, 6, 7, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro9", "Drive", "DRIVE", "Drive macro of the main matrix, usable as a modulation source", 0, 8, 6, 8, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro10", "Body", "BODY", "Body macro of the main matrix, usable as a modulation source", 0, 9, 6, 9, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro11", "Space", "SPACE", "Space macro of the main matrix, usable as a modulation source", 0, 10, 6, 10, &metapatch_types[metapatch_type_index_macro], 0},
    {"morph", "Morph", "MORPH", "Blend between the main and the alternate matrix macro values", 0, 11, 6, 11, &metapatch_types[metapatch_type_index_default], 0},
    {"macro12", "Source 2", "SOURCE2", "Source 2 macro of the main matrix, usable as a modulation source", 0, 12, 6, 12, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro13", "FX 1", "FX1", "FX 1 macro of the main matrix, usable as a modulation source", 0, 13, 6, 13, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro14", "FX 2", "FX2", "FX 2 macro of the main matrix, usable as a modulation source", 0, 14, 6, 14, &metapatch_types[metapatch_type_index_macro], 0},
};
constexpr uint8_t layout_general_macros[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_general_macros[] = {11, 32, 33, 34, 35};
constexpr metapatch_output_t outputs_general_macros[] = {
    {"out1", "CC Out 1", "CC.OUT1", nullptr, &metapatch_types[metapatch_type_index_default]},
    {"out2", "CC Out 2", "CC.OUT2", nullptr, &metapatch_types[metapatch_type_index_default]},
    {"out3", "CC Out 3", "CC.OUT3", nullptr, &metapatch_types[metapatch_type_index_default]},
    {"out4", "CC Out 4", "CC.OUT4", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_general_macros2[] = {
    {"macro1", "Timbre", "TIMBRE", "Value of the Timbre macro in the alternate matrix, reached by morphing", 0, 0, 7, 0, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro2", "Color", "COLOR", "Value of the Color macro in the alternate matrix, reached by morphing", 0, 1, 7, 1, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro3", "Chaos", "CHAOS", "Value of the Chaos macro in the alternate matrix, reached by morphing", 0, 2, 7, 2, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro4", "Position", "POSITION", "Value of the Position macro in the alternate matrix, reached by morphing", 0, 3, 7, 3, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro5", "Geometry", "GEOMETRY", "Value of the Geometry macro in the alternate matrix, reached by morphing", 0, 4, 7, 4, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro6", "Material", "MATERIAL", "Value of the Material macro in the alternate matrix, reached by morphing", 0, 5, 7, 5, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro7", "Decay", "DECAY", "Value of the Decay macro in the alternate matrix, reached by morphing", 0, 6, 7, 6, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro8", "Resonate", "RESONATE", "Value of the Resonate macro in the alternate matrix, reached by morphing", 0, 7, 7, 7, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro9", "Drive", "DRIVE", "Value of the Drive macro in the alternate matrix, reached by morphing", 0, 8, 7, 8, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro10", "Body", "BODY", "Value of the Body macro in the alternate matrix, reached by morphing", 0, 9, 7, 9, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro11", "Space", "SPACE", "Value of the Space macro in the alternate matrix, reached by morphing", 0, 10, 7, 10, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro12", "Source 2", "SOURCE2", "Value of the Source 2 macro in the alternate matrix, reached by morphing", 0, 11, 7, 11, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro13", "FX 1", "FX1", "Value of the FX 1 macro in the alternate matrix, reached by morphing", 0, 12, 7, 12, &metapatch_types[metapatch_type_index_macro], 0},
    {"macro14", "FX 2", "FX2", "Value of the FX 2 macro in the alternate matrix, reached by morphing", 0, 13, 7, 13, &metapatch_types[metapatch_type_index_macro], 0},
};
constexpr uint8_t layout_general_macros2[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mappings_mapping[] = {
    {"source", "Source", "SOURCE", "Value source that drives this mapping", 0, 0, 0, 0, &metapatch_types[metapatch_type_index_value_source], 0},
    {"destination_module", "Destination module", "DST.MOD", "Module whose parameter this mapping modulates", 0, 1, 0, 1, &metapatch_types[metapatch_type_index_module_list], 0},
    {"destination_param", "Destination parameter", "DST.PARAM", "Parameter of the destination module that is modulated", 0, 2, 0, 2, &metapatch_types[metapatch_type_index_param], 0},
    {"amount", "Amount", "AMOUNT", "Depth and direction of the modulation", 0, 3, 0, 3, &metapatch_types[metapatch_type_index_mapping_amount], 127},
    {"min", "Minimum value", "MIN", "Lower end of the destination range the mapping covers", 0, 4, 0, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"max", "Maximum value", "MAX", "Upper end of the destination range the mapping covers", 0, 5, 0, 5, &metapatch_types[metapatch_type_index_default], 127},
    {"curve", "Curve amount", "CURVE", "Bends the response of the mapping in either direction", 0, 6, 0, 6, &metapatch_types[metapatch_type_index_bidirectional], 64},
    {"smoothing", "Smoothing amount", "SMOOTH", "Smoothing applied to the source to soften sudden changes", 0, 7, 0, 7, &metapatch_types[metapatch_type_index_glide_time], 0},
    {"scale", "Scale", "SCALE", "Scaling applied to the mapping's modulation", 0, 8, 0, 8, &metapatch_types[metapatch_type_index_default], 127},
    {"sidechain", "Sidechain", "SIDECH", "Second value source that changes the strength of this mapping", 0, 9, 0, 9, &metapatch_types[metapatch_type_index_value_source], 0},
    {"sidechain_amount", "Sidechain amount", "SC.AMT", "How strongly the sidechain source affects this mapping", 0, 10, 0, 10, &metapatch_types[metapatch_type_index_mapping_amount], 64},
};
constexpr uint8_t layout_mappings_mapping[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mappings_mapping[] = {3, 4, 5, 6, 7, 8, 10};
constexpr metapatch_param_t params_osc_none[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 0, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
};
constexpr uint8_t layout_osc_none[32] = {0, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_osc_bow[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 1, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"timbre", "Timbre", "TIMBRE", "Brightness of the bowing noise", 1, 1, 1, 1, &metapatch_types[metapatch_type_index_default], 64},
    {"pressure", "Bow pressure", "PRESSR", "How hard the bow presses, changing the grain of the noise", 1, 2, 1, 2, &metapatch_types[metapatch_type_index_default], 89},
};
constexpr uint8_t layout_osc_bow[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_bow[] = {32, 1, 2};
constexpr metapatch_output_t outputs_osc_bow[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_wind[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 2, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"timbre", "Timbre", "TIMBRE", "Tonal character of the wind noise", 1, 1, 2, 1, &metapatch_types[metapatch_type_index_default], 64},
    {"color", "Color", "COLOR", "Spectral color of the wind noise, from dark to bright", 1, 2, 2, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"flow", "Flow", "FLOW", "Strength of the air flow that drives the wind noise", 1, 3, 2, 3, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_wind[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_wind[] = {32, 1, 2, 3};
constexpr metapatch_output_t outputs_osc_wind[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_strike[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 3, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"timbre", "Timbre", "TIMBRE", "Tonal character of the percussive noise", 1, 1, 3, 1, &metapatch_types[metapatch_type_index_default], 64},
    {"mallet", "Mallet type", "MALLET", "Kind of mallet used for the strike, from soft to hard", 1, 2, 3, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that starts a new strike", 0, 3, 3, 3, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_strike[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_strike[] = {32, 1, 2};
constexpr metapatch_output_t outputs_osc_strike[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_noise[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 4, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
};
constexpr uint8_t layout_osc_noise[32] = {0, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_noise[] = {32};
constexpr metapatch_output_t outputs_osc_noise[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_nois[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 5, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 5, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 5, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 5, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"resonance", "Filter resonance", "RESO", "Resonance of the filter applied to the noise", 1, 4, 5, 4, &metapatch_types[metapatch_type_index_default], 127},
    {"mode", "Filter mode", "FILTER", "Response of the noise filter, moving continuously between filter types", 1, 5, 5, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_nois[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_nois[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_nois[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_twnq[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 6, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 6, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 6, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 6, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"resonance", "Filter resonance", "RESO", "Sharpness of the two resonant peaks", 1, 4, 6, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"peak_distance", "Peak distance", "PEAK", "Spacing in pitch between the two resonant peaks", 1, 5, 6, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_twnq[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_twnq[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_twnq[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_clkn[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 7, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 7, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 7, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 7, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"cycle_length", "Cycle length", "CYCLE", "Length of the repeating cycle of random samples", 1, 4, 7, 4, &metapatch_types[metapatch_type_index_default], 121},
    {"quantization", "Quantization", "BITS", "Amplitude resolution of the random samples", 1, 5, 7, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that restarts the random sample sequence", 0, 6, 7, 6, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_clkn[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_clkn[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_clkn[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_clou[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 8, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 8, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 8, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 8, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"density", "Grain density/overlap", "DENSITY", "Number and overlap of the grains in the cloud", 1, 4, 8, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"randomization", "Grain randomization", "RANDOM", "Amount of random variation between grains", 1, 5, 8, 5, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_osc_vemla_clou[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_clou[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_clou[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_prtc[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 9, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 9, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 9, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 9, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"density", "Particle density/overlap", "DENSITY", "Number and overlap of the particles", 1, 4, 9, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"randomization", "Particle randomization", "RANDOM", "Amount of random variation between particles", 1, 5, 9, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_prtc[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_prtc[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_prtc[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_qpsk[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 10, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 10, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 10, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 10, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"baud_rate", "Baud rate", "BAUD", "Speed at which data symbols are transmitted", 1, 4, 10, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"modulation", "Data modulation", "MOD", "Data pattern modulated onto the carrier", 1, 5, 10, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that restarts the data transmission", 0, 6, 10, 6, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_qpsk[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_qpsk[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_qpsk[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_toy[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 11, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 11, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 11, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 11, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"clock_rate", "Clock rate", "CLK.RATE", "Rate of the toy circuit's clock", 1, 4, 11, 4, &metapatch_types[metapatch_type_index_default], 127},
    {"bit_crushing", "Bit-crushing", "BITCRUSH", "Amount of circuit-bent bit reduction", 1, 5, 11, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_toy[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_toy[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_toy[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_modal_resonator[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 12, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 12, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the resonator in semitones", 0, 2, 12, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the resonator", 0, 3, 12, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"structure", "Harmonic structure", "STRUCT", "Harmonic structure of the resonating object, from harmonic to inharmonic", 1, 4, 12, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"brightness", "Brightness", "BRIGHT", "Amount of high-frequency content in the resonance", 1, 5, 12, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "How quickly the resonance dies away", 1, 6, 12, 6, &metapatch_types[metapatch_type_index_default], 64},
    {"position", "Position", "POSITION", "Point where the structure is excited, changing which modes ring", 1, 7, 12, 7, &metapatch_types[metapatch_type_index_default], 64},
    {"voices", "Voice count", "VOICES", "Number of resonator voices used", 0, 8, 12, 8, &metapatch_types[metapatch_type_index_modal_resonator_voice_count], 1},
    {"quality", "Quality", "QUALITY", "Processing quality of the resonator, trading detail for CPU load", 0, 9, 12, 9, &metapatch_types[metapatch_type_index_modal_resonator_quality], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that strikes the resonating structure", 0, 10, 12, 10, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_modal_resonator[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_modal_resonator[] = {32, 2, 3, 4, 5, 6, 7};
constexpr metapatch_output_t outputs_osc_modal_resonator[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_string_resonator[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 13, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 13, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the string in semitones", 0, 2, 13, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the string", 0, 3, 13, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"structure", "Structure", "STRUCT", "Structure of the vibrating string, changing its overtones", 1, 4, 13, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"brightness", "Brightness", "BRIGHT", "Amount of high-frequency content in the string sound", 1, 5, 13, 5, &metapatch_types[metapatch_type_index_default], 127},
    {"damping", "Damping", "DAMPING", "How quickly the string vibration dies away", 1, 6, 13, 6, &metapatch_types[metapatch_type_index_default], 64},
    {"position", "Position", "POSITION", "Point along the string where it is excited", 1, 7, 13, 7, &metapatch_types[metapatch_type_index_default], 64},
    {"voices", "Voice count", "VOICES", "Number of string voices used", 0, 8, 13, 8, &metapatch_types[metapatch_type_index_string_resonator_voice_count], 1},
    {"trigger", "Trigger", "TRIGGER", "Event that excites the string", 0, 9, 13, 9, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_string_resonator[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_string_resonator[] = {32, 2, 3, 4, 5, 6, 7};
constexpr metapatch_output_t outputs_osc_string_resonator[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_windaro[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 14, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 14, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 14, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 14, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"loss_filter", "Loss filter", "LSS.FLT", "Tone of the energy-loss filter in the bore, darker or brighter", 1, 4, 14, 4, &metapatch_types[metapatch_type_index_bidirectional], 64},
    {"noise", "Noise", "NOISE", "Amount of breath noise", 1, 5, 14, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"growl", "Growl", "GROWL", "Amount of growl in the tone", 1, 6, 14, 6, &metapatch_types[metapatch_type_index_default], 0},
    {"am_depth", "AM depth", "AM.DEPTH", "Depth of amplitude modulation, in either direction", 1, 7, 14, 7, &metapatch_types[metapatch_type_index_bidirectional], 64},
    {"preset", "Preset", "PRESET", "Instrument model simulated by the reed model", 0, 8, 14, 8, &metapatch_types[metapatch_type_index_windaro_preset], 0},
};
constexpr uint8_t layout_osc_windaro[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_windaro[] = {32, 2, 3, 4, 5, 6, 7};
constexpr metapatch_output_t outputs_osc_windaro[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_brass[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 15, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 15, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 15, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 15, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"timbre", "Timbre", "TIMBRE", "Brightness of the brass tone", 1, 4, 15, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"drive", "Drive", "DRIVE", "How hard the instrument is blown", 1, 5, 15, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"growl", "Growl", "GROWL", "Amount of growl in the tone", 1, 6, 15, 6, &metapatch_types[metapatch_type_index_default], 0},
    {"reflection", "Reflection", "REFL", "Amount of sound reflected back into the tube", 1, 7, 15, 7, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_osc_brass[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_brass[] = {32, 2, 3, 4, 5, 6, 7};
constexpr metapatch_output_t outputs_osc_brass[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_pluk[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 16, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 16, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 16, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 16, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"damping", "Damping", "DAMPING", "How quickly the plucked string loses its energy", 1, 4, 16, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"position", "Pluck position", "POSITION", "Point along the string where it is plucked", 1, 5, 16, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that plucks the string", 0, 6, 16, 6, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_pluk[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_pluk[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_pluk[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_bowd[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 17, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 17, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 17, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 17, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"friction", "Friction", "FRICTION", "Friction between the bow and the string", 1, 4, 17, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"position", "Bow position", "POSITION", "Point along the string where it is bowed", 1, 5, 17, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_bowd[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_bowd[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_bowd[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_blow[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 18, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 18, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 18, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 18, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"pressure", "Air pressure", "PRESSR", "Air pressure blown into the reed", 1, 4, 18, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"geometry", "Instrument geometry", "GEOM", "Shape of the instrument's body, changing its tone", 1, 5, 18, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_blow[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_blow[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_blow[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_flut[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 19, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 19, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 19, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 19, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"pressure", "Air pressure", "PRESSR", "Air pressure blown into the flute", 1, 4, 19, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"geometry", "Instrument geometry", "GEOM", "Shape of the flute's body, changing its tone", 1, 5, 19, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_flut[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_flut[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_flut[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_tonewheel_organ[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 20, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 20, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 20, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 20, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"gain", "Gain", "GAIN", "Drive level of the organ signal", 1, 4, 20, 4, &metapatch_types[metapatch_type_index_default], 95},
    {"click_level", "Key click level", "CLICK", "Level of the key click at the start of notes", 1, 5, 20, 5, &metapatch_types[metapatch_type_index_default], 32},
    {"perc_level", "Percussion level", "PERC", "Level of the percussive attack added to notes", 1, 6, 20, 6, &metapatch_types[metapatch_type_index_bidirectional], 95},
    {"preset", "Preset", "PRESET", "Built-in drawbar registration", 1, 7, 20, 7, &metapatch_types[metapatch_type_index_default], 64},
    {"mix", "Preset/custom mix", "MIX", "Balance between the preset registration and the custom drawbars", 1, 8, 20, 8, &metapatch_types[metapatch_type_index_default], 0},
    {"drawbar0", "Sub-fundamental", "16'", "Drawbar level of the sub-fundamental", 1, 9, 20, 9, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 0},
    {"drawbar1", "Sub-third", "5.1/3'", "Drawbar level of the sub-third", 1, 10, 20, 10, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 0},
    {"drawbar2", "Fundamental", "8'", "Drawbar level of the fundamental", 1, 11, 20, 11, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 127},
    {"drawbar3", "2nd harmonic", "4'", "Drawbar level of the 2nd harmonic", 1, 12, 20, 12, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 0},
    {"drawbar4", "3rd harmonic", "2.2/3'", "Drawbar level of the 3rd harmonic", 1, 13, 20, 13, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 0},
    {"drawbar5", "4th harmonic", "2'", "Drawbar level of the 4th harmonic", 1, 14, 20, 14, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 64},
    {"drawbar6", "5th harmonic", "1.3/5'", "Drawbar level of the 5th harmonic", 1, 15, 20, 15, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 0},
    {"drawbar7", "6th harmonic", "1.1/3'", "Drawbar level of the 6th harmonic", 1, 16, 20, 16, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 0},
    {"drawbar8", "8th harmonic", "1'", "Drawbar level of the 8th harmonic", 1, 17, 20, 17, &metapatch_types[metapatch_type_index_tonewheel_organ_drawbar], 0},
};
constexpr uint8_t layout_osc_tonewheel_organ[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_tonewheel_organ[] = {32, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr metapatch_output_t outputs_osc_tonewheel_organ[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_melodica[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 21, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 21, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 21, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 21, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"timbre", "Timbre", "TIMBRE", "Brightness of the free-reed tone", 1, 4, 21, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"color", "Color", "COLOR", "Tonal color of the reed sound", 1, 5, 21, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"oversampling", "Oversampling", "OVERSPL", "Run the model at a higher rate to reduce aliasing", 0, 6, 21, 6, &metapatch_types[metapatch_type_index_boolean], 1},
    {"trigger", "Note trigger", "TRIGGER", "Event that starts a new note on the reed", 0, 7, 21, 7, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_melodica[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_melodica[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_melodica[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_bell[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 22, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 22, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 22, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 22, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"damping", "Damping", "DAMPING", "How quickly the bell's partials die away", 1, 4, 22, 4, &metapatch_types[metapatch_type_index_default], 95},
    {"inharmonicity", "Inharmonicity", "INHARM.", "How far the partials stray from harmonic ratios", 1, 5, 22, 5, &metapatch_types[metapatch_type_index_default], 127},
    {"trigger", "Trigger", "TRIGGER", "Event that strikes the bell", 0, 6, 22, 6, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_bell[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_bell[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_bell[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_drum[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 23, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 23, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 23, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 23, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"damping", "Damping", "DAMPING", "How quickly the drum's partials die away", 1, 4, 23, 4, &metapatch_types[metapatch_type_index_default], 95},
    {"brightness", "Brightness", "BRIGHT", "Amount of high partials in the drum sound", 1, 5, 23, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that strikes the drum", 0, 6, 23, 6, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_drum[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_drum[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_drum[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_kick[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 24, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 24, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 24, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 24, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"decay", "Resonant decay", "DECAY", "Length of the kick's resonant body", 1, 4, 24, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"tone", "Tone", "TONE", "Brightness of the kick", 1, 5, 24, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that hits the kick drum", 0, 6, 24, 6, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_kick[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_kick[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_kick[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_cymb[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 25, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 25, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 25, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 25, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"filter", "Filter", "FILTER", "Cutoff of the filter shaping the cymbal sound", 1, 4, 25, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"tone", "Tone", "TONE", "Balance between the cymbal's tonal and noisy parts", 1, 5, 25, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_cymb[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_cymb[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_cymb[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_snar[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 26, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 26, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 26, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 26, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"tone", "Tone", "TONE", "Tonal balance of the snare's drum body", 1, 4, 26, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"snappy", "Noise mix", "SNAPPY", "Amount of snare-wire noise mixed with the drum body", 1, 5, 26, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that hits the snare drum", 0, 6, 26, 6, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_snar[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_snar[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_snar[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_sine[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 27, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 27, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 27, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 27, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
};
constexpr uint8_t layout_osc_sine[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_sine[] = {32, 2, 3};
constexpr metapatch_output_t outputs_osc_sine[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_triangle[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 28, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 28, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 28, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 28, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
};
constexpr uint8_t layout_osc_triangle[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_triangle[] = {32, 2, 3};
constexpr metapatch_output_t outputs_osc_triangle[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_square[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 29, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 29, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 29, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 29, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"pulse_width", "Pulse width", "PWM", "Width of the pulse, from square to narrow", 1, 4, 29, 4, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_square[32] = {0, 1, 2, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_square[] = {32, 2, 3, 4};
constexpr metapatch_output_t outputs_osc_square[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_sawtooth[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 30, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 30, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 30, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 30, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
};
constexpr uint8_t layout_osc_sawtooth[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_sawtooth[] = {32, 2, 3};
constexpr metapatch_output_t outputs_osc_sawtooth[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_va[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 31, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 31, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 31, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 31, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"waveform", "Waveform", "WAVE", "Waveform of the oscillator, morphing smoothly between shapes", 1, 4, 31, 4, &metapatch_types[metapatch_type_index_va_waveform], 0},
};
constexpr uint8_t layout_osc_va[32] = {0, 1, 2, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_va[] = {32, 2, 3, 4};
constexpr metapatch_output_t outputs_osc_va[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_sub[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 32, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 32, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 32, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 32, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"pwm", "Pulse width", "PWM", "Pulse width of the main waveform", 1, 4, 32, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"sub", "Sub-oscillator", "SUB", "Level of the sub-oscillator", 1, 5, 32, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"waveform", "Waveform", "WAVE", "Main waveform: square or sawtooth", 0, 6, 32, 6, &metapatch_types[metapatch_type_index_vemla_sub_waveform], 0},
};
constexpr uint8_t layout_osc_vemla_sub[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_sub[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_sub[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_csaw[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 33, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 33, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 33, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 33, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"notch_width", "Notch width", "NOTCH", "Width of the notch in the sawtooth", 1, 4, 33, 4, &metapatch_types[metapatch_type_index_25percent], 64},
    {"discontinuity_depth", "Discontinuity depth", "DEPTH", "Depth of the step in the sawtooth, in either direction", 1, 5, 33, 5, &metapatch_types[metapatch_type_index_bidirectional], 64},
};
constexpr uint8_t layout_osc_vemla_csaw[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_csaw[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_csaw[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_morph[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 34, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 34, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 34, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 34, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"waveform", "Waveform", "WAVE", "Waveform, morphing from triangle to sawtooth to square to pulse", 1, 4, 34, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"tone", "Tone", "TONE", "Brightness of the waveform", 1, 5, 34, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_morph[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_morph[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_morph[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_sawsqr[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 35, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 35, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 35, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 35, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"timbre", "Timbre", "TIMBRE", "Shape of the blended waves, changing their harmonic content", 1, 4, 35, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"waveform", "Waveform", "WAVE", "Blend between the sawtooth and the square wave", 1, 5, 35, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_sawsqr[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_sawsqr[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_sawsqr[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_fold[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 36, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 36, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 36, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 36, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"fold", "Folding strength", "FOLD", "Amount of wavefolding applied", 1, 4, 36, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"waveform", "Waveform", "WAVE", "Balance between the folded sine and the folded triangle", 1, 5, 36, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_fold[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_fold[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_fold[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_sync[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 37, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 37, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 37, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 37, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"sync", "Sync frequency", "SYNC", "Frequency of the synced waveform relative to the master", 1, 4, 37, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"balance", "Balance", "BALANCE", "Mix between the two hard-synced waveforms", 1, 5, 37, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"waveform", "Waveform", "WAVE", "Shape of the synced waveforms: square or sawtooth", 0, 6, 37, 6, &metapatch_types[metapatch_type_index_vemla_sync_waveform], 0},
    {"pwm", "Pulse width", "PWM", "Pulse width of the square waveforms", 1, 7, 37, 7, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_sync[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_sync[] = {32, 2, 3, 4, 5, 7};
constexpr metapatch_output_t outputs_osc_vemla_sync[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_x3[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 38, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 38, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 38, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 38, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"pitch2", "Pitch 2", "PITCH2", "Transposition of the second oscillator in semitones", 0, 4, 38, 4, &metapatch_types[metapatch_type_index_pitch_semitone], 52},
    {"pitch3", "Pitch 3", "PITCH3", "Transposition of the third oscillator in semitones", 0, 5, 38, 5, &metapatch_types[metapatch_type_index_pitch_semitone], 76},
    {"waveform", "Waveform", "WAVE", "Waveform shared by the three oscillators", 0, 6, 38, 6, &metapatch_types[metapatch_type_index_vemla_x3_waveform], 0},
};
constexpr uint8_t layout_osc_vemla_x3[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_x3[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_x3[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_sawswarm[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 39, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 39, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 39, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 39, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"detune", "Detune amount", "DETUNE", "Spread in pitch between the seven sawtooths", 1, 4, 39, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"filter", "High-pass filter", "FILTER", "Cutoff of the high-pass filter on the swarm", 1, 5, 39, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_sawswarm[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_sawswarm[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_sawswarm[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_sawcomb[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 40, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 40, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 40, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 40, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"tuning", "Tuning", "TUNING", "Tuning of the comb filter relative to the note, in semitones", 0, 4, 40, 4, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"feedback", "Delay feedback", "FEEDBK", "Feedback of the comb filter's delay, setting its resonance", 1, 5, 40, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_sawcomb[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_sawcomb[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_sawcomb[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_buzz[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 41, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 41, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 41, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 41, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"waveform", "Waveform", "WAVE", "Number of sine waves, from one to many", 1, 4, 41, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"detune", "Detune", "DETUNE", "Detuning between the sine waves", 0, 5, 41, 5, &metapatch_types[metapatch_type_index_pitch_fine], 64},
};
constexpr uint8_t layout_osc_vemla_buzz[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_buzz[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_buzz[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_vosm[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 42, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 42, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 42, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 42, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"formant2", "Second formant", "FMT2", "Shift of the second formant, up or down", 1, 4, 42, 4, &metapatch_types[metapatch_type_index_bidirectional], 32},
    {"formant3", "Third formant", "FMT3", "Shift of the third formant, up or down", 1, 5, 42, 5, &metapatch_types[metapatch_type_index_bidirectional], 96},
    {"carrier_shape", "Carrier shape", "CARRIER", "Shape of the carrier waveform under the formants", 1, 6, 42, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_vosm[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_vosm[] = {32, 2, 3, 4, 5, 6};
constexpr metapatch_output_t outputs_osc_vemla_vosm[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_vowl[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 43, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 43, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 43, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 43, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"vowel", "Vowel", "VOWEL", "Vowel being spoken", 1, 4, 43, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"age", "Age", "AGE", "Apparent age of the voice", 1, 5, 43, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"consonant", "Consonant", "CONSON.", "Consonant spoken at the start of the sound", 1, 6, 43, 6, &metapatch_types[metapatch_type_index_default], 0},
    {"consonant_length", "Consonant length", "CONS.LEN", "Length of the consonant sound", 1, 7, 43, 7, &metapatch_types[metapatch_type_index_default], 0},
    {"trigger", "Consonant trigger", "CNS.TRIG", "Event that speaks the consonant", 0, 8, 43, 8, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_osc_vemla_vowl[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_vowl[] = {32, 2, 3, 4, 5, 6, 7};
constexpr metapatch_output_t outputs_osc_vemla_vowl[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_vfof[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 44, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 44, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 44, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 44, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"vowel", "Vowel", "VOWEL", "Vowel sung by the voice", 1, 4, 44, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"age", "Age", "AGE", "Apparent age of the voice", 1, 5, 44, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_vfof[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_vfof[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_vfof[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_harm[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 45, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 45, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 45, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 45, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"frequency", "Central frequency", "FREQ", "Harmonic around which the spectrum is centered", 1, 4, 45, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"bandwidth", "Bandwidth", "BW", "Width of the band of harmonics, in either direction", 1, 5, 45, 5, &metapatch_types[metapatch_type_index_bidirectional], 64},
};
constexpr uint8_t layout_osc_vemla_harm[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_harm[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_harm[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_fm[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 46, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 46, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 46, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 46, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"modulation_index", "Modulation index", "MOD.IDX", "Depth of frequency modulation, adding brightness", 1, 4, 46, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"harmonicity_ratio", "Harmonicity ratio", "RATIO", "Frequency ratio between the modulator and the carrier", 1, 5, 46, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"topology", "Operator topology", "TOPOLOGY", "How the two operators are connected", 0, 6, 46, 6, &metapatch_types[metapatch_type_index_vemla_fm_topology], 0},
};
constexpr uint8_t layout_osc_vemla_fm[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_fm[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_fm[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_meow[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 47, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 47, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 47, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 47, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"index", "Modulation", "MOD", "Depth of the frequency modulation between the saw operators", 1, 4, 47, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"feedback", "Feedback", "FEEDBK", "Amount of operator feedback", 1, 5, 47, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"crossfade", "Crossfade", "XFADE", "Balance between the two operators' outputs", 1, 6, 47, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_meow[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_meow[] = {32, 2, 3, 4, 5, 6};
constexpr metapatch_output_t outputs_osc_meow[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_zpdf[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 48, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 48, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 48, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 48, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"cutoff", "Filter cutoff", "CUTOFF", "Cutoff of the emulated resonant filter", 1, 4, 48, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"waveform", "Waveform", "WAVE", "Shape of the phase-distorted waveform", 1, 5, 48, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"mode", "Filter mode", "MODE", "Filter response emulated: low-pass, peaking, band-pass or high-pass", 0, 6, 48, 6, &metapatch_types[metapatch_type_index_vemla_zpdf_mode], 0},
};
constexpr uint8_t layout_osc_vemla_zpdf[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_zpdf[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_zpdf[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_wtbl[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 49, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 49, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 49, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 49, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"sweep", "Sweep", "SWEEP", "Position within the wavetable", 1, 4, 49, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"wavetable", "Wavetable", "WAVETBL", "Wavetable being played", 1, 5, 49, 5, &metapatch_types[metapatch_type_index_vemla_wtbl_wavetable], 0},
};
constexpr uint8_t layout_osc_vemla_wtbl[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_wtbl[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_wtbl[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_wmap[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 50, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 50, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 50, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 50, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"xpos", "X scanning", "X", "Horizontal position in the 2D wave map", 1, 4, 50, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"ypos", "Y scanning", "Y", "Vertical position in the 2D wave map", 1, 5, 50, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_wmap[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_wmap[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_wmap[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_wlin[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 51, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 51, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 51, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 51, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"wavetable", "Wavetable", "WAVETBL", "Wavetable being played", 1, 4, 51, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"lerp", "Interpolation", "LERP", "Position within the wavetable, interpolated between waves", 1, 5, 51, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_osc_vemla_wlin[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_wlin[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_wlin[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_vemla_wtx4[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 52, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 52, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the oscillator in semitones", 0, 2, 52, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the oscillator", 0, 3, 52, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"morph", "Morph", "MORPH", "Position within the wavetable for all four voices", 1, 4, 52, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"chord", "Detune/chord", "CHORD", "Detuning or chord intervals between the four voices", 1, 5, 52, 5, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_osc_vemla_wtx4[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_vemla_wtx4[] = {32, 2, 3, 4, 5};
constexpr metapatch_output_t outputs_osc_vemla_wtx4[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_osc_replicant[] = {
    {"type", "Type", "TYPE", "Kind of oscillator in this slot", 0, 0, 53, 0, &metapatch_types[metapatch_type_index_osc_type], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 1, 53, 1, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the copy in semitones", 0, 2, 53, 2, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the copy", 0, 3, 53, 3, &metapatch_types[metapatch_type_index_pitch_fine], 64},
};
constexpr uint8_t layout_osc_replicant[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_osc_replicant[] = {32, 2, 3};
constexpr metapatch_output_t outputs_osc_replicant[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_fx_none[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 0, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
};
constexpr uint8_t layout_fx_none[32] = {0, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_fx_modal_resonator[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 1, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 1, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 1, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 1, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"structure", "Harmonic structure", "STRUCT", "Harmonic structure of the resonating object, from harmonic to inharmonic", 1, 4, 1, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"brightness", "Brightness", "BRIGHT", "Amount of high-frequency content in the resonance", 1, 5, 1, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "How quickly the resonance dies away", 1, 6, 1, 6, &metapatch_types[metapatch_type_index_default], 64},
    {"position", "Position", "POSITION", "Point where the input excites the structure", 1, 7, 1, 7, &metapatch_types[metapatch_type_index_default], 64},
    {"voices", "Voice count", "VOICES", "Number of resonator voices used", 0, 8, 1, 8, &metapatch_types[metapatch_type_index_modal_resonator_voice_count], 1},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 9, 1, 9, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the resonator in semitones", 0, 10, 1, 10, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the resonator", 0, 11, 1, 11, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"quality", "Quality", "QUALITY", "Processing quality of the resonator, trading detail for CPU load", 0, 12, 1, 12, &metapatch_types[metapatch_type_index_modal_resonator_quality], 0},
};
constexpr uint8_t layout_fx_modal_resonator[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_modal_resonator[] = {2, 3, 4, 5, 6, 7, 10, 11};
constexpr metapatch_param_t params_fx_string_resonator[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 2, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 2, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 2, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 2, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"structure", "Structure", "STRUCT", "Structure of the vibrating string, changing its overtones", 1, 4, 2, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"brightness", "Brightness", "BRIGHT", "Amount of high-frequency content in the string sound", 1, 5, 2, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "How quickly the string vibration dies away", 1, 6, 2, 6, &metapatch_types[metapatch_type_index_default], 64},
    {"position", "Position", "POSITION", "Point along the string where the input excites it", 1, 7, 2, 7, &metapatch_types[metapatch_type_index_default], 64},
    {"voices", "Voice count", "VOICES", "Number of string voices used", 0, 8, 2, 8, &metapatch_types[metapatch_type_index_string_resonator_voice_count], 1},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 9, 2, 9, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the string in semitones", 0, 10, 2, 10, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the string", 0, 11, 2, 11, &metapatch_types[metapatch_type_index_pitch_fine], 64},
};
constexpr uint8_t layout_fx_string_resonator[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_string_resonator[] = {2, 3, 4, 5, 6, 7, 10, 11};
constexpr metapatch_param_t params_fx_snare_drum[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 3, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 3, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 3, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 3, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"tuning", "Head tuning", "TUNING", "Tuning of the drum head", 1, 4, 3, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"buzz", "Buzz", "BUZZ", "Amount of snare-wire buzz", 1, 5, 3, 5, &metapatch_types[metapatch_type_index_default], 25},
    {"damping", "Damping", "DAMPING", "How quickly the drum stops ringing, in either direction", 1, 6, 3, 6, &metapatch_types[metapatch_type_index_bidirectional], 114},
    {"distance", "Position", "POS", "Point on the drum head where the input excites it", 1, 7, 3, 7, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_fx_snare_drum[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_snare_drum[] = {2, 3, 4, 5, 6, 7};
constexpr metapatch_param_t params_fx_formant_filter[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 4, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 4, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 4, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 4, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"vowel", "Vowel", "VOWEL", "Vowel the formant filter imitates", 1, 4, 4, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"age", "Age", "AGE", "Apparent age of the voice, shifting the formants", 1, 5, 4, 5, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_formant_filter[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_formant_filter[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_comb_filter[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 5, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 5, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 5, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 5, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"feedback", "Delay feedback", "FEEDBK", "Feedback of the comb delay, setting how long it resonates", 1, 4, 5, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 5, 5, 5, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the comb filter in semitones", 0, 6, 5, 6, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the comb filter", 0, 7, 5, 7, &metapatch_types[metapatch_type_index_pitch_fine], 64},
};
constexpr uint8_t layout_fx_comb_filter[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_comb_filter[] = {2, 3, 4, 6, 7};
constexpr metapatch_param_t params_fx_filter_bank[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 6, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 6, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 2, 6, 2, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the filtered signal mixed with the input", 0, 3, 6, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 127},
    {"semitone_1", "Filter 1 Pitch (semitones)", "SEMI1", "Tuning of band-pass filter 1 in semitones", 0, 4, 6, 4, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"semitone_2", "Filter 2 Pitch (semitones)", "SEMI2", "Tuning of band-pass filter 2 in semitones", 0, 5, 6, 5, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"semitone_3", "Filter 3 Pitch (semitones)", "SEMI3", "Tuning of band-pass filter 3 in semitones", 0, 6, 6, 6, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"semitone_4", "Filter 4 Pitch (semitones)", "SEMI4", "Tuning of band-pass filter 4 in semitones", 0, 7, 6, 7, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine_1", "Filter 1 Pitch (fine)", "FINE1", "Fine tuning of band-pass filter 1", 0, 8, 6, 8, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine_2", "Filter 2 Pitch (fine)", "FINE2", "Fine tuning of band-pass filter 2", 0, 9, 6, 9, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine_3", "Filter 3 Pitch (fine)", "FINE3", "Fine tuning of band-pass filter 3", 0, 10, 6, 10, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine_4", "Filter 4 Pitch (fine)", "FINE4", "Fine tuning of band-pass filter 4", 0, 11, 6, 11, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"resonance_1", "Filter 1 Resonance", "RESO1", "Resonance of band-pass filter 1", 1, 12, 6, 12, &metapatch_types[metapatch_type_index_default], 32},
    {"resonance_2", "Filter 2 Resonance", "RESO2", "Resonance of band-pass filter 2", 1, 13, 6, 13, &metapatch_types[metapatch_type_index_default], 32},
    {"resonance_3", "Filter 3 Resonance", "RESO3", "Resonance of band-pass filter 3", 1, 14, 6, 14, &metapatch_types[metapatch_type_index_default], 32},
    {"resonance_4", "Filter 4 Resonance", "RESO4", "Resonance of band-pass filter 4", 1, 15, 6, 15, &metapatch_types[metapatch_type_index_default], 32},
    {"level_1", "Filter 1 Gain", "LEVEL1", "Gain of band-pass filter 1", 0, 16, 6, 16, &metapatch_types[metapatch_type_index_gain], 32},
    {"level_2", "Filter 2 Gain", "LEVEL2", "Gain of band-pass filter 2", 0, 17, 6, 17, &metapatch_types[metapatch_type_index_gain], 32},
    {"level_3", "Filter 3 Gain", "LEVEL3", "Gain of band-pass filter 3", 0, 18, 6, 18, &metapatch_types[metapatch_type_index_gain], 32},
    {"level_4", "Filter 4 Gain", "LEVEL4", "Gain of band-pass filter 4", 0, 19, 6, 19, &metapatch_types[metapatch_type_index_gain], 32},
};
constexpr uint8_t layout_fx_filter_bank[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_filter_bank[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr metapatch_param_t params_fx_filter_svf[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 7, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 7, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 2, 7, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 127},
    {"mode", "Filter mode", "MODE", "Filter response: low-pass, high-pass, band-pass or notch", 0, 3, 7, 3, &metapatch_types[metapatch_type_index_filter_svf_mode], 0},
    {"cutoff", "Cutoff frequency", "CUTOFF", "Cutoff frequency of the filter", 1, 4, 7, 4, &metapatch_types[metapatch_type_index_filter_cutoff], 64},
    {"resonance", "Resonance", "RESO", "Emphasis of the frequencies around the cutoff", 1, 5, 7, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"keyfollow", "Keyfollow", "K.FOLLOW", "How much the cutoff follows the note pitch, in either direction", 1, 6, 7, 6, &metapatch_types[metapatch_type_index_keyfollow], 64},
};
constexpr uint8_t layout_fx_filter_svf[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_filter_svf[] = {2, 4, 5, 6};
constexpr metapatch_param_t params_fx_filter_ladder[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 8, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 8, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 2, 8, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 127},
    {"mode", "Filter mode", "MODE", "Filter response and slope: low-pass, high-pass, band-pass or notch", 0, 3, 8, 3, &metapatch_types[metapatch_type_index_filter_ladder_mode], 0},
    {"cutoff", "Cutoff frequency", "CUTOFF", "Cutoff frequency of the filter", 1, 4, 8, 4, &metapatch_types[metapatch_type_index_filter_cutoff], 64},
    {"resonance", "Resonance", "RESO", "Emphasis of the frequencies around the cutoff", 1, 5, 8, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"keyfollow", "Keyfollow", "K.FOLLOW", "How much the cutoff follows the note pitch, in either direction", 1, 6, 8, 6, &metapatch_types[metapatch_type_index_keyfollow], 64},
};
constexpr uint8_t layout_fx_filter_ladder[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_filter_ladder[] = {2, 4, 5, 6};
constexpr metapatch_param_t params_fx_simple_eq[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 9, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 9, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 9, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 9, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"low_pass", "Low-pass", "LOWPASS", "Cutoff of the low-pass filter that removes highs", 1, 4, 9, 4, &metapatch_types[metapatch_type_index_default], 127},
    {"high_pass", "High-pass", "HIPASS", "Cutoff of the high-pass filter that removes lows", 1, 5, 9, 5, &metapatch_types[metapatch_type_index_default], 127},
    {"peak", "Peak frequency", "PEAKFRQ", "Center frequency of the peaking band", 1, 6, 9, 6, &metapatch_types[metapatch_type_index_default], 127},
    {"peak_q", "Peak Q", "PEAK.Q", "Width of the peaking band", 1, 7, 9, 7, &metapatch_types[metapatch_type_index_default], 0},
    {"peak_gain", "Peak gain", "PEAKGAIN", "Boost or cut of the peaking band", 1, 8, 9, 8, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_simple_eq[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_simple_eq[] = {2, 3, 4, 5, 6, 7, 8};
constexpr metapatch_param_t params_fx_vca[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 10, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 10, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"level", "Level", "LEVEL", "Level the input signal is attenuated to", 0, 2, 10, 2, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_vca[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_vca[] = {2};
constexpr metapatch_param_t params_fx_tremolo[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 11, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 11, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"speed", "Rotation speed", "SPEED", "Speed of the periodic level changes", 1, 2, 11, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"amount", "Amount", "AMOUNT", "Depth of the periodic level changes", 1, 3, 11, 3, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_tremolo[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_tremolo[] = {2, 3};
constexpr metapatch_param_t params_fx_noise_gate[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 12, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 12, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 12, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 127},
    {"sidechain", "Sidechain", "SIDECH", "Open the gate from a sidechain signal instead of its own input", 0, 2, 12, 3, &metapatch_types[metapatch_type_index_boolean], 0},
    {"threshold", "Threshold level", "THRESH", "Level below which the input is attenuated", 1, 4, 12, 4, &metapatch_types[metapatch_type_index_compressor_threshold], 64},
    {"attack", "Attack time", "ATTACK", "Time the gate takes to open", 1, 5, 12, 5, &metapatch_types[metapatch_type_index_noise_gate_attack_time], 4},
    {"hold", "Hold time", "HOLD", "Time the gate stays open after the signal drops", 1, 6, 12, 6, &metapatch_types[metapatch_type_index_noise_gate_hold_time], 64},
    {"release", "Release time", "RELEASE", "Time the gate takes to close", 1, 7, 12, 7, &metapatch_types[metapatch_type_index_noise_gate_release_time], 89},
    {"hysteresis", "Hysteresis amount", "HYST", "Gap between the opening and closing levels, avoiding chatter", 1, 8, 12, 8, &metapatch_types[metapatch_type_index_noise_gate_hysteresis], 64},
    {"attenuation", "Attenuation level", "ATTN", "Level the signal is reduced to while the gate is closed", 0, 9, 12, 9, &metapatch_types[metapatch_type_index_compressor_threshold], 0},
    {"inverted", "Invert", "INVERT", "Invert the gate so that it attenuates loud signals instead of quiet ones", 0, 11, 12, 10, &metapatch_types[metapatch_type_index_boolean], 0},
    {"lookahead", "Lookahead time", "LOOKAHD", "Lookahead that lets the gate open ahead of transients", 0, 10, 12, 11, &metapatch_types[metapatch_type_index_noise_gate_lookahead], 0},
};
constexpr uint8_t layout_fx_noise_gate[32] = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 11, 10, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_noise_gate[] = {2, 4, 5, 6, 7, 8, 9};
constexpr metapatch_param_t params_fx_compressor[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 13, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 13, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 13, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 127},
    {"sidechain", "Sidechain", "SIDECH", "Drive the compression from a sidechain signal instead of its own input", 0, 2, 13, 3, &metapatch_types[metapatch_type_index_boolean], 0},
    {"threshold", "Threshold level", "THRESH", "Level above which compression starts", 1, 4, 13, 4, &metapatch_types[metapatch_type_index_compressor_threshold], 95},
    {"ratio", "Compression ratio", "RATIO", "Strength of the compression above the threshold", 1, 5, 13, 5, &metapatch_types[metapatch_type_index_compressor_ratio], 64},
    {"attack", "Attack time", "ATTACK", "How fast the compressor reacts to rising levels", 1, 6, 13, 6, &metapatch_types[metapatch_type_index_compressor_attack_time], 4},
    {"release", "Release time", "RELEASE", "How fast the compressor recovers when the level drops", 1, 7, 13, 7, &metapatch_types[metapatch_type_index_compressor_release_time], 32},
    {"knee_width", "Knee width", "KNEE", "Softness of the transition around the threshold", 1, 8, 13, 8, &metapatch_types[metapatch_type_index_compressor_knee_width], 0},
    {"makeup_gain", "Makeup gain", "MAKEUP", "Gain applied after compression to restore the level", 0, 9, 13, 9, &metapatch_types[metapatch_type_index_compressor_makeup_gain], 0},
    {"lookahead", "Lookahead time", "LOOKAHD", "Lookahead that lets the compressor catch transients", 0, 10, 13, 10, &metapatch_types[metapatch_type_index_compressor_lookahead], 0},
};
constexpr uint8_t layout_fx_compressor[32] = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_compressor[] = {2, 4, 5, 6, 7, 8, 9};
constexpr metapatch_param_t params_fx_booster[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 14, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 14, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"sensitivity", "Sensitivity", "SENS", "How strongly the booster reacts to the input level", 1, 2, 14, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"boost", "Boost amount", "AMOUNT", "Tames the dynamics in one direction, boosts them in the other", 0, 3, 14, 3, &metapatch_types[metapatch_type_index_booster_amount], 64},
};
constexpr uint8_t layout_fx_booster[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_booster[] = {2, 3};
constexpr metapatch_param_t params_fx_crossfader[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 15, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 15, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"mix", "Mix", "MIX", "Balance between the two inputs", 1, 2, 15, 2, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_crossfader[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_crossfader[] = {2};
constexpr metapatch_param_t params_fx_crossfader_drive[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 16, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 16, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"gain", "Gain", "GAIN", "Drive applied to the first input", 0, 2, 16, 2, &metapatch_types[metapatch_type_index_gain], 32},
    {"gain2", "Gain 2", "GAIN2", "Drive applied to the second input", 0, 5, 16, 3, &metapatch_types[metapatch_type_index_gain], 32},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 6, 16, 4, &metapatch_types[metapatch_type_index_fx_dry_wet], 127},
    {"mix", "Mix", "MIX", "Balance between the two driven inputs", 1, 3, 16, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 4, 16, 6, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_crossfader_drive[32] = {0, 1, 2, 5, 6, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_crossfader_drive[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_rotary_speaker_stereo[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 17, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"input_bus", "Bus for input", "BUS", "Bus or buses fed into the rotary speaker", 0, 1, 17, 1, &metapatch_types[metapatch_type_index_bus_with_both], 0},
    {"speed", "Rotation speed", "SPEED", "Rotation speed of the speaker", 1, 2, 17, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"amount", "Amount", "AMOUNT", "Strength of the rotary speaker effect", 1, 3, 17, 3, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_rotary_speaker_stereo[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_rotary_speaker_stereo[] = {2, 3};
constexpr metapatch_param_t params_fx_saturating_amplifier[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 18, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 18, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 18, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"gain", "Gain", "GAIN", "Amplifier gain, driving it into saturation", 0, 2, 18, 3, &metapatch_types[metapatch_type_index_gain], 32},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 4, 18, 4, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_saturating_amplifier[32] = {0, 1, 3, 2, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_saturating_amplifier[] = {2, 3};
constexpr metapatch_param_t params_fx_drive[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 19, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 19, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 19, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"drive", "Drive", "DRIVE", "Amount of saturation", 1, 2, 19, 3, &metapatch_types[metapatch_type_index_default], 64},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 4, 19, 4, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_drive[32] = {0, 1, 3, 2, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_drive[] = {2, 3};
constexpr metapatch_param_t params_fx_bitcrusher[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 20, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 20, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 20, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"depth", "Depth", "DEPTH", "Bit depth the signal is reduced to", 1, 2, 20, 3, &metapatch_types[metapatch_type_index_bitcrusher_depth], 64},
    {"reduction", "Sample rate reduction", "REDUX", "Amount of sample rate reduction", 1, 4, 20, 4, &metapatch_types[metapatch_type_index_bitcrusher_reduction], 0},
};
constexpr uint8_t layout_fx_bitcrusher[32] = {0, 1, 3, 2, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_bitcrusher[] = {2, 3, 4};
constexpr metapatch_param_t params_fx_crossfolder[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 21, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 21, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 21, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"gain", "Gain", "GAIN", "Level of the first input going into the folder", 0, 2, 21, 3, &metapatch_types[metapatch_type_index_gain], 32},
    {"gain2", "Gain 2", "GAIN2", "Level of the second input going into the folder", 0, 6, 21, 4, &metapatch_types[metapatch_type_index_gain], 32},
    {"fold", "Wavefold amount", "FOLD", "Amount of wavefolding", 1, 4, 21, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 5, 21, 6, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_crossfolder[32] = {0, 1, 3, 2, 5, 6, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_crossfolder[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_ringmod[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 22, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 22, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 22, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"gain", "Gain", "GAIN", "Level of the first input going into the effect", 0, 2, 22, 3, &metapatch_types[metapatch_type_index_gain], 32},
    {"gain2", "Gain 2", "GAIN2", "Level of the second input going into the effect", 0, 6, 22, 4, &metapatch_types[metapatch_type_index_gain], 32},
    {"boost", "Gain boost", "BOOST", "Extra gain applied to the ring-modulated signal", 1, 4, 22, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"analog", "Analog", "ANALOG", "Use an analog-style ring modulator instead of a pure multiplication", 0, 7, 22, 6, &metapatch_types[metapatch_type_index_boolean], 0},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 5, 22, 7, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_ringmod[32] = {0, 1, 3, 2, 5, 7, 4, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_ringmod[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_xormod[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 23, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 23, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 23, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"gain", "Gain", "GAIN", "Level of the first input going into the effect", 0, 2, 23, 3, &metapatch_types[metapatch_type_index_gain], 32},
    {"gain2", "Gain 2", "GAIN2", "Level of the second input going into the effect", 0, 6, 23, 4, &metapatch_types[metapatch_type_index_gain], 32},
    {"bits", "Bits to XOR", "BITS", "Number of bits of the two inputs that are XORed", 1, 4, 23, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 5, 23, 6, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_xormod[32] = {0, 1, 3, 2, 5, 6, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_xormod[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_cmpmod[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 24, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 24, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 24, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"gain", "Gain", "GAIN", "Level of the first input going into the effect", 0, 2, 24, 3, &metapatch_types[metapatch_type_index_gain], 32},
    {"gain2", "Gain 2", "GAIN2", "Level of the second input going into the effect", 0, 6, 24, 4, &metapatch_types[metapatch_type_index_gain], 32},
    {"comparison_operator", "Operator", "OP", "Comparison operator used to combine the two inputs", 1, 4, 24, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 5, 24, 6, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_cmpmod[32] = {0, 1, 3, 2, 5, 6, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_cmpmod[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_chorus[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 25, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 25, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 25, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 25, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"time", "Delay time", "TIME", "Base delay time of the chorus", 1, 4, 25, 4, &metapatch_types[metapatch_type_index_chorus_time], 64},
    {"feedback", "Feedback", "FEEDBK", "Amount of output fed back into the chorus delay", 1, 5, 25, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"modulation_rate", "Modulation rate", "MOD.RATE", "Speed of the delay time modulation", 1, 6, 25, 6, &metapatch_types[metapatch_type_index_chorus_rate], 64},
    {"modulation_amount", "Modulation amount", "MOD.AMT", "Depth of the delay time modulation", 1, 7, 25, 7, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_fx_chorus[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_chorus[] = {2, 3, 4, 5, 6, 7};
constexpr metapatch_param_t params_fx_phaser[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 26, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 26, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 26, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 26, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"rate", "Rate", "RATE", "Speed of the phaser sweep", 1, 4, 26, 4, &metapatch_types[metapatch_type_index_chorus_rate], 64},
    {"feedback", "Feedback", "FEEDBK", "Amount of feedback, emphasizing the phaser notches", 1, 5, 26, 5, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_fx_phaser[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_phaser[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_pitch_shifter[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 27, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 27, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 27, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 27, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"pitch", "Pitch", "PITCH", "Transposition applied to the input", 0, 4, 27, 4, &metapatch_types[metapatch_type_index_pitch_octave], 64},
    {"time", "Window time", "TIME", "Length of the processing window, trading smoothness for delay", 1, 5, 27, 5, &metapatch_types[metapatch_type_index_pitch_shifter_time], 64},
};
constexpr uint8_t layout_fx_pitch_shifter[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_pitch_shifter[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_fx_rotary_speaker[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 28, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 28, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"speed", "Rotation speed", "SPEED", "Rotation speed of the speaker", 1, 2, 28, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"amount", "Amount", "AMOUNT", "Balance between the dry signal and the rotary speaker effect", 0, 3, 28, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
};
constexpr uint8_t layout_fx_rotary_speaker[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_rotary_speaker[] = {2, 3};
constexpr metapatch_param_t params_fx_fm_operator[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 29, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the operator processes", 0, 1, 29, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"modulation_index", "Modulation index", "INDEX", "Depth of frequency modulation from the bus signal", 1, 2, 29, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"scale", "Modulation scale", "SCALE", "Range scaling of the modulation index", 1, 3, 29, 3, &metapatch_types[metapatch_type_index_fm_operator_scale], 8},
    {"waveform", "Waveform", "WAVE", "Waveform of the operator, morphing between shapes", 1, 4, 29, 4, &metapatch_types[metapatch_type_index_va_waveform], 0},
    {"pitch_source", "Pitch source", "PITCH", "Pitch followed: fixed, the played note, the arpeggiator, a chord note or an earlier note", 0, 5, 29, 5, &metapatch_types[metapatch_type_index_pitch_source], 1},
    {"semitone", "Pitch (semitones)", "SEMI", "Transposition of the operator in semitones", 0, 6, 29, 6, &metapatch_types[metapatch_type_index_pitch_semitone], 64},
    {"fine", "Pitch (fine)", "FINE", "Fine tuning of the operator", 0, 7, 29, 7, &metapatch_types[metapatch_type_index_pitch_fine], 64},
    {"selfmod", "Self-modulation", "SELFMOD", "Amount of self-modulation feedback", 1, 8, 29, 8, &metapatch_types[metapatch_type_index_default], 0},
    {"damping", "Damping", "DAMP", "Amount of damping applied to the operator's signal", 1, 9, 29, 9, &metapatch_types[metapatch_type_index_default], 0},
    {"through_zero", "Through-zero", "TZ", "Allow the frequency modulation to pass through zero", 0, 10, 29, 10, &metapatch_types[metapatch_type_index_boolean], 1},
    {"oversampling", "Oversampling", "OVERSPL", "Oversampling factor; higher values reduce aliasing at a higher CPU cost", 0, 11, 29, 11, &metapatch_types[metapatch_type_index_oversampling], 0},
};
constexpr uint8_t layout_fx_fm_operator[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_fm_operator[] = {32, 2, 3, 4, 6, 7, 8, 9};
constexpr metapatch_output_t outputs_fx_fm_operator[] = {
    {"expression", "Expression", "Expr", nullptr, &metapatch_types[metapatch_type_index_default]},
};
constexpr metapatch_param_t params_fx_delay[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 30, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 30, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 30, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 30, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"time", "Delay time", "TIME", "Time between echoes", 1, 4, 30, 4, &metapatch_types[metapatch_type_index_delay_time], 64},
    {"feedback", "Feedback", "FEEDBK", "Amount of delayed signal fed back, setting the number of echoes", 1, 5, 30, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "High-frequency loss on each repeat", 1, 6, 30, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_delay[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_delay[] = {2, 3, 4, 5, 6};
constexpr metapatch_param_t params_fx_delay_sync[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 31, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 31, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 31, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 31, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"time", "Delay time", "TIME", "Time between echoes as a division of the tempo", 0, 4, 31, 4, &metapatch_types[metapatch_type_index_time_sync], 6},
    {"feedback", "Feedback", "FEEDBK", "Amount of delayed signal fed back, setting the number of echoes", 1, 5, 31, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "High-frequency loss on each repeat", 1, 6, 31, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_delay_sync[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_delay_sync[] = {2, 3, 5, 6};
constexpr metapatch_param_t params_fx_pingpong_delay[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 32, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 32, 1, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 32, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"balance", "Bus balance", "BALANCE", "Balance of input taken from the Main and Aux buses", 1, 1, 32, 3, &metapatch_types[metapatch_type_index_bus_balance], 0},
    {"time", "Delay time", "TIME", "Time between echoes", 1, 4, 32, 4, &metapatch_types[metapatch_type_index_delay_time], 64},
    {"feedback", "Feedback", "FEEDBK", "Amount of delayed signal fed back, setting the number of echoes", 1, 5, 32, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "High-frequency loss on each repeat", 1, 6, 32, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_pingpong_delay[32] = {0, 3, 1, 2, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_pingpong_delay[] = {1, 2, 3, 4, 5, 6};
constexpr metapatch_param_t params_fx_pingpong_delay_sync[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 33, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 33, 1, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 33, 2, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"balance", "Bus balance", "BALANCE", "Balance of input taken from the Main and Aux buses", 1, 1, 33, 3, &metapatch_types[metapatch_type_index_bus_balance], 0},
    {"time", "Delay time", "TIME", "Time between echoes as a division of the tempo", 0, 4, 33, 4, &metapatch_types[metapatch_type_index_time_sync], 6},
    {"feedback", "Feedback", "FEEDBK", "Amount of delayed signal fed back, setting the number of echoes", 1, 5, 33, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "High-frequency loss on each repeat", 1, 6, 33, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_pingpong_delay_sync[32] = {0, 3, 1, 2, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_pingpong_delay_sync[] = {1, 2, 3, 5, 6};
constexpr metapatch_param_t params_fx_reverb[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 34, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 34, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 34, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 34, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"time", "Time", "TIME", "Length of the reverb tail", 1, 4, 34, 4, &metapatch_types[metapatch_type_index_default], 38},
    {"diffusion", "Diffusion", "DIFF", "How densely the reflections blur together", 1, 5, 34, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"damping", "Damping", "DAMPING", "Amount of high frequencies absorbed in the reverb tail", 1, 6, 34, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_fx_reverb[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_reverb[] = {2, 3, 4, 5, 6};
constexpr metapatch_param_t params_fx_granular_processor[] = {
    {"type", "Type", "TYPE", "Kind of effect in this slot", 0, 0, 35, 0, &metapatch_types[metapatch_type_index_fx_type], 0},
    {"bus", "Bus", "BUS", "Bus that the effect processes", 0, 1, 35, 1, &metapatch_types[metapatch_type_index_bus], 0},
    {"send", "Send", "SEND", "Amount of the bus signal sent into the effect", 0, 2, 35, 2, &metapatch_types[metapatch_type_index_default], 127},
    {"dry_wet", "Dry/wet", "DRY/WET", "Amount of the effect's output mixed with its input", 0, 3, 35, 3, &metapatch_types[metapatch_type_index_fx_dry_wet], 64},
    {"position", "Position", "POS", "Point in the recorded input where grains are taken", 1, 4, 35, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"size", "Grain size", "SIZE", "Length of each grain", 1, 5, 35, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"density", "Grain density", "DENSITY", "Number of grains played at once", 1, 6, 35, 6, &metapatch_types[metapatch_type_index_default], 64},
    {"random", "Randomize grains", "RANDOM", "Randomize the timing and position of the grains", 0, 12, 35, 7, &metapatch_types[metapatch_type_index_boolean], 0},
    {"shape", "Grain shape", "SHAPE", "Envelope shape of each grain", 1, 8, 35, 8, &metapatch_types[metapatch_type_index_default], 13},
    {"diffusion", "Diffusion", "DIFF", "Amount of diffusion that smears the texture", 1, 9, 35, 9, &metapatch_types[metapatch_type_index_default], 0},
    {"reverse", "Reverse grains", "REVERSE", "Play the grains backwards", 0, 10, 35, 10, &metapatch_types[metapatch_type_index_boolean], 0},
    {"pitch", "Pitch", "PITCH", "Transposition of the grains", 0, 11, 35, 11, &metapatch_types[metapatch_type_index_pitch_octave], 64},
    {"feedback", "Feedback", "FEEDBK", "Amount of output fed back into the grain buffer", 1, 7, 35, 12, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_fx_granular_processor[32] = {0, 1, 2, 3, 4, 5, 6, 12, 8, 9, 10, 11, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_fx_granular_processor[] = {2, 3, 4, 5, 6, 8, 9, 11, 12};
constexpr metapatch_param_t params_mod_none[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 0, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
};
constexpr uint8_t layout_mod_none[32] = {0, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_lfo_simple[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 1, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"rate", "Rate", "RATE", "Speed of the LFO", 1, 1, 1, 1, &metapatch_types[metapatch_type_index_lfo_rate], 19},
};
constexpr uint8_t layout_mod_lfo_simple[32] = {0, 1, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_lfo_simple[] = {1};
constexpr metapatch_param_t params_mod_lfo[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 2, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"rate", "Rate", "RATE", "Speed of the LFO", 1, 1, 2, 1, &metapatch_types[metapatch_type_index_lfo_rate], 19},
    {"trigger", "Trigger", "TRIGGER", "Event that resets the LFO phase", 0, 2, 2, 2, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"shape", "Shape", "SHAPE", "Waveform of the LFO", 0, 3, 2, 3, &metapatch_types[metapatch_type_index_lfo_shape], 0},
    {"variation", "Shape variation", "SHP.VAR", "Variation of the selected shape, such as its symmetry", 1, 4, 2, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"fade", "Fade", "FADE", "Fade-in (or fade-out) time of the LFO", 1, 5, 2, 5, &metapatch_types[metapatch_type_index_lfo_fade], 64},
    {"phase", "Phase on reset", "PHASE", "Phase the LFO restarts from when it is reset", 1, 6, 2, 6, &metapatch_types[metapatch_type_index_default], 0},
    {"trig_out", "Trigger output (reset)", "TC.OUT", "Trigger channel set each time the LFO resets", 0, 7, 2, 7, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_lfo[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_lfo[] = {1, 4, 5, 6};
constexpr metapatch_param_t params_mod_slow_lfo[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 3, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"period", "Period", "PERIOD", "Duration of one LFO cycle", 1, 1, 3, 1, &metapatch_types[metapatch_type_index_slow_lfo_period], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that resets the LFO phase", 0, 2, 3, 2, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"shape", "Shape", "SHAPE", "Waveform of the LFO", 0, 3, 3, 3, &metapatch_types[metapatch_type_index_lfo_shape], 0},
    {"variation", "Shape variation", "SHP.VAR", "Variation of the selected shape, such as its symmetry", 1, 4, 3, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"phase", "Phase on reset", "PHASE", "Phase the LFO restarts from when it is reset", 1, 5, 3, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"trig_out", "Trigger output (reset)", "TC.OUT", "Trigger channel set each time the LFO resets", 0, 6, 3, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_slow_lfo[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_slow_lfo[] = {1, 4, 5};
constexpr metapatch_param_t params_mod_lfo_sync[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 4, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"period", "Period", "PERIOD", "Length of one LFO cycle as a division of the tempo", 0, 1, 4, 1, &metapatch_types[metapatch_type_index_time_sync], 6},
    {"trigger", "Trigger", "TRIGGER", "Event that resets the LFO phase", 0, 2, 4, 2, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"shape", "Shape", "SHAPE", "Waveform of the LFO", 0, 3, 4, 3, &metapatch_types[metapatch_type_index_lfo_shape], 0},
    {"variation", "Shape variation", "SHP.VAR", "Variation of the selected shape, such as its symmetry", 1, 4, 4, 4, &metapatch_types[metapatch_type_index_default], 64},
    {"phase", "Phase on reset", "PHASE", "Phase the LFO restarts from when it is reset", 1, 5, 4, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"trig_out", "Trigger output (reset)", "TC.OUT", "Trigger channel set each time the LFO resets", 0, 6, 4, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_lfo_sync[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_lfo_sync[] = {4, 5};
constexpr metapatch_param_t params_mod_env_simple[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 5, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"attack", "Attack time", "ATTACK", "Time the envelope takes to rise to its peak", 1, 1, 5, 1, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"decay", "Decay time", "DECAY", "Time the envelope takes to fall to the sustain level", 1, 2, 5, 2, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"sustain", "Sustain level", "SUSTAIN", "Level held while the note or gate stays on", 1, 3, 5, 3, &metapatch_types[metapatch_type_index_default], 127},
    {"release", "Release time", "RELEASE", "Time the envelope takes to fall to zero after release", 1, 4, 5, 4, &metapatch_types[metapatch_type_index_envelope_time], 0},
};
constexpr uint8_t layout_mod_env_simple[32] = {0, 1, 2, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_env_simple[] = {1, 2, 3, 4};
constexpr metapatch_param_t params_mod_env[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 6, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"gate", "Gate", "GATE", "Gate that starts the envelope and, when closed, releases it", 0, 1, 6, 1, &metapatch_types[metapatch_type_index_gate_source], 1},
    {"retrig", "Retrigger", "RETRIG", "Event that restarts the envelope", 0, 2, 6, 2, &metapatch_types[metapatch_type_index_trigger_source], 0},
    {"shape", "Shape", "SHAPE", "Curvature of the envelope segments", 1, 3, 6, 3, &metapatch_types[metapatch_type_index_envelope_shape], 64},
    {"attack", "Attack time", "ATTACK", "Time the envelope takes to rise to its peak", 1, 4, 6, 4, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"decay", "Decay time", "DECAY", "Time the envelope takes to fall to the sustain level", 1, 5, 6, 5, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"sustain", "Sustain level", "SUSTAIN", "Level held while the note or gate stays on", 1, 6, 6, 6, &metapatch_types[metapatch_type_index_default], 127},
    {"release", "Release time", "RELEASE", "Time the envelope takes to fall to zero after release", 1, 7, 6, 7, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"delay", "Delay time", "DELAY", "Time before the attack begins", 1, 8, 6, 8, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"hold", "Hold time", "HOLD", "Time the envelope stays at its peak before decaying", 1, 9, 6, 9, &metapatch_types[metapatch_type_index_envelope_time], 0},
    {"hard_reset", "Hard reset", "HARD.RST", "Restart from zero on retrigger instead of from the current level", 0, 10, 6, 10, &metapatch_types[metapatch_type_index_boolean], 1},
    {"trig_out", "Trigger output (sustain)", "TC.OUT", "Trigger channel set when the envelope reaches its sustain stage", 0, 11, 6, 11, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_env[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_env[] = {3, 4, 5, 6, 7, 8, 9};
constexpr metapatch_param_t params_mod_stepsequencer[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 7, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"steps", "Step count", "STEPS", "Number of steps in the sequence", 0, 1, 7, 1, &metapatch_types[metapatch_type_index_sequencer_steps], 4},
    {"trigger", "Step trigger", "TRIG", "Event that advances the sequence to the next step", 0, 2, 7, 2, &metapatch_types[metapatch_type_index_trigger_source], 17},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that sends the sequence back to its first step", 0, 3, 7, 3, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"step1", "Step 1", "1", "Value output at step 1 of the sequence", 0, 4, 7, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"step2", "Step 2", "2", "Value output at step 2 of the sequence", 0, 5, 7, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"step3", "Step 3", "3", "Value output at step 3 of the sequence", 0, 6, 7, 6, &metapatch_types[metapatch_type_index_default], 0},
    {"step4", "Step 4", "4", "Value output at step 4 of the sequence", 0, 7, 7, 7, &metapatch_types[metapatch_type_index_default], 0},
    {"step5", "Step 5", "5", "Value output at step 5 of the sequence", 0, 8, 7, 8, &metapatch_types[metapatch_type_index_default], 0},
    {"step6", "Step 6", "6", "Value output at step 6 of the sequence", 0, 9, 7, 9, &metapatch_types[metapatch_type_index_default], 0},
    {"step7", "Step 7", "7", "Value output at step 7 of the sequence", 0, 10, 7, 10, &metapatch_types[metapatch_type_index_default], 0},
    {"step8", "Step 8", "8", "Value output at step 8 of the sequence", 0, 11, 7, 11, &metapatch_types[metapatch_type_index_default], 0},
    {"step9", "Step 9", "9", "Value output at step 9 of the sequence", 0, 12, 7, 12, &metapatch_types[metapatch_type_index_default], 0},
    {"step10", "Step 10", "10", "Value output at step 10 of the sequence", 0, 13, 7, 13, &metapatch_types[metapatch_type_index_default], 0},
    {"step11", "Step 11", "11", "Value output at step 11 of the sequence", 0, 14, 7, 14, &metapatch_types[metapatch_type_index_default], 0},
    {"step12", "Step 12", "12", "Value output at step 12 of the sequence", 0, 15, 7, 15, &metapatch_types[metapatch_type_index_default], 0},
    {"step13", "Step 13", "13", "Value output at step 13 of the sequence", 0, 16, 7, 16, &metapatch_types[metapatch_type_index_default], 0},
    {"step14", "Step 14", "14", "Value output at step 14 of the sequence", 0, 17, 7, 17, &metapatch_types[metapatch_type_index_default], 0},
    {"step15", "Step 15", "15", "Value output at step 15 of the sequence", 0, 18, 7, 18, &metapatch_types[metapatch_type_index_default], 0},
    {"step16", "Step 16", "16", "Value output at step 16 of the sequence", 0, 19, 7, 19, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_mod_stepsequencer[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_stepsequencer[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr metapatch_param_t params_mod_euclidean_sequencer[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 8, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"beats", "Beats", "BEATS", "Proportion of the steps that are beats", 1, 1, 8, 1, &metapatch_types[metapatch_type_index_euclidean_sequencer_proportion], 80},
    {"steps", "Steps", "STEPS", "Length of the rhythm in steps", 1, 2, 8, 2, &metapatch_types[metapatch_type_index_euclidean_sequencer_steps], 13},
    {"trigger", "Trigger", "TRIGGER", "Event that advances the rhythm by one step", 0, 3, 8, 3, &metapatch_types[metapatch_type_index_trigger_source], 16},
    {"rotation", "Rotation", "SHIFT", "Rotation of the starting point of the rhythm", 1, 4, 8, 4, &metapatch_types[metapatch_type_index_euclidean_sequencer_proportion], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that sends the rhythm back to its first step", 0, 5, 8, 5, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"trig_out", "Trigger output", "TC.OUT", "Trigger channel set on each beat of the rhythm", 0, 6, 8, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_euclidean_sequencer[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_euclidean_sequencer[] = {1, 2, 4};
constexpr metapatch_param_t params_mod_hexadecimal_sequencer[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 9, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"part1", "Digit 0", "DIGIT0", "Hex digit 0 of the rhythm; its four bits mark which of four steps are beats", 0, 1, 9, 1, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 80},
    {"part2", "Digit 1", "DIGIT1", "Hex digit 1 of the rhythm; its four bits mark which of four steps are beats", 0, 2, 9, 2, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that advances the rhythm by one step", 0, 3, 9, 3, &metapatch_types[metapatch_type_index_trigger_source], 16},
    {"part3", "Digit 2", "DIGIT2", "Hex digit 2 of the rhythm; its four bits mark which of four steps are beats", 0, 4, 9, 4, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 0},
    {"part4", "Digit 3", "DIGIT3", "Hex digit 3 of the rhythm; its four bits mark which of four steps are beats", 0, 5, 9, 5, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that sends the rhythm back to its first step", 0, 6, 9, 6, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"trig_out", "Trigger output", "TC.OUT", "Trigger channel set on each beat of the rhythm", 0, 7, 9, 7, &metapatch_types[metapatch_type_index_trigger_output], 0},
    {"part5", "Digit 4", "DIGIT4", "Hex digit 4 of the rhythm; its four bits mark which of four steps are beats", 0, 8, 9, 8, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 0},
    {"part6", "Digit 5", "DIGIT5", "Hex digit 5 of the rhythm; its four bits mark which of four steps are beats", 0, 9, 9, 9, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 0},
    {"part7", "Digit 6", "DIGIT6", "Hex digit 6 of the rhythm; its four bits mark which of four steps are beats", 0, 10, 9, 10, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 0},
    {"part8", "Digit 7", "DIGIT7", "Hex digit 7 of the rhythm; its four bits mark which of four steps are beats", 0, 11, 9, 11, &metapatch_types[metapatch_type_index_hexadecimal_sequencer_digit], 0},
};
constexpr uint8_t layout_mod_hexadecimal_sequencer[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_hexadecimal_sequencer[] = {1, 2, 4, 5, 8, 9, 10, 11};
constexpr metapatch_param_t params_mod_envelope_follower[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 10, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Audio signal that is analyzed", 0, 1, 10, 1, &metapatch_types[metapatch_type_index_audio_source], 0},
    {"rise_time", "Rise time", "RISE", "How fast the output follows rising values", 1, 2, 10, 2, &metapatch_types[metapatch_type_index_glide_time], 0},
    {"fall_time", "Fall time", "FALL", "How fast the output follows falling values", 1, 3, 10, 3, &metapatch_types[metapatch_type_index_glide_time], 95},
    {"noise_floor", "Noise floor", "FLOOR", "Level below which the input is ignored", 1, 4, 10, 4, &metapatch_types[metapatch_type_index_default], 6},
    {"gain", "Gain", "GAIN", "Gain applied to the input before analysis", 0, 5, 10, 5, &metapatch_types[metapatch_type_index_gain], 32},
};
constexpr uint8_t layout_mod_envelope_follower[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_envelope_follower[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_mod_timbre_follower[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 11, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Audio signal that is analyzed", 0, 1, 11, 1, &metapatch_types[metapatch_type_index_audio_source], 0},
    {"rise_time", "Rise time", "RISE", "How fast the output follows rising values", 1, 2, 11, 2, &metapatch_types[metapatch_type_index_glide_time], 0},
    {"fall_time", "Fall time", "FALL", "How fast the output follows falling values", 1, 3, 11, 3, &metapatch_types[metapatch_type_index_glide_time], 95},
    {"noise_floor", "Noise floor", "FLOOR", "Level below which the input is ignored", 1, 4, 11, 4, &metapatch_types[metapatch_type_index_default], 6},
    {"gain", "Gain", "GAIN", "Gain applied to the input before analysis", 0, 5, 11, 5, &metapatch_types[metapatch_type_index_gain], 32},
    {"sensitivity", "Sensitivity", "SENS", "Sensitivity of the brightness detection", 1, 6, 11, 6, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_mod_timbre_follower[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_timbre_follower[] = {2, 3, 4, 5, 6};
constexpr metapatch_param_t params_mod_drum_trigger[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 12, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Audio signal in which hits are detected", 0, 1, 12, 1, &metapatch_types[metapatch_type_index_audio_source], 0},
    {"attack", "Attack time", "ATTACK", "Attack time of the hit detector", 1, 2, 12, 2, &metapatch_types[metapatch_type_index_noise_gate_attack_time], 0},
    {"release", "Release time", "RELEASE", "Release time of the hit detector", 1, 3, 12, 3, &metapatch_types[metapatch_type_index_noise_gate_release_time], 95},
    {"threshold", "Threshold", "THRESH", "Level a hit must exceed to be detected", 1, 4, 12, 4, &metapatch_types[metapatch_type_index_default], 6},
    {"gain", "Gain", "GAIN", "Gain applied to the input before detection", 0, 5, 12, 5, &metapatch_types[metapatch_type_index_gain], 32},
    {"trigger_out", "Trigger output", "TC.OUT", "Trigger channel set each time a hit is detected", 0, 6, 12, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_drum_trigger[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_drum_trigger[] = {2, 3, 4, 5};
constexpr metapatch_param_t params_mod_xform[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 13, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source to transform", 0, 1, 13, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"min", "Minimum", "MIN", "Output value for the lowest input", 0, 2, 13, 2, &metapatch_types[metapatch_type_index_default], 0},
    {"max", "Maximum", "MAX", "Output value for the highest input", 0, 3, 13, 3, &metapatch_types[metapatch_type_index_default], 127},
    {"curve", "Curve", "CURVE", "Amount and direction of the curvature applied", 1, 4, 13, 4, &metapatch_types[metapatch_type_index_curve_amount], 64},
    {"curve_type", "Curve type", "CURVE", "Family of curve applied: log/exp or sigmoid", 0, 5, 13, 5, &metapatch_types[metapatch_type_index_curve_type], 0},
    {"rise_time", "Rise time", "RISE", "Smoothing time for rising values", 1, 6, 13, 6, &metapatch_types[metapatch_type_index_glide_time], 0},
    {"fall_time", "Fall time", "FALL", "Smoothing time for falling values", 1, 7, 13, 7, &metapatch_types[metapatch_type_index_glide_time], 0},
};
constexpr uint8_t layout_mod_xform[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_xform[] = {2, 3, 4, 6, 7};
constexpr metapatch_param_t params_mod_curve[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 14, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source the curve is applied to", 0, 1, 14, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"shape", "Shape", "SHAPE", "Family of curve applied: log/exp or sigmoid", 0, 2, 14, 2, &metapatch_types[metapatch_type_index_curve_type], 0},
    {"amount", "Amount", "AMOUNT", "Amount and direction of the curvature", 1, 3, 14, 3, &metapatch_types[metapatch_type_index_curve_amount], 64},
};
constexpr uint8_t layout_mod_curve[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_curve[] = {3};
constexpr metapatch_param_t params_mod_quantize[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 15, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source to quantize", 0, 1, 15, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"steps", "Steps", "STEPS", "Number of levels the value is reduced to", 1, 2, 15, 2, &metapatch_types[metapatch_type_index_counter_steps], 0},
};
constexpr uint8_t layout_mod_quantize[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_quantize[] = {2};
constexpr metapatch_param_t params_mod_polarize[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 16, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source whose polarity is changed", 0, 1, 16, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"polarity_change", "Polarity change", "CHANGE", "Convert unipolar to bipolar or bipolar to unipolar", 0, 2, 16, 2, &metapatch_types[metapatch_type_index_polarity_change], 0},
};
constexpr uint8_t layout_mod_polarize[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_smooth[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 17, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source to smooth", 0, 1, 17, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"rise_time", "Rise time", "RISE", "Time taken to follow rising values", 1, 2, 17, 2, &metapatch_types[metapatch_type_index_glide_time], 0},
    {"fall_time", "Fall time", "FALL", "Time taken to follow falling values", 1, 3, 17, 3, &metapatch_types[metapatch_type_index_glide_time], 0},
    {"shape", "Shape", "SHAPE", "Smoothing curve: exponential or linear", 0, 4, 17, 4, &metapatch_types[metapatch_type_index_smooth_shape], 1},
    {"link", "Link times", "LINK", "Use the rise time for falling values too", 0, 5, 17, 5, &metapatch_types[metapatch_type_index_boolean], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that makes the output jump straight to the input", 0, 6, 17, 6, &metapatch_types[metapatch_type_index_trigger_source], 0},
};
constexpr uint8_t layout_mod_smooth[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_smooth[] = {2, 3};
constexpr metapatch_param_t params_mod_accumulate[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 18, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source that is added up over time", 0, 1, 18, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"gain", "Gain", "GAIN", "Rate at which the input is added up", 1, 2, 18, 2, &metapatch_types[metapatch_type_index_25percent], 13},
    {"filter", "High-pass filtering", "HIPASS", "High-pass filtering that lets the sum drift back over time", 1, 3, 18, 3, &metapatch_types[metapatch_type_index_default], 64},
    {"overflow_behavior", "Overflow behavior", "OVRFLOW", "What happens when the sum leaves its range: saturate, reset, wrap or fold", 0, 4, 18, 4, &metapatch_types[metapatch_type_index_overflow_behavior], 3},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that clears the accumulated sum", 0, 5, 18, 5, &metapatch_types[metapatch_type_index_trigger_source], 0},
    {"trig_out", "Trigger output (overflow)", "TC.OUT", "Trigger channel set when the sum overflows", 0, 6, 18, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_accumulate[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_accumulate[] = {2, 3};
constexpr metapatch_param_t params_mod_lut16[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 19, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source that selects the position in the table", 0, 1, 19, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"steps", "Table size", "SIZE", "Number of entries in the table", 0, 2, 19, 2, &metapatch_types[metapatch_type_index_sequencer_steps], 4},
    {"lerp", "Interpolate", "LERP?", "Interpolate smoothly between table entries", 0, 3, 19, 3, &metapatch_types[metapatch_type_index_boolean], 1},
    {"step1", "Value 1", "1", "Entry 1 of the lookup table", 0, 4, 19, 4, &metapatch_types[metapatch_type_index_default], 0},
    {"step2", "Value 2", "2", "Entry 2 of the lookup table", 0, 5, 19, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"step3", "Value 3", "3", "Entry 3 of the lookup table", 0, 6, 19, 6, &metapatch_types[metapatch_type_index_default], 0},
    {"step4", "Value 4", "4", "Entry 4 of the lookup table", 0, 7, 19, 7, &metapatch_types[metapatch_type_index_default], 0},
    {"step5", "Value 5", "5", "Entry 5 of the lookup table", 0, 8, 19, 8, &metapatch_types[metapatch_type_index_default], 0},
    {"step6", "Value 6", "6", "Entry 6 of the lookup table", 0, 9, 19, 9, &metapatch_types[metapatch_type_index_default], 0},
    {"step7", "Value 7", "7", "Entry 7 of the lookup table", 0, 10, 19, 10, &metapatch_types[metapatch_type_index_default], 0},
    {"step8", "Value 8", "8", "Entry 8 of the lookup table", 0, 11, 19, 11, &metapatch_types[metapatch_type_index_default], 0},
    {"step9", "Value 9", "9", "Entry 9 of the lookup table", 0, 12, 19, 12, &metapatch_types[metapatch_type_index_default], 0},
    {"step10", "Value 10", "10", "Entry 10 of the lookup table", 0, 13, 19, 13, &metapatch_types[metapatch_type_index_default], 0},
    {"step11", "Value 11", "11", "Entry 11 of the lookup table", 0, 14, 19, 14, &metapatch_types[metapatch_type_index_default], 0},
    {"step12", "Value 12", "12", "Entry 12 of the lookup table", 0, 15, 19, 15, &metapatch_types[metapatch_type_index_default], 0},
    {"step13", "Value 13", "13", "Entry 13 of the lookup table", 0, 16, 19, 16, &metapatch_types[metapatch_type_index_default], 0},
    {"step14", "Value 14", "14", "Entry 14 of the lookup table", 0, 17, 19, 17, &metapatch_types[metapatch_type_index_default], 0},
    {"step15", "Value 15", "15", "Entry 15 of the lookup table", 0, 18, 19, 18, &metapatch_types[metapatch_type_index_default], 0},
    {"step16", "Value 16", "16", "Entry 16 of the lookup table", 0, 19, 19, 19, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_mod_lut16[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_lut16[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr metapatch_param_t params_mod_bouncing_ball[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 20, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"dt", "Simulation speed", "SPEED", "Speed at which the simulation runs", 1, 1, 20, 1, &metapatch_types[metapatch_type_index_default], 64},
    {"restitution_coef", "Bounciness", "BOUNCE", "Share of energy the ball keeps at each bounce", 1, 2, 20, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that throws the ball again", 0, 3, 20, 3, &metapatch_types[metapatch_type_index_trigger_source], 1},
    {"initial_height", "Initial height", "HEIGHT", "Height the ball starts from", 1, 4, 20, 4, &metapatch_types[metapatch_type_index_bouncing_ball_initial_height], 127},
    {"force", "Force", "FORCE", "Force with which the ball is thrown", 1, 5, 20, 5, &metapatch_types[metapatch_type_index_default], 0},
    {"trig_out", "Trigger output", "TC.OUT", "Trigger channel set each time the ball bounces", 0, 6, 20, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_bouncing_ball[32] = {0, 1, 2, 3, 4, 5, 6, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_bouncing_ball[] = {1, 2, 4, 5};
constexpr metapatch_param_t params_mod_bouncing_balls[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 21, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"dt", "Simulation speed", "SPEED", "Speed at which the simulation runs", 1, 1, 21, 1, &metapatch_types[metapatch_type_index_default], 64},
    {"restitution_coef", "Bounciness", "BOUNCE", "Share of energy the ball keeps at each bounce", 1, 2, 21, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that throws a ball", 0, 3, 21, 3, &metapatch_types[metapatch_type_index_trigger_source], 1},
    {"initial_height", "Initial height", "HEIGHT", "Height the ball starts from", 1, 4, 21, 4, &metapatch_types[metapatch_type_index_bouncing_ball_initial_height], 127},
    {"force", "Throw force", "FORCE", "Force with which the balls are thrown", 1, 5, 21, 5, &metapatch_types[metapatch_type_index_default], 64},
    {"release", "Impact fall time", "FALL", "Time the impact output takes to fall back", 1, 6, 21, 6, &metapatch_types[metapatch_type_index_glide_time], 32},
    {"trig_out", "Trigger output", "TC.OUT", "Trigger channel set at each impact of a ball", 0, 7, 21, 7, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_bouncing_balls[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_bouncing_balls[] = {1, 2, 4, 5, 6};
constexpr metapatch_param_t params_mod_spring_damper[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 22, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source the spring is attached to", 0, 1, 22, 1, &metapatch_types[metapatch_type_index_value_source], 1},
    {"damping", "Damping", "DAMP", "How quickly the oscillations of the spring die out", 1, 2, 22, 2, &metapatch_types[metapatch_type_index_default], 64},
    {"stiffness", "Stiffness", "STIFF", "Stiffness of the spring; stiffer springs react faster", 1, 3, 22, 3, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_mod_spring_damper[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_spring_damper[] = {2, 3};
constexpr metapatch_param_t params_mod_logistic_map[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 23, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that restarts the sequence from its initial state", 0, 1, 23, 1, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"parameter", "Parameter (r)", "r", "Growth rate r of the logistic equation; higher values turn chaotic", 1, 2, 23, 2, &metapatch_types[metapatch_type_index_logistic_map_r], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that computes the next value of the sequence", 0, 3, 23, 3, &metapatch_types[metapatch_type_index_trigger_source], 16},
    {"bipolar", "Center output", "CENTER", "Center the output around zero", 0, 4, 23, 4, &metapatch_types[metapatch_type_index_boolean], 1},
};
constexpr uint8_t layout_mod_logistic_map[32] = {0, 1, 2, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_logistic_map[] = {2};
constexpr metapatch_param_t params_mod_tent_map[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 24, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that restarts the sequence from its initial state", 0, 1, 24, 1, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"parameter", "Parameter (mu)", "mu", "Slope mu of the tent map; higher values turn chaotic", 1, 2, 24, 2, &metapatch_types[metapatch_type_index_tent_map_mu], 64},
    {"trigger", "Trigger", "TRIGGER", "Event that computes the next value of the sequence", 0, 3, 24, 3, &metapatch_types[metapatch_type_index_trigger_source], 16},
    {"bipolar", "Center output", "CENTER", "Center the output around zero", 0, 4, 24, 4, &metapatch_types[metapatch_type_index_boolean], 1},
};
constexpr uint8_t layout_mod_tent_map[32] = {0, 1, 2, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_tent_map[] = {2};
constexpr metapatch_param_t params_mod_circle_map[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 25, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that restarts the sequence from its initial state", 0, 1, 25, 1, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"parameter", "Coupling strength (K)", "K", "Coupling strength K of the circle map", 1, 2, 25, 2, &metapatch_types[metapatch_type_index_default], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that computes the next value of the sequence", 0, 3, 25, 3, &metapatch_types[metapatch_type_index_trigger_source], 16},
    {"omega", "Natural frequency (Omega)", "OMEGA", "Natural frequency Omega of the circle map", 1, 4, 25, 4, &metapatch_types[metapatch_type_index_default], 42},
};
constexpr uint8_t layout_mod_circle_map[32] = {0, 1, 2, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_circle_map[] = {2, 4};
constexpr metapatch_param_t params_mod_chaotic_map[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 26, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that restarts the sequence from its initial state", 0, 1, 26, 1, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"equation", "Sequence equation", "EQN", "Chaotic equation used to compute the sequence", 1, 2, 26, 2, &metapatch_types[metapatch_type_index_chaotic_map_equation], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that computes the next value of the sequence", 0, 3, 26, 3, &metapatch_types[metapatch_type_index_trigger_source], 16},
    {"initial_value", "Initial value", "INIT", "Value the sequence starts from", 1, 4, 26, 4, &metapatch_types[metapatch_type_index_default], 64},
};
constexpr uint8_t layout_mod_chaotic_map[32] = {0, 1, 2, 3, 4, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_chaotic_map[] = {2, 4};
constexpr metapatch_param_t params_mod_cellular_automaton[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 27, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"reset_trigger", "Reset trigger", "RST.TRIG", "Event that restarts the automaton from its initial state", 0, 1, 27, 1, &metapatch_types[metapatch_type_index_trigger_source], 2},
    {"rule", "Rule", "RULE", "Rule that computes each new generation of the automaton", 1, 2, 27, 2, &metapatch_types[metapatch_type_index_cellular_automaton_rule], 62},
    {"trigger", "Trigger", "TRIGGER", "Event that advances the automaton by one generation", 0, 3, 27, 3, &metapatch_types[metapatch_type_index_trigger_source], 16},
    {"initial_state", "Initial state", "INIT", "Pattern of cells the automaton starts from", 1, 4, 27, 4, &metapatch_types[metapatch_type_index_cellular_automaton_initial_state], 0},
    {"cell1", "Cell A", "CELL.A", "Cell of the automaton read as output A", 1, 5, 27, 5, &metapatch_types[metapatch_type_index_cellular_automaton_cell], 0},
    {"cell1_out", "Trig. out. (Cell A)", "TRIG.A", "Trigger channel set when cell A becomes active", 0, 6, 27, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
    {"cell2", "Cell B", "CELL.B", "Cell of the automaton read as output B", 1, 7, 27, 7, &metapatch_types[metapatch_type_index_cellular_automaton_cell], 0},
    {"cell2_out", "Trig. out. (Cell B)", "TRIG.B", "Trigger channel set when cell B becomes active", 0, 8, 27, 8, &metapatch_types[metapatch_type_index_trigger_output], 0},
    {"cell3", "Cell C", "CELL.C", "Cell of the automaton read as output C", 1, 9, 27, 9, &metapatch_types[metapatch_type_index_cellular_automaton_cell], 0},
    {"cell3_out", "Trig. out. for Cell C", "TRIG.C", "Trigger channel set when cell C becomes active", 0, 10, 27, 10, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_cellular_automaton[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_cellular_automaton[] = {2, 4, 5, 7, 9};
constexpr metapatch_param_t params_mod_gate_combinator[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 28, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"gate_out", "Gate output", "GT.OUT", "Gate channel written with the combined result", 0, 1, 28, 1, &metapatch_types[metapatch_type_index_gate_output], 0},
    {"op1", "Operation 1", "OP1", "Logic operation combining input 1 with the result so far", 0, 2, 28, 2, &metapatch_types[metapatch_type_index_logical_operation], 0},
    {"input1", "Input 1", "IN1", "Gate used as input 1 of the combination", 0, 3, 28, 3, &metapatch_types[metapatch_type_index_gate_source], 0},
    {"op2", "Operation 2", "OP2", "Logic operation combining input 2 with the result so far", 0, 4, 28, 4, &metapatch_types[metapatch_type_index_logical_operation], 0},
    {"input2", "Input 2", "IN2", "Gate used as input 2 of the combination", 0, 5, 28, 5, &metapatch_types[metapatch_type_index_gate_source], 0},
    {"op3", "Operation 3", "OP3", "Logic operation combining input 3 with the result so far", 0, 6, 28, 6, &metapatch_types[metapatch_type_index_logical_operation], 0},
    {"input3", "Input 3", "IN3", "Gate used as input 3 of the combination", 0, 7, 28, 7, &metapatch_types[metapatch_type_index_gate_source], 0},
};
constexpr uint8_t layout_mod_gate_combinator[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_trigger_combinator[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 29, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"trigger_out", "Trigger output", "TC.OUT", "Trigger channel written with the combined result", 0, 1, 29, 1, &metapatch_types[metapatch_type_index_trigger_output], 0},
    {"op1", "Operation 1", "OP1", "Logic operation combining input 1 with the result so far", 0, 2, 29, 2, &metapatch_types[metapatch_type_index_trigger_operation], 1},
    {"input1", "Input 1", "IN1", "Trigger used as input 1 of the combination", 0, 3, 29, 3, &metapatch_types[metapatch_type_index_trigger_source], 0},
    {"op2", "Operation 2", "OP2", "Logic operation combining input 2 with the result so far", 0, 4, 29, 4, &metapatch_types[metapatch_type_index_trigger_operation], 1},
    {"input2", "Input 2", "IN2", "Trigger used as input 2 of the combination", 0, 5, 29, 5, &metapatch_types[metapatch_type_index_trigger_source], 0},
    {"op3", "Operation 3", "OP3", "Logic operation combining input 3 with the result so far", 0, 6, 29, 6, &metapatch_types[metapatch_type_index_trigger_operation], 1},
    {"input3", "Input 3", "IN3", "Trigger used as input 3 of the combination", 0, 7, 29, 7, &metapatch_types[metapatch_type_index_trigger_source], 0},
};
constexpr uint8_t layout_mod_trigger_combinator[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_gate2trig[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 30, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"gate", "Gate input", "INPUT", "Gate whose transitions are watched", 0, 1, 30, 1, &metapatch_types[metapatch_type_index_gate_source], 1},
    {"trigger_out_rising", "Trigger output (rising edge)", "TC.OPEN", "Trigger channel set when the gate opens", 0, 2, 30, 2, &metapatch_types[metapatch_type_index_trigger_output], 0},
    {"trigger_out_falling", "Trigger output (falling edge)", "TC.CLOS", "Trigger channel set when the gate closes", 0, 3, 30, 3, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_gate2trig[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_gate_delay[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 31, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"gate", "Gate", "GATE", "Gate channel whose signal is delayed", 0, 1, 31, 1, &metapatch_types[metapatch_type_index_gate_output], 0},
    {"time", "Delay time", "TIME", "Delay applied to the gate", 1, 2, 31, 2, &metapatch_types[metapatch_type_index_delay_time], 64},
};
constexpr uint8_t layout_mod_gate_delay[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_gate_delay[] = {2};
constexpr metapatch_param_t params_mod_trigger_delay[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 32, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"trigger", "Trigger", "TRIG", "Trigger channel whose triggers are delayed", 0, 1, 32, 1, &metapatch_types[metapatch_type_index_trigger_output], 0},
    {"time", "Delay time", "TIME", "Delay applied to the triggers", 1, 2, 32, 2, &metapatch_types[metapatch_type_index_delay_time], 64},
};
constexpr uint8_t layout_mod_trigger_delay[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_trigger_delay[] = {2};
constexpr metapatch_param_t params_mod_impulse[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 33, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source that sets the height of the impulse", 0, 1, 33, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that fires the impulse", 0, 2, 33, 2, &metapatch_types[metapatch_type_index_trigger_source], 1},
    {"fall_time", "Fall time", "FALL", "Time the impulse takes to fall back", 1, 3, 33, 3, &metapatch_types[metapatch_type_index_glide_time], 0},
};
constexpr uint8_t layout_mod_impulse[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_impulse[] = {3};
constexpr metapatch_param_t params_mod_count[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 34, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that is counted", 0, 1, 34, 1, &metapatch_types[metapatch_type_index_trigger_source], 1},
    {"steps", "Steps", "STEPS", "Count at which the counter reaches its end", 1, 2, 34, 2, &metapatch_types[metapatch_type_index_counter_steps], 16},
    {"wrap", "Wrap-around", "WRAP", "Start again from zero after the last step", 0, 3, 34, 3, &metapatch_types[metapatch_type_index_boolean], 1},
    {"reset", "Reset trigger", "RST.TRIG", "Event that resets the count to zero", 0, 4, 34, 4, &metapatch_types[metapatch_type_index_trigger_source], 0},
    {"trig_out", "Trigger output (end)", "TC.OUT", "Trigger channel set when the count reaches its end", 0, 5, 34, 5, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_count[32] = {0, 1, 2, 3, 4, 5, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_count[] = {2};
constexpr metapatch_param_t params_mod_time[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 35, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that restarts the time measurement", 0, 1, 35, 1, &metapatch_types[metapatch_type_index_trigger_source], 1},
    {"time", "Time", "TIME", "Duration measured until the output reaches its end", 1, 2, 35, 2, &metapatch_types[metapatch_type_index_envelope_time], 64},
    {"trig_out", "Trigger output (end)", "TC.OUT", "Trigger channel set when the measured time has elapsed", 0, 3, 35, 3, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_time[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_time[] = {2};
constexpr metapatch_param_t params_mod_delay[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 36, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source to delay", 0, 1, 36, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"time", "Delay time", "TIME", "Delay applied to the value", 1, 2, 36, 2, &metapatch_types[metapatch_type_index_delay_time], 64},
};
constexpr uint8_t layout_mod_delay[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_delay[] = {2};
constexpr metapatch_param_t params_mod_latch[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 37, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source that is captured", 0, 1, 37, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that captures the current input value", 0, 2, 37, 2, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_mod_latch[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_min[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 38, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source whose minimum is tracked", 0, 1, 38, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that restarts the minimum tracking", 0, 2, 38, 2, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_mod_min[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_max[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 39, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source whose maximum is tracked", 0, 1, 39, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"trigger", "Trigger", "TRIGGER", "Event that restarts the maximum tracking", 0, 2, 39, 2, &metapatch_types[metapatch_type_index_trigger_source], 1},
};
constexpr uint8_t layout_mod_max[32] = {0, 1, 2, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_compare[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 40, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source compared with the thresholds", 0, 1, 40, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"threshold_high", "Upper threshold", "THRES>", "Level the input must rise above to switch on", 0, 2, 40, 2, &metapatch_types[metapatch_type_index_default], 70},
    {"threshold_low", "Lower threshold", "THRES<", "Level the input must fall below to switch off", 0, 3, 40, 3, &metapatch_types[metapatch_type_index_default], 57},
    {"gate_out", "Gate output", "GT.OUT", "Gate channel written with the comparison result", 0, 4, 40, 4, &metapatch_types[metapatch_type_index_gate_output], 0},
    {"gate_op", "Gate operation", "GT.OP", "How the result combines with the gate channel's current state", 0, 5, 40, 5, &metapatch_types[metapatch_type_index_logical_operation], 0},
    {"trig_out_high", "Trigger output (above)", "TC.OUT>", "Trigger channel set when the input rises above the upper threshold", 0, 6, 40, 6, &metapatch_types[metapatch_type_index_trigger_output], 0},
    {"trig_out_low", "Trigger output (below)", "TC.OUT<", "Trigger channel set when the input falls below the lower threshold", 0, 7, 40, 7, &metapatch_types[metapatch_type_index_trigger_output], 0},
};
constexpr uint8_t layout_mod_compare[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_compare[] = {2, 3};
constexpr metapatch_param_t params_mod_clamp[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 41, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source to be limited", 0, 1, 41, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"min", "Minimum", "MIN", "Lower bound of the interval", 0, 2, 41, 2, &metapatch_types[metapatch_type_index_default], 0},
    {"max", "Maximum", "MAX", "Upper bound of the interval", 0, 3, 41, 3, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_mod_clamp[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_clamp[] = {2, 3};
constexpr metapatch_param_t params_mod_wrap[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 42, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source to be wrapped", 0, 1, 42, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"min", "Minimum", "MIN", "Lower bound of the interval", 0, 2, 42, 2, &metapatch_types[metapatch_type_index_default], 0},
    {"max", "Maximum", "MAX", "Upper bound of the interval", 0, 3, 42, 3, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_mod_wrap[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_wrap[] = {2, 3};
constexpr metapatch_param_t params_mod_fold[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 43, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input", "Input", "IN", "Value source to be folded", 0, 1, 43, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"min", "Minimum", "MIN", "Lower bound of the interval", 0, 2, 43, 2, &metapatch_types[metapatch_type_index_default], 0},
    {"max", "Maximum", "MAX", "Upper bound of the interval", 0, 3, 43, 3, &metapatch_types[metapatch_type_index_default], 0},
};
constexpr uint8_t layout_mod_fold[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_fold[] = {2, 3};
constexpr metapatch_param_t params_mod_lerp[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 44, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input_begin", "Input 1", "IN1", "Value used at the start of the cross-fade", 0, 1, 44, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"input_end", "Input 2", "IN2", "Value used at the end of the cross-fade", 0, 2, 44, 2, &metapatch_types[metapatch_type_index_value_source], 0},
    {"lerp", "Interpolation position", "LERP", "Value source that sets the position between the two inputs", 0, 3, 44, 3, &metapatch_types[metapatch_type_index_value_source], 0},
};
constexpr uint8_t layout_mod_lerp[32] = {0, 1, 2, 3, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr metapatch_param_t params_mod_morph[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 45, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"stop1", "P1 Position", "P1.POS", "Position of point P1 along the interpolation", 1, 1, 45, 1, &metapatch_types[metapatch_type_index_default], 42},
    {"stop2", "P2 Position", "P2.POS", "Position of point P2 along the interpolation", 1, 2, 45, 2, &metapatch_types[metapatch_type_index_default], 84},
    {"lerp", "Interpolation position", "LERP", "Value source that sets the position along the four points", 0, 3, 45, 3, &metapatch_types[metapatch_type_index_value_source], 0},
    {"value1", "Start value", "0%", "Output value at the start", 1, 4, 45, 4, &metapatch_types[metapatch_type_index_bidirectional], 64},
    {"value2", "Value at P1", "P1%", "Output value at point P1", 1, 5, 45, 5, &metapatch_types[metapatch_type_index_bidirectional], 85},
    {"value3", "Value at P2", "P2%", "Output value at point P2", 1, 6, 45, 6, &metapatch_types[metapatch_type_index_bidirectional], 106},
    {"value4", "End value", "100%", "Output value at the end", 1, 7, 45, 7, &metapatch_types[metapatch_type_index_bidirectional], 127},
};
constexpr uint8_t layout_mod_morph[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
constexpr uint8_t modulatable_mod_morph[] = {1, 2, 4, 5, 6, 7};
constexpr metapatch_param_t params_mod_calculate[] = {
    {"type", "Type", "TYPE", "Kind of modulator in this slot", 0, 0, 46, 0, &metapatch_types[metapatch_type_index_mod_type], 0},
    {"input1", "Input 1", "IN1", "First value of the calculation", 0, 1, 46, 1, &metapatch_types[metapatch_type_index_value_source], 0},
    {"op1", "Operation 1", "OP1", "Operation applied between input 1 and input 2", 0, 2, 46, 2, &metapatch_types[metapatch_type_index_calculate_operation], 0},
    {"input2", "Input 2", "IN2", "Second value of the calculation", 0, 3, 46, 3, &metapatch_types[metapatch_type_index_value_source], 0},
    {"op2", "Operation 2", "OP2", "Operation applying input 3 to the result so far", 0, 4, 46, 4, &metapatch_types[metapatch_type_index_calculate_operation], 0},
    {"input3", "Input 3", "IN3", "Third value of the calculation", 0, 5, 46, 5, &metapatch_types[metapatch_type_index_value_source], 0},
    {"op3", "Operation 3", "OP3", "Operation applying input 4 to the result so far", 0, 6, 46, 6, &metapatch_types[metapatch_type_index_calculate_operation], 0},
    {"input4", "Input 4", "IN4", "Fourth value of the calculation", 0, 7, 46, 7, &metapatch_types[metapatch_type_index_value_source], 0},
};
constexpr uint8_t layout_mod_calculate[32] = {0, 1, 2, 3, 4, 5, 6, 7, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};

constexpr metapatch_module_t modules_general[] = {
    {"general", "Patch", "PATCH", "Global settings of the patch", nullptr, 0, 7.6f, nullptr, layout_general_general, 0, 0, 0, 255, params_general_general, 8, modulatable_general_general, 5, outputs_general_general, 1},
    {"velocity_envelope", "Velocity envelope", "VELENV", "Envelope whose times and levels follow the note velocity", param_groups_general_velocity_envelope, 3, 0.0f, nullptr, layout_general_velocity_envelope, 0, 1, 0, 255, params_general_velocity_envelope, 12, modulatable_general_velocity_envelope, 11, nullptr, 0},
    {"mix_main", "Mix (Main bus)", "MAIN", "Levels, reverb send and pan of the Main bus", nullptr, 0, 0.0f, nullptr, layout_general_mix_main, 0, 2, 0, 255, params_general_mix_main, 8, modulatable_general_mix_main, 7, nullptr, 0},
    {"mix_aux", "Mix (Aux bus)", "AUX", "Levels, reverb send and pan of the Aux bus", nullptr, 0, 0.0f, nullptr, layout_general_mix_aux, 0, 3, 0, 255, params_general_mix_aux, 8, modulatable_general_mix_aux, 7, nullptr, 0},
    {"reverb", "Reverb", "VERB", "Reverb at the end of the voice", nullptr, 0, 0.0f, metapatch_cost_general_reverb, layout_general_reverb, 0, 4, 0, 255, params_general_reverb, 6, modulatable_general_reverb, 5, nullptr, 0},
    {"arp", "Arpeggiator", "ARP", "Plays the held notes one after another", nullptr, 0, 0.0f, nullptr, layout_general_arp, 0, 5, 0, 255, params_general_arp, 8, modulatable_general_arp, 3, nullptr, 0},
    {"macros", "Matrix", "MTX", "Macro controls of the main matrix", nullptr, 0, 0.0f, nullptr, layout_general_macros, 0, 6, 0, 255, params_general_macros, 15, modulatable_general_macros, 5, outputs_general_macros, 4},
    {"macros2", "Matrix (alt.)", "MTXalt", "Macro controls of the alternate matrix, reached by morphing", nullptr, 0, 0.0f, nullptr, layout_general_macros2, 0, 7, 0, 255, params_general_macros2, 14, nullptr, 0, nullptr, 0},
};
constexpr metapatch_module_t modules_osc[] = {
    {"none", "None", "None", nullptr, nullptr, 0, 0.0f, nullptr, layout_osc_none, 1, 0, 0, 0, params_osc_none, 1, nullptr, 0, nullptr, 0},
    {"bow", "Bow", "Bow", "Bowing noise generator", nullptr, 0, 3.0f, nullptr, layout_osc_bow, 1, 1, 0, 30, params_osc_bow, 3, modulatable_osc_bow, 3, outputs_osc_bow, 1},
    {"wind", "Wind", "Wind", "Wind noise generator", nullptr, 0, 5.34f, nullptr, layout_osc_wind, 1, 2, 0, 31, params_osc_wind, 4, modulatable_osc_wind, 4, outputs_osc_wind, 1},
    {"strike", "Strike", "Strike", "Percussive noise generator", nullptr, 0, 4.67f, nullptr, layout_osc_strike, 1, 3, 0, 32, params_osc_strike, 4, modulatable_osc_strike, 3, outputs_osc_strike, 1},
    {"noise", "White noise", "Noise", "A simple white noise generator.", nullptr, 0, 1.34f, nullptr, layout_osc_noise, 1, 4, 0, 23, params_osc_noise, 1, modulatable_osc_noise, 1, outputs_osc_noise, 1},
    {"vemla_nois", "Vemla NOIS", "NOIS", "Filtered noise", nullptr, 0, 3.67f, nullptr, layout_osc_vemla_nois, 1, 5, 0, 24, params_osc_vemla_nois, 6, modulatable_osc_vemla_nois, 5, outputs_osc_vemla_nois, 1},
    {"vemla_twnq", "Vemla TWNQ", "TWNQ", "Resonant noise", nullptr, 0, 4.67f, nullptr, layout_osc_vemla_twnq, 1, 6, 0, 25, params_osc_vemla_twnq, 6, modulatable_osc_vemla_twnq, 5, outputs_osc_vemla_twnq, 1},
    {"vemla_clkn", "Vemla CLKN", "CLKN", "Random sample generator", nullptr, 0, 2.34f, nullptr, layout_osc_vemla_clkn, 1, 7, 0, 26, params_osc_vemla_clkn, 7, modulatable_osc_vemla_clkn, 5, outputs_osc_vemla_clkn, 1},
    {"vemla_clou", "Vemla CLOU", "CLOU", "Granular cloud generator", nullptr, 0, 13.34f, nullptr, layout_osc_vemla_clou, 1, 8, 0, 27, params_osc_vemla_clou, 6, modulatable_osc_vemla_clou, 5, outputs_osc_vemla_clou, 1},
    {"vemla_prtc", "Vemla PRTC", "PRTC", "Particle system simulator", nullptr, 0, 5.34f, nullptr, layout_osc_vemla_prtc, 1, 9, 0, 28, params_osc_vemla_prtc, 6, modulatable_osc_vemla_prtc, 5, outputs_osc_vemla_prtc, 1},
    {"vemla_qpsk", "Vemla QPSK", "QPSK", "Telecommunication data generator", nullptr, 0, 3.0f, nullptr, layout_osc_vemla_qpsk, 1, 10, 0, 29, params_osc_vemla_qpsk, 7, modulatable_osc_vemla_qpsk, 5, outputs_osc_vemla_qpsk, 1},
    {"vemla_toy", "Vemla TOY*", "TOY*", "Circuit-bent toy", nullptr, 0, 3.67f, nullptr, layout_osc_vemla_toy, 1, 11, 0, 36, params_osc_vemla_toy, 6, modulatable_osc_vemla_toy, 5, outputs_osc_vemla_toy, 1},
    {"modal_resonator", "Modal resonator", "Modal", "Vibrating structure simulator", nullptr, 0, 0.0f, metapatch_cost_osc_modal_resonator, layout_osc_modal_resonator, 1, 12, 0, 1, params_osc_modal_resonator, 11, modulatable_osc_modal_resonator, 7, outputs_osc_modal_resonator, 1},
    {"string_resonator", "String resonator", "String", "Vibrating string simulator", nullptr, 0, 0.0f, metapatch_cost_osc_string_resonator, layout_osc_string_resonator, 1, 13, 0, 2, params_osc_string_resonator, 10, modulatable_osc_string_resonator, 7, outputs_osc_string_resonator, 1},
    {"windaro", "Windaro", "Windaro", "Complex reed-based physical models", nullptr, 0, 50.0f, nullptr, layout_osc_windaro, 1, 14, 0, 4, params_osc_windaro, 9, modulatable_osc_windaro, 7, outputs_osc_windaro, 1},
    {"brass", "Brass", "Brass", "Brass physical model", nullptr, 0, 49.0f, nullptr, layout_osc_brass, 1, 15, 0, 52, params_osc_brass, 8, modulatable_osc_brass, 7, outputs_osc_brass, 1},
    {"vemla_pluk", "Vemla PLUK", "PLUK", "Simple plucked string", nullptr, 0, 12.5f, nullptr, layout_osc_vemla_pluk, 1, 16, 0, 5, params_osc_vemla_pluk, 7, modulatable_osc_vemla_pluk, 5, outputs_osc_vemla_pluk, 1},
    {"vemla_bowd", "Vemla BOWD", "BOWD", "Simple bowed string", nullptr, 0, 5.67f, nullptr, layout_osc_vemla_bowd, 1, 17, 0, 6, params_osc_vemla_bowd, 6, modulatable_osc_vemla_bowd, 5, outputs_osc_vemla_bowd, 1},
    {"vemla_blow", "Vemla BLOW", "BLOW", "Simple single-reed wind", nullptr, 0, 4.67f, nullptr, layout_osc_vemla_blow, 1, 18, 0, 7, params_osc_vemla_blow, 6, modulatable_osc_vemla_blow, 5, outputs_osc_vemla_blow, 1},
    {"vemla_flut", "Vemla FLUT", "FLUT", "Simple flute", nullptr, 0, 5.34f, nullptr, layout_osc_vemla_flut, 1, 19, 0, 8, params_osc_vemla_flut, 6, modulatable_osc_vemla_flut, 5, outputs_osc_vemla_flut, 1},
    {"tonewheel_organ", "Drawbar organ", "ORGAN", "Classic drawbar organ sound", nullptr, 0, 21.0f, nullptr, layout_osc_tonewheel_organ, 1, 20, 0, 34, params_osc_tonewheel_organ, 18, modulatable_osc_tonewheel_organ, 17, outputs_osc_tonewheel_organ, 1},
    {"melodica", "Free Reed", "FreeRd", "Free-reed aerophone model", nullptr, 0, 0.0f, metapatch_cost_osc_melodica, layout_osc_melodica, 1, 21, 0, 53, params_osc_melodica, 8, modulatable_osc_melodica, 5, outputs_osc_melodica, 1},
    {"vemla_bell", "Vemla BELL", "BELL", "Additive bell sound synthesizer", nullptr, 0, 12.34f, nullptr, layout_osc_vemla_bell, 1, 22, 0, 9, params_osc_vemla_bell, 7, modulatable_osc_vemla_bell, 5, outputs_osc_vemla_bell, 1},
    {"vemla_drum", "Vemla DRUM", "DRUM", "Additive metal drum synthesizer", nullptr, 0, 12.0f, nullptr, layout_osc_vemla_drum, 1, 23, 0, 10, params_osc_vemla_drum, 7, modulatable_osc_vemla_drum, 5, outputs_osc_vemla_drum, 1},
    {"vemla_kick", "Vemla KICK", "KICK", "808-style kick drum", nullptr, 0, 6.34f, nullptr, layout_osc_vemla_kick, 1, 24, 0, 11, params_osc_vemla_kick, 7, modulatable_osc_vemla_kick, 5, outputs_osc_vemla_kick, 1},
    {"vemla_cymb", "Vemla CYMB", "CYMB", "808-style cymbal", nullptr, 0, 7.0f, nullptr, layout_osc_vemla_cymb, 1, 25, 0, 12, params_osc_vemla_cymb, 6, modulatable_osc_vemla_cymb, 5, outputs_osc_vemla_cymb, 1},
    {"vemla_snar", "Vemla SNAR", "SNAR", "808-style snare drum", nullptr, 0, 10.34f, nullptr, layout_osc_vemla_snar, 1, 26, 0, 13, params_osc_vemla_snar, 7, modulatable_osc_vemla_snar, 5, outputs_osc_vemla_snar, 1},
    {"sine", "Sine wave", "Sine", "Pure tone without any harmonics", nullptr, 0, 2.67f, nullptr, layout_osc_sine, 1, 27, 0, 14, params_osc_sine, 4, modulatable_osc_sine, 3, outputs_osc_sine, 1},
    {"triangle", "Triangle wave", "Tri", "Soft tone with some odd harmonics", nullptr, 0, 3.0f, nullptr, layout_osc_triangle, 1, 28, 0, 15, params_osc_triangle, 4, modulatable_osc_triangle, 3, outputs_osc_triangle, 1},
    {"square", "Square wave", "Square", "Harsh, rich tone with many odd harmonics", nullptr, 0, 3.0f, nullptr, layout_osc_square, 1, 29, 0, 16, params_osc_square, 5, modulatable_osc_square, 4, outputs_osc_square, 1},
    {"sawtooth", "Sawtooth wave", "Saw", "Very rich tone with many harmonics", nullptr, 0, 2.34f, nullptr, layout_osc_sawtooth, 1, 30, 0, 17, params_osc_sawtooth, 4, modulatable_osc_sawtooth, 3, outputs_osc_sawtooth, 1},
    {"va", "Virtual analog", "VA", "A virtual analog oscillator with smooth waveform transition", nullptr, 0, 6.6667f, nullptr, layout_osc_va, 1, 31, 0, 33, params_osc_va, 5, modulatable_osc_va, 4, outputs_osc_va, 1},
    {"vemla_sub", "Vemla SUB", "SUB", "Waveform with sub-oscillator", nullptr, 0, 4.0f, nullptr, layout_osc_vemla_sub, 1, 32, 0, 3, params_osc_vemla_sub, 7, modulatable_osc_vemla_sub, 5, outputs_osc_vemla_sub, 1},
    {"vemla_csaw", "Vemla CSAW", "CSAW", "CS-80 style sawtooth with variable notch", nullptr, 0, 3.3f, nullptr, layout_osc_vemla_csaw, 1, 33, 0, 45, params_osc_vemla_csaw, 6, modulatable_osc_vemla_csaw, 5, outputs_osc_vemla_csaw, 1},
    {"vemla_morph", "Vemla MORPH", "MORPH", "Kobol-style variable waveform (triangle, sawtooth, square, pulse)", nullptr, 0, 7.0f, nullptr, layout_osc_vemla_morph, 1, 34, 0, 46, params_osc_vemla_morph, 6, modulatable_osc_vemla_morph, 5, outputs_osc_vemla_morph, 1},
    {"vemla_sawsqr", "Vemla SAWSQR", "SAWSQR", "Blends sawtooth and square wave", nullptr, 0, 4.34f, nullptr, layout_osc_vemla_sawsqr, 1, 35, 0, 47, params_osc_vemla_sawsqr, 6, modulatable_osc_vemla_sawsqr, 5, outputs_osc_vemla_sawsqr, 1},
    {"vemla_fold", "Vemla FOLD", "FOLD", "Folded sine/triangle", nullptr, 0, 6.34f, nullptr, layout_osc_vemla_fold, 1, 36, 0, 37, params_osc_vemla_fold, 6, modulatable_osc_vemla_fold, 5, outputs_osc_vemla_fold, 1},
    {"vemla_sync", "Vemla SYNC", "SYNC", "Dual hard-synced waveforms", nullptr, 0, 6.67f, nullptr, layout_osc_vemla_sync, 1, 37, 0, 38, params_osc_vemla_sync, 8, modulatable_osc_vemla_sync, 6, outputs_osc_vemla_sync, 1},
    {"vemla_x3", "Vemla X3", "X3", "Triple oscillator", nullptr, 0, 0.0f, metapatch_cost_osc_vemla_x3, layout_osc_vemla_x3, 1, 38, 0, 39, params_osc_vemla_x3, 7, modulatable_osc_vemla_x3, 5, outputs_osc_vemla_x3, 1},
    {"vemla_sawswarm", "Vemla SAWSWARM", "SAWSWARM", "Seven detuned sawtooths", nullptr, 0, 7.34f, nullptr, layout_osc_vemla_sawswarm, 1, 39, 0, 40, params_osc_vemla_sawswarm, 6, modulatable_osc_vemla_sawswarm, 5, outputs_osc_vemla_sawswarm, 1},
    {"vemla_sawcomb", "Vemla SAWCOMB", "SAWCOMB", "Sawtooth and tuned comb filter", nullptr, 0, 4.0f, nullptr, layout_osc_vemla_sawcomb, 1, 40, 0, 48, params_osc_vemla_sawcomb, 6, modulatable_osc_vemla_sawcomb, 5, outputs_osc_vemla_sawcomb, 1},
    {"vemla_buzz", "Vemla BUZZ", "BUZZ", "One to many sine waves", nullptr, 0, 4.0f, nullptr, layout_osc_vemla_buzz, 1, 41, 0, 18, params_osc_vemla_buzz, 6, modulatable_osc_vemla_buzz, 5, outputs_osc_vemla_buzz, 1},
    {"vemla_vosm", "Vemla VOSM", "VOSM", "Voice simulator", nullptr, 0, 3.67f, nullptr, layout_osc_vemla_vosm, 1, 42, 0, 19, params_osc_vemla_vosm, 7, modulatable_osc_vemla_vosm, 6, outputs_osc_vemla_vosm, 1},
    {"vemla_vowl", "Vemla VOWL", "VOWL", "Early speech synthesizer", nullptr, 0, 4.34f, nullptr, layout_osc_vemla_vowl, 1, 43, 0, 20, params_osc_vemla_vowl, 9, modulatable_osc_vemla_vowl, 7, outputs_osc_vemla_vowl, 1},
    {"vemla_vfof", "Vemla VFOF", "VFOF", "FoF vowel simulator", nullptr, 0, 8.67f, nullptr, layout_osc_vemla_vfof, 1, 44, 0, 21, params_osc_vemla_vfof, 6, modulatable_osc_vemla_vfof, 5, outputs_osc_vemla_vfof, 1},
    {"vemla_harm", "Vemla HARM", "HARM", "Additive synthesizer", nullptr, 0, 14.0f, nullptr, layout_osc_vemla_harm, 1, 45, 0, 22, params_osc_vemla_harm, 6, modulatable_osc_vemla_harm, 5, outputs_osc_vemla_harm, 1},
    {"vemla_fm", "Vemla FM", "FM", "Two-operator Sine FM synthesizer", nullptr, 0, 3.0f, nullptr, layout_osc_vemla_fm, 1, 46, 0, 49, params_osc_vemla_fm, 7, modulatable_osc_vemla_fm, 5, outputs_osc_vemla_fm, 1},
    {"meow", "Saw FM", "SawFM", "Two-operator Saw FM synthesiser", nullptr, 0, 5.0f, nullptr, layout_osc_meow, 1, 47, 0, 50, params_osc_meow, 7, modulatable_osc_meow, 6, outputs_osc_meow, 1},
    {"vemla_zpdf", "Vemla ZPDF", "ZPDF", "CZ-style phase-distorted waveform", nullptr, 0, 5.34f, nullptr, layout_osc_vemla_zpdf, 1, 48, 0, 51, params_osc_vemla_zpdf, 7, modulatable_osc_vemla_zpdf, 5, outputs_osc_vemla_zpdf, 1},
    {"vemla_wtbl", "Vemla WTBL", "WTBL", "Wavetable synthesizer", nullptr, 0, 3.67f, nullptr, layout_osc_vemla_wtbl, 1, 49, 0, 41, params_osc_vemla_wtbl, 6, modulatable_osc_vemla_wtbl, 5, outputs_osc_vemla_wtbl, 1},
    {"vemla_wmap", "Vemla WMAP", "WMAP", "2D wavetable synthesizer", nullptr, 0, 4.34f, nullptr, layout_osc_vemla_wmap, 1, 50, 0, 42, params_osc_vemla_wmap, 6, modulatable_osc_vemla_wmap, 5, outputs_osc_vemla_wmap, 1},
    {"vemla_wlin", "Vemla WLIN", "WLIN", "Interpolated wavetable synthesizer", nullptr, 0, 4.67f, nullptr, layout_osc_vemla_wlin, 1, 51, 0, 43, params_osc_vemla_wlin, 6, modulatable_osc_vemla_wlin, 5, outputs_osc_vemla_wlin, 1},
    {"vemla_wtx4", "Vemla WTx4", "WTx4", "Four-voice wavetable synthesizer", nullptr, 0, 7.67f, nullptr, layout_osc_vemla_wtx4, 1, 52, 0, 44, params_osc_vemla_wtx4, 6, modulatable_osc_vemla_wtx4, 5, outputs_osc_vemla_wtx4, 1},
    {"replicant", "Replicant", "Replica", "A copy of the previous oscillator", nullptr, 0, 0.0f, nullptr, layout_osc_replicant, 1, 53, 0, 35, params_osc_replicant, 4, modulatable_osc_replicant, 3, outputs_osc_replicant, 1},
};
constexpr metapatch_module_t modules_fx[] = {
    {"none", "None", "None", nullptr, nullptr, 0, 0.0f, nullptr, layout_fx_none, 2, 0, 0, 0, params_fx_none, 1, nullptr, 0, nullptr, 0},
    {"modal_resonator", "Modal resonator", "Modal", "Vibrating structure simulator", nullptr, 0, 0.0f, metapatch_cost_fx_modal_resonator, layout_fx_modal_resonator, 2, 1, 0, 1, params_fx_modal_resonator, 13, modulatable_fx_modal_resonator, 8, nullptr, 0},
    {"string_resonator", "String resonator", "String", "Vibrating string", nullptr, 0, 0.0f, metapatch_cost_fx_string_resonator, layout_fx_string_resonator, 2, 2, 0, 2, params_fx_string_resonator, 12, modulatable_fx_string_resonator, 8, nullptr, 0},
    {"snare_drum", "Snare drum", "Snare", "A physical model of a snare drum", nullptr, 0, 29.0f, nullptr, layout_fx_snare_drum, 2, 3, 0, 21, params_fx_snare_drum, 8, modulatable_fx_snare_drum, 6, nullptr, 0},
    {"formant_filter", "Dirty formant filter", "FOFlt", "Old-school FoF-based formant filter", nullptr, 0, 8.4f, nullptr, layout_fx_formant_filter, 2, 4, 0, 30, params_fx_formant_filter, 6, modulatable_fx_formant_filter, 4, nullptr, 0},
    {"comb_filter", "Comb filter", "CmbFlt", "Old-school comb filter", nullptr, 0, 4.0f, nullptr, layout_fx_comb_filter, 2, 5, 0, 34, params_fx_comb_filter, 8, modulatable_fx_comb_filter, 5, nullptr, 0},
    {"filter_bank", "Filter bank", "FltBnk", "A bank of four band-pass filters (BP2 SVF)", nullptr, 0, 6.0f, nullptr, layout_fx_filter_bank, 2, 6, 0, 35, params_fx_filter_bank, 20, modulatable_fx_filter_bank, 17, nullptr, 0},
    {"filter_svf", "State-variable filter", "SVF", "Two-stage resonant filter", nullptr, 0, 5.4f, nullptr, layout_fx_filter_svf, 2, 7, 0, 3, params_fx_filter_svf, 7, modulatable_fx_filter_svf, 4, nullptr, 0},
    {"filter_ladder", "Ladder filter", "Ladder", "Four-stage resonant filter", nullptr, 0, 7.0f, nullptr, layout_fx_filter_ladder, 2, 8, 0, 4, params_fx_filter_ladder, 7, modulatable_fx_filter_ladder, 4, nullptr, 0},
    {"simple_eq", "Simple EQ", "EQ", "Simple equalizer", nullptr, 0, 3.0f, nullptr, layout_fx_simple_eq, 2, 9, 0, 5, params_fx_simple_eq, 9, modulatable_fx_simple_eq, 7, nullptr, 0},
    {"vca", "VCA", "VCA", "Voltage-controlled amplifier (decreases the level of its input signal)", nullptr, 0, 0.4f, nullptr, layout_fx_vca, 2, 10, 0, 17, params_fx_vca, 3, modulatable_fx_vca, 1, nullptr, 0},
    {"tremolo", "Tremolo", "Treml", "Change the amplitude of the input in a periodic way", nullptr, 0, 2.0f, nullptr, layout_fx_tremolo, 2, 11, 0, 26, params_fx_tremolo, 4, modulatable_fx_tremolo, 2, nullptr, 0},
    {"noise_gate", "Noise gate", "Gate", "Attenuates the input when the signal is below a threshold", nullptr, 0, 0.0f, metapatch_cost_fx_noise_gate, layout_fx_noise_gate, 2, 12, 0, 29, params_fx_noise_gate, 12, modulatable_fx_noise_gate, 7, nullptr, 0},
    {"compressor", "Compressor", "Comp", "Compress the input signal", nullptr, 0, 0.0f, metapatch_cost_fx_compressor, layout_fx_compressor, 2, 13, 0, 28, params_fx_compressor, 11, modulatable_fx_compressor, 7, nullptr, 0},
    {"booster", "Dynamics booster", "Boost", "Tame or boost the signal by compressing it", nullptr, 0, 6.0f, nullptr, layout_fx_booster, 2, 14, 0, 27, params_fx_booster, 4, modulatable_fx_booster, 2, nullptr, 0},
    {"crossfader", "Cross-fader", "XFader", "Balances between two inputs", nullptr, 0, 1.0f, nullptr, layout_fx_crossfader, 2, 15, 0, 15, params_fx_crossfader, 3, modulatable_fx_crossfader, 1, nullptr, 0},
    {"crossfader_drive", "Cross-fader with drive", "XFadeD", "Cross-fader with drive controls", nullptr, 0, 0.0f, metapatch_cost_fx_crossfader_drive, layout_fx_crossfader_drive, 2, 16, 0, 16, params_fx_crossfader_drive, 7, modulatable_fx_crossfader_drive, 4, nullptr, 0},
    {"rotary_speaker_stereo", "Rotary speaker (stereo)", "RotryS", "Simulation of a stereo rotary speaker (affects both buses)", nullptr, 0, 5.4f, nullptr, layout_fx_rotary_speaker_stereo, 2, 17, 0, 24, params_fx_rotary_speaker_stereo, 4, modulatable_fx_rotary_speaker_stereo, 2, nullptr, 0},
    {"saturating_amplifier", "Amplifier", "AMP", "A saturating amplifier", nullptr, 0, 0.0f, metapatch_cost_fx_saturating_amplifier, layout_fx_saturating_amplifier, 2, 18, 0, 18, params_fx_saturating_amplifier, 5, modulatable_fx_saturating_amplifier, 2, nullptr, 0},
    {"drive", "Overdrive", "Drive", "Saturates without increasing volume", nullptr, 0, 0.0f, metapatch_cost_fx_drive, layout_fx_drive, 2, 19, 0, 19, params_fx_drive, 5, modulatable_fx_drive, 2, nullptr, 0},
    {"bitcrusher", "Bitcrusher", "Crush", "Reduces the resolution of the audio signal", nullptr, 0, 3.6f, nullptr, layout_fx_bitcrusher, 2, 20, 0, 31, params_fx_bitcrusher, 5, modulatable_fx_bitcrusher, 3, nullptr, 0},
    {"crossfolder", "Cross-folder", "XFold", "Wavefolds two inputs together", nullptr, 0, 0.0f, metapatch_cost_fx_crossfolder, layout_fx_crossfolder, 2, 21, 0, 11, params_fx_crossfolder, 7, modulatable_fx_crossfolder, 4, nullptr, 0},
    {"ringmod", "Ring modulator", "RingMod", "Ring-modulates two inputs together", nullptr, 0, 0.0f, metapatch_cost_fx_ringmod, layout_fx_ringmod, 2, 22, 0, 12, params_fx_ringmod, 8, modulatable_fx_ringmod, 4, nullptr, 0},
    {"xormod", "XOR modulator", "XOR", "XORs two inputs together bit by bit", nullptr, 0, 0.0f, metapatch_cost_fx_xormod, layout_fx_xormod, 2, 23, 0, 13, params_fx_xormod, 7, modulatable_fx_xormod, 4, nullptr, 0},
    {"cmpmod", "CMP modulator", "CMP", "Cross-modulates two inputs with digital comparison operators", nullptr, 0, 0.0f, metapatch_cost_fx_cmpmod, layout_fx_cmpmod, 2, 24, 0, 14, params_fx_cmpmod, 7, modulatable_fx_cmpmod, 4, nullptr, 0},
    {"chorus", "Chorus", "Chorus", "Thickens the input", nullptr, 0, 4.2f, nullptr, layout_fx_chorus, 2, 25, 0, 6, params_fx_chorus, 8, modulatable_fx_chorus, 6, nullptr, 0},
    {"phaser", "Phaser", "Phaser", "Six-stage phase shifter", nullptr, 0, 4.6f, nullptr, layout_fx_phaser, 2, 26, 0, 7, params_fx_phaser, 6, modulatable_fx_phaser, 4, nullptr, 0},
    {"pitch_shifter", "Pitch-shifter", "PShiftr", "Transposes the input", nullptr, 0, 11.0f, nullptr, layout_fx_pitch_shifter, 2, 27, 0, 8, params_fx_pitch_shifter, 6, modulatable_fx_pitch_shifter, 4, nullptr, 0},
    {"rotary_speaker", "Rotary speaker", "Rotary", "Simulation of a rotary speaker", nullptr, 0, 5.4f, nullptr, layout_fx_rotary_speaker, 2, 28, 0, 25, params_fx_rotary_speaker, 4, modulatable_fx_rotary_speaker, 2, nullptr, 0},
    {"fm_operator", "FM Operator", "FM Op", "An oscillator that can be used to build complex FM structures", nullptr, 0, 0.0f, metapatch_cost_fx_fm_operator, layout_fx_fm_operator, 2, 29, 0, 23, params_fx_fm_operator, 12, modulatable_fx_fm_operator, 8, outputs_fx_fm_operator, 1},
    {"delay", "Delay", "Delay", "Delay line with feedback and damping", nullptr, 0, 4.4f, nullptr, layout_fx_delay, 2, 30, 0, 9, params_fx_delay, 7, modulatable_fx_delay, 5, nullptr, 0},
    {"delay_sync", "Delay (sync)", "Delay.S", "Delay line with feedback and damping (synced to the tempo)", nullptr, 0, 4.4f, nullptr, layout_fx_delay_sync, 2, 31, 0, 22, params_fx_delay_sync, 7, modulatable_fx_delay_sync, 4, nullptr, 0},
    {"pingpong_delay", "Ping-pong delay", "PngDly", "Ping-pong stereo delay line (uses both buses)", nullptr, 0, 7.2f, nullptr, layout_fx_pingpong_delay, 2, 32, 0, 32, params_fx_pingpong_delay, 7, modulatable_fx_pingpong_delay, 6, nullptr, 0},
    {"pingpong_delay_sync", "Ping-pong delay (sync)", "PingDlS", "Ping-pong stereo delay line (uses both buses, synced to the tempo)", nullptr, 0, 7.2f, nullptr, layout_fx_pingpong_delay_sync, 2, 33, 0, 33, params_fx_pingpong_delay_sync, 7, modulatable_fx_pingpong_delay_sync, 5, nullptr, 0},
    {"reverb", "Reverb", "Reverb", "Mono reverberation effect", nullptr, 0, 13.0f, nullptr, layout_fx_reverb, 2, 34, 0, 10, params_fx_reverb, 7, modulatable_fx_reverb, 5, nullptr, 0},
    {"granular_processor", "Granular processor", "Grains", "Creates audio textures by combining short segments of the input", nullptr, 0, 0.0f, metapatch_cost_fx_granular_processor, layout_fx_granular_processor, 2, 35, 0, 20, params_fx_granular_processor, 13, modulatable_fx_granular_processor, 9, nullptr, 0},
};
constexpr metapatch_module_t modules_mod[] = {
    {"none", "None", "None", nullptr, nullptr, 0, 0.0f, nullptr, layout_mod_none, 3, 0, 0, 0, params_mod_none, 1, nullptr, 0, nullptr, 0},
    {"lfo_simple", "Simple LFO", "LFO", "Simple low-frequency oscillator", nullptr, 0, 0.25f, nullptr, layout_mod_lfo_simple, 3, 1, 0, 3, params_mod_lfo_simple, 2, modulatable_mod_lfo_simple, 1, nullptr, 0},
    {"lfo", "Advanced LFO", "LFO+", "Advanced low-frequency oscillator with shape and fade-in controls", nullptr, 0, 0.25f, nullptr, layout_mod_lfo, 3, 2, 0, 4, params_mod_lfo, 8, modulatable_mod_lfo, 4, nullptr, 0},
    {"slow_lfo", "Slow LFO", "SLOWFO", "Low-frequency oscillator with very long periods of time", nullptr, 0, 0.25f, nullptr, layout_mod_slow_lfo, 3, 3, 0, 24, params_mod_slow_lfo, 7, modulatable_mod_slow_lfo, 3, nullptr, 0},
    {"lfo_sync", "LFO (sync)", "LFO.S", "Low-frequency oscillator synced to the tempo", nullptr, 0, 0.25f, nullptr, layout_mod_lfo_sync, 3, 4, 0, 26, params_mod_lfo_sync, 7, modulatable_mod_lfo_sync, 2, nullptr, 0},
    {"env_simple", "Envelope", "ENV", "Simple envelope generator", nullptr, 0, 0.25f, nullptr, layout_mod_env_simple, 3, 5, 0, 1, params_mod_env_simple, 5, modulatable_mod_env_simple, 4, nullptr, 0},
    {"env", "DAHDSR Envelope", "DAHDSR", "DAHDSR envelope generator", nullptr, 0, 0.25f, nullptr, layout_mod_env, 3, 6, 0, 2, params_mod_env, 12, modulatable_mod_env, 7, nullptr, 0},
    {"stepsequencer", "Step sequencer", "STEPSEQ", "Change a value according to a predetermined pattern over time", nullptr, 0, 0.25f, nullptr, layout_mod_stepsequencer, 3, 7, 0, 27, params_mod_stepsequencer, 20, modulatable_mod_stepsequencer, 16, nullptr, 0},
    {"euclidean_sequencer", "Euclidean sequencer", "EUCLID", "Generate euclidean rhythms", nullptr, 0, 0.01f, nullptr, layout_mod_euclidean_sequencer, 3, 8, 0, 41, params_mod_euclidean_sequencer, 7, modulatable_mod_euclidean_sequencer, 3, nullptr, 0},
    {"hexadecimal_sequencer", "Hex sequencer", "HEXSEQ", "Generate rhythms from hexadecimal numbers", nullptr, 0, 0.125f, nullptr, layout_mod_hexadecimal_sequencer, 3, 9, 0, 42, params_mod_hexadecimal_sequencer, 12, modulatable_mod_hexadecimal_sequencer, 8, nullptr, 0},
    {"envelope_follower", "Envelope follower", "FOLLOW", "Transform an audio signal into a smoothed value", nullptr, 0, 3.18f, nullptr, layout_mod_envelope_follower, 3, 10, 0, 8, params_mod_envelope_follower, 6, modulatable_mod_envelope_follower, 4, nullptr, 0},
    {"timbre_follower", "Timbre follower", "TIMBRE", "Extract the brightness from an audio signal", nullptr, 0, 4.063f, nullptr, layout_mod_timbre_follower, 3, 11, 0, 28, params_mod_timbre_follower, 7, modulatable_mod_timbre_follower, 5, nullptr, 0},
    {"drum_trigger", "Drum trigger", "DRUM", "Derive a signal suitable for percussive sound triggering", nullptr, 0, 8.091f, nullptr, layout_mod_drum_trigger, 3, 12, 0, 29, params_mod_drum_trigger, 7, modulatable_mod_drum_trigger, 4, nullptr, 0},
    {"xform", "Xform", "XFORM", "General-purpose value transform", nullptr, 0, 0.25f, nullptr, layout_mod_xform, 3, 13, 0, 5, params_mod_xform, 8, modulatable_mod_xform, 5, nullptr, 0},
    {"curve", "Curve", "CURVE", "Apply a curve to a value", nullptr, 0, 0.1f, nullptr, layout_mod_curve, 3, 14, 0, 6, params_mod_curve, 4, modulatable_mod_curve, 1, nullptr, 0},
    {"quantize", "Quantize", "QTZ", "Reduce the resolution of a value", nullptr, 0, 0.1f, nullptr, layout_mod_quantize, 3, 15, 0, 7, params_mod_quantize, 3, modulatable_mod_quantize, 1, nullptr, 0},
    {"polarize", "Change polarity", "POLAR", "Make a unipolar value bipolar, and vice-versa", nullptr, 0, 0.07f, nullptr, layout_mod_polarize, 3, 16, 0, 36, params_mod_polarize, 3, nullptr, 0, nullptr, 0},
    {"smooth", "Smooth", "SMOOTH", "Smooth out the variations of a value", nullptr, 0, 0.1f, nullptr, layout_mod_smooth, 3, 17, 0, 15, params_mod_smooth, 7, modulatable_mod_smooth, 2, nullptr, 0},
    {"accumulate", "Accumulate", "ACCU", "Accumulate a value or variations over time", nullptr, 0, 0.125f, nullptr, layout_mod_accumulate, 3, 18, 0, 16, params_mod_accumulate, 7, modulatable_mod_accumulate, 2, nullptr, 0},
    {"lut16", "Lookup table", "LUT16", "Change a value according to a predetermined shape", nullptr, 0, 0.25f, nullptr, layout_mod_lut16, 3, 19, 0, 46, params_mod_lut16, 20, modulatable_mod_lut16, 16, nullptr, 0},
    {"bouncing_ball", "Bouncing ball", "BOUNCE", "Simulate the movement of a single bouncing ball", nullptr, 0, 0.15f, nullptr, layout_mod_bouncing_ball, 3, 20, 0, 43, params_mod_bouncing_ball, 7, modulatable_mod_bouncing_ball, 4, nullptr, 0},
    {"bouncing_balls", "Ball impact", "BALL+", "Simulate the impact of several independent bouncing balls", nullptr, 0, 0.3f, nullptr, layout_mod_bouncing_balls, 3, 21, 0, 44, params_mod_bouncing_balls, 8, modulatable_mod_bouncing_balls, 5, nullptr, 0},
    {"spring_damper", "Spring-damper system", "SPRING", "Simulate a spring-damper system attached to the input", nullptr, 0, 0.1f, nullptr, layout_mod_spring_damper, 3, 22, 0, 45, params_mod_spring_damper, 4, modulatable_mod_spring_damper, 2, nullptr, 0},
    {"logistic_map", "Logistic map", "LGSMAP", "Unfold the logistic equation on each trigger", nullptr, 0, 0.07f, nullptr, layout_mod_logistic_map, 3, 23, 0, 35, params_mod_logistic_map, 5, modulatable_mod_logistic_map, 1, nullptr, 0},
    {"tent_map", "Tent map", "TNTMAP", "Unfold the tent map sequence on each trigger", nullptr, 0, 0.07f, nullptr, layout_mod_tent_map, 3, 24, 0, 38, params_mod_tent_map, 5, modulatable_mod_tent_map, 1, nullptr, 0},
    {"circle_map", "Circle map", "CRCMAP", "Unfold Arnold's circle map sequence on each trigger", nullptr, 0, 0.07f, nullptr, layout_mod_circle_map, 3, 25, 0, 37, params_mod_circle_map, 5, modulatable_mod_circle_map, 2, nullptr, 0},
    {"chaotic_map", "Discrete chaotic map", "DC.MAP", "Apply a specific chaotic map equation on each trigger", nullptr, 0, 0.07f, nullptr, layout_mod_chaotic_map, 3, 26, 0, 39, params_mod_chaotic_map, 5, modulatable_mod_chaotic_map, 2, nullptr, 0},
    {"cellular_automaton", "Cellular automaton", "CELL", "Use specific bits of a running cellular automaton", nullptr, 0, 0.25f, nullptr, layout_mod_cellular_automaton, 3, 27, 0, 40, params_mod_cellular_automaton, 11, modulatable_mod_cellular_automaton, 5, nullptr, 0},
    {"gate_combinator", "Gate combinator", "GATEC", "Perform successive operations on a series of gates; e.g., (G1 and G2) or G3", nullptr, 0, 0.125f, nullptr, layout_mod_gate_combinator, 3, 28, 0, 30, params_mod_gate_combinator, 8, nullptr, 0, nullptr, 0},
    {"trigger_combinator", "Trigger combinator", "TRIGC", "Perform successive operations on a series of triggers; e.g., (T1 and T2) or T3", nullptr, 0, 0.125f, nullptr, layout_mod_trigger_combinator, 3, 29, 0, 31, params_mod_trigger_combinator, 8, nullptr, 0, nullptr, 0},
    {"gate2trig", "Gate to trigger", "GT>TRIG", "Converts gate transitions into triggers", nullptr, 0, 0.0625f, nullptr, layout_mod_gate2trig, 3, 30, 0, 32, params_mod_gate2trig, 4, nullptr, 0, nullptr, 0},
    {"gate_delay", "Gate delay", "GDELAY", "Delay the gate signal by a given time offset", nullptr, 0, 0.125f, nullptr, layout_mod_gate_delay, 3, 31, 0, 33, params_mod_gate_delay, 3, modulatable_mod_gate_delay, 1, nullptr, 0},
    {"trigger_delay", "Trigger delay", "TDELAY", "Delay the trigger signal by a given time offset", nullptr, 0, 0.125f, nullptr, layout_mod_trigger_delay, 3, 32, 0, 34, params_mod_trigger_delay, 3, modulatable_mod_trigger_delay, 1, nullptr, 0},
    {"impulse", "Impulse", "IMPULSE", "Generate an impulse from a value and a trigger", nullptr, 0, 0.125f, nullptr, layout_mod_impulse, 3, 33, 0, 17, params_mod_impulse, 4, modulatable_mod_impulse, 1, nullptr, 0},
    {"count", "Count", "COUNT", "Count occurrences of a trigger", nullptr, 0, 0.1f, nullptr, layout_mod_count, 3, 34, 0, 18, params_mod_count, 6, modulatable_mod_count, 1, nullptr, 0},
    {"time", "Time", "TIME", "Measure the time since a trigger", nullptr, 0, 0.1f, nullptr, layout_mod_time, 3, 35, 0, 19, params_mod_time, 4, modulatable_mod_time, 1, nullptr, 0},
    {"delay", "Delay", "DELAY", "Delay the signal by a given time offset", nullptr, 0, 0.125f, nullptr, layout_mod_delay, 3, 36, 0, 23, params_mod_delay, 3, modulatable_mod_delay, 1, nullptr, 0},
    {"latch", "Latch", "LATCH", "Capture a value when a trigger occurs", nullptr, 0, 0.1f, nullptr, layout_mod_latch, 3, 37, 0, 20, params_mod_latch, 3, nullptr, 0, nullptr, 0},
    {"min", "Minimum", "MIN", "Keep the minimum of a value since a trigger", nullptr, 0, 0.1f, nullptr, layout_mod_min, 3, 38, 0, 21, params_mod_min, 3, nullptr, 0, nullptr, 0},
    {"max", "Maximum", "MAX", "Keep the maximum of a value since a trigger", nullptr, 0, 0.1f, nullptr, layout_mod_max, 3, 39, 0, 22, params_mod_max, 3, nullptr, 0, nullptr, 0},
    {"compare", "Compare", "CMPR", "Determine when the input value goes above or below a threshold", nullptr, 0, 0.1f, nullptr, layout_mod_compare, 3, 40, 0, 25, params_mod_compare, 8, modulatable_mod_compare, 2, nullptr, 0},
    {"clamp", "Clamp", "CLAMP", "Limit a value to an interval", nullptr, 0, 0.1f, nullptr, layout_mod_clamp, 3, 41, 0, 9, params_mod_clamp, 4, modulatable_mod_clamp, 2, nullptr, 0},
    {"wrap", "Wrap", "WRAP", "Wrap a value around an interval", nullptr, 0, 0.1f, nullptr, layout_mod_wrap, 3, 42, 0, 10, params_mod_wrap, 4, modulatable_mod_wrap, 2, nullptr, 0},
    {"fold", "Fold", "FOLD", "Fold a value inside an interval", nullptr, 0, 0.1f, nullptr, layout_mod_fold, 3, 43, 0, 11, params_mod_fold, 4, modulatable_mod_fold, 2, nullptr, 0},
    {"lerp", "Interpolate", "LERP", "Cross-fade between two values", nullptr, 0, 0.1f, nullptr, layout_mod_lerp, 3, 44, 0, 12, params_mod_lerp, 4, nullptr, 0, nullptr, 0},
    {"morph", "Interpolate (4-point)", "LERP4", "Interpolate between four points", nullptr, 0, 0.125f, nullptr, layout_mod_morph, 3, 45, 0, 13, params_mod_morph, 8, modulatable_mod_morph, 6, nullptr, 0},
    {"calculate", "Calculate", "CALC", "Perform successive operations on a series of values; e.g., min(I1+I2,I3)", nullptr, 0, 0.1f, nullptr, layout_mod_calculate, 3, 46, 0, 14, params_mod_calculate, 8, nullptr, 0, nullptr, 0},
};
constexpr metapatch_module_t modules_mappings[] = {
    {"mapping", "Mapping", "MAP", "Routes a value source to a modulatable parameter", nullptr, 0, 0.0f, metapatch_cost_mappings_mapping, layout_mappings_mapping, 4, 0, 0, 255, params_mappings_mapping, 11, modulatable_mappings_mapping, 7, nullptr, 0},
};

} // namespace

const metapatch_section_t metapatch_sections[metapatch_section_count] = {
    {"general", "General", modules_general, 8, 8, 16, 0, 0},
    {"osc", "Oscillators", modules_osc, 54, 3, 20, 1, 1},
    {"fx", "Effects", modules_fx, 36, 5, 20, 1, 1},
    {"mod", "Modulators", modules_mod, 47, 16, 20, 1, 1},
    {"mappings", "Mappings", modules_mappings, 1, 32, 11, 0, 1},
};
static_assert(sizeof(modules_general) / sizeof(modules_general[0]) == 8);
static_assert(sizeof(modules_osc) / sizeof(modules_osc[0]) == 54);
static_assert(sizeof(modules_fx) / sizeof(modules_fx[0]) == 36);
static_assert(sizeof(modules_mod) / sizeof(modules_mod[0]) == 47);

const metapatch_module_slot_t metapatch_module_slots[metapatch_module_id_count] = {
    {"general_general", "Patch", "PATCH"},
    {"general_velocity_envelope", "Velocity envelope", "VELENV"},
    {"general_mix_main", "Mix (Main bus)", "MAIN"},
    {"general_mix_aux", "Mix (Aux bus)", "AUX"},
    {"general_reverb", "Reverb", "VERB"},
    {"general_macros", "Matrix", "MTX"},
    {"general_macros2", "Matrix (alt.)", "MTXalt"},
    {"general_arp", "Arpeggiator", "ARP"},
    {"osc_osc1", "OSC1", "OSC1"},
    {"osc_osc2", "OSC2", "OSC2"},
    {"osc_osc3", "OSC3", "OSC3"},
    {"fx_sfx1", "SFX1", "SFX1"},
    {"fx_sfx2", "SFX2", "SFX2"},
    {"fx_sfx3", "SFX3", "SFX3"},
    {"fx_sfx4", "SFX4", "SFX4"},
    {"fx_sfx5", "SFX5", "SFX5"},
    {"mod_mod1", "MOD1", "MOD1"},
    {"mod_mod2", "MOD2", "MOD2"},
    {"mod_mod3", "MOD3", "MOD3"},
    {"mod_mod4", "MOD4", "MOD4"},
    {"mod_mod5", "MOD5", "MOD5"},
    {"mod_mod6", "MOD6", "MOD6"},
    {"mod_mod7", "MOD7", "MOD7"},
    {"mod_mod8", "MOD8", "MOD8"},
    {"mod_mod9", "MOD9", "MOD9"},
    {"mod_mod10", "MOD10", "MOD10"},
    {"mod_mod11", "MOD11", "MOD11"},
    {"mod_mod12", "MOD12", "MOD12"},
    {"mod_mod13", "MOD13", "MOD13"},
    {"mod_mod14", "MOD14", "MOD14"},
    {"mod_mod15", "MOD15", "MOD15"},
    {"mod_mod16", "MOD16", "MOD16"},
    {"mappings_map1", "Mapping 1", "MAP1"},
    {"mappings_map2", "Mapping 2", "MAP2"},
    {"mappings_map3", "Mapping 3", "MAP3"},
    {"mappings_map4", "Mapping 4", "MAP4"},
    {"mappings_map5", "Mapping 5", "MAP5"},
    {"mappings_map6", "Mapping 6", "MAP6"},
    {"mappings_map7", "Mapping 7", "MAP7"},
    {"mappings_map8", "Mapping 8", "MAP8"},
    {"mappings_map9", "Mapping 9", "MAP9"},
    {"mappings_map10", "Mapping 10", "MAP10"},
    {"mappings_map11", "Mapping 11", "MAP11"},
    {"mappings_map12", "Mapping 12", "MAP12"},
    {"mappings_map13", "Mapping 13", "MAP13"},
    {"mappings_map14", "Mapping 14", "MAP14"},
    {"mappings_map15", "Mapping 15", "MAP15"},
    {"mappings_map16", "Mapping 16", "MAP16"},
    {"mappings_map17", "Mapping 17", "MAP17"},
    {"mappings_map18", "Mapping 18", "MAP18"},
    {"mappings_map19", "Mapping 19", "MAP19"},
    {"mappings_map20", "Mapping 20", "MAP20"},
    {"mappings_map21", "Mapping 21", "MAP21"},
    {"mappings_map22", "Mapping 22", "MAP22"},
    {"mappings_map23", "Mapping 23", "MAP23"},
    {"mappings_map24", "Mapping 24", "MAP24"},
    {"mappings_map25", "Mapping 25", "MAP25"},
    {"mappings_map26", "Mapping 26", "MAP26"},
    {"mappings_map27", "Mapping 27", "MAP27"},
    {"mappings_map28", "Mapping 28", "MAP28"},
    {"mappings_map29", "Mapping 29", "MAP29"},
    {"mappings_map30", "Mapping 30", "MAP30"},
    {"mappings_map31", "Mapping 31", "MAP31"},
    {"mappings_map32", "Mapping 32", "MAP32"},
};
