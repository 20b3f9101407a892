/*
 * Builds the popup menus for picking values, mapping sources and mapping destinations, and answers
 * which mappings of a patch involve a parameter or a source. An item's id is a base from
 * PPEMenuIds plus an index, so the caller can turn the chosen id back into a choice, a destination
 * or a mapping slot; the patch itself is only read. The mapping functions walk the slots of the
 * mappings section and read their raw bytes. A destination is stored there as a module id and a
 * position in that module's modulatable list, not as a parameter number, so it has to be
 * translated through the module's current kind. Branches of the destination menu without items are
 * left out.
 */
#include "gui/views/PPEValueMenus.h"

#include "gui/controls/PPEPopupMenuItem.h"
#include "gui/controls/PPEText.h"

#include <memory>

namespace {

// The name is copied into the item's text before it is moved into the component. The item holds
// the component through a reference-counted pointer, so nothing here deletes it.
void addCustomItem(juce::PopupMenu& menu, int id, juce::String name, juce::String shortName, juce::String description,
                   int accent, bool ticked, std::unique_ptr<juce::PopupMenu> subMenu = nullptr)
{
    juce::PopupMenu::Item item;
    item.itemID = id;
    item.isTicked = ticked;
    item.text = name;
    item.customComponent =
        new PPEPopupMenuItem(std::move(name), std::move(shortName), std::move(description), accent);
    item.subMenu = std::move(subMenu);
    menu.addItem(std::move(item));
}

// The destination menu and mappingsToParamSubMenu share this test, so they agree on which
// parameters can be a mapping's target.
bool continuousType(const metapatch_type_t* type)
{
    return type != nullptr && type->kind == metapatch_type_kind_continuous && type->continuous != 0;
}

// Ids come from patch bytes and may lie beyond the list; those give an empty string instead of a
// read past the end.
juce::String moduleListName(unsigned moduleId)
{
    const auto& list = metapatch_type_module_list;
    return moduleId < list.choice_count ? ppeText(list.choices[moduleId].name) : juce::String();
}

juce::String sourceName(unsigned source)
{
    const auto& sources = metapatch_type_value_source;
    return source < sources.choice_count ? ppeText(sources.choices[source].name) : juce::String();
}

} // namespace

bool ppeMenuHasItems(const juce::PopupMenu& menu)
{
    // The iterator stays on the top level, so a submenu entry counts as an item whatever it
    // contains.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            return true;
    return false;
}

void valueChoiceMenuItem(juce::PopupMenu& menu, const metapatch_choice_t& choice, const metapatch_type_t& type,
                         int selected, const metapatch_t* patch, const char* overrideText)
{
    juce::String text = ppeText(choice.name), description = ppeText(choice.description);
    if (type.describe != nullptr)
    {
        // Set up so that a callback which changes nothing leaves the choice visible with its
        // catalogue texts.
        metapatch_value_description_t d {};
        d.useDefault = 1;
        d.visible = 1;
        type.describe(&d, choice.index, &type, patch);
        // Returns before the override text is looked at, so a hidden choice stays out of the menu
        // even when the caller gave it a text.
        if (d.visible == 0)
            return;
        if (d.useDefault == 0)
        {
            // The callback may have filled the buffers to the last byte, and fromUTF8 reads up to
            // a zero. An empty name or detail keeps the catalogue's text.
            d.name[sizeof d.name - 1] = 0;
            d.detail[sizeof d.detail - 1] = 0;
            if (d.name[0] != 0)
                text = juce::String::fromUTF8(d.name);
            if (d.detail[0] != 0)
                description = juce::String::fromUTF8(d.detail);
        }
    }
    // Only colour choices with an index from 0 to 8 show a swatch, and the index doubles as the
    // accent number.
    const int accent = type.role == metapatch_role_color && choice.index <= 8 ? choice.index : PPEPopupMenuItem::noSwatch;
    // An override replaces the name and also drops the short name and description, which would
    // describe the original text.
    const bool useOverride = overrideText != nullptr;
    addCustomItem(menu, PPEMenuIds::choice + choice.index, useOverride ? ppeText(overrideText) : text,
                  useOverride ? juce::String() : ppeText(choice.short_name), useOverride ? juce::String() : description,
                  accent, selected == int(choice.index));
}

