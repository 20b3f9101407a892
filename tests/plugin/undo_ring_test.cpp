/*
 * Exercises a ring of whole-state snapshots behind undo and redo, and the two bank edits that push
 * onto it, replacing the current patch and moving a patch between slots. A snapshot is pushed
 * before the edit it guards, and undo and redo then write a stored state back into the caller's.
 * The ring tests tell states apart by a number left in one field, the bank tests by slot names.
 * Both suites share one fixture, which gtest builds anew for each test, so no history carries
 * over. The last test checks the flags that report which parts of the state changed.
 */
#include "processor/undo_ring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Ring and state are far too large for a stack.
struct UndoFixture : ::testing::Test
{
    std::unique_ptr<UndoRing> ring = std::make_unique<UndoRing>();
    std::unique_ptr<ProcessorState> state = std::make_unique<ProcessorState>();

    UndoFixture() { processor_state_init_defaults(state.get()); }

    // Each step of a test leaves its number in the state.
    void mark(int step) { state->internalClockTempo = uint16_t(step); }
    // The field is 16 bits wide, so a step must stay below 65536 to read back unchanged; the
    // highest used here is 1100.
    int marked() const { return state->internalClockTempo; }

    // Every bank slot gets a distinct name, so moves can be followed.
    void nameBankSlots()
    {
        for (size_t i = 0; i < metapatch_bank_size; ++i)
            std::snprintf(state->bank[i].name, metapatch_name_size, "S%zu", i);
    }
    // Returns copies, so a list taken before an edit still holds the old order afterwards.
    std::vector<std::string> bankNames() const
    {
        std::vector<std::string> names;
        for (const metapatch_t& p : state->bank)
            names.emplace_back(p.name);
        return names;
    }
};

using UndoRingTest = UndoFixture;

TEST_F(UndoRingTest, FreshRingHasNothingToUndoOrRedo)
{
    // A nonzero mark shows that a refused undo or redo leaves the caller's state alone.
    mark(7);
    EXPECT_FALSE(ring->canUndo());
    EXPECT_FALSE(ring->canRedo());
    EXPECT_FALSE(ring->undo(*state));
    EXPECT_FALSE(ring->redo(*state));
    EXPECT_EQ(marked(), 7);
    EXPECT_EQ(ring->position, 0);
    EXPECT_EQ(ring->count, 0);
}

TEST_F(UndoRingTest, UndoUndoRedoRedoReturnsToTheEditsAfterTheLastPush)
{
    // The pushes store 1 and 2, while 3 exists only in the live state. The final redo can return 3
    // only if the first undo keeps the live state before overwriting it.
    mark(1);
    ring->push(*state);
    mark(2);
    ring->push(*state);
    mark(3); // an edit made after the last push

    ASSERT_TRUE(ring->undo(*state));
    EXPECT_EQ(marked(), 2);
    ASSERT_TRUE(ring->undo(*state));
    EXPECT_EQ(marked(), 1);
    EXPECT_FALSE(ring->canUndo());
    ASSERT_TRUE(ring->redo(*state));
    EXPECT_EQ(marked(), 2);
    ASSERT_TRUE(ring->redo(*state));
    EXPECT_EQ(marked(), 3);
    EXPECT_FALSE(ring->canRedo());
    EXPECT_FALSE(ring->redo(*state));
    EXPECT_EQ(marked(), 3);
}

TEST_F(UndoRingTest, PushAfterUndoDropsTheRedoSteps)
{
    for (int step = 1; step <= 3; ++step)
    {
        mark(step);
        ring->push(*state);
    }
    // With 1, 2 and 3 stored and 4 live, two undos bring back 3 and then 2. The push that follows
    // starts a new branch from 2, so 3 and 4 must no longer be reachable.
    mark(4);
    ring->undo(*state);
    ring->undo(*state);
    EXPECT_TRUE(ring->canRedo());
    ring->push(*state);
    EXPECT_EQ(ring->count, ring->position);
    EXPECT_FALSE(ring->canRedo());
    EXPECT_FALSE(ring->redo(*state));
}

