/*
 * Converts patches between the in-memory record and the serial form, slot by slot. Both directions
 * ask the catalogue for the slot's module kind and then treat each byte by its parameter type:
 * choice indices are translated to or from serial codes, other values pass through. Reading works
 * in place on the copied body, so a slot's kind must be decoded before its other parameters can be
 * looked up.
 */
#include "patch/serial.h"

#include "patch/catalogue.h"

#include <cstring>

namespace {

void write_slot(const uint8_t* body, uint8_t section, uint8_t slot, uint8_t* out)
{
    const uint8_t stride = metapatch_section_strides[section];
    // Bytes behind the kind's last parameter keep this mark, as does the whole slot when it has no
    // known kind.
    std::memset(out, metapatch_serial_absent, stride);
    const metapatch_module_t* kind = metapatch_module_of_slot(body, section, slot);
    if (kind == nullptr)
        return;
    const uint8_t* bytes = metapatch_slot_bytes(body, section, slot);
    for (uint64_t k = 0; k < kind->param_count; ++k)
    {
        const metapatch_type_t* type = kind->params[k].type;
        if (type->kind == metapatch_type_kind_choices)
            out[k] = bytes[k] < type->choice_count ? type->choices[bytes[k]].serial_code : metapatch_serial_absent;
        else
            out[k] = bytes[k];
    }
}

// A code that names no choice (or no kind) reads as the parameter's default at
// once: it is written back as absent, which reads as the default, so anything
// else would make a patch change on its first save and reload.
uint8_t read_choice(const metapatch_param_t& p, uint8_t code)
{
    if (code >= metapatch_serial_absent)
        return uint8_t(p.default_value);
    if (p.type->kind != metapatch_type_kind_choices)
        return code;
    const uint8_t choice = metapatch_decode_choice(p.type, code);
    return choice == metapatch_no_choice ? uint8_t(p.default_value) : choice;
}

void read_slot(uint8_t* body, uint8_t section, uint8_t slot)
{
    const metapatch_section_t& sec = metapatch_sections[section];
    uint8_t* bytes = metapatch_slot_bytes(body, section, slot);
    uint64_t first = 0;
    if (sec.typed)
    {
        // The lookup below needs the decoded kind, not its serial code. The kind is still unknown
        // here, so module 0 supplies the description of byte 0.
        bytes[0] = read_choice(sec.modules[0].params[0], bytes[0]);
        first = 1;
    }
    const metapatch_module_t* kind = metapatch_module_of_slot(body, section, slot);
    const uint64_t count = kind != nullptr ? kind->param_count : first;
    for (uint64_t k = first; k < count; ++k)
        bytes[k] = read_choice(kind->params[k], bytes[k]);
    // Unused bytes become 0 in memory, not 80. Without a known kind, that is everything after the
    // kind byte, or the whole slot in an untyped section.
    std::memset(bytes + count, 0, sec.stride - count);
}

} // namespace

void metapatch_serialize(const metapatch_t* patch, uint8_t* out)
{
    // The form has 1024 bytes but name and body end at byte 979; the rest stays 80.
    std::memset(out, metapatch_serial_absent, metapatch_serial_size);
    out[0] = metapatch_serial_tag;
    out[1] = metapatch_serial_version;
    // Zeroing first keeps the bytes behind a short name's NUL from staying 80.
    std::memset(out + 2, 0, metapatch_name_size);
    metapatch_copy_name(reinterpret_cast<char*>(out + 2), patch->name);
    uint8_t* body = out + 2 + metapatch_name_size;
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
        for (uint8_t slot = 0; slot < metapatch_section_slot_counts[s]; ++slot)
            write_slot(patch->body, s, slot,
                       body + metapatch_section_offsets[s] + size_t(slot) * metapatch_section_strides[s]);
}

size_t metapatch_deserialize(const uint8_t*& cursor, metapatch_t* patch)
{
    char name[metapatch_name_size];
    std::memcpy(name, cursor, metapatch_name_size);
    name[metapatch_name_size - 1] = '\0';
    std::memset(patch->name, 0, metapatch_name_size);
    metapatch_copy_name(patch->name, name);
    std::memcpy(patch->body, cursor + metapatch_name_size, metapatch_body_size);
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
        for (uint8_t slot = 0; slot < metapatch_section_slot_counts[s]; ++slot)
            read_slot(patch->body, s, slot);
    cursor += metapatch_serial_record_size;
    return metapatch_serial_record_size;
}
