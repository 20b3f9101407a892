/*
 * Converts a ProcessorState to a binary block that holds an XML document, and back. Saving runs
 * from writeStateDocument through stateToXml, which puts the settings in root attributes and the
 * MIDI mapping, patches and tunings in child elements, with tables and patches as Base64. Loading
 * runs the other way: readStateDocument checks the eight header bytes and the raw text before JUCE
 * parses it, then stateFromXml fills a fresh default state and copies it out at the end. Numbers
 * are clamped and names filtered on the way in, so a damaged attribute or element costs its own
 * value rather than the whole load.
 */
#include "processor/state_document.h"

#include "patch/bank.h"
#include "patch/serial.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// The writer and the reader share these tags: patchFromXml refuses an element whose tag is not the
// one its caller expects.
const char* const stateDocumentCurrentPatchTag = "CurrentPatch";
const char* const stateDocumentBankPatchTag = "Patch";

namespace
{

// The first four bytes of a saved block, little-endian, as JUCE's copyXmlToBinary writes them;
// readStateDocument refuses a block that begins otherwise.
constexpr uint32_t documentMagic = 0x21324356;
constexpr size_t tuningBytes = 3 * tuning_key_count; // three 7-bit bytes per key
// The longest Base64 text worth decoding: a serial form needs 1368 characters.
constexpr int maxBase64Characters = 4096;

// Length of the valid UTF-8 character at p (avail bytes readable), 0 when the
// bytes there are not one (bad lead, missing continuation, overlong,
// surrogate, beyond U+10FFFF).
size_t utf8CharacterLength(const unsigned char* p, size_t avail)
{
    const unsigned char c = p[0];
    // A zero byte counts as a one-byte character here, so callers that must stop at a terminator
    // test for it themselves.
    if (c < 0x80)
        return 1;
    size_t n;
    uint32_t cp;
    // C0 and C1 could only begin overlong forms of ASCII. Starting at C2 shuts them out, which is
    // why no overlong check for two-byte characters follows below.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07u;
    else
        return 0;
    // Tested before any continuation byte is read, so a character cut off by the end of the buffer
    // is invalid and nothing behind the buffer is touched.
    if (avail < n)
        return 0;
    for (size_t i = 1; i < n; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Six more bits per continuation byte. The degree sign C2 B0 starts as 0x02 and becomes
        // (0x02 << 6) | 0x30 = 0xB0.
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    // The lead byte alone does not settle these: E0 9F BF decodes to 0x7FF, which fits in two
    // bytes and is therefore overlong.
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
        return 0;
    if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))
        return 0;
    return n;
}

// Compares whole characters, not bytes, so one byte of the two-byte degree sign can never match by
// itself.
bool isAllowedNameCharacter(const unsigned char* p, size_t n)
{
    const auto* allowed = reinterpret_cast<const unsigned char*>(processor_allowed_name_characters);
    size_t left = std::strlen(processor_allowed_name_characters);
    while (left > 0)
    {
        // At least one byte per step, so the loop ends even if the list held a byte that is not
        // valid UTF-8.
        const size_t a = std::max<size_t>(1, utf8CharacterLength(allowed, left));
        if (a == n && std::memcmp(allowed, p, n) == 0)
            return true;
        allowed += a;
        left -= a;
    }
    return false;
}

juce::String filteredNameText(const char* field, size_t fieldSize, NameField kind = NameField::terminated)
{
    // The same bound as the field itself: at most fieldSize - 1 bytes of
    // text, or all fieldSize of an unterminated field.
    char clean[64];
    const size_t n = copyFilteredName(field, fieldSize, clean, std::min(sizeof clean, fieldSize), kind);
    // The length is passed along because it is already known; copyFilteredName copies whole
    // characters only, so the text never ends inside one.
    return juce::String::fromUTF8(clean, int(n));
}

