// The small music-symbol kit the toolbar draws from. It offers one symbol,
// the MIDI plug (U+F158), drawn from a path of our own rather than from a
// font, so no outside font data is needed.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fontaudio {

inline const juce::String MidiPlug = juce::String::charToString(juce::juce_wchar(0xF158));

class IconHelper
{
public:
    // The process-wide helper, shared by counted references: the first
    // acquire creates it, the last release deletes it. Any thread.
    static IconHelper* acquire();
    static void release(IconHelper*);
    static int referenceCount();

    // Whether the kit has a symbol for the glyph text.
    bool hasGlyph(const juce::String& glyph) const;
    // The symbol's outline in a unit square (0..1 both ways), filled with the
    // even-odd rule; empty for unknown glyphs.
    juce::Path getGlyphPath(const juce::String& glyph) const;
    // Fills the symbol centred in an area, as large as fits.
    void drawGlyph(juce::Graphics&, const juce::String& glyph, juce::Rectangle<float> area, juce::Colour) const;

private:
    IconHelper();
    juce::Path midiPlug;
};

} // namespace fontaudio
