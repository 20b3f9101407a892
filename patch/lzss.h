// The LZSS stream format that patch files and bank images use, shared with
// the hardware synthesizer: a window of 256 bytes and matches of up to 16.
//
// Bits are read most significant first. A 1 bit and 8 bits are one literal
// byte; a 0 bit, 8 bits of (distance - 1) and 4 bits of (count - 1) copy
// `count` bytes from `distance` back, byte by byte, so overlapping copies
// repeat. The history starts as 256 zero bytes. The last byte is padded with
// zero bits and an incomplete trailing item yields nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// Encodes greedily (longest match of 2..16 bytes, the nearest on ties, else a
// literal). Writes at most out_capacity bytes and returns how many it wrote;
// a stream that would need more is cut there.
size_t metapatch_lzss_encode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity);

// Decodes until the input is consumed or out_capacity bytes are written, and
// returns how many bytes it wrote.
size_t metapatch_lzss_decode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity);
