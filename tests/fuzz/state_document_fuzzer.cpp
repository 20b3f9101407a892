// Saved state comes from hosts and session files: the reader must never read
// out of bounds or recurse without bound, must leave the state untouched when
// it rejects a block, and what it takes must be within range and reload to
// itself: saving it and reading that back gives the very same state.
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

bool samePatch(const metapatch_t& a, const metapatch_t& b)
{
    return std::memcmp(a.name, b.name, sizeof a.name) == 0 && std::memcmp(a.body, b.body, sizeof a.body) == 0;
}

bool sameState(const ProcessorState& a, const ProcessorState& b)
{
    for (int i = 0; i < tuning_slot_count; ++i)
        if (std::memcmp(&a.tunings[i].table, &b.tunings[i].table, sizeof(KeyTuningTable)) != 0 ||
            std::memcmp(a.tunings[i].name, b.tunings[i].name, tuning_slot_name_size) != 0)
            return false;
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        if (!samePatch(a.bank[i], b.bank[i]))
            return false;
    return samePatch(a.currentPatch, b.currentPatch) &&
           std::memcmp(&a.midiMapping, &b.midiMapping, sizeof a.midiMapping) == 0 && a.bankIndex == b.bankIndex &&
           a.globalTuningIndex == b.globalTuningIndex && a.internalClockTempo == b.internalClockTempo &&
           a.polyMode == b.polyMode && a.polyphony == b.polyphony && a.forceInternalClock == b.forceInternalClock &&
           a.masterVolume == b.masterVolume && a.internalClock == b.internalClock &&
           a.inAdvancedView == b.inAdvancedView && a.simpleMatrixIsAlternate == b.simpleMatrixIsAlternate;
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
    check(sameState(*again, *state));
    return 0;
}
