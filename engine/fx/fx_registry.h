// Everything the effect registry (fx_registry.def) names: the kind numbers
// and the family headers that declare the kind classes, one include per
// family header.
#pragma once

#include "engine/fx/chorus_delay.h"
#include "engine/fx/cross_modulation.h"
#include "engine/fx/delay_sync.h"
#include "engine/fx/drive.h"
#include "engine/fx/dynamics.h"
#include "engine/fx/fx_kinds.h"
#include "engine/fx/comb_bank.h"
#include "engine/fx/bitcrusher.h"
#include "engine/fx/formant_filter.h"
#include "engine/fx/rotary.h"
#include "engine/fx/fm_operator.h"
#include "engine/fx/granular.h"
#include "engine/fx/snare_drum.h"
#include "engine/fx/resonators.h"
#include "engine/fx/pingpong.h"
#include "engine/fx/resonant_filters.h"
#include "engine/fx/saturating_amplifier.h"
#include "engine/fx/simple_eq.h"
