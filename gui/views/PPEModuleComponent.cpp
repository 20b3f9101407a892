/*
 * Shows one slot of the patch as a panel of parameter widgets under a title strip. Patch data
 * comes in through refreshFromPatch, which hands one byte to one widget, rereads the values, or
 * rebuilds the widgets when the slot's kind has changed. User actions go the other way: menu
 * choices and drops become edits or calls on the editor, and the patch body is not written here
 * directly. Presses and drags that are not for the panel itself go to the container, which
 * scrolls. Selection, emptiness and the drag flags are kept on the panel and read by its title bar
 * when it paints and handles the mouse.
 */
#include "gui/views/PPEModuleComponent.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEIconFont.h"
#include "gui/controls/PPEMenus.h"
#include "gui/controls/PPEParamWidgets.h"
#include "gui/controls/PPEText.h"
#include "gui/views/PPEValueMenus.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int titleHeight = 20;
constexpr int mappingPanelWidth = 230;

// Looks up the module's entry in the module list. The result is null for a slot out of range or an
// id past the end of the list, so callers must test it before reading a name.
const metapatch_choice_t* moduleListChoice(metapatch_module_coords_t c)
{
    if (!metapatch_slot_in_range(c.section, c.slot))
        return nullptr;
    const unsigned id = metapatch_module_ids[c.section][c.slot];
    return id < metapatch_type_module_list.choice_count ? &metapatch_type_module_list.choices[id] : nullptr;
}

// The monitor tap of a module: oscillators, effects, the two mixes and the reverb.
int monitorPointOf(metapatch_module_coords_t c)
{
    // The numbers returned here index the name table in ppeMonitorPointName, so the two must
    // change together. For example, effect slot 2 gives 3 + 2 = 5, which is "FX3", and the main
    // mix gives 8.
    if (c.section == metapatch_section_osc && c.slot < 3)
        return c.slot;
    if (c.section == metapatch_section_fx && c.slot < 5)
        return 3 + c.slot;
    if (c.section == metapatch_section_general && c.slot >= metapatch_block_mix_main && c.slot <= metapatch_block_reverb)
        return 8 + c.slot - metapatch_block_mix_main;
    return ppeMonitorNone;
}

// A mapping level as the indicator compares it: 25 steps each way, as a byte.
uint8_t levelStep(float level)
{
    // Truncation makes coarse steps: 0.5 gives 12 and 0.6 gives 15. Negative steps wrap as a byte,
    // so -1.0 becomes -25 and then 231, far from the positive steps.
    return uint8_t(int(25.0f * level));
}

} // namespace

juce::String ppeMonitorPointName(int point)
{
    static const char* const names[] = {"OSC1", "OSC2", "OSC3", "FX1", "FX2", "FX3", "FX4", "FX5",
                                        "Main (Pre-FX)", "Aux (Pre-FX)", "Reverb"};
    // The bound matches the eleven names above. A point outside them, such as ppeMonitorNone, is
    // expected to give an empty string rather than an index past the table.
    return point >= 0 && point < 11 ? juce::String(names[point]) : juce::String();
}

// ---- panel -------------------------------------------------------------------

PPEModuleComponent::PPEModuleComponent(PPEEditor& e, metapatch_module_coords_t c)
    : editor(e), titlebar(*this), coords(c)
{
    // The section is checked before it indexes the section table, so an unknown section simply
    // counts as untyped.
    typed = c.section < metapatch_section_count && metapatch_sections[c.section].typed != 0;
    addAndMakeVisible(titlebar);
    // An opaque component must fill its whole area, because JUCE does not paint what lies behind
    // it. paint() keeps that promise by filling the background first.
    setOpaque(true);
    clearWidgets();
}

PPEModuleComponent::~PPEModuleComponent()
{
    // Widgets talk to the editor while they go; the title bar goes last.
    widgetByParam.fill(nullptr);
    grid.clear();
    widgets.clear();
    labels.clear();
}

// Reads the kind from the current patch at each call instead of keeping a pointer, so the answer
// follows the patch. Callers test for null before using it.
const metapatch_module_t* PPEModuleComponent::currentKind() const
{
    return metapatch_module_of_slot(editor.getPatch()->body, coords.section, coords.slot);
}

// The smart pointer is released here, so the caller must pass the raw pointer on to
// addParamWidget, which puts it in the widget list.
PPEParamComponent* PPEModuleComponent::createParamWidget(const metapatch_param_t& param, int paramIndex)
{
    return ppeMakeParamWidget(editor, {coords.section, coords.slot, uint8_t(paramIndex)}, param).release();
}

PPELabelComponent* PPEModuleComponent::createParamLabel(const metapatch_param_t& param)
{
    auto* label = new PPELabelComponent(editor);
    label->text = ppeText(param.short_name);
    label->statusTitle = ppeText(param.name);
    label->statusText = ppeText(param.description);
    return label;
}

