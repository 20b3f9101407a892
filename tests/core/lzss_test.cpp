#include "patch/lzss.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> encode(const std::vector<uint8_t>& in, size_t capacity = 4096)
{
    std::vector<uint8_t> out(capacity);
    out.resize(metapatch_lzss_encode(in.data(), in.size(), out.data(), out.size()));
    return out;
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& in, size_t capacity = 4096)
{
    std::vector<uint8_t> out(capacity);
    out.resize(metapatch_lzss_decode(in.data(), in.size(), out.data(), out.size()));
    return out;
}

} // namespace

TEST(Lzss, WorkedExamples)
{
    EXPECT_EQ(encode(std::vector<uint8_t>(17, 'A')), (std::vector<uint8_t> {0xA0, 0x80, 0x3C}));
    EXPECT_EQ(encode(std::vector<uint8_t>(4, 0)), (std::vector<uint8_t> {0x00, 0x18}));
    EXPECT_EQ(decode({0x00, 0x18}), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(decode({0x7F, 0x98}), std::vector<uint8_t>(4, 0)); // reaches 256 back into the zero history
    EXPECT_EQ(decode({0xA0, 0x80, 0x3C}), std::vector<uint8_t>(17, 'A'));
}

TEST(Lzss, RoundTripsAnyInput)
{
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> inputs = {{}, {0x42}, std::vector<uint8_t>(1024, 0x80)};
    for (size_t size : {3u, 100u, 1024u, 3000u})
    {
        std::vector<uint8_t> noise(size), text(size);
        for (size_t i = 0; i < size; ++i)
        {
            noise[i] = uint8_t(rng());
            text[i] = uint8_t("abcab abcabd "[rng() % 13]);
        }
        inputs.push_back(noise);
        inputs.push_back(text);
    }
    for (const auto& in : inputs)
    {
        const auto packed = encode(in, in.size() * 2 + 8);
        EXPECT_EQ(decode(packed, in.size() + 10), in) << in.size();
    }
}

TEST(Lzss, BoundsAreKept)
{
    // The encoder stops at its bound with whole items only.
    std::mt19937 rng(3);
    std::vector<uint8_t> noise(1000);
    for (auto& b : noise)
        b = uint8_t(rng());
    const auto cut = encode(noise, 100);
    EXPECT_EQ(cut.size(), 100u);
    const auto prefix = decode(cut);
    ASSERT_LE(prefix.size(), noise.size());
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), noise.begin()));

    // The decoder stops at its bound, even inside a copy.
    EXPECT_EQ(decode({0xA0, 0x80, 0x3C}, 5), std::vector<uint8_t>(5, 'A'));
    // A stream of nothing but long zero references stops at the bound too.
    EXPECT_EQ(decode(encode(std::vector<uint8_t>(5000, 0)), 1540).size(), 1540u);

    // An incomplete trailing item yields nothing.
    EXPECT_TRUE(decode({0xA0}).empty());
    EXPECT_EQ(decode({0xA0, 0x80}), std::vector<uint8_t>(1, 'A'));
}
