/*
 * Applies edits to one patch and checks two results each time: the bytes of the body and the
 * change mask, which names the areas that were touched. The fixture loads the defaults before each
 * test. Edits made through its helpers add their marks to one shared mask, so a test clears the
 * mask before a step it wants to observe alone. States the edit path would refuse or repair, such
 * as unknown kinds and ready-made mappings, are written straight into the body. Snapshots compared
 * with memcmp show that ignored edits change nothing and that a move can be undone.
 */
#include "patch/catalogue.h"
#include "patch/edit.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Kind numbers are local to a section: 1 is kBow among oscillators but kLfoSimple among
// modulators, and 5 is kNois or kEnvSimple.
constexpr uint8_t kSine = 27, kTriangle = 28, kSquare = 29, kBow = 1, kNois = 5;
constexpr uint8_t kLfoSimple = 1, kEnvSimple = 5, kXform = 13;
constexpr uint8_t kFxSvf = 7, kFxDelay = 30;

// Holds one byte per change area: unchanged, the index of the single parameter that changed, or
// whole.
struct Mask
{
    uint8_t bytes[metapatch_change_mask_size];
    Mask() { clear(); }
    // The fill has to be the unchanged marker, not zero, because 0 is a valid mark meaning that
    // parameter 0 changed.
    void clear() { std::memset(bytes, metapatch_mask_unchanged, sizeof bytes); }
    uint8_t operator[](size_t i) const { return bytes[i]; }
    bool untouched() const
    {
        for (uint8_t b : bytes)
            if (b != metapatch_mask_unchanged)
                return false;
        return true;
    }
};

class PatchEdits : public ::testing::Test
{
protected:
    metapatch_t patch {};
    Mask mask;

    void SetUp() override { metapatch_init_defaults(&patch); }

    // The pointer goes into patch.body, so one taken before an edit shows the new bytes
    // afterwards.
    uint8_t* slot(uint8_t section, uint8_t s) { return metapatch_slot_bytes(patch.body, section, s); }
    uint8_t* mapping(uint8_t m) { return slot(metapatch_section_mappings, m); }
    // Areas are looked up by section and slot. They are not module ids: the arpeggiator block is
    // area 5 but module 7.
    uint8_t area(uint8_t section, uint8_t s) const { return metapatch_change_areas[section][s]; }

    // The meaning of a and b depends on the kind: slot and parameter for set and reset, the two
    // slots for move and swap. Marks are added to those already in the mask.
    void apply(uint8_t kind, uint8_t section, uint8_t a, uint8_t b, uint8_t value = 0)
    {
        test_patches::apply(&patch, kind, section, a, b, value, mask.bytes);
    }
    void set(uint8_t section, uint8_t s, uint8_t p, uint8_t v) { apply(metapatch_edit_set_param, section, s, p, v); }
    void edit(uint8_t kind, uint8_t section, uint8_t a, uint8_t b) { apply(kind, section, a, b); }
    // Writes a used mapping directly, bypassing the edit path.
    void put_mapping(uint8_t m, uint8_t source, uint8_t module_id, uint8_t param, uint8_t sidechain = 0)
    {
        // Only bytes 0, 1, 2 and 9 are written; the others keep what they held, normally the
        // defaults from SetUp.
        uint8_t* b = mapping(m);
        b[metapatch_mapping_source] = source;
        b[metapatch_mapping_destination_module] = module_id;
        b[metapatch_mapping_destination_param] = param;
        b[metapatch_mapping_sidechain] = sidechain;
    }
};

} // namespace

