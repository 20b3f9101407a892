/*
 * Turns the contents of chosen tuning files into a key table. File names are first sorted into one
 * permitted combination; a SysEx stream then goes through parseMtsBulkDump, while Scala texts go
 * through tuning_import_scala, which parses each, builds the tuning and converts its frequencies
 * to pitches. tuning_file_text brings raw file bytes into the form the Scala readers take.
 * Failures come back as messages or a false result.
 */
#include "tunings/tuning_import.h"

#include "tunings/scala.h"
#include "tunings/tuning_descriptor.h"

#include <cctype>
#include <cmath>

const char* const tuning_import_failed_title = "Import failed";

namespace {

std::string lower_extension(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = fileName.substr(dot);
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // plain char above 0x7F can be.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

// One scale and one mapping may come together, but a SysEx file must come alone. The first
// conflict ends the search with the positions found so far still set, so callers must look at
// error before using them.
TuningFileSelection tuning_select_import_files(const std::vector<std::string>& fileNames)
{
    TuningFileSelection s;
    for (size_t i = 0; i < fileNames.size(); ++i)
    {
        const std::string ext = lower_extension(fileNames[i]);
        if (ext == ".kbm")
        {
            if (s.kbm >= 0)
                s.error = "Only one KBM file can be imported at a time.";
            else if (s.syx >= 0)
                s.error = "KBM files cannot be imported with SYX files.";
            else
                s.kbm = int(i);
        }
        else if (ext == ".scl")
        {
            if (s.scl >= 0)
                s.error = "Only one SCL file can be imported at a time.";
            else if (s.syx >= 0)
                s.error = "SCL files cannot be imported with SYX files.";
            else
                s.scl = int(i);
        }
        else if (ext == ".syx")
        {
            if (s.syx >= 0)
                s.error = "Only one SYX file can be imported at a time.";
            else if (s.kbm >= 0 || s.scl >= 0)
                s.error = "SYX files cannot be imported with other files.";
            else
                s.syx = int(i);
        }
        if (!s.error.empty())
            return s;
    }
    if (s.syx < 0 && s.scl < 0 && s.kbm < 0)
        s.error = "No valid tuning data found in the given files.";
    return s;
}

// Collects one message at a time and tests it when its 0xF7 arrives; a message that doesn't match
// is dropped and the search goes on. name and table are written only on a match, so they keep
// their old contents when the result is false.
bool parseMtsBulkDump(const uint8_t* data, size_t size, std::string& name, KeyTuningTable& table)
{
    uint8_t message[mts_bulk_dump_size];
    size_t length = 0;
    bool inside = false;
    for (size_t i = 0; i < size; ++i)
    {
        const uint8_t b = data[i];
        if (b >= 0xF8)
            continue; // real-time bytes may appear anywhere
        if (b == 0xF0)
        {
            // A start byte inside an unfinished message discards what was collected and begins
            // anew.
            inside = true;
            length = 0;
        }
        else if (!inside)
        {
            continue;
        }
        else if (b >= 0x80 && b != 0xF7)
        {
            inside = false; // another status byte ends the message without a match
            continue;
        }
        // Longer messages are counted but not kept: they cannot match.
        if (length < mts_bulk_dump_size)
            message[length] = b;
        // Counting goes on past the buffer's end, so an overlong message fails the exact length
        // test below instead of passing as its first 408 bytes.
        ++length;
        if (b != 0xF7)
            continue;
        inside = false;
        // The length is tested first: after a shorter message the later header bytes might never
        // have been written.
        if (length != mts_bulk_dump_size || message[1] != 0x7E || message[3] != 0x08 || message[4] != 0x01)
            continue;
        size_t nameLength = 0;
        while (nameLength < 16 && message[6 + nameLength] != 0)
            ++nameLength;
        name.assign(reinterpret_cast<const char*>(message + 6), nameLength);
        table = tuning_identity_table();
        for (int k = 0; k < tuning_key_count; ++k)
        {
            const uint8_t* e = message + 22 + 3 * k;
            // Two 7-bit halves, high one first: the entry 3C 40 00 is key 60 plus 0x40 << 7 =
            // 8192, half a semitone.
            const int fraction = ((e[1] << 7) | e[2]) & 0x3FFF;
            if (e[0] == 0x7F && fraction == 0x3FFF)
                continue; // "no change": standard pitch
            table.semitone[k] = uint8_t(e[0] & 0x7F);
            table.fraction[k] = int16_t(fraction);
        }
        return true;
    }
    return false;
}

// Either text may be empty: without a scale, twelve equal steps are used; without a mapping, the
// default KeyboardMapping. The table is meaningful only when ok is true; usedScale and usedMapping
// can already be set on a refusal, as they only say which text was parsed.
ScalaImportResult tuning_import_scala(const std::string& sclText, const std::string& kbmText)
{
    ScalaImportResult r;
    auto refuse = [&r](ScalaFile file, const char* error, const std::exception& e) {
        r.error = error;
        r.refused = file;
        r.detail = e.what();
        // Only a TuningError knows its line; for other exceptions, such as a failed allocation,
        // line stays 0 and the whole message serves as the reason.
        if (const auto* t = dynamic_cast<const Tunings::TuningError*>(&e))
        {
            r.line = t->line();
            r.reason = t->reason();
        }
        else
            r.reason = r.detail;
    };
    Tunings::Scale scale;
    Tunings::KeyboardMapping mapping;
    if (!sclText.empty())
    {
        try
        {
            scale = Tunings::parseSCLData(sclText);
            r.usedScale = true;
        }
        catch (const std::exception& e)
        {
            refuse(ScalaFile::scale, "Unable to parse the SCL file.", e);
            return r;
        }
    }
    if (!kbmText.empty())
    {
        try
        {
            mapping = Tunings::parseKBMData(kbmText);
            r.usedMapping = true;
        }
        catch (const std::exception& e)
        {
            refuse(ScalaFile::mapping, "Unable to parse the KBM file.", e);
            return r;
        }
    }
    if (!r.usedScale && !r.usedMapping)
    {
        r.error = "No valid Scala tuning data found in the given files.";
        return r;
    }
    try
    {
        // Interpolation comes before the frequencies are read, so keys the mapping leaves out get
        // a pitch from their neighbours too.
        const Tunings::Tuning tuning =
            Tunings::Tuning(r.usedScale ? scale : Tunings::evenTemperament12NoteScale(), mapping)
                .withSkippedNotesInterpolated();
        for (int k = 0; k < tuning_key_count; ++k)
        {
            const float f = float(tuning.frequencyForMidiNote(k));
            // 36.376316 = 12 log2(8.17579891564371 Hz), the frequency of key 0.
            const float x = 12.0f * std::log2(f) - 36.376316f;
            // For 440 Hz, x is about 105.376 - 36.376 = 69. Anything below 1, or NaN, becomes
            // pitch 1.
            tuning_split_pitch(x, 1.0f, r.table.semitone[k], r.table.fraction[k]);
        }
    }
    catch (const std::exception& e)
    {
        refuse(ScalaFile::none, "The scale and the keyboard mapping do not fit together.", e);
        return r;
    }
    r.ok = true;
    return r;
}

std::string tuning_file_text(const void* data, size_t size)
{
    const auto* b = static_cast<const uint8_t*>(data);
    const bool little = size >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    const bool big = size >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    if (!little && !big)
        return std::string(static_cast<const char*>(data), size);
    auto unit = [&](size_t i) { return little ? uint32_t(b[i] | b[i + 1] << 8) : uint32_t(b[i] << 8 | b[i + 1]); };
    std::string text;
    text.reserve(size);
    // Starts after the byte-order mark, which isn't copied; an odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < size; i += 2)
    {
        uint32_t c = unit(i);
        // A high half counts only with a low half right after it, and the size test keeps that
        // look ahead inside the data. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the
        // extra step skips the second half.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < size && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // half a pair
        // One to four UTF-8 bytes by size of the code point, six bits in each byte after the
        // first: 0xE9 becomes C3 A9.
        if (c < 0x80)
            text += char(c);
        else if (c < 0x800)
            text += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            text += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            text += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                     char(0x80 | (c & 0x3F))};
    }
    return text;
}