juce::PopupMenu valueChoiceSubMenu(const metapatch_type_t& type, int selected, const metapatch_t* patch,
                                   const char* firstText)
{
    juce::PopupMenu menu;
    if (type.choices == nullptr)
        return menu;
    // First pass: choices outside any group go straight into the menu. A group number at or above
    // group_count means ungrouped, so a type without groups lists its choices flat. firstText can
    // only apply to choice 0, and only if that choice is ungrouped.
    for (uint64_t i = 0; i < type.choice_count; ++i)
    {
        const auto& choice = type.choices[i];
        if (choice.group < type.group_count)
            continue;
        // JUCE adds no separator to an empty menu or directly after another one, so flags on
        // neighbouring hidden choices do not pile up.
        if (choice.separator_flag != 0)
            menu.addSeparator();
        valueChoiceMenuItem(menu, choice, type, selected, patch, i == 0 ? firstText : nullptr);
    }
    // Second pass: each group that has members becomes a submenu below the ungrouped choices, in
    // the order of its member list.
    for (uint64_t g = 0; g < type.group_count; ++g)
    {
        const auto& group = type.groups[g];
        if (group.member_count == 0)
            continue;
        auto sub = std::make_unique<juce::PopupMenu>();
        for (uint64_t m = 0; m < group.member_count && m < 128; ++m)
        {
            const uint8_t index = group.members[m];
            if (index >= type.choice_count)
                continue;
            const auto& choice = type.choices[index];
            if (choice.separator_flag != 0)
                sub->addSeparator();
            valueChoiceMenuItem(*sub, choice, type, selected, patch, nullptr);
        }
        // The range of selected is tested before it is used as an index, so a negative or too
        // large selection simply ticks no group.
        const bool ticked = selected >= 0 && uint64_t(selected) < type.choice_count && type.choices[selected].group == g;
        addCustomItem(menu, PPEMenuIds::submenuOnly, ppeText(group.name), {}, ppeText(group.description),
                      PPEPopupMenuItem::noSwatch, ticked, std::move(sub));
    }
    return menu;
}

juce::PopupMenu mappingSourceSubMenu(const metapatch_t* patch)
{
    juce::PopupMenu menu;
    // Filters the finished value menu instead of building its own, so texts, hidden choices and
    // groups match the ordinary source menu.
    const auto sources = valueChoiceSubMenu(metapatch_type_value_source, 255, patch, nullptr);
    bool leading = true; // no separator before the first item left
    for (juce::PopupMenu::MenuItemIterator it(sources); it.next();)
    {
        const auto& item = it.getItem();
        // Removing the "none" item can leave a separator at the top, so separators are dropped
        // until the first real item has been copied. Later ones stay.
        if (item.itemID == PPEMenuIds::choice + metapatch_source_none || (leading && item.isSeparator))
            continue;
        leading = false;
        // Adds a copy, which brings its own submenu and shares the custom component, so it
        // outlives the local menu.
        menu.addItem(item);
    }
    return menu;
}

