// The one way the three module factories build a kind: construct it at the
// start of the slot memory and lend it its work memory once. Each family's
// factory is a switch generated from its registry list
// (engine/<family>/<family>_registry.def) over this template.
#pragma once

#include "engine/module.h"

#include <cstddef>
#include <new>
#include <type_traits>

template <class Base, class Kind, size_t SlotMemory>
Base* synth_dsp_build(void* slot_memory, void* work_memory)
{
    static_assert(std::is_base_of_v<Base, Kind>, "a kind derives from its family's base");
    SYNTH_DSP_FITS(Kind, SlotMemory);
    // Value-initialising sets every field of the kind explicitly: the slot
    // still holds whatever object lived there before.
    Base* module = new (slot_memory) Kind();
    module->attach_memory(work_memory);
    return module;
}
