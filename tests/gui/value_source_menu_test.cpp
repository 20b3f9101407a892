// The value-source menu of the status bar's controller meters and the MIDI
// assignment submenus, on a real processor: the menus as built, their results
// applied through the result handler and the items' own actions, one undo
// step each, and nothing happening once the editor is gone.
#include "editor_test_support.h"
#include "widget_test_support.h"

#include "gui/controls/PPEParamKnob.h"
#include "gui/controls/PPEParamSelector.h"
#include "gui/views/PPEValueMenus.h"
#include "patch/edit.h"

#include <cstring>
#include <vector>

using namespace widget_test;

namespace
{

// One row per controller meter. title and name hold equal text here but are checked against
// different things: title finds the meter on the status bar, name is the text expected in its menu
// header.
struct MeterRow
{
    const char* title;
    // The byte stored in a mapping's source or sidechain field, so it can be passed straight to
    // mappingUses().
    uint8_t source;
    const char* name;
};

// The sources here are 1 to 5 and 7, the same set that OnlyTheSixControllerSourcesHaveAMidiPart
// expects to have a MIDI part. A change to one list needs the same change in the other.
const MeterRow meterRows[] = {
    {"Pitch-bend", 7, "Pitch-bend"}, {"Expression/VelEnv", 1, "Expression/VelEnv"},
    {"Control A", 2, "Control A"},   {"Control B", 3, "Control B"},
    {"Control C", 4, "Control C"},   {"Control D", 5, "Control D"},
};

// The item with a text on one level of a menu (a copy: it carries the action).
juce::PopupMenu::Item itemNamed(const juce::PopupMenu& menu, const juce::String& text)
{
    // The iterator stays on the given level and does not enter submenus. If two items share a
    // text, the first one is returned.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem();
    // The failure is recorded but does not stop the test. The empty item returned has no submenu
    // and no action, which is why callers assert on those before using them.
    ADD_FAILURE() << "no item " << text;
    return juce::PopupMenu::Item();
}

// The action of the item reached through the submenu texts of a path.
std::function<void()> actionAt(const juce::PopupMenu& menu, std::initializer_list<const char*> path)
{
    const juce::PopupMenu* level = &menu;
    // Owns the item reached so far. Copying an item also copies its submenu, and level points into
    // that copy, so found has to live outside the loop. The next item is looked up completely
    // before the assignment replaces the submenu that was searched.
    juce::PopupMenu::Item found;
    for (const char* text : path)
    {
        // Reached when a path goes on below an item without a submenu, or below a text that was
        // not found. The empty function makes the caller's null check fail instead of
        // dereferencing null.
        if (level == nullptr)
            return {};
        found = itemNamed(*level, text);
        level = found.subMenu.get();
    }
    // For {"1. CC 75", "CC 74"} the first pass enters the submenu of "1. CC 75", the second finds
    // "CC 74" in it, and that item's action is returned.
    return found.action;
}

// Takes a copy, because edits and undo change the processor's patch in place and a reference would
// compare equal to itself. Only the body bytes are covered, not other fields of the patch.
std::vector<uint8_t> bodyOf(const metapatch_t& patch)
{
    return std::vector<uint8_t>(patch.body, patch.body + metapatch_body_size);
}

// A source counts as used in either role, as the main source or as the sidechain of a mapping. The
// tests derive from this whether "Go to..." is expected in a menu.
bool mappingUses(const metapatch_t& patch, uint8_t source)
{
    for (uint8_t slot = 0; slot < metapatch_max_slots; ++slot)
    {
        const auto* m = metapatch_slot_bytes(patch.body, metapatch_section_mappings, slot);
        if (m[metapatch_mapping_source] == source || m[metapatch_mapping_sidechain] == source)
            return true;
    }
    return false;
}

// The capture is constructed after the EditorFixture base and destroyed before it, so menus are
// intercepted for the whole test body and the presenter is cleared before the base is torn down.
struct ValueSourceMenuTest : EditorFixture
{
    MenuCapture capture;

