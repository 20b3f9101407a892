/*
 * Packs bytes into a bit stream of literals and back-references, and unpacks it again. A literal
 * is a 1 bit and 8 data bits; a reference is a 0 bit, 8 bits of distance minus 1 and 4 bits of
 * length minus 1, highest bit first. Both sides assume zeros before the first byte, so they must
 * agree on that and on the field widths.
 */
#include "patch/lzss.h"

namespace {

constexpr size_t window_size = 256;
constexpr size_t max_match = 16;
constexpr size_t min_match = 2; // a 13-bit reference beats two 9-bit literals

class bit_writer
{
public:
    bit_writer(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}

    // Writes an item whole or not at all, so a cut stream never ends in a
    // partial item that would decode to something else.
    bool put(uint32_t bits, int count)
    {
        const size_t total = bit_count_ + size_t(count);
        if ((total + 7) / 8 > capacity_)
            return false;
        for (int i = count - 1; i >= 0; --i)
        {
            const size_t byte = bit_count_ / 8;
            // Each byte is cleared as its first bit arrives, so the output buffer needs no
            // clearing and the unused tail bits are 0.
            if (bit_count_ % 8 == 0)
                out_[byte] = 0;
            if ((bits >> i) & 1u)
                out_[byte] |= uint8_t(0x80u >> (bit_count_ % 8));
            ++bit_count_;
        }
        return true;
    }

    size_t bytes() const { return (bit_count_ + 7) / 8; }

private:
    uint8_t* out_;
    size_t capacity_;
    size_t bit_count_ = 0;
};

class bit_reader
{
public:
    bit_reader(const uint8_t* in, size_t size) : in_(in), size_bits_(size * 8) {}

    bool has(int count) const { return position_ + size_t(count) <= size_bits_; }

    // Does no bounds check, so has() must succeed for the same count first.
    uint32_t get(int count)
    {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i, ++position_)
            v = (v << 1) | ((in_[position_ / 8] >> (7 - position_ % 8)) & 1u);
        return v;
    }

private:
    const uint8_t* in_;
    size_t size_bits_;
    size_t position_ = 0;
};

// Byte `index` of the history that precedes in[0]: the zero window, then the input.
inline uint8_t history_byte(const uint8_t* in, ptrdiff_t index)
{
    return index < 0 ? 0 : in[index];
}

} // namespace

size_t metapatch_lzss_encode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity)
{
    bit_writer writer(out, out_capacity);
    size_t i = 0;
    while (i < in_size)
    {
        const size_t limit = in_size - i < max_match ? in_size - i : max_match;
        size_t best_length = 0, best_distance = 0;
        // The search stops once a match reaches the limit, and on a tie the nearest distance wins.
        // A match may run into the bytes being encoded: after one literal A, three more are
        // distance 1, length 3.
        for (size_t d = 1; d <= window_size && best_length < limit; ++d)
        {
            size_t length = 0;
            while (length < limit && history_byte(in, ptrdiff_t(i + length) - ptrdiff_t(d)) == in[i + length])
                ++length;
            if (length > best_length)
            {
                best_length = length;
                best_distance = d;
            }
        }
        if (best_length >= min_match)
        {
            // The largest value is 4095, which leaves the 13th bit 0 as the reference flag.
            const uint32_t item = (uint32_t(best_distance - 1) << 4) | uint32_t(best_length - 1);
            // When the output is full, encoding ends here and what was written decodes to a prefix
            // of the input.
            if (!writer.put(item, 13))
                break;
            i += best_length;
        }
        else
        {
            if (!writer.put(0x100u | in[i], 9))
                break;
            ++i;
        }
    }
    return writer.bytes();
}

size_t metapatch_lzss_decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity)
{
    bit_reader reader(in, in_size);
    size_t n = 0;
    while (n < out_capacity && reader.has(1))
    {
        if (reader.get(1))
        {
            if (!reader.has(8))
                break;
            out[n++] = uint8_t(reader.get(8));
            continue;
        }
        // The zero padding at the end reads as a reference flag with too few bits after it, so it
        // ends the loop without output.
        if (!reader.has(12))
            break;
        const size_t distance = reader.get(8) + 1;
        const size_t count = reader.get(4) + 1;
        // Copies byte by byte because a reference can overlap its own output; distances reaching
        // before the start yield 0.
        for (size_t k = 0; k < count && n < out_capacity; ++k, ++n)
            out[n] = n >= distance ? out[n - distance] : 0;
    }
    return n;
}
