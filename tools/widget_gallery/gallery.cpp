/*
 * Draws the editor's widgets into off-screen images, one per colour scheme and scale, with nothing
 * clicked or hovered for real: pressed, hovered and modulated looks are set by hand. renderSheet
 * makes a look and feel, a RecordingEditor and a Sheet, lets two functions fill the sheet row by
 * row, fixes its height and takes a snapshot. The rows share the editor's patch, and looking up a
 * parameter can change the kind of a slot in it, so the menus and module columns near the end
 * depend on the rows before them. renderMatrixSheet skips the row layout and stacks two complete
 * views, each with its own editor.
 */
#include "gallery.h"

#include "gui/PPEFonts.h"
#include "gui/PPELookAndFeel.h"
#include "gui/controls/PPEBlurredOverlay.h"
#include "gui/controls/PPEIconFont.h"
#include "gui/controls/PPEParamWidgets.h"
#include "gui/controls/PPEPopupMenuItem.h"
#include "gui/controls/PPESmallDisplays.h"
#include "gui/controls/PPEStatusBarComponent.h"
#include "gui/controls/PPEToolbarButton.h"
#include "gui/controls/PPEToolbarKnob.h"
#include "gui/views/PPEModuleColumnComponent.h"
#include "gui/views/PPESimpleViewComponent.h"
#include "gui/views/PPEValueMenus.h"
#include "patch/bank.h"
#include "recording_editor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace gallery {
namespace {

// Nothing wraps: a row wider than this is cut off in the picture. The module columns come close,
// with 110 for the caption, three times 264 and two gaps of 8 ending at 918.
constexpr int sheetWidth = 960;
constexpr int captionWidth = 110;

// Paints through a function: for look-and-feel drawing that needs no widget.
class Painter : public juce::Component
{
public:
    // The function runs at snapshot time, long after the row was built, so whatever it captures by
    // reference must still be alive then. It gets the painter itself so that it can ask for the
    // cell's size.
    explicit Painter(std::function<void(juce::Graphics&, Painter&)> f) : paintFunction(std::move(f)) {}
    void paint(juce::Graphics& g) override { paintFunction(g, *this); }

private:
    std::function<void(juce::Graphics&, Painter&)> paintFunction;
};

// The sheet: rows of widgets, each row with a caption on the left.
class Sheet : public juce::Component
{
public:
    // Builds the widget in place from the remaining arguments, puts it at the cursor and moves the
    // cursor right by its width and a gap of 8. The returned reference stays good while the sheet
    // lives, because the vector holds pointers and only those move when it grows.
    template <typename T, typename... Args> T& add(int w, int h, Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& widget = *owned;
        addAndMakeVisible(widget);
        widget.setBounds(x, y, w, h);
        x += w + 8;
        // The tallest widget decides where the next row starts. Resizing a widget after add() does
        // not change this.
        rowHeight = std::max(rowHeight, h);
        children.push_back(std::move(owned));
        return widget;
    }
    // Keeps a component that lives inside another one alive with the sheet.
    template <typename T> T& keep(std::unique_ptr<T> owned)
    {
        // The reference is taken before the pointer is moved away. Unlike add(), this neither
        // shows nor places the component: the caller has to give it a parent and bounds.
        T& widget = *owned;
        children.push_back(std::move(owned));
        return widget;
    }
    // Keeps a built menu (its items are shown as components) alive with the sheet.
    void keepMenu(juce::PopupMenu menu) { menus.push_back(std::move(menu)); }
    Painter& paintCell(int w, int h, std::function<void(juce::Graphics&, Painter&)> f)
    {
        return add<Painter>(w, h, std::move(f));
    }
    // Closes the row before it and opens a new one, so it has to come before the widgets of its
    // row. The first call finds a height of 0 and stays at y 10; after the knobs, whose tallest is
    // 64, the next row starts 74 lower.
    void row(const juce::String& caption)
    {
        if (rowHeight > 0)
            y += rowHeight + 10;
        rowHeight = 0;
        x = captionWidth;
        captions.push_back({caption, y});
    }
    // No row() call follows the last row, so its height is added here. Until this runs the sheet
    // has no size and a snapshot would be empty.
    void finish() { setSize(sheetWidth, y + rowHeight + 10); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(PPEColourId::backgroundColourId));
        g.setColour(findColour(PPEColourId::headerTextColourId));
        g.setFont(PPEFonts::bold(12.0f, -0.03f));
        for (const auto& c : captions)
            g.drawText(c.first, 8, c.second, captionWidth - 12, 16, juce::Justification::centredLeft, true);
    }

private:
    // Members are destroyed in reverse order, so the components go before the menus that own some
    // of their children.
    std::vector<juce::PopupMenu> menus;
    // Holds nested components next to their parents. That is no double ownership: a JUCE component
    // leaves its parent when destroyed and only detaches its children, so they can go in any
    // order.
    std::vector<std::unique_ptr<juce::Component>> children;
    std::vector<std::pair<juce::String, int>> captions;
    // The cursor for the next cell, and the height of the open row so far.
    int x = captionWidth, y = 10, rowHeight = 0;
};