void PPEModuleComponent::addParamWidget(PPEParamComponent* widget, uint8_t paramIndex)
{
    widgets.add(widget);
    addAndMakeVisible(widget);
    // The table finds a widget by parameter index when a value changes. A widget whose index is
    // past the table is still shown, but refreshes cannot reach it.
    if (paramIndex < widgetByParam.size())
        widgetByParam[paramIndex] = widget;
}

void PPEModuleComponent::addLabel(PPELabelComponent* label)
{
    labels.add(label);
    addAndMakeVisible(label);
}

// Returns the panel to a bare title strip. The index table and the grid hold plain pointers to the
// widgets, so they are emptied before the widgets go. The grid must also be empty before
// setBounds, since that can call resized(), which walks it.
void PPEModuleComponent::clearWidgets()
{
    widgetByParam.fill(nullptr);
    grid.clear();
    for (auto* w : widgets)
        removeChildComponent(w);
    for (auto* l : labels)
        removeChildComponent(l);
    widgets.clear();
    labels.clear();
    setBounds(getX(), getY(), getWidth(), titleHeight);
}

void PPEModuleComponent::readValues(const metapatch_module_t& kind)
{
    const uint8_t* bytes = metapatch_slot_bytes(editor.getPatch()->body, coords.section, coords.slot);
    // Three limits apply: the count taken at the last full refresh, the current kind's own count,
    // and the size of the table. Entries are null for parameters that got no widget, for instance
    // those left out of an empty panel.
    for (int j = 0; j < paramCount && j < int(kind.param_count) && j < int(widgetByParam.size()); ++j)
        if (auto* w = widgetByParam[size_t(j)])
            w->setValue(bytes[j], uint8_t(j));
}

// A mask below 0x20 is a parameter index and updates that one widget; the unchanged mask does
// nothing; other values refresh the whole panel. The result is true only when the widgets were
// rebuilt, which is when the panel's size may have changed.
bool PPEModuleComponent::refreshFromPatch(uint8_t maskChar, PPETextButton* button)
{
    if (maskChar == metapatch_mask_unchanged)
        return false;
    const auto* kind = currentKind();
    if (maskChar < 0x20)
    {
        auto* w = widgetByParam[maskChar];
        // The index is checked against the current kind, because the slot may now hold a kind with
        // fewer parameters than the widgets on show were built for.
        if (w != nullptr && kind != nullptr && kind->param_count > maskChar)
            w->setValue(metapatch_slot_bytes(editor.getPatch()->body, coords.section, coords.slot)[maskChar], maskChar);
        return false;
    }
    if (kind == nullptr)
        return false;
    paramCount = int(kind->param_count);
    bool build = needsRebuild;
    // In typed sections and in mappings, byte 0 decides what the panel shows, and zero means
    // empty. Going from 3 to 0, for example, sets empty and forces a rebuild that leaves just the
    // first widget. Other sections are rebuilt only when needsRebuild is set.
    if (typed || coords.section == metapatch_section_mappings)
    {
        const uint8_t byte0 = metapatch_slot_bytes(editor.getPatch()->body, coords.section, coords.slot)[0];
        if (byte0 != cachedKind)
        {
            cachedKind = byte0;
            empty = byte0 == 0;
            build = true;
        }
    }
    // With the same kind the widgets stay and just take new values. The title and the column
    // button are not touched on this path.
    if (!build)
    {
        readValues(*kind);
        return false;
    }
    rebuild(*kind);
    if (const auto* again = currentKind())
        readValues(*again);
    // New widgets know nothing of the selection, and setSelected() returns early when the state is
    // unchanged, so the state is passed on here.
    if (typed && widgetByParam[0] != nullptr)
        widgetByParam[0]->setSelected(selected);
    refreshTitle();
    updateColumnButton(button);
    repaint();
    return true;
}

