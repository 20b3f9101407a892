// Commands that rebuild a larger part of the current patch at once: the
// matrix autofill, compactify and unmap. Each works on the patch in place
// through edits that keep it consistent, collecting what changed in a change
// mask; the editor takes the undo snapshot and refreshes the views.
#pragma once

#include "patch/edit.h"

// Adds one mapping (first free slot) from source to the target parameter.
// False only when all 32 mapping slots are taken; true without adding
// anything when the target is not modulatable.
bool autofillMatrixEntry(metapatch_t* patch, uint8_t source, metapatch_param_coords_t target, uint8_t amount,
                         uint8_t* changeMask, uint8_t sidechain = 0, uint8_t sidechainAmount = 64);

// Gives each macro of the matrix that drives nothing a target that suits the
// patch's oscillators and effects.
void ppeAutofillMatrix(metapatch_t* patch, uint8_t* changeMask);

// Closes the holes between effects, modulators and mappings, keeping order.
void ppeCompactifyPatch(metapatch_t* patch, uint8_t* changeMask);

// Frees every mapping whose source or sidechain is a macro.
void ppeUnmapMatrix(metapatch_t* patch, uint8_t* changeMask);

// Replaces the patch's sound (not its name) with a playable random one built
// from one of two layouts, drawing from synth_random in a fixed order; marks
// every area of the change mask as changed.
void ppeRandomizePatch(metapatch_t* patch, uint8_t* changeMask);

// Value sources the commands use.
constexpr uint8_t ppeMacroFirstSource = 28; // "Timbre"; the 14 macros are 28..41
constexpr uint8_t ppeMacroLastSource = 41;
constexpr uint8_t ppeRandomSource = 46;
