/*
 * Keeps snapshots of the whole state in a circular array and builds the two bank edits on it. Each
 * edit first checks its input, then pushes the state as it stands, then changes it, so undo can
 * copy the earlier state back. position, count and start are logical steps; they become array
 * indexes only when summed and masked.
 */
#include "processor/undo_ring.h"

#include <cstring>

// Every ring index is masked, so even fields changed from outside can never
// address memory beyond the ring.

void UndoRing::clear()
{
    position = 0;
    count = 0;
    start = 0;
}

void UndoRing::push(const ProcessorState& live)
{
    // With 127 steps held, start moves on by one and position drops to 126, so the oldest snapshot
    // is forgotten and entry 127 stays free for the live state that undo stores.
    if (position >= maxSteps)
    {
        start = (start + 1) & indexMask;
        position = maxSteps - 1;
    }
    if (position < 0)
        position = 0;
    snapshots[(position + start) & indexMask] = live;
    position += 1;
    // Lowering count to position is what drops the redo steps: after 5 pushes and 2 undos position
    // is 3, and a push makes both 4.
    count = position;
}

bool UndoRing::undo(ProcessorState& live)
{
    if (position <= 0 || position > count)
        return false;
    // After 3 pushes this fills entry 3, and undo restores entry 2.
    if (position == count)
        snapshots[(count + start) & indexMask] = live; // so that redo can come back to it
    position -= 1;
    live = snapshots[(position + start) & indexMask];
    return true;
}

bool UndoRing::redo(ProcessorState& live)
{
    if (position < 0 || position >= count || count > maxSteps)
        return false;
    position += 1;
    live = snapshots[(position + start) & indexMask];
    return true;
}

StateChanges replaceCurrentPatch(ProcessorState& state, UndoRing& ring, const metapatch_t& patch)
{
    // `patch` may be a slot of `state` itself; take it before anything moves.
    metapatch_t incoming = patch;
    incoming.reserved = 0;
    incoming.name[metapatch_name_size - 1] = '\0'; // names are always terminated inside their field

    ring.push(state);
    state.currentPatch = incoming;
    StateChanges changes;
    changes.patchChanged = true;
    if (state.bankIndex < metapatch_bank_size)
    {
        state.bank[state.bankIndex] = incoming;
        changes.bankChanged = true;
    }
    return changes;
}

MovePatchResult movePatch(ProcessorState& state, UndoRing& ring, int64_t from, int64_t to)
{
    constexpr int64_t last = int64_t(metapatch_bank_size) - 1;
    MovePatchResult result;
    if (from == to || from < 0 || to < 0 || from > last || to > last)
        return result;

    ring.push(state);

    const metapatch_t moving = state.bank[from];
    if (from < to)
        std::memmove(&state.bank[from], &state.bank[from + 1], size_t(to - from) * sizeof(metapatch_t));
    else
        std::memmove(&state.bank[to + 1], &state.bank[to], size_t(from - to) * sizeof(metapatch_t));
    state.bank[to] = moving;

    // Moving 2 to 5 turns index 2 into 5 and 4 into 3, while 6 stays.
    const uint64_t m = state.bankIndex;
    const uint64_t a = uint64_t(from);
    const uint64_t b = uint64_t(to);
    uint64_t followed = m;
    if (m == a)
        followed = b;
    else if (b <= m && m < a)
        followed = m + 1;
    else if (a < m && m <= b)
        followed = m - 1;

    result.moved = true;
    result.changes.bankChanged = true;
    if (followed != m)
    {
        state.bankIndex = followed;
        result.changes.patchChanged = true;
        result.changes.resetEnginePatch = true;
    }
    return result;
}
