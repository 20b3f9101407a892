// One real-time single-note tuning change and what it must leave in its slot,
// shared by the processor tests that send it from either thread.
#pragma once

#include "tunings/tuning_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Three keys of tuning slot 3 in one message.
inline const std::vector<uint8_t> threeKeyChange = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x03, 3, //
                                                    60,   61,   0,    0,                   // key 60 -> 61
                                                    62,   63,   0x10, 0x20,                // key 62 -> 63 + fraction
                                                    127,  1,    0x7F, 0x7E, 0xF7};         // key 127 -> 1

inline void expectThreeKeyChangeApplied(const KeyTuningTable& t)
{
    EXPECT_EQ(t.semitone[60], 61);
    EXPECT_EQ(t.fraction[60], 0);
    EXPECT_EQ(t.semitone[62], 63);
    EXPECT_EQ(t.fraction[62], (0x10 << 7) | 0x20);
    EXPECT_EQ(t.semitone[127], 1);
    EXPECT_EQ(t.fraction[127], (0x7F << 7) | 0x7E);
    EXPECT_EQ(t.semitone[61], 61); // unlisted keys keep their tuning
}
