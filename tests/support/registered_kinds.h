// The kinds of the oscillator and effect registries by number and class
// name, for tests that run one table over every registered kind.
#pragma once

#include "engine/fx/fx_registry.h"
#include "engine/osc/osc_registry.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace test_kinds {

struct kind_t
{
    uint8_t number;
    const char* name;
};

inline void PrintTo(const kind_t& k, std::ostream* os)
{
    *os << k.name;
}

inline std::vector<kind_t> oscillator_kinds()
{
    std::vector<kind_t> kinds;
#define SYNTH_OSC_KIND(number, cls) kinds.push_back({number, #cls});
#include "engine/osc/osc_registry.def"
#undef SYNTH_OSC_KIND
    return kinds;
}

inline std::vector<kind_t> effect_kinds()
{
    std::vector<kind_t> kinds;
#define SYNTH_FX_KIND(number, cls) kinds.push_back({number, #cls});
#include "engine/fx/fx_registry.def"
#undef SYNTH_FX_KIND
    return kinds;
}

} // namespace test_kinds