TEST_F(UndoRingTest, SnapshotsRestoreTheWholeState)
{
    const auto before = std::make_unique<ProcessorState>(*state);
    ring->push(*state);
    // The edits touch the bank, a tuning, the MIDI mapping, the current patch and plain fields, so
    // a snapshot that left one of them out would show up. XOR with a nonzero value changes a byte
    // whatever it held before.
    state->bank[123].body[5] ^= 0x11;
    state->tunings[6].table.fraction[60] = 100;
    std::strcpy(state->tunings[6].name, "Edited");
    state->midiMapping.channel = 3;
    state->currentPatch.body[0] ^= 0x22;
    state->polyphony = 4;
    state->bankIndex = 9;

    ASSERT_TRUE(ring->undo(*state));
    // Compares raw bytes, including any padding, so the snapshot has to carry the state as a block
    // of memory.
    EXPECT_EQ(std::memcmp(state.get(), before.get(), sizeof(ProcessorState)), 0);
}

// Push n steps (each marked), then undo every kept step and redo them all,
// across the ring's wrap for n above 127.
TEST_F(UndoRingTest, KeepsTheLast127StepsAcrossTheWrap)
{
    // The counts sit on both sides of the 127-step limit and of later trips round the ring.
    for (int n : {1, 2, 126, 127, 128, 130, 255, 256, 300})
    {
        SCOPED_TRACE(n);
        ring = std::make_unique<UndoRing>();
        for (int step = 0; step < n; ++step)
        {
            mark(step);
            ring->push(*state);
        }
        mark(n);
        const int kept = std::min(n, 127);
        EXPECT_EQ(ring->position, kept);
        EXPECT_EQ(ring->count, kept);
        // Each push past the 127th drops the oldest step and moves the start on by one, modulo
        // 128: 130 pushes give 3, and 300 give 173 & 127 = 45.
        EXPECT_EQ(ring->start, std::max(0, n - 127) & 127);

        for (int k = 1; k <= kept; ++k)
        {
            ASSERT_TRUE(ring->undo(*state));
            EXPECT_EQ(marked(), n - k);
        }
        // For n = 130 the oldest kept mark is 3, since 0 to 2 were dropped. One more undo must
        // fail and leave that mark in place.
        EXPECT_FALSE(ring->undo(*state));
        EXPECT_EQ(marked(), n - kept);

        // Redo runs from the second oldest state up to the live one: for n = 130 it gives 4 first
        // and ends at 130, which was never pushed.
        for (int k = kept - 1; k >= 0; --k)
        {
            ASSERT_TRUE(ring->redo(*state));
            EXPECT_EQ(marked(), n - k);
        }
        EXPECT_FALSE(ring->redo(*state));
        EXPECT_EQ(marked(), n);
    }
}

TEST_F(UndoRingTest, PushesAfterPartialUndoAtTheWrapKeepOrder)
{
    // 200 pushes keep 73 to 199. Fifty undos from the live 200 go back to 150 and leave 73 to 149
    // below it, the 77 older steps counted further down.
    for (int step = 0; step < 200; ++step)
    {
        mark(step);
        ring->push(*state);
    }
    mark(200);
    for (int k = 0; k < 50; ++k)
        ring->undo(*state);
    EXPECT_EQ(marked(), 150);
    for (int step = 1000; step < 1100; ++step)
    {
        mark(step);
        ring->push(*state);
    }
    mark(1100);
    // 77 older steps and 100 new ones: the last 127 are 123..149 and 1000..1099.
    EXPECT_EQ(ring->position, 127);
    for (int step = 1099; step >= 1000; --step)
    {
        ASSERT_TRUE(ring->undo(*state));
        EXPECT_EQ(marked(), step);
    }
    // The history jumps from 1000 to 149, because 150 was overwritten by the next mark before any
    // push stored it. These 27 steps and the 100 new ones fill the ring, so the undo after them
    // fails.
    for (int step = 149; step >= 123; --step)
    {
        ASSERT_TRUE(ring->undo(*state));
        EXPECT_EQ(marked(), step);
    }
    EXPECT_FALSE(ring->undo(*state));
}