void PPEModuleComponent::rebuild(const metapatch_module_t& kind)
{
    needsRebuild = false;
    clearWidgets();
    if (coords.section == metapatch_section_mappings)
    {
        // Mapping panels have a fixed width. The height is left as it was, which after
        // clearWidgets is the title strip alone.
        setBounds(getX(), getY(), mappingPanelWidth, getHeight());
        // buildMappingLayout indexes the parameters by mapping byte, so the kind must have exactly
        // that many.
        if (kind.param_count == metapatch_mapping_size)
            buildMappingLayout(kind);
        return;
    }
    // An empty slot, or a kind with its reserved field set, shows just parameter 0.
    const int shown = empty || kind.reserved != 0 ? 1 : paramCount;
    if (shown < 1)
    {
        // With nothing to place, the panel still gets the height of one grid row, the same 70 that
        // the formula at the end gives for row 0.
        setBounds(getX(), getY(), getWidth(), 70);
        return;
    }
    int lastRow = 0;
    for (int i = 0; i < shown && i < int(kind.param_count) && i < int(widgetByParam.size()); ++i)
    {
        const auto& param = kind.params[i];
        const int p = param.layout_position;
        if (p >= metapatch_layout_empty) // a parameter with no place on the panel
            continue;
        // The low two bits are the column and the rest is the row, so position 6 is column 2 of
        // row 1.
        const int column = p & 3, row = p >> 2;
        auto* widget = createParamWidget(param, i);
        grid.push_back({widget, column, row, false});
        addParamWidget(widget, uint8_t(i));
        auto* label = createParamLabel(param);
        grid.push_back({label, column, row, true});
        addLabel(label);
        lastRow = std::max(lastRow, row);
    }
    layoutGrid();
    // Rows are 58 apart below the 20 pixel title, and the last one takes 50. With lastRow 1 the
    // height is 128: the widget spans 78 to 112, its label 112 to 124, and 4 pixels remain.
    setBounds(getX(), getY(), getWidth(), 20 + 58 * lastRow + 50);
}

// Places the mapping widgets at fixed positions instead of on the grid. As they are not in the
// grid list, layoutGrid leaves them alone when the panel is resized.
void PPEModuleComponent::buildMappingLayout(const metapatch_module_t& kind)
{
    struct Cell
    {
        juce::Rectangle<int> widget, label;
        float fontHeight;
        int justification;
    };
    const auto right = juce::Justification::centredRight, left = juce::Justification::centredLeft;
    // One cell for each mapping byte, in byte order. The third is blank because the destination
    // parameter has no widget of its own, and a blank label rectangle means that no label is made.
    const Cell cells[metapatch_mapping_size] = {
        {{40, 20, 180, 24}, {0, 27, 36, 10}, 12.0f, right},
        {{40, 44, 156, 24}, {0, 51, 36, 10}, 12.0f, right},
        {{}, {}, 0.0f, 0},
        {{196, 44, 24, 24}, {}, 0.0f, 0},
        {{8, 68, 24, 24}, {32, 68, 24, 24}, 10.0f, left},
        {{56, 68, 24, 24}, {80, 68, 24, 24}, 10.0f, left},
        {{104, 68, 24, 24}, {128, 68, 32, 24}, 10.0f, left},
        {{160, 68, 24, 24}, {184, 68, 36, 24}, 10.0f, left},
        {{8, 92, 24, 24}, {32, 92, 36, 24}, 10.0f, left},
        {{100, 92, 98, 24}, {72, 92, 24, 24}, 10.0f, right},
        {{198, 92, 24, 24}, {}, 0.0f, 0},
    };
    const int count = empty ? 1 : int(metapatch_mapping_size);
    for (int i = 0; i < count; ++i)
    {
        if (i == metapatch_mapping_destination_param)
            continue; // shown by the destination selector of byte 1
        const auto& param = kind.params[i];
        const auto& cell = cells[i];
        PPEParamComponent* widget = nullptr;
        if (i == metapatch_mapping_destination_module)
        {
            auto* destination = new PPEParamDestinationSelector(editor, {coords.section, coords.slot, uint8_t(i)}, param);
            destination->setOpaque(true);
            destination->setBufferedToImage(true);
            widget = destination;
        }
        else
            widget = createParamWidget(param, i);
        widget->setBounds(cell.widget);
        addParamWidget(widget, uint8_t(i));
        if (i == metapatch_mapping_destination_module)
        {
            // One selector serves both destination bytes. It is entered a second time in the index
            // table, so that a change to either byte reaches it, but it is in the widget list just
            // once and so gets feedback once.
            widgetByParam[metapatch_mapping_destination_param] = widget;
            static_cast<PPEParamDestinationSelector*>(widget)->updateDestinationText();
        }
        if (!cell.label.isEmpty())
        {
            auto* label = createParamLabel(param);
            label->setBounds(cell.label);
            label->fontHeight = cell.fontHeight;
            label->justification = cell.justification;
            addLabel(label);
        }
    }
}

// Passes the selection to the parts that draw it: the title bar, its two small components and, in
// typed sections, the widget of parameter 0.
void PPEModuleComponent::setSelected(bool s)
{
    if (s == selected)
        return;
    selected = s;
    titlebar.monitorButton.setSelected(s);
    titlebar.activityIndicator.setSelected(s);
    titlebar.repaint();
    if (typed && widgetByParam[0] != nullptr)
        widgetByParam[0]->setSelected(s);
    repaint();
}

