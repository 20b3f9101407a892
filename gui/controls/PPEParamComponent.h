// The base of every parameter widget: one widget stands for one parameter byte
// of the current patch. It shows the parameter's texts in the status bar while
// hovered, sends the two kinds of edit widgets make (set and reset), re-reads
// its byte when a change mask says it may have changed, and receives the
// engine's real-time feedback from the views. A plain instance is the empty
// placeholder for a parameter without a value type.
#pragma once

#include "engine/engine.h"
#include "gui/controls/PPEEditor.h"
#include "patch/catalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PPEParamComponent : public juce::Component
{
public:
    PPEParamComponent(PPEEditor& editor, metapatch_param_coords_t coords, const metapatch_param_t& param);

    // The byte as stored in the patch (index: the parameter it belongs to).
    // Never sends an edit.
    virtual void setValue(uint8_t value, uint8_t index);
    virtual void setSelected(bool selected);
    // The real-time display was cleared: drop what is shown.
    virtual void flushFeedback();
    // One feedback tick; the snapshot is valid during the call only. Widgets
    // store what they show and schedule their own repaint.
    virtual void updateFeedback(const synth_voice_feedback_t* snapshot);
    virtual void sendValue(uint8_t value);
    virtual void sendReset();

    // How long a widget gathers feedback ticks and value changes before it
    // repaints.
    static constexpr int repaintDelayMs = 30;

    // Re-reads the byte when the change mask says its area changed wholly or
    // in this very parameter, and what the mappings say of the parameter when
    // the mask says any mapping changed.
    void refreshFromPatch(const uint8_t* changeMask);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    const metapatch_param_coords_t& getCoords() const { return coords; }
    const metapatch_param_t& getParam() const { return *param; }
    bool isHovered() const { return hovered; }

protected:
    // A mapping of the patch may have changed: a widget that shows whether
    // mappings use its parameter looks again.
    virtual void refreshMappingUse() {}
    // The parameter's descriptor in the kind its slot now holds; null when the
    // slot's kind or the parameter no longer exists (a corrupt or changed kind).
    const metapatch_param_t* resolveInPatch() const;
    // Whether a position lies on the widget (local bounds: the widget may not
    // be on screen).
    bool isOver(juce::Point<int> p) const { return getLocalBounds().contains(p); }
    // While a press drags: whether the pointer is still over the widget,
    // repainting when that changes.
    void trackHoverWhileDragging(const juce::MouseEvent& e);
    // Right click: the hover state is left (status cleared), then the menu shows.
    void openContextMenu(const juce::MouseEvent& e, juce::PopupMenu menu, std::function<void(int)> onResult);
    // Status texts while hovered: over the value row the shown value's texts
    // (when it has any), elsewhere the parameter's own.
    void showRowStatus(bool overRow, bool known, const juce::String& title, const juce::String& text);

    PPEEditor& editor;
    const metapatch_param_coords_t coords;
    const metapatch_param_t* const param;
    bool hovered = false;
};

// A timer whose callback is a function: for one-shot and repeating delays.
class PPETimer : public juce::Timer
{
public:
    ~PPETimer() override;
    void timerCallback() override;

    std::function<void()> callback;
};

