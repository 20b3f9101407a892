// The widget gallery: one sheet per colour scheme showing every control of
// the editor in its typical states, painted headless into an image. The
// gallery program writes the sheets as PNG files for review; the screenshot
// tests compare them with the committed references.
#pragma once

#include "gui/PPEColourScheme.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace gallery {

// "gallery_t<theme>_a<accent>"
juce::String sheetName(PPEColourScheme scheme);

// The schemes whose sheets are kept as references for the screenshot tests:
// every theme, with accents of light and dark accent text.
std::vector<PPEColourScheme> referenceSchemes();

// Paints the whole sheet for a scheme (needs JUCE's GUI set up); scale 2
// gives the picture of a high-density screen.
juce::Image renderSheet(PPEColourScheme scheme, float scale = 1.0f);

// The matrix view at the editor's view area of the smallest window: the
// factory bank's start-up patch on the main page above the empty patch on
// the alternate page, with the patch's accent taken from the scheme.
// "matrix_t<theme>_a<accent>"
juce::String matrixSheetName(PPEColourScheme scheme);
juce::Image renderMatrixSheet(PPEColourScheme scheme, float scale = 1.0f);

} // namespace gallery
