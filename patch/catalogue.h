// The module catalogue: constant tables that describe every section, module
// kind, parameter, value type and choice a patch can hold. Generic code
// (initialising, editing, clamping, stored forms, host parameters, editor
// panels and menus) is driven entirely by these tables. Read-only; every
// lookup is an index into an array.
#pragma once

#include "patch/metapatch.h"

#include <cstddef>
#include <cstdint>

struct metapatch_type_t;
struct metapatch_module_t;

// Describe record filled by a value type's describe function.
struct metapatch_value_description_t
{
    char name[64];
    char detail[64];
    uint8_t useDefault;
    uint8_t visible;
};

// Writes the display text of a value into out (NUL-terminated); returns
// non-zero when it wrote one.
using metapatch_formatter_fn = int (*)(char* out, size_t size, uint8_t value,
                                       metapatch_param_coords_t coords, const metapatch_t* patch);
using metapatch_describe_fn = void (*)(metapatch_value_description_t* description, uint8_t value,
                                       const metapatch_type_t* type, const metapatch_t* patch);
// Processing cost of a slot from its bytes (byte 0 on), in percent of a voice.
using metapatch_cost_fn = float (*)(const uint8_t* slot, const metapatch_module_t* kind);

enum metapatch_type_kind_t : uint8_t
{
    metapatch_type_kind_continuous = 0,
    metapatch_type_kind_range = 1,
    metapatch_type_kind_choices = 2,
};

enum metapatch_type_role_t : uint8_t
{
    metapatch_role_none = 0,
    metapatch_role_module_kind = 1,    // osc_type, fx_type, mod_type
    metapatch_role_switch = 2,         // module_list, boolean
    metapatch_role_param = 3,          // param, bus
    metapatch_role_color = 4,
    metapatch_role_bus_with_both = 5,
    metapatch_role_trigger_source = 10,
    metapatch_role_value_source = 11,  // renumbered by module moves and swaps
    metapatch_role_pitch_source = 12,
    metapatch_role_gate_source = 13,
    metapatch_role_wet_amount = 19,    // booster_amount, fx_dry_wet
    metapatch_role_macro = 20,
};

constexpr uint8_t metapatch_no_group = 255;
constexpr uint8_t metapatch_no_choice = 128; // decode result for an unknown serial code

enum metapatch_source_kind_t : uint8_t
{
    metapatch_source_kind_none = 0,
    metapatch_source_kind_param = 1,   // reads a parameter byte
    metapatch_source_kind_output = 16, // reads the output of a module
};

struct metapatch_choice_group_t
{
    const char* id;
    const char* name;
    const char* short_name;
    const char* description;
    uint8_t members[128];
    uint64_t member_count;
};

struct metapatch_choice_t
{
    const char* id;
    const char* name;
    const char* short_name;
    const char* description;
    uint8_t group;            // metapatch_no_group when in no group
    uint8_t none_flag;        // set only on `none` of the three module-kind types
    uint8_t separator_flag;   // a menu separator comes before this choice
    uint8_t index;            // the choice's own index
    uint8_t source_section;   // value sources: what the source reads
    uint8_t source_slot;
    uint8_t source_param;
    uint8_t source_kind;      // metapatch_source_kind_t
    uint8_t serial_code;      // code in stored forms
};

struct metapatch_type_t
{
    const char* id;
    metapatch_formatter_fn formatter;
    const metapatch_choice_group_t* groups;
    uint64_t group_count;
    metapatch_describe_fn describe;
    uint8_t continuous;
    uint8_t bipolar;
    uint8_t min;
    uint8_t max;
    uint8_t role;             // metapatch_type_role_t
    uint8_t kind;             // metapatch_type_kind_t
    const metapatch_choice_t* choices;
    uint64_t choice_count;
    const uint8_t* decode;    // [128] serial code -> choice index, metapatch_no_choice if none
    int32_t default_value;
};

struct metapatch_param_t
{
    const char* id;
    const char* name;
    const char* short_name;
    const char* description;
    uint8_t flag;             // may take random values (see the catalogue tables)
    uint8_t layout_position;  // display cell: column = pos & 3, row = pos >> 2
    uint8_t kind;             // type number of the owning kind (block for general)
    uint8_t index;            // byte within the slot
    const metapatch_type_t* type;
    int32_t default_value;
};

struct metapatch_output_t
{
    const char* id;
    const char* name;
    const char* short_name;
    const char* description;
    const metapatch_type_t* type;
};

