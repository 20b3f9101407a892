// Processing-load estimate: how much of a voice's budget one voice of a patch
// needs, in percent, from per-kind costs.
#pragma once

#include "patch/catalogue.h"

// The estimate in percent; 100 for a null patch.
float metapatch_estimate_load(const metapatch_t* patch);

// Costs of the kinds whose cost depends on their settings.
float metapatch_cost_general_reverb(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_mappings_mapping(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_osc_modal_resonator(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_osc_string_resonator(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_osc_melodica(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_osc_vemla_x3(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_modal_resonator(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_string_resonator(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_noise_gate(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_compressor(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_crossfader_drive(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_saturating_amplifier(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_drive(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_crossfolder(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_ringmod(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_xormod(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_cmpmod(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_fm_operator(const uint8_t* slot, const metapatch_module_t* kind);
float metapatch_cost_fx_granular_processor(const uint8_t* slot, const metapatch_module_t* kind);
