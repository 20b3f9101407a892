// Tuning SysEx files come from anywhere: the bulk-dump scan must never read
// past the input, and a dump it finds must give a valid key table.
#include "tunings/tuning_import.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string name;
    KeyTuningTable table {};
    if (!parseMtsBulkDump(data, size, name, table))
        return 0;
    if (name.size() > 16)
        std::abort();
    for (int k = 0; k < tuning_key_count; ++k)
        if (table.semitone[k] > 127 || table.fraction[k] < 0 || table.fraction[k] >= tuning_fraction_units)
            std::abort();
    return 0;
}