    // Looks at direct children of the status bar only. It throws because GoogleTest's ASSERT
    // macros need a function returning void; the exception ends the test as a failure.
    PPEValueMeterComponent& meter(const juce::String& title)
    {
        for (auto* child : editor->getStatusBar().getChildren())
            if (auto* m = dynamic_cast<PPEValueMeterComponent*>(child); m != nullptr && m->statusTitle == title)
                return *m;
        throw std::runtime_error("no meter");
    }

    // Right-clicks a meter and returns the menu it showed.
    const juce::PopupMenu& rightClick(const juce::String& title)
    {
        // A press alone is enough, with no release: the menu has to be presented during mouseDown
        // for the check below to find it.
        Mouse{meter(title)}.press({5, 5}, right);
        if (capture.shown.empty())
            throw std::runtime_error("no menu shown");
        // The reference points into the capture's vector, which may reallocate when another menu
        // is shown. Finish with one menu, or copy what is needed from it, before the next right
        // click.
        return capture.last();
    }

    // Writes the patch directly instead of going through submitEdit(), so this preparation is not
    // itself an undo step. Call it before taking the body and undo position that a test compares
    // with.
    void useEmptyPatch() { metapatch_init_empty(&processor->state.currentPatch); }
    int64_t undoPosition() const { return processor->undoRing.position; }
    // Asks the editor to fill in the command's flags and tests the disabled bit. The flags start
    // at zero, so a command the editor leaves untouched would count as active.
    bool commandActive(juce::CommandID id)
    {
        juce::ApplicationCommandInfo info(id);
        editor->getCommandInfo(id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }
};

} // namespace

TEST(ControllerAssignmentName, NamesControllersAftertouchAndNone)
{
    // The rows sit on the borders of the encoding: 127 is the last byte named as a controller, 128
    // is aftertouch, and 129 and the larger values tried all read as none.
    const struct
    {
        uint8_t byte;
        const char* name;
    } rows[] = {{0, "CC 0"},       {1, "CC 1"},   {74, "CC 74"}, {119, "CC 119"}, {127, "CC 127"},
                {128, "Aftertouch"}, {129, "None"}, {200, "None"}, {255, "None"}};
    for (const auto& row : rows)
        EXPECT_EQ(controllerAssignmentName(row.byte), row.name) << int(row.byte);
}

TEST_F(ValueSourceMenuTest, OnlyTheSixControllerSourcesHaveAMidiPart)
{
    // Covers each value a source byte can hold, so a source wrongly accepted outside the six is
    // caught too.
    for (int source = 0; source < 256; ++source)
    {
        const bool assignable = (source >= 1 && source <= 5) || source == 7;
        juce::PopupMenu menu;
        // An item placed in the menu beforehand shows that a refused source leaves the menu as it
        // was: the count must still be 1.
        menu.addItem(1, "Reset");
        EXPECT_EQ(editor->addMidiMappingMenu(menu, uint8_t(source), true, "MIDI Mapping for %N"), assignable)
            << source;
        if (!assignable)
        {
            EXPECT_EQ(menu.getNumItems(), 1) << source;
        }
    }
}

TEST_F(ValueSourceMenuTest, MidiPartsShowTheDefaultAssignments)
{
    const struct
    {
        uint8_t source;
        // The header text. %N is replaced by the source's name, so "For %N:" with source 4 gives
        // "For Control C:", and an empty format gives the name alone.
        const char* format;
        std::vector<std::string> texts;
    } rows[] = {
        {7, "", {"Pitch-bend", "Global range (2st)", "MPE range (48st)"}},
        {1, "MIDI Mapping for %N", {"MIDI Mapping for Expression/VelEnv", "1. CC 2", "2. CC 11", "3. None", "MPE Pressure"}},
        {2, "", {"Control A", "1. CC 1", "2. None"}},
        {3, "", {"Control B", "1. CC 75", "2. CC 74", "MPE Slide"}},
        {4, "For %N:", {"For Control C:", "1. CC 76", "2. Aftertouch"}},
        {5, "", {"Control D", "1. CC 12", "2. CC 84"}},
    };
    for (const auto& row : rows)
    {
        juce::PopupMenu menu;
        ASSERT_TRUE(editor->addMidiMappingMenu(menu, row.source, true, row.format));
        EXPECT_EQ(texts(menu), row.texts) << int(row.source);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            // These two entries are fixed assignments: shown ticked to say they apply, but
            // disabled because there is nothing to choose. The other entries, apart from the
            // header, must be enabled and open a submenu.
            if (item.text == "MPE Pressure" || item.text == "MPE Slide")
            {
                EXPECT_FALSE(item.isEnabled);
                EXPECT_TRUE(item.isTicked);
            }
            else if (!item.isSectionHeader)
            {
                EXPECT_TRUE(item.isEnabled && item.subMenu != nullptr) << item.text;
            }
        }
        juce::PopupMenu bare;
        editor->addMidiMappingMenu(bare, row.source, false, row.format);
        EXPECT_EQ(bare.getNumItems(), menu.getNumItems() - 1); // no header
    }

