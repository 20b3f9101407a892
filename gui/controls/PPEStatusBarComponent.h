// The strip at the bottom of the editor: the title and description of what the
// pointer is over on the left, the editor's small displays as children on the
// right. Text changes are collected by a short timer and painted once, so
// moving across many widgets does not repaint for every enter and exit. The
// toolbar row is a second instance that lays its children out from the left
// with larger text and never receives texts.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PPEStatusBarComponent : public juce::Component, public juce::ComponentListener, private juce::Timer
{
public:
    PPEStatusBarComponent() = default;
    ~PPEStatusBarComponent() override { stopTimer(); }

    void setStatus(const juce::String& title, const juce::String& text);
    void clearStatus();

    void lookAndFeelChanged() override { repaint(); }
    // Children keep their widths while space remains; later ones get what is left.
    void resized() override;
    void paint(juce::Graphics&) override;

    const juce::String& getTitle() const { return title; }
    const juce::String& getText() const { return text; }
    bool isRepaintPending() const { return isTimerRunning(); }
    // The delayed repaint, as the timer runs it.
    void flushPendingRepaint() { timerCallback(); }

    int repaintDelayMs = 100;
    bool leftToRight = false;
    bool largeText = false;

private:
    void timerCallback() override;
    void scheduleRepaint();

    juce::String title, text;
};