void PPEModuleComponent::updateFeedback(const synth_voice_feedback_t* snapshot)
{
    if (snapshot == nullptr)
        return;
    for (auto* w : widgets)
        w->updateFeedback(snapshot);
    if (coords.section != metapatch_section_mappings || snapshot->mapping_feedback == nullptr)
        return;
    float level = snapshot->mapping_feedback[coords.slot];
    // A level that is not finite becomes 0 before levelStep, since converting NaN to an integer is
    // undefined in C++.
    level = std::isfinite(level) ? juce::jlimit(-1.0f, 1.0f, level) : 0.0f;
    auto& indicator = titlebar.activityIndicator;
    // The comparison is with the level last drawn, not the last one received, so slow drift adds
    // up until it is two steps away and is then shown. From 0.5 (step 12), a move to 0.55 (step
    // 13) is skipped and one to 0.6 (step 15) repaints.
    if (std::abs(int(levelStep(level)) - int(levelStep(indicator.level))) < 2)
        return;
    indicator.level = level;
    indicator.repaint();
}

void PPEModuleComponent::flushFeedback()
{
    for (auto* w : widgets)
        w->flushFeedback();
}

// Works out the title, status text, dragging and dimming for three cases: mappings, typed sections
// and fixed modules. Typed and mapping panels can be dragged even when empty; fixed modules cannot
// be dragged.
void PPEModuleComponent::refreshTitle()
{
    const auto* kind = currentKind();
    if (kind == nullptr)
        return;
    const auto* choice = moduleListChoice(coords);
    const juce::String choiceName = choice != nullptr ? ppeText(choice->name) : juce::String();
    const juce::String choiceShort = choice != nullptr ? ppeText(choice->short_name) : juce::String();
    auto& t = titlebar;
    bool enabled = true;
    if (coords.section == metapatch_section_mappings)
    {
        t.titlePrefix.clear();
        t.titleName = t.statusTitle = choiceName;
        t.statusText.clear();
        draggable = true;
        dimmed = empty;
        enabled = !empty;
    }
    else if (typed)
    {
        t.titlePrefix = choiceShort;
        t.titleName = t.statusTitle = empty ? juce::String() : ppeText(kind->name);
        t.statusText = empty ? juce::String() : ppeText(kind->description);
        draggable = true;
        dimmed = empty;
        enabled = !empty;
    }
    else
    {
        t.titlePrefix = ppeText(kind->short_name);
        t.titleName = t.statusTitle = ppeText(kind->name);
        t.statusText = ppeText(kind->description);
        draggable = false;
        dimmed = false;
    }
    t.repaint();
    // The title bar is disabled for an empty slot, which silences its status text and limits its
    // menu, since mouseDown passes isEnabled() on to the menu.
    t.setEnabled(enabled);

    t.monitorPoint = monitorPointOf(coords);
    const bool monitored = t.monitorPoint < ppeMonitorNone;
    t.monitorButton.setEnabled(monitored);
    t.monitorButton.setVisible(monitored);
    if (!monitored)
        editor.setMonitorPoint(ppeMonitorNone);
    else
    {
        t.monitorButton.statusTitle = "Monitor (keep pressed)";
        t.monitorButton.statusText = "Long press to listen to " + ppeMonitorPointName(t.monitorPoint);
        t.monitorButton.repaint();
    }
    t.resized();
    t.activityIndicator.setVisible(coords.section == metapatch_section_mappings && !dimmed);
    // Changing a child's visibility does not call resized() on its parent, and the positions
    // depend on which children are visible, so the strip is laid out again by hand.
    t.resized();
}

void PPEModuleComponent::updateColumnButton(PPETextButton* button)
{
    if (button == nullptr)
        return;
    const uint8_t byte0 = metapatch_slot_bytes(editor.getPatch()->body, coords.section, coords.slot)[0];
    // Byte 0 marks an empty slot just in typed sections and mappings. Elsewhere it is an ordinary
    // value, and zero there must not dim the button.
    const bool dim = (typed || coords.section == metapatch_section_mappings) && byte0 == 0;
    if (dim != button->dimmed)
    {
        button->dimmed = dim;
        button->repaint();
    }
    const auto* kind = currentKind();
    if (kind == nullptr)
        return;
    // A filled typed slot is named after its kind. An empty one, or a module of another section,
    // takes its name from the module list.
    if (typed && byte0 != 0)
        button->statusTitle = ppeText(kind->name);
    else if (const auto* choice = moduleListChoice(coords))
        button->statusTitle = ppeText(choice->name);
    button->statusText = ppeText(kind->description);
}

void PPEModuleComponent::mouseDown(const juce::MouseEvent& e)
{
    if (container != nullptr)
        container->moduleMouseDown(e);
}

void PPEModuleComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (container != nullptr)
        container->moduleMouseDrag(e);
}