TEST_F(PatchEdits, SetClampsToTheValueType)
{
    set(metapatch_section_osc, 0, 0, kSine);
    struct Case { const char* what; metapatch_param_coords_t c; uint8_t value; uint8_t expected; };
    const Case cases[] = {
        {"continuous above 127", {0, 0, metapatch_general_semitone}, 200, 127},
        {"choice index above count", {0, 0, metapatch_general_tuning}, 50, 9},
        {"range above max", {0, metapatch_block_arp, 4}, 100, 8},
        {"range below min", {0, metapatch_block_arp, 4}, 0, 1},
        {"kind above the kind count", {metapatch_section_fx, 0, 0}, 200, 35},
        {"module id beyond 63", {metapatch_section_mappings, 0, 1}, 90, 63},
        {"plain value", {metapatch_section_osc, 0, 2}, 70, 70},
    };
    // The cases share one patch and their order matters. The range case above the maximum leaves
    // 8, so the next one really changes the byte to 1. Run first, it would find the default 1
    // already there and leave the mask unmarked.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Several cases fall in the same area, so a mark left from the previous case would hide a
        // missing one.
        mask.clear();
        set(c.c.section, c.c.slot, c.c.parameter, c.value);
        EXPECT_EQ(slot(c.c.section, c.c.slot)[c.c.parameter], c.expected);
        EXPECT_NE(mask[area(c.c.section, c.c.slot)], metapatch_mask_unchanged);
    }
}

TEST_F(PatchEdits, OscillatorKindAboveCountStoresReplicant)
{
    set(metapatch_section_osc, 2, 0, 200);
    // The upper limit belongs to the section: kind 200 ends as 53 here, but as 35 in an fx slot.
    EXPECT_EQ(slot(metapatch_section_osc, 2)[0], 53);
}

TEST_F(PatchEdits, MaskMarksOneParameterSeveralOrNone)
{
    set(metapatch_section_general, 0, metapatch_general_volume, 127); // already 127
    EXPECT_TRUE(mask.untouched());

    set(metapatch_section_general, 0, metapatch_general_semitone, 70);
    EXPECT_EQ(mask[0], metapatch_general_semitone);
    set(metapatch_section_general, 0, metapatch_general_semitone, 71);
    // A second change to the same parameter keeps its index as the mark.
    EXPECT_EQ(mask[0], metapatch_general_semitone);
    set(metapatch_section_general, 0, metapatch_general_fine, 10);
    // One byte cannot name two parameters, so a change to a different one in the same area widens
    // the mark to whole.
    EXPECT_EQ(mask[0], metapatch_mask_whole);

    // Arpeggiator block: change area 5 although its module id is 7.
    set(metapatch_section_general, metapatch_block_arp, 0, 3);
    // The 0 here is the index of the changed parameter, not an empty entry.
    EXPECT_EQ(mask[5], 0);
    EXPECT_EQ(mask[7], metapatch_mask_unchanged);

    // A clamped value equal to the byte changes nothing.
    mask.clear();
    set(metapatch_section_general, metapatch_block_arp, 4, 0); // clamps to 1, the default
    EXPECT_TRUE(mask.untouched());

    // Edits that address nothing are ignored.
    const metapatch_t before = patch;
    set(metapatch_section_osc, 0, 5, 10);          // empty slot: no parameter 5
    set(metapatch_section_osc, 3, 0, 1);           // no slot 3
    set(7, 0, 0, 1);                               // no section 7
    edit(9, metapatch_section_osc, 0, 1);          // no such edit kind
    EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
    EXPECT_TRUE(mask.untouched());

    // The fixture's helper has no argument for a body, so this edit is built and applied directly.
    uint8_t body[metapatch_body_size] = {};
    metapatch_edit_t e {};
    e.kind = metapatch_edit_replace_body;
    e.body = body;
    metapatch_apply_edit(&patch, e, mask.bytes);
    // Replacing the body marks every area whole, without regard to which bytes differ.
    for (size_t i = 0; i < metapatch_change_mask_size; ++i)
        EXPECT_EQ(mask[i], metapatch_mask_whole);
    EXPECT_EQ(patch.body[0], 0);
}

