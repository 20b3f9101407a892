// The patch record: one fixed-size sound, laid out byte for byte as the
// hardware synthesizer stores it. Every offset, count and code here is shared
// with stored files and must never be rearranged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t metapatch_body_size = 960;
constexpr size_t metapatch_name_size = 17; // 16 characters and a NUL
constexpr size_t metapatch_name_max_chars = 16;

struct metapatch_t
{
    uint8_t body[metapatch_body_size];
    uint8_t reserved;                 // always 0; no stored form carries it
    char name[metapatch_name_size];   // byte 16 is always 0 after a copy
};
static_assert(sizeof(metapatch_t) == 978);
static_assert(offsetof(metapatch_t, reserved) == 960);
static_assert(offsetof(metapatch_t, name) == 961);

// Sections of the body, in body order.
enum metapatch_section_index_t : uint8_t
{
    metapatch_section_general = 0,
    metapatch_section_osc = 1,
    metapatch_section_fx = 2,
    metapatch_section_mod = 3,
    metapatch_section_mappings = 4,
    metapatch_section_count = 5,
};

constexpr uint64_t metapatch_section_offsets[metapatch_section_count] = {0, 128, 188, 288, 608};
constexpr uint8_t metapatch_section_slot_counts[metapatch_section_count] = {8, 3, 5, 16, 32};
constexpr uint8_t metapatch_section_strides[metapatch_section_count] = {16, 20, 20, 20, 11};
constexpr uint8_t metapatch_max_slots = 32;

static_assert(metapatch_section_offsets[1] == metapatch_section_offsets[0] + 8 * 16);
static_assert(metapatch_section_offsets[2] == metapatch_section_offsets[1] + 3 * 20);
static_assert(metapatch_section_offsets[3] == metapatch_section_offsets[2] + 5 * 20);
static_assert(metapatch_section_offsets[4] == metapatch_section_offsets[3] + 16 * 20);
static_assert(metapatch_section_offsets[4] + 32 * 11 == metapatch_body_size);

// The eight blocks of the general section (block j is general kind j).
enum metapatch_general_block_t : uint8_t
{
    metapatch_block_general = 0,
    metapatch_block_velocity_envelope = 1,
    metapatch_block_mix_main = 2,
    metapatch_block_mix_aux = 3,
    metapatch_block_reverb = 4,
    metapatch_block_arp = 5,
    metapatch_block_macros = 6,
    metapatch_block_macros2 = 7,
};

// Bytes of general block 0 that other subsystems read directly.
enum metapatch_general_param_t : uint8_t
{
    metapatch_general_volume = 0,
    metapatch_general_color = 1,
    metapatch_general_semitone = 2,
    metapatch_general_fine = 3,
    metapatch_general_glide_time = 4,
    metapatch_general_glide_type = 5,
    metapatch_general_tuning = 6,
    metapatch_general_tuning_applies_to_all = 7,
};

// The 11-byte mapping record.
enum metapatch_mapping_byte_t : uint8_t
{
    metapatch_mapping_source = 0,
    metapatch_mapping_destination_module = 1,
    metapatch_mapping_destination_param = 2,
    metapatch_mapping_amount = 3,
    metapatch_mapping_min = 4,
    metapatch_mapping_max = 5,
    metapatch_mapping_curve = 6,
    metapatch_mapping_smoothing = 7,
    metapatch_mapping_scale = 8,
    metapatch_mapping_sidechain = 9,
    metapatch_mapping_sidechain_amount = 10,
    metapatch_mapping_size = 11,
};

// destination_param of a mapping whose destination no longer exists.
constexpr uint8_t metapatch_lost_destination = 127;

// Byte 0 of an oscillator, effect or modulator slot: its module kind.
constexpr uint8_t metapatch_kind_byte = 0;

struct metapatch_param_coords_t
{
    uint8_t section;
    uint8_t slot;
    uint8_t parameter;
};
static_assert(sizeof(metapatch_param_coords_t) == 3);

struct metapatch_module_coords_t
{
    uint8_t section;
    uint8_t slot;
};
static_assert(sizeof(metapatch_module_coords_t) == 2);

// Module ids name a slot as a mapping destination (0..63); change areas name
// a slot in a change mask (0..63). They agree except in the general section,
// whose blocks take ids in mapping-menu order (both matrices before the
// arpeggiator) but keep their own order as change areas.
constexpr uint8_t metapatch_module_id_count = 64;
constexpr uint8_t metapatch_change_area_count = 64;

