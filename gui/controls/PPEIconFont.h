// The general icon font (FontAwesome 4.7, embedded): one process-wide
// typeface, and single glyphs drawn centred through small cached images so a
// glyph of a given size and colour is rendered once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PPEIconFont
{
public:
    // The single instance, created on first use (from any thread).
    static PPEIconFont& getTypeface();
    // Drops the instance (the editor does this when it closes); the next use
    // creates a new one.
    static void deleteInstance();

    // Draws a glyph (UTF-8) of `size` logical pixels in a colour, centred in
    // bounds; `scale` is the ratio of image pixels to logical pixels.
    static void drawCentred(juce::Graphics& g, const char* glyph, float size, juce::Colour colour,
                            juce::Rectangle<int> bounds, float scale);

    // The cached image of a glyph at a pixel size and colour; null for a size
    // below one pixel.
    static juce::Image glyphImage(const char* glyph, int pixelSize, juce::Colour colour);
    static juce::int64 cacheKey(const char* glyph, int pixelSize, juce::Colour colour);

    juce::Typeface::Ptr typeface;

private:
    PPEIconFont();
};

// Glyphs of the general icon font that the interface uses.
namespace PPEIcons {
inline constexpr const char* check = "\xef\x80\x8c";       // U+F00C
inline constexpr const char* undo = "\xef\x83\xa2";        // U+F0E2
inline constexpr const char* redo = "\xef\x80\x9e";        // U+F01E
inline constexpr const char* chevronLeft = "\xef\x81\x93"; // U+F053
inline constexpr const char* chevronRight = "\xef\x81\x94"; // U+F054
inline constexpr const char* copy = "\xef\x83\x85";        // U+F0C5
inline constexpr const char* paste = "\xef\x83\xaa";       // U+F0EA
inline constexpr const char* cog = "\xef\x80\x93";         // U+F013
inline constexpr const char* headphones = "\xef\x80\xa5";  // U+F025
inline constexpr const char* bars = "\xef\x83\x89";        // U+F0C9
} // namespace PPEIcons