// An integer at the start of the text, as JUCE reads numbers (leading space,
// sign, digits, anything after ignored) but saturating instead of wrapping.
// Empty when the text does not start with a number.
std::optional<int64_t> leadingInteger(const juce::String& text)
{
    const char* p = text.toRawUTF8();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    bool negative = false;
    // Steps over either sign but remembers only the minus. A sign with no digit behind it still
    // counts as no number.
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return std::nullopt;
    // Small enough that saturated * 10 + 9 stays far inside 64 bits, so the loop below cannot
    // overflow however many digits come.
    constexpr int64_t saturated = int64_t(1) << 40; // far beyond every range read here
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(saturated, value * 10 + (*p - '0'));
    return negative ? -value : value;
}

// A missing attribute gives the fallback, but one that is present and not a number counts as 0 and
// is then clamped. For polyphony (fallback 16, range 1..16) a missing value gives 16, "abc" gives
// 1 and "40" gives 16.
int64_t readInteger(const juce::XmlElement& e, const char* name, int64_t fallback, int64_t low, int64_t high)
{
    if (!e.hasAttribute(name))
        return fallback;
    return std::clamp(leadingInteger(e.getStringAttribute(name)).value_or(0), low, high);
}

// An index attribute: present, a number, and inside 0..high.
std::optional<size_t> readIndex(const juce::XmlElement& e, int64_t high)
{
    if (!e.hasAttribute("index"))
        return std::nullopt;
    const auto value = leadingInteger(e.getStringAttribute("index"));
    // Refused instead of clamped: a clamped 200 would land on bank slot 199 and overwrite the
    // patch that belongs there.
    if (!value || *value < 0 || *value > high)
        return std::nullopt;
    return size_t(*value);
}

double readDecimal(const juce::XmlElement& e, const char* name)
{
    if (!e.hasAttribute(name))
        return 0.0;
    // from_chars skips no leading space, hence the trim. The String must stay alive while first
    // and last point into it.
    const juce::String text = e.getStringAttribute(name).trim();
    const char* first = text.toRawUTF8();
    const char* last = first + std::strlen(first);
    double value = 0.0;
    const auto parsed = std::from_chars(first, last, value);
    // from_chars also accepts "inf" and "nan", so a successful parse can still give a value that
    // must not reach the clock.
    if (parsed.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

// to_chars ignores the locale, so the decimal sign is a point on every system, and it writes
// enough digits for readDecimal to get the same double back.
juce::String decimalText(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    char text[400]; // the longest fixed form of a double is 330 characters
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return "0";
    // to_chars adds no terminating zero, so the length comes from the end pointer it returns.
    return juce::String(text, size_t(written.ptr - text));
}

// Decodes an element's Base64 text; empty when it does not decode to exactly
// `expectedSize` bytes.
std::optional<juce::MemoryBlock> decodeBase64Text(const juce::XmlElement& element, size_t expectedSize)
{
    const juce::String text = element.getAllSubText().trim();
    if (text.isEmpty() || text.length() > maxBase64Characters)
        return std::nullopt;
    juce::MemoryOutputStream decoded;
    // The exact size is what lets callers index the bytes without checks of their own.
    if (!juce::Base64::convertFromBase64(decoded, text) || decoded.getDataSize() != expectedSize)
        return std::nullopt;
    return decoded.getMemoryBlock();
}

void writeBool(juce::XmlElement& e, const char* name, uint8_t value)
{
    // Any nonzero byte is saved as 1, so a flag comes back as 0 or 1 whatever it held.
    e.setAttribute(name, value != 0 ? 1 : 0);
}

// The numbered names run exprCC0 to exprCC2 and ctrl0CC0 to ctrl3CC1. mappingFromXml builds the
// same names, so a change to either side must be made in both.
std::unique_ptr<juce::XmlElement> mappingToXml(const MidiMappingSettings& m)
{
    auto e = std::make_unique<juce::XmlElement>("MIDIMapping");
    e->setAttribute("channel", int(m.channel));
    e->setAttribute("volumeCC", int(m.volumeCC));
    e->setAttribute("bendRange", int(m.bendRange));
    e->setAttribute("mpeBendRange", int(m.mpeBendRange));
    e->setAttribute("holdPedalCC", int(m.holdPedalCC));
    e->setAttribute("mpePressure", int(m.mpePressure));
    e->setAttribute("mpeSlide", int(m.mpeSlide));
    for (int i = 0; i < 3; ++i)
        e->setAttribute("exprCC" + juce::String(i), int(m.exprCC[i]));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 2; ++i)
            e->setAttribute("ctrl" + juce::String(c) + "CC" + juce::String(i), int(m.ctrlCC[c][i]));
    return e;
}

void mappingFromXml(const juce::XmlElement& e, MidiMappingSettings& m)
{
    // A freshly built mapping supplies the fallbacks, so a missing attribute gets its default
    // whatever m held before.
    const MidiMappingSettings defaults {};
    // The lower limit is a parameter because the hold pedal starts at 1 and the other controllers
    // at 0; the shared upper limit of 129 fits the byte.
    auto cc = [&e](const juce::String& name, uint8_t fallback, int64_t low) {
        return uint8_t(readInteger(e, name.toRawUTF8(), fallback, low, 129));
    };
    m.channel = uint8_t(readInteger(e, "channel", defaults.channel, 0, 16));
    m.volumeCC = cc("volumeCC", defaults.volumeCC, 0);
    m.bendRange = uint8_t(readInteger(e, "bendRange", defaults.bendRange, 1, 127));
    m.mpeBendRange = uint8_t(readInteger(e, "mpeBendRange", defaults.mpeBendRange, 1, 127));
    m.holdPedalCC = cc("holdPedalCC", defaults.holdPedalCC, 1);
    m.mpePressure = int32_t(readInteger(e, "mpePressure", defaults.mpePressure, 0, 5));
    m.mpeSlide = int32_t(readInteger(e, "mpeSlide", defaults.mpeSlide, 0, 5));
    for (int i = 0; i < 3; ++i)
        m.exprCC[i] = cc("exprCC" + juce::String(i), defaults.exprCC[i], 0);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 2; ++i)
            m.ctrlCC[c][i] = cc("ctrl" + juce::String(c) + "CC" + juce::String(i), defaults.ctrlCC[c][i], 0);
}