namespace metapatch_detail {
constexpr uint8_t general_block_ids[8] = {0, 1, 2, 3, 4, 7, 5, 6};
constexpr uint8_t first_area_of_section[5] = {0, 8, 11, 16, 32};
constexpr uint8_t section_slots[5] = {8, 3, 5, 16, 32};

using slot_table = std::array<std::array<uint8_t, 32>, 5>;
using coords_table = std::array<metapatch_module_coords_t, 64>;

constexpr uint8_t area_of(uint8_t s, uint8_t slot) { return uint8_t(first_area_of_section[s] + slot); }
constexpr uint8_t id_of(uint8_t s, uint8_t slot) { return s == 0 ? general_block_ids[slot] : area_of(s, slot); }

template <bool ById> constexpr slot_table make_slot_table()
{
    slot_table t {};
    for (uint8_t s = 0; s < 5; ++s)
        for (uint8_t slot = 0; slot < section_slots[s]; ++slot)
            t[s][slot] = ById ? id_of(s, slot) : area_of(s, slot);
    return t;
}
template <bool ById> constexpr coords_table make_coords_table()
{
    coords_table t {};
    for (uint8_t s = 0; s < 5; ++s)
        for (uint8_t slot = 0; slot < section_slots[s]; ++slot)
            t[ById ? id_of(s, slot) : area_of(s, slot)] = {s, slot};
    return t;
}
} // namespace metapatch_detail

// (section, slot) -> module id; cells beyond a section's slots are 0.
inline constexpr metapatch_detail::slot_table metapatch_module_ids = metapatch_detail::make_slot_table<true>();
// module id -> (section, slot).
inline constexpr metapatch_detail::coords_table metapatch_module_coords_of_id = metapatch_detail::make_coords_table<true>();
// (section, slot) -> change area; cells beyond a section's slots are 0.
inline constexpr metapatch_detail::slot_table metapatch_change_areas = metapatch_detail::make_slot_table<false>();
// change area -> (section, slot).
inline constexpr metapatch_detail::coords_table metapatch_module_coords_of_area = metapatch_detail::make_coords_table<false>();

static_assert(metapatch_module_ids[0][5] == 7 && metapatch_module_ids[0][6] == 5 && metapatch_module_ids[0][7] == 6);
static_assert(metapatch_module_coords_of_id[5].section == 0 && metapatch_module_coords_of_id[5].slot == 6);
static_assert(metapatch_change_areas[3][15] == 31 && metapatch_change_areas[4][31] == 63);

// Value sources: what a mapping's source and sidechain bytes, and every
// parameter with the value-source role, refer to.
enum metapatch_type_value_source_t : uint8_t
{
    metapatch_source_none = 0,
    metapatch_source_expression = 1,
    metapatch_source_ctrl1 = 2,
    metapatch_source_ctrl2 = 3,
    metapatch_source_ctrl3 = 4,
    metapatch_source_ctrl4 = 5,
    metapatch_source_pitch = 6,
    metapatch_source_bend = 7,
    metapatch_source_hold_pedal = 8,
    metapatch_source_pitch_class = 9,
    metapatch_source_arp = 10,
    metapatch_source_velenv = 11,
    metapatch_source_mod1 = 12,   // modulator slot n is source 12 + n
    metapatch_source_mod16 = 27,
    metapatch_source_macro1 = 28, // macro k (0-based) is source 28 + k
    metapatch_source_macro14 = 41,
    metapatch_source_poly1 = 42,
    metapatch_source_poly2 = 43,
    metapatch_source_poly3 = 44,
    metapatch_source_constant = 45,
    metapatch_source_random = 46,
    metapatch_source_count = 47,
};

// Returns a pointer to the first byte of a slot within a body. The caller
// guarantees section < 5 and slot below the section's slot count.
inline uint8_t* metapatch_slot_bytes(uint8_t* body, uint8_t section, uint8_t slot)
{
    return body + metapatch_section_offsets[section] + size_t(slot) * metapatch_section_strides[section];
}
inline const uint8_t* metapatch_slot_bytes(const uint8_t* body, uint8_t section, uint8_t slot)
{
    return body + metapatch_section_offsets[section] + size_t(slot) * metapatch_section_strides[section];
}

inline bool metapatch_slot_in_range(uint8_t section, uint8_t slot)
{
    return section < metapatch_section_count && slot < metapatch_section_slot_counts[section];
}

// Copies a name up to its first NUL, at most 16 characters, and terminates it.
// Every copy of a patch name into another 17-byte field goes through here.
void metapatch_copy_name(char* dst17, const char* src);

// An 18-byte list label: the name (NUL-terminated) and the patch colour.
void metapatch_get_name(uint8_t* label18, const metapatch_t* patch);
