/*
 * Turns mouse events into hover, pressed and toggled looks and into callbacks, and paints the box
 * and its content from those flags. The mouse handlers keep isHovered and isPressed, from which
 * boxColour and contentColour choose matching colours, and paint then draws the one kind of
 * content selected by contentKind. Callbacks run in the middle of the handlers and may destroy the
 * button, so members are touched afterwards only once a safe pointer has been checked. Symbol
 * images are rendered once and shared through JUCE's image cache.
 */
#include "gui/controls/PPEToolbarButton.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEIconFont.h"

#include <algorithm>
#include <cmath>

PPEToolbarButton::PPEToolbarButton(PPEEditor& e) : iconHelper(fontaudio::IconHelper::acquire()), editor(e)
{
    // Being opaque, the button gets nothing painted behind it, so paint has to fill its whole
    // bounds, including the corners outside the rounded box.
    setOpaque(true);
}

PPEToolbarButton::~PPEToolbarButton()
{
    onClick = nullptr;
    onMouseDown = nullptr;
    onMouseUp = nullptr;
    // Balances the acquire in the constructor's initialiser list.
    fontaudio::IconHelper::release(iconHelper);
}

void PPEToolbarButton::setTexts(const juce::String& title, const juce::String& description)
{
    statusTitle = title;
    statusDescription = description;
    repaint();
}

void PPEToolbarButton::setButtonEnabled(bool enabled)
{
    setEnabled(enabled);
    if (!enabled)
    {
        // Only a hovered button clears the status; otherwise disabling one elsewhere would wipe
        // the text of the widget under the pointer.
        if (isHovered)
            editor.clearStatus();
        // Reset here because mouseExit and mouseUp return early while disabled and would leave
        // both flags set.
        isHovered = isPressed = false;
    }
    repaint();
}

void PPEToolbarButton::mouseEnter(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    isHovered = true;
    editor.setStatus(statusTitle, statusDescription);
    repaint();
}

void PPEToolbarButton::mouseExit(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    isHovered = false;
    editor.clearStatus();
    repaint();
}

void PPEToolbarButton::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    isPressed = true;
    repaint();
    // Callbacks may delete the button (a toolbar rebuilt by its action).
    juce::Component::SafePointer<PPEToolbarButton> safe(this);
    if (onMouseDown)
        onMouseDown();
    // The pointer is tested first, since clickOnMouseDown and onClick are themselves members of
    // the button that onMouseDown may have deleted.
    if (safe != nullptr && clickOnMouseDown && onClick)
        onClick();
}

void PPEToolbarButton::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown() || !isPressed)
        return;
    // JUCE keeps sending drags to the pressed component when the pointer is outside it, so the
    // hover state is worked out from the position. mouseUp reads it to decide whether the release
    // counts as a click.
    const bool over = getLocalBounds().contains(e.getPosition());
    if (over != isHovered)
    {
        isHovered = over;
        repaint();
    }
}

void PPEToolbarButton::mouseUp(const juce::MouseEvent& e)
{
    // In JUCE the modifiers of a mouse-up still include the button being released, so this test
    // lets left releases through.
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    juce::Component::SafePointer<PPEToolbarButton> safe(this);
    if (onMouseUp)
        onMouseUp(e);
    if (safe == nullptr)
        return;
    // Cleared after onMouseUp, which therefore still finds the button pressed, and before onClick,
    // which comes last so that nothing touches the button after it.
    isPressed = false;
    repaint();
    if (isHovered && !clickOnMouseDown && onClick)
        onClick();
}

juce::Colour PPEToolbarButton::boxColour() const
{
    // Hover outranks the toggled state, so a toggled button under the pointer looks like any other
    // hovered one. contentColour tests in the same order; change both together or the text colour
    // no longer matches its box.
    if (isHovered)
        return findColour(isPressed ? PPEColourId::accentColourId : PPEColourId::accentLightColourId);
    if (backgroundStyle)
        return findColour(isToggled ? PPEColourId::accentColourId : PPEColourId::backgroundColourId);
    return findColour(isToggled ? PPEColourId::barTextColourId : PPEColourId::barBackgroundColourId);
}

juce::Colour PPEToolbarButton::contentColour() const
{
    juce::Colour c;
    if (isHovered)
        c = findColour(isPressed ? PPEColourId::accentTextColourId : PPEColourId::accentLightTextColourId);
    else if (backgroundStyle)
        c = findColour(isToggled ? PPEColourId::accentTextColourId : PPEColourId::textColourId);
    else
        c = findColour(isToggled ? PPEColourId::barBackgroundColourId : PPEColourId::barTextColourId);
    if (!isEnabled())
        c = c.interpolatedWith(boxColour(), 0.5f);
    else if (isDimmed) // still a value to read (the host's tempo): faded only where that reads
        c = ppeReadableTextOn(boxColour(), c.interpolatedWith(boxColour(), 0.5f), c);
    return c;
}

