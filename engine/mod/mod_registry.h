// Everything the modulator registry (mod_registry.def) names: the kind
// numbers and the family headers that declare the kind classes, one include
// per family header.
#pragma once

#include "engine/mod/mod_kinds.h"

#include "engine/mod/arithmetic_mods.h"
#include "engine/mod/dynamics_mods.h"
#include "engine/mod/envelope_mods.h"
#include "engine/mod/follower_mods.h"
#include "engine/mod/lfo_mods.h"
#include "engine/mod/logic_mods.h"
#include "engine/mod/sequencer_mods.h"
#include "engine/mod/shaping_mods.h"