std::unique_ptr<juce::XmlElement> tuningToXml(const TuningSlot& slot, int index)
{
    uint8_t bytes[tuningBytes];
    for (int k = 0; k < tuning_key_count; ++k)
    {
        // The low fourteen bits are split into two groups of seven: 5000 becomes 39 and 8, and
        // tuningFromXml joins them again as 39 * 128 + 8.
        const unsigned fraction = unsigned(uint16_t(slot.table.fraction[k])) & 0x3FFFu;
        bytes[3 * k] = uint8_t(slot.table.semitone[k] & 0x7F);
        bytes[3 * k + 1] = uint8_t(fraction >> 7);
        bytes[3 * k + 2] = uint8_t(fraction & 0x7F);
    }
    auto e = std::make_unique<juce::XmlElement>("Tuning");
    e->setAttribute("name", filteredNameText(slot.name, sizeof slot.name, NameField::unterminated));
    e->setAttribute("index", index);
    e->addTextElement(juce::Base64::toBase64(bytes, sizeof bytes));
    return e;
}

void tuningFromXml(const juce::XmlElement& e, TuningSlot& slot)
{
    const juce::String name = e.getStringAttribute("name");
    const char* utf8 = name.toRawUTF8();
    // The name is stored before the table is decoded, so a slot whose Base64 is damaged keeps its
    // new name together with the table it already had.
    copyFilteredName(utf8, std::strlen(utf8), slot.name, sizeof slot.name, NameField::unterminated);

    const auto decoded = decodeBase64Text(e, tuningBytes);
    if (!decoded)
        return;
    const auto* bytes = static_cast<const uint8_t*>(decoded->getData());
    for (int k = 0; k < tuning_key_count; ++k)
    {
        // The masks drop the top bit of each byte, so semitones stay in 0..127 and fractions in
        // 0..16383 whatever the document holds.
        const uint8_t semitone = bytes[3 * k] & 0x7F;
        const int fraction = ((bytes[3 * k + 1] & 0x7F) << 7) | (bytes[3 * k + 2] & 0x7F);
        if (semitone == 127 && fraction == 16383)
            continue; // the "no change" triple of MIDI tuning data
        slot.table.semitone[k] = semitone;
        slot.table.fraction[k] = int16_t(fraction);
    }
}