juce::PopupMenu mappingDestinationSubMenu(uint8_t selectedModule, uint8_t selectedPosition, const metapatch_t* patch)
{
    juce::PopupMenu menu;
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
    {
        const auto& section = metapatch_sections[s];
        juce::PopupMenu sectionMenu;
        for (uint8_t slot = 0; slot < section.slot_count; ++slot)
        {
            const uint8_t* bytes = metapatch_slot_bytes(patch->body, s, slot);
            const uint8_t kindNumber = metapatch_kind_number(patch->body, s, slot);
            // The kind number is checked before it indexes the section's modules.
            if (kindNumber >= section.kind_count)
                continue;
            const auto& kind = section.modules[kindNumber];
            if (section.typed != 0 && kind.param_count == 1)
                continue;
            // A mapping without a source is not in use, so its own parameters are not offered as
            // destinations.
            if (s == metapatch_section_mappings && bytes[metapatch_mapping_source] == 0)
                continue;
            const uint8_t moduleId = metapatch_module_ids[s][slot];
            auto moduleMenu = std::make_unique<juce::PopupMenu>();
            for (uint64_t p = 0; p < kind.modulatable_count && p < 256; ++p)
            {
                const uint8_t entry = kind.modulatable[p];
                // Packs the module id above the low byte and the list position into it: module 5,
                // position 3 adds 5 * 256 + 3 = 1283 to the base. The loop's limit of 256 keeps
                // positions from spilling into the module id. Skipped entries do not renumber
                // later ones, because p is the position in the full list.
                const int id = PPEMenuIds::destination + (moduleId << 8) + int(p);
                const bool ticked = p == selectedPosition && moduleId == selectedModule;
                // One list holds both kinds of target: values below metapatch_output_base are
                // parameter numbers, and the rest are outputs counted from that base, so base + 2
                // is outputs[2]. Entries beyond either table are skipped.
                if (entry < metapatch_output_base)
                {
                    if (entry >= kind.param_count || !continuousType(kind.params[entry].type))
                        continue;
                    const auto& param = kind.params[entry];
                    addCustomItem(*moduleMenu, id, ppeText(param.name), ppeText(param.short_name),
                                  ppeText(param.description), PPEPopupMenuItem::noSwatch, ticked);
                }
                else if (entry - metapatch_output_base < int(kind.output_count))
                {
                    const auto& output = kind.outputs[entry - metapatch_output_base];
                    addCustomItem(*moduleMenu, id, ppeText(output.name), ppeText(output.short_name),
                                  ppeText(output.description), PPEPopupMenuItem::noSwatch, ticked);
                }
            }
            if (!ppeMenuHasItems(*moduleMenu))
                continue;
            juce::String text = moduleListName(moduleId);
            if (section.typed != 0)
                text << " (" << ppeText(kind.name) << ")";
            // Ticked by module id alone, as the section entry is by section, so the ticks lead
            // down to the selected destination.
            addCustomItem(sectionMenu, PPEMenuIds::submenuOnly, text, {}, {}, PPEPopupMenuItem::noSwatch,
                          moduleId == selectedModule, std::move(moduleMenu));
        }
        if (!ppeMenuHasItems(sectionMenu))
            continue;
        // The id is range-checked before the table lookup; an id outside the table ticks no
        // section.
        const bool ticked = selectedModule < metapatch_module_id_count
                            && metapatch_module_coords_of_id[selectedModule].section == s;
        addCustomItem(menu, PPEMenuIds::submenuOnly, ppeText(section.name), {}, {}, PPEPopupMenuItem::noSwatch,
                      ticked, std::make_unique<juce::PopupMenu>(std::move(sectionMenu)));
    }
    return menu;
}

namespace {

// Whether a mapping (its bytes) is in use and drives parameter `parameter`
// of the slot whose module id is `moduleId` and whose kind is `kind`.
bool mappingTargets(const uint8_t* mapping, uint8_t moduleId, const metapatch_module_t& kind, uint8_t parameter)
{
    // The position is compared with modulatable_count before it indexes the list. With a list of
    // {2, 5, 7}, position 1 means parameter 5, so a mapping with that position matches only when 5
    // is asked for.
    const uint8_t position = mapping[metapatch_mapping_destination_param];
    return mapping[metapatch_mapping_source] != 0 && mapping[metapatch_mapping_destination_module] == moduleId
           && position < kind.modulatable_count && kind.modulatable[position] == parameter;
}

// Whether a mapping (its bytes) is in use and has the source as source or
// sidechain.
bool mappingUsesSource(const uint8_t* mapping, uint8_t source)
{
    return mapping[metapatch_mapping_source] != 0
           && (mapping[metapatch_mapping_source] == source || mapping[metapatch_mapping_sidechain] == source);
}

} // namespace

bool ppeParamIsMapped(metapatch_param_coords_t param, const metapatch_t* patch)
{
    // Must come before the lookups below, which index tables by section and slot.
    if (!metapatch_slot_in_range(param.section, param.slot))
        return false;
    const auto* kind = metapatch_module_of_slot(patch->body, param.section, param.slot);
    if (kind == nullptr)
        return false;
    const uint8_t moduleId = metapatch_module_ids[param.section][param.slot];
    // The amount plays no part: a mapping counts here even if its amount byte is 64, which
    // ppeSourceDestinations leaves out.
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
        if (mappingTargets(metapatch_slot_bytes(patch->body, metapatch_section_mappings, slot), moduleId, *kind,
                           param.parameter))
            return true;
    return false;
}

bool ppeSourceIsMapped(uint8_t source, const metapatch_t* patch)
{
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
        if (mappingUsesSource(metapatch_slot_bytes(patch->body, metapatch_section_mappings, slot), source))
            return true;
    return false;
}

