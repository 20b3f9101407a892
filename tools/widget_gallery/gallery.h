// The widget gallery: one sheet per colour scheme showing every control of
// the editor in its typical states, painted headless into an image. The
// gallery program writes the sheets as PNG files for review; the screenshot
// tests compare them with the committed references.
#pragma once

#include "gui/PPEColourScheme.h"
#include "patch/metapatch.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace gallery {

// The patches the views are shown with: the factory bank's start-up patch
// and the empty patch.
metapatch_t startupPatch();
metapatch_t emptyPatch();

// "gallery_t<theme>_a<accent>"
juce::String sheetName(PPEColourScheme scheme);

// The schemes whose sheets are kept as references for the screenshot tests:
// every theme, with accents of light and dark accent text.
std::vector<PPEColourScheme> referenceSchemes();

// Paints the whole sheet for a scheme (needs JUCE's GUI set up); scale 2
// gives the picture of a high-density screen.
juce::Image renderSheet(PPEColourScheme scheme, float scale = 1.0f);

// The patch views, each a sheet of its own at the size the editor gives it
// in the plug-in window (1250 x 720), fed by the factory bank's start-up
// patch and the empty patch, with the patch's accent taken from the scheme.
// A new view is one more entry of the table (view_sheets.cpp).
struct ViewSheet
{
    const char* prefix; // the file names are "<prefix>_t<theme>_a<accent>"
    juce::Image (*render)(PPEColourScheme scheme, float scale);
};
const std::vector<ViewSheet>& viewSheets();
juce::String viewSheetName(const ViewSheet& sheet, PPEColourScheme scheme);

// The sheets of the views (view_sheets.cpp, and the matrix view in gallery.cpp).
// Matrix: the start-up patch on the main page above the empty patch on the
// alternate page. Advanced: the start-up patch above the empty patch.
// Signal: the signal view and the two scopes, the top strip of the window,
// for the start-up patch (at rest and with activity) and the empty patch.
// Bank: the bank list of the factory bank and of an empty bank.
juce::Image renderMatrixSheet(PPEColourScheme scheme, float scale = 1.0f);
juce::Image renderAdvancedSheet(PPEColourScheme scheme, float scale = 1.0f);
juce::Image renderSignalSheet(PPEColourScheme scheme, float scale = 1.0f);
juce::Image renderBankSheet(PPEColourScheme scheme, float scale = 1.0f);

} // namespace gallery

namespace gallery {

// Windows that open over the editor (dialog_sheets.cpp): JUCE's file
// chooser on a fixed folder of patch files, an opened popup menu and a
// dialog, each of the last two as drawn with and without translucent windows.
juce::File chooserSheetFolder();
juce::Image renderChooserSheet(PPEColourScheme scheme, float scale = 1.0f);
juce::Image renderMenuSheet(PPEColourScheme scheme, float scale = 1.0f);
juce::Image renderDialogSheet(PPEColourScheme scheme, float scale = 1.0f);

} // namespace gallery
