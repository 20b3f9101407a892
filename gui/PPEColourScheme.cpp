/*
 * Holds the colour tables and the arithmetic that picks colours out of them. A theme and an accent
 * number are first held to range, then address one row of the accent table, so its rows must stay
 * grouped by theme and, within a theme, in accent order. The contrast functions do not touch the
 * tables: they reduce two colours to luminances, take the ratio, and use it to choose between two
 * text colours or to blend a colour until it stands out. No call leaves state behind, so they can
 * be used in any order.
 */
#include "gui/PPEColourScheme.h"

#include <algorithm>
#include <cmath>

// The row is the theme number and the column the T number. PPELookAndFeelBase::setColourScheme
// spreads a row over the widgets: T0 goes to backgrounds, T2 and T3 to outlines, T6 to text.
// Values are ARGB with full alpha, and the drawing code thins them where it needs to.
const juce::uint32 colourSchemeThemes[4][11] = {
    {0xFFFFFFFF, 0xFFEEEEEE, 0xFFCCCCCC, 0xFFD8D8D8, 0xFF888888, 0xFFD6D6D6, 0xFF000000, 0xFF444444, 0xFFAAAAAA, 0xFFCCCCCC, 0xFF888888}, // light
    {0xFF3A3A3A, 0xFF444444, 0xFF666666, 0xFF555555, 0xFF888888, 0xFF666666, 0xFFFFFFFF, 0xFFCCCCCC, 0xFF666666, 0xFF666666, 0xFFCCCCCC}, // dark
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF888888, 0xFF888888, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF888888, 0xFF000000}, // high-contrast light
    {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF888888, 0xFF888888, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF888888, 0xFFFFFFFF}, // high-contrast dark
};
// Text on the light accent (A3) is black wherever white would not stand out
// from it (Orange, Green and Teal in the light and dark themes).
const juce::uint32 colourSchemeAccents[4 * 9][10] = {
    {0xFF666666, 0xFFFFFFFF, 0xFF888888, 0xFFFFFFFF, 0xFF444444, 0xFFFFFFFF, 0xFF888888, 0xFF333333, 0xFF000033, 0xFF000088}, // light, Grey
    {0xFFA40905, 0xFFFFFFFF, 0xFFDF6461, 0xFFFFFFFF, 0xFF440200, 0xFFFFFFFF, 0xFFBB1611, 0xFFFF8B88, 0xFF1C804C, 0xFF42A772}, // light, Red
    {0xFFDA4600, 0xFFFFFFFF, 0xFFF69244, 0xFF000000, 0xFF7E2C03, 0xFFFFFFFF, 0xFFBC5303, 0xFFF69244, 0xFF4C2292, 0xFF9B68F0}, // light, Orange
    {0xFFFFCC00, 0xFF000000, 0xFFFFE785, 0xFF000000, 0xFF7A4400, 0xFFFFFFFF, 0xFFAB6000, 0xFFFFCC00, 0xFF0081BA, 0xFF00B1FF}, // light, Yellow
    {0xFF1C804C, 0xFFFFFFFF, 0xFF42A772, 0xFF000000, 0xFF194F33, 0xFFFFFFFF, 0xFF1C804C, 0xFF42A772, 0xFFBB1611, 0xFFFF8B88}, // light, Green
    {0xFF016F77, 0xFFFFFFFF, 0xFF05B5C1, 0xFF000000, 0xFF00393D, 0xFFFFFFFF, 0xFF0A9DA7, 0xFF80E1E7, 0xFF9E1172, 0xFFE851B9}, // light, Teal
    {0xFF006D9D, 0xFFFFFFFF, 0xFF008ECD, 0xFFFFFFFF, 0xFF003E59, 0xFFFFFFFF, 0xFF0081BA, 0xFF00B1FF, 0xFFAB6000, 0xFFFFCC00}, // light, Blue
    {0xFF4C2292, 0xFFFFFFFF, 0xFF7746C9, 0xFFFFFFFF, 0xFF2B1058, 0xFFFFFFFF, 0xFF4C2292, 0xFF9B68F0, 0xFFBC5303, 0xFFF69244}, // light, Violet
    {0xFF9E1172, 0xFFFFFFFF, 0xFFE851B9, 0xFFFFFFFF, 0xFF42052F, 0xFFFFFFFF, 0xFF9E1172, 0xFFE851B9, 0xFF0A9DA7, 0xFF80E1E7}, // light, Pink
    {0xFF888888, 0xFFFFFFFF, 0xFF666666, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFC0C0C0, 0xFFDEDEDE, 0xFFDEDEDE, 0xFFC0C0C0}, // dark, Grey
    {0xFFA40905, 0xFFFFFFFF, 0xFFDF6461, 0xFFFFFFFF, 0xFF440200, 0xFFFFFFFF, 0xFFFFA6A4, 0xFFD73935, 0xFF7FF6B7, 0xFF1EB365}, // dark, Red
    {0xFFDA4600, 0xFFFFFFFF, 0xFFF69244, 0xFF000000, 0xFF7E2C03, 0xFFFFFFFF, 0xFFFFC190, 0xFFF78048, 0xFFC6A5FF, 0xFF8E4FF8}, // dark, Orange
    {0xFFFFCC00, 0xFF000000, 0xFFFFE785, 0xFF000000, 0xFF7A4400, 0xFFFFFFFF, 0xFFFFF1B7, 0xFFFFCC00, 0xFF9AE0FF, 0xFF00B1FF}, // dark, Yellow
    {0xFF1C804C, 0xFFFFFFFF, 0xFF42A772, 0xFF000000, 0xFF194F33, 0xFFFFFFFF, 0xFF7FF6B7, 0xFF1EB365, 0xFFFFA6A4, 0xFFD73935}, // dark, Green
    {0xFF016F77, 0xFFFFFFFF, 0xFF05B5C1, 0xFF000000, 0xFF00393D, 0xFFFFFFFF, 0xFF45EBF6, 0xFF05A5B0, 0xFFFFAFE6, 0xFFD33AA4}, // dark, Teal
    {0xFF006D9D, 0xFFFFFFFF, 0xFF008ECD, 0xFFFFFFFF, 0xFF003E59, 0xFFFFFFFF, 0xFF9AE0FF, 0xFF00B1FF, 0xFFFFF1B7, 0xFFFFCC00}, // dark, Blue
    {0xFF4C2292, 0xFFFFFFFF, 0xFF7746C9, 0xFFFFFFFF, 0xFF2B1058, 0xFFFFFFFF, 0xFFC6A5FF, 0xFF8E4FF8, 0xFFFFC190, 0xFFF78048}, // dark, Violet
    {0xFF9E1172, 0xFFFFFFFF, 0xFFE851B9, 0xFFFFFFFF, 0xFF42052F, 0xFFFFFFFF, 0xFFFFAFE6, 0xFFD33AA4, 0xFF45EBF6, 0xFF05A5B0}, // dark, Pink
    {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF444444}, // high-contrast light, Grey
    {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFF000000, 0xFF00C400}, // high-contrast light, Red
    {0xFF000000, 0xFFFFFFFF, 0xFFFF8800, 0xFF000000, 0xFFFF8800, 0xFF000000, 0xFF000000, 0xFFFF8800, 0xFF000000, 0xFF8800FF}, // high-contrast light, Orange
    {0xFF000000, 0xFFFFFFFF, 0xFFFFD500, 0xFF000000, 0xFFFFD500, 0xFF000000, 0xFF000000, 0xFFFFD500, 0xFF000000, 0xFF0000FF}, // high-contrast light, Yellow
    {0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF000000, 0xFF00C400, 0xFF000000, 0xFFFF0000}, // high-contrast light, Green
    {0xFF000000, 0xFFFFFFFF, 0xFF00FFFF, 0xFF000000, 0xFF00FFFF, 0xFF000000, 0xFF000000, 0xFF00BFBF, 0xFF000000, 0xFFFF00FF}, // high-contrast light, Teal
    {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF000000, 0xFFFFD500}, // high-contrast light, Blue
    {0xFF000000, 0xFFFFFFFF, 0xFF8800FF, 0xFFFFFFFF, 0xFF8800FF, 0xFFFFFFFF, 0xFF000000, 0xFF8800FF, 0xFF000000, 0xFFFF8800}, // high-contrast light, Violet
    {0xFF000000, 0xFFFFFFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFF000000, 0xFFFF00FF, 0xFF000000, 0xFF00BFBF}, // high-contrast light, Pink
    {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFAAAAAA}, // high-contrast dark, Grey
    {0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF, 0xFF00FF00}, // high-contrast dark, Red
    {0xFFFFFFFF, 0xFF000000, 0xFFFF8800, 0xFF000000, 0xFFFF8800, 0xFF000000, 0xFFFFFFFF, 0xFFFF8800, 0xFFFFFFFF, 0xFF9B41FF}, // high-contrast dark, Orange
    {0xFFFFFFFF, 0xFF000000, 0xFFFFFF00, 0xFF000000, 0xFFFFFF00, 0xFF000000, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFF6969FF}, // high-contrast dark, Yellow
    {0xFFFFFFFF, 0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF00FF00, 0xFF000000, 0xFFFFFFFF, 0xFF00FF00, 0xFFFFFFFF, 0xFFFF0000}, // high-contrast dark, Green
    {0xFFFFFFFF, 0xFF000000, 0xFF00FFFF, 0xFF000000, 0xFF00FFFF, 0xFF000000, 0xFFFFFFFF, 0xFF00FFFF, 0xFFFFFFFF, 0xFFFF00FF}, // high-contrast dark, Teal
    {0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF6969FF, 0xFFFFFFFF, 0xFFFF8800}, // high-contrast dark, Blue
    {0xFFFFFFFF, 0xFF000000, 0xFF8800FF, 0xFFFFFFFF, 0xFF8800FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF9B41FF, 0xFFFFFFFF, 0xFF00FFFF}, // high-contrast dark, Violet
    {0xFFFFFFFF, 0xFF000000, 0xFFFF00FF, 0xFFFFFFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFFFFFF00}, // high-contrast dark, Pink
};

