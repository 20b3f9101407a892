// Small parameter widgets:
//  - PPEParamSwitchbox: a two-choice parameter as a box with the current
//    choice's short name; a click toggles it, holding previews the other one.
//  - PPEParamSpinner: an integer range as a number with up and down arrows
//    that step and repeat while held; a vertical drag changes the value; a
//    double click or "Edit value..." opens a field for typing the number.
//  - PPEParamCheckbox: a yes/no parameter as a square with a cross.
// All offer "Reset" on a right click.
#pragma once

#include "gui/controls/PPEParamComponent.h"

// What the switch box and the checkbox share: a left press arms it, a
// release over it flips the value and sends it; a right click offers "Reset".
class PPEParamToggle : public PPEParamComponent
{
public:
    using PPEParamComponent::PPEParamComponent;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void setValue(uint8_t value, uint8_t index) override;

    juce::PopupMenu buildMenu();
    void handleMenuResult(int id);

    uint8_t getValue() const { return value; }
    void setPreviewPressed(bool on)
    {
        pressed = hovered = on;
        repaint();
    }

protected:
    uint8_t value = 0;
    bool pressed = false;
};

class PPEParamSwitchbox : public PPEParamToggle
{
public:
    PPEParamSwitchbox(PPEEditor& editor, metapatch_param_coords_t coords, const metapatch_param_t& param);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override { updateFont(); }
    void paint(juce::Graphics&) override;

    float getFontHeight() const { return fontHeight; }
    // The choice drawn now: the other one while held over the box.
    int shownChoice() const { return pressed && hovered ? 1 - value : value; }

private:
    void updateFont();
    void updateHoverStatus(juce::Point<int> position, bool forced);

    juce::Font font;
    juce::String onText, offText;
    float fontHeight = 11.0f;
    float textWidths[2] = {0.0f, 0.0f};
    bool overValueRow = false;
};

class PPEParamSpinner : public PPEParamComponent, private juce::Timer
{
public:
    PPEParamSpinner(PPEEditor& editor, metapatch_param_coords_t coords, const metapatch_param_t& param);
    ~PPEParamSpinner() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void setValue(uint8_t value, uint8_t index) override;

    juce::PopupMenu buildMenu();
    void handleMenuResult(int id);
    void showTextEditor();

    // A typed number: leading spaces and a sign skipped, the digits that
    // follow (saturating far beyond any range), anything after ignored; no
    // digits read as 0.
    static int parseTypedNumber(const juce::String& text);

    // The entry field: it watches presses anywhere in the program while shown,
    // so a click elsewhere closes it without applying.
    class FocusAwareTextEditor : public juce::TextEditor
    {
    public:
        ~FocusAwareTextEditor() override;
        void mouseDown(const juce::MouseEvent&) override;
        void parentHierarchyChanged() override;
        bool isListeningGlobally() const { return listening; }

    private:
        void listen(bool on);
        bool listening = false;
    };

    int getValue() const { return value; }
    bool isEditing() const { return editing; }
    bool isRepeating() const { return isTimerRunning(); }
    int getTimerIntervalMs() const { return getTimerInterval(); }
    FocusAwareTextEditor& getTextEditor() { return textEditor; }
    // One auto-repeat tick, as the timer gives it.
    void repeatTick() { timerCallback(); }
    void setPreviewState(bool isPressed, bool isHovered, int direction)
    {
        pressed = isPressed;
        hovered = isHovered;
        dragDirection = direction;
        repaint();
    }

private:
    void timerCallback() override;
    void updateText();
    // Moves to a value; the first edit of a press then switches grouping on,
    // so the rest of the press joins its undo step.
    void step(int next);
    void closeTextEditor();

    juce::String text;
    juce::Rectangle<float> arrowArea;
    FocusAwareTextEditor textEditor;
    int minValue = 0;
    int maxValue = 10;
    int value = 0;
    int dragDirection = 0;
    int dragStartValue = 0;
    int repeatStep = 0;
    int repeatTicks = 0;
    bool pressed = false;
    bool groupingActive = false;
    bool editing = false;
};

class PPEParamCheckbox : public PPEParamToggle
{
public:
    using PPEParamToggle::PPEParamToggle;
    void paint(juce::Graphics&) override;
};
