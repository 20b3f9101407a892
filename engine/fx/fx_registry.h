// Everything the effect registry (fx_registry.def) names: the kind numbers
// and the family headers that declare the kind classes, one include per
// family header.
#pragma once

#include "engine/fx/fx_kinds.h"
#include "engine/fx/comb_bank.h"
#include "engine/fx/bitcrusher.h"
#include "engine/fx/formant_filter.h"
#include "engine/fx/rotary.h"
#include "engine/fx/fm_operator.h"
#include "engine/fx/granular.h"
#include "engine/fx/snare_drum.h"
#include "engine/fx/resonators.h"
