// Matrix autofill, compactify, unmap and the randomiser on real patches.
#include "gui/editor/PPEPatchCommands.h"
#include "engine/random.h"
#include "patch/load.h"
#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

using test_patches::set;

namespace
{

constexpr uint8_t osc = 1, fx = 2, mods = 3, maps = 4;

// Bytes of a mapping as these tests use them: 0 source (0 when free), 1 destination module id, 2
// position in that module's modulatable list, 3 amount, 9 sidechain source, 10 sidechain amount.
// The pointer goes into p, so it shows later changes and must not outlive p.
const uint8_t* mapping(const metapatch_t& p, int i) { return metapatch_slot_bytes(p.body, maps, uint8_t(i)); }

// Returns the parameter's byte offset within its slot. An unknown id records a failure but does
// not stop the test, and yields 0, which in a module slot is the kind byte.
uint8_t paramIndex(uint8_t section, uint8_t kind, const char* id)
{
    const auto* module = metapatch_module_of_kind(section, kind);
    for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
        if (std::strcmp(module->params[i].id, id) == 0)
            return module->params[i].index;
    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

// Tries kinds 1 to 59 and passes over numbers that have no module. An unknown id records a failure
// and gives 0, the empty kind.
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
    // One source can drive several targets, hence a multimap. Entries with the same source keep
    // slot order and comparison depends on it, so an expected list must name them in the order
    // they were added.
    std::multimap<int, Added> out;
    for (int i = 0; i < 32; ++i)
    {
        const auto* m = mapping(p, i);
        if (m[0] == 0)
            continue;
        const auto where = metapatch_module_coords_of_id[m[1] & 63];
        const auto* module = metapatch_module_of_slot(p.body, where.section, where.slot);
        // A mapping stores a position, not a parameter: 3 means the fourth entry of the
        // modulatable list. 255 marks a position the present kind does not have, or an empty slot.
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
    // Sources from 28 up are macros. 30 has two targets, timbre in an earlier slot than pressure,
    // each with source 46 as sidechain at 96. Section 0, slot 4 is the reverb.
    const std::multimap<int, Added> expected = {
        {28, {osc, 0, timbre, 127, 0, 64}},     {30, {osc, 0, timbre, 64, 46, 96}},
        {29, {osc, 0, pressure, 127, 0, 64}},   {30, {osc, 0, pressure, 64, 46, 96}},
        {32, {0, 4, 3, 127, 0, 64}},            {33, {0, 4, 4, 127, 0, 64}},
        {34, {0, 4, 5, 0, 0, 64}},              {36, {fx, 0, paramIndex(fx, driveKind, "dry_wet"), 127, 0, 64}},
        {38, {0, 4, 1, 96, 0, 64}},
    };
    EXPECT_EQ(mappingsOf(p), expected);
    // The mask holds one character per area of the patch, blank before the call. '!' marks an area
    // as changed, here that of the first mapping.
    EXPECT_EQ(mask[metapatch_change_areas[maps][0]], '!');

    // A second run finds every macro in use.
    const auto before = p;
    ppeAutofillMatrix(&p, mask);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
}

// Timbre (28) appears only as the sidechain of slot 0, and that is enough to keep autofill from
// giving it a target. Macros 32 to 34, which go to the reverb in the bow patch, go to the
// resonator effect in slot 1 here.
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

// Nine macros find a target in a bow patch with a drive; with 23 slots taken
// they fill the other nine, the last slot included.
TEST(Autofill, FillsEverySlotUpToTheLast)
{
    auto p = bare();
    const uint8_t driveKind = kindNumber(fx, "drive");
    set(&p, osc, 0, 0, kindNumber(osc, "bow"));
    set(&p, fx, 0, 0, driveKind);
    set(&p, fx, 0, paramIndex(fx, driveKind, "dry_wet"), 0);
    for (uint8_t i = 0; i < 23; ++i)
        set(&p, maps, i, 0, 2); // Control A, no macro
    uint8_t mask[64];
    std::memset(mask, ' ', sizeof mask);
    ppeAutofillMatrix(&p, mask);
    for (int i = 23; i < 32; ++i)
        EXPECT_GE(mapping(p, i)[0], 28) << "slot " << i;
    EXPECT_EQ(mapping(p, 31)[0], 38); // Space, the last step
    EXPECT_EQ(mapping(p, 31)[1], metapatch_module_ids[0][4]); // on the reverb
    EXPECT_EQ(mapping(p, 31)[3], 96);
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
    // The arguments are source, destination, amount and mask; false means that no slot was free.
    EXPECT_FALSE(autofillMatrixEntry(&p, 28, {0, 4, 1}, 127, mask));
}

// Effects in slots 1, 3 and 4 close up to 0, 1 and 2 in the same order. The LFO moves from slot 5
// to 0, so source 12 + 5 = 17 has to become 12. Without rewriting source and destination, the
// mapping would point at the slots left behind.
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
    // A mapping is freed when its source or its sidechain is a macro, so slot 2 goes although its
    // source is a modulator. Freeing clears byte 0 alone.
    ppeUnmapMatrix(&p, mask);
    EXPECT_EQ(mapping(p, 0)[0], 2);
    EXPECT_EQ(mapping(p, 1)[0], 0);
    EXPECT_EQ(mapping(p, 2)[0], 0);
    EXPECT_EQ(mapping(p, 2)[9], 36); // its other bytes stay
}

namespace
{

// Every byte a kind reads is one its value type can hold.
void expectBytesWithinTheirTypes(const metapatch_t& p, uint32_t seed)
{
    for (uint8_t section = 0; section < 5; ++section)
        for (uint8_t slot = 0; slot < metapatch_section_slot_counts[section]; ++slot)
        {
            const auto* bytes = metapatch_slot_bytes(p.body, section, slot);
            // A free mapping can keep old values in its other bytes, as unmapping does, so they
            // are not checked.
            if (section == maps && bytes[0] == 0)
                continue;
            const auto* module = metapatch_module_of_slot(p.body, section, slot);
            if (section == osc || section == fx || section == mods)
            {
                // In these sections byte 0 is the kind: 0 is an empty slot with nothing more to
                // check, and any other number must name a known module.
                EXPECT_TRUE(bytes[0] == 0 || module != nullptr) << "seed " << seed;
                if (module == nullptr)
                    continue;
            }
            ASSERT_NE(module, nullptr);
            for (uint64_t i = 0; i < module->param_count; ++i)
            {
                const auto& param = module->params[i];
                const auto* t = param.type;
                if (t == nullptr)
                    continue;
                const uint8_t v = bytes[param.index];
                // Every typed value must fit in 7 bits. Choices count from 0, so the count itself
                // is already out of range; a range includes both ends; other kinds have no further
                // limit.
                const bool ok = v <= 127
                                && (t->kind == metapatch_type_kind_choices ? v < t->choice_count
                                    : t->kind == metapatch_type_kind_range ? v >= t->min && v <= t->max
                                                                           : true);
                EXPECT_TRUE(ok) << "seed " << seed << " " << module->id << "." << param.id << " = " << int(v);
            }
        }
}

// Gives the amount of the first mapping with this source, or -1 when there is none, which tells a
// missing mapping from one with amount 0.
int macroMappingAmount(const metapatch_t& p, uint8_t macro)
{
    for (int i = 0; i < 32; ++i)
        if (mapping(p, i)[0] == macro)
            return mapping(p, i)[3];
    return -1;
}

} // namespace

// The second oscillator slot tells the layouts apart: filled means two oscillators into a filter
// swept by MOD1, empty means one exciter into a resonator or snare with noise mixed in. Most
// limits apply to each seed; the share of the layouts and the highest load are judged over the
// whole run.
TEST(Randomize, EverySeedGivesAPlayablePatchOfOneOfTheTwoLayouts)
{
    const uint8_t svf = kindNumber(fx, "filter_svf"), ladder = kindNumber(fx, "filter_ladder");
    const uint8_t bow = kindNumber(osc, "bow"), wind = kindNumber(osc, "wind"), strike = kindNumber(osc, "strike");
    const uint8_t modal = kindNumber(fx, "modal_resonator"), string = kindNumber(fx, "string_resonator"),
                  snare = kindNumber(fx, "snare_drum");
    const uint8_t mixMain = 2, macros = 6, macros2 = 7;
    const uint8_t noise = paramIndex(0, mixMain, "noise"), noiseSource = paramIndex(0, mixMain, "noise_source");
    const uint8_t morph = paramIndex(0, macros, "morph");
    int twoOscillatorPatches = 0, exciterPatches = 0;
    float highestLoad = 0;

    for (uint32_t seed = 1; seed <= 400; ++seed)
    {
        synth_random_seed(seed);
        metapatch_t p{};
        metapatch_init_empty(&p);
        std::strcpy(p.name, "Kept name");
        uint8_t mask[metapatch_change_mask_size];
        std::memset(mask, ' ', sizeof mask);
        ppeRandomizePatch(&p, mask);
        SCOPED_TRACE(::testing::Message() << "seed " << seed);

        EXPECT_STREQ(p.name, "Kept name");
        // The whole patch is replaced, so each of the 64 areas must be flagged. The comparison
        // also fails if the mask has another size.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mask), sizeof mask), std::string(64, '!'));
        expectBytesWithinTheirTypes(p, seed);
        const float load = metapatch_estimate_load(&p);
        EXPECT_TRUE(std::isfinite(load));
        highestLoad = std::max(highestLoad, load);

        const auto* general = metapatch_slot_bytes(p.body, 0, 0);
        EXPECT_LT(general[1], 9);
        const uint8_t osc0 = metapatch_slot_bytes(p.body, osc, 0)[0], osc1 = metapatch_slot_bytes(p.body, osc, 1)[0];
        const uint8_t fx0 = metapatch_slot_bytes(p.body, fx, 0)[0];
        const auto* mix = metapatch_slot_bytes(p.body, 0, mixMain);
        if (osc1 != 0)
        {
            ++twoOscillatorPatches;
            EXPECT_EQ(metapatch_slot_bytes(p.body, osc, 2)[0], 0);
            for (uint8_t kind : {osc0, osc1})
                EXPECT_TRUE(kind >= 5 && kind <= 52 && kind != 25) << int(kind);
            EXPECT_TRUE(fx0 == svf || fx0 == ladder) << int(fx0);
            const uint8_t cutoff = paramIndex(fx, fx0, "cutoff");
            int filterSweeps = 0;
            for (const auto& [source, added] : mappingsOf(p))
                if (source == metapatch_source_mod1 && added.section == fx && added.slot == 0
                    && added.parameter == cutoff)
                {
                    ++filterSweeps;
                    EXPECT_GE(added.amount, 68);
                    EXPECT_LE(added.amount, 126);
                }
            // The loop does not stop at the first match, so a second sweep of the same cutoff
            // fails too.
            EXPECT_EQ(filterSweeps, 1);
            EXPECT_EQ(mix[noiseSource], 0);
        }
        else
        {
            ++exciterPatches;
            EXPECT_TRUE(osc0 == bow || osc0 == wind || osc0 == strike) << int(osc0);
            EXPECT_TRUE(fx0 == modal || fx0 == string || fx0 == snare) << int(fx0);
            EXPECT_EQ(mix[noiseSource], 2);
            EXPECT_GE(mix[noise], 32);
            EXPECT_LE(mix[noise], 126);
        }

        // At most 0 accepts both a missing mapping (-1) and one that is present with amount 0.
        // Macro 38, checked next, has to be present.
        for (uint8_t quiet : {uint8_t(34), uint8_t(37)})
            EXPECT_TRUE(macroMappingAmount(p, quiet) <= 0) << int(quiet);
        EXPECT_EQ(macroMappingAmount(p, 38), 96);
        EXPECT_EQ(metapatch_slot_bytes(p.body, 0, macros)[morph], 0);
        for (uint8_t k = 0; k < 14; ++k)
        {
            bool used = false;
            // The 14 macros are sources 28 to 41. A macro is in use as a source or as a sidechain,
            // but a free mapping does not count, since its byte 9 may be left over.
            for (int i = 0; i < 32; ++i)
                used = used || (mapping(p, i)[0] != 0 && (mapping(p, i)[0] == 28 + k || mapping(p, i)[9] == 28 + k));
            if (used)
            {
                EXPECT_LE(metapatch_slot_bytes(p.body, 0, macros2)[k], 126) << "macro " << k + 1;
            }
        }
    }
    // Three draws in four give two oscillators.
    EXPECT_GT(twoOscillatorPatches, 240);
    // Of 400 seeds about 300 and 100 are expected, so the limits 240 and 60 leave ample room for
    // chance.
    EXPECT_GT(exciterPatches, 60);
    // Effects stop at 85 %; the modulators and mappings added after them may
    // take the estimate a little further, never far.
    EXPECT_LT(highestLoad, 130.0f);
}

// Each run seeds again, so the second call with 7 starts from the same state instead of continuing
// the sequence. Only the body is compared, and the patch is initialised alike each time, so a
// difference can only come from the seed.
TEST(Randomize, TheSameSeedGivesTheSamePatchAndANewSeedAnother)
{
    auto run = [](uint64_t seed)
    {
        synth_random_seed(seed);
        metapatch_t p{};
        metapatch_init_empty(&p);
        uint8_t mask[metapatch_change_mask_size];
        ppeRandomizePatch(&p, mask);
        return p;
    };
    const auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(std::memcmp(a.body, b.body, sizeof a.body), 0);
    EXPECT_NE(std::memcmp(a.body, c.body, sizeof a.body), 0);
}
