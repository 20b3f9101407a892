// The effect factory: builds the kind named by a slot's kind byte in the
// slot's memory and lends it the slot's work memory.
#include "engine/fx/fx_common.h"

#include <new>

namespace {

// Constructs kind T at its initial state; attach_memory clears what it uses.
template <class T>
synth_dsp_fx* build([[maybe_unused]] void* slot_memory, [[maybe_unused]] void* work_memory)
{
    SYNTH_DSP_FITS(T, synth_fx_slot_memory);
    T* fx = new (slot_memory) T();
    fx->attach_memory(work_memory);
    return fx;
}

} // namespace

synth_dsp_fx* synth_dsp_fx_create(uint8_t kind, [[maybe_unused]] void* slot_memory, [[maybe_unused]] void* work_memory)
{
    // Kinds 1..synth_dsp_fx_kind_count are added here as their families land
    // (`case n: return build<kind class>(slot_memory, work_memory);`). Until
    // then a kind builds nothing, like 0 and every number outside the family,
    // and the renderer skips the slot.
    switch (kind)
    {
    default:
        return nullptr;
    }
}
