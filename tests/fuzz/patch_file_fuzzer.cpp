// Patch files come from anywhere: the reader must reject or take them
// without reading or writing out of bounds, and what it takes must survive a
// round trip through the serial form.
#include "patch/patch_file.h"
#include "patch/serial.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    metapatch_t patch;
    if (metapatch_read_patch_file(data, size, &patch) != nullptr)
        return 0;
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&patch, form);
    metapatch_t again;
    const uint8_t* cursor = form + 2;
    metapatch_deserialize(cursor, &again);
    if (std::memcmp(patch.name, again.name, sizeof patch.name) != 0)
        std::abort();
    return 0;
}
