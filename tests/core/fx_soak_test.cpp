// Every effect kind under hostile settings: parameter bytes at 0, 127, 128
// (a value slot), 255 (no slot) or random, value slots anywhere from ordinary
// to extreme, inputs from silence, impulses and +-4 DC to noise and loud
// spikes. The output stays finite (and bounded where the input is ordinary),
// and neither building nor processing allocates. Broken input (NaN,
// infinities) must leave a kind memory safe, which the sanitizer build
// checks. Then every kind plays through a voice slot.
#include "alloc_counter.h"
#include "engine_harness.h"
#include "fx_rig.h"
#include "patch/catalogue.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using fx_signal::block;

// Byte sets: all 0, all 127, all 128 (a value slot), all 255 (no slot),
// mixtures of these with ordinary values and slot references, and bytes
// drawn from the whole range (past the last slot too).
std::vector<std::vector<uint8_t>> byte_sets(std::mt19937& rng)
{
    std::vector<std::vector<uint8_t>> sets = {std::vector<uint8_t>(20, 0), std::vector<uint8_t>(20, 127),
                                              std::vector<uint8_t>(20, 128), std::vector<uint8_t>(20, 255)};
    for (int k = 0; k < 6; ++k)
    {
        std::vector<uint8_t> b(20);
        for (uint8_t& v : b)
        {
            const uint32_t r = rng() % 8;
            v = r == 0 ? 0 : r == 1 ? 127 : r == 2 ? 128 : r == 3 ? 255 : r == 4 ? uint8_t(128 + rng() % 32) : uint8_t(rng() % 128);
        }
        sets.push_back(b);
    }
    for (int k = 0; k < 2; ++k)
    {
        std::vector<uint8_t> b(20);
        for (uint8_t& v : b)
            v = uint8_t(rng());
        sets.push_back(b);
    }
    return sets;
}

// What surrounds the slot: ordinary value slots (clamped by the reader) and
// pitches, or extreme ones, with every third slot mapped onto the kind's own
// output (the FM operator's expression) and every trigger flag raised or
// none.
enum class surroundings_t
{
    ordinary,
    extreme,
};

void surround(FxRig& r, surroundings_t s, bool high, std::mt19937& rng)
{
    if (s == surroundings_t::ordinary)
    {
        for (int i = 0; i < synth_value_slot_count; ++i)
            r.slots.value[i] = float(int(rng() % 500) - 200);
        r.pitch_sources[1] = float(rng() % 140);
        return;
    }
    std::fill(std::begin(r.pitch_sources), std::end(r.pitch_sources), high ? 127.0f : 1.0f);
    std::fill(std::begin(r.trigger_flags), std::end(r.trigger_flags), uint8_t(high));
    for (int i = 0; i < synth_value_slot_count; ++i)
        r.slots.value[i] = i % 2 ? 1e9f : -1e9f;
    for (int i = 0; i < synth_value_slot_count; i += 3)
    {
        r.slots.module[i] = r.ctx.module_id;
        r.slots.saved[i] = 0;
    }
}

// Ordinary input on the Main bus: silence, impulses, +4 and -4 DC, noise.
std::vector<std::vector<float>> ordinary_inputs(size_t n)
{
    std::vector<float> impulses(n, 0.0f);
    for (size_t i = 7; i < n; i += 4801)
        impulses[i] = 1.0f;
    return {std::vector<float>(n, 0.0f), impulses, fx_signal::constant(n, 4.0f), fx_signal::constant(n, -4.0f),
            fx_signal::noise(n, 1.0f, 21)};
}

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

// Input no stage upstream should ever produce.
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

std::string effect_id(const testing::TestParamInfo<uint8_t>& info)
{
    return metapatch_module_of_kind(metapatch_section_fx, info.param)->id;
}

class FxSoak : public testing::TestWithParam<uint8_t>
{
};

} // namespace

