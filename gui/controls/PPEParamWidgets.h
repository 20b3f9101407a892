// Every parameter widget, and the rule that picks one for a parameter.
#pragma once

#include "gui/controls/PPEParamKnob.h"
#include "gui/controls/PPEParamSelector.h"
#include "gui/controls/PPEParamSwitches.h"

#include <memory>

// By value type: none -> plain placeholder; integer range -> spinner; choices
// -> selector, or for exactly two a checkbox (yes/no role) or a switch box;
// anything else (continuous) -> knob.
std::unique_ptr<PPEParamComponent> ppeMakeParamWidget(PPEEditor& editor, metapatch_param_coords_t coords,
                                                      const metapatch_param_t& param);
