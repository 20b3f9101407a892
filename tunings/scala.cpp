#include "tunings/scala.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace Tunings {

namespace {

// Limits that keep every pitch finite: no real scale or keyboard map comes near them.
constexpr long max_tones = 4096;
constexpr long max_map_size = 4096;
constexpr double max_abs_cents = 1.0e6;

// Lines that are not comments. Editors on some systems put a UTF-8 byte-order
// mark ahead of the first line; left in place it would hide a leading comment.
std::vector<std::string> content_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    const size_t first = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (size_t i = first; i <= text.size(); ++i)
    {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\n' || c == '\r')
        {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            const size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] != '!')
                lines.push_back(line);
            line.clear();
            if (i >= text.size())
                break;
        }
        else
        {
            line.push_back(c);
        }
    }
    // The text's own final line break leaves an empty line behind.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string first_token(const std::string& line)
{
    std::istringstream in(line);
    std::string token;
    in >> token;
    return token;
}

bool is_blank(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

long parse_integer(const std::string& token, const char* what)
{
    if (token.empty())
        throw TuningError(std::string("Missing ") + what + ".");
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0' || errno == ERANGE)
        throw TuningError(std::string("Invalid ") + what + ": \"" + token + "\".");
    return value;
}

// A pitch is the line's leading value: cents when it holds a '.', else a ratio
// a/b or a whole number. What follows the value is ignored when a space or a
// '!' sets it apart, so a comment may be glued on ("3/2!fifth"); other
// characters there ("3/2abc", "1e3.0") make the value unreadable.
Tone parse_tone(const std::string& line)
{
    const std::string text = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
    auto digits_from = [&](size_t i) {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i;
    };
    const std::string shown = first_token(text);
    auto check_end = [&](size_t end, const char* what) {
        if (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '!')
            throw TuningError(std::string("Invalid ") + what + ": \"" + shown + "\".");
    };
    Tone tone;
    size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const size_t whole_end = digits_from(i);
    if (whole_end < text.size() && text[whole_end] == '.')
    {
        const size_t end = digits_from(whole_end + 1);
        if (end - i < 2) // the '.' alone
            throw TuningError("Invalid pitch in cents: \"" + shown + "\".");
        check_end(end, "pitch in cents");
        tone.cents = std::strtod(text.substr(0, end).c_str(), nullptr);
    }
    else
    {
        if (i != 0 || whole_end == 0)
            throw TuningError("Invalid ratio: \"" + shown + "\".");
        const std::string num = text.substr(0, whole_end);
        std::string den = "1";
        size_t end = whole_end;
        if (whole_end < text.size() && text[whole_end] == '/')
        {
            end = digits_from(whole_end + 1);
            if (end == whole_end + 1)
                throw TuningError("Invalid ratio: \"" + shown + "\".");
            den = text.substr(whole_end + 1, end - whole_end - 1);
        }
        check_end(end, "ratio");
        if (num.size() > 18 || den.size() > 18)
            throw TuningError("Invalid ratio: \"" + shown + "\".");
        const double n = std::strtod(num.c_str(), nullptr);
        const double d = std::strtod(den.c_str(), nullptr);
        if (n <= 0.0 || d <= 0.0)
            throw TuningError("A ratio must be above zero: \"" + shown + "\".");
        tone.cents = 1200.0 * std::log2(n / d);
    }
    if (!std::isfinite(tone.cents) || std::fabs(tone.cents) > max_abs_cents)
        throw TuningError("Pitch out of range: \"" + shown + "\".");
    return tone;
}

} // namespace

