// Module panels with their title bars and menus, and the module columns.
#include "gui/PPEColourScheme.h"
#include "gui/controls/PPEParamWidgets.h"
#include "gui/views/PPEModuleColumnComponent.h"
#include "gui/views/PPEValueMenus.h"
#include "recording_editor.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

using namespace widget_test;

namespace {

// Passed to refreshFromPatch where the whole module is to be read again. Other values name one
// control: 2 refreshes parameter 2 only.
constexpr uint8_t whole = '!';

// Holds one module panel bound to a slot of the editor's patch, already refreshed once. The editor
// is kept by reference and must outlive it.
struct Panel
{
    RecordingEditor& editor;
    PPEModuleComponent panel;
    Panel(RecordingEditor& e, uint8_t section, uint8_t slot, int width = 263) : editor(e), panel(e, {section, slot})
    {
        // The height of 20 is only a start: the refresh that follows builds the widgets and sets
        // the real height, which the tests then read.
        panel.setBounds(0, 0, width, 20);
        panel.refreshFromPatch(whole, nullptr);
    }
    // Points straight into the patch body. A write through it bypasses the editor's log and stays
    // unknown to the panel until the next refreshFromPatch.
    uint8_t* bytes() { return metapatch_slot_bytes(editor.patch.body, panel.getCoords().section, panel.getCoords().slot); }
};

TEST(ModulePanel, GridHeightsFromTheLayoutPositions)
{
    RecordingEditor editor;
    struct Case
    {
        uint8_t section, slot;
        int height;
    };
    // The heights follow 12 + 58 * rows: one row gives 70, two give 128 and three give 186. The
    // width plays no part in it.
    for (const auto& c : {Case {0, 0, 128}, Case {0, 1, 186}, Case {1, 1, 70}})
    {
        Panel p(editor, c.section, c.slot);
        EXPECT_EQ(p.panel.getHeight(), c.height) << int(c.section) << "/" << int(c.slot);
    }
    Panel patch(editor, 0, 0);
    EXPECT_EQ(patch.panel.getNumWidgets(), 8);
    // Column width (263 - 8) / 4 = 63: parameter at position 5 sits in column 1, row 1.
    const auto& kind = metapatch_sections[0].modules[0];
    for (int i = 0; i < 8; ++i)
    {
        // The low two bits of the position are the column and the rest is the row. Position 5
        // gives column 1 and row 1, so the widget sits at x = 63 and y = 20 + 58 = 78, below the
        // 20 pixels of the title bar.
        const int pos = kind.params[i].layout_position;
        EXPECT_EQ(patch.panel.widgetFor(i)->getBounds(), juce::Rectangle<int>(63 * (pos & 3), 20 + 58 * (pos >> 2), 63, 34));
    }
    EXPECT_EQ(patch.panel.getLabel(0)->getBounds().getHeight(), 12);
    // An empty oscillator shows only its kind selector.
    Panel empty(editor, 1, 1);
    EXPECT_EQ(empty.panel.getNumWidgets(), 1);
    EXPECT_TRUE(empty.panel.isDimmed());
}

TEST(ModulePanel, KindChangesRebuildValueChangesDoNot)
{
    RecordingEditor editor;
    Panel osc(editor, 1, 0);
    const int before = osc.panel.getNumWidgets();
    // This pointer is good only while refreshFromPatch returns false. It is not used after the
    // kind change further down, which rebuilds the widgets.
    auto* knob = dynamic_cast<PPEParamKnob*>(osc.panel.widgetFor(2));
    ASSERT_NE(knob, nullptr);
    // The byte changes behind the panel's back, and the refresh for control 2 carries it into the
    // existing knob. The false result says that nothing was rebuilt, so the layout around the
    // panel can stay.
    osc.bytes()[2] = 99;
    EXPECT_FALSE(osc.panel.refreshFromPatch(2, nullptr));
    EXPECT_EQ(knob->getValue(), 99);
    EXPECT_FALSE(osc.panel.refreshFromPatch(' ', nullptr));
    EXPECT_FALSE(osc.panel.refreshFromPatch(whole, nullptr)); // same kind: values only
    // Kind 0 is the empty slot, so only the kind selector remains. The count taken at the start
    // shows that there was more than one widget to remove.
    osc.bytes()[0] = 0;
    EXPECT_TRUE(osc.panel.refreshFromPatch(whole, nullptr));
    EXPECT_EQ(osc.panel.getNumWidgets(), 1);
    EXPECT_NE(before, 1);
    // A kind byte naming no kind leaves the panel as it is.
    osc.bytes()[0] = 250;
    EXPECT_FALSE(osc.panel.refreshFromPatch(whole, nullptr));
    EXPECT_EQ(osc.panel.getNumWidgets(), 1);
}

TEST(ModulePanel, MappingLayoutGrowsWithItsSource)
{
    RecordingEditor editor;
    Panel map(editor, metapatch_section_mappings, 5);
    // The panel was asked for 263 pixels but mappings have a fixed width of 230. Without a source
    // there is nothing to show except the source selector.
    EXPECT_EQ(map.panel.getWidth(), 230);
    EXPECT_EQ(map.panel.getNumWidgets(), 1);
    EXPECT_FALSE(map.panel.getTitlebar().activityIndicator.isVisible());
    map.bytes()[0] = metapatch_source_ctrl1;
    EXPECT_TRUE(map.panel.refreshFromPatch(whole, nullptr));
    EXPECT_EQ(map.panel.getNumWidgets(), 10);
    // Parameters 1 and 2 share one destination selector, so both indices return the same
    // component. Code that walks the widgets by index meets it twice.
    EXPECT_EQ(map.panel.widgetFor(1), map.panel.widgetFor(2));
    EXPECT_NE(dynamic_cast<PPEParamDestinationSelector*>(map.panel.widgetFor(1)), nullptr);
    EXPECT_EQ(map.panel.widgetFor(0)->getBounds(), juce::Rectangle<int>(40, 20, 180, 24));
    EXPECT_EQ(map.panel.widgetFor(9)->getBounds(), juce::Rectangle<int>(100, 92, 98, 24));
    EXPECT_EQ(map.panel.getNumLabels(), 8);
    EXPECT_TRUE(map.panel.getTitlebar().activityIndicator.isVisible());
    // For a mapping, going from one source to another counts as a change of kind, unlike a change
    // to one of its other values.
    map.bytes()[0] = metapatch_source_ctrl2;
    EXPECT_TRUE(map.panel.refreshFromPatch(whole, nullptr)); // another source rebuilds too
}

TEST(ModulePanel, ActivityIndicatorRepaintsOnlyOnRealChanges)
{
    RecordingEditor editor;
    Panel map(editor, metapatch_section_mappings, 0);
    float levels[32] = {};
    synth_voice_feedback_t f {};
    for (auto& o : f.modulated_offset)
        o = -1;
    // The feedback holds only a pointer to levels, so later writes to levels[0] are seen without
    // setting up f again.
    f.mapping_feedback = levels;
    auto& indicator = map.panel.getTitlebar().activityIndicator;
    struct Case
    {
        float from, to;
        bool taken;
    };
    // Small steps are ignored to save repaints: a change of 0.03 in either direction leaves the
    // shown level alone, while 0.06 and 0.05 are taken over. A level that is not taken keeps the
    // old value, so slow drift is still measured from what was last shown.
    for (const auto& c : {Case {0.06f, 0.07f, false}, Case {0.06f, 0.09f, false}, Case {0.06f, 0.12f, true},
                          Case {0.0f, -0.03f, false}, Case {0.0f, -0.05f, true}})
    {
        indicator.level = c.from;
        levels[0] = c.to;
        map.panel.updateFeedback(&f);
        EXPECT_EQ(indicator.level, c.taken ? c.to : c.from) << c.from << " -> " << c.to;
    }
    indicator.level = 0.5f;
    // Comparisons with NaN are false, so a plain test on the size of the change would keep 0.5 for
    // good. The level has to drop to 0 instead.
    levels[0] = std::numeric_limits<float>::quiet_NaN();
    map.panel.updateFeedback(&f);
    EXPECT_EQ(indicator.level, 0.0f);
}

TEST(ModulePanel, ModuleMenus)
{
    RecordingEditor editor;
    struct Case
    {
        uint8_t section, slot;
        std::vector<std::string> items;
    };
    // MOD1 of the empty patch is an LFO that mapping 3 uses as its sidechain.
    const Case cases[] = {
        {1, 1, {"Copy", "Paste"}},
        {0, 0, {"Reset"}},
        {3, 0, {"Copy", "Paste", "Reset", "Add mapping to...", "Go to..."}},
        {0, 1, {"Reset", "Add mapping to...", "Go to..."}}, // the velocity envelope is source 1
    };
    for (const auto& c : cases)
    {
        Panel p(editor, c.section, c.slot);
        const bool enabled = p.panel.getTitlebar().isEnabled();
        const auto built = p.panel.buildModuleMenu(enabled);
        EXPECT_EQ(texts(built.menu), c.items) << int(c.section) << "/" << int(c.slot);
        // The title bar of an empty slot is disabled, yet its menu still opens: there is nothing
        // to copy, but another module can be pasted in. The iterator is used here because the
        // check needs each item's enabled state.
        if (c.section == 1 && c.slot == 1)
        {
            EXPECT_FALSE(enabled);
            EXPECT_FALSE(items(built.menu)[0].text.isEmpty());
            juce::PopupMenu::MenuItemIterator it(built.menu);
            ASSERT_TRUE(it.next());
            EXPECT_FALSE(it.getItem().isEnabled); // Copy
        }
    }
}

TEST(ModulePanel, AddMappingFromAModulatorIsOneUndoStep)
{
    RecordingEditor editor;
    // MOD4 holds an LFO used by three mappings as source or sidechain.
    metapatch_slot_bytes(editor.patch.body, 3, 3)[0] = 1;
    for (uint8_t slot : {4, 5, 6})
    {
        // Slots 4 and 6 take MOD4 as their source; slot 5 takes it only as its sidechain and must
        // be found as well. The menu counts from 1, so these slots appear as mappings 5 to 7.
        uint8_t* m = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, slot);
        m[0] = slot == 5 ? uint8_t(metapatch_source_ctrl1) : uint8_t(metapatch_source_mod1 + 3);
        m[metapatch_mapping_sidechain] = slot == 5 ? uint8_t(metapatch_source_mod1 + 3) : 0;
    }
    Panel mod4(editor, 3, 3);
    auto built = mod4.panel.buildModuleMenu(true);
    EXPECT_EQ(built.source, metapatch_source_mod1 + 3);
    const auto* goTo = subMenu(built.menu, "Go to...");
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ(texts(*goTo), (std::vector<std::string> {"Mapping 5", "Mapping 6", "Mapping 7"}));
    editor.clearLog();
    editor.undoSteps = 0;
    // The id packs the target module into the bits from 8 up and the parameter into the low byte,
    // here module 0 and parameter 1. The handler needs the source and the entries flag from the
    // menu that was built, because the id alone does not carry them.
    mod4.panel.handleModuleMenuResult(PPEMenuIds::destination + (0 << 8) + 1, built.mappingEntries, built.source);
    const auto edits = editor.entries("edit");
    // The new mapping goes into slot 3, the first free one, and all 11 of its bytes are written.
    // Byte 0 is the source, 15 for MOD4, and byte 2 the chosen parameter. The writes are grouped,
    // so one undo takes the whole mapping back.
    ASSERT_EQ(edits.size(), 11u);
    EXPECT_EQ(edits[0], "edit 2 4/3/0=15");
    EXPECT_EQ(edits[2], "edit 2 4/3/2=1");
    EXPECT_EQ(edits[6], "edit 2 4/3/6=64");
    EXPECT_EQ(editor.undoSteps, 1);
    editor.clearLog();
    // Ids from mappingFromSource on carry the slot index, so 5 selects slot 5, shown in the menu
    // as mapping 6. Going there edits nothing.
    mod4.panel.handleModuleMenuResult(PPEMenuIds::mappingFromSource + 5, built.mappingEntries, built.source);
    EXPECT_EQ(editor.log, (std::vector<std::string> {"select 4/5"}));

