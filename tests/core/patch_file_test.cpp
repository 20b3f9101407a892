#include "patch/patch_file.h"
#include "patch/serial.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> chunks_of(const metapatch_compressed_t& c)
{
    std::vector<uint8_t> out(metapatch_sysex_capacity);
    out.resize(metapatch_write_sysex_chunks(&c, out.data()));
    return out;
}

metapatch_compressed_t compressed(const metapatch_t& p)
{
    metapatch_compressed_t c;
    metapatch_compress_patch(&c, &p);
    return c;
}

metapatch_compressed_t of_size(size_t n)
{
    metapatch_compressed_t c {};
    for (size_t i = 0; i < n; ++i)
        c.data[i] = uint8_t(i);
    c.size = n;
    return c;
}

// The flags of every chunk in a stream.
std::vector<uint8_t> flags_of(const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> flags;
    for (size_t i = 0; i + 6 < stream.size(); ++i)
        if (stream[i] == 0xF0)
            flags.push_back(stream[i + 6]);
    return flags;
}

metapatch_t sample_patch(unsigned seed, const char* name)
{
    std::mt19937 rng(seed);
    return test_patches::random_patch(rng, name);
}

using test_patches::same_patch;

} // namespace

TEST(SysexChunks, Escaping)
{
    struct Case { uint8_t in; std::vector<uint8_t> out; };
    const Case cases[] = {{0x61, {0x61, 0x61}}, {0x62, {0x61, 0x62}}, {0xE3, {0x62, 0x63}},
                          {0x60, {0x60}},       {0x63, {0x63}},       {0x80, {0x62, 0x00}}};
    for (const Case& c : cases)
    {
        uint8_t out[2];
        const size_t n = metapatch_sysex_escape(c.in, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.out) << int(c.in);
    }
}

TEST(SysexChunks, FlagsMarkFirstAndLast)
{
    EXPECT_EQ(flags_of(chunks_of(of_size(28))), (std::vector<uint8_t> {3}));
    EXPECT_EQ(flags_of(chunks_of(of_size(29))), (std::vector<uint8_t> {1, 2}));
    EXPECT_EQ(flags_of(chunks_of(of_size(57))), (std::vector<uint8_t> {1, 0, 2}));
    const auto one = chunks_of(of_size(3));
    EXPECT_EQ(one, (std::vector<uint8_t> {0xF0, 0x00, 0x5A, 0x4C, 0x70, 0x10, 0x03, 0, 1, 2, 0xF7}));
    // The longest compressed patch fits the buffer.
    EXPECT_LE(chunks_of(of_size(metapatch_compressed_capacity)).size(), metapatch_sysex_capacity);
}

TEST(PatchFile, RoundTripsThroughChunks)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        const metapatch_t p = sample_patch(seed, "Chunky");
        const auto file = chunks_of(compressed(p));
        metapatch_t q;
        ASSERT_EQ(metapatch_read_patch_file(file.data(), file.size(), &q), nullptr) << seed;
        EXPECT_TRUE(same_patch(p, q)) << seed;
    }
}

TEST(PatchFile, StreamsAsDevicesSendThem)
{
    const metapatch_t first = sample_patch(1, "First"), second = sample_patch(2, "Second");
    const auto a = chunks_of(compressed(first)), b = chunks_of(compressed(second));
    metapatch_t got;

    // Clock bytes between and inside chunks.
    std::vector<uint8_t> clocked;
    for (uint8_t byte : a)
    {
        clocked.push_back(byte);
        if (byte == 0xF7 || byte == 0x10)
            clocked.push_back(0xF8);
    }
    ASSERT_EQ(metapatch_read_patch_file(clocked.data(), clocked.size(), &got), nullptr);
    EXPECT_TRUE(same_patch(got, first));

    // Two patches in one file: the first is taken.
    std::vector<uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    ASSERT_EQ(metapatch_read_patch_file(both.data(), both.size(), &got), nullptr);
    EXPECT_TRUE(same_patch(got, first));

    // Without the final flag the stream still decodes at the end of the file.
    std::vector<uint8_t> unfinished = a;
    for (size_t i = 0; i + 6 < unfinished.size(); ++i)
        if (unfinished[i] == 0xF0)
            unfinished[i + 6] &= uint8_t(~metapatch_chunk_last);
    ASSERT_EQ(metapatch_read_patch_file(unfinished.data(), unfinished.size(), &got), nullptr);
    EXPECT_TRUE(same_patch(got, first));

    // A note-on in the middle of a chunk breaks that chunk, and the patch.
    std::vector<uint8_t> broken = a;
    broken.insert(broken.begin() + 12, {0x90, 0x3C});
    EXPECT_STREQ(metapatch_read_patch_file(broken.data(), broken.size(), &got), "The file is not a valid patch file.");
}

