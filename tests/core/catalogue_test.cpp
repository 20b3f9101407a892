/*
 * Checks the constant tables that describe a patch against pinned totals and against each other.
 * One helper walks the sections and hands each of their kinds to a callback, which the counting
 * and consistency tests use; the other tests index the tables directly. A parameter's flag byte is
 * worked out again from ids and types, then compared with the stored one. Links held in two
 * places, such as layout and position or code and choice, are followed there and back. The tests
 * share no changing state, so their order is free.
 */
#include "patch/catalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// Calls f with the section index as well as the kind, because the flag rule and the stride checks
// depend on the section. The callback returns nothing, so a fatal assertion inside it ends the
// work on that kind only and the walk goes on to the next.
template <typename F> void for_each_kind(F&& f)
{
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
        for (uint8_t k = 0; k < metapatch_sections[s].kind_count; ++k)
            f(s, metapatch_sections[s].modules[k]);
}

// Both the kind tag and the `continuous` member must be set; a type tagged continuous without the
// member doesn't count.
bool is_continuous(const metapatch_type_t* t)
{
    return t->kind == metapatch_type_kind_continuous && t->continuous;
}

// The rule written beside the tables for the `flag` byte.
bool flag_rule(uint8_t section, const metapatch_module_t& kind, const metapatch_param_t& p)
{
    // A negative position means the parameter isn't in its kind's modulatable list. This gate
    // comes first, so the exclusions below only narrow down parameters that can be modulated at
    // all.
    if (!metapatch_sections[section].typed || metapatch_modulatable_position(&kind, p.index) < 0 || !is_continuous(p.type))
        return false;
    // The ids are copied into strings so that == compares their text; on the raw C strings it
    // would compare addresses.
    const std::string type = p.type->id, id = p.id, k = kind.id;
    if (type == "pitch_semitone" || type == "pitch_fine" || type == "pitch_octave")
        return false;
    // The wet amount is recognised by its role and not by a type id, so every type with that role
    // is left out.
    if (type == "gain" || type == "volume" || p.type->role == metapatch_role_wet_amount)
        return false;
    if (id == "send" || id == "level" || id == "makeup_gain" || id == "attenuation")
        return false;
    // Numbered steps and parts are left out. The size test keeps id[4] on a real character:
    // "step1" has five and is excluded, a bare "step" has four and passes on, and "steps" passes
    // on because its fifth character is no digit.
    if ((id.rfind("step", 0) == 0 || id.rfind("part", 0) == 0) && id.size() > 4 && std::isdigit(id[4]))
        return false;
    // The bounds are excluded for these four kinds only; a "min" or "max" elsewhere can still be
    // flagged.
    if ((k == "xform" || k == "clamp" || k == "wrap" || k == "fold") && (id == "min" || id == "max"))
        return false;
    if (k == "compare" && (id == "threshold_high" || id == "threshold_low"))
        return false;
    return true;
}

} // namespace

TEST(Catalogue, CountsMatchTheRecord)
{
    // Each array is indexed by section, so a new section needs an entry in every one of them
    // before the loop below may reach it. The kinds add up to 8 + 54 + 36 + 47 + 1 = 146, the
    // total expected further down.
    const uint8_t kinds[] = {8, 54, 36, 47, 1}, slots[] = {8, 3, 5, 16, 32}, strides[] = {16, 20, 20, 20, 11};
    const uint8_t typed[] = {0, 1, 1, 1, 0}, movable[] = {0, 1, 1, 1, 1};
    const char* ids[] = {"general", "osc", "fx", "mod", "mappings"};
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
    {
        SCOPED_TRACE(ids[s]);
        const metapatch_section_t& sec = metapatch_sections[s];
        EXPECT_STREQ(sec.id, ids[s]);
        EXPECT_EQ(sec.kind_count, kinds[s]);
        EXPECT_EQ(sec.slot_count, slots[s]);
        EXPECT_EQ(sec.stride, strides[s]);
        EXPECT_EQ(sec.typed, typed[s]);
        EXPECT_EQ(sec.movable, movable[s]);
        // Slot counts and strides are also held in plain arrays beside the section records; a
        // change to one copy must be made in the other.
        EXPECT_EQ(sec.slot_count, metapatch_section_slot_counts[s]);
        EXPECT_EQ(sec.stride, metapatch_section_strides[s]);
    }

    size_t kind_total = 0, params = 0, flagged = 0, choices = 0;
    for_each_kind([&](uint8_t, const metapatch_module_t& k) {
        ++kind_total;
        params += k.param_count;
        // Adding up the bytes counts the flagged parameters only because each flag is 0 or 1,
        // which the consistency test enforces.
        for (uint64_t i = 0; i < k.param_count; ++i)
            flagged += k.params[i].flag;
    });
    for (size_t t = 0; t < metapatch_type_count; ++t)
        choices += metapatch_types[t].choice_count;
    EXPECT_EQ(kind_total, 146u);
    EXPECT_EQ(params, 995u);
    EXPECT_EQ(flagged, 281u);
    EXPECT_EQ(metapatch_type_count, 105u);
    EXPECT_EQ(choices, 477u);
}