    // Every mapping in use: no new mapping, but still somewhere to go; a
    // result that arrives after the last slot was taken writes nothing.
    for (uint8_t s = 0; s < 32; ++s)
        metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, s)[0] = metapatch_source_constant;
    const auto full = mod4.panel.buildModuleMenu(true);
    EXPECT_EQ(subMenu(full.menu, "Add mapping to..."), nullptr);
    EXPECT_NE(subMenu(full.menu, "Go to..."), nullptr);
    editor.clearLog();
    mod4.panel.handleModuleMenuResult(PPEMenuIds::destination + 1, true, built.source);
    EXPECT_TRUE(editor.entries("edit").empty());
}

TEST(ModulePanel, ResetEmptiesTypedSlotsAndRestoresMappings)
{
    RecordingEditor editor;
    metapatch_slot_bytes(editor.patch.body, 2, 1)[0] = 3;
    Panel fx(editor, 2, 1);
    editor.clearLog();
    // Result 3 is the Reset entry. For a slot with a kind one edit is enough, since setting the
    // kind byte to 0 empties it.
    fx.panel.handleModuleMenuResult(3, false, 0);
    EXPECT_EQ(editor.log, (std::vector<std::string> {"edit 2 2/1/0=0"}));
    EXPECT_EQ(metapatch_slot_bytes(editor.patch.body, 2, 1)[0], 0);

    Panel map(editor, metapatch_section_mappings, 0);
    editor.clearLog();
    editor.undoSteps = 0;
    // A mapping has all 11 bytes written back instead, gathered into one undo step. The group must
    // be closed afterwards, or later edits would join the same step.
    map.panel.handleModuleMenuResult(3, false, 0);
    EXPECT_EQ(editor.entries("edit").size(), 11u);
    EXPECT_EQ(editor.undoSteps, 1);
    EXPECT_FALSE(editor.grouping);
    EXPECT_EQ(metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 0)[0], 0);
}

