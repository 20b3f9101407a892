#include "tunings/scala.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Tunings {

namespace {

// Limits that keep every pitch finite: no real scale or keyboard map comes near them.
constexpr long max_tones = 4096;
constexpr long max_map_size = 4096;
constexpr double max_abs_cents = 1.0e6;

std::vector<std::string> content_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i <= text.size(); ++i)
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

Tone parse_tone(const std::string& token)
{
    Tone tone;
    if (token.find('.') != std::string::npos)
    {
        char* end = nullptr;
        const double cents = std::strtod(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0' || !std::isfinite(cents))
            throw TuningError("Invalid pitch in cents: \"" + token + "\".");
        tone.cents = cents;
    }
    else
    {
        const size_t slash = token.find('/');
        const std::string num = token.substr(0, slash);
        const std::string den = slash == std::string::npos ? "1" : token.substr(slash + 1);
        for (const std::string* part : {&num, &den})
            if (part->empty() || part->find_first_not_of("0123456789") != std::string::npos || part->size() > 18)
                throw TuningError("Invalid ratio: \"" + token + "\".");
        const double n = std::strtod(num.c_str(), nullptr);
        const double d = std::strtod(den.c_str(), nullptr);
        if (n <= 0.0 || d <= 0.0)
            throw TuningError("A ratio must be above zero: \"" + token + "\".");
        tone.cents = 1200.0 * std::log2(n / d);
    }
    if (std::fabs(tone.cents) > max_abs_cents)
        throw TuningError("Pitch out of range: \"" + token + "\".");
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
    if (count < 1 || count > max_tones)
        throw TuningError("The tone count must be from 1 to " + std::to_string(max_tones) + ".");
    for (size_t i = 2; i < lines.size() && long(scale.tones.size()) < count; ++i)
        if (!is_blank(lines[i]))
            scale.tones.push_back(parse_tone(first_token(lines[i])));
    if (long(scale.tones.size()) != count)
        throw TuningError("The scale lists fewer tones than its count.");
    if (!(scale.tones.back().cents > 0.0))
        throw TuningError("The scale's last tone (its period) must lie above the unison.");
    return scale;
}

KeyboardMapping parseKBMData(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : content_lines(text))
        if (!is_blank(line))
            lines.push_back(first_token(line));
    if (lines.size() < 7)
        throw TuningError("A keyboard mapping needs seven header values.");
    KeyboardMapping m;
    const long size = parse_integer(lines[0], "map size");
    if (size < 0 || size > max_map_size)
        throw TuningError("The map size must be from 0 to " + std::to_string(max_map_size) + ".");
    m.count = int(size);
    const char* key_names[] = {"first key", "last key", "middle key", "reference key"};
    int* key_fields[] = {&m.firstMidi, &m.lastMidi, &m.middleNote, &m.tuningConstantNote};
    for (int i = 0; i < 4; ++i)
    {
        const long key = parse_integer(lines[size_t(i) + 1], key_names[i]);
        if (key < 0 || key > 127)
            throw TuningError(std::string("The ") + key_names[i] + " must be from 0 to 127.");
        *key_fields[i] = int(key);
    }
    if (m.firstMidi > m.lastMidi)
        throw TuningError("The first key lies above the last key.");
    char* end = nullptr;
    m.tuningFrequency = std::strtod(lines[5].c_str(), &end);
    if (end == lines[5].c_str() || *end != '\0' || !std::isfinite(m.tuningFrequency) || m.tuningFrequency <= 0.0 ||
        m.tuningFrequency > 1.0e6)
        throw TuningError("Invalid reference frequency: \"" + lines[5] + "\".");
    const long octave = parse_integer(lines[6], "octave degree");
    if (octave < 0 || octave > max_tones)
        throw TuningError("Invalid octave degree.");
    m.octaveDegrees = int(octave);
    // Entries the file leaves out are unmapped keys.
    m.keys.assign(size_t(m.count), -1);
    for (size_t i = 7; i < lines.size() && i - 7 < size_t(m.count); ++i)
    {
        if (lines[i] == "x" || lines[i] == "X")
            continue;
        const long degree = parse_integer(lines[i], "map entry");
        if (degree < 0 || degree > max_tones)
            throw TuningError("Invalid map entry: \"" + lines[i] + "\".");
        m.keys[i - 7] = int(degree);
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
    const long n = long(scale.tones.size());
    if (n < 1)
        throw TuningError("The scale has no tones.");
    const double period = scale.tones.back().cents;
    auto degree_cents = [&](long d) {
        const long q = floor_div(d, n);
        const long r = d - q * n;
        return double(q) * period + (r == 0 ? 0.0 : scale.tones[size_t(r - 1)].cents);
    };
    for (int degree : mapping.keys)
        if (degree > n)
            throw TuningError("The keyboard mapping names a degree the scale does not have.");
    if (mapping.octaveDegrees > n)
        throw TuningError("The keyboard mapping's octave degree lies beyond the scale.");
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
