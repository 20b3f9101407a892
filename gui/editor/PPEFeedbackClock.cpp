#include "gui/editor/PPEFeedbackClock.h"

void PPEFeedbackClock::startTimer(int period)
{
    if (period <= 0)
    {
        stopTimer();
        return;
    }
    periodMs = period;
    if (attachment.isEmpty())
        attachment = juce::VBlankAttachment(&window, [this] { onVBlank(); });
}

void PPEFeedbackClock::stopTimer()
{
    periodMs = 0;
    attachment = juce::VBlankAttachment();
}

void PPEFeedbackClock::onVBlank()
{
    // A frame early rather than a frame late: at 60 Hz a 30 ms period ticks
    // every second frame, at 100 Hz every third.
    constexpr double slackMs = 5.0;
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (periodMs <= 0 || now - lastTickMs < double(periodMs) - slackMs)
        return;
    lastTickMs = now;
    if (callback)
        callback();
}
