// Saved state comes from hosts and session files: the reader must never read
// out of bounds or recurse without bound, must leave the state untouched when
// it rejects a block, and what it takes must be within range and survive
// being saved and read again.
#include "processor/state_document.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

ProcessorState* freshState()
{
    auto* s = new ProcessorState; // ~200 KB: never on the stack
    processor_state_init_defaults(s);
    return s;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkNameField(const char* field, size_t size, NameField kind = NameField::terminated)
{
    check(kind == NameField::unterminated || field[size - 1] == 0);
    char filtered[64];
    const size_t n = copyFilteredName(field, size, filtered, size, kind);
    check(n == strnlen(field, size) && std::memcmp(filtered, field, size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProcessorState* const state = freshState();
    static ProcessorState* const before = freshState();
    static ProcessorState* const again = freshState();
    if (size > INT_MAX)
        return 0;

    processor_state_init_defaults(state);
    state->polyphony = 7; // a value no load gives back by chance
    *before = *state;
    if (!readStateDocument(data, int(size), *state))
    {
        check(std::memcmp(state, before, sizeof *state) == 0);
        return 0;
    }

    check(state->internalClockTempo >= processor_tempo_min && state->internalClockTempo <= processor_tempo_max);
    check(state->polyMode <= 2 && state->polyphony >= 1 && state->polyphony <= 16);
    check(state->bankIndex < metapatch_bank_size && state->globalTuningIndex < tuning_slot_count);
    check(state->midiMapping.channel <= 16 && state->midiMapping.mpePressure <= 5 && state->midiMapping.mpeSlide <= 5);
    checkNameField(state->currentPatch.name, metapatch_name_size);
    for (const metapatch_t& p : state->bank)
        checkNameField(p.name, metapatch_name_size);
    for (const TuningSlot& t : state->tunings)
        checkNameField(t.name, tuning_slot_name_size, NameField::unterminated);

    juce::MemoryBlock saved;
    writeStateDocument(*state, saved);
    check(readStateDocument(saved.getData(), int(saved.getSize()), *again));
    check(again->internalClock == state->internalClock && again->bankIndex == state->bankIndex &&
          again->polyphony == state->polyphony && again->internalClockTempo == state->internalClockTempo);
    check(std::memcmp(&again->midiMapping, &state->midiMapping, sizeof state->midiMapping) == 0);
    for (int i = 0; i < tuning_slot_count; ++i)
    {
        check(std::memcmp(&again->tunings[i].table, &state->tunings[i].table, sizeof(KeyTuningTable)) == 0);
        // Identity slots are not written, so only the others keep their names.
        if (!tuning_is_identity(state->tunings[i].table))
            check(std::memcmp(again->tunings[i].name, state->tunings[i].name, tuning_slot_name_size) == 0);
    }
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        check(std::strcmp(again->bank[i].name, state->bank[i].name) == 0);
    return 0;
}
