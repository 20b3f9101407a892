#include "patch/bank.h"

#include "patch/edit.h"
#include "patch/lzss.h"
#include "patch/serial.h"

#include <cstring>

static_assert(metapatch_raw_bank_image_size == 195402);

namespace {

constexpr size_t compressed_bank_budget = metapatch_bank_size * 1026;
constexpr size_t min_decoded_patch = 2 + metapatch_serial_record_size; // tag, version, record

size_t read_compressed_entries(metapatch_t* bank, const uint8_t* image, size_t size)
{
    size_t budget = compressed_bank_budget;
    size_t position = 2;
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        if (size - position < 2)
            return i;
        const int16_t n = int16_t(uint16_t(image[position] | (image[position + 1] << 8)));
        if (n <= 0 || size_t(n) > budget || size - position - 2 < size_t(n))
            return i;
        uint8_t decoded[metapatch_compressed_capacity];
        const size_t got = metapatch_lzss_decode(image + position + 2, size_t(n), decoded, sizeof decoded);
        if (got < min_decoded_patch || !metapatch_serial_header_ok(decoded))
            return i;
        const uint8_t* cursor = decoded + 2;
        metapatch_deserialize(cursor, &bank[i]);
        budget -= size_t(n) + 2;
        position += size_t(n) + 2;
    }
    return metapatch_bank_size;
}

} // namespace

void metapatch_compress_patch(metapatch_compressed_t* out, const metapatch_t* patch)
{
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(patch, form);
    out->size = metapatch_lzss_encode(form, sizeof form, out->data, metapatch_compressed_capacity);
    out->read_position = 0;
}

size_t metapatch_bank_read(metapatch_t* bank, const uint8_t* image, size_t size)
{
    if (image == nullptr || size < 2 || image[1] > 1)
        return 0;
    if (image[0] == metapatch_bank_tag_raw)
    {
        // Never more than the 200 slots there are, however long the image.
        size_t count = (size - 2) / metapatch_serial_record_size;
        if (count > metapatch_bank_size)
            count = metapatch_bank_size;
        const uint8_t* cursor = image + 2;
        for (size_t i = 0; i < count; ++i)
            metapatch_deserialize(cursor, &bank[i]);
        return count;
    }
    if (image[0] == metapatch_bank_tag_compressed)
        return read_compressed_entries(bank, image, size);
    return 0;
}

size_t metapatch_write_bank(const metapatch_t* bank, uint8_t* out)
{
    out[0] = metapatch_bank_tag_compressed;
    out[1] = 1;
    size_t position = 2;
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        metapatch_compressed_t compressed;
        metapatch_compress_patch(&compressed, &bank[i]);
        out[position] = uint8_t(compressed.size & 0xFF);
        out[position + 1] = uint8_t(compressed.size >> 8);
        std::memcpy(out + position + 2, compressed.data, compressed.size);
        position += 2 + compressed.size;
    }
    return position;
}

void metapatch_init_empty(metapatch_t* patch)
{
    std::memset(patch, 0, sizeof *patch);
    std::strcpy(patch->name, "(empty)");
    metapatch_init_defaults(patch);

    uint8_t* osc = metapatch_slot_bytes(patch->body, metapatch_section_osc, 0);
    osc[0] = 27; // sine, following the played pitch, untransposed
    osc[1] = 1;
    osc[2] = 64;
    osc[3] = 64;
    uint8_t* mod = metapatch_slot_bytes(patch->body, metapatch_section_mod, 0);
    mod[0] = 1; // simple LFO
    mod[1] = 64;

    auto map = [patch](uint8_t m, uint8_t source, uint8_t module_id, uint8_t param, uint8_t amount) {
        uint8_t* bytes = metapatch_slot_bytes(patch->body, metapatch_section_mappings, m);
        bytes[metapatch_mapping_source] = source;
        bytes[metapatch_mapping_destination_module] = module_id;
        bytes[metapatch_mapping_destination_param] = param;
        bytes[metapatch_mapping_amount] = amount;
        return bytes;
    };
    map(0, metapatch_source_expression, 0, 0, 127); // expression drives the oscillators' level
    map(1, metapatch_source_ctrl1, 5, 0, 127);      // Control A morphs to the alternate matrix
    uint8_t* vibrato = map(2, metapatch_source_ctrl2, 0, 3, 64); // Control B brings in vibrato from the LFO
    vibrato[metapatch_mapping_sidechain] = metapatch_source_mod1;
    vibrato[metapatch_mapping_sidechain_amount] = 70;
}

bool metapatch_is_old_empty_form(const metapatch_t* p)
{
    auto kind = [p](uint8_t section, uint8_t slot) { return metapatch_slot_bytes(p->body, section, slot)[0]; };
    const uint8_t source1 = metapatch_slot_bytes(p->body, metapatch_section_mappings, 1)[0];
    return std::strncmp(p->name, "(empty)", metapatch_name_size) == 0 &&
           p->body[metapatch_general_color] == 0 && kind(metapatch_section_osc, 0) == 27 &&
           kind(metapatch_section_osc, 1) == 0 && kind(metapatch_section_fx, 0) == 0 &&
           (kind(metapatch_section_mod, 0) == 0 || kind(metapatch_section_mod, 0) == 1) &&
           kind(metapatch_section_mod, 1) == 0 && (source1 == 0 || source1 == 2 || source1 == 3) &&
           metapatch_slot_bytes(p->body, metapatch_section_mappings, 3)[0] == 0;
}

int metapatch_bank_load_factory(metapatch_t* bank)
{
    const size_t count = metapatch_bank_read(bank, metapatch_factory_bank_image, metapatch_factory_bank_image_size);
    for (size_t i = 0; i < count; ++i)
        if (metapatch_is_old_empty_form(&bank[i]))
            metapatch_init_empty(&bank[i]);
    return 0;
}
