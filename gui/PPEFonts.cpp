/*
 * Turns the font data built into the program into shared typefaces, and makes and measures the
 * fonts that reach those faces through the look and feel.
 */
#include "gui/PPEFonts.h"

#include "PelkoFonts.h"

#include <cmath>

namespace PPEFonts {
namespace {
juce::Typeface::Ptr make(const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, size_t(size));
}
} // namespace

// Function-local statics: created once, thread-safely, kept to the end.
juce::Typeface::Ptr latoRegular()
{
    static const juce::Typeface::Ptr face = make(PelkoFonts::LatoRegular_ttf, PelkoFonts::LatoRegular_ttfSize);
    return face;
}
juce::Typeface::Ptr latoBold()
{
    static const juce::Typeface::Ptr face = make(PelkoFonts::LatoBold_ttf, PelkoFonts::LatoBold_ttfSize);
    return face;
}
juce::Typeface::Ptr latoItalic()
{
    static const juce::Typeface::Ptr face = make(PelkoFonts::LatoItalic_ttf, PelkoFonts::LatoItalic_ttfSize);
    return face;
}
juce::Typeface::Ptr latoBoldItalic()
{
    static const juce::Typeface::Ptr face = make(PelkoFonts::LatoBoldItalic_ttf, PelkoFonts::LatoBoldItalic_ttfSize);
    return face;
}

juce::Font font(float height, int styleFlags, float kerning)
{
    // No face is named here: PPELookAndFeel::getTypefaceForFont later maps the default sans-serif
    // name and the style flags to a Lato face.
    return juce::Font(height, styleFlags).withExtraKerningFactor(kerning);
}

int textWidth(const juce::Font& f, const juce::String& text)
{
    // A box of this width is not a fraction too narrow: 41.2 gives 42.
    return int(std::ceil(f.getStringWidthFloat(text)));
}

} // namespace PPEFonts