    // The toolbar's MIDI mappings menu carries the six parts in its order.
    const auto mappings = editor->buildMappingsMenu();
    // Collecting just the section headers checks which parts are present and their order without
    // repeating the entries tested above.
    std::vector<std::string> headers;
    for (juce::PopupMenu::MenuItemIterator it(mappings); it.next();)
        if (it.getItem().isSectionHeader)
            headers.push_back(it.getItem().text.toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"Pitch-bend", "Expression/VelEnv", "Control A", "Control B",
                                                 "Control C", "Control D"}));
}

TEST_F(ValueSourceMenuTest, ControllerSubmenuOffersNoneAftertouchAndEveryController)
{
    const struct
    {
        uint8_t byte;
        // Index 0 is None, 1 is Aftertouch and controller n is at n + 2, so byte 74 ticks item 76
        // and byte 119 ticks item 121, the last of 122. Bytes 120 to 127 are controllers without
        // an item, so nothing is ticked for them.
        int tickedIndex; // -1: none
    } rows[] = {{0, 2}, {74, 76}, {119, 121}, {120, -1}, {127, -1}, {128, 1}, {129, 0}, {200, 0}, {255, 0}};
    for (const auto& row : rows)
    {
        uint8_t byte = row.byte;
        const auto menu = editor->mappingSubmenuForCC(byte);
        const auto list = items(menu);
        ASSERT_EQ(list.size(), 122u);
        EXPECT_EQ(list[0].text, "None");
        EXPECT_EQ(list[1].text, "Aftertouch");
        for (int n = 0; n <= 119; ++n)
            EXPECT_EQ(list[size_t(n + 2)].text, juce::String::formatted("CC %d", n));
        // Checks every item and not just the expected one, so a second tick would fail as well.
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].ticked, int(i) == row.tickedIndex) << int(row.byte) << " item " << i;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            EXPECT_TRUE(it.getItem().isEnabled && it.getItem().action != nullptr);
    }
}

TEST_F(ValueSourceMenuTest, BendRangeSubmenuOffersOneToNinetySixSemitones)
{
    // 1 and 96 are the ends of the list. 0, 97 and 255 lie outside it and must leave all items
    // unticked rather than being clamped to the nearest one.
    for (uint8_t range : {uint8_t(1), uint8_t(2), uint8_t(48), uint8_t(96), uint8_t(0), uint8_t(97), uint8_t(255)})
    {
        const auto menu = editor->mappingSubmenuForBendRange(range);
        const auto list = items(menu);
        ASSERT_EQ(list.size(), 96u);
        for (int st = 1; st <= 96; ++st)
        {
            // The list starts at 1 semitone, so the item for st is at index st - 1: "48 st" is
            // item 47.
            EXPECT_EQ(list[size_t(st - 1)].text, juce::String::formatted("%d st", st));
            EXPECT_EQ(list[size_t(st - 1)].ticked, st == range) << int(range) << " " << st;
        }
    }
}