TEST(Catalogue, EveryKindIsConsistent)
{
    for_each_kind([](uint8_t s, const metapatch_module_t& k) {
        SCOPED_TRACE(std::string(metapatch_sections[s].id) + "/" + k.id);
        EXPECT_EQ(k.section, s);
        // A kind's type number must be its index in the section's table, since lookups by kind go
        // from the number to the entry.
        EXPECT_EQ(&metapatch_sections[s].modules[k.type], &k);
        EXPECT_LE(k.param_count, metapatch_sections[s].stride);
        EXPECT_EQ(k.reserved, 0);
        // Fatal because the layout is read through this pointer below.
        ASSERT_NE(k.layout, nullptr);

        if (metapatch_sections[s].typed)
        {
            // The kind table and the kind value type's choices name the same kinds.
            const metapatch_type_t* kt = k.params[0].type;
            ASSERT_GT(k.param_count, 0u);
            EXPECT_STREQ(k.params[0].id, "type");
            // Type 0 is the default, and the choice for it is the one that must carry the none
            // flag, so a slot left at its defaults holds no module.
            EXPECT_EQ(k.params[0].default_value, 0);
            EXPECT_EQ(kt->role, metapatch_role_module_kind);
            EXPECT_EQ(kt->choice_count, metapatch_sections[s].kind_count);
            EXPECT_STREQ(kt->choices[k.type].id, k.id);
            EXPECT_STREQ(kt->choices[k.type].name, k.name);
            EXPECT_EQ(kt->choices[k.type].serial_code, k.serial_code);
            EXPECT_EQ(kt->choices[k.type].none_flag, k.type == 0 ? 1 : 0);
            if (k.type > 0)
            {
                // Kind 0 is skipped here. Of the rest, every oscillator kind has one output, and
                // outside that section only "fm_operator" does.
                const bool has_output = s == metapatch_section_osc || std::string(k.id) == "fm_operator";
                EXPECT_EQ(k.output_count, has_output ? 1u : 0u);
            }
        }
        else
        {
            EXPECT_EQ(k.serial_code, 255);
        }

        // Layout positions are a permutation and the inverse of the layout.
        std::set<uint8_t> positions;
        for (uint64_t i = 0; i < k.param_count; ++i)
        {
            const metapatch_param_t& p = k.params[i];
            SCOPED_TRACE(p.id);
            EXPECT_EQ(p.index, i);
            EXPECT_EQ(p.kind, k.type);
            ASSERT_NE(p.type, nullptr);
            ASSERT_NE(p.description, nullptr);
            EXPECT_GT(std::strlen(p.description), 0u);
            // Fatal because the position indexes the 32-entry layout two lines on.
            ASSERT_LT(p.layout_position, 32);
            EXPECT_TRUE(positions.insert(p.layout_position).second);
            // The way back: if parameter 3 gives position 7, layout[7] must hold 3.
            EXPECT_EQ(k.layout[p.layout_position], i);
            // Defaults lie within their value type.
            const metapatch_type_t* t = p.type;
            // Only range types have a lower bound of their own; the others start at 0. For the
            // upper bound a continuous type ends at 127 and the rest at their max, which for
            // choices is the last index.
            EXPECT_GE(p.default_value, t->kind == metapatch_type_kind_range ? t->min : 0);
            EXPECT_LE(p.default_value, t->kind == metapatch_type_kind_continuous ? 127 : t->max);
            EXPECT_EQ(p.flag, flag_rule(s, k, p) ? 1 : 0);
        }
        // The loop above visits only positions that parameters name. This one reads all 32, so a
        // used cell holding an index past the parameter list is caught too.
        for (uint8_t pos = 0; pos < 32; ++pos)
        {
            if (k.layout[pos] != metapatch_layout_empty)
            {
                EXPECT_LT(k.layout[pos], k.param_count);
            }
        }

        // Every modulatable entry names a real continuous parameter or output, once.
        std::set<uint8_t> entries;
        for (uint64_t i = 0; i < k.modulatable_count; ++i)
        {
            const uint8_t e = k.modulatable[i];
            EXPECT_TRUE(entries.insert(e).second);
            // Values from the output base up name outputs, counted from the base: with one output
            // only the base itself passes. Lower values are parameter indices.
            if (e >= metapatch_output_base)
                EXPECT_LT(e - metapatch_output_base, int(k.output_count));
            else
            {
                ASSERT_LT(e, k.param_count);
                EXPECT_TRUE(is_continuous(k.params[e].type)) << k.params[e].id;
            }
        }
    });
}