TEST_F(PatchEdits, ResetRestoresDefaultsAndEmptiesSlots)
{
    set(metapatch_section_osc, 1, 0, kSquare);
    set(metapatch_section_osc, 1, 4, 10);
    edit(metapatch_edit_reset_param, metapatch_section_osc, 1, 4);
    // 64 is the default of parameter 4 for this kind.
    EXPECT_EQ(slot(metapatch_section_osc, 1)[4], 64);
    // Parameter 0 is the kind itself, and its default is the empty kind, so resetting it empties
    // the slot.
    edit(metapatch_edit_reset_param, metapatch_section_osc, 1, 0);
    EXPECT_EQ(slot(metapatch_section_osc, 1)[0], 0);

    mask.clear();
    edit(metapatch_edit_reset_param, metapatch_section_osc, 1, 4); // the empty kind has no parameter 4
    EXPECT_TRUE(mask.untouched());
}

TEST_F(PatchEdits, KindChangeKeepsMatchingParametersAndRepairsMappings)
{
    set(metapatch_section_osc, 0, 0, kSquare);
    set(metapatch_section_osc, 0, 2, 70); // semitone
    set(metapatch_section_osc, 0, 4, 20); // pulse width
    // Byte 2 of a mapping is a position in the kind's destination list, not a parameter number.
    // With the square's list 32 2 3 4, position 0 is the output, 1 is parameter 2, 2 is parameter
    // 3 and 3 is parameter 4.
    const uint8_t id = metapatch_module_ids[metapatch_section_osc][0];
    put_mapping(0, metapatch_source_ctrl1, id, 0); // the expression output
    put_mapping(1, metapatch_source_ctrl2, id, 3); // pulse width: position 3 of 32 2 3 4
    put_mapping(2, metapatch_source_ctrl3, id, 2); // fine
    put_mapping(3, metapatch_source_none, id, 3);  // free slot: left alone

    mask.clear();
    set(metapatch_section_osc, 0, 0, kSine);
    const uint8_t* osc = slot(metapatch_section_osc, 0);
    EXPECT_EQ(osc[2], 70);  // same type, kept
    EXPECT_EQ(osc[4], 20);  // beyond the new kind's parameters: untouched
    EXPECT_EQ(mapping(0)[2], 0);
    // The sine's list is 32 2 3, which has no position 3, so this destination is marked lost
    // instead of being moved to a neighbour.
    EXPECT_EQ(mapping(1)[2], metapatch_lost_destination);
    EXPECT_EQ(mapping(2)[2], 2);
    EXPECT_EQ(mapping(3)[2], 3);
    EXPECT_EQ(mask[area(metapatch_section_osc, 0)], metapatch_mask_whole);
    // Mappings 0 and 2 keep their position bytes but are marked whole too: every used mapping
    // aimed at the changed slot is reported.
    for (uint8_t m = 0; m < 3; ++m)
        EXPECT_EQ(mask[area(metapatch_section_mappings, m)], metapatch_mask_whole);
    EXPECT_EQ(mask[area(metapatch_section_mappings, 3)], metapatch_mask_unchanged);

    // sine -> bow: different parameter types at 1..2 are reset; the output follows.
    set(metapatch_section_osc, 0, 0, kBow);
    // Values survive only where the parameter type matches. The 70 kept as a semitone is replaced
    // here by the new kind's default, 89.
    EXPECT_EQ(osc[1], 64);
    EXPECT_EQ(osc[2], 89);
    EXPECT_EQ(mapping(0)[2], 0);
    // position 2 is now `pressure`, a parameter of the new kind: kept.
    EXPECT_EQ(mapping(2)[2], 2);

    // To the empty kind every destination is lost.
    set(metapatch_section_osc, 0, 0, 0);
    // With no kind there is no list, so even position 0, which survived both earlier changes, is
    // lost.
    EXPECT_EQ(mapping(0)[2], metapatch_lost_destination);
    EXPECT_EQ(mapping(2)[2], metapatch_lost_destination);
}

