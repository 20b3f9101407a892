/*
 * Checks that a bank of 200 patches survives the trip through its compressed ('b') and raw ('B')
 * images, and that a damaged or short image yields just the entries before the damage. The fixture
 * supplies random patches as the source, and the tests read into banks prefilled with a marker, so
 * that slots a read left alone can be told apart. The last two tests cover the empty patch and the
 * factory bank, whose empty slots are compared with it.
 */
#include "patch/bank.h"
#include "patch/serial.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bank = std::unique_ptr<metapatch_t[]>;

// Allocates one slot more than a bank holds. The extra slot is a guard: a read that runs past slot
// 199 changes its fill.
Bank make_bank(metapatch_t fill)
{
    Bank bank(new metapatch_t[metapatch_bank_size + 1]);
    for (size_t i = 0; i <= metapatch_bank_size; ++i)
        bank[i] = fill;
    return bank;
}

metapatch_t marker()
{
    metapatch_t p {};
    std::memset(&p, 0xEE, sizeof p);
    return p;
}

using test_patches::same_patch;

// Builds a raw image by hand: two header bytes, then fixed-size records, each being the serial
// form without its first two bytes. With 977-byte records, record 3 starts at 2 + 3 * 977 = 2933.
std::vector<uint8_t> raw_image(const metapatch_t* patches, size_t count)
{
    std::vector<uint8_t> image(2 + count * metapatch_serial_record_size);
    image[0] = 'B';
    image[1] = 1;
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t form[metapatch_serial_size];
        metapatch_serialize(&patches[i], form);
        std::memcpy(image.data() + 2 + i * metapatch_serial_record_size, form + 2, metapatch_serial_record_size);
    }
    return image;
}

class Banks : public ::testing::Test
{
protected:
    Bank source = make_bank(metapatch_t {});
    void SetUp() override
    {
        // The fixed seed gives every run the same patches, and the names P0 to P199 make each slot
        // distinct.
        std::mt19937 rng(5);
        for (size_t i = 0; i < metapatch_bank_size; ++i)
            source[i] = test_patches::random_patch(rng, ("P" + std::to_string(i)).c_str());
    }
    std::vector<uint8_t> compressed_image()
    {
        // The buffer has to start at full capacity because the writer gets no size; its return
        // value then trims the image to the bytes used.
        std::vector<uint8_t> image(metapatch_bank_image_capacity);
        image.resize(metapatch_write_bank(source.get(), image.data()));
        return image;
    }
};

} // namespace

TEST_F(Banks, CompressedBankRoundTrips)
{
    const auto image = compressed_image();
    EXPECT_EQ(image[0], 'b');
    EXPECT_EQ(image[1], 1);
    Bank read = make_bank(marker());
    EXPECT_EQ(metapatch_bank_read(read.get(), image.data(), image.size()), 200u);
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        ASSERT_TRUE(same_patch(read[i], source[i])) << i;
}

TEST_F(Banks, CompressedEntriesThatEndTheRead)
{
    auto image = compressed_image();
    // Find entry 5 and give it a zero, then a negative length.
    size_t position = 2;
    // Each entry is a 16-bit length, low byte first, followed by that many bytes. Length bytes
    // 0x34 0x02 mean 564, so the step is 566. After five steps position stands on the length of
    // entry 5.
    for (int i = 0; i < 5; ++i)
        position += 2 + size_t(image[position] | (image[position + 1] << 8));
    // Taken as signed 16-bit values, 0xFFFF is -1 and 0x8000 is -32768.
    for (uint16_t length : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x8000)})
    {
        image[position] = uint8_t(length & 0xFF);
        image[position + 1] = uint8_t(length >> 8);
        Bank read = make_bank(marker());
        EXPECT_EQ(metapatch_bank_read(read.get(), image.data(), image.size()), 5u);
        EXPECT_EQ(read[5].reserved, 0xEE); // slots from the count on are not written
    }
    // An entry that reaches beyond the image.
    const auto whole = compressed_image();
    // A newly written image is needed because the loop overwrote the length in the first one.
    // Ending it at position + 10 keeps the length of entry 5 but only 8 of its data bytes.
    Bank read = make_bank(marker());
    EXPECT_EQ(metapatch_bank_read(read.get(), whole.data(), position + 10), 5u);
    // An entry that does not decode to a serial form.
    std::vector<uint8_t> junk = {'b', 1, 3, 0, 0xFF, 0xFF, 0xFF};
    // The length 3 matches the three bytes present, so it is the decoding that has to fail here,
    // not the bounds check.
    EXPECT_EQ(metapatch_bank_read(read.get(), junk.data(), junk.size()), 0u);
}

