// Compressed patches, bank images and the factory bank.
#pragma once

#include "patch/metapatch.h"

constexpr size_t metapatch_bank_size = 200;
constexpr size_t metapatch_compressed_capacity = 1540; // the most the encoder may write for one patch

// Bank image tags: raw records, or one compressed stream per patch.
constexpr uint8_t metapatch_bank_tag_raw = 'B';
constexpr uint8_t metapatch_bank_tag_compressed = 'b';
constexpr size_t metapatch_raw_bank_image_size = 2 + metapatch_bank_size * 977; // 195,402
// Longest compressed bank image: the tag, the version and 200 length-prefixed entries.
constexpr size_t metapatch_bank_image_capacity = 2 + metapatch_bank_size * (2 + metapatch_compressed_capacity);

struct metapatch_compressed_t
{
    uint8_t data[metapatch_compressed_capacity];
    uint64_t size;
    uint64_t read_position;
};

// Serialises and compresses a patch.
void metapatch_compress_patch(metapatch_compressed_t* out, const metapatch_t* patch);

// Reads a 'B' or 'b' bank image into up to 200 patches; returns how many were
// read. Slots at and beyond the count are not written.
size_t metapatch_bank_read(metapatch_t* bank200, const uint8_t* image, size_t size);

// Writes the compressed 'b' image of a whole bank into out (at least
// metapatch_bank_image_capacity bytes); returns its size.
size_t metapatch_write_bank(const metapatch_t* bank200, uint8_t* out);

// The empty patch: what a new or cleared bank slot holds.
void metapatch_init_empty(metapatch_t* patch);

// True for the empty form that older factory images carried, which loading
// the factory bank renews.
bool metapatch_is_old_empty_form(const metapatch_t* patch);

// Fills a bank with the factory bank; returns 0.
int metapatch_bank_load_factory(metapatch_t* bank200);

// The factory bank image built into the program (a raw 'B' image).
extern const uint8_t metapatch_factory_bank_image[];
extern const size_t metapatch_factory_bank_image_size;