TEST_P(FxSoak, HostileBytesAndInputsStayFiniteAndAllocateNothing)
{
    const uint8_t kind = GetParam();
    std::mt19937 rng(77 + kind);
    const size_t n = block * 300;
    const std::vector<std::vector<float>> signals = ordinary_inputs(n);
    const std::vector<std::vector<uint8_t>> sets = byte_sets(rng);
    for (size_t set = 0; set < sets.size(); ++set)
        for (surroundings_t around : {surroundings_t::ordinary, surroundings_t::extreme})
        {
            const std::vector<uint8_t>& bytes = sets[set];
            const bool extreme = around == surroundings_t::extreme;
            auto rig = [&] {
                FxRig r(kind);
                for (int i = 1; i < 20; ++i)
                    r.params[i] = bytes[size_t(i)];
                surround(r, around, set % 2, rng);
                return r;
            };
            // Ordinary input: each signal on Main, another on Aux; one run has
            // a racing clock.
            for (size_t s = 0; s < signals.size(); ++s)
            {
                FxRig r = rig();
                const std::vector<float>& other = signals[(s + 2) % signals.size()];
                float peak_main = 0.0f, peak_aux = 0.0f;
                alloc_counter::Scope scope;
                r.rebuild(); // over the first build's leftovers
                ASSERT_NE(r.fx, nullptr) << int(kind);
                for (size_t b = 0; b < n; b += block)
                {
                    std::copy_n(signals[s].begin() + long(b), block, r.main);
                    std::copy_n(other.begin() + long(b), block, r.aux);
                    if (s == 2)
                        r.ctx.tick += 1000;
                    r.process();
                    for (size_t i = 0; i < block; ++i)
                    {
                        ASSERT_TRUE(std::isfinite(r.main[i]) && std::isfinite(r.aux[i]))
                            << "set " << set << " extreme " << extreme << " input " << s << " sample " << b + i;
                        peak_main = std::max(peak_main, std::fabs(r.main[i]));
                        peak_aux = std::max(peak_aux, std::fabs(r.aux[i]));
                    }
                }
                EXPECT_EQ(scope.count(), 0u) << "set " << set << " extreme " << extreme << " input " << s;
                // The booster has no dry path: its output is the soft clipper's.
                if (kind == synth_fx_kind_booster)
                {
                    EXPECT_LE(bytes[1] == 0 ? peak_main : peak_aux, 1.0f + 1e-6f) << "set " << set;
                }
                // Everything stays within a sane range of its +-4 inputs
                // (feedback 1 with DC input only grows linearly).
                EXPECT_LT(std::max(peak_main, peak_aux), 2000.0f)
                    << "set " << set << " extreme " << extreme << " input " << s;
            }
            // Loud input on both buses while the bus byte switches: finite.
            // Then broken input: nothing but memory safety is asked for.
            FxRig r = rig();
            alloc_counter::Scope scope;
            r.rebuild();
            ASSERT_NE(r.fx, nullptr) << int(kind);
            for (int b = 0; b < 300; ++b)
            {
                r.block(loud, loud);
                if (b % 2)
                    r.params[1] = uint8_t(rng());
                for (size_t i = 0; i < block; ++i)
                {
                    ASSERT_TRUE(std::isfinite(r.main[i]) && std::isfinite(r.aux[i]))
                        << "loud, set " << set << " extreme " << extreme << " block " << b;
                }
            }
            for (int b = 0; b < 50; ++b)
                r.block(broken, broken);
            EXPECT_EQ(scope.count(), 0u) << "loud and broken, set " << set << " extreme " << extreme;
        }
}

TEST_P(FxSoak, PlaysThroughAVoiceSlotWithoutAllocating)
{
    using test_patches::set;
    const uint8_t kind = GetParam();
    // A sine into Main and Aux with the kind (at its defaults) in the first
    // effect slot, against the same patch without it.
    auto render = [&](bool with_effect) {
        EngineHarness h;
        set(&h.patch, metapatch_section_osc, 0, 0, 27);
        set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1);
        if (with_effect)
        {
            set(&h.patch, metapatch_section_fx, 0, 0, kind);
            // At their defaults a loud sine passes an open gate, a cross-fade
            // of two equal buses and a comb tuned to its own period almost
            // unchanged.
            if (kind == synth_fx_kind_noise_gate)
            {
                set(&h.patch, metapatch_section_fx, 0, 4, 127); // threshold 0 dB
                set(&h.patch, metapatch_section_fx, 0, 8, 0);   // no hysteresis: it closes
            }
            if (kind == synth_fx_kind_crossfader)
                set(&h.patch, metapatch_section_fx, 0, 2, 0); // this bus alone, -3 dB
            if (kind == synth_fx_kind_comb_filter)
                set(&h.patch, metapatch_section_fx, 0, 3, 127); // wet only
        }
        h.send({0x90, 57, 127});
        std::vector<float> out(600 * block), right(600 * block);
        alloc_counter::Scope scope;
        for (size_t b = 0; b < 600; ++b)
            h.render_block(out.data() + b * block, right.data() + b * block);
        EXPECT_EQ(scope.count(), 0u) << int(kind);
        return out;
    };
    const std::vector<float> dry = render(false), wet = render(true);
    double difference = 0.0;
    for (size_t i = 0; i < dry.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(wet[i])) << int(kind);
        difference += std::fabs(double(wet[i]) - double(dry[i]));
    }
    EXPECT_GT(difference / double(dry.size()), 1e-3) << "kind " << int(kind) << " changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FxSoak, testing::ValuesIn(every_fx_kind()), effect_id);

TEST(FxSoakVoice, RandomKindsAndBytesInEverySlotAllocateNothing)
{
    using test_patches::set;
    std::mt19937 rng(5);
    // All five slots, random kinds and random bytes, notes on.
    EngineHarness h;
    set(&h.patch, metapatch_section_osc, 0, 0, 27);
    set(&h.patch, metapatch_section_osc, 1, 0, 29);
    for (int round = 0; round < 20; ++round)
    {
        for (uint8_t slot = 0; slot < 5; ++slot)
        {
            set(&h.patch, metapatch_section_fx, slot, 0, uint8_t(1 + rng() % synth_fx_kinds));
            const metapatch_module_t* m = metapatch_module_of_slot(h.patch.body, metapatch_section_fx, slot);
            for (uint8_t i = 1; i < m->param_count; ++i)
                set(&h.patch, metapatch_section_fx, slot, i, uint8_t(rng() % 128));
        }
        h.send({0x90, uint8_t(30 + rng() % 60), 127});
        float l[block], r[block];
        alloc_counter::Scope scope;
        for (int b = 0; b < 300; ++b)
        {
            h.render_block(l, r);
            for (size_t i = 0; i < block; ++i)
                ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << round;
        }
        EXPECT_EQ(scope.count(), 0u) << round;
        h.send({0xB0, 123, 0});
    }
}
