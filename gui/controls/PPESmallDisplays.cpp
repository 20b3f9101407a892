/*
 * Draws small status-aware controls: a text button, a label, a level meter and a load display.
 * Hovering sends a title and text to the editor through statusTarget, and leaving clears them, so
 * the editor must outlive these components. The two bar displays work out a lit rectangle first
 * and pass it to drawCaptionOverBar, which colours the caption to suit. The button alone keeps a
 * press state, and it puts its hover and status in order before it runs its action.
 */
#include "gui/controls/PPESmallDisplays.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"

#include <algorithm>
#include <cmath>

namespace {

// A caption over a level bar: over the accent fill it is drawn in the text
// colour for the accent, over the lit bar in the one for the light accent,
// so it reads at every level in every scheme.
void drawCaptionOverBar(juce::Graphics& g, const juce::Component& c, const juce::String& text,
                        juce::Rectangle<int> area, juce::Rectangle<int> bar)
{
    // The same text is drawn twice in the same place, once clipped to the area outside the bar and
    // once to the bar, so a letter can change colour where the bar ends.
    g.setFont(PPEFonts::bold(11.0f, -0.05f));
    {
        // The inner scope restores the clip before the second pass; otherwise that pass would be
        // clipped to both regions at once and show nothing.
        juce::Graphics::ScopedSaveState state(g);
        juce::RectangleList<int> unlit(area);
        unlit.subtract(bar);
        g.reduceClipRegion(unlit);
        g.setColour(c.findColour(PPEColourId::accentTextColourId));
        g.drawFittedText(text, area, juce::Justification::centred, 1);
    }
    juce::Graphics::ScopedSaveState state(g);
    // False means an empty clip, as with a level of zero, and the second pass is skipped.
    if (g.reduceClipRegion(bar))
    {
        g.setColour(c.findColour(PPEColourId::accentLightTextColourId));
        g.drawFittedText(text, area, juce::Justification::centred, 1);
    }
}

juce::Rectangle<int> nonNegative(int x, int y, int w, int h)
{
    return {x, y, std::max(w, 0), std::max(h, 0)};
}

} // namespace

// ---- PPETextButton ----------------------------------------------------------

PPETextButton::PPETextButton(PPEEditor& editor) : statusTarget(&editor)
{
    // Opaque promises JUCE that paint() covers the whole area, which its fillAll must keep doing.
    setOpaque(true);
}

void PPETextButton::mouseEnter(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    hovered = true;
    statusTarget->setStatus(statusTitle, statusText);
    repaint();
}

void PPETextButton::mouseExit(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    hovered = false;
    statusTarget->clearStatus();
    repaint();
}

void PPETextButton::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    pressed = true;
    repaint();
}

void PPETextButton::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || !pressed)
        return;
    // JUCE sends no enter or exit while a button is held, so the hover that mouseUp tests is
    // followed here.
    const bool over = getLocalBounds().contains(e.getPosition());
    if (over != hovered)
    {
        hovered = over;
        repaint();
    }
}

void PPETextButton::mouseUp(const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    // Read before pressed is cleared; a release outside the button is no click.
    const bool click = pressed && hovered;
    pressed = false;
    if (click)
    {
        // Clears the hover and the status before the action, since afterwards the button may no
        // longer exist to do it.
        mouseExit(e);
        // The action may replace or delete the button (a module change).
        juce::Component::SafePointer<PPETextButton> safe(this);
        if (onClick)
            onClick();
        // From here on no member may be touched if the action deleted the button, and that
        // includes the repaint below.
        if (safe == nullptr)
            return;
    }
    repaint();
}

void PPETextButton::paint(juce::Graphics& g)
{
    const auto background = findColour(hovered || selected ? PPEColourId::accentColourId : PPEColourId::accentLightColourId);
    g.fillAll(background);
    if (text.isEmpty())
        return;
    auto colour = findColour(hovered ? PPEColourId::accentTextColourId : PPEColourId::accentLightTextColourId);
    // Halfway to the background actually in use, so the dimming also suits the hovered and
    // selected states.
    if (dimmed)
        colour = colour.interpolatedWith(background, 0.5f);
    g.setColour(colour);
    g.setFont(PPEFonts::bold(11.0f, -0.05f));
    g.drawFittedText(text, nonNegative(2, 2, getWidth() - 4, getHeight() - 4), juce::Justification::centred, 1);
}

// ---- PPELabelComponent ------------------------------------------------------

PPELabelComponent::PPELabelComponent(PPEEditor& editor) : statusTarget(&editor)
{
    setOpaque(true);
    // The label is drawn from a cached image, so new text or colours need a repaint() to appear.
    setBufferedToImage(true);
}

void PPELabelComponent::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        statusTarget->setStatus(statusTitle, statusText);
}

void PPELabelComponent::mouseExit(const juce::MouseEvent&)
{
    if (isEnabled())
        statusTarget->clearStatus();
}

// Presses, drags and releases go on to the parent in its own coordinates, so a gesture begun on
// the label works as if made on the parent. Hovering stays with the label for its status.
void PPELabelComponent::mouseDown(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown(e.getEventRelativeTo(parent));
}

void PPELabelComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag(e.getEventRelativeTo(parent));
}

void PPELabelComponent::mouseUp(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseUp(e.getEventRelativeTo(parent));
}

void PPELabelComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
    g.setColour(findColour(PPEColourId::textColourId));
    // Without a set font height the text takes three quarters of the label: 15 for a height of 20.
    const float height = fontHeight > 0.0f ? fontHeight : 0.75f * float(getHeight());
    // Written as a negated test so that a height that is not a number also stops here.
    if (!(height > 0.0f))
        return;
    g.setFont(PPEFonts::bold(height, -0.04f));
    g.drawFittedText(text, getLocalBounds(), juce::Justification(justification), 1);
}

// ---- PPEValueMeterComponent -------------------------------------------------

PPEValueMeterComponent::PPEValueMeterComponent(PPEEditor& editor) : statusTarget(&editor) {}

void PPEValueMeterComponent::setTexts(const juce::String& title, const juce::String& description)
{
    statusTitle = title;
    statusText = description;
    repaint();
}

void PPEValueMeterComponent::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        statusTarget->setStatus(statusTitle, statusText);
}

void PPEValueMeterComponent::mouseExit(const juce::MouseEvent&)
{
    if (isEnabled())
        statusTarget->clearStatus();
}

void PPEValueMeterComponent::mouseDown(const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isRightButtonDown() && onRightClick)
        onRightClick(e);
}

// Gives the lit part in local coordinates; paint() uses it both for the fill and to split the
// caption.
juce::Rectangle<int> PPEValueMeterComponent::levelBar() const
{
    const int W = std::max(getWidth() - 2, 0), H = std::max(getHeight() - 4, 0);
    // A level from a broken source must not draw outside the meter.
    const float l = std::isfinite(level) ? juce::jlimit(bipolar ? -1.0f : 0.0f, 1.0f, level) : 0.0f;
    // A bipolar level grows sideways from the middle. At a width of 102, W is 100 and half is 50:
    // a level of -0.5 gives o of 25 and a bar from x 26 to 51, and 0.5 gives one from 51 to 76.
    // Zero gives an empty bar.
    if (bipolar)
    {
        const float half = float(W) * 0.5f;
        if (l < 0.0f)
        {
            const int o = int((l + 1.0f) * half);
            return {o + 1, 2, std::max(W - int(half) - o, 0), H};
        }
        if (l > 0.0f)
            return {int(half) + 1, 2, std::max(int(half * l), 0), H};
        return {};
    }
    // Otherwise the bar rises from the bottom: at a height of 44, H is 40, and a level of 0.25
    // gives m of 30 and a bar from y 32 to 42.
    const int m = int(float(H) * (1.0f - l));
    return {1, m + 2, W, std::max(H - m, 0)};
}

void PPEValueMeterComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::barBackgroundColourId));
    const auto inner = nonNegative(1, 2, getWidth() - 2, getHeight() - 4);
    g.setColour(findColour(PPEColourId::accentColourId));
    // The unlit colour fills the whole inside first, and the bar is then laid over it.
    g.fillRect(inner);
    g.setColour(findColour(PPEColourId::accentLightColourId));
    const auto bar = levelBar();
    g.fillRect(bar);
    drawCaptionOverBar(g, *this, text, inner, bar);
}

// ---- PPECPULoadComponent ----------------------------------------------------

PPECPULoadComponent::PPECPULoadComponent(PPEEditor& editor) : statusTarget(&editor) {}

void PPECPULoadComponent::setLoad(int percent)
{
    // Clamped before the cast, which would otherwise wrap: 65536 would read as 0 %.
    loadPercent = uint16_t(juce::jlimit(0, 65535, percent));
    text = juce::String(int(loadPercent)) + "%";
    repaint();
}

void PPECPULoadComponent::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        statusTarget->setStatus("Patch load on Pelko Tur",
                                "The amount of resources used by the patch (must stay under 100% to run on Pelko Tur)");
}

void PPECPULoadComponent::mouseExit(const juce::MouseEvent&)
{
    if (isEnabled())
        statusTarget->clearStatus();
}

void PPECPULoadComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::barBackgroundColourId));
    const int W = std::max(getWidth() - 8, 0), H = std::max(getHeight() - 4, 0);
    const juce::Rectangle<int> area(4, 2, W, H);
    // Exactly 100 still counts as fitting and gives a full bar.
    if (loadPercent <= 100)
    {
        g.setColour(findColour(PPEColourId::accentColourId));
        g.fillRect(area);
        g.setColour(findColour(PPEColourId::accentLightColourId));
        // At a width of 100, W is 92, so 50 % lights 46 pixels.
        const juce::Rectangle<int> bar(4, 2, std::max(int(std::min(float(loadPercent) * 0.01f, 1.0f) * float(W)), 0), H);
        g.fillRect(bar);
        drawCaptionOverBar(g, *this, text, area, bar);
        return;
    }
    // Over 100 % the patch would not run on the hardware.
    const auto fill = findColour(PPEColourId::outlineSubtleColourId);
    // A bar cannot show more than full, so the whole area changes colour and the number tells by
    // how much.
    g.setColour(fill);
    g.fillRect(area);
    g.setColour(ppeReadableTextOn(fill, findColour(PPEColourId::textColourId), findColour(PPEColourId::backgroundColourId)));
    g.setFont(PPEFonts::bold(11.0f, -0.05f));
    g.drawFittedText(text, area, juce::Justification::centred, 1);
}