TEST_F(ValueSourceMenuTest, AssignmentItemsStoreTheirByteAsOneUndoStepEach)
{
    auto& m = processor->state.midiMapping;
    const struct
    {
        const char* meter;
        std::initializer_list<const char*> path;
        // Points into the live processor state, so the same pointer shows the value before the
        // action, after it and after the undo. Control A to D are ctrlCC[0] to ctrlCC[3], and the
        // second index is the numbered entry less one.
        uint8_t* byte;
        uint8_t before, after;
    } rows[] = {
        {"Control B", {"1. CC 75", "CC 74"}, &m.ctrlCC[1][0], 75, 74},
        {"Control A", {"2. None", "Aftertouch"}, &m.ctrlCC[0][1], 129, 128},
        {"Control C", {"2. Aftertouch", "None"}, &m.ctrlCC[2][1], 128, 129},
        {"Control D", {"2. CC 84", "CC 0"}, &m.ctrlCC[3][1], 84, 0},
        {"Expression/VelEnv", {"3. None", "CC 119"}, &m.exprCC[2], 129, 119},
        {"Pitch-bend", {"Global range (2st)", "12 st"}, &m.bendRange, 2, 12},
        {"Pitch-bend", {"MPE range (48st)", "96 st"}, &m.mpeBendRange, 48, 96},
    };
    for (const auto& row : rows)
    {
        // Also confirms that the previous row was undone completely. The paths rely on it, since
        // labels contain the current value: after a bend range of 12 was left behind, "Global
        // range (2st)" would no longer be found.
        ASSERT_EQ(*row.byte, row.before) << row.meter;
        const auto& menu = rightClick(row.meter);
        const auto action = actionAt(menu, row.path);
        ASSERT_TRUE(action != nullptr) << row.meter;
        const auto position = undoPosition();
        const auto patch = bodyOf(processor->state.currentPatch);
        action();
        EXPECT_EQ(*row.byte, row.after) << row.meter;
        EXPECT_EQ(undoPosition(), position + 1) << row.meter;
        // Assignments live in the processor state beside the patch, so the patch body must stay
        // the same although an undo step was added.
        EXPECT_EQ(bodyOf(processor->state.currentPatch), patch);
        EXPECT_TRUE(editor->toolbarButton("Undo")->isEnabled());
        EXPECT_TRUE(commandActive(PelkoProcessorEditor::undoCommand));
        // The menu's own result for an item with an action changes nothing more.
        capture.answer(-1);
        EXPECT_EQ(undoPosition(), position + 1);
        // Returns to the defaults for the next row, which reads its own starting position again.
        processor->undo();
        EXPECT_EQ(*row.byte, row.before) << row.meter;
    }
}

TEST_F(ValueSourceMenuTest, SubmenusTickTheCurrentAssignmentAndLabelIt)
{
    processor->state.midiMapping.ctrlCC[1][0] = 200; // from an old state: reads as none
    processor->state.midiMapping.mpeBendRange = 48;
    const auto& controlB = rightClick("Control B");
    // The label and the tick come from the same byte, so the label must also read "1. None" for
    // 200, not just the tick inside the submenu.
    const auto none = itemNamed(controlB, "1. None");
    ASSERT_TRUE(none.subMenu != nullptr);
    EXPECT_TRUE(itemNamed(*none.subMenu, "None").isTicked);
    const auto& bend = rightClick("Pitch-bend");
    const auto mpe = itemNamed(bend, "MPE range (48st)");
    ASSERT_TRUE(mpe.subMenu != nullptr);
    EXPECT_TRUE(itemNamed(*mpe.subMenu, "48 st").isTicked);
    // 2 is the default of the global bend range. A submenu that ticked the global value instead of
    // the MPE one would fail here.
    EXPECT_FALSE(itemNamed(*mpe.subMenu, "2 st").isTicked);
}

TEST_F(ValueSourceMenuTest, MeterMenusOnTheStartupAndTheEmptyPatch)
{
    // The start-up patch has to come first, because useEmptyPatch() replaces it and nothing
    // restores it within the test.
    for (bool empty : {false, true})
    {
        if (empty)
            useEmptyPatch();
        const auto& patch = processor->state.currentPatch;
        for (const auto& row : meterRows)
        {
            const auto& menu = rightClick(row.title);
            std::vector<std::string> expected{"Add mapping to..."};
            if (mappingUses(patch, row.source))
                expected.push_back("Go to...");
            expected.push_back(std::string("MIDI Mapping for ") + row.name);
            const auto shown = texts(menu);
            // Has to stop the test when the menu is too short, since the range built next would
            // run past the end of shown. Only the leading entries are compared; the assignment
            // lines after the header have their own test.
            ASSERT_GE(shown.size(), expected.size()) << row.title;
            EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + long(expected.size())), expected)
                << row.title << (empty ? " (empty patch)" : " (start-up patch)");
            // The destinations are the patch's, as the knobs and module menus offer them.
            const auto add = itemNamed(menu, "Add mapping to...");
            ASSERT_TRUE(add.subMenu != nullptr);
            EXPECT_EQ(texts(*add.subMenu), texts(mappingDestinationSubMenu(255, 255, &patch)));
        }
    }
}

