// Scala scale (.scl) and keyboard mapping (.kbm) files, and the tuning they
// make together: the frequency of every MIDI key. Message-thread code; every
// malformed or degenerate file is refused with a TuningError that says where
// and why.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tunings {

class TuningError : public std::runtime_error
{
public:
    // line: the file's line the reason is about, counted from 1 as an editor
    // counts them (comment and blank lines included); 0 when the reason is
    // about the file as a whole. what() is "line 4: <reason>" or the reason.
    explicit TuningError(const std::string& reason, int line = 0);
    int line() const { return line_; }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
    int line_;
};

struct Tone
{
    double cents = 0.0; // above degree 0
};

struct Scale
{
    std::string description;
    std::vector<Tone> tones; // degree 1 upwards; the last is the period (none: 2/1)
};

// A scale file's text: '!' lines are comments; then a description line, the
// tone count and that many tones (cents when the value holds a '.', else a
// ratio a/b, spaces and tabs allowed around the '/', or a whole number; what
// follows the value after a space, a tab or a '!' is ignored). Blank lines
// among the tones are skipped. The last tone is the period; a scale of no
// tones has the period 2/1. Time and memory grow with the scale's tones, not
// with the blank or comment lines around them.
Scale parseSCLData(const std::string& text);

struct KeyboardMapping
{
    int count = 0;                        // map size; 0 maps keys to consecutive degrees
    int firstMidi = 0;
    int lastMidi = 127;
    int middleNote = 60;                  // the key of degree 0
    int tuningConstantNote = 60;          // the key tuned to tuningFrequency
    double tuningFrequency = 261.62556530059874;
    int octaveDegrees = 0;                // the degree of the formal octave; 0 = the scale's period
    std::vector<int> keys;                // per map entry: a degree, or -1 for an unmapped key ('x')
};

// A keyboard mapping file's text: seven header values (map size, first and
// last key, middle key, reference key, reference frequency, octave degree)
// and the map's entries, 'x' for a key left unmapped; a comment may be glued
// to any value with a '!'. An entry may name a
// degree beyond the scale's count: it lies in the periods above. A map that
// leaves its reference key unmapped is refused.
KeyboardMapping parseKBMData(const std::string& text);

Scale evenTemperament12NoteScale();

class Tuning
{
public:
    Tuning(const Scale& scale, const KeyboardMapping& mapping);

    // Unmapped keys take pitches interpolated between their mapped neighbours
    // (a semitone a key beyond the outermost ones).
    Tuning withSkippedNotesInterpolated() const;

    double frequencyForMidiNote(int key) const;
    bool isMidiNoteMapped(int key) const { return key >= 0 && key < 128 && mapped[size_t(key)]; }

private:
    Tuning() = default;
    std::array<double, 128> pitch {}; // log2 of the frequency in hertz
    std::array<bool, 128> mapped {};
};

} // namespace Tunings
