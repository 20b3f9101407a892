// The oscillator factory: builds the registered kind named by a slot's byte 0
// in the slot's memory. Every other number, 0 and the replicant (which the
// voice renderer resolves to its source's kind) included, yields no object
// and leaves both memories untouched.

#include "engine/module_factory.h"
#include "engine/osc/osc_registry.h"

synth_dsp_osc* synth_dsp_osc_create(uint8_t kind, [[maybe_unused]] void* slot_memory,
                                    [[maybe_unused]] void* work_memory)
{
    switch (kind)
    {
#define SYNTH_OSC_KIND(number, cls) \
    case number: return synth_dsp_build<synth_dsp_osc, cls, synth_osc_slot_memory>(slot_memory, work_memory);
#include "engine/osc/osc_registry.def"
#undef SYNTH_OSC_KIND
    default: return nullptr;
    }
}
