// Drop-down widgets that choose a value from a list.
//  - PPEParamSelector: every choice parameter with other than two choices
//    (module kinds as a tab, everything else as a rounded box). A left click
//    opens the choices, a right click "Reset", a jump to the module behind a
//    value source and that source's MIDI assignments. Trigger, gate and value
//    sources light up with the engine's activity of the chosen source.
//  - PPEParamDestinationSelector: a mapping's destination, which spans two
//    bytes (module id, position in its modulatable list).
#pragma once

#include "gui/controls/PPEParamComponent.h"

// What both drop-downs share: hover texts that follow the value row, and a
// press that stays down while their asynchronous menu is open.
class PPEParamDropDown : public PPEParamComponent
{
public:
    using PPEParamComponent::PPEParamComponent;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    bool isMenuOpen() const { return menuOpen; }
    void setPreviewPressed(bool on)
    {
        pressed = hovered = on;
        repaint();
    }

protected:
    // The rows of the value row, [start, end).
    virtual juce::Range<int> valueRowRows() const = 0;
    // Over the value row: the shown value's texts, if it has any.
    virtual void showValueStatus(bool overRow) = 0;
    virtual void repaintForHover() { repaint(); }
    void updateHoverStatus(juce::Point<int> position, bool forced);
    void menuClosed();

    bool pressed = false, overValueRow = false, menuOpen = false;
};

class PPEParamSelector : public PPEParamDropDown, public juce::TooltipClient, private juce::Timer
{
public:
    // The value as painted in the room the widget has: the whole text at the
    // widget's font or smaller (down to a legible least), else a shorter form
    // of it (the kind's own short name, our abbreviations), cut with an
    // ellipsis only when nothing fits.
    struct FittedText
    {
        juce::String text;
        float fontHeight = 0.0f, horizontalScale = 1.0f;
        juce::Rectangle<int> area;
        bool whole = true; // the text as the choice names it
        bool cut = false;  // ends in an ellipsis
    };
    FittedText getFittedText() const;
    static constexpr float minFontHeight = 8.5f, minHorizontalScale = 0.85f;
    // The whole value while the widget shows a shorter form of it.
    juce::String getTooltip() override;

    PPEParamSelector(PPEEditor& editor, metapatch_param_coords_t coords, const metapatch_param_t& param);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    void setValue(uint8_t value, uint8_t index) override;
    void setSelected(bool selected) override;
    void flushFeedback() override;
    void updateFeedback(const synth_voice_feedback_t* snapshot) override;

    // The list of choices and the context menu as built now, and what a
    // chosen id does in each.
    juce::PopupMenu buildChoiceMenu();
    void handleChoiceResult(int id);
    juce::PopupMenu buildContextMenu();
    void handleContextResult(int id);

    // The module behind the chosen value source (modulators, the matrix);
    // false for other sources and other selectors.
    bool moduleOfSource(PPEModuleWord& module) const;

    const juce::String& getText() const { return text; }
    int getValue() const { return value; }
    bool isValid() const { return valid; }
    float getFeedbackLevel() const { return feedbackLevel; }
    bool isFeedbackLive() const { return feedbackLive; }
    juce::Rectangle<int> getValueRow() const { return valueRow; }

private:
    juce::Range<int> valueRowRows() const override;
    void showValueStatus(bool overRow) override;
    void repaintForHover() override { repaintSoon(); }
    void timerCallback() override;
    void repaintSoon();
    void updateText();
    int rowTop() const;
    int rowHeight() const;

    juce::String text;
    float feedbackLevel = 0.0f;
    juce::Rectangle<int> valueRow;
    int value = 0;
    bool isModuleType = false, isValueSource = false, isGateSource = false, isTriggerSource = false;
    bool hasFeedback = false, feedbackLive = false, showFullName = false;
    bool valid = false, selected = false;
};

class PPEParamDestinationSelector : public PPEParamDropDown
{
public:
    PPEParamDestinationSelector(PPEEditor& editor, metapatch_param_coords_t coords, const metapatch_param_t& param);

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // Index 1 is the destination module, index 2 the position.
    void setValue(uint8_t value, uint8_t index) override;
    void updateDestinationText();

    juce::PopupMenu buildDestinationMenu();
    void handleDestinationResult(int id);
    juce::PopupMenu buildContextMenu();
    void handleContextResult(int id);

    const juce::String& getModuleText() const { return moduleText; }
    const juce::String& getParamText() const { return paramText; }
    bool isValid() const { return valid; }

private:
    juce::Range<int> valueRowRows() const override;
    void showValueStatus(bool overRow) override;

    juce::String moduleText, paramText, statusTitle, statusText;
    int destinationModule = 0, destinationPosition = 0;
    bool valid = false;
};
