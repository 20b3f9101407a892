// Menus built from the catalogue: value choices, modulation destinations and
// the mappings of a parameter or a source.
#include "gui/controls/PPEPopupMenuItem.h"
#include "gui/views/PPEValueMenus.h"
#include "patch/bank.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

using namespace widget_test;

namespace {

// Checks the menus that are generated from the patch catalogue and the contents of a patch. Each
// test starts from an initialised empty patch, may write single bytes into its slots, builds a
// submenu and compares its texts, ids, ticks and the descriptions held by the custom items. slot()
// returns a pointer into the patch's own body, so a write changes that patch directly and has to
// come before the menu that should show it is built. Item ids are a base from PPEMenuIds plus an
// index, and the same arithmetic is repeated in the expectations.
struct EmptyPatch
{
    metapatch_t patch {};
    EmptyPatch() { metapatch_init_empty(&patch); }
    uint8_t* slot(uint8_t section, uint8_t s) { return metapatch_slot_bytes(patch.body, section, s); }
};

// Counts top-level items from 0. Gives null past the end or when the item is not of this type. The
// component belongs to the menu, so the pointer is good only while that menu lives.
const PPEPopupMenuItem* custom(const juce::PopupMenu& menu, int index)
{
    juce::PopupMenu::MenuItemIterator it(menu);
    for (int i = 0; it.next(); ++i)
        if (i == index)
            return dynamic_cast<const PPEPopupMenuItem*>(it.getItem().customComponent.get());
    return nullptr;
}

TEST(ValueMenus, ValueSourcesGroupModulatorsAndHideEmptySlots)
{
    EmptyPatch p;
    p.slot(metapatch_section_mod, 2)[0] = 1; // MOD3: simple LFO
    const auto menu = valueChoiceSubMenu(metapatch_type_value_source, metapatch_source_mod1 + 2, &p.patch, nullptr);
    EXPECT_EQ(texts(menu), (std::vector<std::string> {"None", "Controller", "Modulators", "Matrix", "Paraphonic", "Other"}));
    const auto top = items(menu);
    // "None" is a direct choice with index 0; the groups after it just open submenus and carry an
    // id that selects nothing.
    EXPECT_EQ(top[0].id, PPEMenuIds::choice + 0);
    for (size_t i = 1; i < top.size(); ++i)
    {
        EXPECT_EQ(top[i].id, PPEMenuIds::submenuOnly);
        // The group that contains the current source is ticked too, so the selection can be
        // followed from the top level.
        EXPECT_EQ(top[i].ticked, top[i].text == "Modulators") << top[i].text;
    }
    const auto* modulators = subMenu(menu, "Modulators");
    ASSERT_NE(modulators, nullptr);
    // Without this flag the loop would pass even if MOD3 were missing from the list.
    bool sawMod3 = false;
    for (const auto& i : items(*modulators))
    {
        // Sources are numbered in slot order from metapatch_source_mod1, so + 4 is MOD5, whose
        // slot is empty in this patch.
        EXPECT_NE(i.id, PPEMenuIds::choice + metapatch_source_mod1 + 4) << "empty MOD5 listed";
        if (i.id == PPEMenuIds::choice + metapatch_source_mod1 + 2)
        {
            sawMod3 = true;
            EXPECT_TRUE(i.ticked);
            EXPECT_EQ(i.text, "MOD3 (Simple LFO)");
        }
        else
            EXPECT_FALSE(i.ticked) << i.text;
    }
    EXPECT_TRUE(sawMod3);
    // MOD1 of the empty patch is listed; the velocity envelope always is.
    EXPECT_EQ(items(*modulators)[0].id, PPEMenuIds::choice + metapatch_source_velenv);

    // The override text replaces the first choice's texts only.
    const auto renamed = valueChoiceSubMenu(metapatch_type_value_source, 0, &p.patch, "Off");
    EXPECT_EQ(texts(renamed)[0], "Off");
    EXPECT_TRUE(custom(renamed, 0)->description.isEmpty());
    EXPECT_TRUE(items(renamed)[0].ticked);
}

TEST(ValueMenus, OnlyThePatchColourTypeDrawsSwatches)
{
    EmptyPatch p;
    const auto* colour = metapatch_find_type("color");
    ASSERT_NE(colour, nullptr);
    const auto menu = valueChoiceSubMenu(*colour, 3, &p.patch, nullptr);
    const auto list = items(menu);
    ASSERT_EQ(list.size(), 9u);
    for (int i = 0; i < 9; ++i)
    {
        // The swatch number equals the choice index, 0 to 8. Other types carry noSwatch, as
        // checked for the value sources below.
        EXPECT_EQ(custom(menu, i)->accent, i);
        EXPECT_EQ(list[size_t(i)].ticked, i == 3);
    }
    EXPECT_EQ(list[1].text, "Red");
    const auto sources = valueChoiceSubMenu(metapatch_type_value_source, 0, &p.patch, nullptr);
    EXPECT_EQ(custom(sources, 0)->accent, PPEPopupMenuItem::noSwatch);
    // A type without a choice list gives an empty menu.
    const auto* volume = metapatch_sections[0].modules[0].params[0].type;
    EXPECT_EQ(valueChoiceSubMenu(*volume, 0, &p.patch, nullptr).getNumItems(), 0);
}

TEST(ValueMenus, DestinationsOfTheEmptyPatch)
{
    EmptyPatch p;
    // 255 for module and position matches no destination, so nothing may be ticked.
    const auto menu = mappingDestinationSubMenu(255, 255, &p.patch);
    EXPECT_EQ(texts(menu), (std::vector<std::string> {"General", "Oscillators", "Modulators", "Mappings"}));
    for (const auto& i : items(menu))
        EXPECT_FALSE(i.ticked);

    const auto* general = subMenu(menu, "General");
    ASSERT_NE(general, nullptr);
    std::vector<std::string> expected;
    // The expected names come from the catalogue through the module ids of section 0. One of the
    // eight slots is left out, which makes seven entries.
    for (uint8_t slot = 0; slot < 8; ++slot)
        if (slot != metapatch_block_macros2)
            expected.push_back(metapatch_type_module_list.choices[metapatch_module_ids[0][slot]].name);
    EXPECT_EQ(texts(*general), expected);
    EXPECT_EQ(texts(*general)[0], "Patch");

    const auto* oscillators = subMenu(menu, "Oscillators");
    ASSERT_NE(oscillators, nullptr);
    // An ASSERT, because the next check reads element 0.
    ASSERT_EQ(texts(*oscillators).size(), 1u);
    EXPECT_EQ(texts(*oscillators)[0],
              "OSC1 (" + std::string(metapatch_sections[1].modules[27].name) + ")");
    const auto* modulators = subMenu(menu, "Modulators");
    ASSERT_NE(modulators, nullptr);
    EXPECT_EQ(texts(*modulators), (std::vector<std::string> {"MOD1 (Simple LFO)"}));
    const auto* mappings = subMenu(menu, "Mappings");
    ASSERT_NE(mappings, nullptr);
    // Only the mapping slots in use are listed, and the empty patch uses the first three.
    EXPECT_EQ(texts(*mappings), (std::vector<std::string> {"Mapping 1", "Mapping 2", "Mapping 3"}));

    // The Patch block: its output first, then its continuous parameters.
    const auto* patchBlock = subMenu(*general, "Patch");
    ASSERT_NE(patchBlock, nullptr);
    const auto& kind = metapatch_sections[0].modules[0];
    const auto list = items(*patchBlock);
    // The count includes the output at position 0, so parameters begin at position 1.
    ASSERT_EQ(list.size(), size_t(kind.modulatable_count));
    EXPECT_EQ(list[0].id, PPEMenuIds::destination + 0);
    EXPECT_EQ(list[0].text, juce::String(kind.outputs[0].name));
    // Parameter 1 is missing because it is not continuous. Positions and parameter indexes
    // therefore drift apart: position 2 is parameter 2, but position 1 is parameter 0.
    const int params[] = {0, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list[size_t(i + 1)].id, PPEMenuIds::destination + i + 1);
        EXPECT_EQ(list[size_t(i + 1)].text, juce::String(kind.params[params[i]].name));
    }
}