TEST(PatchFile, RawSerialForms)
{
    const metapatch_t p = sample_patch(3, "Raw");
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&p, form);
    metapatch_t got;
    ASSERT_EQ(metapatch_read_patch_file(form, sizeof form, &got), nullptr);
    EXPECT_TRUE(same_patch(got, p));

    form[1] = 2; // a version this program does not read: scanned as SysEx, and fails
    EXPECT_STREQ(metapatch_read_patch_file(form, sizeof form, &got), metapatch_invalid_patch_file_text);
    form[1] = 1;
    EXPECT_STREQ(metapatch_read_patch_file(form, 1023, &got), metapatch_invalid_patch_file_text);
    EXPECT_STREQ(metapatch_read_patch_file(form, 0, &got), metapatch_invalid_patch_file_text);
}

TEST(PatchFile, AssemblerNeverPassesItsBound)
{
    PatchSysexAssembler assembler;
    metapatch_t got;
    // 1700 escaped bytes behind a first-chunk flag, then the last chunk.
    std::vector<uint8_t> chunk(1 + 1700, 0x41);
    chunk[0] = metapatch_chunk_first;
    EXPECT_FALSE(assembler.addChunk(chunk.data(), chunk.size(), &got));
    const uint8_t last[] = {metapatch_chunk_last, 0x41};
    EXPECT_FALSE(assembler.addChunk(last, sizeof last, &got));

    // A valid patch afterwards still assembles: the overflow was forgotten.
    const metapatch_t p = sample_patch(4, "After");
    const auto file = chunks_of(compressed(p));
    EXPECT_EQ(metapatch_read_patch_file(file.data(), file.size(), &got), nullptr);
    // An escape byte at the end of a chunk gives nothing.
    const uint8_t dangling[] = {3, 0x61};
    EXPECT_FALSE(assembler.addChunk(dangling, sizeof dangling, &got));
}

TEST(BankFile, ReadsBothFormsAndRejectsShortFiles)
{
    std::unique_ptr<metapatch_t[]> source(new metapatch_t[metapatch_bank_size]);
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        source[i] = sample_patch(unsigned(100 + i), "Bank");
    std::vector<uint8_t> image(metapatch_bank_image_capacity);
    image.resize(metapatch_write_bank(source.get(), image.data()));

    std::unique_ptr<metapatch_t[]> bank(new metapatch_t[metapatch_bank_size]);
    ASSERT_EQ(metapatch_read_bank_file(image.data(), image.size(), bank.get()), nullptr);
    EXPECT_TRUE(same_patch(bank[199], source[199]));

    // Five entries, then a zero length: five patches and 195 empty ones.
    size_t position = 2;
    for (int i = 0; i < 5; ++i)
        position += 2 + size_t(image[position] | (image[position + 1] << 8));
    image[position] = image[position + 1] = 0;
    ASSERT_EQ(metapatch_read_bank_file(image.data(), image.size(), bank.get()), nullptr);
    metapatch_t empty;
    metapatch_init_empty(&empty);
    EXPECT_TRUE(same_patch(bank[4], source[4]));
    EXPECT_TRUE(same_patch(bank[5], empty));
    EXPECT_TRUE(same_patch(bank[199], empty));

    // 199 bytes are never a bank file, even when they hold a whole entry.
    std::vector<uint8_t> tiny(image.begin(), image.begin() + 199);
    EXPECT_STREQ(metapatch_read_bank_file(tiny.data(), tiny.size(), bank.get()), metapatch_invalid_bank_file_text);
    // The factory image is a bank file too.
    EXPECT_EQ(metapatch_read_bank_file(metapatch_factory_bank_image, metapatch_factory_bank_image_size, bank.get()), nullptr);
    std::vector<uint8_t> junk(400, 0x42);
    EXPECT_STREQ(metapatch_read_bank_file(junk.data(), junk.size(), bank.get()), metapatch_invalid_bank_file_text);
}
