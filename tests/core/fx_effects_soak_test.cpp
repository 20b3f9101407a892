// Every effect kind of the pitch-following, resonating, modulating and
// granular families under hostile settings: each parameter byte at 0, 127,
// 128, 255 or random, value slots at their extremes, loud input (the output
// must stay finite) and broken input (NaN, infinities: it must stay memory
// safe). Neither creating nor processing may allocate.
#include "alloc_counter.h"
#include "tests/support/fx_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr uint8_t kinds[] = {
    synth_fx_kind_modal_resonator, synth_fx_kind_string_resonator, synth_fx_kind_snare_drum,
    synth_fx_kind_formant_filter,  synth_fx_kind_comb_filter,      synth_fx_kind_filter_bank,
    synth_fx_kind_tremolo,         synth_fx_kind_rotary_speaker_stereo, synth_fx_kind_bitcrusher,
    synth_fx_kind_rotary_speaker,  synth_fx_kind_fm_operator,      synth_fx_kind_reverb,
    synth_fx_kind_granular_processor,
};

// Loud input: a driven sine, full-scale steps and sparse large spikes.
float loud(size_t n)
{
    switch ((n / 4800) % 3)
    {
    case 0: return float(std::sin(0.05 * double(n))) * 8.0f;
    case 1: return (n / 7) % 2 ? 1.0f : -1.0f;
    default: return (n * 2654435761u) % 97 == 0 ? 1000.0f : 0.0f;
    }
}

// Input no stage upstream should ever produce; the kinds must stay memory
// safe under it, whatever they output.
float broken(size_t n)
{
    switch (n % 4)
    {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return std::numeric_limits<float>::infinity();
    case 2: return -3e38f;
    default: return 0.0f;
    }
}

} // namespace

TEST(EffectsSoak, HostileBytesAndInputsStayFiniteAndAllocateNothing)
{
    std::mt19937 random(14);
    for (uint8_t kind : kinds)
        for (int pattern = 0; pattern < 6; ++pattern)
        {
            FxRig r(kind, pattern % 2 ? 127.0f : 1.0f);
            const uint8_t fixed[4] = {0, 127, 128, 255};
            for (int p = 1; p < 20; ++p)
                r.params[p] = pattern < 4 ? fixed[pattern] : uint8_t(random());
            for (int s = 0; s < synth_value_slot_count; ++s)
                r.slots.value[s] = s % 2 ? 1e9f : -1e9f;
            std::fill(std::begin(r.trigger_flags), std::end(r.trigger_flags), uint8_t(pattern % 2));
            for (int s = 0; s < synth_value_slot_count; s += 3)
            {
                r.slots.module[s] = r.ctx.module_id; // the FM operator's expression, mapped
                r.slots.saved[s] = 0;
            }

            alloc_counter::Scope scope;
            r.fx->~synth_dsp_fx();
            r.fx = synth_dsp_fx_create(kind, r.slot, r.work.get());
            ASSERT_NE(r.fx, nullptr) << int(kind);
            // Loud input, then a clean signal: the output stays finite.
            for (int b = 0; b < 300; ++b)
            {
                r.block(loud, loud);
                if (b % 2)
                    r.params[1] = uint8_t(random()); // buses switch while it runs
                for (int i = 0; i < synth_block_size; ++i)
                {
                    ASSERT_TRUE(std::isfinite(r.main[i])) << int(kind) << " pattern " << pattern << " block " << b;
                    ASSERT_TRUE(std::isfinite(r.aux[i])) << int(kind) << " pattern " << pattern << " block " << b;
                }
            }
            // Broken input: nothing but memory safety is asked for (the
            // sanitizer build checks it).
            for (int b = 0; b < 50; ++b)
                r.block(broken, broken);
            EXPECT_EQ(scope.count(), 0u) << int(kind);
        }
}