// Checks the document text before the XML parser sees it. JUCE's parser
// recurses once per open element (about 320 bytes of stack each), follows
// DTD entities and, on some malformed input, resynchronises where a simpler
// reading would not. So the text must be valid UTF-8 (JUCE's UTF-8 reader
// then never runs past it) and lie within a strict subset of XML that the
// writer never leaves: an optional "<?...?>" header, then one element tree,
// ASCII names, quoted attribute values without '<', entities "&name;" of
// letters, digits and '#', no comments, CDATA or DTD, nesting at most
// stateDocumentMaxDepth. Inside that subset JUCE's reading has the same
// structure, so its recursion is bounded too.
class DocumentTextCheck
{
public:
    DocumentTextCheck(const unsigned char* text, size_t size) : p(text), end(text)
    {
        // Stops at a zero byte even when more bytes follow, so the check covers the text as a
        // reader of terminated strings would see it.
        while (size_t(end - text) < size && *end != 0)
            ++end;
    }

    // Moves p through the text and does not rewind it, so an object can be asked once.
    bool acceptable()
    {
        // Encoding first, over the whole text. The pass below can then work on single bytes,
        // because no byte of a multi-byte character is below 0x80 and could pass for markup.
        for (const unsigned char* q = p; q < end;)
        {
            const size_t n = utf8CharacterLength(q, size_t(end - q));
            if (n == 0)
                return false;
            q += n;
        }
        skipSpace();
        if (startsWith("<?"))
        {
            for (p += 2; !startsWith("?>"); ++p)
                if (p >= end)
                    return false;
            p += 2;
            skipSpace();
        }
        // Counts open elements. In <a><b/></a> it goes to 1, to 2 and back to 1 within <b/>, then
        // to 0, which ends the loop.
        int depth = 0;
        do
        {
            if (!at('<'))
                return false;
            ++p;
            if (at('/'))
            {
                ++p;
                if (!name())
                    return false;
                skipSpace();
                if (!at('>'))
                    return false;
                ++p;
                --depth;
            }
            else
            {
                // The depth is raised before the limit is tested, so an element that closes itself
                // counts too while it is being read.
                if (++depth > stateDocumentMaxDepth || !openTagRest(depth))
                    return false;
            }
            if (depth > 0 && !text())
                return false;
        } while (depth > 0);
        // After the root element only white space may follow; a second element or stray text
        // leaves p short of the end.
        skipSpace();
        return p == end;
    }

private:
    static bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameCharacter(unsigned char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    }

    static bool isEntityCharacter(unsigned char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
    }
    // One character of an attribute value or of text; '&' starts an entity.
    bool character()
    {
        // Reads *p without a bounds check, so callers must make sure first that p is before end.
        if (*p != '&')
        {
            ++p;
            return true;
        }
        return entity();
    }

    // This and startsWith test the end themselves and answer false there, so the grammar code can
    // ask at any position.
    bool at(char c) const { return p < end && *p == (unsigned char) c; }
    bool startsWith(const char* s) const
    {
        const size_t n = std::strlen(s);
        return size_t(end - p) >= n && std::memcmp(p, s, n) == 0;
    }
    void skipSpace()
    {
        while (p < end && isSpace(*p))
            ++p;
    }
    bool name()
    {
        const unsigned char* first = p;
        while (p < end && isNameCharacter(*p))
            ++p;
        return p > first;
    }
    // "&" letters, digits or '#', then ';'.
    bool entity()
    {
        ++p;
        const unsigned char* first = p;
        // The length is tested before each step, so up to 13 characters pass, enough for "amp" or
        // "#x10FFFF".
        while (p < end && p - first <= 12 && isEntityCharacter(*p))
            ++p;
        if (p == first || !at(';'))
            return false;
        ++p;
        return true;
    }
    // After "<": the name, the attributes, then "/>" (closing it again) or ">".
    bool openTagRest(int& depth)
    {
        if (!name())
            return false;
        for (;;)
        {
            // Noted before the space is skipped, because an attribute must be set off by white
            // space: a="1"b="2" is refused, while "/>" and ">" may follow directly.
            const bool spaced = p < end && isSpace(*p);
            skipSpace();
            if (startsWith("/>"))
            {
                p += 2;
                --depth;
                return true;
            }
            if (at('>'))
            {
                ++p;
                return true;
            }
            if (!spaced || !name())
                return false;
            skipSpace();
            if (!at('='))
                return false;
            ++p;
            skipSpace();
            if (!at('"') && !at('\''))
                return false;
            const unsigned char quote = *p++;
            // Only the quote that opened the value closes it, so the other kind may appear inside.
            // At the end of the text at() is false, and the test in the body ends the loop.
            while (!at(char(quote)))
            {
                if (p >= end || *p == '<' || !character())
                    return false;
            }
            ++p;
        }
    }
    // Character data up to the next '<'.
    bool text()
    {
        while (p < end && *p != '<')
            if (!character())
                return false;
        // Running out of text here means an element is still open, so the document is refused.
        return p < end;
    }