TEST(ModulePanel, TitleClicksMonitorButtonAndTexts)
{
    RecordingEditor editor;
    Panel osc2(editor, 1, 1);
    auto& title = osc2.panel.getTitlebar();
    EXPECT_EQ(title.titlePrefix, "OSC2");
    auto& monitor = title.monitorButton;
    EXPECT_TRUE(monitor.isVisible());
    EXPECT_EQ(monitor.statusText, "Long press to listen to OSC2");
    // The empty slot's title bar is disabled; give it a kind to try the clicks.
    osc2.bytes()[0] = 27;
    osc2.panel.refreshFromPatch(whole, nullptr);
    EXPECT_TRUE(title.isEnabled());
    EXPECT_EQ(title.titleName, juce::String(metapatch_sections[1].modules[27].name));
    editor.clearLog();
    Mouse mb {monitor};
    mb.click({5, 5});
    // Pressing the button listens to point 1, and releasing it goes back to 11, the toolbar's own
    // choice. Both messages come from a single click.
    EXPECT_EQ(editor.entries("monitor"), (std::vector<std::string> {"monitor 1", "monitor 11"}));

    Mouse m {title};
    editor.clearLog();
    m.click({30, 10});
    EXPECT_EQ(editor.entries("select"), (std::vector<std::string> {"select 1/1"}));
    editor.clearLog();
    // A press that has moved no longer counts as a click, so nothing is selected even though the
    // move is too short to start a drag.
    m.press({30, 10});
    m.drag({33, 10}); // 3 pixels: no drag (there is no drag container either)
    m.release({33, 10});
    EXPECT_TRUE(editor.entries("select").empty());
    EXPECT_FALSE(osc2.panel.isDragging());

    // A module without a monitor point hands monitoring back to the toolbar.
    editor.clearLog();
    Panel mod(editor, 3, 0);
    EXPECT_FALSE(mod.panel.getTitlebar().monitorButton.isVisible());
    // Building the panel is enough to send this message; no click is involved.
    EXPECT_EQ(editor.entries("monitor"), (std::vector<std::string> {"monitor 11"}));
}

