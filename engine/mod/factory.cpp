// The modulator factory: builds the registered kind named by a slot's kind
// byte in the slot's memory and lends it the slot's work memory. Every other
// number, 0 included, yields no object and leaves both memories untouched;
// the renderer leaves the slot's value source at 0.

#include "engine/mod/mod_registry.h"
#include "engine/module_factory.h"

synth_dsp_mod* synth_dsp_mod_create(uint8_t kind, [[maybe_unused]] void* slot_memory,
                                    [[maybe_unused]] void* work_memory)
{
    switch (kind)
    {
#define SYNTH_MOD_KIND(number, cls) \
    case number: return synth_dsp_build<synth_dsp_mod, cls, synth_mod_slot_memory>(slot_memory, work_memory);
#include "engine/mod/mod_registry.def"
#undef SYNTH_MOD_KIND
    default: return nullptr;
    }
}
