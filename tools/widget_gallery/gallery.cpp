#include "gallery.h"

#include "gui/PPEFonts.h"
#include "gui/PPELookAndFeel.h"
#include "gui/controls/PPEPopupMenuItem.h"
#include "recording_editor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace gallery {
namespace {

constexpr int sheetWidth = 960;
constexpr int captionWidth = 110;

// Paints through a function: for look-and-feel drawing that needs no widget.
class Painter : public juce::Component
{
public:
    explicit Painter(std::function<void(juce::Graphics&, Painter&)> f) : paintFunction(std::move(f)) {}
    void paint(juce::Graphics& g) override { paintFunction(g, *this); }

private:
    std::function<void(juce::Graphics&, Painter&)> paintFunction;
};

// The sheet: rows of widgets, each row with a caption on the left.
class Sheet : public juce::Component
{
public:
    template <typename T, typename... Args> T& add(int w, int h, Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& widget = *owned;
        addAndMakeVisible(widget);
        widget.setBounds(x, y, w, h);
        x += w + 8;
        rowHeight = std::max(rowHeight, h);
        children.push_back(std::move(owned));
        return widget;
    }
    // Keeps a component that lives inside another one alive with the sheet.
    template <typename T> T& keep(std::unique_ptr<T> owned)
    {
        T& widget = *owned;
        children.push_back(std::move(owned));
        return widget;
    }
    Painter& paintCell(int w, int h, std::function<void(juce::Graphics&, Painter&)> f)
    {
        return add<Painter>(w, h, std::move(f));
    }
    void row(const juce::String& caption)
    {
        if (rowHeight > 0)
            y += rowHeight + 10;
        rowHeight = 0;
        x = captionWidth;
        captions.push_back({caption, y});
    }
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
    std::vector<std::unique_ptr<juce::Component>> children;
    std::vector<std::pair<juce::String, int>> captions;
    int x = captionWidth, y = 10, rowHeight = 0;
};

void addLookAndFeelRows(Sheet& sheet, PPELookAndFeel& lf)
{
    sheet.row("Buttons");
    sheet.add<juce::TextButton>(90, 26, "Cancel");
    auto& disabled = sheet.add<juce::TextButton>(90, 26, "Disabled");
    disabled.setEnabled(false);
    auto& left = sheet.add<juce::TextButton>(60, 26, "Left");
    left.setConnectedEdges(juce::Button::ConnectedOnRight);
    auto& right = sheet.add<juce::TextButton>(60, 26, "Right");
    right.setConnectedEdges(juce::Button::ConnectedOnLeft);
    auto& combo = sheet.add<juce::ComboBox>(140, 26);
    combo.addItem("Sawtooth", 1);
    combo.setSelectedId(1, juce::dontSendNotification);
    auto& editor = sheet.add<juce::TextEditor>(120, 26);
    editor.setText("440.0 Hz", false);
    const juce::String tip = "A tooltip explains the control under the pointer, in lines of balanced length";
    const auto tipBounds = lf.getTooltipBounds(tip, {0, 0}, {0, 0, 1000, 1000});
    sheet.paintCell(tipBounds.getWidth(), tipBounds.getHeight(), [&lf, tip](juce::Graphics& g, Painter& p) {
        lf.drawTooltip(g, tip, p.getWidth(), p.getHeight());
    });

    sheet.row("Menu bar");
    sheet.paintCell(360, 24, [&lf](juce::Graphics& g, Painter& p) {
        juce::MenuBarComponent bar;
        lf.drawMenuBarBackground(g, p.getWidth(), p.getHeight(), false, bar);
        const char* names[] = {"File", "Edit", "Patch", "View"};
        for (int i = 0; i < 4; ++i)
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(i * 60, 0);
            g.reduceClipRegion(0, 0, 60, p.getHeight());
            lf.drawMenuBarItem(g, 60, p.getHeight(), i, names[i], i == 1, i == 2, true, bar);
        }
    });

    sheet.row("Popup menu");
    sheet.paintCell(230, 192, [&lf](juce::Graphics& g, Painter& p) {
        lf.drawPopupMenuBackground(g, p.getWidth(), p.getHeight());
        struct Entry
        {
            const char* text;
            bool separator, active, highlighted, ticked, sub;
            const char* shortcut;
        };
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
    auto& column = sheet.add<juce::Component>(260, 5 * 34);
    for (const auto& spec : items)
    {
        auto* item = &sheet.keep(
            std::make_unique<PPEPopupMenuItem>(spec.name, spec.shortName, spec.description, spec.accent));
        item->setPreviewState(spec.ticked, spec.sub, spec.highlighted);
        const int h = juce::String(spec.description).isEmpty() ? 20 : 34;
        item->setBounds(0, y0, 260, h);
        y0 += h;
        column.addAndMakeVisible(item);
    }
    column.setSize(260, y0);
}

} // namespace

std::vector<PPEColourScheme> referenceSchemes()
{
    std::vector<PPEColourScheme> schemes;
    for (uint32_t theme = 0; theme < uint32_t(ppeThemeCount); ++theme)
        for (uint32_t accent : {0u, 3u, 6u})
            schemes.push_back({theme, accent});
    return schemes;
}

juce::String sheetName(PPEColourScheme scheme)
{
    return "gallery_t" + juce::String(scheme.theme) + "_a" + juce::String(scheme.accent);
}

juce::Image renderSheet(PPEColourScheme scheme)
{
    auto lf = makeLookAndFeel(scheme);
    RecordingEditor editor;
    Sheet sheet;
    sheet.setLookAndFeel(lf.get());
    addLookAndFeelRows(sheet, *lf);
    sheet.finish();
    auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 1.0f);
    sheet.setLookAndFeel(nullptr);
    return image;
}

} // namespace gallery