void PPEModuleComponent::mouseUp(const juce::MouseEvent& e)
{
    if (container != nullptr)
        container->moduleMouseUp(e);
}

void PPEModuleComponent::resized()
{
    titlebar.setBounds(0, 0, getWidth(), std::min(getHeight(), titleHeight));
    layoutGrid();
}

void PPEModuleComponent::layoutGrid()
{
    // Eight pixels of the width are kept out of the columns. A panel 200 wide gives (200 - 8) / 4
    // = 48 per column, and any remainder stays at the right.
    const int cw = std::max(0, getWidth() - 8) / 4;
    for (const auto& cell : grid)
        cell.component->setBounds(cw * cell.column, cell.isLabel ? 54 + 58 * cell.row : 20 + 58 * cell.row, cw,
                                  cell.isLabel ? 12 : 34);
}

void PPEModuleComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
}

// Runs after the children have painted, so the frame and veil lie over the widgets. The drop line
// comes last so that the veil of an empty panel does not dim it.
void PPEModuleComponent::paintOverChildren(juce::Graphics& g)
{
    if (container == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    if (selected)
    {
        g.setColour(findColour(PPEColourId::accentColourId));
        g.drawRect(getLocalBounds(), 2);
    }
    const bool horizontal = container->isHorizontal();
    if (horizontal)
    {
        g.setColour(findColour(selected ? PPEColourId::accentColourId : PPEColourId::accentLightColourId));
        g.fillRect(w - 1, 0, 1, h); // the column's line at x = width, inside the panel
    }
    if (dimmed)
        g.fillAll(findColour(PPEColourId::backgroundColourId).withAlpha(juce::uint8(0x80)));
    if (dropHighlight)
    {
        g.setColour(findColour(PPEColourId::textColourId));
        // The line is centred on the panel's edge, so about half of its 5 pixels fall inside the
        // panel and the rest are clipped.
        if (horizontal)
            g.drawLine(dropBefore ? 0.0f : float(w), 0.0f, dropBefore ? 0.0f : float(w), float(h), 5.0f);
        else
            g.drawLine(0.0f, dropBefore ? 0.0f : float(h), float(w), dropBefore ? 0.0f : float(h), 5.0f);
    }
}

// ---- drop target ---------------------------------------------------------------

bool PPEModuleComponent::isInterestedInDragSource(const SourceDetails& details)
{
    auto* source = dynamic_cast<PPEModuleComponent*>(details.sourceComponent.get());
    // Accepts other panels of the same section. Slots of different sections hold different things,
    // and a panel dropped on itself would not move.
    return source != nullptr && source != this && source->coords.section == coords.section;
}

// Chooses the nearer side along the column's axis. It uses the container without a test, so
// callers must have checked it for null.
void PPEModuleComponent::updateDropPosition(juce::Point<int> p)
{
    const bool horizontal = container->isHorizontal();
    dropBefore = horizontal ? p.x < getWidth() / 2 : p.y < getHeight() / 2;
}

void PPEModuleComponent::itemDragEnter(const SourceDetails& details)
{
    if (container == nullptr)
        return;
    dropHighlight = true;
    updateDropPosition(details.localPosition.toInt());
    repaint();
}

void PPEModuleComponent::itemDragMove(const SourceDetails& details)
{
    if (container == nullptr)
        return;
    const bool before = dropBefore;
    dropHighlight = true;
    updateDropPosition(details.localPosition.toInt());
    // Moves come often, so the panel is repainted only when the line has to change sides.
    if (before != dropBefore)
        repaint();
}

void PPEModuleComponent::itemDragExit(const SourceDetails&)
{
    dropHighlight = false;
    repaint();
}

void PPEModuleComponent::itemDropped(const SourceDetails& details)
{
    dropHighlight = false;
    repaint();
    auto* source = dynamic_cast<PPEModuleComponent*>(details.sourceComponent.get());
    if (source == nullptr || source->coords.section != coords.section)
        return;
    // The target is first a gap between slots, then a slot number. Taking the source out shifts
    // later slots down by one: slot 1 dropped after slot 3 gives 4, then 3. Slot 1 dropped before
    // slot 2 gives 2, then 1, which is its own place, so no edit is sent.
    int target = coords.slot + (dropBefore ? 0 : 1);
    if (source->coords.slot < target)
        --target;
    if (target == source->coords.slot)
        return;
    metapatch_edit_t e {};
    e.kind = metapatch_edit_move_module;
    e.section = coords.section;
    e.slot = source->coords.slot;
    // For a move, the parameter field carries the destination slot.
    e.parameter = uint8_t(target);
    editor.submitEdit(e);
}

// ---- module menu ---------------------------------------------------------------

PPEModuleComponent::ModuleMenu PPEModuleComponent::buildModuleMenu(bool titleEnabled)
{
    // The ids 1, 2 and 3 must match the cases in handleModuleMenuResult. With the title disabled,
    // as for an empty slot, Paste can still be offered but Copy is greyed out and the later
    // entries are left out.
    ModuleMenu m;
    const auto word = ppeModuleWord(coords);
    if (editor.canCopyModule(coords.section))
    {
        m.menu.addItem(1, "Copy", titleEnabled);
        m.menu.addItem(2, "Paste", editor.canPasteModule(word));
    }
    if (!titleEnabled)
        return m;
    m.menu.addItem(3, "Reset");
    const auto* patch = editor.getPatch();
    if (coords.section == metapatch_section_mod
        && metapatch_slot_bytes(patch->body, coords.section, coords.slot)[0] != 0)
        m.source = uint8_t(metapatch_source_mod1 + coords.slot);
    else if (coords.section == metapatch_section_general && coords.slot == metapatch_block_velocity_envelope)
        m.source = metapatch_source_expression; // "Expression/VelEnv"
    else
        return m;
    // ppeFreeMappingSlot gives a number below metapatch_max_slots only when a slot is free, so
    // without one this submenu is not offered.
    if (ppeFreeMappingSlot(patch) < metapatch_max_slots)
        m.menu.addSubMenu("Add mapping to...", mappingDestinationSubMenu(255, 255, patch));
    auto goTo = mappingsFromSourceSubMenu(m.source, patch);
    if (ppeMenuHasItems(goTo))
        m.menu.addSubMenu("Go to...", goTo);
    m.mappingEntries = true;
    return m;
}

void PPEModuleComponent::handleModuleMenuResult(int id, bool mappingEntries, uint8_t source)
{
    // JUCE reports a menu closed without a choice as 0.
    if (id < 1)
        return;
    const auto word = ppeModuleWord(coords);
    if (id == 1)
        editor.copyModule(word);
    else if (id == 2)
        editor.pasteModule(word);
    else if (id == 3)
    {
        const auto* kind = currentKind();
        if (kind == nullptr)
            return;
        if (typed)
        {
            // In typed sections, reset writes parameter 0 alone, because that byte selects the
            // kind.
            if (kind->param_count > 0)
                editor.submitEdit(ppeSetEdit({coords.section, coords.slot, 0}, uint8_t(kind->params[0].default_value)));
            return;
        }
        // The first edit goes out before grouping is switched on and the rest go out with it on.
        // Grouping is switched off after the loop, so it does not stay on for later edits.
        for (uint8_t p = 0; p < kind->param_count; ++p)
        {
            editor.submitEdit(ppeSetEdit({coords.section, coords.slot, p}, uint8_t(kind->params[p].default_value)));
            if (p == 0)
                editor.setEditGrouping(true);
        }
        editor.setEditGrouping(false);
    }
    else if ((id & PPEMenuIds::destination) != 0 && (id & PPEMenuIds::mappingFromSource) == 0)
    {
        // The patch may have changed while the menu was open: the free slot
        // is looked up again now, and without one nothing is written.
        const int slot = ppeFreeMappingSlot(editor.getPatch());
        // The low byte and the byte above it are the two halves of the destination, passed on in
        // the opposite order: an id with 3 in the upper byte and 5 in the low one passes 3, then
        // 5.
        if (mappingEntries && (id & 0xff) <= 128 && slot < metapatch_max_slots)
            ppeWriteMapping(editor, slot, source, uint8_t((id >> 8) & 0xff), uint8_t(id & 0xff));
    }
    else if ((id & ~0xff) == PPEMenuIds::mappingFromSource)
    {
        // Here the low byte is the mapping slot to select, and it is checked against the slot
        // count first.
        if (mappingEntries && (id & 0xff) < metapatch_max_slots)
            editor.selectModule(ppeModuleWord(metapatch_section_mappings, uint8_t(id & 0xff)));
    }
}

void PPEModuleComponent::showModulePopupMenu(const juce::MouseEvent&, bool titleEnabled)
{
    if (titleEnabled)
        editor.clearStatus();
    auto built = buildModuleMenu(titleEnabled);
    if (built.menu.getNumItems() == 0)
        return;
    ppeShowMenu(*this, std::move(built.menu), ppeMenuOptions(*this),
                [this, entries = built.mappingEntries, source = built.source](int id) {
                    handleModuleMenuResult(id, entries, source);
                });
}

// ---- title bar ------------------------------------------------------------------

PPEModuleComponent::Titlebar::Titlebar(PPEModuleComponent& o)
    : owner(o), activityIndicator(o.editor), monitorButton(o.editor)
{
    monitorButton.glyph = PPEIcons::headphones;
    // The point is read when the button is pressed, so a later refreshTitle needs no new callback.
    // Release always selects no point, which makes monitoring last as long as the press.
    monitorButton.onPress = [this] { owner.editor.setMonitorPoint(monitorPoint); };
    monitorButton.onRelease = [this] { owner.editor.setMonitorPoint(ppeMonitorNone); };
    // Both children start hidden; refreshTitle shows them where they apply.
    addChildComponent(monitorButton);
    addChildComponent(activityIndicator);
    setOpaque(true);
}

void PPEModuleComponent::Titlebar::resized()
{
    // Fills from the right with squares as high as the strip: in one 200 wide and 20 high the
    // monitor button starts at 180, and a visible indicator would start at 160.
    int w = getWidth();
    const int h = getHeight();
    if (monitorButton.isVisible())
    {
        const int s = std::min(w, h);
        monitorButton.setBounds(w - s, 0, s, h);
        w -= s;
    }
    if (activityIndicator.isVisible())
    {
        const int s = std::min(w, h);
        activityIndicator.setBounds(w - s, 0, s, h);
    }
}

void PPEModuleComponent::Titlebar::paint(juce::Graphics& g)
{
    const bool sel = owner.selected;
    const auto background = findColour(sel ? PPEColourId::accentColourId : PPEColourId::accentLightColourId);
    const auto text = findColour(sel ? PPEColourId::accentTextColourId : PPEColourId::accentLightTextColourId);
    g.fillAll(background);
    int f = std::max(0, getWidth() - 4);
    const int e = std::max(0, getHeight() - 4);
    int x = 2;
    if (titlePrefix.isNotEmpty())
    {
        const auto font = PPEFonts::bold(14.0f, -0.04f);
        // The prefix takes its text width plus 3, limited to the space there is, and the name gets
        // what is left. A prefix measuring 30 takes 33, so the name starts at 35.
        const int box = std::min(f, int(font.getStringWidthFloat(titlePrefix)) + 3);
        // Half-way to the text colour sets the prefix apart from the name,
        // where that still reads; the full text colour where it would not.
        g.setColour(ppeReadableTextOn(background, background.interpolatedWith(text, 0.5f), text));
        g.setFont(font);
        g.drawText(titlePrefix, 2, 2, box, e, juce::Justification::centredLeft, true);
        f -= box;
        x = box + 2;
    }
    if (titleName.isNotEmpty())
    {
        const auto font = PPEFonts::bold(14.0f, -0.03f);
        g.setColour(text);
        g.setFont(font);
        g.drawText(titleName, x, 2, std::min(f, int(font.getStringWidthFloat(titleName))), e,
                   juce::Justification::centredLeft, true);
    }
}

void PPEModuleComponent::Titlebar::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        owner.editor.setStatus(statusTitle, statusText);
}

