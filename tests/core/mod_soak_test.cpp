#include "alloc_counter.h"
#include "engine_harness.h"
#include "mod_rig.h"
#include "patch/catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

constexpr int first_kind = 1, last_kind = synth_mod_kinds;

// The largest |output| a kind can give whatever its bytes and inputs
// (infinity: it follows its inputs without a bound of its own).
float output_bound(int kind)
{
    constexpr float any = std::numeric_limits<float>::infinity();
    switch (kind)
    {
    case 15: case 16: case 17: case 18: case 33: case 36: case 37: case 38: case 39: case 42: case 43: case 44: case 45:
        return any; // quantize, polarize, smooth, accumulate (unknown behaviour), impulse, delay, latch, min,
                    // max, wrap and fold (empty interval), lerp, morph
    case 34: return 255.0f; // count without wrap-around
    default: return 1.0f;
    }
}

uint8_t random_byte(std::mt19937& rng)
{
    // Any byte a stored form or a mapping can leave, extremes weighted.
    switch (rng() % 8)
    {
    case 0: return 0;
    case 1: return 127;
    case 2: return 128; // value slot 0, also a decoded unknown choice
    case 3: return uint8_t(128 + rng() % 32);
    case 4: return uint8_t(rng() % 256);
    default: return uint8_t(rng() % 128);
    }
}

float random_value(std::mt19937& rng)
{
    switch (rng() % 6)
    {
    case 0: return 0.0f;
    case 1: return 1.0f;
    case 2: return -1.0f;
    default: return float(int(rng() % 4001) - 2000) / 1000.0f;
    }
}

} // namespace

// Every kind, ten seconds of blocks: random bytes (re-drawn now and then),
// inputs, triggers, gates and loud audio, its own output fed back into its
// value slots and into the value source it may read: finite, within its
// bound, no allocation.
TEST(ModSoak, EveryKindStaysFiniteAndBoundedWithoutAllocating)
{
    std::mt19937 rng(2024);
    for (int kind = first_kind; kind <= last_kind; ++kind)
    {
        auto rig = std::make_unique<ModRig>(uint8_t(kind));
        ASSERT_NE(rig->mod, nullptr) << kind;
        rig->bpm = 120.0;
        const float bound = output_bound(kind);
        alloc_counter::Scope scope;
        for (int block = 0; block < 10000; ++block)
        {
            if (block % 500 == 0)
                for (int i = 1; i < 20; ++i)
                    rig->params[i] = random_byte(rng);
            for (int i = 0; i < synth_value_slot_count; ++i)
                rig->slots.value[i] = i == 0 ? rig->value * 127.0f : float(rng() % 200) - 40.0f;
            for (int s = 0; s < synth_value_source_count; ++s)
                rig->sources[s] = s == 12 ? rig->value : (rng() % 4 == 0 ? random_value(rng) : rig->sources[s]);
            for (int g = 0; g < synth_gate_count; ++g)
                if (rng() % 16 == 0)
                    rig->gates[g] ^= 1;
            for (int s = 0; s < synth_block_size; ++s)
            {
                rig->input_left[s] = float(int(rng() % 2001) - 1000) / 250.0f; // up to +-4
                rig->main[s] = block % 300 < 30 ? rig->input_left[s] : 0.0f;
            }
            const int fire[] = {int(rng() % 26), int(rng() % 26)};
            const float v = rng() % 3 == 0 ? rig->step({fire[0], fire[1]}) : rig->step();
            ASSERT_TRUE(std::isfinite(v)) << "kind " << kind << " block " << block;
            ASSERT_LE(std::fabs(v), bound) << "kind " << kind << " block " << block;
            ASSERT_EQ(v, rig->returned_output) << kind;
        }
        EXPECT_EQ(scope.count(), 0u) << kind;
    }
}

// The same through the voice: all sixteen slots filled (every kind in turn),
// mappings from modulators onto modulator bytes (feedback included), audio
// input, ten seconds per patch: finite sound, no allocation.
TEST(ModSoak, VoicesFullOfModulatorsStayFiniteWithoutAllocating)
{
    std::mt19937 rng(77);
    std::vector<float> input(synth_block_size);
    for (int round = 0; round < 3; ++round)
    {
        EngineHarness h;
        metapatch_t& p = h.patch;
        for (int slot = 0; slot < synth_mod_slots; ++slot)
        {
            uint8_t* m = metapatch_slot_bytes(p.body, metapatch_section_mod, uint8_t(slot));
            m[0] = uint8_t(first_kind + (round * synth_mod_slots + slot) % last_kind);
            for (int i = 1; i < 20; ++i)
                m[i] = uint8_t(rng() % 4 == 0 ? (rng() % 2 ? 0 : 127) : rng() % 128);
        }
        // Mappings from modulator outputs onto modulator parameters, the
        // slot's own among them.
        for (int k = 0; k < 32; ++k)
        {
            uint8_t* map = metapatch_slot_bytes(p.body, metapatch_section_mappings, uint8_t(k));
            const uint8_t slot = uint8_t(rng() % synth_mod_slots);
            map[0] = uint8_t(metapatch_source_mod1 + (k % 2 ? slot : rng() % synth_mod_slots));
            map[1] = uint8_t(16 + slot);
            map[2] = uint8_t(rng() % 8);
            map[3] = uint8_t(rng() % 2 ? 0 : 127);
        }
        h.input_left = h.input_right = input.data();
        h.send({0x90, 60, 100, 0x90, 67, 127});
        alloc_counter::Scope scope;
        float l[synth_block_size], r[synth_block_size];
        for (int block = 0; block < 10000; ++block)
        {
            for (float& x : input)
                x = float(int(rng() % 2001) - 1000) / 1000.0f;
            h.render_block(l, r);
            for (int s = 0; s < synth_block_size; ++s)
                ASSERT_TRUE(std::isfinite(l[s]) && std::isfinite(r[s])) << round << " " << block;
            for (int i = 0; i < synth_mod_slots; ++i)
                ASSERT_TRUE(std::isfinite(h.engine->voices[0].head.sources[metapatch_source_mod1 + i]));
        }
        EXPECT_EQ(scope.count(), 0u) << round;
    }
}

// A corrupt byte of 160 or more names no value slot: it reads 0 instead of
// reading past the slot table.
TEST(ModSoak, BytesPastTheLastValueSlotReadZero)
{
    synth_mod_value_slots_t slots {};
    for (float& v : slots.value)
        v = 99.0f;
    EXPECT_EQ(synth_param_value(0x80 | 31, &slots), 99.0f);
    for (int byte : {160, 200, 255})
        EXPECT_EQ(synth_param_value(uint8_t(byte), &slots), 0.0f) << byte;
}
