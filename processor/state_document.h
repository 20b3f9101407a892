// The saved state: the whole ProcessorState as the XML document "State",
// wrapped in the AudioProcessor binary framing (u32 magic 0x21324356, u32
// length, UTF-8 text, NUL). Free functions so the processor, tools and tests
// can use them without a processor object.
#pragma once

#include "processor/processor_state.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Tags of the two patch elements.
extern const char* const stateDocumentCurrentPatchTag; // "CurrentPatch"
extern const char* const stateDocumentBankPatchTag;    // "Patch"

// Documents nested deeper than this are refused before parsing: the XML
// parser recurses once per level. A written document is 3 deep.
constexpr int stateDocumentMaxDepth = 32;

// Writes the state as a wrapped "State" document into `out` (replacing its
// content).
void writeStateDocument(const ProcessorState& state, juce::MemoryBlock& out);

// Reads a wrapped document. On success `out` becomes the default state with
// the document applied and true is returned; a rejected block (too short,
// wrong magic or length, not UTF-8, not XML, XML beyond the plain subset the
// writer uses (comments, CDATA, DTD, nesting deeper than
// stateDocumentMaxDepth), root not "State") returns false
// and leaves `out` unchanged. Works on a heap copy, so it may allocate; it
// never reads beyond `size` bytes.
bool readStateDocument(const void* data, int size, ProcessorState& out);

// The "State" element of a state.
std::unique_ptr<juce::XmlElement> stateToXml(const ProcessorState& state);

// Applies a "State" element to `out`, starting from the default state. False
// (and `out` unchanged) when the element is not "State". `out` is written
// once, at the end.
bool stateFromXml(const juce::XmlElement& root, ProcessorState& out);

// One patch element: empty="1" for exactly the empty patch, otherwise the
// name and the Base64 of the serial form.
std::unique_ptr<juce::XmlElement> patchToXml(const metapatch_t& patch, const char* tag);

// Reads a patch element into `out`: empty="1" gives the empty patch, a text
// that decodes to a 1024-byte serial form gives that patch (its name filtered
// to the allowed characters). False, with `out` unchanged, for another tag or
// an undecodable text.
bool patchFromXml(const juce::XmlElement& element, metapatch_t& out, const char* expectedTag);

// True for a patch whose body and name equal the empty patch's (the reserved
// byte and the bytes after the name's NUL are not compared: no stored form
// carries them).
bool isEmptyPatch(const metapatch_t& patch);

// Copies a name into a fixed field: keeps only the allowed name characters,
// at most fieldSize - 1 bytes cut at a character boundary (fieldSize bytes
// for a field that needs no terminator, as a tuning name's), the rest of the
// field NUL. Reads at most `length` bytes of `utf8` (stopping at a NUL, and
// never more than stateDocumentMaxNameInput); invalid UTF-8 is dropped.
// Returns the bytes of text written. Also suits program and patch renames.
constexpr size_t stateDocumentMaxNameInput = 1024;
enum class NameField
{
    terminated,   // a NUL always ends the text
    unterminated, // the text may fill the field
};
size_t copyFilteredName(const char* utf8, size_t length, char* field, size_t fieldSize,
                        NameField kind = NameField::terminated);

// A tuning slot's name as every way of filling a slot stores it: filtered as
// above, without the spaces at either end, cut to the 16-byte field (a
// character the cut would split is dropped whole), the rest NUL. Allocates
// nothing and takes no lock.
void storeTuningName(char (&field)[tuning_slot_name_size], const char* utf8, size_t length);

// The wall-clock bookkeeping of a save: adds the seconds since the previous
// save (lastSaveTimeMs, 0 before the first save, so the first save counts
// from 1970) to state.internalClock and remembers nowMs.
void advanceInternalClock(ProcessorState& state, int64_t& lastSaveTimeMs, int64_t nowMs);
