// The serial form: the one byte layout in which a patch leaves the program
// (compressed patches, bank images, patch files, saved state, clipboard).
// Kinds and choices are stored as their serial codes; 0x80 marks a byte
// without a value, which reads back as the parameter's default.
#pragma once

#include "patch/metapatch.h"

constexpr size_t metapatch_serial_size = 1024;
constexpr uint8_t metapatch_serial_tag = 'P';
constexpr uint8_t metapatch_serial_version = 1;
constexpr size_t metapatch_serial_record_size = metapatch_name_size + metapatch_body_size; // 977
constexpr uint8_t metapatch_serial_absent = 0x80;

// Writes the whole 1024-byte form.
void metapatch_serialize(const metapatch_t* patch, uint8_t* out1024);

// Reads a name and a body from a cursor at byte 2 of a form (the caller has
// checked the tag and version), advances the cursor by 977 and returns 977.
// The caller guarantees 977 readable bytes. The reserved byte is not written.
size_t metapatch_deserialize(const uint8_t*& cursor, metapatch_t* patch);

// True when a form starts with 'P' and a version this program reads (0 or 1).
inline bool metapatch_serial_header_ok(const uint8_t* form)
{
    return form[0] == metapatch_serial_tag && form[1] <= metapatch_serial_version;
}