TEST(ModulePanel, DropsReorderTheSection)
{
    RecordingEditor editor;
    PPEModuleColumnComponent column(editor, "OSCILLATORS", false, false);
    column.setSize(264, 600);
    PPEModuleComponent* panels[3];
    for (uint8_t s = 0; s < 3; ++s)
    {
        panels[s] = new PPEModuleComponent(editor, {1, s});
        panels[s]->setSize(263, 20);
        // The column gets the panel before the refresh, so the panel already has its parent when
        // it builds its widgets. The test keeps plain pointers and deletes none of them itself.
        column.addModule(panels[s]);
        panels[s]->refreshFromPatch(whole, nullptr);
    }
    column.layoutModules();
    // The panels recognise a drag by its source component, so the description text can be
    // anything. The position is local to the panel under the mouse.
    const auto details = [&](PPEModuleComponent* source, juce::Point<int> at) {
        return juce::DragAndDropTarget::SourceDetails("(unused)", source, at);
    };
    auto* osc3 = panels[2];
    // Five pixels above the bottom is in the lower part of the panel, which means dropping after
    // it. Moving slot 0 behind slot 2 is logged as "1/0/2": the section, the old slot and the new
    // one.
    osc3->itemDragEnter(details(panels[0], {10, osc3->getHeight() - 5}));
    EXPECT_TRUE(osc3->isDropHighlighted());
    EXPECT_FALSE(osc3->isDropBefore());
    editor.clearLog();
    osc3->itemDropped(details(panels[0], {10, osc3->getHeight() - 5}));
    EXPECT_FALSE(osc3->isDropHighlighted());
    EXPECT_EQ(editor.entries("edit"), (std::vector<std::string> {"edit 4 1/0/2"}));

    editor.clearLog();
    // Near the top means dropping before the panel. Slot 0 is already the one before slot 1, so
    // the drop changes nothing and must not send an edit.
    panels[1]->itemDragEnter(details(panels[0], {10, 2}));
    EXPECT_TRUE(panels[1]->isDropBefore());
    panels[1]->itemDropped(details(panels[0], {10, 2}));
    EXPECT_TRUE(editor.entries("edit").empty());

    PPEModuleComponent modulator(editor, {3, 0});
    // A panel takes only modules of its own section, and never itself.
    EXPECT_FALSE(modulator.isInterestedInDragSource(details(panels[0], {})));
    EXPECT_TRUE(panels[1]->isInterestedInDragSource(details(panels[0], {})));
    EXPECT_FALSE(panels[0]->isInterestedInDragSource(details(panels[0], {})));
}