TEST_F(PatchEdits, SlotWithUnknownKindCanBeReplaced)
{
    // The unknown kind is written raw, because a set would clamp 60 to 53.
    uint8_t* osc = slot(metapatch_section_osc, 1);
    osc[0] = 60;
    osc[1] = osc[2] = osc[3] = 9;
    const uint8_t id = metapatch_module_ids[metapatch_section_osc][1];
    put_mapping(0, metapatch_source_ctrl1, id, 1);
    // Position 10 lies beyond the new kind's list, while position 1 in the mapping above is within
    // it.
    put_mapping(1, metapatch_source_ctrl1, id, 10);

    set(metapatch_section_osc, 1, 0, kNois);
    EXPECT_EQ(osc[0], kNois);
    // The types of an unknown kind's parameters cannot be compared, so none of the 9s is kept and
    // the new kind's defaults 1, 64, 64 are written.
    EXPECT_EQ(osc[1], 1);
    EXPECT_EQ(osc[2], 64);
    EXPECT_EQ(osc[3], 64);
    EXPECT_EQ(mapping(0)[2], 1);
    EXPECT_EQ(mapping(1)[2], metapatch_lost_destination);

    // Resetting the kind works from an unknown one as well.
    osc[0] = 99;
    edit(metapatch_edit_reset_param, metapatch_section_osc, 1, 0);
    EXPECT_EQ(osc[0], 0);
}

TEST_F(PatchEdits, MappingDestinationIsRechecked)
{
    set(metapatch_section_osc, 0, 0, kSine);
    set(metapatch_section_mappings, 4, 0, metapatch_source_ctrl1);
    set(metapatch_section_mappings, 4, 1, metapatch_module_ids[metapatch_section_osc][0]);
    set(metapatch_section_mappings, 4, 2, 60);
    // The three destinations have positions 0 to 2, so 60 is clamped to 2.
    EXPECT_EQ(mapping(4)[2], 2); // sine has three destinations

    set(metapatch_section_mappings, 4, 1, metapatch_module_ids[metapatch_section_osc][1]); // empty slot
    // An empty slot is accepted as a target and the module id stays, but the old position 2 falls
    // back to 0.
    EXPECT_EQ(mapping(4)[1], metapatch_module_ids[metapatch_section_osc][1]);
    EXPECT_EQ(mapping(4)[2], 0);

    slot(metapatch_section_fx, 4)[0] = 77; // unusable kind
    set(metapatch_section_mappings, 4, 1, metapatch_module_ids[metapatch_section_fx][4]);
    // A slot of unknown kind is not accepted as a target: module and position both fall back to 0.
    EXPECT_EQ(mapping(4)[1], 0);
    EXPECT_EQ(mapping(4)[2], 0);
}

