// Scala scale and keyboard-mapping files come from anywhere: the readers must
// refuse or take them without reading out of bounds, and what they take must
// give finite pitches inside the key table's range.
#include "tunings/tuning_import.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte splits the input into a scale and a mapping text.
    if (size == 0)
        return 0;
    const size_t split = size_t(data[0]) * (size - 1) / 255;
    const std::string scl(reinterpret_cast<const char*>(data + 1), split);
    const std::string kbm(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);
    const ScalaImportResult r = tuning_import_scala(scl, kbm);
    if (r.ok)
        for (int k = 0; k < tuning_key_count; ++k)
            if (r.table.semitone[k] < 1 || r.table.semitone[k] > 127 || r.table.fraction[k] < 0 ||
                r.table.fraction[k] >= tuning_fraction_units)
                std::abort();
    if (!r.ok && r.error.empty())
        std::abort();
    return 0;
}