void PPEModuleComponent::Titlebar::mouseExit(const juce::MouseEvent&)
{
    if (isEnabled())
        owner.editor.clearStatus();
}

void PPEModuleComponent::Titlebar::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        owner.showModulePopupMenu(e, isEnabled());
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    // A fixed module's title acts as part of the scrolling surface, so the press goes to the panel
    // and on to the container. For a draggable one, interval 0 turns off repeated drag events
    // until a drag really starts.
    if (!owner.draggable)
        owner.mouseDown(e.getEventRelativeTo(&owner));
    else
        juce::Desktop::getInstance().beginDragAutoRepeat(0);
}

void PPEModuleComponent::Titlebar::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    if (!owner.draggable)
    {
        // A press that began scrolling the column keeps scrolling it.
        owner.mouseDrag(e.getEventRelativeTo(&owner));
        return;
    }
    auto* dragContainer = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (owner.container == nullptr || dragContainer == nullptr)
        return;
    const auto relative = e.getEventRelativeTo(&owner);
    // Once the drag is running, further events just scroll the column when needed; JUCE moves the
    // dragged image itself.
    if (owner.dragging)
    {
        owner.container->dragAutoScroll(relative);
        return;
    }
    const auto distance = e.getPosition().getDistanceFrom(e.getMouseDownPosition());
    // A movement of 4 pixels separates a drag from a click with a slightly unsteady hand.
    if (!dragContainer->isDragAndDropActive() && int(distance) >= 4)
    {
        // Drop targets recognise the panel by its source component, so the description text is not
        // read. An empty image lets JUCE use a snapshot of the panel.
        dragContainer->startDragging("(unused)", &owner, juce::ScaledImage(), false);
        owner.dragging = true;
        // Repeats the drag event every 100 ms even while the mouse is still, so the column keeps
        // scrolling when the panel is held near its end.
        juce::Desktop::getInstance().beginDragAutoRepeat(100);
    }
}