TEST(Catalogue, ChoiceCodesArePermutationsAndDecodeInvertsEncode)
{
    for (size_t i = 0; i < metapatch_type_count; ++i)
    {
        const metapatch_type_t& t = metapatch_types[i];
        SCOPED_TRACE(t.id);
        if (t.kind != metapatch_type_kind_choices)
        {
            EXPECT_EQ(t.choices, nullptr);
            EXPECT_EQ(t.decode, nullptr);
            if (t.kind == metapatch_type_kind_continuous)
            {
                EXPECT_EQ(t.max, 127);
            }
            // The checks below read the choices and the decode table, which are null for these
            // types.
            continue;
        }
        ASSERT_NE(t.decode, nullptr);
        EXPECT_EQ(t.min, 0);
        EXPECT_EQ(t.max, t.choice_count - 1);
        std::set<uint8_t> codes;
        for (uint64_t c = 0; c < t.choice_count; ++c)
        {
            EXPECT_EQ(t.choices[c].index, c);
            EXPECT_LT(t.choices[c].serial_code, t.choice_count);
            // Codes that are all below the count and all different must use each number once. With
            // three choices coded 2, 0 and 1, decoding 2 gives index 0, decoding 0 gives 1 and
            // decoding 1 gives 2.
            EXPECT_TRUE(codes.insert(t.choices[c].serial_code).second);
            EXPECT_EQ(metapatch_decode_choice(&t, t.choices[c].serial_code), c);
            EXPECT_TRUE(t.choices[c].group == metapatch_no_group || t.choices[c].group < t.group_count);
        }
        // Covers codes that no choice owns as well. Since every real code is below the count, a
        // code at or above it can only pass by decoding to no choice.
        for (unsigned code = 0; code < 128; ++code)
        {
            const uint8_t index = metapatch_decode_choice(&t, uint8_t(code));
            if (index != metapatch_no_choice)
            {
                EXPECT_EQ(t.choices[index].serial_code, code);
            }
        }
        // Each choice stores a single group, so one listed under two groups fails here.
        for (uint64_t g = 0; g < t.group_count; ++g)
            for (uint64_t m = 0; m < t.groups[g].member_count; ++m)
                EXPECT_EQ(t.choices[t.groups[g].members[m]].group, g);
    }
}

TEST(Catalogue, KnownCodesAndKinds)
{
    // Serial codes are not indices.
    EXPECT_EQ(metapatch_decode_choice(&metapatch_type_osc_type, 14), 27);
    EXPECT_STREQ(metapatch_type_osc_type.choices[27].id, "sine");
    EXPECT_EQ(metapatch_type_osc_type.choices[12].serial_code, 1);
    // With 54 oscillator kinds the codes run from 0 to 53, so 54 is the first unused one; 200 lies
    // beyond the 128 codes tried in the loop test.
    EXPECT_EQ(metapatch_decode_choice(&metapatch_type_osc_type, 54), metapatch_no_choice);
    EXPECT_EQ(metapatch_decode_choice(&metapatch_type_osc_type, 200), metapatch_no_choice);
    EXPECT_EQ(metapatch_type_value_source.choices[metapatch_source_hold_pedal].serial_code, 41);
    EXPECT_EQ(metapatch_type_value_source.choices[metapatch_source_velenv].serial_code, 8);
    EXPECT_EQ(metapatch_type_value_source.choices[metapatch_source_ctrl1].serial_code, 2);

    // The kind tables end at the kind counts.
    EXPECT_STREQ(metapatch_module_of_kind(metapatch_section_osc, 53)->id, "replicant");
    EXPECT_EQ(metapatch_module_of_kind(metapatch_section_osc, 54), nullptr);
    EXPECT_STREQ(metapatch_module_of_kind(metapatch_section_fx, 35)->id, "granular_processor");
    EXPECT_EQ(metapatch_module_of_kind(metapatch_section_fx, 36), nullptr);
    EXPECT_STREQ(metapatch_module_of_kind(metapatch_section_mod, 46)->id, "calculate");
    EXPECT_EQ(metapatch_module_of_kind(metapatch_section_mod, 47), nullptr);

    // What value sources read.
    const metapatch_choice_t* vs = metapatch_type_value_source.choices;
    // Slots count from 0, so the fourth modulator source reads slot 3.
    EXPECT_EQ(vs[metapatch_source_mod1 + 3].source_slot, 3);
    EXPECT_EQ(vs[metapatch_source_mod1 + 3].source_kind, metapatch_source_kind_output);
    EXPECT_EQ(vs[metapatch_source_macro1 + 11].source_param, 12); // macro12 skips the morph byte
    EXPECT_EQ(vs[metapatch_source_macro1 + 11].source_slot, metapatch_block_macros);
    int separators = 0;
    for (int i = 0; i < metapatch_source_count; ++i)
        separators += vs[i].separator_flag;
    EXPECT_EQ(separators, 4);

    // Fixed entries of the general blocks' mapping lists.
    const metapatch_module_t* general = metapatch_module_of_kind(metapatch_section_general, metapatch_block_general);
    EXPECT_EQ(general->modulatable[0], metapatch_output_base);
    EXPECT_EQ(general->modulatable[3], metapatch_general_fine);
    const metapatch_module_t* macros = metapatch_module_of_kind(metapatch_section_general, metapatch_block_macros);
    EXPECT_STREQ(macros->params[macros->modulatable[0]].id, "morph");
    EXPECT_EQ(metapatch_module_of_kind(metapatch_section_general, metapatch_block_macros2)->modulatable_count, 0u);

    // The filter bank's fine tunings use the semitone type.
    const metapatch_module_t* bank = metapatch_module_of_kind(metapatch_section_fx, 6);
    EXPECT_STREQ(bank->params[8].id, "fine_1");
    EXPECT_STREQ(bank->params[8].type->id, "pitch_semitone");
    // A kind without parameters beyond its type still has its output.
    const metapatch_module_t* noise = metapatch_module_of_kind(metapatch_section_osc, 4);
    EXPECT_EQ(noise->param_count, 1u);
    EXPECT_EQ(noise->output_count, 1u);
}

