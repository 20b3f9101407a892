// The toolbar's small rotary control (the master volume): a byte 0..255 set by
// vertical dragging (faster drags move it further; Shift one step per event),
// by the wheel and by a double click (back to the default). Every change is
// reported with whether it starts a new gesture, where the owner takes its
// undo snapshot.
#pragma once

#include "gui/controls/PPEEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PPEToolbarKnob : public juce::Component
{
public:
    explicit PPEToolbarKnob(PPEEditor& editor);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    // Sets the value from elsewhere (undo, a state load), without a callback.
    void setValueQuietly(uint8_t v)
    {
        value = v;
        position = float(v);
        repaint();
    }

    std::function<void(uint8_t value, bool startsGesture)> onValueChange;
    PPEEditor& editor;
    juce::String statusTitle, statusDescription;
    uint8_t value = 0;
    uint8_t defaultValue = 0;
    float position = 0.0f;
    float lastDragDistance = 0.0f;
    bool isDragging = false, isHovered = false, hasMoved = false, inGesture = false;

private:
    void report(uint8_t v, bool startsGesture);
};