// Moving slot 0 to 3 turns MOD1, MOD2, MOD3, MOD4 into MOD4, MOD1, MOD2, MOD3. Each reference must
// go from its old number to its new one in a single step; renaming in sequence could carry MOD2 to
// MOD1 and then on to MOD4.
TEST_F(PatchEdits, MoveRenumbersEveryReferenceOnce)
{
    const uint8_t kinds[4] = {kLfoSimple, kEnvSimple, kXform, kLfoSimple};
    for (uint8_t s = 0; s < 4; ++s)
        set(metapatch_section_mod, s, 0, kinds[s]);
    set(metapatch_section_mod, 2, 1, metapatch_source_mod1 + 0); // xform in slot 2 reads MOD1
    set(metapatch_section_mod, 5, 0, kXform);
    set(metapatch_section_mod, 5, 1, metapatch_source_mod1 + 1); // xform in slot 5 reads MOD2
    set(metapatch_section_mod, 6, 0, kXform);
    set(metapatch_section_mod, 6, 1, metapatch_source_mod1 + 9); // reads MOD10: not moved
    put_mapping(0, metapatch_source_mod1 + 0, 0, 0);
    put_mapping(1, metapatch_source_mod1 + 1, 0, 0);
    // Both the source, MOD4, and the sidechain, MOD2, lie in the moved range, so two bytes of one
    // mapping need renumbering.
    put_mapping(2, metapatch_source_mod1 + 3, 0, 0, metapatch_source_mod1 + 1);
    put_mapping(3, metapatch_source_ctrl1, metapatch_module_ids[metapatch_section_mod][0], 0);
    // This mapping refers to no modulator, so it has to stay unmarked.
    put_mapping(4, metapatch_source_ctrl1, 0, 1);
    const metapatch_t before = patch;

    mask.clear();
    edit(metapatch_edit_move_module, metapatch_section_mod, 0, 3);

    // Slots 1..3 shift down, slot 0 lands in 3.
    for (uint8_t s = 0; s < 3; ++s)
        EXPECT_EQ(slot(metapatch_section_mod, s)[0], kinds[s + 1]);
    EXPECT_EQ(slot(metapatch_section_mod, 3)[0], kinds[0]);
    // The xform itself went from slot 2 to slot 1, and the source it reads was renumbered as well.
    EXPECT_EQ(slot(metapatch_section_mod, 1)[1], metapatch_source_mod1 + 3); // MOD1 is now MOD4
    EXPECT_EQ(slot(metapatch_section_mod, 5)[1], metapatch_source_mod1 + 0); // MOD2 is now MOD1
    EXPECT_EQ(slot(metapatch_section_mod, 6)[1], metapatch_source_mod1 + 9);
    EXPECT_EQ(mapping(0)[0], metapatch_source_mod1 + 3);
    EXPECT_EQ(mapping(1)[0], metapatch_source_mod1 + 0);
    EXPECT_EQ(mapping(2)[0], metapatch_source_mod1 + 2);
    EXPECT_EQ(mapping(2)[9], metapatch_source_mod1 + 0);
    // Destinations are renumbered along with sources.
    EXPECT_EQ(mapping(3)[1], metapatch_module_ids[metapatch_section_mod][3]);

    for (uint8_t s = 0; s < 4; ++s)
        EXPECT_EQ(mask[area(metapatch_section_mod, s)], metapatch_mask_whole);
    // Slot 5 did not move and only its source parameter changed, so the mark is index 1 and not
    // whole.
    EXPECT_EQ(mask[area(metapatch_section_mod, 5)], 1);
    EXPECT_EQ(mask[area(metapatch_section_mod, 6)], metapatch_mask_unchanged);
    for (uint8_t m = 0; m < 4; ++m)
        EXPECT_EQ(mask[area(metapatch_section_mappings, m)], metapatch_mask_whole);
    EXPECT_EQ(mask[area(metapatch_section_mappings, 4)], metapatch_mask_unchanged);

    // Moving back restores every byte.
    edit(metapatch_edit_move_module, metapatch_section_mod, 3, 0);
    EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
}

TEST_F(PatchEdits, MovingMappingsRenumbersMappingsThatTargetMappings)
{
    // Mapping 0 modulates mapping 2 and lies outside the moved range, so it stays in place while
    // its destination has to follow.
    put_mapping(0, metapatch_source_ctrl1, metapatch_module_ids[metapatch_section_mappings][2], 0);
    put_mapping(2, metapatch_source_ctrl2, 0, 1);
    edit(metapatch_edit_move_module, metapatch_section_mappings, 2, 5);
    EXPECT_EQ(mapping(5)[0], metapatch_source_ctrl2);
    EXPECT_EQ(mapping(0)[1], metapatch_module_ids[metapatch_section_mappings][5]);
}

