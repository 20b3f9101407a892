// Matrix autofill, compactify and unmap on real patches.
#include "gui/editor/PPEPatchCommands.h"
#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using test_patches::set;

namespace
{

constexpr uint8_t osc = 1, fx = 2, mods = 3, maps = 4;

const uint8_t* mapping(const metapatch_t& p, int i) { return metapatch_slot_bytes(p.body, maps, uint8_t(i)); }

uint8_t paramIndex(uint8_t section, uint8_t kind, const char* id)
{
    const auto* module = metapatch_module_of_kind(section, kind);
    for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
        if (std::strcmp(module->params[i].id, id) == 0)
            return module->params[i].index;
    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

uint8_t kindNumber(uint8_t section, const char* id)
{
    for (uint8_t k = 1; k < 60; ++k)
        if (const auto* m = metapatch_module_of_kind(section, k); m != nullptr && std::strcmp(m->id, id) == 0)
            return k;
    ADD_FAILURE() << "no kind " << id;
    return 0;
}

// A patch with no mappings and only what the test puts in.
metapatch_t bare()
{
    metapatch_t p{};
    metapatch_init_empty(&p);
    for (uint8_t i = 0; i < 32; ++i)
        set(&p, maps, i, 0, 0);
    return p;
}

struct Added
{
    uint8_t section, slot, parameter, amount, sidechain, sidechainAmount;
    bool operator==(const Added&) const = default;
};

// Source -> targets of the used mappings, decoded back to parameters.
std::multimap<int, Added> mappingsOf(const metapatch_t& p)
{
    std::multimap<int, Added> out;
    for (int i = 0; i < 32; ++i)
    {
        const auto* m = mapping(p, i);
        if (m[0] == 0)
            continue;
        const auto where = metapatch_module_coords_of_id[m[1] & 63];
        const auto* module = metapatch_module_of_slot(p.body, where.section, where.slot);
        const uint8_t parameter = module != nullptr && m[2] < module->modulatable_count ? module->modulatable[m[2]] : 255;
        out.insert({m[0], {where.section, where.slot, parameter, m[3], m[9], m[10]}});
    }
    return out;
}

} // namespace

TEST(Autofill, BowWithDriveGetsTheTargetsOfItsKinds)
{
    auto p = bare();
    const uint8_t bow = kindNumber(osc, "bow"), driveKind = kindNumber(fx, "drive");
    set(&p, osc, 0, 0, bow);
    set(&p, fx, 0, 0, driveKind);
    set(&p, fx, 0, paramIndex(fx, driveKind, "dry_wet"), 0);
    uint8_t mask[64];
    std::memset(mask, ' ', sizeof mask);
    ppeAutofillMatrix(&p, mask);

    const uint8_t timbre = paramIndex(osc, bow, "timbre"), pressure = paramIndex(osc, bow, "pressure");
    const std::multimap<int, Added> expected = {
        {28, {osc, 0, timbre, 127, 0, 64}},     {30, {osc, 0, timbre, 64, 46, 96}},
        {29, {osc, 0, pressure, 127, 0, 64}},   {30, {osc, 0, pressure, 64, 46, 96}},
        {32, {0, 4, 3, 127, 0, 64}},            {33, {0, 4, 4, 127, 0, 64}},
        {34, {0, 4, 5, 0, 0, 64}},              {36, {fx, 0, paramIndex(fx, driveKind, "dry_wet"), 127, 0, 64}},
        {38, {0, 4, 1, 96, 0, 64}},
    };
    EXPECT_EQ(mappingsOf(p), expected);
    EXPECT_EQ(mask[metapatch_change_areas[maps][0]], '!');

    // A second run finds every macro in use.
    const auto before = p;
    ppeAutofillMatrix(&p, mask);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
}

TEST(Autofill, ResonatorsTakePositionAndShapingAndMacroUseCountsSidechains)
{
    auto p = bare();
    set(&p, osc, 0, 0, 12); // modal resonator oscillator
    set(&p, fx, 1, 0, 1);   // modal resonator effect
    set(&p, maps, 0, 0, 12);
    set(&p, maps, 0, 9, 28); // Timbre used only as a sidechain
    uint8_t mask[64];
    std::memset(mask, ' ', sizeof mask);
    ppeAutofillMatrix(&p, mask);
    const auto m = mappingsOf(p);
    EXPECT_EQ(m.count(28), 0u);
    ASSERT_EQ(m.count(31), 1u);
    EXPECT_EQ(m.find(31)->second.section, osc);
    EXPECT_EQ(m.find(31)->second.parameter, 7);
    for (const auto& [macro, parameter] : {std::pair{32, 4}, std::pair{33, 5}, std::pair{34, 6}})
    {
        ASSERT_EQ(m.count(macro), 1u) << macro;
        EXPECT_EQ(m.find(macro)->second.section, fx);
        EXPECT_EQ(m.find(macro)->second.slot, 1);
        EXPECT_EQ(m.find(macro)->second.parameter, parameter);
    }
}

TEST(Autofill, AFullMappingTableAddsNothing)
{
    auto p = bare();
    set(&p, osc, 0, 0, kindNumber(osc, "bow"));
    for (uint8_t i = 0; i < 32; ++i)
        set(&p, maps, i, 0, 2);
    const auto before = p;
    uint8_t mask[64];
    std::memset(mask, ' ', sizeof mask);
    ppeAutofillMatrix(&p, mask);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
    EXPECT_FALSE(autofillMatrixEntry(&p, 28, {0, 4, 1}, 127, mask));
}

TEST(Housekeeping, CompactifyClosesHolesAndKeepsReferences)
{
    auto p = bare();
    const uint8_t kinds[5] = {0, 30, 0, 25, 11};
    for (uint8_t s = 0; s < 5; ++s)
        set(&p, fx, s, 0, kinds[s]);
    set(&p, mods, 0, 0, 0);
    set(&p, mods, 5, 0, kindNumber(mods, "lfo_simple"));
    set(&p, maps, 3, 0, 12 + 5); // from MOD6 ...
    set(&p, maps, 3, 1, metapatch_module_ids[fx][3]); // ... to the chorus
    uint8_t mask[64];
    std::memset(mask, ' ', sizeof mask);
    ppeCompactifyPatch(&p, mask);

    const uint8_t compacted[5] = {30, 25, 11, 0, 0};
    for (uint8_t s = 0; s < 5; ++s)
        EXPECT_EQ(metapatch_slot_bytes(p.body, fx, s)[0], compacted[s]) << int(s);
    EXPECT_EQ(metapatch_slot_bytes(p.body, mods, 0)[0], kindNumber(mods, "lfo_simple"));
    EXPECT_NE(mapping(p, 0)[0], 0); // the mapping moved to the first slot
    EXPECT_EQ(mapping(p, 0)[0], 12); // and follows its modulator, now MOD1
    EXPECT_EQ(mapping(p, 0)[1], metapatch_module_ids[fx][1]); // and the chorus, now in slot 1
}

TEST(Housekeeping, UnmapFreesOnlyMacroMappings)
{
    auto p = bare();
    set(&p, maps, 0, 0, 2);  // Control A
    set(&p, maps, 1, 0, 28); // Timbre
    set(&p, maps, 2, 0, 12); // an LFO ...
    set(&p, maps, 2, 9, 36); // ... with Drive as sidechain
    uint8_t mask[64];
    std::memset(mask, ' ', sizeof mask);
    ppeUnmapMatrix(&p, mask);
    EXPECT_EQ(mapping(p, 0)[0], 2);
    EXPECT_EQ(mapping(p, 1)[0], 0);
    EXPECT_EQ(mapping(p, 2)[0], 0);
    EXPECT_EQ(mapping(p, 2)[9], 36); // its other bytes stay
}
