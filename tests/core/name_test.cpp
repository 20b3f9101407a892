/*
 * Checks that a copied patch name is cut to sixteen characters plus a terminator, and that reading
 * a full, unterminated name field does the same and adds the colour byte.
 */
#include "patch/metapatch.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PatchName, CopiesKeepAtMostSixteenCharacters)
{
    struct Case { const char* source; const char* expected; };
    const Case cases[] = {
        {"", ""},
        {"Pad", "Pad"},
        {"ExactlySixteen16", "ExactlySixteen16"},
        {"SeventeenLetters!", "SeventeenLetters"},
    };
    for (const Case& c : cases)
    {
        char dst[metapatch_name_size];
        // No zero is left in the buffer, so the comparison holds only if the copy writes its own
        // terminator.
        std::memset(dst, 'x', sizeof dst);
        metapatch_copy_name(dst, c.source);
        EXPECT_STREQ(dst, c.expected);
    }

    // A 17-byte field without any NUL yields its first 16 characters.
    metapatch_t patch {};
    std::memset(patch.name, 'A', sizeof patch.name);
    patch.body[metapatch_general_color] = 6;
    uint8_t label[18];
    metapatch_get_name(label, &patch);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(label)), 16u);
    EXPECT_EQ(label[17], 6);
}