Scale parseSCLData(const std::string& text)
{
    const std::vector<std::string> lines = content_lines(text);
    if (lines.size() < 2)
        throw TuningError("A scale needs a description line and a tone count.");
    Scale scale;
    scale.description = lines[0];
    const long count = parse_integer(first_token(lines[1]), "tone count");
    // A scale of no tones is allowed: its period is 2/1 and every degree is the
    // tonic. A last tone at or below the unison is allowed too (subharmonic
    // series, bell partials): the scale then repeats flat or downwards.
    if (count < 0 || count > max_tones)
        throw TuningError("The tone count must be from 0 to " + std::to_string(max_tones) + ".");
    for (size_t i = 2; i < lines.size() && long(scale.tones.size()) < count; ++i)
        if (!is_blank(lines[i]))
            scale.tones.push_back(parse_tone(lines[i]));
    if (long(scale.tones.size()) != count)
        throw TuningError("The scale lists fewer tones than its count.");
    return scale;
}

KeyboardMapping parseKBMData(const std::string& text)
{
    // Blank lines may stand among the header values and after the last map
    // entry, but not among the entries: dropping one there would move every
    // later entry to the wrong key.
    std::vector<std::string> lines = content_lines(text);
    while (!lines.empty() && is_blank(lines.back()))
        lines.pop_back();
    size_t next = 0;
    auto header_value = [&]() -> std::string {
        while (next < lines.size() && is_blank(lines[next]))
            ++next;
        if (next == lines.size())
            throw TuningError("A keyboard mapping needs seven header values.");
        return first_token(lines[next++]);
    };
    KeyboardMapping m;
    const long size = parse_integer(header_value(), "map size");
    if (size < 0 || size > max_map_size)
        throw TuningError("The map size must be from 0 to " + std::to_string(max_map_size) + ".");
    m.count = int(size);
    const char* key_names[] = {"first key", "last key", "middle key", "reference key"};
    int* key_fields[] = {&m.firstMidi, &m.lastMidi, &m.middleNote, &m.tuningConstantNote};
    for (int i = 0; i < 4; ++i)
    {
        const long key = parse_integer(header_value(), key_names[i]);
        if (key < 0 || key > 127)
            throw TuningError(std::string("The ") + key_names[i] + " must be from 0 to 127.");
        *key_fields[i] = int(key);
    }
    if (m.firstMidi > m.lastMidi)
        throw TuningError("The first key lies above the last key.");
    const std::string frequency = header_value();
    char* end = nullptr;
    m.tuningFrequency = std::strtod(frequency.c_str(), &end);
    if (end == frequency.c_str() || *end != '\0' || !std::isfinite(m.tuningFrequency) || m.tuningFrequency <= 0.0 ||
        m.tuningFrequency > 1.0e6)
        throw TuningError("Invalid reference frequency: \"" + frequency + "\".");
    const long octave = parse_integer(header_value(), "octave degree");
    if (octave < 0 || octave > max_tones)
        throw TuningError("Invalid octave degree.");
    m.octaveDegrees = int(octave);
    // Entries the file leaves out at the end are unmapped keys.
    m.keys.assign(size_t(m.count), -1);
    for (size_t e = 0; next < lines.size() && e < size_t(m.count); ++e, ++next)
    {
        if (is_blank(lines[next]))
            throw TuningError("A blank line stands among the map entries.");
        const std::string entry = first_token(lines[next]);
        if (entry == "x" || entry == "X")
            continue;
        const long degree = parse_integer(entry, "map entry");
        if (degree < 0 || degree > max_tones)
            throw TuningError("Invalid map entry: \"" + entry + "\".");
        m.keys[e] = int(degree);
    }
    // The reference frequency belongs to the reference key: a map that leaves
    // that key unmapped names a frequency that no key would play.
    const bool in_range = m.tuningConstantNote >= m.firstMidi && m.tuningConstantNote <= m.lastMidi;
    bool has_degree = true;
    if (m.count > 0)
    {
        const long offset = long(m.tuningConstantNote) - m.middleNote;
        const long r = ((offset % m.count) + m.count) % m.count;
        has_degree = m.keys[size_t(r)] >= 0;
    }
    if (!in_range || !has_degree)
        throw TuningError("The keyboard mapping leaves its reference key unmapped.");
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
        throw TuningError("The keyboard mapping leaves its reference key unmapped.");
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
        throw TuningError("The keyboard mapping leaves every key unmapped.");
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
