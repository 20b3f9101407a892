// The interface typefaces: the four Lato faces embedded in the program, one
// process-wide typeface each, made on first use.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace PPEFonts {

juce::Typeface::Ptr latoRegular();
juce::Typeface::Ptr latoBold();
juce::Typeface::Ptr latoItalic();
juce::Typeface::Ptr latoBoldItalic();

// A default sans-serif font of a height and style with an extra kerning
// factor: the form every text of the interface is drawn in.
juce::Font font(float height, int styleFlags, float kerning);
inline juce::Font bold(float height, float kerning) { return font(height, juce::Font::bold, kerning); }
inline juce::Font plain(float height, float kerning) { return font(height, juce::Font::plain, kerning); }

// Width of a text in a font, rounded up.
int textWidth(const juce::Font& f, const juce::String& text);

} // namespace PPEFonts