// Real JUCE widgets find the look and feel through the sheet, while tooltip, menu bar and popup
// menu are drawn by calling it directly. Those paint functions keep a reference to lf, so it must
// outlive the snapshot.
void addLookAndFeelRows(Sheet& sheet, PPELookAndFeel& lf)
{
    sheet.row("Buttons");
    sheet.add<juce::TextButton>(90, 26, "Cancel");
    auto& disabled = sheet.add<juce::TextButton>(90, 26, "Disabled");
    disabled.setEnabled(false);
    auto& left = sheet.add<juce::TextButton>(60, 26, "Left");
    // This is only a drawing hint about which side joins a neighbour; the two buttons still stand
    // 8 apart.
    left.setConnectedEdges(juce::Button::ConnectedOnRight);
    auto& right = sheet.add<juce::TextButton>(60, 26, "Right");
    right.setConnectedEdges(juce::Button::ConnectedOnLeft);
    auto& combo = sheet.add<juce::ComboBox>(140, 26);
    combo.addItem("Sawtooth", 1);
    combo.setSelectedId(1, juce::dontSendNotification);
    auto& editor = sheet.add<juce::TextEditor>(120, 26);
    editor.setText("440.0 Hz", false);
    const juce::String tip = "A tooltip explains the control under the pointer, in lines of balanced length";
    // Only the size of the result is used. The cell is made exactly that big, so the text is drawn
    // in the area it was measured for.
    const auto tipBounds = lf.getTooltipBounds(tip, {0, 0}, {0, 0, 1000, 1000});
    sheet.paintCell(tipBounds.getWidth(), tipBounds.getHeight(), [&lf, tip](juce::Graphics& g, Painter& p) {
        lf.drawTooltip(g, tip, p.getWidth(), p.getHeight());
    });

    sheet.row("Menu bar");
    sheet.paintCell(360, 24, [&lf](juce::Graphics& g, Painter& p) {
        // Never shown: the drawing calls need a menu bar component as an argument.
        juce::MenuBarComponent bar;
        lf.drawMenuBarBackground(g, p.getWidth(), p.getHeight(), false, bar);
        const char* names[] = {"File", "Edit", "Patch", "View"};
        for (int i = 0; i < 4; ++i)
        {
            // Origin and clip add up within one graphics context, so each item needs its own saved
            // state. Without it the third item would start at 60 + 120 = 180 instead of 120,
            // inside a clip that had already shrunk to nothing.
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(i * 60, 0);
            g.reduceClipRegion(0, 0, 60, p.getHeight());
            // The flags make "Edit" the item under the pointer and "Patch" the one whose menu is
            // open.
            lf.drawMenuBarItem(g, 60, p.getHeight(), i, names[i], i == 1, i == 2, true, bar);
        }
    });

    sheet.row("Popup menu");
    // The content needs 2 + 22 for the header, six items of 24 and a separator of 8, which is 176
    // of the 192. A new entry of 24 would no longer fit.
    sheet.paintCell(230, 192, [&lf](juce::Graphics& g, Painter& p) {
        lf.drawPopupMenuBackground(g, p.getWidth(), p.getHeight());
        struct Entry
        {
            const char* text;
            bool separator, active, highlighted, ticked, sub;
            const char* shortcut;
        };
        // Each entry has a different mix of flags, including a highlight on an inactive item.
        const Entry entries[] = {
            {"Undo", false, true, false, false, false, "Ctrl+Z"},
            {"Redo", false, false, false, false, false, "Ctrl+Shift+Z"},
            {"", true, true, false, false, false, ""},
            {"Feedback fast", false, true, false, true, false, ""},
            {"Appearance", false, true, true, false, true, ""},
            {"Inactive highlighted", false, false, true, false, false, ""},
            {"Tunings", false, true, false, false, true, ""},
        };
        int y = 2;
        lf.drawPopupMenuSectionHeader(g, {2, y, p.getWidth() - 4, 22}, "Section");
        y += 22;
        for (const auto& e : entries)
        {
            const int h = e.separator ? 8 : 24;
            lf.drawPopupMenuItem(g, {2, y, p.getWidth() - 4, h}, e.separator, e.active, e.highlighted, e.ticked, e.sub,
                                 e.text, e.shortcut, nullptr, nullptr);
            y += h;
        }
    });
    struct ItemSpec
    {
        const char* name;
        const char* shortName;
        const char* description;
        int accent;
        bool ticked, sub, highlighted;
    };
    const ItemSpec items[] = {
        {"Red", "Red", "", 1, true, false, false},
        {"Yellow", "Yellow", "", 3, false, false, true},
        {"Control A", "A", "", 9, true, false, false},
        {"Modulators", "", "Modulator slots and the velocity envelope", 9, true, true, false},
        {"MOD3 (Simple LFO)", "", "Using Control A", 9, false, false, true},
    };
    int y0 = 0;
    // Added at the greatest height five items could need, then cut to the real one below: three of
    // 20 and two of 34 give 128. The row height does not suffer, as the painted menu beside it is
    // taller at 192.
    auto& column = sheet.add<juce::Component>(260, 5 * 34);
    for (const auto& spec : items)
    {
        auto* item = &sheet.keep(
            std::make_unique<PPEPopupMenuItem>(spec.name, spec.shortName, spec.description, spec.accent));
        item->setPreviewState(spec.ticked, spec.sub, spec.highlighted);
        // Items with a description get a second line's worth of height. The value menus further
        // down use the same two heights, so change both together.
        const int h = juce::String(spec.description).isEmpty() ? 20 : 34;
        item->setBounds(0, y0, 260, h);
        y0 += h;
        column.addAndMakeVisible(item);
    }
    column.setSize(260, y0);
}