// Fills a column with the panels of a section's first slots, built from the patch.
void fillColumn(PPEModuleColumnComponent& column, RecordingEditor& editor, uint8_t section, uint8_t slots, int width)
{
    for (uint8_t s = 0; s < slots; ++s)
    {
        auto* p = new PPEModuleComponent(editor, {section, s});
        p->setSize(width, 20);
        column.addModule(p);
        // The column's button for the slot exists only after addModule, so the refresh must come
        // last. It is handed the button so that it can set the button's look along with the panel.
        p->refreshFromPatch(whole, column.getButton(s));
    }
}

TEST(ModuleColumn, TitledVerticalLayout)
{
    RecordingEditor editor;
    PPEModuleColumnComponent column(editor, "MODULATORS", false, false);
    fillColumn(column, editor, metapatch_section_mod, 16, 263);
    column.setSize(264, 600);
    // The title takes 24 pixels and the row of buttons 20, so the modules start at 44 and 556 of
    // the 600 remain. One pixel of the width is left free at the right.
    EXPECT_EQ(column.getViewport().getBounds(), juce::Rectangle<int>(0, 44, 263, 556));
    const float each = 263.0f / 16.0f;
    for (int i = 0; i < 16; ++i)
    {
        const auto b = column.getButton(i)->getBounds();
        // The edges are rounded, not the widths, so neighbours meet without gaps. With 16.4375
        // pixels each, button 1 runs from 16 to 33 and is 17 wide, while button 0 is 16.
        EXPECT_EQ(b.getX(), juce::roundToInt(each * float(i))) << i;
        EXPECT_EQ(b.getRight(), juce::roundToInt(each * float(i + 1))) << i;
        EXPECT_EQ(b.getY(), 24);
        EXPECT_EQ(b.getHeight(), 20);
    }
    EXPECT_EQ(column.getButton(2)->text, "3");
    editor.clearLog();
    Mouse m {*column.getButton(2)};
    m.enter({3, 3});
    m.click({3, 3});
    EXPECT_EQ(editor.entries("select"), (std::vector<std::string> {"select 3/2"}));
}

