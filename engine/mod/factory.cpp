// Builds a modulator kind in its slot. Each kind joins the switch below as its
// family lands; until then a kind number builds nothing, exactly as an unknown
// one does, and the renderer leaves the slot silent.

#include "engine/mod/mod_common.h"

#include <new>

namespace {

// Constructs kind T in the slot at its start state and lends it its work
// memory (once per construction, so the kind clears what it uses).
template <typename T>
[[maybe_unused]] synth_dsp_mod* construct(void* slot_memory, void* work_memory)
{
    SYNTH_DSP_FITS(T, synth_mod_slot_memory);
    synth_dsp_mod* mod = new (slot_memory) T();
    mod->attach_memory(work_memory);
    return mod;
}

} // namespace

synth_dsp_mod* synth_dsp_mod_create(uint8_t kind, void* slot_memory, void* work_memory)
{
    (void)slot_memory;
    (void)work_memory;
    switch (kind)
    {
    // Kinds 1..46, e.g. `case 1: return construct<synth_dsp_mod_lfo_simple>(slot_memory, work_memory);`
    default: return nullptr;
    }
}
