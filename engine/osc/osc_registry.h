// Everything the oscillator registry (osc_registry.def) names: the kind
// numbers and the family headers that declare the kind classes, one include
// per family header.
#pragma once

#include "engine/osc/osc_kinds.h"

#include "engine/osc/macro_analog.h"
#include "engine/osc/macro_digital.h"
#include "engine/osc/macro_noise.h"
#include "engine/osc/macro_percussion.h"
#include "engine/osc/macro_voice.h"
#include "engine/osc/macro_wavetable.h"
#include "engine/osc/macro_wind.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_classic.h"
#include "engine/osc/osc_exciters.h"
#include "engine/osc/osc_resonators.h"
#include "engine/osc/osc_wind_models.h"
#include "engine/osc/osc_windaro.h"
