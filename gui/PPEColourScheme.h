// Colour schemes: a theme (light, dark and their high-contrast forms) gives
// the neutral colours, an accent (one of the nine patch colours) the coloured
// ones. Controls read every colour by identifier, never as a constant, so a
// scheme change reaches them through a look-and-feel change.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct PPEColourScheme
{
    uint32_t theme = 0;  // 0 light, 1 dark, 2 high-contrast light, 3 high-contrast dark
    uint32_t accent = 0; // 0..8: "Grey", "Red", "Orange", "Yellow", "Green", "Teal", "Blue", "Violet", "Pink"

    bool operator==(const PPEColourScheme&) const = default;
};

constexpr int ppeThemeCount = 4;
constexpr int ppeAccentCount = 9;
constexpr int ppeThemeColumns = 11;  // T0..T10
constexpr int ppeAccentColumns = 10; // A0..A9

// The system's own colour identifiers.
namespace PPEColourId {
enum : int
{
    accentColourId = 0x0FEF2110,
    accentTextColourId = 0x0FEF2111,
    accentLightColourId = 0x0FEF2112,
    accentLightTextColourId = 0x0FEF2113,
    barBackgroundColourId = 0x0FEF2114,
    barTextColourId = 0x0FEF2115,
    valueColourId = 0x0FEF2116,
    valueLightColourId = 0x0FEF2117,
    backgroundColourId = 0x0FEF2118,
    backgroundAltColourId = 0x0FEF2119,
    outlineColourId = 0x0FEF211A,
    outlineSubtleColourId = 0x0FEF211B,
    greyColourId = 0x0FEF211C,
    theme5ColourId = 0x0FEF211D,
    textColourId = 0x0FEF211E,
    headerTextColourId = 0x0FEF211F,
    theme8ColourId = 0x0FEF2120,
    theme9ColourId = 0x0FEF2121,
    theme10ColourId = 0x0FEF2122,
    complementColourId = 0x0FEF2123,
    complementLightColourId = 0x0FEF2134, // not ...2124: kept as stored settings know it
};
} // namespace PPEColourId

// Columns of the accent table.
enum PPEAccentColumn : int
{
    ppeAccent = 0,
    ppeAccentText = 1,
    ppeAccentLight = 2,
    ppeAccentLightText = 3,
    ppeBarBackground = 4,
    ppeBarText = 5,
    ppeValue = 6,
    ppeValueLight = 7,
    ppeComplement = 8,
    ppeComplementLight = 9,
};

extern const juce::uint32 colourSchemeThemes[ppeThemeCount][ppeThemeColumns];
extern const juce::uint32 colourSchemeAccents[ppeThemeCount * ppeAccentCount][ppeAccentColumns];

// Patch colour byte -> accent (the identity for the nine colours).
extern const uint8_t patchColourAccents[ppeAccentCount];

// A scheme with both indices held to their tables (a corrupt patch colour
// byte or setting must not index past them): out-of-range values give 0.
PPEColourScheme ppeCheckedScheme(uint32_t theme, uint32_t accent);

// Accent for a patch colour byte; bytes that name no colour give "Grey".
uint32_t ppeAccentForPatchColour(int colourByte);

// One colour of the accent table, theme and accent range-checked as above.
juce::Colour ppeAccentColour(uint32_t theme, uint32_t accent, PPEAccentColumn column);

// The contrast ratio of two opaque colours, from their relative luminances
// as accessibility guidelines define it: 1 (same) to 21 (black on white).
double ppeContrastRatio(juce::Colour a, juce::Colour b);

// The least contrast any text of the interface keeps against what lies
// under it.
constexpr double ppeMinimumTextContrast = 3.0;

// Text on a fill: the preferred colour when it reads there, else whichever
// of the two reads better.
juce::Colour ppeReadableTextOn(juce::Colour fill, juce::Colour preferred, juce::Colour alternative);

// The least contrast a control's mark of state (a knob's value arc, for
// one) keeps against the background, as for other non-text marks.
constexpr double ppeMinimumMarkContrast = 3.0;

// `colour` moved towards `toward` just far enough (in steps of 5 %) to stand
// `ratio` against `background`; `toward` itself when even that falls short.
juce::Colour ppeWithContrast(juce::Colour colour, juce::Colour toward, juce::Colour background, double ratio);
