#include "tunings/scala.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace Tunings {

namespace {

std::string located(const std::string& reason, int line)
{
    return line > 0 ? "line " + std::to_string(line) + ": " + reason : reason;
}

} // namespace

TuningError::TuningError(const std::string& reason, int line)
    : std::runtime_error(located(reason, line)),
      reason_(reason),
      line_(line)
{
}

namespace {

// Limits that keep every pitch finite: no real scale or keyboard map comes near them.
constexpr long max_tones = 4096;
constexpr long max_map_size = 4096;
constexpr double max_abs_cents = 1.0e6;

// The lines of a text that are not comments, one at a time with their line
// numbers, read in place: nothing is kept of the lines passed over, so a file
// of blank or comment lines costs no memory. CR, LF and CR LF each end a line;
// the text's own final line break starts no further line. Editors on some
// systems put a UTF-8 byte-order mark ahead of the first line; left in place
// it would hide a leading comment.
class ContentLines
{
public:
    explicit ContentLines(std::string_view text)
        : text_(text)
    {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            at_ = 3;
    }

    bool next(std::string_view& line, int& number)
    {
        while (at_ < text_.size())
        {
            size_t end = at_;
            while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r')
                ++end;
            line = text_.substr(at_, end - at_);
            number = ++count_;
            at_ = end;
            if (at_ < text_.size())
                at_ += text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n' ? 2 : 1;
            const size_t start = line.find_first_not_of(" \t");
            if (start == std::string_view::npos || line[start] != '!')
                return true;
        }
        return false;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
    int count_ = 0;
};

bool is_blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view skip_space(std::string_view s)
{
    const size_t start = s.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

bool ends_value(char c)
{
    return c == ' ' || c == '\t' || c == '!';
}

// A line's leading value: from its first character that is not a space or a
// tab up to a space, a tab or a '!' (a comment may be glued on: "12!size").
std::string_view value_token(std::string_view line)
{
    const std::string_view s = skip_space(line);
    size_t end = 0;
    while (end < s.size() && !ends_value(s[end]))
        ++end;
    return s.substr(0, end);
}

// A line's text as a message quotes it: its value part (up to a '!'), with
// what cannot be shown replaced and a long text cut.
std::string quoted(std::string_view line)
{
    std::string_view s = skip_space(line.substr(0, std::min(line.size(), line.find('!'))));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    constexpr size_t longest = 40;
    std::string out = "\"";
    for (size_t i = 0; i < s.size() && i < longest; ++i)
        out += s[i] >= ' ' && s[i] <= '~' ? s[i] : '?';
    if (s.size() > longest)
        out += "...";
    return out + "\"";
}

long parse_integer(std::string_view token, const char* what, int line)
{
    if (token.empty())
        throw TuningError(std::string("missing ") + what, line);
    size_t i = token[0] == '+' || token[0] == '-' ? 1 : 0;
    if (i == token.size())
        throw TuningError(std::string("invalid ") + what + " " + quoted(token), line);
    constexpr long saturated = 1L << 40; // far beyond every range read here
    long value = 0;
    for (; i < token.size(); ++i)
    {
        if (token[i] < '0' || token[i] > '9')
            throw TuningError(std::string("invalid ") + what + " " + quoted(token), line);
        value = std::min(saturated, value * 10 + (token[i] - '0'));
    }
    return token[0] == '-' ? -value : value;
}

size_t digits_from(std::string_view s, size_t i)
{
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    return i;
}

// A whole number written in decimal digits, of any length, as m * 10^e with
// m from 1 to 10: a double reads m from the first 40 digits (rounded
// correctly), the other digits count in e.
struct Decimal
{
    double mantissa;
    double exponent;
};

Decimal decimal_of_digits(std::string_view digits)
{
    digits.remove_prefix(std::min(digits.size() - 1, digits.find_first_not_of('0')));
    char head[48] = {digits[0], '.'};
    for (size_t i = 1; i < digits.size() && i < 40; ++i)
        head[i + 1] = digits[i];
    return {std::strtod(head, nullptr), double(digits.size() - 1)};
}

// A pitch is the line's leading value: cents when it holds a '.', else a ratio
// a/b (spaces and tabs may stand around the '/') or a whole number. What
// follows the value is ignored when a space, a tab or a '!' sets it apart, so
// a comment may be glued on ("3/2!fifth"); other characters there ("3/2abc",
// "1e3.0") make the value unreadable.
Tone parse_tone(std::string_view line, int number)
{
    const std::string_view text = skip_space(line);
    auto check_end = [&](size_t end, const char* what) {
        if (end < text.size() && !ends_value(text[end]))
            throw TuningError(std::string("invalid ") + what + " " + quoted(line), number);
    };
    Tone tone;
    const size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const size_t whole_end = digits_from(text, i);
    if (whole_end < text.size() && text[whole_end] == '.')
    {
        const size_t end = digits_from(text, whole_end + 1);
        if (end - i < 2) // the '.' alone
            throw TuningError("invalid pitch in cents " + quoted(line), number);
        check_end(end, "pitch in cents");
        tone.cents = std::strtod(std::string(text.substr(0, end)).c_str(), nullptr);
    }
    else
    {
        if (i != 0 || whole_end == 0)
            throw TuningError("invalid ratio " + quoted(line), number);
        const std::string_view num = text.substr(0, whole_end);
        std::string_view den = "1";
        size_t end = whole_end;
        const size_t slash = text.find_first_not_of(" \t", whole_end);
        if (slash != std::string_view::npos && text[slash] == '/')
        {
            const size_t den_start = std::min(text.size(), text.find_first_not_of(" \t", slash + 1));
            end = digits_from(text, den_start);
            if (end == den_start)
                throw TuningError("invalid ratio " + quoted(line), number);
            den = text.substr(den_start, end - den_start);
        }
        check_end(end, "ratio");
        if (num.find_first_not_of('0') == std::string_view::npos ||
            den.find_first_not_of('0') == std::string_view::npos)
            throw TuningError("the ratio " + quoted(line) + " is not above zero", number);
        // Up to 300 digits each, both numbers and their quotient are finite
        // doubles; longer ones (a ratio of large powers written out) are
        // taken apart into powers of ten first.
        constexpr size_t plain = 300;
        if (num.size() <= plain && den.size() <= plain)
            tone.cents = 1200.0 * std::log2(std::strtod(std::string(num).c_str(), nullptr) /
                                            std::strtod(std::string(den).c_str(), nullptr));
        else
        {
            const Decimal n = decimal_of_digits(num), d = decimal_of_digits(den);
            tone.cents = 1200.0 * (std::log2(n.mantissa / d.mantissa) + (n.exponent - d.exponent) * std::log2(10.0));
        }
    }
    if (!std::isfinite(tone.cents) || std::fabs(tone.cents) > max_abs_cents)
        throw TuningError("the pitch " + quoted(line) + " is out of range", number);
    return tone;
}

} // namespace

Scale parseSCLData(const std::string& text)
{
    ContentLines lines(text);
    std::string_view line;
    int number = 0;
    if (!lines.next(line, number))
        throw TuningError("the file holds no description line");
    Scale scale;
    scale.description = std::string(line);
    if (!lines.next(line, number))
        throw TuningError("the file ends before its tone count");
    const int count_line = number;
    const long count = parse_integer(value_token(line), "tone count", number);
    // A scale of no tones is allowed: its period is 2/1 and every degree is the
    // tonic. A last tone at or below the unison is allowed too (subharmonic
    // series, bell partials): the scale then repeats flat or downwards.
    if (count < 0 || count > max_tones)
        throw TuningError("the tone count must be from 0 to " + std::to_string(max_tones), number);
    while (long(scale.tones.size()) < count && lines.next(line, number))
        if (!is_blank(line))
            scale.tones.push_back(parse_tone(line, number));
    if (long(scale.tones.size()) != count)
        throw TuningError("the tone count is " + std::to_string(count) + " but the file lists only " +
                              std::to_string(scale.tones.size()) + " tones",
                          count_line);
    return scale;
}

KeyboardMapping parseKBMData(const std::string& text)
{
    ContentLines lines(text);
    std::string_view line;
    int number = 0;
    // Blank lines may stand among the header values and after the last map
    // entry, but not among the entries: dropping one there would move every
    // later entry to the wrong key.
    auto header_value = [&](const char* what) -> std::string_view {
        while (lines.next(line, number))
            if (!is_blank(line))
                return value_token(line);
        throw TuningError(std::string("the file ends before its ") + what);
    };
    KeyboardMapping m;
    std::string_view value = header_value("map size");
    const long size = parse_integer(value, "map size", number);
    if (size < 0 || size > max_map_size)
        throw TuningError("the map size must be from 0 to " + std::to_string(max_map_size), number);
    m.count = int(size);
    const char* key_names[] = {"first key", "last key", "middle key", "reference key"};
    int* key_fields[] = {&m.firstMidi, &m.lastMidi, &m.middleNote, &m.tuningConstantNote};
    int key_lines[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        value = header_value(key_names[i]);
        const long key = parse_integer(value, key_names[i], number);
        if (key < 0 || key > 127)
            throw TuningError(std::string("the ") + key_names[i] + " must be from 0 to 127", number);
        *key_fields[i] = int(key);
        key_lines[i] = number;
    }
    if (m.firstMidi > m.lastMidi)
        throw TuningError("the first key " + std::to_string(m.firstMidi) + " lies above the last key " +
                              std::to_string(m.lastMidi),
                          key_lines[1]);
    const std::string frequency(header_value("reference frequency"));
    char* end = nullptr;
    m.tuningFrequency = std::strtod(frequency.c_str(), &end);
    if (frequency.empty() || end != frequency.c_str() + frequency.size() || !std::isfinite(m.tuningFrequency) ||
        m.tuningFrequency <= 0.0 || m.tuningFrequency > 1.0e6)
        throw TuningError("invalid reference frequency " + quoted(frequency), number);
    value = header_value("octave degree");
    const long octave = parse_integer(value, "octave degree", number);
    if (octave < 0 || octave > max_tones)
        throw TuningError("the octave degree must be from 0 to " + std::to_string(max_tones), number);
    m.octaveDegrees = int(octave);
    // Entries the file leaves out at the end are unmapped keys.
    m.keys.assign(size_t(m.count), -1);
    for (size_t e = 0; e < size_t(m.count) && lines.next(line, number); ++e)
    {
        if (is_blank(line))
        {
            // Only blank and comment lines may follow.
            const int blank = number;
            while (lines.next(line, number))
                if (!is_blank(line))
                    throw TuningError("a blank line stands among the map entries", blank);
            break;
        }
        const std::string_view entry = value_token(line);
        if (entry == "x" || entry == "X")
            continue;
        const long degree = parse_integer(entry, "map entry", number);
        if (degree < 0 || degree > max_tones)
            throw TuningError("the map entry must be x or a degree from 0 to " + std::to_string(max_tones), number);
        m.keys[e] = int(degree);
    }
    // The reference frequency belongs to the reference key: a map that leaves
    // that key unmapped names a frequency that no key would play.
    const std::string reference = "the reference key " + std::to_string(m.tuningConstantNote);
    if (m.tuningConstantNote < m.firstMidi || m.tuningConstantNote > m.lastMidi)
        throw TuningError(reference + " lies outside the mapped keys " + std::to_string(m.firstMidi) + " to " +
                              std::to_string(m.lastMidi),
                          key_lines[3]);
    if (m.count > 0)
    {
        // The map's entry for the reference key, counted from the middle key
        // in either direction.
        const long offset = long(m.tuningConstantNote) - m.middleNote;
        const long r = ((offset % m.count) + m.count) % m.count;
        if (m.keys[size_t(r)] < 0)
            throw TuningError("the map leaves " + reference + " unmapped (its entry " + std::to_string(r) + " is x)",
                              key_lines[3]);
    }
    return m;
}

Scale evenTemperament12NoteScale()
{
    Scale scale;
    scale.description = "12 tone equal temperament";
    for (int i = 1; i <= 12; ++i)
        scale.tones.push_back(Tone {100.0 * i});
    return scale;
}

namespace {

long floor_div(long a, long b)
{
    long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

Tuning::Tuning(const Scale& scale, const KeyboardMapping& mapping)
{
    // A scale of no tones repeats its tonic at 2/1.
    static const std::vector<Tone> octave_only {Tone {1200.0}};
    const std::vector<Tone>& tones = scale.tones.empty() ? octave_only : scale.tones;
    const long n = long(tones.size());
    const double period = tones.back().cents;
    // Degrees beyond the scale's last lie in the periods above, as the degrees
    // of a linear mapping do.
    auto degree_cents = [&](long d) {
        const long q = floor_div(d, n);
        const long r = d - q * n;
        return double(q) * period + (r == 0 ? 0.0 : tones[size_t(r - 1)].cents);
    };
    // A linear mapping (size 0) does not use the octave degree.
    const double octave = mapping.count == 0 || mapping.octaveDegrees == 0 ? period : degree_cents(mapping.octaveDegrees);

    // Cents above the middle key, and whether the map names the key; a key the
    // map leaves out gets the pitch of its place in the pattern until
    // interpolation replaces it.
    auto key_cents = [&](int key, bool& is_mapped) {
        const long offset = long(key) - mapping.middleNote;
        is_mapped = key >= mapping.firstMidi && key <= mapping.lastMidi;
        if (mapping.count == 0)
            return degree_cents(offset);
        const long q = floor_div(offset, mapping.count);
        const long r = offset - q * mapping.count;
        int degree = mapping.keys[size_t(r)];
        if (degree < 0)
        {
            is_mapped = false;
            degree = int(r);
        }
        return double(q) * octave + degree_cents(degree);
    };
    bool reference_mapped = false;
    const double reference = key_cents(mapping.tuningConstantNote, reference_mapped);
    if (!reference_mapped)
        throw TuningError("the keyboard mapping leaves its reference key unmapped");
    bool any = false;
    for (int k = 0; k < 128; ++k)
    {
        bool is_mapped = false;
        const double cents = key_cents(k, is_mapped);
        pitch[size_t(k)] = std::log2(mapping.tuningFrequency) + (cents - reference) / 1200.0;
        mapped[size_t(k)] = is_mapped;
        any = any || is_mapped;
    }
    if (!any)
        throw TuningError("the keyboard mapping leaves every key unmapped");
}

Tuning Tuning::withSkippedNotesInterpolated() const
{
    Tuning t = *this;
    for (int k = 0; k < 128; ++k)
    {
        if (mapped[size_t(k)])
            continue;
        int lo = k - 1, hi = k + 1;
        while (lo >= 0 && !mapped[size_t(lo)])
            --lo;
        while (hi < 128 && !mapped[size_t(hi)])
            ++hi;
        double p;
        if (lo >= 0 && hi < 128)
            p = pitch[size_t(lo)] + (pitch[size_t(hi)] - pitch[size_t(lo)]) * double(k - lo) / double(hi - lo);
        else if (lo >= 0)
            p = pitch[size_t(lo)] + double(k - lo) / 12.0;
        else
            p = pitch[size_t(hi)] - double(hi - k) / 12.0;
        t.pitch[size_t(k)] = p;
        t.mapped[size_t(k)] = true;
    }
    return t;
}

double Tuning::frequencyForMidiNote(int key) const
{
    if (key < 0)
        key = 0;
    if (key > 127)
        key = 127;
    return std::exp2(pitch[size_t(key)]);
}

} // namespace Tunings