    const unsigned char* p;
    const unsigned char* end;
};

} // namespace

size_t copyFilteredName(const char* utf8, size_t length, char* field, size_t fieldSize, NameField kind)
{
    if (field == nullptr || fieldSize == 0)
        return 0;
    // Cleared before the input is looked at, so null text gives an empty field and the bytes
    // behind a short name are zero. For the same reason the input must not lie inside the field.
    std::memset(field, 0, fieldSize);
    if (utf8 == nullptr)
        return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    // Bounds the work on very long input. A character cut by this limit is invalid, and its bytes
    // are skipped below.
    const size_t limit = std::min(length, stateDocumentMaxNameInput);
    const size_t room = kind == NameField::terminated ? fieldSize - 1 : fieldSize;
    size_t written = 0;
    for (size_t i = 0; i < limit && in[i] != 0;)
    {
        const size_t n = utf8CharacterLength(in + i, limit - i);
        if (n == 0)
        {
            ++i; // a stray byte is not a character
            continue;
        }
        if (isAllowedNameCharacter(in + i, n))
        {
            // Ends at the first character that does not fit instead of trying later ones. With
            // room for 3 bytes, "ab" plus a degree sign and "c" gives "ab", not "abc".
            if (written + n > room)
                break;
            std::memcpy(field + written, in + i, n);
            written += n;
        }
        i += n;
    }
    return written;
}

void storeTuningName(char (&field)[tuning_slot_name_size], const char* utf8, size_t length)
{
    // Filtered first: of what the filter keeps, the spaces at either end go
    // (the only white space it allows), and the rest fills the field.
    char kept[stateDocumentMaxNameInput + 1];
    // The buffer holds the longest input the filter reads plus its terminator, so this pass
    // shortens nothing. Trimming comes before the final copy so that leading spaces take no room
    // in the field.
    size_t end = copyFilteredName(utf8, length, kept, sizeof kept);
    size_t begin = 0;
    while (begin < end && kept[begin] == ' ')
        ++begin;
    while (end > begin && kept[end - 1] == ' ')
        --end;
    copyFilteredName(kept + begin, end - begin, field, sizeof field, NameField::unterminated);
}

bool isEmptyPatch(const metapatch_t& patch)
{
    // Built once, on first use; C++ makes this initialization happen once even when several
    // threads arrive together.
    static const metapatch_t empty = [] {
        metapatch_t p;
        metapatch_init_empty(&p);
        return p;
    }();
    // The body is compared byte by byte, the name only up to its terminator, so leftovers behind
    // the name do not matter.
    return std::memcmp(patch.body, empty.body, sizeof empty.body) == 0 &&
           std::strncmp(patch.name, empty.name, metapatch_name_size) == 0;
}

std::unique_ptr<juce::XmlElement> patchToXml(const metapatch_t& patch, const char* tag)
{
    auto e = std::make_unique<juce::XmlElement>(tag);
    if (isEmptyPatch(patch))
    {
        // The marker replaces about 1400 characters of Base64 and loses no name, because
        // isEmptyPatch has compared that as well.
        e->setAttribute("empty", "1");
        return e;
    }
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&patch, form);
    // For people reading the document: patchFromXml takes the name from the serial form and does
    // not look at this attribute.
    e->setAttribute("name", filteredNameText(patch.name, sizeof patch.name));
    e->addTextElement(juce::Base64::toBase64(form, sizeof form));
    return e;
}

