/*
 * Checks that the identity table keeps key 69 at pitch 69 and that an edited key reads as semitone
 * plus fraction.
 */
#include "tunings/tuning_types.h"

#include <gtest/gtest.h>

TEST(KeyTuningTable, IdentityAndFractionalPitch)
{
    KeyTuningTable t = tuning_identity_table();
    EXPECT_TRUE(tuning_is_identity(t));
    EXPECT_DOUBLE_EQ(tuning_key_pitch(t, 69), 69.0);

    t.semitone[60] = 59;
    // Half of the 16384 units in a semitone.
    t.fraction[60] = 8192;
    EXPECT_FALSE(tuning_is_identity(t));
    EXPECT_DOUBLE_EQ(tuning_key_pitch(t, 60), 59.5);
}