struct metapatch_param_group_t
{
    const char* caption;
    uint8_t first;
    uint8_t count;
};

constexpr uint8_t metapatch_layout_empty = 32;
constexpr uint8_t metapatch_output_base = 32; // modulatable entry 32 + k = output k

struct metapatch_module_t
{
    const char* id;
    const char* name;
    const char* short_name;
    const char* description;
    const metapatch_param_group_t* param_groups;
    uint64_t param_group_count;
    float cost;
    metapatch_cost_fn cost_function;
    const uint8_t* layout;    // [32] parameter shown at each display position
    uint8_t section;
    uint8_t type;
    uint8_t reserved;         // first-parameter-only panel flag; 0 for every kind
    uint8_t serial_code;      // 255 for the general blocks and the mapping kind
    const metapatch_param_t* params;
    uint64_t param_count;
    const uint8_t* modulatable;
    uint64_t modulatable_count;
    const metapatch_output_t* outputs;
    uint64_t output_count;
};

struct metapatch_section_t
{
    const char* id;
    const char* name;
    const metapatch_module_t* modules;
    uint8_t kind_count;
    uint8_t slot_count;
    uint8_t stride;
    uint8_t typed;
    uint8_t movable;
};

// A module slot's own name ("OSC1", "SFX3", "Mapping 5" ...).
struct metapatch_module_slot_t
{
    const char* id;
    const char* name;
    const char* shortName;
};

extern const metapatch_section_t metapatch_sections[metapatch_section_count];

// Module slot descriptors, by module id (they are the choices of `module_list`).
extern const metapatch_module_slot_t metapatch_module_slots[metapatch_module_id_count];

// Value types by table position, one enumerator per type id:
// metapatch_types[metapatch_type_index_filter_cutoff] is the type "filter_cutoff".
enum metapatch_type_index_t : uint8_t
{
#define METAPATCH_TYPE(name) metapatch_type_index_##name,
#include "patch/catalogue_types.def"
#undef METAPATCH_TYPE
    metapatch_type_index_count
};

// Value types and their count; individual types are reachable by id.
extern const metapatch_type_t metapatch_types[];
extern const size_t metapatch_type_count;

const metapatch_type_t* metapatch_find_type(const char* id);

// Named value types that code refers to directly.
extern const metapatch_type_t& metapatch_type_value_source;
extern const metapatch_type_t& metapatch_type_module_list;
extern const metapatch_type_t& metapatch_type_osc_type;
extern const metapatch_type_t& metapatch_type_fx_type;
extern const metapatch_type_t& metapatch_type_mod_type;

// ---- lookups ------------------------------------------------------------

// The kind number of a slot: byte 0 in a typed section, the block in
// "general", 0 in "mappings". May name no usable kind in a typed section.
// Inline, as the voice's mapping stage looks a mapping's destination up
// again whenever the mapping's bytes change.
inline uint8_t metapatch_kind_number(const uint8_t* body, uint8_t section, uint8_t slot)
{
    const metapatch_section_t& s = metapatch_sections[section];
    if (s.typed)
        return metapatch_slot_bytes(body, section, slot)[metapatch_kind_byte];
    return s.kind_count > 1 ? slot : 0;
}

// The kind descriptor for a kind number of a section, or null.
inline const metapatch_module_t* metapatch_module_of_kind(uint8_t section, uint8_t kind)
{
    if (section >= metapatch_section_count || kind >= metapatch_sections[section].kind_count)
        return nullptr;
    return &metapatch_sections[section].modules[kind];
}

// The kind descriptor of a slot, or null when the coordinates are out of
// range or the slot's kind byte names no kind of its section.
inline const metapatch_module_t* metapatch_module_of_slot(const uint8_t* body, uint8_t section, uint8_t slot)
{
    if (!metapatch_slot_in_range(section, slot))
        return nullptr;
    return metapatch_module_of_kind(section, metapatch_kind_number(body, section, slot));
}

// The descriptor of a parameter, or null when it does not exist.
const metapatch_param_t* metapatch_param_of(const uint8_t* body, metapatch_param_coords_t coords);

// Position of an entry (parameter index, or 32 + output) in a kind's
// modulatable list, or -1.
int metapatch_modulatable_position(const metapatch_module_t* kind, uint8_t entry);

// Serial code <-> choice index of a choice type; metapatch_no_choice when unknown.
uint8_t metapatch_decode_choice(const metapatch_type_t* type, uint8_t code);
