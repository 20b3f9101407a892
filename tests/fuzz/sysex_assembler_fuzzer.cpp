// Feeds the assembler arbitrary chunks: each chunk is a length byte and then
// that many bytes (flags first).
#include "patch/patch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PatchSysexAssembler assembler;
    metapatch_t patch;
    size_t position = 0;
    while (position < size)
    {
        size_t n = data[position++];
        if (n > size - position)
            n = size - position;
        assembler.addChunk(data + position, n, &patch);
        position += n;
    }
    return 0;
}