// The index is the patch colour byte and the value an accent number. ppeAccentForPatchColour hands
// an entry on unchecked, so each must stay below ppeAccentCount.
const uint8_t patchColourAccents[ppeAccentCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// Each index is judged alone, so a bad accent does not cost a good theme: (3, 12) gives theme 3
// with accent 0. A negative number converted to uint32_t arrives as a huge one and also gives 0.
PPEColourScheme ppeCheckedScheme(uint32_t theme, uint32_t accent)
{
    return {theme < uint32_t(ppeThemeCount) ? theme : 0u, accent < uint32_t(ppeAccentCount) ? accent : 0u};
}

uint32_t ppeAccentForPatchColour(int colourByte)
{
    // The byte comes as a signed int, so both ends need a test: -1 and 9 give 0, while 8 still
    // reads the table.
    return colourByte >= 0 && colourByte < ppeAccentCount ? patchColourAccents[colourByte] : 0u;
}

juce::Colour ppeAccentColour(uint32_t theme, uint32_t accent, PPEAccentColumn column)
{
    const auto s = ppeCheckedScheme(theme, accent);
    // Nine rows belong to each theme: theme 1 with accent 3 reads row 1 * 9 + 3 = 12, "dark,
    // Yellow". The column is not checked and must be one of the enum's values.
    return juce::Colour(colourSchemeAccents[s.theme * ppeAccentCount + s.accent][column]);
}

namespace {

// The weights add up to 1, so white gives 1 and black 0. Alpha is ignored: a translucent colour is
// measured as if it were opaque.
double relativeLuminance(juce::Colour c)
{
    auto channel = [](juce::uint8 v) {
        const double s = v / 255.0;
        // Undoes the sRGB encoding, with a straight line near black and a power curve above it.
        // The byte 0x88 is 0.533 as stored but about 0.246 as light, which is why the bytes cannot
        // be weighted directly.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
}

} // namespace

double ppeContrastRatio(juce::Colour a, juce::Colour b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. The 0.05
    // keeps the divisor above zero for black and sets the upper end: 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

juce::Colour ppeReadableTextOn(juce::Colour fill, juce::Colour preferred, juce::Colour alternative)
{
    // The preferred colour wins as soon as it reaches the minimum, even where the other reads
    // better. White on 0xFFDF6461 has a ratio of about 3.4 and is kept, though black would have
    // about 6.1.
    if (ppeContrastRatio(preferred, fill) >= ppeMinimumTextContrast)
        return preferred;
    // Neither colour is sure to reach the minimum here, so the result is the better of the two and
    // not a promise of contrast. On a tie the preferred one stays.
    return ppeContrastRatio(alternative, fill) > ppeContrastRatio(preferred, fill) ? alternative : preferred;
}

juce::Colour ppeWithContrast(juce::Colour colour, juce::Colour toward, juce::Colour background, double ratio)
{
    // Steps 0 to 19 try blends of 0 % to 95 %; the full 100 % is the return after the loop. Step 0
    // is the colour itself, so one that already stands out comes back unchanged.
    for (int step = 0; step < 20; ++step)
    {
        // The share is worked out from the step number and not added up, so rounding errors do not
        // gather. The first blend that passes is returned, which keeps as much of the original hue
        // as the 5 % grid allows.
        const auto c = colour.interpolatedWith(toward, float(step) * 0.05f);
        if (ppeContrastRatio(c, background) >= ratio)
            return c;
    }
    return toward;
}
