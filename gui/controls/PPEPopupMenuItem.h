// The custom popup-menu entry of the parameter menus: a name, an optional
// dimmed short name on the right, an optional description line, an optional
// patch-colour swatch and a tick drawn with the icon font.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PPEPopupMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int noSwatch = 9;

    // accent 0..8 draws that patch colour's swatch; anything else none.
    PPEPopupMenuItem(juce::String name, juce::String shortName, juce::String description, int accent);

    void getIdealSize(int& width, int& height) override;
    void paint(juce::Graphics&) override;

    // Outside a menu (previews, tests) the item has no menu entry to ask
    // whether it is ticked or opens a submenu; these stand in for it.
    void setPreviewState(bool ticked, bool hasSubMenu, bool highlighted);

    const juce::String name, shortName, description;
    const int accent;

private:
    bool ticked() const;
    bool hasSubMenu() const;
    bool highlighted() const;

    bool previewTicked = false, previewSubMenu = false, previewHighlighted = false;
};
