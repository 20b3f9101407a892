/*
 * Copies patch names, cut at 16 characters, into NUL-terminated fields and builds list labels from
 * them.
 */
#include "patch/metapatch.h"

#include <cstring>

void metapatch_copy_name(char* dst17, const char* src)
{
    size_t n = 0;
    while (n < metapatch_name_max_chars && src[n] != '\0')
        ++n;
    // Source and destination may overlap here, which memcpy would not allow.
    std::memmove(dst17, src, n);
    dst17[n] = '\0';
}

void metapatch_get_name(uint8_t* label18, const metapatch_t* patch)
{
    std::memset(label18, 0, 17);
    metapatch_copy_name(reinterpret_cast<char*>(label18), patch->name);
    label18[17] = patch->body[metapatch_general_color];
}