TEST_F(UndoRingTest, CorruptedFieldsNeverAddressBeyondTheRing)
{
    // The fields are set directly to values that no sequence of pushes produces. Too large a
    // position must come out as a full ring, and negative ones as an empty history.
    ring->position = 5000;
    ring->count = 5000;
    ring->start = -77;
    ring->push(*state);
    EXPECT_EQ(ring->position, 127);
    EXPECT_TRUE(ring->undo(*state));

    ring->position = -3;
    ring->count = -1;
    EXPECT_FALSE(ring->undo(*state));
    EXPECT_FALSE(ring->redo(*state));
}

using BankEditTest = UndoFixture;

TEST_F(BankEditTest, ReplaceCurrentPatchIsOneUndoStep)
{
    state->bankIndex = 12;
    metapatch_t incoming;
    metapatch_init_empty(&incoming);
    std::strcpy(incoming.name, "Imported");
    // A nonzero reserved value shows that it is cleared on the way in, not copied.
    incoming.reserved = 9;
    const metapatch_t oldCurrent = state->currentPatch;
    const metapatch_t oldSlot = state->bank[12];

    const StateChanges changes = replaceCurrentPatch(*state, *ring, incoming);
    EXPECT_TRUE(changes.patchChanged);
    EXPECT_TRUE(changes.bankChanged);
    EXPECT_FALSE(changes.resetEnginePatch);
    EXPECT_EQ(ring->position, 1);
    EXPECT_STREQ(state->currentPatch.name, "Imported");
    EXPECT_EQ(std::memcmp(state->currentPatch.body, incoming.body, metapatch_body_size), 0);
    // The slot must equal the stored patch, not the incoming one, whose reserved value differs.
    EXPECT_EQ(std::memcmp(&state->bank[12], &state->currentPatch, sizeof(metapatch_t)), 0);
    EXPECT_EQ(state->currentPatch.reserved, 0);

    ASSERT_TRUE(ring->undo(*state));
    EXPECT_EQ(std::memcmp(&state->currentPatch, &oldCurrent, sizeof(metapatch_t)), 0);
    EXPECT_EQ(std::memcmp(&state->bank[12], &oldSlot, sizeof(metapatch_t)), 0);
}

TEST_F(BankEditTest, ReplaceCurrentPatchTakesASlotOfTheStateItself)
{
    nameBankSlots();
    state->bankIndex = 3;
    // The source lies inside the state being edited, so writing the current patch and slot 3 must
    // neither disturb slot 40 nor lose its content midway.
    replaceCurrentPatch(*state, *ring, state->bank[40]);
    EXPECT_STREQ(state->currentPatch.name, "S40");
    EXPECT_STREQ(state->bank[3].name, "S40");
    EXPECT_STREQ(state->bank[40].name, "S40");
}

TEST_F(BankEditTest, ReplaceCurrentPatchTerminatesAnUnterminatedName)
{
    metapatch_t incoming = state->bank[0];
    // Fills the array to its last byte, leaving no terminator; the stored copy must give up just
    // that last character.
    std::memset(incoming.name, 'A', sizeof incoming.name);
    replaceCurrentPatch(*state, *ring, incoming);
    EXPECT_EQ(std::strlen(state->currentPatch.name), metapatch_name_max_chars);
}

TEST_F(BankEditTest, ReplaceCurrentPatchWithABankIndexOutsideTheBankLeavesTheBank)
{
    nameBankSlots();
    // An index past the bank still allows the current patch to be replaced, but no slot may be
    // written and the bank must not be reported as changed.
    state->bankIndex = 4000;
    metapatch_t incoming = state->bank[0];
    std::strcpy(incoming.name, "New");
    const StateChanges changes = replaceCurrentPatch(*state, *ring, incoming);
    EXPECT_TRUE(changes.patchChanged);
    EXPECT_FALSE(changes.bankChanged);
    EXPECT_STREQ(state->currentPatch.name, "New");
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        EXPECT_EQ(state->bank[i].name, "S" + std::to_string(i));
}