// A parameter of the catalogue that fits a test, with the coordinates of a
// slot that holds its kind (typed slots get the kind put in the patch).
struct FoundParam
{
    metapatch_param_coords_t coords;
    const metapatch_param_t* param;
};

// Returns the first match, trying kinds from 0 up and the parameters of each in order; parameters
// without a type are skipped. The slot is chosen by the caller, not searched for. In a typed
// section a match also writes to the editor's patch, so this is not a plain lookup.
template <typename Pred> FoundParam findParam(RecordingEditor& editor, uint8_t section, Pred pred, uint8_t slot = 0)
{
    const auto& sec = metapatch_sections[section];
    for (uint8_t kind = 0; kind < sec.kind_count; ++kind)
    {
        const auto& k = sec.modules[kind];
        // In the general section a slot's number is also its kind, so only that one kind is
        // searched. Asking for the main mix block never returns a parameter of another block.
        if (section == metapatch_section_general && kind != slot)
            continue;
        for (uint8_t p = 0; p < k.param_count; ++p)
            if (k.params[p].type != nullptr && pred(*k.params[p].type, p))
            {
                // The first byte of a typed slot is its kind. Without this write the coordinates
                // could point into a slot of another kind, where the same index means a different
                // parameter.
                if (sec.typed != 0)
                    metapatch_slot_bytes(editor.patch.body, section, slot)[0] = kind;
                return {{section, slot, p}, &k.params[p]};
            }
    }
    // With no match the caller still gets a usable parameter, the first of the first kind, and the
    // patch stays as it was. A wrong predicate therefore shows up as an odd widget in the picture,
    // not as an error.
    return {{section, slot, 0}, &sec.modules[0].params[0]};
}

// The value is cut to a byte, so pass 0 to 255. Returning the widget lets callers chain a preview
// state onto the call.
template <typename W> W& addWidget(Sheet& sheet, RecordingEditor& editor, const FoundParam& f, int w, int h, int value)
{
    auto& widget = sheet.add<W>(w, h, editor, f.coords, *f.param);
    widget.setValue(uint8_t(value), f.coords.parameter);
    return widget;
}

