#include "processor/processor_state.h"

#include <cstring>

// Includes the degree sign as its UTF-8 bytes.
const char* const processor_allowed_name_characters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_+()[]{}!.;,:=+$*%@#&\"'\xC2\xB0/\\?| ";

void processor_state_init_defaults(ProcessorState* s)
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
