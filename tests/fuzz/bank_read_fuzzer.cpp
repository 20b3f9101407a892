// Bank images from files: never more than 200 patches, never out of bounds.
#include "patch/bank.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static metapatch_t bank[metapatch_bank_size + 1];
    bank[metapatch_bank_size].reserved = 0x5A; // a guard just past the bank
    const size_t count = metapatch_bank_read(bank, data, size);
    if (count > metapatch_bank_size || bank[metapatch_bank_size].reserved != 0x5A)
        std::abort();
    return 0;
}
