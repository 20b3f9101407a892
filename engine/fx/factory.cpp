// The effect factory: builds the registered kind named by a slot's kind byte
// in the slot's memory and lends it the slot's work memory. Every other
// number, 0 included, yields no object and leaves both memories untouched;
// the renderer skips the slot.

#include "engine/fx/fx_registry.h"
#include "engine/module_factory.h"

#include <concepts>

namespace {

template <class Kind>
concept has_rest = requires(const Kind& k, const synth_dsp_fx_ctx_t* ctx) {
    { k.at_rest(ctx) } -> std::same_as<bool>;
};

template <class Kind> bool rest_of(const synth_dsp_fx* fx, const synth_dsp_fx_ctx_t* ctx)
{
    if constexpr (has_rest<Kind>)
        return static_cast<const Kind*>(fx)->at_rest(ctx);
    else
        return false;
}

} // namespace

bool synth_dsp_fx_at_rest(uint8_t kind, const synth_dsp_fx* fx, const synth_dsp_fx_ctx_t* ctx)
{
    switch (kind)
    {
#define SYNTH_FX_KIND(number, cls) \
    case number: return rest_of<cls>(fx, ctx);
#include "engine/fx/fx_registry.def"
#undef SYNTH_FX_KIND
    default: return false;
    }
}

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
