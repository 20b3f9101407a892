// Patch files (the compressed serial form cut into SysEx chunks, as the
// hardware synthesizer sends them, or a bare serial form) and bank files.
#pragma once

#include "patch/bank.h"

// SysEx chunk: F0, the maker's ID 00 5A 4C, type 70, 10, flags, up to 28
// escaped source bytes, F7.
constexpr uint8_t metapatch_sysex_id[3] = {0x00, 0x5A, 0x4C};
constexpr uint8_t metapatch_sysex_type = 0x70;
constexpr uint8_t metapatch_sysex_subtype = 0x10;
constexpr uint8_t metapatch_chunk_first = 0x01;
constexpr uint8_t metapatch_chunk_last = 0x02;
constexpr size_t metapatch_chunk_source_bytes = 28;
constexpr size_t metapatch_chunk_max_size = 7 + 2 * metapatch_chunk_source_bytes + 1; // 64
// Room for the chunks of the longest compressed patch (55 chunks).
constexpr size_t metapatch_sysex_capacity =
    (metapatch_compressed_capacity + metapatch_chunk_source_bytes - 1) / metapatch_chunk_source_bytes * metapatch_chunk_max_size;

// Escapes one source byte into 7-bit bytes; returns how many it wrote (1 or 2).
size_t metapatch_sysex_escape(uint8_t byte, uint8_t* out);

// Writes the chunks of a compressed patch into out (at least
// metapatch_sysex_capacity bytes); returns their total size.
size_t metapatch_write_sysex_chunks(const metapatch_compressed_t* patch, uint8_t* out);

// Reassembles a patch from the chunks of a SysEx stream.
class PatchSysexAssembler
{
public:
    // flagsAndData: the chunk's flags byte followed by its escaped bytes.
    // Returns true when this chunk completed a valid patch, now in `patch`.
    bool addChunk(const uint8_t* flagsAndData, size_t size, metapatch_t* patch);

private:
    uint8_t data[metapatch_compressed_capacity] {};
    uint64_t length = 0;
    bool overflowed = false; // a stream longer than any compressed patch cannot be valid
};

// Alert texts of the file readers.
extern const char* const metapatch_invalid_patch_file_text; // "The file is not a valid patch file."
extern const char* const metapatch_invalid_bank_file_text;  // "This file is not a valid bank file."

// Reads the bytes of a patch file: a bare serial form, else a SysEx stream
// whose first complete patch is taken. Returns null and fills `patch` on
// success, else the alert text (and `patch` holds nothing of use).
const char* metapatch_read_patch_file(const uint8_t* bytes, size_t size, metapatch_t* patch);

// Reads the bytes of a bank file into a 200-patch buffer whose slots the file
// does not fill hold the empty patch. Returns null on success, else the alert
// text; the caller keeps its bank unchanged on failure.
const char* metapatch_read_bank_file(const uint8_t* bytes, size_t size, metapatch_t* bank200);
