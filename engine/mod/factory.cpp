// Builds a modulator kind in its slot. Kind 0 and numbers outside the family
// build nothing, and the renderer leaves the slot silent.

#include "engine/mod/envelope_mods.h"
#include "engine/mod/lfo_mods.h"
#include "engine/mod/mod_common.h"

#include <new>

namespace {

// Constructs kind T in the slot at its start state and lends it its work
// memory (once per construction, so the kind clears what it uses).
template <typename T>
synth_dsp_mod* construct(void* slot_memory, void* work_memory)
{
    SYNTH_DSP_FITS(T, synth_mod_slot_memory);
    synth_dsp_mod* mod = new (slot_memory) T();
    mod->attach_memory(work_memory);
    return mod;
}

} // namespace

synth_dsp_mod* synth_dsp_mod_create(uint8_t kind, void* slot_memory, void* work_memory)
{
    switch (kind)
    {
    case 1: return construct<synth_dsp_mod_lfo_simple>(slot_memory, work_memory);
    case 2: return construct<synth_dsp_mod_lfo>(slot_memory, work_memory);
    case 3: return construct<synth_dsp_mod_slow_lfo>(slot_memory, work_memory);
    case 4: return construct<synth_dsp_mod_lfo_sync>(slot_memory, work_memory);
    case 5: return construct<synth_dsp_mod_env_simple>(slot_memory, work_memory);
    case 6: return construct<synth_dsp_mod_env>(slot_memory, work_memory);
    case 35: return construct<synth_dsp_mod_time>(slot_memory, work_memory);
    default: return nullptr;
    }
}
