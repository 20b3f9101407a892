// Pop-up menus built from the catalogue: the choices of a value type, the
// modulation destinations of a patch, and the mappings that target a
// parameter or use a source. Every entry is a PPEPopupMenuItem; the builders
// attach no actions, the caller decodes the chosen id:
//   0x100 + index                        choice `index` of a value type
//   0x10000 + (module id << 8) + pos     destination: position in the module's modulatable list
//   0x20000 + slot                       mapping slot that targets a parameter
//   0x40000 + slot                       mapping slot that uses a source
//   -1                                   an entry that only opens a submenu
// Menus are rebuilt on every opening; nothing is cached.
#pragma once

#include "patch/catalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PPEMenuIds {
constexpr int choice = 0x100;
constexpr int destination = 0x10000;
constexpr int mappingToParam = 0x20000;
constexpr int mappingFromSource = 0x40000;
constexpr int submenuOnly = -1;
} // namespace PPEMenuIds

// Appends zero or one item for a choice (none when the type's describe
// function hides it). `overrideText` (may be null) replaces the choice's texts.
void valueChoiceMenuItem(juce::PopupMenu& menu, const metapatch_choice_t& choice, const metapatch_type_t& type,
                         int selected, const metapatch_t* patch, const char* overrideText);

// The choices of a value type: ungrouped ones first, then one submenu per
// group. `firstText` (may be null) replaces the texts of the list's first choice.
juce::PopupMenu valueChoiceSubMenu(const metapatch_type_t& type, int selected, const metapatch_t* patch,
                                   const char* firstText);

// The sources a new mapping can come from: the value sources without "None",
// which would make no mapping at all.
juce::PopupMenu mappingSourceSubMenu(const metapatch_t* patch);

// Section -> module -> modulatable parameter or output. 255 selects nothing.
juce::PopupMenu mappingDestinationSubMenu(uint8_t selectedModule, uint8_t selectedPosition, const metapatch_t* patch);

// The mappings of a patch whose destination is the parameter.
juce::PopupMenu mappingsToParamSubMenu(metapatch_param_coords_t param, const metapatch_t* patch);

// The mappings of a patch whose source or sidechain byte is the source.
juce::PopupMenu mappingsFromSourceSubMenu(uint8_t source, const metapatch_t* patch);

// Whether a mapping of the patch drives the parameter.
bool ppeParamIsMapped(metapatch_param_coords_t param, const metapatch_t* patch);

// Whether a mapping of the patch in use has the source as source or sidechain.
bool ppeSourceIsMapped(uint8_t source, const metapatch_t* patch);

// What the source moves in the patch, for the status bar: the destinations
// of its mappings in use ("OSC1 Waveform, FX1 Cutoff"), empty when none.
juce::String ppeSourceDestinations(uint8_t source, const metapatch_t* patch);

// Whether turning the Morph changes the sound: some macro in use stands at
// another position in the alternate Matrix than in the main one.
bool ppeMorphMovesTheSound(const metapatch_t* patch);

// True when the menu has an item that is not a separator.
bool ppeMenuHasItems(const juce::PopupMenu& menu);
