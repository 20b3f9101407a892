// Undo and redo of the whole ProcessorState, and the two bank edits that are
// undoable steps. Plain C++ so the processor, the editor and tests share it.
//
// Both ProcessorState (~200 KB) and UndoRing (~25 MB) live inside the
// processor object or on the heap, never on a stack: host threads have small
// stacks.
#pragma once

#include "processor/processor_state.h"

#include <cstdint>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<ProcessorState>, "snapshots are plain copies");

// What a state change asks of its caller. Broadcasters are sent in this
// declaration order (patch, bank, tunings, clock, voice mode, globals), which
// is the order every change of the state uses.
struct StateChanges
{
    bool patchChanged = false;
    bool bankChanged = false;
    bool tuningsChanged = false;
    bool clockChanged = false;
    bool voiceModeChanged = false;
    bool globalsChanged = false;
    bool resolveActiveTuning = false; // re-pick the engine's tuning before broadcasting
    bool resetEnginePatch = false;    // set the engine's patch-reset flag

    bool any() const
    {
        return patchChanged || bankChanged || tuningsChanged || clockChanged || voiceModeChanged ||
               globalsChanged || resolveActiveTuning || resetEnginePatch;
    }
};

// After undo, redo or a state load: the whole state may differ, so every view
// refreshes. Voice mode is included because polyMode and polyphony are part
// of the restored state.
constexpr StateChanges stateChangesWholeState {true, true, true, true, true, true, true, false};

struct UndoRing
{
    static constexpr int64_t ringSize = 128;
    static constexpr int64_t maxSteps = ringSize - 1; // the last entry keeps the live state for redo
    static constexpr int64_t indexMask = ringSize - 1;

    ProcessorState snapshots[ringSize];
    int64_t position = 0; // steps that can be undone; the live state sits after snapshot position - 1
    int64_t count = 0;    // snapshots; position..count-1 can be redone
    int64_t start = 0;    // ring index of the oldest snapshot

    // Forgets every step (the snapshots' contents are left as they are).
    void clear();

    // One undo step: copies the live state in before a change; drops the
    // oldest step when 127 are held, and every redo step.
    void push(const ProcessorState& live);

    // One step back; false (and nothing changes) when there is none.
    bool undo(ProcessorState& live);

    // One step forward; false (and nothing changes) when there is none.
    bool redo(ProcessorState& live);

    bool canUndo() const { return position > 0; }
    bool canRedo() const { return position < count; }

    // Snapshot k (0 = oldest) of the ring.
    const ProcessorState& snapshot(int64_t k) const { return snapshots[(k + start) & indexMask]; }
};

static_assert(UndoRing::ringSize > 0 && (UndoRing::ringSize & (UndoRing::ringSize - 1)) == 0);

// Makes `patch` the current patch and the content of bank slot bankIndex, as
// one undo step. A bankIndex outside the bank replaces only the current patch.
StateChanges replaceCurrentPatch(ProcessorState& state, UndoRing& ring, const metapatch_t& patch);

// Moves bank slot `from` to position `to`, the slots between shifting one
// place towards `from`, as one undo step; the current patch's slot index
// follows its patch. Returns nothing to do (and pushes no step) when the
// slots are equal or either lies outside 0..199; `moved` tells which.
struct MovePatchResult
{
    bool moved = false;
    StateChanges changes;
};
MovePatchResult movePatch(ProcessorState& state, UndoRing& ring, int64_t from, int64_t to);