TEST_F(PatchEdits, SwapExchangesDestinationsOnlyOutsideModulators)
{
    set(metapatch_section_fx, 0, 0, kFxSvf);
    set(metapatch_section_fx, 2, 0, kFxDelay);
    // The sources use modulator numbers 0 and 2, the same as the swapped fx slots, so renumbering
    // them by mistake would show.
    put_mapping(0, metapatch_source_mod1, metapatch_module_ids[metapatch_section_fx][0], 1);
    put_mapping(1, metapatch_source_mod1 + 2, metapatch_module_ids[metapatch_section_fx][2], 1);
    mask.clear();
    edit(metapatch_edit_swap_modules, metapatch_section_fx, 0, 2);
    EXPECT_EQ(slot(metapatch_section_fx, 0)[0], kFxDelay);
    EXPECT_EQ(slot(metapatch_section_fx, 2)[0], kFxSvf);
    EXPECT_EQ(mapping(0)[1], metapatch_module_ids[metapatch_section_fx][2]);
    EXPECT_EQ(mapping(1)[1], metapatch_module_ids[metapatch_section_fx][0]);
    EXPECT_EQ(mapping(0)[0], metapatch_source_mod1);
    EXPECT_EQ(mapping(1)[0], metapatch_source_mod1 + 2);
    EXPECT_EQ(mask[area(metapatch_section_fx, 0)], metapatch_mask_whole);
    // A swap leaves the slots in between alone, whereas a move shifts them.
    EXPECT_EQ(mask[area(metapatch_section_fx, 1)], metapatch_mask_unchanged);

    // In the modulators, sources swap too.
    set(metapatch_section_mod, 0, 0, kLfoSimple);
    set(metapatch_section_mod, 4, 0, kXform);
    set(metapatch_section_mod, 4, 1, metapatch_source_mod1);
    put_mapping(2, metapatch_source_mod1 + 4, 0, 1, metapatch_source_mod1);
    edit(metapatch_edit_swap_modules, metapatch_section_mod, 0, 4);
    // The xform, now in slot 0, still reads the same LFO, which has become MOD5.
    EXPECT_EQ(slot(metapatch_section_mod, 0)[1], metapatch_source_mod1 + 4);
    EXPECT_EQ(mapping(2)[0], metapatch_source_mod1);
    EXPECT_EQ(mapping(2)[9], metapatch_source_mod1 + 4);
}

TEST_F(PatchEdits, MoveAndSwapThatDoNotFitChangeNothing)
{
    set(metapatch_section_osc, 0, 0, kSine);
    set(metapatch_section_osc, 1, 0, kTriangle);
    const metapatch_t before = patch;
    struct Case { uint8_t section, a, b; };
    // In order: a slot paired with itself, the general section, a target slot past the end, a
    // source slot past the end, and a section that does not exist.
    const Case cases[] = {
        {metapatch_section_osc, 1, 1},
        {metapatch_section_general, 0, 3},
        {metapatch_section_osc, 0, 3},
        {metapatch_section_mod, 16, 0},
        {9, 0, 1},
    };
    // No round may change the patch, so one snapshot serves all of them.
    for (uint8_t kind : {metapatch_edit_move_module, metapatch_edit_swap_modules})
        for (const Case& c : cases)
        {
            mask.clear();
            edit(kind, c.section, c.a, c.b);
            EXPECT_TRUE(mask.untouched());
            EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
        }
}

