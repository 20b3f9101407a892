/*
 * Draws a blurred half-size picture of a component over itself, with a message box on top when
 * there is text. show takes the picture and marks it as not yet blurred; the first paint
 * afterwards runs stackBlur, and later paints reuse the result. A valid snapshot is what makes the
 * overlay visible, so clear drops it and paint then returns at once. layout works out the box from
 * the target size and text widths alone, without touching the object.
 */
#include "gui/controls/PPEBlurredOverlay.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int blurRadius = 16;
constexpr int stackSize = 2 * blurRadius + 1;
// Sum of the stack's weights is (radius + 1)^2 = 289; x * 454 >> 17 divides by it.
constexpr uint32_t blurMul = 454;
// The largest sum, 289 * 255 = 73695, times 454 is 33457530: it fits 32 bits and shifts down to
// exactly 255, so full white stays white.
constexpr int blurShift = 17;

// One line of `count` pixels `step` bytes apart, channel bytes 0..channels-1 of each.
void blurLine(uint8_t* first, int count, int step, int channels)
{
    if (count <= 0)
        return;
    uint8_t stack[stackSize][4];
    for (int c = 0; c < channels; ++c)
    {
        // sum is the weighted total, with weight 17 at the centre falling to 1 at distance 16.
        // sumOut totals the centre and the 16 pixels before it, whose weights drop by one at the
        // next step; sumIn totals the 16 after it, whose weights rise by one.
        uint32_t sum = 0, sumIn = 0, sumOut = 0;
        const auto pixel = [&](int i) -> uint8_t& { return first[std::clamp(i, 0, count - 1) * step + c]; };
        for (int i = -blurRadius; i <= blurRadius; ++i)
        {
            const uint8_t p = pixel(i);
            stack[i + blurRadius][c] = p;
            sum += uint32_t(p) * uint32_t(blurRadius + 1 - std::abs(i));
            if (i <= 0)
                sumOut += p;
            else
                sumIn += p;
        }
        int stackPointer = blurRadius;
        for (int x = 0; x < count; ++x)
        {
            first[x * step + c] = uint8_t((sum * blurMul) >> blurShift);
            sum -= sumOut;
            // The stack is a ring, and its oldest value sits 17 slots past the centre: at the
            // first step 16 + 17 = 33 wraps to 0, the slot filled for i = -16.
            int start = stackPointer + stackSize - blurRadius;
            if (start >= stackSize)
                start -= stackSize;
            sumOut -= stack[start][c];
            // Reads 17 ahead of the pixel just written, so the value is still unblurred; past the
            // end it repeats the last pixel, which is overwritten only in the final step.
            const uint8_t p = pixel(x + blurRadius + 1);
            stack[start][c] = p;
            sumIn += p;
            sum += sumIn;
            stackPointer = stackPointer + 1 == stackSize ? 0 : stackPointer + 1;
            // The new centre changes sides only after sumIn was added, so its weight reaches 17
            // before it starts to fall.
            sumOut += stack[stackPointer][c];
            sumIn -= stack[stackPointer][c];
        }
    }
}

} // namespace

void PPEBlurredOverlay::stackBlur(juce::Image& image)
{
    if (!image.isValid())
        return;
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    // JUCE keeps ARGB pixels premultiplied, so each channel can be averaged on its own without
    // tinting transparent edges.
    const int channels = image.getFormat() == juce::Image::ARGB ? 4 : image.getFormat() == juce::Image::RGB ? 3 : 1;
    for (int y = 0; y < data.height; ++y)
        blurLine(data.getLinePointer(y), data.width, data.pixelStride, channels);
    for (int x = 0; x < data.width; ++x)
        blurLine(data.getPixelPointer(x, 0), data.height, data.lineStride, channels);
}

void PPEBlurredOverlay::show(const juce::String& t, const juce::String& d)
{
    const auto bounds = target->getLocalBounds();
    // A half-size picture of a target narrower than two pixels would have no
    // pixels at all; such a target has nothing to cover.
    if (bounds.getWidth() < 2 || bounds.getHeight() < 2)
        snapshot = {};
    else
        snapshot = target->createComponentSnapshot(bounds, true, 0.5f);
    title = t;
    text = d;
    blurred = false;
    target->repaint();
}