// On a wrong tag, undecodable text or a bad header it returns false and leaves out as it was, so
// callers can ignore the result and keep the value already there.
bool patchFromXml(const juce::XmlElement& element, metapatch_t& out, const char* expectedTag)
{
    if (!element.hasTagName(expectedTag))
        return false;
    if (element.getBoolAttribute("empty"))
    {
        metapatch_init_empty(&out);
        return true;
    }
    const auto decoded = decodeBase64Text(element, metapatch_serial_size);
    if (!decoded)
        return false;
    const auto* form = static_cast<const uint8_t*>(decoded->getData());
    if (!metapatch_serial_header_ok(form))
        return false;

    metapatch_t patch = out; // the reserved byte is not in the form
    // The patch data starts behind the first two bytes of the form.
    const uint8_t* cursor = form + 2;
    metapatch_deserialize(cursor, &patch);
    char name[metapatch_name_size];
    // Filtered through a separate buffer because copyFilteredName clears its target before it
    // reads the source.
    copyFilteredName(patch.name, sizeof patch.name, name, sizeof name);
    std::memcpy(patch.name, name, sizeof name);
    out = patch;
    return true;
}

std::unique_ptr<juce::XmlElement> stateToXml(const ProcessorState& state)
{
    auto root = std::make_unique<juce::XmlElement>("State");
    root->setAttribute("internalClockTempo", int(state.internalClockTempo));
    writeBool(*root, "forceInternalClock", state.forceInternalClock);
    root->setAttribute("polyMode", int(state.polyMode));
    root->setAttribute("polyphony", int(state.polyphony));
    root->setAttribute("internalClock", decimalText(state.internalClock));
    root->setAttribute("masterVolume", int(state.masterVolume));
    // Passed as text because setAttribute takes int or double but no 64-bit integer.
    root->setAttribute("globalTuningIndex", juce::String(juce::uint64(state.globalTuningIndex)));
    root->setAttribute("bankIndex", juce::String(juce::uint64(state.bankIndex)));
    writeBool(*root, "inAdvancedView", state.inAdvancedView);
    writeBool(*root, "simpleMatrixIsAlternate", state.simpleMatrixIsAlternate);

    // addChildElement takes ownership, so the unique_ptr must let go or the element would be
    // deleted twice.
    root->addChildElement(mappingToXml(state.midiMapping).release());
    root->addChildElement(patchToXml(state.currentPatch, stateDocumentCurrentPatchTag).release());

    auto* tunings = root->createNewChildElement("Tunings");
    // A standard slot is left out unless it carries a name, which would be
    // lost otherwise (a load starts from unnamed standard slots).
    for (int i = 0; i < tuning_slot_count; ++i)
        if (!tuning_is_identity(state.tunings[i].table) || state.tunings[i].name[0] != 0)
            tunings->addChildElement(tuningToXml(state.tunings[i], i).release());

    auto* bank = root->createNewChildElement("Bank");
    // Every slot is written, empty ones too: a load starts from the factory bank, so a slot left
    // out would come back with its factory patch.
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        auto patch = patchToXml(state.bank[i], stateDocumentBankPatchTag);
        patch->setAttribute("index", int(i));
        bank->addChildElement(patch.release());
    }
    return root;
}