TEST_F(ValueSourceMenuTest, OtherSourcesOfferOnlyTheirMappings)
{
    useEmptyPatch();
    // Slot 20 is given a source so that "Go to..." can appear for a source without a MIDI part.
    // Which of the listed sources that concerns is worked out by mappingUses().
    auto* used = metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_mappings, 20);
    used[metapatch_mapping_source] = metapatch_source_random;
    for (uint8_t source : {uint8_t(6), uint8_t(8), uint8_t(11), uint8_t(14), uint8_t(30), uint8_t(46)})
    {
        // Calls the editor's handler directly, as meterRows has no meter for these sources. The
        // comparison below is of the whole menu, so any MIDI part would show up as extra entries.
        editor->onRightClickFromObjectRepresentingValueSource(source);
        const auto shown = texts(capture.last());
        std::vector<std::string> expected{"Add mapping to..."};
        if (mappingUses(processor->state.currentPatch, source))
            expected.push_back("Go to...");
        EXPECT_EQ(shown, expected) << int(source);
    }
    // Source 0 is no source: nothing to map from and no MIDI part.
    editor->onRightClickFromObjectRepresentingValueSource(0);
    EXPECT_EQ(capture.last().getNumItems(), 0);
}

TEST_F(ValueSourceMenuTest, ChoosingADestinationAddsOneMappingAsOneUndoStep)
{
    for (bool empty : {false, true})
    {
        if (empty)
            useEmptyPatch();
        // Remembered before the menu is answered, because the same search gives a different slot
        // once the mapping has been added.
        const int slot = ppeFreeMappingSlot(&processor->state.currentPatch);
        ASSERT_LT(slot, 32);
        const auto& menu = rightClick("Control B");
        // The first destination the menu offers: a section, a module, a parameter.
        const auto add = itemNamed(menu, "Add mapping to...");
        ASSERT_TRUE(add.subMenu != nullptr);
        // The iterators and the pointers taken from them refer to menus owned by add, so add must
        // stay in scope until the id has been read.
        juce::PopupMenu::MenuItemIterator sections(*add.subMenu);
        ASSERT_TRUE(sections.next());
        const auto* modules = sections.getItem().subMenu.get();
        ASSERT_TRUE(modules != nullptr);
        juce::PopupMenu::MenuItemIterator moduleIt(*modules);
        ASSERT_TRUE(moduleIt.next());
        const auto* params = moduleIt.getItem().subMenu.get();
        ASSERT_TRUE(params != nullptr);
        juce::PopupMenu::MenuItemIterator paramIt(*params);
        ASSERT_TRUE(paramIt.next());
        // The id carries a destination flag, the module in bits 8 to 15 and the parameter in the
        // low byte. PPEMenuIds::destination | (8 << 8) | 0 therefore means module 8, parameter 0.
        const int id = paramIt.getItem().itemID;
        ASSERT_NE(id & PPEMenuIds::destination, 0);

        const auto before = bodyOf(processor->state.currentPatch);
        const auto position = undoPosition();
        capture.answer(id);
        const auto* m = metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_mappings,
                                             uint8_t(slot));
        // The first three bytes are the source (3 for Control B), the module and the parameter
        // from the id. The other eight are the values a newly added mapping starts with.
        const uint8_t expected[metapatch_mapping_size] = {3, uint8_t((id >> 8) & 0xff), uint8_t(id & 0xff), 127, 0, 127,
                                                          64, 0, 127, 0, 64};
        EXPECT_EQ(std::vector<uint8_t>(m, m + metapatch_mapping_size),
                  std::vector<uint8_t>(expected, expected + metapatch_mapping_size));
        EXPECT_EQ(undoPosition(), position + 1);
        EXPECT_NE(pending()[size_t(metapatch_change_areas[metapatch_section_mappings][slot])], ' ');
        // Only that mapping changed, and one undo removes it again.
        auto after = bodyOf(processor->state.currentPatch);
        // A mapping takes 11 bytes, so slot 2 starts 22 bytes into the mappings section. Putting
        // the old 11 bytes back into the copy makes it equal to before only if nothing else in the
        // body changed.
        const size_t offset = metapatch_section_offsets[metapatch_section_mappings] + size_t(slot) * 11;
        std::memcpy(after.data() + offset, before.data() + offset, 11);
        EXPECT_EQ(after, before);
        processor->undo();
        EXPECT_EQ(bodyOf(processor->state.currentPatch), before);
    }
}