// A panel with some content and the blurred overlay painted over it.
class OverlayDemo : public juce::Component
{
public:
    OverlayDemo() : overlay(*this) {}
    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(PPEColourId::backgroundAltColourId));
        for (int i = 0; i < 6; ++i)
        {
            // Fixed arithmetic scatters the squares the same way on each run: the tops come out at
            // 30, 67, 104, 51, 88 and 35.
            g.setColour(findColour(i % 2 == 0 ? PPEColourId::accentColourId : PPEColourId::valueLightColourId));
            g.fillRoundedRectangle(float(20 + i * 70), 30.0f + float((i * 37) % 90), 50.0f, 50.0f, 6.0f);
        }
        g.setColour(findColour(PPEColourId::textColourId));
        g.setFont(PPEFonts::bold(18.0f, -0.03f));
        g.drawText("Behind the overlay", 20, 150, 300, 24, juce::Justification::centredLeft);
    }
    // JUCE calls this after paint(), so the squares and the text are already there when the
    // overlay is drawn.
    void paintOverChildren(juce::Graphics& g) override { overlay.paint(g); }
    PPEBlurredOverlay overlay;
};

// Slots are shared out between the lookups: oscillator slot 0 goes to the tabs, 1 to the switches
// and 2 to the checkboxes, modulator slot 1 to a source selector and 2 to the spinners. If two
// lookups shared a typed slot, the later one could change the kind under widgets that already
// point at it.
void addWidgetRows(Sheet& sheet, RecordingEditor& editor)
{
    // Both the match and the fallback lead to parameter 0 of block 0, so this cannot miss.
    const auto volume = findParam(editor, metapatch_section_general, [](const metapatch_type_t&, uint8_t p) { return p == 0; });
    const auto pan = findParam(editor, metapatch_section_general,
                               [](const metapatch_type_t& t, uint8_t) { return t.bipolar != 0; }, metapatch_block_mix_main);
    const auto macro = findParam(editor, metapatch_section_general,
                                 [](const metapatch_type_t& t, uint8_t) { return t.role == metapatch_role_macro; },
                                 metapatch_block_macros);

    sheet.row("Knobs");
    for (int v : {0, 40, 100, 127})
        addWidget<PPEParamKnob>(sheet, editor, volume, 48, 48, v);
    for (int v : {20, 64, 110})
        addWidget<PPEParamKnob>(sheet, editor, pan, 48, 48, v);
    {
        // Modulated: the fainter pointer in the complement colours.
        auto& knob = addWidget<PPEParamKnob>(sheet, editor, volume, 64, 64, 90);
        // Zero is a real offset, used just below, so the zero-filled entries are first set to -1
        // to keep them from naming a parameter. The one entry left in use says 30 while the knob
        // holds 90, which sets the two pointers well apart.
        synth_voice_feedback_t feedback {};
        for (auto& o : feedback.modulated_offset)
            o = -1;
        feedback.modulated_offset[0] = 0;
        feedback.modulated_value[0] = 30;
        knob.updateFeedback(&feedback);
    }
    addWidget<PPEParamKnob>(sheet, editor, macro, 48, 48, 80).setMatrixStyle(true);
    {
        auto& knob = addWidget<PPEParamKnob>(sheet, editor, volume, 48, 48, 72);
        knob.showBubbleNow();
    }
    sheet.row("Small knob");
    {
        // A mapping strip's small knob has a compact bubble.
        auto& knob = addWidget<PPEParamKnob>(sheet, editor, volume, 24, 24, 72);
        knob.showBubbleNow();
    }

    sheet.row("Module tabs");
    const auto oscType = findParam(editor, metapatch_section_osc,
                                   [](const metapatch_type_t& t, uint8_t) { return t.role == metapatch_role_module_kind; });
    // The three tabs are plain, selected and pressed.
    for (int state = 0; state < 3; ++state)
    {
        auto& tab = addWidget<PPEParamSelector>(sheet, editor, oscType, 120, 24, 27);
        tab.setSelected(state == 1);
        tab.setPreviewPressed(state == 2);
    }
    sheet.row("Selectors");
    const auto source = findParam(editor, metapatch_section_mappings,
                                  [](const metapatch_type_t& t, uint8_t) { return t.role == metapatch_role_value_source; });
    addWidget<PPEParamSelector>(sheet, editor, source, 120, 30, 2);
    addWidget<PPEParamSelector>(sheet, editor, source, 120, 30, 14).setPreviewPressed(true);
    addWidget<PPEParamSelector>(sheet, editor, source, 120, 40, 3);
    {
        auto& live = addWidget<PPEParamSelector>(sheet, editor, source, 120, 30, 2);
        synth_voice_feedback_t feedback {};
        // The index equals the selector's value of 2, so the level belongs to the source it shows.
        feedback.sources[2] = 0.7f;
        live.updateFeedback(&feedback);
    }

    sheet.row("Destinations");
    const metapatch_param_coords_t destination {metapatch_section_mappings, 2, metapatch_mapping_destination_module};
    const auto& mappingKind = metapatch_sections[metapatch_section_mappings].modules[0];
    for (int state = 0; state < 3; ++state)
    {
        // One widget stands for two neighbouring parameters, module and parameter. It is built
        // with the first and then given both values, each with its own index.
        auto& d = sheet.add<PPEParamDestinationSelector>(200, 30, editor, destination,
                                                         mappingKind.params[metapatch_mapping_destination_module]);
        const uint8_t* map = metapatch_slot_bytes(editor.patch.body, metapatch_section_mappings, 2);
        d.setValue(map[metapatch_mapping_destination_module], metapatch_mapping_destination_module);
        // The third selector gets 100 in place of the patch's parameter; the patch itself is not
        // touched.
        d.setValue(state == 2 ? 100 : map[metapatch_mapping_destination_param], metapatch_mapping_destination_param);
        d.setPreviewPressed(state == 1);
    }
    // A value source selector inside a module shows the short name.
    const auto modSource = findParam(editor, metapatch_section_mod,
                                     [](const metapatch_type_t& t, uint8_t) { return t.role == metapatch_role_value_source; }, 1);
    addWidget<PPEParamSelector>(sheet, editor, modSource, 80, 30, 2);
    // An invalid value keeps its last text, faded.
    addWidget<PPEParamSelector>(sheet, editor, source, 110, 30, 3).setValue(120, source.coords.parameter);

    sheet.row("Switches");
    // Two choices alone do not tell a switch box from a checkbox: the switch role does. This
    // lookup excludes that role and the checkbox lookup below asks for it.
    const auto switchParam = findParam(editor, metapatch_section_osc, [](const metapatch_type_t& t, uint8_t) {
        return t.kind == metapatch_type_kind_choices && t.choice_count == 2 && t.role != metapatch_role_switch;
    }, 1);
    addWidget<PPEParamSwitchbox>(sheet, editor, switchParam, 70, 30, 0);
    addWidget<PPEParamSwitchbox>(sheet, editor, switchParam, 70, 30, 1);
    addWidget<PPEParamSwitchbox>(sheet, editor, switchParam, 70, 30, 0).setPreviewPressed(true);
    addWidget<PPEParamSwitchbox>(sheet, editor, switchParam, 90, 40, 1);
    const auto checkParam = findParam(editor, metapatch_section_osc, [](const metapatch_type_t& t, uint8_t) {
        return t.kind == metapatch_type_kind_choices && t.choice_count == 2 && t.role == metapatch_role_switch;
    }, 2);
    addWidget<PPEParamCheckbox>(sheet, editor, checkParam, 30, 30, 0);
    addWidget<PPEParamCheckbox>(sheet, editor, checkParam, 30, 30, 1);
    addWidget<PPEParamCheckbox>(sheet, editor, checkParam, 30, 30, 0).setPreviewPressed(true);
    const auto spinParam = findParam(editor, metapatch_section_mod, [](const metapatch_type_t& t, uint8_t) {
        return t.kind == metapatch_type_kind_range;
    }, 2);
    addWidget<PPEParamSpinner>(sheet, editor, spinParam, 70, 30, 5);
    addWidget<PPEParamSpinner>(sheet, editor, spinParam, 70, 30, 7).setPreviewState(false, true, 0);
    addWidget<PPEParamSpinner>(sheet, editor, spinParam, 70, 30, 9).setPreviewState(true, true, 1);
    addWidget<PPEParamSpinner>(sheet, editor, spinParam, 70, 30, 12).setPreviewState(true, true, -1);

    sheet.row("Displays");
    const char* captions[] = {"OSC1", "OSC2", "SFX1", "MOD3"};
    for (int i = 0; i < 4; ++i)
    {
        auto& b = sheet.add<PPETextButton>(56, 22, editor);
        b.text = captions[i];
        b.hovered = i == 1;
        b.selected = i == 2;
        b.dimmed = i == 3;
    }
    auto& label = sheet.add<PPELabelComponent>(90, 20, editor);
    label.text = "Cutoff";
    struct MeterSpec
    {
        const char* text;
        float level;
        bool bipolar;
    };
    // The two bipolar meters take the same distance on either side of zero; the others show a half
    // and a full level.
    for (const auto& m : {MeterSpec {"EXP", 0.5f, false}, MeterSpec {"BEND", -0.5f, true},
                          MeterSpec {"BEND", 0.5f, true}, MeterSpec {"A", 1.0f, false}})
    {
        auto& meter = sheet.add<PPEValueMeterComponent>(52, 22, editor);
        meter.text = m.text;
        meter.level = m.level;
        meter.bipolar = m.bipolar;
    }
    // The last value goes past 100, to show how an overload looks.
    for (int load : {42, 100, 131})
        sheet.add<PPECPULoadComponent>(60, 22, editor).setLoad(load);

    sheet.row("Status bar");
    {
        auto& bar = sheet.add<PPEStatusBarComponent>(700, 26);
        bar.setStatus("Cutoff", "Frequency above which the filter attenuates the signal");
        // Nothing in renderSheet runs the message loop before the snapshot, so a pending update
        // has to be flushed by hand.
        bar.flushPendingRepaint();
        for (const char* name : {"EXP", "A", "B"})
        {
            auto& meter = sheet.keep(std::make_unique<PPEValueMeterComponent>(editor));
            meter.text = name;
            meter.level = 0.3f;
            meter.setSize(44, 10);
            bar.addAndMakeVisible(meter);
        }
        auto& load = sheet.keep(std::make_unique<PPECPULoadComponent>(editor));
        load.setLoad(57);
        load.setSize(56, 10);
        bar.addAndMakeVisible(load);
        // The bar got its bounds while it was still empty, and the meters only have a size, no
        // position. Laying it out again now puts them in place.
        bar.resized();
    }

    sheet.row("Toolbar");
    {
        auto& row = sheet.add<PPEStatusBarComponent>(800, 40);
        // The status bar class also serves as the toolbar here. Both flags are set before the
        // closing resized(), so that the layout there sees them.
        row.leftToRight = row.largeText = true;
        const auto addButton = [&](int width) -> PPEToolbarButton& {
            auto& b = sheet.keep(std::make_unique<PPEToolbarButton>(editor));
            b.setSize(width, 36);
            row.addAndMakeVisible(b);
            return b;
        };
        const char* icons[] = {PPEIcons::undo, PPEIcons::redo, PPEIcons::chevronLeft, PPEIcons::chevronRight,
                               PPEIcons::copy, PPEIcons::paste};
        for (int i = 0; i < 6; ++i)
        {
            auto& b = addButton(36);
            b.contentKind = PPEToolbarButton::iconContent;
            b.iconGlyph = icons[i];
            // By index: 1 is hovered, 2 is hovered and pressed, 3 is dimmed and 5 is disabled,
            // while 0 and 4 stay plain.
            b.isHovered = i == 1 || i == 2;
            b.isPressed = i == 2;
            b.isDimmed = i == 3;
            if (i == 5)
                b.setEnabled(false);
        }
        auto& midi = addButton(36);
        midi.contentKind = PPEToolbarButton::fontaudioContent;
        midi.fontaudioGlyph = fontaudio::MidiPlug;
        auto& midiOn = addButton(36);
        midiOn.contentKind = PPEToolbarButton::fontaudioContent;
        midiOn.fontaudioGlyph = fontaudio::MidiPlug;
        midiOn.isToggled = true;
        auto& mode = addButton(64);
        mode.contentKind = PPEToolbarButton::textContent;
        mode.caption = "MODE";
        mode.text = "Poly";
        auto& tempo = addButton(64);
        tempo.contentKind = PPEToolbarButton::textContent;
        tempo.caption = "TEMPO";
        tempo.text = "120";
        tempo.isToggled = true;
        auto& view = addButton(80);
        view.contentKind = PPEToolbarButton::textContent;
        view.text = "Advanced";
        view.textHeight = 0.0f;
        // These knobs are given values over the full byte, unlike the parameter knobs above, which
        // stop at 127.
        for (int v : {0, 160, 255})
        {
            auto& knob = sheet.keep(std::make_unique<PPEToolbarKnob>(editor));
            knob.setValueQuietly(uint8_t(v));
            knob.setSize(36, 36);
            row.addAndMakeVisible(knob);
        }
        // Needed for the same reason as in the status bar: buttons and knobs were added after the
        // row had its bounds.
        row.resized();
    }
    sheet.row("Page toggle");
    for (int state = 0; state < 3; ++state)
    {
        auto& alt = sheet.add<PPEToolbarButton>(70, 30, editor);
        alt.backgroundStyle = true;
        alt.contentKind = PPEToolbarButton::textContent;
        alt.text = "ALT MTX";
        alt.isToggled = state == 1;
        alt.isHovered = state == 2;
    }

    sheet.row("Value menus");
    {
        // The patch colour choices and the top of the value-source list, as built.
        const auto* colour = metapatch_find_type("color");
        // If the catalogue has no such type the menu is empty, and its cell ends up with a height
        // of 0.
        auto colours = colour != nullptr ? valueChoiceSubMenu(*colour, 3, &editor.patch, nullptr) : juce::PopupMenu();
        auto sources = valueChoiceSubMenu(metapatch_type_value_source, 14, &editor.patch, nullptr);
        for (auto* menu : {&colours, &sources})
        {
            // The items are stacked in a loose component first, because the height of the cell is
            // only known once all of them have been walked.
            auto column = std::make_unique<juce::Component>();
            int y = 0;
            for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();)
            {
                auto& item = it.getItem();
                auto* custom = dynamic_cast<PPEPopupMenuItem*>(item.customComponent.get());
                // Entries without a component of this class have nothing to show here and take no
                // space.
                if (custom == nullptr)
                    continue;
                // The tick and the submenu arrow come from the menu item, as the component is
                // shown without an open menu to supply them.
                custom->setPreviewState(item.isTicked, item.subMenu != nullptr, false);
                const int h = custom->description.isEmpty() ? 20 : 34;
                custom->setBounds(0, y, 230, h);
                column->addAndMakeVisible(custom);
                y += h;
            }
            sheet.add<juce::Component>(230, y).addChildComponent(column.get());
            column->setBounds(0, 0, 230, y);
            column->setVisible(true);
            sheet.keep(std::move(column));
            // The items own the components just placed in the column. If the menu died at the end
            // of this block they would go with it, and the snapshot would show an empty column.
            sheet.keepMenu(std::move(*menu));
        }
    }

    sheet.row("Module columns");
    {
        // Panels of the patch as the gallery left it: each column at the
        // advanced view's column width, OSC1 focused.
        struct ColumnSpec
        {
            const char* title;
            uint8_t section, slots;
        };
        // The same byte that renderMatrixSheet fills its whole change mask with, here for a single
        // panel.
        const uint8_t whole = '!';
        for (const auto& spec : {ColumnSpec {"GENERAL", 0, 8}, ColumnSpec {"OSCILLATORS", 1, 3}, ColumnSpec {"MODULATORS", 3, 16}})
        {
            auto& column = sheet.add<PPEModuleColumnComponent>(264, 420, editor, spec.title, false, false);
            for (uint8_t slot = 0; slot < spec.slots; ++slot)
            {
                // The panel joins the column before it is refreshed, because the refresh also
                // takes the column's button for that slot. Layout follows once all panels are
                // filled.
                auto* panel = new PPEModuleComponent(editor, {spec.section, slot});
                panel->setSize(263, 20);
                column.addModule(panel);
                panel->refreshFromPatch(whole, column.getButton(slot));
            }
            column.layoutModules();
            // All three columns get the same selection, but only the one built for section 1 has
            // that module.
            column.setSelectedModule({1, 0});
        }
    }
    sheet.row("Mappings");
    {
        auto& strip = sheet.add<PPEModuleColumnComponent>(800, 146, editor, nullptr, true, false);
        // Same order as in the columns above: add, refresh, and lay out once at the end. Slot 2 is
        // the one whose destination the selectors further up read.
        for (uint8_t slot = 0; slot < 32; ++slot)
        {
            auto* panel = new PPEModuleComponent(editor, {metapatch_section_mappings, slot});
            panel->setSize(230, 20);
            strip.addModule(panel);
            panel->refreshFromPatch('!', strip.getButton(slot));
        }
        strip.layoutModules();
        strip.setSelectedModule({metapatch_section_mappings, 1});
    }

    sheet.row("Overlay");
    {
        auto& demo = sheet.add<OverlayDemo>(460, 200);
        demo.overlay.show("Import patch", "Release the mouse button to import the dragged patch");
        // At a width of 200 the squares from x 230 on fall outside, so less lies behind this
        // overlay.
        auto& plain = sheet.add<OverlayDemo>(200, 200);
        plain.overlay.show({}, {});
    }
}

} // namespace

