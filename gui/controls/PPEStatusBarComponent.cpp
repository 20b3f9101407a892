/*
 * Keeps a title and a description, draws them side by side and lays the children out across the
 * same strip. Setting or clearing the texts only stores them and starts a timer. Its callback
 * stops the timer and asks for the repaint, so paint shows whatever was stored last.
 */
#include "gui/controls/PPEStatusBarComponent.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"

#include <algorithm>

void PPEStatusBarComponent::scheduleRepaint()
{
    // A running timer is left alone: restarting it on each change would let a steady stream of
    // changes keep putting off the repaint.
    if (!isTimerRunning())
        startTimer(repaintDelayMs);
}

void PPEStatusBarComponent::setStatus(const juce::String& t, const juce::String& d)
{
    title = t;
    text = d;
    scheduleRepaint();
}

void PPEStatusBarComponent::clearStatus()
{
    title.clear();
    text.clear();
    scheduleRepaint();
}

void PPEStatusBarComponent::timerCallback()
{
    stopTimer();
    repaint();
}

void PPEStatusBarComponent::resized()
{
    int remaining = std::max(getWidth() - 4, 0);
    int x = 2;
    const int h = std::max(getHeight() - 4, 0);
    for (auto* child : getChildren())
    {
        if (!child->isVisible())
            continue;
        // At width 200, children 150 and 100 wide get 150 and 46. From the left they start at 2
        // and 152, from the right at 48 and 2.
        const int d = std::min(remaining, child->getWidth());
        if (leftToRight)
        {
            child->setBounds(x, 2, d, h);
            x += d;
        }
        else
            child->setBounds(2 + remaining - d, 2, d, h);
        remaining -= d;
    }
}

void PPEStatusBarComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::barBackgroundColourId));
    if (title.isEmpty() && text.isEmpty())
        return;
    const float size = largeText ? 20.0f : 14.0f;
    const auto titleFont = PPEFonts::bold(size, -0.03f);
    const auto textFont = PPEFonts::plain(size, -0.02f);
    const int a = PPEFonts::textWidth(titleFont, title), b = PPEFonts::textWidth(textFont, text);
    g.setColour(findColour(PPEColourId::barTextColourId));
    const int rowHeight = std::max(getHeight() - 10, 0);
    const int total = std::max(a + b, 0);
    // The gap of 4 comes out of the description's share: text widths of 50 and 100 give 54 and 96.
    const int titleWidth = std::min(total, a + 4);
    const int textWidth = total - titleWidth;
    g.setFont(titleFont);
    g.drawText(title, 6, 5, titleWidth, rowHeight, juce::Justification::centredLeft, true);
    g.setFont(textFont);
    g.drawFittedText(text, titleWidth + 6, 5, textWidth, rowHeight, juce::Justification::centredLeft, 1);
}
