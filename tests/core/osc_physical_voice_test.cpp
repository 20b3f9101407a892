// The physical-model and exciter kinds played through a whole voice: each
// sounds from a key press, stays finite, and renders without allocating.
#include "alloc_counter.h"
#include "engine_harness.h"
#include "patch/catalogue.h"
#include "patch_fixtures.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>

using test_patches::set;

TEST(OscPhysicalVoice, EachKindSoundsThroughTheVoice)
{
    const uint8_t kinds[] = {1, 2, 3, 12, 13, 14, 15, 20, 21, 47};
    for (uint8_t kind : kinds)
    {
        EngineHarness h;
        set(&h.patch, metapatch_section_osc, 0, 0, kind);
        h.render(2); // the first blocks build the voice's modules
        const std::vector<uint8_t> note_on = {0x90, 60, 127};
        alloc_counter::Scope scope;
        h.send(note_on);
        float l[synth_block_size], r[synth_block_size];
        double sum = 0.0;
        for (int b = 0; b < 600; ++b)
        {
            h.render_block(l, r);
            for (int i = 0; i < synth_block_size; ++i)
            {
                ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << int(kind);
                if (b >= 100)
                    sum += double(l[i]) * l[i];
            }
        }
        EXPECT_EQ(scope.count(), 0u) << int(kind);
        // The strike and the resonators ring out; every kind was heard.
        EXPECT_GT(sum, 1e-6) << metapatch_module_of_kind(metapatch_section_osc, kind)->id;
    }
}