// Goes theme by theme with three accents each, so entries 0 to 2 belong to theme 0 and entry 3
// starts theme 1.
std::vector<PPEColourScheme> referenceSchemes()
{
    std::vector<PPEColourScheme> schemes;
    for (uint32_t theme = 0; theme < uint32_t(ppeThemeCount); ++theme)
        for (uint32_t accent : {0u, 3u, 6u})
            schemes.push_back({theme, accent});
    return schemes;
}

// Theme 1 with accent 3 gives "gallery_t1_a3". The scale is not in the name, so a caller that
// renders one scheme at several scales has to tell the pictures apart itself.
juce::String sheetName(PPEColourScheme scheme)
{
    return "gallery_t" + juce::String(scheme.theme) + "_a" + juce::String(scheme.accent);
}

juce::Image renderSheet(PPEColourScheme scheme, float scale)
{
    // The order of these three locals matters: they are destroyed in reverse, so the sheet and its
    // widgets go first, then the editor they refer to, then the look and feel.
    auto lf = makeLookAndFeel(scheme);
    RecordingEditor editor;
    Sheet sheet;
    sheet.setLookAndFeel(lf.get());
    addLookAndFeelRows(sheet, *lf);
    addWidgetRows(sheet, editor);
    sheet.finish();
    // The picture is scale times the sheet's size, so a scale of 2 gives 1920 pixels across.
    auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, scale);
    sheet.setLookAndFeel(nullptr);
    return image;
}