TEST_F(Banks, RawImages)
{
    const auto full = raw_image(source.get(), metapatch_bank_size);
    EXPECT_EQ(full.size(), metapatch_raw_bank_image_size);
    Bank read = make_bank(marker());
    EXPECT_EQ(metapatch_bank_read(read.get(), full.data(), full.size()), 200u);
    EXPECT_TRUE(same_patch(read[199], source[199]));

    // Cut after 10 whole records and part of the 11th.
    EXPECT_EQ(metapatch_bank_read(read.get(), full.data(), 2 + 10 * 977 + 500), 10u);

    // A longer image never writes past the 200 slots.
    auto longer = full;
    // The added bytes amount to three more whole records, so a reader going by the image size
    // alone would write into the guard slot.
    longer.resize(full.size() + 3 * 977, 0x80);
    Bank guarded = make_bank(marker());
    EXPECT_EQ(metapatch_bank_read(guarded.get(), longer.data(), longer.size()), 200u);
    EXPECT_EQ(guarded[200].reserved, 0xEE);

    // Other tags and versions read nothing.
    for (auto header : {std::pair<uint8_t, uint8_t> {'B', 2}, {'X', 1}, {'b', 7}})
    {
        // The body stays complete, so nothing but the two header bytes can cause the refusal.
        auto bad = full;
        bad[0] = header.first;
        bad[1] = header.second;
        EXPECT_EQ(metapatch_bank_read(read.get(), bad.data(), bad.size()), 0u);
    }
    EXPECT_EQ(metapatch_bank_read(read.get(), full.data(), 1), 0u);
}

TEST(EmptyPatch, IsBuiltAsDescribed)
{
    metapatch_t p;
    // Filling with 0x33 first shows that the initialiser sets these fields itself and does not
    // count on zeroed memory.
    std::memset(&p, 0x33, sizeof p);
    metapatch_init_empty(&p);
    EXPECT_STREQ(p.name, "(empty)");
    EXPECT_EQ(p.reserved, 0);
    const uint8_t* osc = metapatch_slot_bytes(p.body, metapatch_section_osc, 0);
    EXPECT_EQ(osc[0], 27);
    EXPECT_EQ(osc[1], 1);
    EXPECT_EQ(metapatch_slot_bytes(p.body, metapatch_section_mod, 0)[1], 64);
    const uint8_t m2[11] = {3, 0, 3, 64, 0, 127, 64, 0, 127, 12, 70};
    EXPECT_EQ(std::memcmp(metapatch_slot_bytes(p.body, metapatch_section_mappings, 2), m2, 11), 0);
    // A new empty patch also matches the old empty form, so this check alone cannot tell the two
    // apart.
    EXPECT_TRUE(metapatch_is_old_empty_form(&p));
}

TEST(FactoryBank, LoadsDesignsAndRenewsEmptySlots)
{
    Bank raw = make_bank(marker());
    ASSERT_EQ(metapatch_factory_bank_image_size, metapatch_raw_bank_image_size);
    // The image is also read directly, as the reference for what the loader kept and what it
    // replaced.
    ASSERT_EQ(metapatch_bank_read(raw.get(), metapatch_factory_bank_image, metapatch_factory_bank_image_size), 200u);
    Bank bank = make_bank(marker());
    EXPECT_EQ(metapatch_bank_load_factory(bank.get()), 0);

    metapatch_t empty;
    metapatch_init_empty(&empty);
    size_t designs = 0, renewed = 0;
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        if (std::strcmp(raw[i].name, "(empty)") == 0)
        {
            EXPECT_TRUE(same_patch(bank[i], empty)) << i;
            // Adds 1 only where the stored slot differed from the present empty patch, so slots
            // that were already current do not count as renewed.
            renewed += !same_patch(raw[i], empty);
            continue;
        }
        ++designs;
        EXPECT_TRUE(same_patch(bank[i], raw[i])) << i;
        EXPECT_FALSE(metapatch_is_old_empty_form(&raw[i])) << raw[i].name;
    }
    // The other 129 slots are the ones named "(empty)".
    EXPECT_EQ(designs, 71u);
    EXPECT_GE(renewed, 1u); // at least one slot carried the old empty form
    // The start-up patch sounds.
    EXPECT_NE(metapatch_slot_bytes(bank[0].body, metapatch_section_osc, 0)[0], 0);
}
