// The oscillator factory: builds the kind named by a slot's byte 0 in the
// slot's memory. Kinds not built yet, 0 and the replicant (53, which the
// voice renderer resolves to its source's kind) yield no object and leave
// both memories untouched.

#include "engine/module.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_classic.h"
#include "engine/osc/osc_exciters.h"
#include "engine/osc/osc_resonators.h"
#include "engine/osc/osc_windaro.h"
#include "engine/osc/osc_wind_models.h"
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
    case synth_osc_kind_modal_resonator: return build<synth_dsp_osc_modal_resonator>(slot_memory, work_memory);
    case synth_osc_kind_string_resonator: return build<synth_dsp_osc_string_resonator>(slot_memory, work_memory);
    case synth_osc_kind_tonewheel_organ: return build<synth_dsp_osc_tonewheel_organ>(slot_memory, work_memory);
    case synth_osc_kind_meow: return build<synth_dsp_osc_meow>(slot_memory, work_memory);
    case synth_osc_kind_windaro: return build<synth_dsp_osc_windaro>(slot_memory, work_memory);
    case synth_osc_kind_brass: return build<synth_dsp_osc_brass>(slot_memory, work_memory);
    case synth_osc_kind_melodica: return build<synth_dsp_osc_melodica>(slot_memory, work_memory);
    case synth_osc_kind_sine: return build<synth_dsp_osc_sine>(slot_memory, work_memory);
    case synth_osc_kind_triangle: return build<synth_dsp_osc_triangle>(slot_memory, work_memory);
    case synth_osc_kind_square: return build<synth_dsp_osc_square>(slot_memory, work_memory);
    case synth_osc_kind_sawtooth: return build<synth_dsp_osc_sawtooth>(slot_memory, work_memory);
    case synth_osc_kind_va: return build<synth_dsp_osc_va>(slot_memory, work_memory);
    default: return nullptr;
    }
}