juce::int64 PPEToolbarButton::fontaudioCacheKey(const juce::String& glyph, int side, juce::Colour colour)
{
    // The cache is shared by the whole process, so the key covers what changes the pixels: glyph,
    // size and colour. The separators keep the digits of the side from running into those of the
    // colour.
    return (glyph + "@" + juce::String(side) + "@" + juce::String::toHexString(int(colour.getARGB()))).hashCode64();
}

void PPEToolbarButton::drawFontaudioGlyph(juce::Graphics& g, juce::Colour colour)
{
    if (fontaudioGlyph.isEmpty() || iconHelper == nullptr)
        return;
    // Rendered at twice the desktop scale and drawn back down for sharp edges: at height 24 and
    // scale 1 the image is 36 pixels a side and is drawn 18 wide, 3 from the top.
    const float s = 2.0f * getDesktopScaleFactor();
    const int side = int(float(getHeight()) * 0.75f * s);
    if (side < 1)
        return;
    const auto key = fontaudioCacheKey(fontaudioGlyph, side, colour);
    auto image = juce::ImageCache::getFromHashCode(key);
    if (!image.isValid())
    {
        image = juce::Image(juce::Image::ARGB, side, side, true);
        {
            // The inner scope ends the drawing context before the image is cached and drawn, so
            // that its rendering is finished by then.
            juce::Graphics ig(image);
            iconHelper->drawGlyph(ig, fontaudioGlyph, {0.0f, 0.0f, float(side), float(side)}, colour);
        }
        juce::ImageCache::addImageToCache(image, key);
    }
    const int w = int(float(image.getWidth()) / s), h = int(float(image.getHeight()) / s);
    g.drawImage(image, (getWidth() - w) / 2, (getHeight() - h) / 2, w, h, 0, 0, image.getWidth(), image.getHeight());
}

void PPEToolbarButton::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(findColour(PPEColourId::barBackgroundColourId));
    if (w <= 0 || h <= 0)
        return;
    const float corner = std::min(float(h) * 0.125f, 4.0f);
    const auto box = boxColour();
    g.setColour(box);
    g.fillRoundedRectangle(1.0f, 1.0f, float(std::max(w - 2, 0)), float(std::max(h - 2, 0)), corner);
    if (backgroundStyle && !isPressed && !isHovered && !isToggled)
    {
        const auto light = findColour(PPEColourId::accentLightColourId);
        g.setColour(light.withAlpha(juce::uint8(std::min(255, juce::roundToInt(light.getAlpha() * 0.5f)))));
        // The line is as thick as the corner radius and inset by half of it, which keeps it inside
        // the bounds: height 24 gives a thickness of 3 and an inset of 1.5.
        g.drawRoundedRectangle(corner / 2, corner / 2, float(std::max(w - corner, 0.0f)),
                               float(std::max(h - corner, 0.0f)), corner, corner);
    }
    const auto content = contentColour();
    switch (contentKind)
    {
    case iconContent:
        if (iconGlyph != nullptr)
            PPEIconFont::drawCentred(g, iconGlyph, float(h) * 0.5f, content, getLocalBounds(),
                                     2.0f * getDesktopScaleFactor());
        break;
    case fontaudioContent:
        drawFontaudioGlyph(g, content);
        break;
    case textContent:
    {
        const float H = textHeight > 0.0f ? textHeight : float(h) * 0.5f;
        auto area = getLocalBounds();
        g.setColour(content);
        if (caption.isNotEmpty())
        {
            g.setFont(PPEFonts::bold(H * 0.9f, -0.05f));
            // removeFromTop also shrinks the area, so the main text is centred in what the caption
            // leaves: at height 40, 13 for the caption and 27 below it.
            g.drawText(caption, area.removeFromTop(std::min(h, 13)), juce::Justification::centred, true);
        }
        if (text.isNotEmpty())
        {
            const auto inner = area.reduced(2);
            g.setFont(PPEFonts::bold(H, -0.05f));
            g.drawText(text, inner.getX(), inner.getY(), std::max(inner.getWidth(), 0), std::max(inner.getHeight(), 0),
                       juce::Justification::centred, true);
        }
        break;
    }
    default:
        break;
    }
}