TEST_F(BankEditTest, MovePatchFollowsTheCurrentSlot)
{
    struct Case
    {
        // Signed 64-bit positions let the table pass negative and extreme values, where even
        // computing to - from would overflow.
        int64_t from, to;
        uint64_t bankIndex;
        bool moved;
        uint64_t expectedIndex;
    };
    // Moving 5 to 2 turns S2 S3 S4 S5 into S5 S2 S3 S4, so an index of 3 becomes 4 to stay on S3.
    // The bank has 200 slots, which makes 200 the first position refused.
    const Case cases[] = {
        {5, 2, 3, true, 4},         // between, moving down: shifts up
        {5, 2, 7, true, 7},         // outside the range
        {5, 2, 5, true, 2},         // the current slot itself
        {5, 2, 2, true, 3},         // the destination
        {2, 5, 3, true, 2},         // between, moving up: shifts down
        {2, 5, 5, true, 4},
        {2, 5, 2, true, 5},
        {2, 5, 1, true, 1},
        {0, 199, 0, true, 199},
        {199, 0, 0, true, 1},
        {199, 0, 199, true, 0},
        {3, 3, 3, false, 3},        // same slot
        {199, 200, 199, false, 199},
        {200, 0, 0, false, 0},
        {-1, 4, 4, false, 4},
        {4, -1, 4, false, 4},
        {INT64_MIN, INT64_MAX, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " with bankIndex " << c.bankIndex);
        ring = std::make_unique<UndoRing>();
        processor_state_init_defaults(state.get());
        nameBankSlots();
        state->bankIndex = c.bankIndex;
        std::vector<std::string> expected = bankNames();
        if (c.moved)
        {
            const std::string moving = expected[size_t(c.from)];
            // The destination counts positions after the removal. For 2 to 5, erasing first lands
            // S2 in slot 5; inserting first would leave it in slot 4.
            expected.erase(expected.begin() + c.from);
            expected.insert(expected.begin() + c.to, moving);
        }

        const MovePatchResult result = movePatch(*state, *ring, c.from, c.to);
        EXPECT_EQ(result.moved, c.moved);
        EXPECT_EQ(state->bankIndex, c.expectedIndex);
        EXPECT_EQ(bankNames(), expected);
        // A refused move must not push, or the user would get an undo step that does nothing.
        EXPECT_EQ(ring->position, c.moved ? 1 : 0);
        EXPECT_EQ(result.changes.bankChanged, c.moved);
        // These two flags follow the index number, not the bank's order: moving 5 to 2 with index
        // 7 changes the bank but leaves both unset.
        const bool indexChanged = c.expectedIndex != c.bankIndex;
        EXPECT_EQ(result.changes.patchChanged, indexChanged);
        EXPECT_EQ(result.changes.resetEnginePatch, indexChanged);
    }
}

TEST_F(BankEditTest, MovePatchUndoes)
{
    nameBankSlots();
    state->bankIndex = 3;
    const std::vector<std::string> before = bankNames();
    ASSERT_TRUE(movePatch(*state, *ring, 5, 2).moved);
    EXPECT_EQ(state->bankIndex, 4u);
    ASSERT_TRUE(ring->undo(*state));
    EXPECT_EQ(bankNames(), before);
    EXPECT_EQ(state->bankIndex, 3u);
    ASSERT_TRUE(ring->redo(*state));
    EXPECT_EQ(state->bankIndex, 4u);
    // The std::string makes this compare characters; two plain character pointers would be
    // compared by address.
    EXPECT_EQ(state->bank[2].name, std::string("S5"));
}

TEST(StateChangesTest, WholeStateRefreshesEveryView)
{
    const StateChanges c = stateChangesWholeState;
    EXPECT_TRUE(c.patchChanged && c.bankChanged && c.tuningsChanged && c.clockChanged && c.voiceModeChanged &&
                c.globalsChanged && c.resolveActiveTuning);
    // The engine reset is not part of a whole-state refresh, so code that needs it has to set the
    // flag itself.
    EXPECT_FALSE(c.resetEnginePatch);
    EXPECT_FALSE(StateChanges {}.any());
}

} // namespace
