/*
 * Renders icon glyphs into square images kept in JUCE's image cache and draws them centred.
 * drawCentred converts the logical size to pixels and asks glyphImage, which renders only when the
 * cache has no picture for the key. The typeface lives in a lazily created instance, guarded by
 * one lock.
 */
#include "gui/controls/PPEIconFont.h"

#include "PelkoFonts.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
// A function-local static is built on the first call, so the lock is ready even during static
// initialisation.
juce::CriticalSection& instanceLock()
{
    static juce::CriticalSection lock;
    return lock;
}
PPEIconFont* instance = nullptr;
bool creating = false;
} // namespace

PPEIconFont::PPEIconFont()
    : typeface(juce::Typeface::createSystemTypefaceFor(PelkoFonts::fontawesomewebfont_ttf,
                                                       size_t(PelkoFonts::fontawesomewebfont_ttfSize)))
{
}

PPEIconFont& PPEIconFont::getTypeface()
{
    const juce::ScopedLock sl(instanceLock());
    if (instance == nullptr)
    {
        // The lock is re-entrant and would let a nested call from the same thread through; the
        // flag catches that.
        jassert(!creating); // the constructor must not come back here
        creating = true;
        instance = new PPEIconFont();
        creating = false;
    }
    return *instance;
}

// References obtained from getTypeface dangle after this call.
void PPEIconFont::deleteInstance()
{
    PPEIconFont* old = nullptr;
    {
        const juce::ScopedLock sl(instanceLock());
        std::swap(old, instance);
    }
    delete old;
}

juce::int64 PPEIconFont::cacheKey(const char* glyph, int pixelSize, juce::Colour colour)
{
    // The cache looks up by this hash alone, so everything that alters the picture has to be part
    // of the key.
    const juce::String key = juce::String::fromUTF8(glyph) + "@" + juce::String(pixelSize) + "@"
                             + juce::String::toHexString(int(colour.getARGB()));
    return key.hashCode64();
}

juce::Image PPEIconFont::glyphImage(const char* glyph, int px, juce::Colour colour)
{
    if (px < 1)
        return {};
    const auto key = cacheKey(glyph, px, colour);
    auto image = juce::ImageCache::getFromHashCode(key);
    if (image.isValid())
        return image;

    // Made from the first typeface and kept: glyphs look the same from any instance.
    static const juce::Font font(getTypeface().typeface);
    const auto sized = font.withHeight(float(px));
    const juce::String text = juce::String::fromUTF8(glyph);
    // A glyph wider than its height gets a larger square instead of being cut off.
    const int n = std::max(px, int(std::ceil(sized.getStringWidthFloat(text))));
    image = juce::Image(juce::Image::ARGB, n, n, true);
    {
        juce::Graphics g(image);
        g.setColour(colour);
        g.setFont(sized);
        g.drawText(text, 0, 0, n, n, juce::Justification::centred, false);
    }
    juce::ImageCache::addImageToCache(image, key);
    return image;
}

void PPEIconFont::drawCentred(juce::Graphics& g, const char* glyph, float size, juce::Colour colour,
                              juce::Rectangle<int> bounds, float scale)
{
    if (!(scale > 0.0f))
        return;
    const int px = int(size * scale);
    const auto image = glyphImage(glyph, px, colour);
    if (!image.isValid())
        return;
    // Back to logical pixels: size 14 at scale 2 gives a 28 pixel image drawn 14 wide, 8 from the
    // left in bounds 30 wide.
    const float w = float(image.getWidth()) / scale, h = float(image.getHeight()) / scale;
    g.drawImage(image, bounds.getX() + int((float(bounds.getWidth()) - w) * 0.5f),
                bounds.getY() + int((float(bounds.getHeight()) - h) * 0.5f), int(w), int(h), 0, 0, image.getWidth(),
                image.getHeight());
}