void PPEBlurredOverlay::clear()
{
    snapshot = {};
    target->repaint();
}

PPEBlurredOverlay::Geometry PPEBlurredOverlay::layout(int width, int height, const juce::String& title,
                                                      const juce::String& text)
{
    Geometry g {};
    // Leaves 10 pixels free on each side. A target of 1020 by 720 gives AW 1000 and M 700, hence
    // pad 17, border 4 and text heights 28 and 15.
    const int AW = std::max(width - 20, 0), AH = std::max(height - 20, 0);
    const int M = std::min(AW, AH);
    // In double: 0.04f * 700 would truncate to 27.
    g.pad = std::max(int(0.025 * M), 10);
    g.border = std::max(int(0.25 * g.pad), 2);
    g.titleHeight = float(std::max(int(0.04 * M), 22));
    g.textHeight = float(std::max(int(0.022 * M), 14));
    const int TW = PPEFonts::textWidth(PPEFonts::bold(g.titleHeight, -0.03f), title);
    const int XW = PPEFonts::textWidth(PPEFonts::bold(g.textHeight, -0.02f), text);
    // Wide enough for the message and at least 2.5 title widths, capped at 60% of AW, but never
    // narrower than the title: TW 200, XW 700 and AW 1000 give 600.
    const int CW = std::max(TW, std::min(std::max(XW, int(2.5 * TW)), int(0.6 * AW)));
    int BW = CW + 2 * g.pad;
    int BH = int(3.0f * float(g.pad) + g.titleHeight + g.textHeight);
    // The available size is applied last, so it wins over the 400 by 100 minimum on a small
    // target.
    BW = std::min(std::max(BW, 400), AW);
    BH = std::min(std::max(BH, 100), AH);
    const int BX = (AW - BW) / 2 + 10, BY = (AH - BH) / 2 + 10;
    g.box = {BX, BY, BW, BH};
    g.frame = {BX - g.pad, BY - g.pad, BW + 2 * g.pad, BH + 2 * g.pad};
    return g;
}

void PPEBlurredOverlay::paint(juce::Graphics& g)
{
    if (!snapshot.isValid())
        return;
    if (!blurred)
    {
        stackBlur(snapshot);
        blurred = true;
    }
    const auto bounds = target->getLocalBounds();
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g.drawImage(snapshot, bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    if (title.isEmpty() && text.isEmpty())
        return;

    const auto geometry = layout(bounds.getWidth(), bounds.getHeight(), title, text);
    const auto background = target->findColour(PPEColourId::backgroundColourId);
    const auto frame = geometry.frame.toFloat();
    const float pad = float(geometry.pad);
    g.setColour(background.withAlpha(juce::uint8(std::min(255, juce::roundToInt(background.getAlpha() * 0.7f)))));
    g.fillRoundedRectangle(frame, pad);
    g.setColour(background);
    g.drawRoundedRectangle(frame, pad, float(geometry.border));

    const auto& box = geometry.box;
    const int halfPad = geometry.pad / 2;
    // The title sits at the bottom of the upper part and the message at the top of the rest, half
    // a pad from the dividing line each: title height 28, pad 17 and box height 100 give the title
    // 48 pixels and start the message at 64.
    const int TH = std::min(int(2.0f * geometry.titleHeight), box.getHeight());
    g.setColour(target->findColour(PPEColourId::textColourId));
    g.setFont(PPEFonts::bold(geometry.titleHeight, -0.03f));
    g.drawFittedText(title, box.getX(), box.getY(), box.getWidth(), std::max(TH - halfPad, 0),
                     juce::Justification::centredBottom, 1, 0.0f);
    g.setFont(PPEFonts::bold(geometry.textHeight, -0.02f));
    g.drawFittedText(text, box.getX(), box.getY() + TH + halfPad, box.getWidth(),
                     std::max(box.getHeight() - TH - halfPad, 0), juce::Justification::centredTop, 3, 0.0f);
}
