#include "patch/bank.h"
#include "patch/serial.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const uint8_t* serial_slot(const uint8_t* form, uint8_t section, uint8_t slot)
{
    return form + 2 + metapatch_name_size + metapatch_section_offsets[section] + size_t(slot) * metapatch_section_strides[section];
}

metapatch_t read_back(const uint8_t* form)
{
    metapatch_t p {};
    const uint8_t* cursor = form + 2;
    EXPECT_EQ(metapatch_deserialize(cursor, &p), 977u);
    EXPECT_EQ(cursor, form + 2 + 977);
    return p;
}

} // namespace

TEST(SerialForm, LayoutOfTheEmptyPatch)
{
    metapatch_t p;
    metapatch_init_empty(&p);
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&p, form);

    EXPECT_EQ(form[0], 'P');
    EXPECT_EQ(form[1], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(form + 2), "(empty)");
    for (size_t i = 2 + 7; i < 19; ++i)
        EXPECT_EQ(form[i], 0);
    // General block 0 has 8 parameters: bytes 8..15 carry no value.
    const uint8_t* general = serial_slot(form, metapatch_section_general, 0);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(general[i], 0x80);
    // Sine is written as its serial code; an empty slot as 00 and nineteen 80s.
    EXPECT_EQ(serial_slot(form, metapatch_section_osc, 0)[0], 14);
    const uint8_t* empty = serial_slot(form, metapatch_section_osc, 1);
    EXPECT_EQ(empty[0], 0);
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(empty[i], 0x80);
    // Mapping sources as value-source codes, modules as their ids.
    const uint8_t* m2 = serial_slot(form, metapatch_section_mappings, 2);
    EXPECT_EQ(m2[metapatch_mapping_source], 3);
    EXPECT_EQ(m2[metapatch_mapping_sidechain], 9); // mod1
    EXPECT_EQ(serial_slot(form, metapatch_section_mappings, 1)[metapatch_mapping_destination_module], 5);
    for (size_t i = 979; i < metapatch_serial_size; ++i)
        EXPECT_EQ(form[i], 0x80);
}

TEST(SerialForm, RoundTripsEveryValidPatch)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round)
    {
        const metapatch_t p = test_patches::random_patch(rng, round == 0 ? "Sixteen chars ok" : "Patch");
        uint8_t form[metapatch_serial_size];
        metapatch_serialize(&p, form);
        EXPECT_EQ(form[18], 0);
        const metapatch_t q = read_back(form);
        EXPECT_STREQ(q.name, p.name);
        ASSERT_EQ(std::memcmp(q.body, p.body, metapatch_body_size), 0) << "round " << round;
    }
}

TEST(SerialForm, AbsentAndUnknownCodes)
{
    metapatch_t p;
    metapatch_init_empty(&p);
    test_patches::set(&p, metapatch_section_osc, 1, 0, 29); // square
    test_patches::set(&p, metapatch_section_osc, 1, 4, 10);
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&p, form);

    uint8_t* square = const_cast<uint8_t*>(serial_slot(form, metapatch_section_osc, 1));
    square[4] = 0x80;  // written by an older catalogue without pulse width
    square[1] = 0x55;  // a pitch-source code that names no choice
    uint8_t* fx = const_cast<uint8_t*>(serial_slot(form, metapatch_section_fx, 0));
    fx[0] = 99;        // a kind code that names no kind
    fx[3] = 7;
    uint8_t* general = const_cast<uint8_t*>(serial_slot(form, metapatch_section_general, 0));
    general[metapatch_general_glide_type] = 0x80;

    const metapatch_t q = read_back(form);
    const uint8_t* osc = metapatch_slot_bytes(q.body, metapatch_section_osc, 1);
    EXPECT_EQ(osc[4], 64);
    EXPECT_EQ(osc[1], 1); // the unknown code reads as the default at once
    EXPECT_EQ(osc[5], 0);
    const uint8_t* effect = metapatch_slot_bytes(q.body, metapatch_section_fx, 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(effect[i], 0) << i; // an unknown kind reads as an empty slot
    EXPECT_EQ(q.body[metapatch_general_glide_type], 1);

    // What was read is written and read back unchanged.
    metapatch_serialize(&q, form);
    const metapatch_t r = read_back(form);
    EXPECT_EQ(std::memcmp(r.body, q.body, metapatch_body_size), 0);
}

// Whatever bytes a form holds, what is read from it reads back to itself:
// a patch never changes on its first save and reload.
TEST(SerialForm, EveryReadPatchReloadsToItself)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round)
    {
        uint8_t form[metapatch_serial_size];
        form[0] = 'P';
        form[1] = 1;
        for (size_t i = 2; i < metapatch_serial_size; ++i)
            form[i] = uint8_t(byte(rng));
        // Codes below 0x80 are the interesting ones: half the bytes are kept there.
        for (size_t i = 2 + metapatch_name_size; i < metapatch_serial_size; i += 2)
            form[i] &= 0x7f;
        const metapatch_t q = read_back(form);
        metapatch_serialize(&q, form);
        const metapatch_t r = read_back(form);
        ASSERT_EQ(std::memcmp(r.body, q.body, metapatch_body_size), 0) << "round " << round;
        ASSERT_STREQ(r.name, q.name);
    }
}

TEST(SerialForm, NameFieldWithoutNulKeepsSixteenCharacters)
{
    metapatch_t p;
    metapatch_init_empty(&p);
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&p, form);
    std::memset(form + 2, 'Z', 17);
    const metapatch_t q = read_back(form);
    EXPECT_EQ(std::strlen(q.name), 16u);
    EXPECT_EQ(q.name[16], 0);
}
