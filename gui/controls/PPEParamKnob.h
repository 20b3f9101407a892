// The rotary widget of continuous parameters: a pointer on a 288-degree arc,
// vertical dragging with a speed that grows with the drag speed (Shift: one
// step per event), double click to reset, a value bubble that covers no caption, one
// host gesture and one undo step per drag, and the engine's modulated value as
// a second, fainter pointer. Its menu resets the parameter, adds mappings to
// or from it and jumps to the mappings that use it.
#pragma once

#include "gui/controls/PPEParamComponent.h"

class PPEParamKnob : public PPEParamComponent, private juce::Timer
{
public:
    PPEParamKnob(PPEEditor& editor, metapatch_param_coords_t coords, const metapatch_param_t& param);
    ~PPEParamKnob() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    // A wheel notch moves the value by wheelStep (Shift: by one); a run of
    // notches is one host gesture and one undo step, ended by a pause of
    // wheelPauseMs, a press or the pointer leaving. Sideways wheel movements
    // go on to the parents, which scroll.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    static constexpr float wheelNotch = 50.0f / 256.0f; // one notch as JUCE reports it
    static constexpr int wheelStep = 4;
    static constexpr int wheelPauseMs = 500;
    bool isInWheelRun() const { return wheelTimer.isTimerRunning(); }
    void endWheelRun();

    void setValue(uint8_t value, uint8_t index) override;
    void flushFeedback() override;
    void updateFeedback(const synth_voice_feedback_t* snapshot) override;

    // The matrix view's style: no ticks, a veil over unused macros.
    void setMatrixStyle(bool on);

    // The right-click menu for the patch as it is now (empty when the
    // parameter no longer resolves), and what a chosen id does.
    juce::PopupMenu buildMenu();
    void handleMenuResult(int id);

    // The drag law: the value after a drag event of `delta` pixels (downwards
    // positive), before truncation; shared with the toolbar knob.
    static float dragStep(float value, int delta, bool fine, float maximum);

    uint8_t getValue() const { return value; }
    uint8_t getFeedbackValue() const { return feedbackValue; }
    bool isFeedbackLive() const { return feedbackLive; }
    bool isSourceInUse() const { return sourceInUse; }
    // The matrix style's veil over a macro (or Morph) that no mapping uses.
    bool isVeiled() const;
    bool isBubbleShown() const { return bubbleShown; }
    bool hasMacroSource() const { return hasSourceFeedback; }
    uint8_t getFeedbackSource() const { return feedbackSource; }
    const juce::String& getBubbleText() const { return bubble.text; }
    juce::Component& getBubble() { return bubble; }
    // Shows the bubble as after the hover delay (previews).
    void showBubbleNow()
    {
        hovered = true;
        showBubble();
    }
    void hideBubbleNow()
    {
        hovered = false;
        hideBubble();
    }

    class PopupDisplay : public juce::BubbleComponent
    {
    public:
        explicit PopupDisplay(PPEParamKnob& owner);
        void getContentSize(int& width, int& height) override;
        void paintContent(juce::Graphics&, int width, int height) override;

        PPEParamKnob* owner;
        juce::Font font;
        juce::String text;
    };

protected:
    void refreshMappingUse() override;

private:
    void timerCallback() override;
    void scheduleRepaint();
    void showBubble();
    void hideBubble();
    void updateBubbleText();
    void placeBubble();
    void showOwnCaption();
    bool continuousInPatch(const metapatch_param_t** resolved = nullptr) const;
    int freeMappingSlot() const;

    // Opens the host gesture and the undo grouping at a press's or a wheel
    // run's first change, and sends the value.
    void sendChangedValue();

    PopupDisplay bubble;
    // The knob's caption, hidden while the bubble stands in its place.
    juce::Component::SafePointer<juce::Component> hiddenCaption;
    PPETimer hoverTimer, wheelTimer;
    float wheelTravel = 0.0f; // notches turned and not yet applied
    uint8_t value = 0;
    uint8_t feedbackValue = 0;
    float lastDragOffset = 0.0f;
    bool feedbackLive = false;
    bool sourceInUse = false;
    bool usedByMappings = false;
    bool dragging = false;
    bool bubbleShown = false;
    bool bipolar = false;
    bool hasSourceFeedback = false;
    bool gestureActive = false;
    bool matrixStyle = false;
    bool groupingOn = false;
    uint8_t feedbackSource = 0;
};

// Finds the first mapping slot whose source is empty; 32 when all are used.
int ppeFreeMappingSlot(const metapatch_t* patch);

// Writes a new mapping into a slot as one undo step: the source byte with
// grouping off, then the other ten bytes (destination and the defaults:
// amount 127, range 0..127, curve 64, no smoothing, scale 127, no sidechain,
// sidechain amount 64) grouped with it.
void ppeWriteMapping(PPEEditor& editor, int slot, uint8_t source, uint8_t module, uint8_t position);