juce::String ppeSourceDestinations(uint8_t source, const metapatch_t* patch)
{
    juce::StringArray names;
    if (patch == nullptr)
        return {};
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
    {
        const uint8_t* m = metapatch_slot_bytes(patch->body, metapatch_section_mappings, slot);
        // Only the main source counts here, not the sidechain as in ppeSourceIsMapped.
        if (m[metapatch_mapping_source] != source || m[metapatch_mapping_amount] == 64)
            continue;
        const uint8_t moduleId = m[metapatch_mapping_destination_module];
        // The stored id is checked before the coordinate table is read, and the position below
        // before the modulatable list is.
        if (moduleId >= metapatch_module_id_count)
            continue;
        const metapatch_module_coords_t c = metapatch_module_coords_of_id[moduleId];
        const metapatch_module_t* kind = metapatch_module_of_slot(patch->body, c.section, c.slot);
        const uint8_t position = m[metapatch_mapping_destination_param];
        if (kind == nullptr || position >= kind->modulatable_count)
            continue;
        const uint8_t parameter = kind->modulatable[position];
        juce::String what;
        if (parameter < kind->param_count)
            what = ppeText(kind->params[parameter].name);
        else if (parameter >= metapatch_output_base && uint64_t(parameter - metapatch_output_base) < kind->output_count)
            what = ppeText(kind->outputs[parameter - metapatch_output_base].name);
        // Several mappings from the source to one destination are named once.
        names.addIfNotAlreadyThere(moduleListName(moduleId) + " " + what);
    }
    return names.joinIntoString(", ");
}

bool ppeMorphMovesTheSound(const metapatch_t* patch)
{
    if (patch == nullptr)
        return false;
    const uint8_t* main = metapatch_slot_bytes(patch->body, metapatch_section_general, metapatch_block_macros);
    const uint8_t* alternate = metapatch_slot_bytes(patch->body, metapatch_section_general, metapatch_block_macros2);
    // A macro counts only if its two values differ and some mapping in use has it as source or
    // sidechain. For k = 11 this compares main[12] with alternate[11].
    for (int k = 0; k < 14; ++k)
        // The Morph byte sits between the eleventh and the twelfth macro.
        if (main[k < 11 ? k : k + 1] != alternate[k] && ppeSourceIsMapped(uint8_t(metapatch_source_macro1 + k), patch))
            return true;
    return false;
}

juce::PopupMenu mappingsToParamSubMenu(metapatch_param_coords_t param, const metapatch_t* patch)
{
    juce::PopupMenu menu;
    const auto* kind = metapatch_module_of_slot(patch->body, param.section, param.slot);
    // A parameter that cannot be mapped gives an empty menu, which ppeMenuHasItems reports as
    // having no items.
    if (kind == nullptr || param.parameter >= kind->param_count || !continuousType(kind->params[param.parameter].type))
        return menu;
    const uint8_t moduleId = metapatch_module_ids[param.section][param.slot];
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
    {
        const uint8_t* m = metapatch_slot_bytes(patch->body, metapatch_section_mappings, slot);
        if (!mappingTargets(m, moduleId, *kind, param.parameter))
            continue;
        // The id carries the slot counted from zero while the text counts from one: slot 4 reads
        // "Mapping 5". The mapping's source goes in as the description.
        addCustomItem(menu, PPEMenuIds::mappingToParam + slot, "Mapping " + juce::String(slot + 1), {},
                      sourceName(m[metapatch_mapping_source]), PPEPopupMenuItem::noSwatch, false);
    }
    return menu;
}

juce::PopupMenu mappingsFromSourceSubMenu(uint8_t source, const metapatch_t* patch)
{
    juce::PopupMenu menu;
    // Stops an invalid source from matching mappings that happen to hold the same byte.
    if (source >= metapatch_source_count)
        return menu;
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
    {
        const uint8_t* m = metapatch_slot_bytes(patch->body, metapatch_section_mappings, slot);
        // The sidechain counts even in a mapping without a source: the menu
        // shows every mapping whose bytes name the source.
        if (m[metapatch_mapping_source] != source && m[metapatch_mapping_sidechain] != source)
            continue;
        // The counterpart of mappingsToParamSubMenu: the same numbering, but the description names
        // the destination module, and is empty if the stored id is out of range.
        addCustomItem(menu, PPEMenuIds::mappingFromSource + slot, "Mapping " + juce::String(slot + 1), {},
                      moduleListName(m[metapatch_mapping_destination_module]), PPEPopupMenuItem::noSwatch, false);
    }
    return menu;
}