TEST_F(ValueSourceMenuTest, WithEveryMappingInUseNothingCanBeAdded)
{
    useEmptyPatch();
    // Byte 0 of a mapping is its source, and giving every slot one leaves none free. The source is
    // not Control C, so "Go to..." is missing as well and the MIDI header moves to the top.
    for (uint8_t slot = 0; slot < metapatch_max_slots; ++slot)
        metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_mappings, slot)[0] =
            metapatch_source_random;
    const auto& menu = rightClick("Control C");
    EXPECT_EQ(texts(menu)[0], "MIDI Mapping for Control C");
    const auto before = bodyOf(processor->state.currentPatch);
    const auto position = undoPosition();
    // The menu did not offer this id. Answering with it shows that the result handler itself
    // refuses when no slot is free, without adding an empty undo step.
    capture.answer(PPEMenuIds::destination | (8 << 8) | 0);
    EXPECT_EQ(bodyOf(processor->state.currentPatch), before);
    EXPECT_EQ(undoPosition(), position);
}

TEST_F(ValueSourceMenuTest, AMappingMadeWhileTheMenuWasOpenIsNotOverwritten)
{
    useEmptyPatch();
    const int slot = ppeFreeMappingSlot(&processor->state.currentPatch);
    rightClick("Control A");
    // Meanwhile (a MIDI program change, say) the free slot got a mapping.
    editor->submitEdit(setEdit(metapatch_section_mappings, uint8_t(slot), metapatch_mapping_source,
                               metapatch_source_random));
    // The search must now give a later slot, otherwise the edit above did not occupy the first one
    // and the test would prove nothing.
    const int next = ppeFreeMappingSlot(&processor->state.currentPatch);
    ASSERT_GT(next, slot);
    // The free slot has to be looked up when the answer arrives. A slot chosen while the menu was
    // being built would be the one just taken, and its mapping would be lost.
    capture.answer(PPEMenuIds::destination | (8 << 8) | 0);
    const auto* taken = metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_mappings,
                                             uint8_t(slot));
    EXPECT_EQ(taken[metapatch_mapping_source], metapatch_source_random);
    const auto* added = metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_mappings,
                                             uint8_t(next));
    EXPECT_EQ(added[metapatch_mapping_source], metapatch_source_ctrl1);
    EXPECT_EQ(added[metapatch_mapping_destination_module], 8);
    EXPECT_EQ(added[metapatch_mapping_destination_param], 0);
}

TEST_F(ValueSourceMenuTest, GoToSelectsTheMappingThatUsesTheSource)
{
    useEmptyPatch();
    // Slots count from 0 and their labels from 1, so slot 17 appears as "Mapping 18" while its id
    // is mappingFromSource + 17.
    auto* mapping = metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_mappings, 17);
    mapping[metapatch_mapping_source] = metapatch_source_ctrl4;
    processor->state.inAdvancedView = 0;
    const auto& menu = rightClick("Control D");
    const auto goTo = itemNamed(menu, "Go to...");
    ASSERT_TRUE(goTo.subMenu != nullptr);
    const auto entries = items(*goTo.subMenu);
    // Calling back() on an empty vector is undefined, so the test must stop here if the submenu
    // has no entries.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().id, PPEMenuIds::mappingFromSource + 17);
    EXPECT_EQ(entries.back().text, "Mapping 18");
    EXPECT_FALSE(commandActive(PelkoProcessorEditor::copyCommand)); // the Patch block is focused at first
    const auto position = undoPosition();
    capture.answer(PPEMenuIds::mappingFromSource + 17);
    EXPECT_EQ(processor->state.inAdvancedView, 1);
    EXPECT_TRUE(commandActive(PelkoProcessorEditor::copyCommand));
    // Going to a mapping changes the view and the focus, not the patch, so it must not become
    // something to undo.
    EXPECT_EQ(undoPosition(), position);
}