// Stacks two pages in one picture of 981 by 980 units: the startup patch on top, and below it the
// alternate page with the patch a new RecordingEditor starts with.
juce::Image renderMatrixSheet(PPEColourScheme scheme, float scale)
{
    constexpr int viewWidth = 981, viewHeight = 490; // the view area of the smallest window
    auto lf = makeLookAndFeel(scheme);
    juce::Component sheet;
    sheet.setLookAndFeel(lf.get());
    sheet.setSize(viewWidth, 2 * viewHeight);
    // Declared before the views, which hold on to an editor each. Keeping pointers means an editor
    // stays where it is when the vector grows.
    std::vector<std::unique_ptr<RecordingEditor>> editors;
    std::vector<std::unique_ptr<PPESimpleViewComponent>> views;
    for (int page = 0; page < 2; ++page)
    {
        auto editor = std::make_unique<RecordingEditor>();
        if (page == 0)
            editor->patch = startupPatch();
        // Patch and page are set before the view is built on this editor, so it never sees a
        // half-prepared one.
        editor->alternate = page == 1;
        auto view = std::make_unique<PPESimpleViewComponent>(*editor);
        sheet.addAndMakeVisible(*view);
        view->setBounds(0, page * viewHeight, viewWidth, viewHeight);
        view->applyColourScheme(scheme);
        char all[metapatch_change_mask_size];
        // Marks the entire mask as changed, so that the refresh covers the whole patch and not
        // just a part.
        std::memset(all, '!', sizeof all);
        view->refreshFromPatch(all);
        // One feedback tick at rest, as the open editor gives the shown view.
        synth_voice_feedback_t feedback {};
        for (auto& o : feedback.modulated_offset)
            o = -1;
        view->updateFeedback(&feedback);
        editors.push_back(std::move(editor));
        views.push_back(std::move(view));
    }
    auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, scale);
    // The views go while their editors and the look and feel are still there.
    views.clear();
    sheet.setLookAndFeel(nullptr);
    return image;
}

} // namespace gallery
