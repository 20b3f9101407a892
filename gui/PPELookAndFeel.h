// The one look and feel every control, view, menu and dialog is drawn with:
// JUCE's V4 look with the colour table filled from a colour scheme, the Lato
// faces as the interface font, and the system's own drawing of buttons, alert
// windows, text editors, combo boxes, tooltips, popup menus and the menu bar.
#pragma once

#include "gui/PPEColourScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

// The interface through which owners hold a look and feel.
class PPELookAndFeelBase : public juce::LookAndFeel_V4
{
public:
    // Stores the scheme and fills the colour table. It neither repaints nor
    // notifies: owners send a look-and-feel change to their components.
    virtual void setColourScheme(PPEColourScheme scheme);
    virtual PPEColourScheme getColourScheme() const { return scheme; }

private:
    PPEColourScheme scheme;
};

class PPELookAndFeel : public PPELookAndFeelBase
{
public:
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    int getTextButtonWidthToFitText(juce::TextButton&, int buttonHeight) override;

    // JUCE's chooser rows, with the size and date in the row's own text
    // colour (JUCE draws them dark grey, unreadable on the highlight and on
    // dark themes).
    void drawFileBrowserRow(juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                            juce::Image* icon, const juce::String& fileSizeDescription,
                            const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                            int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override { return 32; }
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow(juce::Component&) override;
    int getPopupMenuBorderSize() override { return 2; }

    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    int getDefaultMenuBarHeight() override { return 24; }
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent&) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    juce::Font getSliderPopupFont(juce::Slider&) override;

    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    // The file chooser's "up" button: its arrow in the scheme's text colour
    // (the base draws it in translucent black, lost on dark themes).
    juce::Button* createFileBrowserGoUpButton() override;
};

// A new look and feel with the Lato default face and the given scheme
// (range-checked: indices outside the tables give 0).
std::unique_ptr<PPELookAndFeel> makeLookAndFeel(PPEColourScheme scheme);

// Whether the desktop can show translucent windows (JUCE asks the window
// system; without a compositor it cannot). Menus and dialogs are then drawn
// opaque and framed. Tests force either answer; an empty value asks JUCE.
bool ppeCanDrawTranslucentWindows();
void ppeSetTranslucentWindowsOverride(std::optional<bool> canDraw);
