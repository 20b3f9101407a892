// The oscillator factory: builds the kind named by a slot's byte 0 in the
// slot's memory. Only the basic waveforms and the virtual analog oscillator
// (27..31) exist so far; every other number, including the kinds still to
// come, 0 and the replicant (53, which the voice renderer resolves to its
// source's kind), yields no object and leaves both memories untouched.

#include "engine/module.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_exciters.h"
#include "engine/osc/osc_frame.h"

#include <new>

namespace {

template <class Kind>
synth_dsp_osc* build(void* slot_memory, void* work_memory)
{
    // Value-initialising sets every field of the kind explicitly: the slot
    // still holds whatever object lived there before.
    synth_dsp_osc* osc = new (slot_memory) Kind();
    osc->attach_memory(work_memory);
    return osc;
}

} // namespace

synth_dsp_osc* synth_dsp_osc_create(uint8_t kind, void* slot_memory, void* work_memory)
{
    switch (kind)
    {
    case synth_osc_kind_bow: return build<synth_dsp_osc_bow>(slot_memory, work_memory);
    case synth_osc_kind_wind: return build<synth_dsp_osc_wind>(slot_memory, work_memory);
    case synth_osc_kind_strike: return build<synth_dsp_osc_strike>(slot_memory, work_memory);
    case synth_osc_kind_sine: return build<synth_dsp_osc_sine>(slot_memory, work_memory);
    case synth_osc_kind_triangle: return build<synth_dsp_osc_triangle>(slot_memory, work_memory);
    case synth_osc_kind_square: return build<synth_dsp_osc_square>(slot_memory, work_memory);
    case synth_osc_kind_sawtooth: return build<synth_dsp_osc_sawtooth>(slot_memory, work_memory);
    case synth_osc_kind_va: return build<synth_dsp_osc_va>(slot_memory, work_memory);
    default: return nullptr;
    }
}
