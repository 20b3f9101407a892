// Scala scale and keyboard-mapping files come from anywhere: the readers must
// refuse or take them without reading out of bounds, what they take must give
// finite pitches inside the key table's range, and what they refuse must say
// where and why, at a line the refused file has.
#include "tunings/tuning_import.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// How many lines an editor shows for the text: CR, LF and CR LF each end one.
int line_count(const std::string& text)
{
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte splits the input into a scale and a mapping text.
    if (size == 0)
        return 0;
    const size_t split = size_t(data[0]) * (size - 1) / 255;
    // As the editor reads a file: bytes kept as they are unless UTF-16.
    const std::string scl = tuning_file_text(data + 1, split);
    const std::string kbm = tuning_file_text(data + 1 + split, size - 1 - split);
    const bool wide = split >= 2 && (data[1] == 0xFF || data[1] == 0xFE);
    check(wide || scl == std::string(reinterpret_cast<const char*>(data + 1), split));

    const ScalaImportResult r = tuning_import_scala(scl, kbm);
    if (r.ok)
        for (int k = 0; k < tuning_key_count; ++k)
            check(r.table.semitone[k] >= 1 && r.table.semitone[k] <= 127 && r.table.fraction[k] >= 0 &&
                  r.table.fraction[k] < tuning_fraction_units);
    if (r.ok)
        return 0;
    check(!r.error.empty());
    if (r.refused == ScalaFile::none)
        return 0;
    check(!r.reason.empty() && r.line >= 0);
    check(r.line <= line_count(r.refused == ScalaFile::scale ? scl : kbm));
    check(r.detail == (r.line > 0 ? "line " + std::to_string(r.line) + ": " : std::string()) + r.reason);
    // The reason quotes at most a short, printable piece of the file.
    check(r.reason.size() < 200 &&
          std::all_of(r.reason.begin(), r.reason.end(), [](char c) { return c >= ' ' && c <= '~'; }));
    return 0;
}
