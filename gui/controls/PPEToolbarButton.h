// The small square button of the toolbar: an icon glyph, a MIDI-kit symbol or
// one or two lines of text in a rounded box, status texts while hovered, and
// callbacks for the press, the release and the click (which a release outside
// the button cancels).
#pragma once

#include "gui/controls/PPEEditor.h"
#include "gui/controls/PPEFontaudio.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PPEToolbarButton : public juce::Component
{
public:
    enum ContentKind : int32_t
    {
        iconContent = 0,
        fontaudioContent = 1,
        textContent = 2,
        noContent = 3,
    };

    explicit PPEToolbarButton(PPEEditor& editor);
    ~PPEToolbarButton() override;

    void setTexts(const juce::String& title, const juce::String& description);
    // Disables or enables the button; a disabled button also drops its hover
    // look and its status texts.
    void setButtonEnabled(bool enabled);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void lookAndFeelChanged() override { repaint(); }
    void paint(juce::Graphics&) override;

    // The colours of the box and of the content in the current state.
    juce::Colour boxColour() const;
    juce::Colour contentColour() const;
    // The cache key of the symbol image for a side and colour.
    static juce::int64 fontaudioCacheKey(const juce::String& glyph, int side, juce::Colour colour);

    std::function<void()> onClick;
    std::function<void()> onMouseDown;
    std::function<void(const juce::MouseEvent&)> onMouseUp;
    bool clickOnMouseDown = false;
    bool backgroundStyle = false;
    fontaudio::IconHelper* iconHelper;
    int32_t contentKind = noContent;
    PPEEditor& editor;
    juce::String statusTitle, statusDescription, text, caption;
    const char* iconGlyph = nullptr;
    juce::String fontaudioGlyph;
    float textHeight = 12.0f; // 0: half the button's height
    bool isPressed = false, isHovered = false, isToggled = false, isDimmed = false;

private:
    void drawFontaudioGlyph(juce::Graphics&, juce::Colour);
};
