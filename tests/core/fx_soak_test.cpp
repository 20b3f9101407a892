// Every effect kind of the drive, filter, EQ, dynamics, time and delay
// families under random and extreme bytes and hard inputs: finite output,
// bounded where the kind bounds it, and no allocation while processing.
#include "alloc_counter.h"
#include "engine_harness.h"
#include "fx_harness.h"
#include "patch/catalogue.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr size_t block = synth_block_size;

const uint8_t soaked_kinds[] = {7, 8, 9, 10, 12, 13, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33};

// Byte sets: all 0, all 127, all 128 (a value slot), all 255 (no slot), and
// random mixtures of these with ordinary values and slot references.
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
    return sets;
}

std::vector<std::vector<float>> inputs(size_t n)
{
    std::vector<float> impulses(n, 0.0f);
    for (size_t i = 7; i < n; i += 4801)
        impulses[i] = 1.0f;
    return {std::vector<float>(n, 0.0f), impulses, fx_signal::constant(n, 4.0f), fx_signal::constant(n, -4.0f),
            fx_signal::noise(n, 1.0f, 21)};
}

} // namespace

TEST(FxSoak, EveryKindStaysFiniteAndAllocatesNothing)
{
    std::mt19937 rng(77);
    const size_t n = block * 300;
    const std::vector<std::vector<float>> signals = inputs(n);
    for (uint8_t kind : soaked_kinds)
        for (const std::vector<uint8_t>& bytes : byte_sets(rng))
            for (size_t s = 0; s < signals.size(); ++s)
            {
                FxHarness fx(kind);
                ASSERT_NE(fx.fx, nullptr) << int(kind);
                for (int i = 1; i < 20; ++i)
                    fx.set(i, bytes[size_t(i)]);
                for (int i = 0; i < synth_value_slot_count; ++i)
                    fx.slots.value[i] = float(int(rng() % 500) - 200); // clamped by the reader
                fx.pitch_sources[1] = float(rng() % 140);
                // The other bus gets a different signal; one run has a racing clock.
                const std::vector<float>& other = signals[(s + 2) % signals.size()];
                std::vector<float> out_main(n), out_aux(n);
                size_t allocations = 0;
                for (size_t b = 0; b < n; b += block)
                {
                    std::copy_n(signals[s].begin() + long(b), block, fx.main);
                    std::copy_n(other.begin() + long(b), block, fx.aux);
                    if (s == 2)
                        fx.ctx.tick += 1000;
                    alloc_counter::Scope scope;
                    fx.block();
                    allocations += scope.count();
                    std::copy_n(fx.main, block, out_main.begin() + long(b));
                    std::copy_n(fx.aux, block, out_aux.begin() + long(b));
                }
                EXPECT_EQ(allocations, 0u) << int(kind);
                const std::pair<std::vector<float>, std::vector<float>> out {out_main, out_aux};
                for (size_t i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(std::isfinite(out.first[i]) && std::isfinite(out.second[i]))
                        << "kind " << int(kind) << " input " << s << " sample " << i;
                }
                // The booster has no dry path: its output is the soft clipper's.
                if (kind == 14)
                {
                    EXPECT_LE(fx_signal::peak(bytes[1] == 0 ? out.first : out.second), 1.0f + 1e-6f);
                }
                // Everything else stays within a sane range of its +-4 inputs
                // (feedback 1 with DC input only grows linearly).
                EXPECT_LT(std::max(fx_signal::peak(out.first), fx_signal::peak(out.second)), 2000.0f) << int(kind);
            }
}

TEST(FxSoak, EveryKindPlaysThroughAVoiceSlotWithoutAllocating)
{
    using test_patches::set;
    std::mt19937 rng(5);
    for (uint8_t kind : soaked_kinds)
    {
        // A sine into Main and Aux with the kind (at its defaults) in the first
        // effect slot, against the same patch without it.
        auto render = [&](bool with_effect) {
            EngineHarness h;
            set(&h.patch, metapatch_section_osc, 0, 0, 27);
            set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1);
            if (with_effect)
            {
                set(&h.patch, metapatch_section_fx, 0, 0, kind);
                // At their defaults a loud sine passes an open gate and a
                // cross-fade of two equal buses almost unchanged.
                if (kind == 12)
                {
                    set(&h.patch, metapatch_section_fx, 0, 4, 127); // threshold 0 dB
                    set(&h.patch, metapatch_section_fx, 0, 8, 0);   // no hysteresis: it closes
                }
                if (kind == 15)
                    set(&h.patch, metapatch_section_fx, 0, 2, 0); // this bus alone, -3 dB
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
    // All five slots, random kinds among these and random bytes, notes on.
    EngineHarness h;
    set(&h.patch, metapatch_section_osc, 0, 0, 27);
    set(&h.patch, metapatch_section_osc, 1, 0, 29);
    for (int round = 0; round < 20; ++round)
    {
        for (uint8_t slot = 0; slot < 5; ++slot)
        {
            set(&h.patch, metapatch_section_fx, slot, 0, soaked_kinds[rng() % sizeof soaked_kinds]);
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