void PPEModuleComponent::Titlebar::mouseUp(const juce::MouseEvent& e)
{
    owner.dragging = false;
    if (!owner.draggable && e.mods.isLeftButtonDown())
        owner.mouseUp(e.getEventRelativeTo(&owner));
    // In a JUCE mouseUp the modifiers still include the button being released, so this test works.
    // Requiring an unmoved position keeps a scroll or a reorder from also selecting the module.
    const bool leftAlone = e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown() && !e.mods.isMiddleButtonDown();
    if (leftAlone && e.getPosition() == e.getMouseDownPosition())
        owner.editor.selectModule(ppeModuleWord(owner.coords));
}

// ---- activity indicator and monitor button ---------------------------------------

void PPEModuleComponent::TitlebarActivityIndicator::setSelected(bool s)
{
    if (s != selected)
    {
        selected = s;
        repaint();
    }
}

void PPEModuleComponent::TitlebarActivityIndicator::paint(juce::Graphics& g)
{
    const auto background = findColour(selected ? PPEColourId::accentColourId : PPEColourId::accentLightColourId);
    const auto ring = findColour(selected ? PPEColourId::accentTextColourId : PPEColourId::accentLightTextColourId);
    // The fill shows the magnitude and the ring shows the sign. At -0.5 the centre is halfway from
    // background to ring colour, and the ring itself is halfway to the accent colour; at +0.5 the
    // ring keeps its own colour.
    const float magnitude = std::min(std::abs(std::isfinite(level) ? level : 0.0f), 1.0f);
    const auto ringColour = level < 0.0f ? ring.interpolatedWith(findColour(PPEColourId::accentColourId), magnitude) : ring;
    g.fillAll(background);
    const juce::Rectangle<float> circle(float((getWidth() - 4) / 2), float((getHeight() - 4) / 2), 4.0f, 4.0f);
    g.setColour(ringColour);
    g.drawEllipse(circle, 2.0f);
    g.setColour(background.interpolatedWith(ring, magnitude));
    g.fillEllipse(circle);
}