TEST(ValueMenus, DestinationSelectionTicksSectionModuleAndPosition)
{
    EmptyPatch p;
    // A destination is given as the module's id, not as a section and slot, so the id for OSC1 is
    // looked up first.
    const uint8_t osc1 = metapatch_module_ids[metapatch_section_osc][0];
    const auto menu = mappingDestinationSubMenu(osc1, 1, &p.patch);
    for (const auto& i : items(menu))
        EXPECT_EQ(i.ticked, i.text == "Oscillators") << i.text;
    const auto* oscillators = subMenu(menu, "Oscillators");
    ASSERT_NE(oscillators, nullptr);
    EXPECT_TRUE(items(*oscillators)[0].ticked);
    // The entry's text includes the module name, so its submenu is reached through the iterator
    // instead of by label.
    juce::PopupMenu::MenuItemIterator it(*oscillators);
    ASSERT_TRUE(it.next());
    const auto entries = items(*it.getItem().subMenu);
    // The id packs the module into the bits above the low eight and the position below them; here
    // position 1 of OSC1 is the one ticked.
    for (const auto& e : entries)
        EXPECT_EQ(e.ticked, e.id == PPEMenuIds::destination + (osc1 << 8) + 1);
}

TEST(ValueMenus, MappingsOfAParameterAndOfASource)
{
    EmptyPatch p;
    // The empty patch maps Control B with MOD1 as sidechain onto Patch position 3.
    const auto& patchKind = metapatch_sections[0].modules[0];
    // Mappings store a position in the modulatable list, while the query below takes a parameter
    // index. This turns position 3 into that index.
    const uint8_t target = patchKind.modulatable[3];
    for (uint8_t slot : {1, 6})
    {
        uint8_t* m = p.slot(metapatch_section_mappings, slot);
        // Slot 1 gets a controller as its source and slot 6 gets MOD1, so both appear for the
        // parameter but only slot 6 appears for MOD1.
        m[metapatch_mapping_source] = slot == 1 ? metapatch_source_ctrl3 : metapatch_source_mod1;
        m[metapatch_mapping_destination_module] = 0;
        m[metapatch_mapping_destination_param] = 3;
        m[metapatch_mapping_sidechain] = 0;
    }
    // Mapping 10 has no source but names MOD1 as sidechain: it drives nothing,
    // yet its bytes still refer to MOD1.
    uint8_t* sourceless = p.slot(metapatch_section_mappings, 9);
    sourceless[metapatch_mapping_source] = 0;
    sourceless[metapatch_mapping_destination_module] = 0;
    sourceless[metapatch_mapping_destination_param] = 3;
    sourceless[metapatch_mapping_sidechain] = metapatch_source_mod1;
    const auto toParam = mappingsToParamSubMenu({0, 0, target}, &p.patch);
    const auto list = items(toParam);
    ASSERT_EQ(list.size(), 3u); // mapping 3 of the empty patch targets it too
    EXPECT_EQ(list[0].text, "Mapping 2");
    // The id carries the slot counted from 0 and the text counts from 1: slot 1 reads "Mapping 2",
    // slot 6 reads "Mapping 7".
    EXPECT_EQ(list[0].id, PPEMenuIds::mappingToParam + 1);
    EXPECT_EQ(list[1].text, "Mapping 3");
    EXPECT_EQ(list[2].text, "Mapping 7");
    EXPECT_EQ(list[2].id, PPEMenuIds::mappingToParam + 6);
    // In this direction the description names the source that drives the mapping; in the list by
    // source it names the destination module.
    EXPECT_EQ(custom(toParam, 0)->description, juce::String(metapatch_type_value_source.choices[metapatch_source_ctrl3].name));
    // A parameter nothing targets, and one that is not continuous, give nothing.
    EXPECT_EQ(mappingsToParamSubMenu({0, 0, 1}, &p.patch).getNumItems(), 0);

    const auto fromMod1 = mappingsFromSourceSubMenu(metapatch_source_mod1, &p.patch);
    // Source and sidechain both count as a reference: mapping 7 has MOD1 as its source, 3 and 10
    // have it as sidechain. Mapping 10 is missing from the parameter's list above because it has
    // no source.
    EXPECT_EQ(texts(fromMod1), (std::vector<std::string> {"Mapping 3", "Mapping 7", "Mapping 10"}));
    EXPECT_EQ(items(fromMod1)[1].id, PPEMenuIds::mappingFromSource + 6);
    EXPECT_EQ(custom(fromMod1, 0)->description, "Patch");
    // The count is one past the last source, so no mapping matches and the menu is empty.
    EXPECT_EQ(mappingsFromSourceSubMenu(metapatch_source_count, &p.patch).getNumItems(), 0);
    // A destination module byte beyond the ids has no name.
    p.slot(metapatch_section_mappings, 6)[metapatch_mapping_destination_module] = 200;
    // Index 1 is still Mapping 7, the slot just changed. It stays in the list with an empty
    // description, so a bad module byte does not hide the mapping.
    EXPECT_TRUE(custom(mappingsFromSourceSubMenu(metapatch_source_mod1, &p.patch), 1)->description.isEmpty());
}

} // namespace