TEST(ModuleColumn, MappingsStripAndPanelHeights)
{
    RecordingEditor editor;
    PPEModuleColumnComponent strip(editor, nullptr, true, true);
    fillColumn(strip, editor, metapatch_section_mappings, 32, 100);
    strip.setSize(1000, 146);
    // A strip without a title has its buttons at the very top, which leaves 146 - 20 - 1 = 125
    // pixels for the modules.
    EXPECT_EQ(strip.getViewport().getBounds(), juce::Rectangle<int>(0, 20, 1000, 125));
    // The scroll bar lies below the modules and takes its thickness from their height. They fill
    // what is left, whatever height their own layout would give, and are 230 wide despite the 100
    // they were created with.
    const int inner = 125 - strip.getViewport().getScrollBarThickness();
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(strip.getModule(i)->getWidth(), 230);
        EXPECT_EQ(strip.getModule(i)->getHeight(), inner);
        EXPECT_EQ(strip.getModule(i)->getX(), 230 * i);
    }
    EXPECT_EQ(strip.getButton(31)->text, "32");
    // Mappings without a source dim their buttons.
    EXPECT_FALSE(strip.getButton(0)->dimmed);
    EXPECT_TRUE(strip.getButton(10)->dimmed);
}

TEST(ModuleColumn, DraggingTheBackgroundScrollsAndSelectionScrollsLittle)
{
    RecordingEditor editor;
    PPEModuleColumnComponent column(editor, "MODULATORS", false, false);
    fillColumn(column, editor, metapatch_section_mod, 16, 263);
    column.setSize(264, 400);
    auto& vp = column.getViewport();
    // Without content taller than the view nothing could scroll, and the checks below would fail
    // for the wrong reason.
    ASSERT_GT(column.getContents().getHeight(), vp.getHeight());
    Mouse m {column.getContents()};
    m.press({50, 100});
    m.drag({55, 70}); // 30 up, 5 sideways
    EXPECT_EQ(vp.getViewPositionY(), 30);
    // Measured from the press, this is 40 sideways and 28 up. The sideways part is larger, so the
    // view stays at 30 and does not follow to 28.
    m.drag({90, 72}); // mostly sideways: no scrolling
    EXPECT_EQ(vp.getViewPositionY(), 30);
    m.release({90, 72});

    // A panel already in view: the view stays; one below: aligned to the bottom.
    column.setSelectedModule({3, 1});
    EXPECT_EQ(vp.getViewPositionY(), 30);
    EXPECT_TRUE(column.getModule(1)->isSelected());
    EXPECT_TRUE(column.getButton(1)->selected);
    column.setSelectedModule({3, 15});
    const auto last = column.getModule(15)->getBounds();
    // The view moves only as far as needed, so the panel's bottom edge meets the bottom of the
    // view and its top is not pulled up to the top.
    EXPECT_EQ(vp.getViewPositionY() + vp.getViewHeight(), last.getBottom());
    EXPECT_FALSE(column.getModule(1)->isSelected());
    // A press on a panel outside its widgets scrolls the column too.
    auto* panel = column.getModule(15);
    Mouse p {*panel};
    const int before = vp.getViewPositionY();
    // The content follows the mouse: pulling down by 20 lowers the view position by 20.
    p.press({100, 60});
    p.drag({100, 80});
    EXPECT_EQ(vp.getViewPositionY(), before - 20);
}

} // namespace
