/*
 * Writes compressed patches as SysEx chunks and reads patch and bank files back into patch
 * records. The writer cuts the compressed bytes into pieces, escapes them to 7-bit values and
 * frames each piece. The reader goes the other way: it collects one message at a time and hands
 * the payload of each patch chunk to the assembler, which decompresses and deserializes once a
 * chunk carries the last flag. The assembler holds the only state kept between chunks, so they
 * must be added in stream order.
 */
#include "patch/patch_file.h"

#include "patch/lzss.h"
#include "patch/serial.h"

#include <cstring>

const char* const metapatch_invalid_patch_file_text = "The file is not a valid patch file.";
const char* const metapatch_invalid_bank_file_text = "This file is not a valid bank file.";

namespace {

constexpr uint8_t escape_literal = 0x61; // 61 x: x itself (used for 61 and 62)
constexpr uint8_t escape_high = 0x62;    // 62 x: x | 0x80

constexpr size_t scan_buffer_size = 4096;
constexpr size_t min_chunk_message = 8; // F0, ID, type, subtype, flags, F7

bool is_patch_chunk(const uint8_t* message, size_t size)
{
    // The size test comes first so that the reads up to byte 5 stay inside the message. Types 70
    // to 72 are accepted, although the writer emits only 70.
    return size >= min_chunk_message && std::memcmp(message + 1, metapatch_sysex_id, 3) == 0 &&
           message[4] >= metapatch_sysex_type && message[4] <= metapatch_sysex_type + 2 &&
           message[5] == metapatch_sysex_subtype;
}

} // namespace

size_t metapatch_sysex_escape(uint8_t byte, uint8_t* out)
{
    // Sent plain, these two values would read back as prefixes, so 61 goes out as 61 61 and 62 as
    // 61 62.
    if (byte == escape_literal || byte == escape_high)
    {
        out[0] = escape_literal;
        out[1] = byte;
        return 2;
    }
    if (byte >= 0x80)
    {
        out[0] = escape_high;
        out[1] = byte & 0x7F;
        return 2;
    }
    out[0] = byte;
    return 1;
}

size_t metapatch_write_sysex_chunks(const metapatch_compressed_t* patch, uint8_t* out)
{
    const size_t total = patch->size < metapatch_compressed_capacity ? size_t(patch->size) : metapatch_compressed_capacity;
    size_t written = 0;
    for (size_t position = 0; position < total;)
    {
        const size_t remaining = total - position;
        const size_t n = remaining < metapatch_chunk_source_bytes ? remaining : metapatch_chunk_source_bytes;
        const uint8_t header[6] = {0xF0, metapatch_sysex_id[0], metapatch_sysex_id[1], metapatch_sysex_id[2],
                                   metapatch_sysex_type, metapatch_sysex_subtype};
        std::memcpy(out + written, header, sizeof header);
        written += sizeof header;
        // A patch that fits one chunk gets both flags, 03. With 60 bytes the chunks hold 28, 28
        // and 4 and carry 01, 00 and 02.
        out[written++] = uint8_t((position == 0 ? metapatch_chunk_first : 0) |
                                 (remaining <= metapatch_chunk_source_bytes ? metapatch_chunk_last : 0));
        // Pieces are cut before escaping, so an escape pair never spans two chunks; addChunk drops
        // a prefix at the end of a chunk.
        for (size_t i = 0; i < n; ++i)
            written += metapatch_sysex_escape(patch->data[position + i], out + written);
        out[written++] = 0xF7;
        position += n;
    }
    return written;
}

bool PatchSysexAssembler::addChunk(const uint8_t* bytes, size_t size, metapatch_t* patch)
{
    if (size == 0)
        return false;
    const uint8_t flags = bytes[0];
    if (flags & metapatch_chunk_first)
    {
        length = 0;
        overflowed = false;
    }
    for (size_t i = 1; i < size; ++i)
    {
        uint8_t b = bytes[i];
        if (b == escape_literal || b == escape_high)
        {
            if (i + 1 >= size)
                break; // an escape with nothing behind it gives nothing
            b = bytes[i] == escape_high ? uint8_t(bytes[i + 1] | 0x80) : bytes[i + 1];
            ++i;
        }
        if (length < sizeof data)
            data[length++] = b;
        else
            overflowed = true;
    }
    if (!(flags & metapatch_chunk_last))
        return false;

    bool valid = false;
    if (length > 0 && !overflowed)
    {
        // One byte more than a serial form, to tell a longer stream apart.
        uint8_t form[metapatch_serial_size + 1];
        const size_t got = metapatch_lzss_decode(data, size_t(length), form, sizeof form);
        if (got == metapatch_serial_size && metapatch_serial_header_ok(form))
        {
            const uint8_t* cursor = form + 2;
            metapatch_deserialize(cursor, patch);
            valid = true;
        }
    }
    // Cleared after a failure too, so that leftovers cannot join the next stream.
    length = 0;
    overflowed = false;
    return valid;
}

const char* metapatch_read_patch_file(const uint8_t* bytes, size_t size, metapatch_t* patch)
{
    // Deserializing leaves the reserved byte alone, so this clearing is what sets it to 0.
    std::memset(patch, 0, sizeof *patch);
    if (size >= metapatch_serial_size && metapatch_serial_header_ok(bytes))
    {
        const uint8_t* cursor = bytes + 2;
        metapatch_deserialize(cursor, patch);
        return nullptr;
    }

    PatchSysexAssembler assembler;
    uint8_t message[scan_buffer_size];
    size_t length = 0;
    bool in_sysex = false;
    for (size_t i = 0; i < size; ++i)
    {
        const uint8_t b = bytes[i];
        if (b >= 0xF8)
            continue; // real-time bytes may stand anywhere, even inside a message
        if (b < 0x80)
        {
            // One byte stays free so that the closing F7 fits even when an overlong message has
            // been cut.
            if (in_sysex && length < scan_buffer_size - 1)
                message[length++] = b;
            continue;
        }
        if (b == 0xF7 && in_sysex)
        {
            message[length++] = b;
            in_sysex = false;
            // The payload starts at the flags, after six header bytes, and leaves out F7, hence 7
            // bytes less than the message.
            if (is_patch_chunk(message, length) && assembler.addChunk(message + 6, length - 7, patch))
                return nullptr;
            continue;
        }
        // F0 starts a SysEx message; any other status byte ends it without a result.
        in_sysex = b == 0xF0;
        length = 0;
        if (in_sysex)
            message[length++] = b;
    }
    // A stream whose last chunk lacks the final flag still decodes.
    const uint8_t last = metapatch_chunk_last;
    // This chunk has flags and no data, so it only triggers decoding of what is pending; with
    // nothing pending it returns false.
    if (assembler.addChunk(&last, 1, patch))
        return nullptr;
    return metapatch_invalid_patch_file_text;
}

const char* metapatch_read_bank_file(const uint8_t* bytes, size_t size, metapatch_t* bank)
{
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        metapatch_init_empty(&bank[i]);
    if (size < 200 || metapatch_bank_read(bank, bytes, size) == 0)
        return metapatch_invalid_bank_file_text;
    return nullptr;
}
