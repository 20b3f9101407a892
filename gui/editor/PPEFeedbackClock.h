// The clock of the editor's live displays: it ticks on the window's own
// vertical-blank callbacks, no more often than its period, instead of on a
// timer of its own. JUCE calls a window's vertical-blank listeners from a
// timer that runs anyway, so the displays add no wake-ups of their own to an
// idle program; a separate 30 ms timer woke the timer thread and the message
// thread some 33 times a second more. Nothing ticks while the editor is not
// on screen (there is nothing to show then).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PPEFeedbackClock
{
public:
    explicit PPEFeedbackClock(juce::Component& window) : window(window) {}

    // Named as juce::Timer's, which this clock replaced.
    void startTimer(int periodMs);
    void stopTimer();
    bool isTimerRunning() const { return periodMs > 0; }
    int getTimerInterval() const { return periodMs; }

    std::function<void()> callback;

private:
    void onVBlank();

    juce::Component& window;
    juce::VBlankAttachment attachment;
    int periodMs = 0;
    double lastTickMs = 0.0;
};
