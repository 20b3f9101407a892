/*
 * Measures and paints one menu row whose columns shrink to fit. Tick, submenu and highlight come
 * from the menu's item when there is one, else from the preview flags, and both getIdealSize and
 * paint ask through the same helpers. The sizes in these two belong together: what one reserves,
 * the other fills.
 */
#include "gui/controls/PPEPopupMenuItem.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEIconFont.h"

#include <algorithm>

// Passing true lets a click on the row trigger the item. An accent out of range becomes noSwatch,
// so paint() needs a single comparison before it looks up a colour.
PPEPopupMenuItem::PPEPopupMenuItem(juce::String n, juce::String s, juce::String d, int a)
    : juce::PopupMenu::CustomComponent(true), name(std::move(n)), shortName(std::move(s)),
      description(std::move(d)), accent(a >= 0 && a < ppeAccentCount ? a : noSwatch)
{
}

void PPEPopupMenuItem::setPreviewState(bool t, bool s, bool h)
{
    previewTicked = t;
    previewSubMenu = s;
    previewHighlighted = h;
    repaint();
}

bool PPEPopupMenuItem::ticked() const
{
    const auto* item = getItem();
    return item != nullptr ? item->isTicked : previewTicked;
}

bool PPEPopupMenuItem::hasSubMenu() const
{
    const auto* item = getItem();
    return item != nullptr ? item->subMenu != nullptr : previewSubMenu;
}

bool PPEPopupMenuItem::highlighted() const
{
    // The menu's own highlight is asked only when there is an item.
    return getItem() != nullptr ? isItemHighlighted() : previewHighlighted;
}

// The width passed in acts as a minimum. A name of 60 and a short name of 20 need 92 with the gap;
// a description of 100 needs 104 and wins. The submenu arrow and the margins then add 16 each,
// giving 136.
void PPEPopupMenuItem::getIdealSize(int& width, int& height)
{
    height = 20;
    if (description.isNotEmpty())
    {
        height = 34;
        width = std::max(width, PPEFonts::textWidth(PPEFonts::plain(11.0f, 0.0f), description) + 4);
    }
    width = std::max(width, PPEFonts::textWidth(PPEFonts::bold(14.0f, 0.0f), name)
                                + PPEFonts::textWidth(PPEFonts::bold(12.0f, 0.0f), shortName) + 12);
    if (hasSubMenu())
        width += 16;
    width += 16;
}

void PPEPopupMenuItem::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> shape(0.5f, 1.0f, float(std::max(w - 1, 0)), float(std::max(h - 2, 0)));
    auto text = findColour(PPEColourId::textColourId);
    // The highlight goes before the tick's tint and also changes the text colour, which the name,
    // arrow, short name and description below share.
    if (highlighted())
    {
        g.setColour(findColour(PPEColourId::accentLightColourId));
        g.fillRoundedRectangle(shape, 4.0f);
        text = findColour(PPEColourId::accentLightTextColourId);
    }
    else if (ticked())
    {
        g.setColour(findColour(PPEColourId::accentColourId).withAlpha(juce::uint8(0x33)));
        g.fillRoundedRectangle(shape, 4.0f);
    }

    // Columns inside the area shrunk by 3 pixels; each takes what is left.
    const int W = std::max(w - 6, 0), H = std::max(h - 6, 0);
    // Left margin, swatch, right column and gap are served in this order, and the text gets the
    // rest. A row 126 wide has W of 120, columns of 4, 8, 8 and 5, and 95 for text from x 20; at
    // 14 wide the text gets 0.
    const int lm = std::min(W, 4);
    const int sw = std::min(W - lm, 8);
    const int rc = std::min(W - lm - sw, 8);
    const int gap = std::min(W - lm - sw - rc, 5);
    const int x = lm + sw + 3 + gap;
    const int tw = W - lm - sw - rc - gap;
    const int lh = std::min(H, 12);
    const int swatchX = lm + 3 - (8 - sw) / 2, swatchY = (H - 8) / 2 + 3;

    if (accent < ppeAccentCount)
    {
        // Swatches always show the light theme's colours of the patch colour.
        const juce::Rectangle<float> r(float(swatchX), float(swatchY), 8.0f, 8.0f);
        g.setColour(ppeAccentColour(0, uint32_t(accent), ppeAccentLight));
        g.fillRoundedRectangle(r, 2.0f);
        g.setColour(ppeAccentColour(0, uint32_t(accent), ppeAccent));
        g.drawRoundedRectangle(r, 2.0f, 1.0f);
    }
    if (ticked())
    {
        // On a swatch the tick needs the text colour of that patch colour, not of the row.
        const auto tick = accent < ppeAccentCount ? ppeAccentColour(0, uint32_t(accent), ppeAccentText) : text;
        PPEIconFont::drawCentred(g, PPEIcons::check, 8.0f, tick,
                                 {swatchX, swatchY - (description.isNotEmpty() ? 8 : 0), 8, 8},
                                 2.0f * juce::Desktop::getInstance().getGlobalScaleFactor());
    }

    g.setColour(text);
    g.setFont(PPEFonts::bold(14.0f, -0.03f));
    g.drawText(name, x, 3, std::max(tw, 0), lh, juce::Justification::centredLeft, true);

    int descriptionWidth = std::max(tw, 0);
    if (hasSubMenu())
    {
        const float X = float(3 + W - rc), Y = float(lh + (H - lh) / 2 - 3);
        juce::Path arrow;
        arrow.addTriangle(X, Y, X - 4.0f, Y - 3.0f, X - 4.0f, Y + 3.0f);
        g.fillPath(arrow);
        // Keeps the description clear of the arrow without letting the width go below zero.
        descriptionWidth -= std::min(descriptionWidth, 16);
    }
    // A short name equal to the name would show the same word twice. Both share one line from
    // opposite ends, with room kept for them by getIdealSize.
    if (shortName != name)
    {
        g.setColour(text.withMultipliedAlpha(0.5f));
        g.setFont(PPEFonts::bold(12.0f, -0.03f));
        g.drawText(shortName, x, 6, std::max(tw, 0), std::max(lh, 4) - 4, juce::Justification::centredRight, true);
    }
    if (description.isNotEmpty())
    {
        g.setColour(text.withMultipliedAlpha(0.75f));
        g.setFont(PPEFonts::plain(11.0f, -0.02f));
        g.drawFittedText(description, x, lh + 7, descriptionWidth, std::min(H - lh, 12),
                         juce::Justification::centredLeft, 1);
    }
}