void PPEModuleComponent::Titlebar::IconPushButton::setSelected(bool s)
{
    if (s != selected)
    {
        selected = s;
        repaint();
    }
}

void PPEModuleComponent::Titlebar::IconPushButton::mouseEnter(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    hovered = true;
    editor.setStatus(statusTitle, statusText);
    repaint();
}

void PPEModuleComponent::Titlebar::IconPushButton::mouseExit(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    hovered = false;
    editor.clearStatus();
    repaint();
}

void PPEModuleComponent::Titlebar::IconPushButton::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    pressed = true;
    repaint();
    if (onPress)
        onPress();
}

void PPEModuleComponent::Titlebar::IconPushButton::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown() || !pressed)
        return;
    // JUCE keeps sending drag events to the pressed component even outside its bounds, so hovering
    // is worked out from the position here.
    const bool over = getLocalBounds().contains(e.getPosition());
    if (over != hovered)
    {
        hovered = over;
        repaint();
    }
}

void PPEModuleComponent::Titlebar::IconPushButton::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    // Called wherever the pointer is, so dragging off the button before letting go still ends what
    // the press began.
    if (onRelease)
        onRelease();
    if (pressed && hovered)
        mouseExit(e);
    pressed = false;
    repaint();
}

void PPEModuleComponent::Titlebar::IconPushButton::paint(juce::Graphics& g)
{
    const auto base = findColour(selected ? PPEColourId::accentColourId : PPEColourId::accentLightColourId);
    const auto alternate = findColour(selected ? PPEColourId::accentLightColourId : PPEColourId::accentColourId);
    g.fillAll(base);
    // Three looks: pressed under the pointer, hovered with the selected and unselected colours
    // swapped, and plain. Dragging off while pressed goes back to plain.
    const auto box = hovered && pressed ? findColour(PPEColourId::barBackgroundColourId) : hovered ? alternate : base;
    g.setColour(box);
    g.fillRoundedRectangle(2.0f, 2.0f, float(std::max(0, getWidth() - 4)), float(std::max(0, getHeight() - 4)), 2.0f);
    const auto own = findColour(selected ? PPEColourId::accentTextColourId : PPEColourId::accentLightTextColourId);
    const auto other = findColour(selected ? PPEColourId::accentLightTextColourId : PPEColourId::accentTextColourId);
    auto colour = hovered && pressed ? findColour(PPEColourId::barTextColourId) : hovered ? other : own;
    if (!isEnabled())
        colour = colour.interpolatedWith(box, 0.5f);
    if (glyph != nullptr)
        PPEIconFont::drawCentred(g, glyph, float(getHeight()) * 0.5f, colour, getLocalBounds(),
                                 2.0f * getDesktopScaleFactor());
}