bool stateFromXml(const juce::XmlElement& root, ProcessorState& out)
{
    if (!root.hasTagName("State"))
        return false;

    // ~200 KB: on the heap, never on a host thread's stack.
    auto loaded = std::make_unique<ProcessorState>();
    ProcessorState& s = *loaded;
    processor_state_init_defaults(&s);

    // The fallbacks here are literals of their own. When a default changes in
    // processor_state_init_defaults, these must change too, or a document without the attribute
    // loads the old value.
    s.internalClockTempo = uint16_t(readInteger(root, "internalClockTempo", 120, processor_tempo_min, processor_tempo_max));
    s.forceInternalClock = root.getBoolAttribute("forceInternalClock", false) ? 1 : 0;
    s.internalClock = readDecimal(root, "internalClock");
    s.polyMode = uint8_t(readInteger(root, "polyMode", 0, 0, 2));
    s.polyphony = uint8_t(readInteger(root, "polyphony", 16, 1, 16));
    s.masterVolume = uint8_t(readInteger(root, "masterVolume", 160, 0, 255));
    s.globalTuningIndex = uint64_t(readInteger(root, "globalTuningIndex", 0, 0, tuning_slot_count - 1));
    s.bankIndex = uint64_t(readInteger(root, "bankIndex", 0, 0, int64_t(metapatch_bank_size) - 1));
    s.inAdvancedView = root.getBoolAttribute("inAdvancedView", false) ? 1 : 0;
    s.simpleMatrixIsAlternate = root.getBoolAttribute("simpleMatrixIsAlternate", false) ? 1 : 0;

    if (const auto* mapping = root.getChildByName("MIDIMapping"))
        mappingFromXml(*mapping, s.midiMapping);

    // If the element is missing or damaged, the current patch stays the factory patch of slot 0
    // from the defaults, whatever bankIndex says.
    if (const auto* current = root.getChildByName(stateDocumentCurrentPatchTag))
        patchFromXml(*current, s.currentPatch, stateDocumentCurrentPatchTag);

    if (const auto* tunings = root.getChildByName("Tunings"))
        for (const auto* tuning : tunings->getChildIterator())
            if (tuning->hasTagName("Tuning"))
                if (const auto index = readIndex(*tuning, tuning_slot_count - 1))
                    tuningFromXml(*tuning, s.tunings[*index]);

    // Order does not matter, as the index attribute picks the slot. If an index appears twice, the
    // later readable patch wins.
    if (const auto* bank = root.getChildByName("Bank"))
        for (const auto* patch : bank->getChildIterator())
            if (const auto index = readIndex(*patch, int64_t(metapatch_bank_size) - 1))
                patchFromXml(*patch, s.bank[*index], stateDocumentBankPatchTag);

    // The caller's state changes only here, so a document with the wrong root leaves it untouched.
    out = s;
    return true;
}

void writeStateDocument(const ProcessorState& state, juce::MemoryBlock& out)
{
    out.reset();
    juce::AudioProcessor::copyXmlToBinary(*stateToXml(state), out);
}

bool readStateDocument(const void* data, int size, ProcessorState& out)
{
    // The first eight bytes are the magic number and the text length, so a block needs at least
    // one byte more; this also turns away negative sizes.
    if (data == nullptr || size <= 8)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const uint32_t magic = juce::ByteOrder::littleEndianInt(bytes);
    const uint32_t length = juce::ByteOrder::littleEndianInt(bytes + 4);
    if (magic != documentMagic || length == 0 || length > uint32_t(std::numeric_limits<int>::max()))
        return false;
    // The smaller of the two lengths counts: a 100-byte block that claims 500 bytes of text is
    // read as 92.
    const size_t textSize = std::min(size_t(size) - 8, size_t(length));
    // Must come before getXmlFromBinary, since the nesting limit protects the stack only if the
    // parser has not started yet.
    if (!DocumentTextCheck(bytes + 8, textSize).acceptable())
        return false;

    // A copy with NULs behind the text, so that no reader can pass its end.
    juce::MemoryBlock copy(8 + textSize + 4, true);
    copy.copyFrom(bytes, 0, 8 + textSize);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(copy.getData(), int(8 + textSize));
    if (xml == nullptr)
        return false;
    return stateFromXml(*xml, out);
}

void advanceInternalClock(ProcessorState& state, int64_t& lastSaveTimeMs, int64_t nowMs)
{
    // Subtracted as doubles, because the difference of two extreme 64-bit times could overflow as
    // an integer.
    const double elapsedMs = double(nowMs) - double(lastSaveTimeMs);
    // From 1000 to 3500 ms adds 2.5 seconds. When the time has gone backwards nothing is added, so
    // the clock never runs back.
    if (elapsedMs > 0.0)
        state.internalClock += elapsedMs / 1000.0;
    // An infinite or NaN total would stay that way through every later addition, so it restarts at
    // zero.
    if (!std::isfinite(state.internalClock))
        state.internalClock = 0.0;
    // Moved even when nothing was added, so the next call measures from now and counts no stretch
    // twice.
    lastSaveTimeMs = nowMs;
}
