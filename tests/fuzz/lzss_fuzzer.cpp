// The decoder takes any stream within its bound; the encoder's output decodes
// back to its input.
#include "patch/lzss.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t out[1540];
    if (metapatch_lzss_decode(data, size, out, sizeof out) > sizeof out)
        std::abort();

    std::vector<uint8_t> packed(size * 2 + 16), unpacked(size + 1);
    const size_t n = metapatch_lzss_encode(data, size, packed.data(), packed.size());
    if (metapatch_lzss_decode(packed.data(), n, unpacked.data(), unpacked.size()) != size ||
        std::memcmp(unpacked.data(), data, size) != 0)
        std::abort();
    return 0;
}