TEST_F(PatchEdits, InitDefaultsWritesDefaultsAndEmptiesTypedSlots)
{
    // The fill pattern differs from the defaults checked below, so a byte left unwritten can be
    // recognised.
    std::memset(patch.body, 0x55, sizeof patch.body);
    slot(metapatch_section_osc, 0)[0] = 70; // unusable kind
    std::strcpy(patch.name, "Keep");
    EXPECT_EQ(metapatch_init_defaults(&patch), 0);

    EXPECT_EQ(patch.body[metapatch_general_volume], 127);
    EXPECT_EQ(patch.body[metapatch_general_glide_type], 1);
    // The two mix blocks have different defaults for the same parameter 4: 0 here and 127 in the
    // main one.
    EXPECT_EQ(slot(metapatch_section_general, metapatch_block_mix_aux)[4], 0);
    EXPECT_EQ(slot(metapatch_section_general, metapatch_block_mix_main)[4], 127);
    EXPECT_EQ(slot(metapatch_section_general, metapatch_block_velocity_envelope)[6], 1);
    const uint8_t mapping_defaults[11] = {0, 0, 0, 127, 0, 127, 64, 0, 127, 0, 64};
    for (uint8_t m = 0; m < 32; ++m)
        EXPECT_EQ(std::memcmp(mapping(m), mapping_defaults, 11), 0);
    for (uint8_t s : {metapatch_section_osc, metapatch_section_fx, metapatch_section_mod})
        for (uint8_t i = 0; i < metapatch_section_slot_counts[s]; ++i)
        {
            EXPECT_EQ(slot(s, i)[0], 0);
            // Emptying a typed slot writes only its kind; the byte after it keeps the fill
            // pattern.
            EXPECT_EQ(slot(s, i)[1], 0x55);
        }
    EXPECT_STREQ(patch.name, "Keep");
}

TEST_F(PatchEdits, AddMappingFillsTheFirstFreeSlot)
{
    set(metapatch_section_osc, 0, 0, kSine);
    put_mapping(0, metapatch_source_ctrl1, 0, 0);
    const metapatch_t before = patch;

    // fine (parameter 3) is at position 2 of the sine's list 32 2 3.
    EXPECT_TRUE(metapatch_add_mapping(&patch, metapatch_source_ctrl2, {metapatch_section_osc, 0, 3}, 100, &patch,
                                      metapatch_source_mod1, 70));
    // Module 8 is oscillator slot 0. The amount 100 goes to byte 3, the last two arguments go to
    // bytes 9 and 10, and the rest are the mapping defaults.
    const uint8_t expected[11] = {metapatch_source_ctrl2, 8, 2, 100, 0, 127, 64, 0, 127, metapatch_source_mod1, 70};
    EXPECT_EQ(std::memcmp(mapping(1), expected, 11), 0);

    // A parameter that is not modulatable, or a slot without a kind, adds nothing.
    const metapatch_t with_one = patch;
    // The result is still true although nothing is added; false is the answer to a full matrix.
    EXPECT_TRUE(metapatch_add_mapping(&patch, metapatch_source_ctrl2, {metapatch_section_osc, 0, 1}, 100, &patch, 0, 0));
    EXPECT_TRUE(metapatch_add_mapping(&patch, metapatch_source_ctrl2, {metapatch_section_osc, 2, 2}, 100, &patch, 0, 0));
    EXPECT_EQ(std::memcmp(&with_one, &patch, sizeof patch), 0);

    // The edits may go to another patch than the one searched.
    metapatch_t copy = before;
    EXPECT_TRUE(metapatch_add_mapping(&before, metapatch_source_ctrl3, {metapatch_section_general, 6, 11}, 127, &copy, 0, 99));
    // General slot 6 has module id 5, so slot and id differ here too. The 99 passed last is not
    // stored: with sidechain source 0, byte 10 keeps its default 64.
    const uint8_t morph[11] = {metapatch_source_ctrl3, 5, 0, 127, 0, 127, 64, 0, 127, 0, 64};
    EXPECT_EQ(std::memcmp(metapatch_slot_bytes(copy.body, metapatch_section_mappings, 1), morph, 11), 0);
}

TEST_F(PatchEdits, AddMappingReportsAFullMatrix)
{
    // A source other than none is what makes a mapping count as used, so this leaves no free slot.
    for (uint8_t m = 0; m < 32; ++m)
        put_mapping(m, metapatch_source_random, 0, 0);
    const metapatch_t before = patch;
    EXPECT_FALSE(metapatch_add_mapping(&patch, metapatch_source_ctrl1, {0, 0, 0}, 127, &patch, 0, 0));
    EXPECT_EQ(std::memcmp(&before, &patch, sizeof patch), 0);
}
