// The effect factory: builds the registered kind named by a slot's kind byte
// in the slot's memory and lends it the slot's work memory. Every other
// number, 0 included, yields no object and leaves both memories untouched;
// the renderer skips the slot.

#include "engine/fx/fx_registry.h"
#include "engine/module_factory.h"

synth_dsp_fx* synth_dsp_fx_create(uint8_t kind, [[maybe_unused]] void* slot_memory,
                                  [[maybe_unused]] void* work_memory)
{
    switch (kind)
    {
#define SYNTH_FX_KIND(number, cls) \
    case number: return synth_dsp_build<synth_dsp_fx, cls, synth_fx_slot_memory>(slot_memory, work_memory);
#include "engine/fx/fx_registry.def"
#undef SYNTH_FX_KIND
    default: return nullptr;
    }
}