// Goes from slot to id and area and back through both reverse tables. The inserts catch two slots
// sharing a number.
TEST(Catalogue, ModuleIdsAndChangeAreasAreInverse)
{
    std::set<uint8_t> ids, areas;
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
        for (uint8_t slot = 0; slot < metapatch_section_slot_counts[s]; ++slot)
        {
            const uint8_t id = metapatch_module_ids[s][slot], area = metapatch_change_areas[s][slot];
            EXPECT_TRUE(ids.insert(id).second);
            EXPECT_TRUE(areas.insert(area).second);
            EXPECT_EQ(metapatch_module_coords_of_id[id].section, s);
            EXPECT_EQ(metapatch_module_coords_of_id[id].slot, slot);
            EXPECT_EQ(metapatch_module_coords_of_area[area].section, s);
            EXPECT_EQ(metapatch_module_coords_of_area[area].slot, slot);
            // The module-list choices name the slots by id.
            EXPECT_STREQ(metapatch_module_slots[id].id, metapatch_type_module_list.choices[id].id);
        }
    // One for each slot: 8 + 3 + 5 + 16 + 32 = 64.
    EXPECT_EQ(ids.size(), 64u);
    EXPECT_EQ(areas.size(), 64u);
    // The general blocks are the only place where the two differ.
    EXPECT_EQ(metapatch_module_coords_of_id[5].slot, metapatch_block_macros);
    EXPECT_EQ(metapatch_module_coords_of_id[7].slot, metapatch_block_arp);
    // The arp block has id 7 but area 5, while id 5 belongs to the macros, so looking up an area
    // in the id table would find the wrong block.
    EXPECT_EQ(metapatch_change_areas[metapatch_section_general][metapatch_block_arp], 5);
    EXPECT_STREQ(metapatch_module_slots[5].shortName, "MTX");
    EXPECT_STREQ(metapatch_module_slots[8].shortName, "OSC1");
    // Ids run on through the sections: 8 + 3 + 5 + 16 = 32 come before the mappings, so 34 is the
    // third of them.
    EXPECT_STREQ(metapatch_module_slots[34].shortName, "MAP3");
}

TEST(Catalogue, UnusableKindHasNoDescriptor)
{
    metapatch_t patch {};
    // Kinds end at 53, so 54 is the first type byte without an entry. The lookups must answer null
    // for it, for the parameters of such a slot too.
    metapatch_slot_bytes(patch.body, metapatch_section_osc, 1)[0] = 54;
    metapatch_slot_bytes(patch.body, metapatch_section_mod, 2)[0] = 128;
    EXPECT_EQ(metapatch_module_of_slot(patch.body, metapatch_section_osc, 1), nullptr);
    EXPECT_EQ(metapatch_module_of_slot(patch.body, metapatch_section_mod, 2), nullptr);
    EXPECT_EQ(metapatch_param_of(patch.body, {metapatch_section_osc, 1, 1}), nullptr);
    EXPECT_EQ(metapatch_module_of_slot(patch.body, metapatch_section_osc, 3), nullptr); // beyond the section
    // Sections without a type byte find their kind without one: this patch is zero there, yet slot
    // 6 gives its own block and the last of the 32 mapping slots gives the one kind they share.
    EXPECT_STREQ(metapatch_module_of_slot(patch.body, metapatch_section_general, 6)->id, "macros");
    EXPECT_STREQ(metapatch_module_of_slot(patch.body, metapatch_section_mappings, 31)->id, "mapping");
}
