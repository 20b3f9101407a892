#include "processor/processor_state.h"

#include <cstring>

// Includes the degree sign as its UTF-8 bytes.
const char* const processor_allowed_name_characters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_+()[]{}!.;,:=+$*%@#&\"'\xC2\xB0/\\?| ";

namespace
{

void buildDefaults(ProcessorState* s)
{
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    for (TuningSlot& slot : s->tunings)
        slot.table = tuning_identity_table();
    metapatch_bank_load_factory(s->bank);
    s->currentPatch = s->bank[0];
    s->midiMapping = MidiMappingSettings {};
    s->internalClockTempo = 120;
    s->polyMode = synth_poly_mode_mono;
    s->polyphony = 16;
    s->masterVolume = synth_default_master_volume;
}

} // namespace

void processor_state_init_defaults(ProcessorState* s)
{
    // Decoding the factory bank is most of the work and always gives the same
    // state, so it is done once per process; every state load starts here.
    // On the heap: about 200 KB, and the first caller may be a host thread.
    static const ProcessorState* const defaults = [] {
        auto* d = new ProcessorState;
        buildDefaults(d);
        return d;
    }();
    std::memcpy(static_cast<void*>(s), defaults, sizeof *s);
}