TEST_F(ValueSourceMenuTest, DismissedMenusChangeNothing)
{
    const auto before = bodyOf(processor->state.currentPatch);
    const auto position = undoPosition();
    for (const auto& row : meterRows)
    {
        rightClick(row.title);
        // 0 is what JUCE reports for a dismissed menu and -1 stands for an item that ran its own
        // action. The rest are ids these menus must ignore, including one from the range for
        // mappings to a parameter.
        for (int id : {0, -1, 1, 2, 0x100 + 3, PPEMenuIds::mappingToParam + 2})
            capture.answer(id);
    }
    EXPECT_EQ(bodyOf(processor->state.currentPatch), before);
    EXPECT_EQ(undoPosition(), position);
}

TEST_F(ValueSourceMenuTest, NothingHappensOnceTheEditorIsGone)
{
    useEmptyPatch();
    const auto& menu = rightClick("Control B");
    const auto choose74 = actionAt(menu, {"1. CC 75", "CC 74"});
    ASSERT_TRUE(choose74 != nullptr);
    // A copy of the result handler, taken while the editor exists, as if the menu were still open
    // when the editor closes.
    const auto answer = capture.shown.back().result;
    const auto mappingsMenu = editor->buildMappingsMenu();
    const auto mappingAction = actionAt(mappingsMenu, {"Global range (2st)", "24 st"});

    const auto before = bodyOf(processor->state.currentPatch);
    const auto mappingBefore = processor->state.midiMapping;
    const auto position = undoPosition();
    // Only the editor is destroyed; the processor and its state live on, so a callback that still
    // worked would be visible there. Each callback must notice the missing editor itself: choose74
    // would otherwise turn 75 into 74, and mappingAction the global range from 2 into 24.
    editor.reset();
    choose74();
    mappingAction();
    answer(PPEMenuIds::destination | (8 << 8) | 0);
    answer(PPEMenuIds::mappingFromSource + 0);
    EXPECT_EQ(bodyOf(processor->state.currentPatch), before);
    EXPECT_EQ(std::memcmp(&processor->state.midiMapping, &mappingBefore, sizeof mappingBefore), 0);
    EXPECT_EQ(undoPosition(), position);
}

TEST_F(ValueSourceMenuTest, ValueSourceSelectorsCarryTheMidiPart)
{
    const auto& sourceParam = metapatch_sections[metapatch_section_mappings].modules[0].params[0];
    // The selector stands alone, outside the editor's component tree, but gets the editor as its
    // owner, and through it the MIDI part of the menu.
    PPEParamSelector selector(*editor, {metapatch_section_mappings, 0, metapatch_mapping_source}, sourceParam);
    selector.setBounds(0, 0, 120, 40);
    selector.setValue(metapatch_source_ctrl2, 0);
    Mouse{selector}.press({5, 5}, right);
    const auto& menu = capture.last();
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"Reset", "MIDI Mapping for Control B", "1. CC 75", "2. CC 74",
                                                     "MPE Slide"}));
    const auto choose = actionAt(menu, {"2. CC 74", "Aftertouch"});
    ASSERT_TRUE(choose != nullptr);
    const auto position = undoPosition();
    choose();
    // The second entry of Control B was 74. Choosing in a selector's menu stores to the same byte
    // as the meter's menu does, again as one undo step.
    EXPECT_EQ(processor->state.midiMapping.ctrlCC[1][1], 128);
    EXPECT_EQ(undoPosition(), position + 1);

    // The menu is built anew on each press from the selector's current value, so changing the
    // value is enough to drop the MIDI part.
    selector.setValue(metapatch_source_pitch, 0); // pitch has no MIDI assignment
    Mouse{selector}.press({5, 5}, right);
    EXPECT_EQ(texts(capture.last()), (std::vector<std::string>{"Reset"}));
}
