/*
 * Edits a byte by drag, wheel or double click and paints it as an arc with a pointer. The value is
 * what gets reported and drawn, while position is its floating-point companion in which the wheel
 * collects fractions; whatever sets the value otherwise has to set position too. Changes made by
 * the user go through report, which calls the owner before repainting. Two flags mark gestures:
 * hasMoved for the current drag, inGesture for a run of wheel steps.
 */
#include "gui/controls/PPEToolbarKnob.h"

#include "gui/PPEColourScheme.h"
#include "gui/controls/PPEParamKnob.h"

#include <algorithm>
#include <cmath>

PPEToolbarKnob::PPEToolbarKnob(PPEEditor& e) : editor(e)
{
    setOpaque(true);
}

void PPEToolbarKnob::report(uint8_t v, bool startsGesture)
{
    // The callback may delete the knob (a window rebuilt); repaint only if alive.
    juce::Component::SafePointer<PPEToolbarKnob> safe(this);
    if (onValueChange)
        onValueChange(v, startsGesture);
    if (safe != nullptr)
        repaint();
}

void PPEToolbarKnob::mouseEnter(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    isHovered = true;
    editor.setStatus(statusTitle, statusDescription);
}

void PPEToolbarKnob::mouseExit(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    // Leaving the knob ends a run of wheel steps, so the next one after returning starts a new
    // gesture.
    if (!isDragging)
        inGesture = false;
    isHovered = false;
    editor.clearStatus();
}

void PPEToolbarKnob::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (e.mods.isLeftButtonDown())
    {
        isDragging = true;
        hasMoved = false;
    }
    lastDragDistance = 0.0f;
}

void PPEToolbarKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || !isDragging)
        return;
    const float d = float(juce::roundToInt(e.position.y - e.mouseDownPosition.y));
    // JUCE gives the distance from the press, while dragStep wants the movement since the last
    // event: distances of -3 and then -8 give steps of -3 and -5.
    const int delta = int(d - lastDragDistance);
    lastDragDistance = d;
    const float next = PPEParamKnob::dragStep(float(value), delta, e.mods.isShiftDown(), 255.0f);
    if (next == float(value))
        return;
    value = uint8_t(next);
    // Without this the next wheel move would continue from where the wheel last stood, not from
    // the dragged value.
    position = next;
    // Taken from hasMoved, not inGesture, so a drag that follows wheel steps still counts as its
    // own gesture.
    const bool starts = !hasMoved;
    hasMoved = true;
    if (starts)
        inGesture = true;
    report(value, starts);
}

void PPEToolbarKnob::mouseUp(const juce::MouseEvent& e)
{
    inGesture = false;
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    isDragging = false;
    if (e.getNumberOfClicks() == 2)
    {
        value = defaultValue;
        position = float(defaultValue);
        report(defaultValue, false);
    }
}

void PPEToolbarKnob::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A NaN added to position would stay there and spoil every later wheel move.
    if (!isEnabled() || !std::isfinite(wheel.deltaY))
        return;
    // Small steps add up: from 10, three events of 0.004 give 10.4, 10.8 and 11.2, and only the
    // third changes the value.
    position += wheel.deltaY * 100.0f;
    // The position runs on beyond the ends, so scrolling back first has to return.
    position = juce::jlimit(-1.0e6f, 1.0e6f, position);
    const auto v = uint8_t(juce::jlimit(0, 255, int(position)));
    if (v == value)
        return;
    value = v;
    const bool starts = !inGesture;
    inGesture = true;
    report(v, starts);
}

void PPEToolbarKnob::paint(juce::Graphics& g)
{
    const auto bar = findColour(PPEColourId::barBackgroundColourId);
    const auto accent = findColour(PPEColourId::accentColourId);
    g.fillAll(bar);
    const int W = std::max(getWidth() - 6, 0), H = std::max(getHeight() - 6, 0);
    const float L = float(std::min(W, H));
    if (L <= 0.0f)
        return;
    const float r = std::max(0.5f * L - 1.0f, 1.0f);
    const float cx = float(3 + W / 2), cy = float(3 + H / 2);
    const float t = std::max(0.045f * L, 1.5f) * 1.25f;
    const juce::PathStrokeType stroke(t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Angles run clockwise from the top, so the track goes from 216 degrees at the lower left over
    // the top to 504 at the lower right, a sweep of 288.
    const auto at = [&](float a) { return juce::Point<float>(cx + r * std::sin(a), cy - r * std::cos(a)); };

    juce::Path track;
    constexpr float pi = juce::MathConstants<float>::pi;
    track.startNewSubPath(at(1.2f * pi));
    for (float a = 1.2f * pi + 0.05f; a < 2.8f * pi; a += 0.05f)
        track.lineTo(at(a));
    // The loop stops short of the end by up to one step; this closes the track exactly there.
    track.lineTo(at(2.8f * pi));
    g.setColour(accent.interpolatedWith(bar, 0.57f));
    g.strokePath(track, stroke);

    const auto valueColour = findColour(PPEColourId::barTextColourId);
    g.setColour(valueColour);
    // At zero the rounded line ends could still leave a dot, so no arc is drawn.
    if (value > 0)
    {
        juce::Path arc;
        // The factor is the sweep of 1.6 pi divided by 255, so 255 fills the track and 128 ends
        // almost at the top.
        arc.addCentredArc(cx, cy, r, r, 0.0f, 1.2f * pi, 1.2f * pi + float(value) * 0.019711953f, true);
        g.strokePath(arc, stroke);
    }

    g.setColour(accent);
    const float disc = std::max(0.0f, 2.0f * r - 0.2f * L);
    g.fillEllipse(cx - r + 0.1f * L, cy - r + 0.1f * L, disc, disc);

    // Same direction as the arc's end, but measured from the right as cos and sin expect: 1.2 pi
    // less a quarter turn is 0.7 pi, or 2.1991153.
    const float theta = 2.1991153f + float(value) * 0.019711953f;
    juce::Path pointer;
    pointer.startNewSubPath(cx + 0.1f * L * std::cos(theta), cy + 0.1f * L * std::sin(theta));
    pointer.lineTo(cx + 0.325f * L * std::cos(theta), cy + 0.325f * L * std::sin(theta));
    g.setColour(valueColour);
    g.strokePath(pointer, stroke);
}
