// Windows that open over the editor, in the gallery: JUCE's own file chooser
// (what Linux shows without a desktop chooser), an opened popup menu and a
// dialog, the last two as a desktop with translucent windows draws them
// (left) and as one without (right).
#include "gallery.h"

#include "gui/PPELookAndFeel.h"
#include "gui/editor/PPEAlertWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace gallery {
namespace {

// Forces the translucency answer while it lives.
struct TranslucencyScope
{
    explicit TranslucencyScope(bool canDraw) { ppeSetTranslucentWindowsOverride(canDraw); }
    ~TranslucencyScope() { ppeSetTranslucentWindowsOverride(std::nullopt); }
};

struct DialogBackdrop : juce::Component
{
    DialogBackdrop(PPEColourScheme scheme, int w, int h) : lookAndFeel(makeLookAndFeel(scheme))
    {
        setLookAndFeel(lookAndFeel.get());
        setSize(w, h);
    }
    ~DialogBackdrop() override { setLookAndFeel(nullptr); }
    // A panel-like background with a few lines of text, so that what opens
    // over it has to stand out from the editor's own colours.
    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(PPEColourId::backgroundColourId));
        g.setColour(findColour(PPEColourId::textColourId));
        g.setFont(juce::Font(13.0f, juce::Font::bold));
        for (int y = 10; y < getHeight(); y += 40)
            g.drawText("Panel text under the window", 10, y, getWidth() - 20, 16, juce::Justification::centredLeft);
    }
    std::unique_ptr<PPELookAndFeel> lookAndFeel;
};

void dispatch(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

} // namespace

juce::File chooserSheetFolder()
{
    return juce::File("/tmp/pelko-gallery-chooser/Patches");
}

juce::Image renderChooserSheet(PPEColourScheme scheme, float scale)
{
    // A fixed folder and fixed names, so the picture is the same on every run;
    // the list is narrower than the width at which JUCE adds sizes and dates.
    const auto folder = chooserSheetFolder();
    folder.deleteRecursively();
    folder.getChildFile("Live set").createDirectory();
    for (const char* name : {"Bright Edge.pelkotur-patch", "Glass Horizon.pelkotur-patch",
                             "Velvet Fog.pelkotur-patch", "Wide Lead.pelkotur-patch"})
        folder.getChildFile(name).replaceWithText("x");

    DialogBackdrop sheet(scheme, 460, 400);
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;
    juce::WildcardFileFilter filter("*.pelkotur-patch", "*", "Patch files");
    juce::FileBrowserComponent browser(flags, folder.getChildFile("First Light.pelkotur-patch"), &filter, nullptr);
    juce::FileChooserDialogBox box("Export patch", "Choose where to save the patch", browser, false,
                                   sheet.findColour(juce::ResizableWindow::backgroundColourId), &sheet);
    box.setLookAndFeel(sheet.lookAndFeel.get());
    box.setBounds(sheet.getLocalBounds());

    // The list is read on a background thread: wait (bounded) until it shows
    // every entry.
    for (int i = 0; i < 200; ++i)
    {
        dispatch(10);
        bool loaded = false;
        std::function<void(juce::Component&)> find = [&](juce::Component& c) {
            if (auto* list = dynamic_cast<juce::FileListComponent*>(&c))
            {
                auto* model = static_cast<juce::ListBox&>(*list).getModel();
                loaded = model != nullptr && model->getNumRows() >= 5;
            }
            for (auto* child : c.getChildren())
                find(*child);
        };
        find(browser);
        if (loaded)
            break;
    }
    dispatch(20);
    auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, scale);
    sheet.removeChildComponent(&box);
    box.setLookAndFeel(nullptr);
    return image;
}

juce::Image renderMenuSheet(PPEColourScheme scheme, float scale)
{
    constexpr int w = 560, h = 230;
    DialogBackdrop sheet(scheme, w, h);
    juce::Image image(juce::Image::ARGB, juce::roundToInt(w * scale), juce::roundToInt(h * scale), true);
    juce::Graphics g(image);
    for (bool translucent : {true, false})
    {
        TranslucencyScope translucency(translucent);
        juce::PopupMenu sub;
        sub.addItem(21, "Sine wave");
        juce::PopupMenu menu;
        menu.setLookAndFeel(sheet.lookAndFeel.get());
        menu.addSectionHeader("Oscillator 1");
        menu.addItem(1, "Reset");
        menu.addItem(2, "Copy module", true, false);
        menu.addItem(3, "Paste module", false, false);
        menu.addSeparator();
        menu.addItem(4, "Virtual analog", true, true);
        menu.addSubMenu("Other kinds", sub);
        const int x = translucent ? 20 : w / 2 + 20;
        menu.showMenuAsync(juce::PopupMenu::Options()
                               .withParentComponent(&sheet)
                               .withTargetScreenArea({x, 20, 1, 1})
                               .withMinimumWidth(220)
                               .withInitiallySelectedItem(2)
                               .withStandardItemHeight(16));
        // Taken at once: without a focused window JUCE closes a menu at its
        // first timer tick.
        const auto half = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, scale);
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(juce::Rectangle<int>(translucent ? 0 : image.getWidth() / 2, 0, image.getWidth() / 2,
                                                image.getHeight()));
        g.drawImageAt(half, 0, 0);
        juce::PopupMenu::dismissAllActiveMenus();
        dispatch(50);
    }
    return image;
}

juce::Image renderDialogSheet(PPEColourScheme scheme, float scale)
{
    constexpr int w = 760, h = 200;
    DialogBackdrop sheet(scheme, w, h);
    auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, scale);
    juce::Graphics g(image);
    for (bool translucent : {true, false})
    {
        TranslucencyScope translucency(translucent);
        auto window = ppeCreateNumberDialog(&sheet, "Tempo", "bpm", "Beats per minute", "120", 3);
        const auto picture = window->createComponentSnapshot(window->getLocalBounds(), true, scale);
        g.drawImageAt(picture, juce::roundToInt((translucent ? 10 : w / 2 + 10) * scale), juce::roundToInt(10 * scale));
        window->setLookAndFeel(nullptr);
    }
    dispatch(20);
    return image;
}

} // namespace gallery
