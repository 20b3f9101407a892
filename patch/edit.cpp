/*
 * Applies edits to a patch body in place and records in the change mask which areas they touched.
 * Single values go through metapatch_set_param, which clamps, writes and then repairs what depends
 * on the byte. Moves and swaps shuffle the slot bytes first and then call renumber once with a
 * table of new positions. Mappings name a destination by module id and by position in that
 * module's modulatable list, so kind changes and moves both have to revisit them. Marks
 * accumulate, so a mask must start out filled with metapatch_mask_unchanged.
 */
#include "patch/edit.h"

#include "patch/catalogue.h"

#include <cstring>

namespace {

// A mask byte holds one parameter number until a different one arrives: 5 then 5 stays 5, 5 then 7
// becomes metapatch_mask_whole. Whole lies above the parameter numbers, so a later parameter
// cannot narrow it again.
void mark_param(uint8_t* mask, uint8_t area, uint8_t parameter)
{
    if (mask[area] == metapatch_mask_unchanged)
        mask[area] = parameter;
    else if (mask[area] != parameter)
        mask[area] = metapatch_mask_whole;
}

void mark_whole(uint8_t* mask, uint8_t area)
{
    mask[area] = metapatch_mask_whole;
}

uint8_t* mapping_bytes(metapatch_t* patch, uint8_t slot)
{
    return metapatch_slot_bytes(patch->body, metapatch_section_mappings, slot);
}

uint8_t mapping_area(uint8_t slot)
{
    return metapatch_change_areas[metapatch_section_mappings][slot];
}

// The cap at 127 comes first and applies whatever the type's kind. With 5 choices a value of 9
// becomes 4; a range of 10 to 20 turns 3 into 10 and 200 into 20.
uint8_t clamp_to_type(const metapatch_type_t* type, uint8_t v)
{
    if (v > 127)
        v = 127;
    switch (type->kind)
    {
    case metapatch_type_kind_choices:
        // With no choices there is no last index to clamp to, so only the cap at 127 applies.
        if (type->choice_count > 0 && v > type->choice_count - 1)
            v = uint8_t(type->choice_count - 1);
        break;
    case metapatch_type_kind_range:
        if (v < type->min)
            v = type->min;
        if (v > type->max)
            v = type->max;
        break;
    default:
        break;
    }
    return v;
}

// The new position of a mapping's destination parameter after the
// destination slot's kind changed from old_kind (null: no usable kind) to
// new_kind; metapatch_lost_destination when the destination is gone.
uint8_t repaired_destination(const metapatch_module_t* old_kind, const metapatch_module_t* new_kind, uint8_t t)
{
    const bool in_new = t < new_kind->modulatable_count;
    // Without a usable old entry there is no meaning to carry over, so the position number itself
    // is kept if the new list is long enough.
    if (old_kind == nullptr || t >= old_kind->modulatable_count)
        return in_new ? t : metapatch_lost_destination;

    const uint8_t entry = old_kind->modulatable[t];
    // An output is followed by its entry, not by its place: if it was at position 4 and the new
    // kind lists the same entry at 7, the mapping moves to 7.
    if (entry >= metapatch_output_base)
    {
        if (uint64_t(entry - metapatch_output_base) >= new_kind->output_count)
            return metapatch_lost_destination;
        const int pos = metapatch_modulatable_position(new_kind, entry);
        return pos >= 0 ? uint8_t(pos) : metapatch_lost_destination;
    }
    // A parameter is followed by place instead: the position stays if the new kind also has a
    // parameter there, even a different one. An output at that place counts as lost.
    if (in_new && new_kind->modulatable[t] < metapatch_output_base && new_kind->modulatable[t] < new_kind->param_count)
        return t;
    return metapatch_lost_destination;
}

// A module kind change in a typed slot: keep the parameters whose value type
// matches at the same index, reset the others, then repair the mappings that
// point at the slot.
void change_kind(metapatch_t* patch, uint8_t section, uint8_t slot, const metapatch_module_t* old_kind,
                 uint8_t* mask)
{
    uint8_t* bytes = metapatch_slot_bytes(patch->body, section, slot);
    // The caller has already overwritten the kind byte, so this reads the new kind; the old one
    // can only come from the argument.
    const metapatch_module_t* new_kind = metapatch_module_of_kind(section, bytes[metapatch_kind_byte]);
    const uint64_t old_count = old_kind != nullptr ? old_kind->param_count : 0;
    // Starts at 1 because entry 0 is the kind itself. Types are compared by pointer, so a value
    // survives only where both kinds share the same type object at that index.
    for (uint64_t i = 1; i < new_kind->param_count; ++i)
        if (i >= old_count || old_kind->params[i].type != new_kind->params[i].type)
            bytes[i] = uint8_t(new_kind->params[i].default_value);
    mark_whole(mask, metapatch_change_areas[section][slot]);

    const uint8_t id = metapatch_module_ids[section][slot];
    for (uint8_t m = 0; m < metapatch_section_slot_counts[metapatch_section_mappings]; ++m)
    {
        uint8_t* map = mapping_bytes(patch, m);
        // A mapping with source 0 is free, so its leftover destination is not repaired.
        if (map[metapatch_mapping_source] == 0 || map[metapatch_mapping_destination_module] != id)
            continue;
        // Marked whole even when the position survives, since the same position can now mean
        // another parameter.
        mark_whole(mask, mapping_area(m));
        map[metapatch_mapping_destination_param] =
            repaired_destination(old_kind, new_kind, map[metapatch_mapping_destination_param]);
    }
}

// After the destination of a mapping changed, keep it pointing at something
// the destination kind can take.
void recheck_destination(metapatch_t* patch, uint8_t m)
{
    uint8_t* map = mapping_bytes(patch, m);
    const uint8_t id = map[metapatch_mapping_destination_module];
    const metapatch_module_t* kind = nullptr;
    // The id is checked before it indexes the table; one out of range is treated like a slot
    // without a usable kind.
    if (id < metapatch_module_id_count)
    {
        const metapatch_module_coords_t c = metapatch_module_coords_of_id[id];
        kind = metapatch_module_of_slot(patch->body, c.section, c.slot);
    }
    if (kind == nullptr)
    {
        map[metapatch_mapping_destination_module] = 0;
        map[metapatch_mapping_destination_param] = 0;
        return;
    }
    // With 6 modulatable entries a position of 9 becomes 5; a kind with none gives 0.
    const uint8_t last = kind->modulatable_count > 0 ? uint8_t(kind->modulatable_count - 1) : 0;
    if (map[metapatch_mapping_destination_param] > last)
        map[metapatch_mapping_destination_param] = last;
}

// Renumbers every reference to the slots of a section after its slots were
// permuted: new_slot_of[old slot] = new slot. Each reference is mapped once,
// from its value before the move.
void renumber(metapatch_t* patch, uint8_t section, const uint8_t* new_slot_of, uint8_t* mask)
{
    const uint8_t mapping_count = metapatch_section_slot_counts[metapatch_section_mappings];
    for (uint8_t m = 0; m < mapping_count; ++m)
    {
        uint8_t* map = mapping_bytes(patch, m);
        const uint8_t id = map[metapatch_mapping_destination_module];
        // Free mappings are not skipped here: a destination is renumbered whatever the source is.
        if (id >= metapatch_module_id_count || metapatch_module_coords_of_id[id].section != section)
            continue;
        // Goes from id to old slot, through the table to the new slot, and back to an id. With
        // new_slot_of[2] = 5, the id of slot 2 becomes the id of slot 5.
        const uint8_t moved = metapatch_module_ids[section][new_slot_of[metapatch_module_coords_of_id[id].slot]];
        if (moved != id)
        {
            map[metapatch_mapping_destination_module] = moved;
            mark_whole(mask, mapping_area(m));
        }
    }

    if (section != metapatch_section_mod)
        return;

    // The sixteen modulator sources are consecutive values: with new_slot_of[0] = 3, mod1 becomes
    // mod1 + 3. Values outside that span pass through.
    auto renumber_source = [new_slot_of](uint8_t v) -> uint8_t {
        if (v >= metapatch_source_mod1 && v <= metapatch_source_mod16)
            return uint8_t(metapatch_source_mod1 + new_slot_of[v - metapatch_source_mod1]);
        return v;
    };

    for (uint8_t s = 0; s < metapatch_section_slot_counts[metapatch_section_mod]; ++s)
    {
        // The slot bytes have already been moved, so s is a new position and the marks below land
        // where the module now sits.
        const metapatch_module_t* kind = metapatch_module_of_slot(patch->body, metapatch_section_mod, s);
        if (kind == nullptr)
            continue;
        uint8_t* bytes = metapatch_slot_bytes(patch->body, metapatch_section_mod, s);
        for (uint8_t i = 1; i < kind->param_count; ++i)
        {
            // A modulator's own parameters can name a source too; the role of their type tells
            // which ones do.
            if (kind->params[i].type->role != metapatch_role_value_source)
                continue;
            const uint8_t v = renumber_source(bytes[i]);
            if (v != bytes[i])
            {
                bytes[i] = v;
                // A slot that took part in the move is already whole and stays so; one that stayed
                // put reports just this parameter, or whole if several changed.
                mark_param(mask, metapatch_change_areas[metapatch_section_mod][s], i);
            }
        }
    }
    for (uint8_t m = 0; m < mapping_count; ++m)
    {
        uint8_t* map = mapping_bytes(patch, m);
        const uint8_t source = renumber_source(map[metapatch_mapping_source]);
        const uint8_t sidechain = renumber_source(map[metapatch_mapping_sidechain]);
        if (source != map[metapatch_mapping_source] || sidechain != map[metapatch_mapping_sidechain])
        {
            map[metapatch_mapping_source] = source;
            map[metapatch_mapping_sidechain] = sidechain;
            mark_whole(mask, mapping_area(m));
        }
    }
}

// The section is checked before it indexes the tables. Refusing a equal to b keeps the copies in
// the callers from overlapping and a move to the same place from marking anything.
bool movable_pair(uint8_t section, uint8_t a, uint8_t b)
{
    return a != b && section < metapatch_section_count && metapatch_sections[section].movable &&
           a < metapatch_section_slot_counts[section] && b < metapatch_section_slot_counts[section];
}

void identity_permutation(uint8_t* perm)
{
    for (uint8_t i = 0; i < metapatch_max_slots; ++i)
        perm[i] = i;
}

// Takes the module out of slot a, shifts those up to b one step towards a, and puts it into b. For
// a = 1 and b = 3, slot 2 goes to 1, 3 to 2 and the saved 1 to 3, so the table begins {0, 3, 1,
// 2}.
void move_module(metapatch_t* patch, uint8_t section, uint8_t a, uint8_t b, uint8_t* mask)
{
    if (!movable_pair(section, a, b))
        return;
    const uint8_t stride = metapatch_section_strides[section];
    // The first shift overwrites slot a, so it is saved beforehand. The stride of a movable
    // section must fit these 32 bytes.
    uint8_t saved[32];
    std::memcpy(saved, metapatch_slot_bytes(patch->body, section, a), stride);

    uint8_t new_slot_of[metapatch_max_slots];
    identity_permutation(new_slot_of);
    new_slot_of[a] = b;

    const int dir = b > a ? 1 : -1;
    // Walking from a towards b reads each slot before the next step overwrites it.
    for (int x = a; x != b; x += dir)
    {
        std::memcpy(metapatch_slot_bytes(patch->body, section, uint8_t(x)),
                    metapatch_slot_bytes(patch->body, section, uint8_t(x + dir)), stride);
        new_slot_of[x + dir] = uint8_t(x);
        mark_whole(mask, metapatch_change_areas[section][x]);
    }
    std::memcpy(metapatch_slot_bytes(patch->body, section, b), saved, stride);
    mark_whole(mask, metapatch_change_areas[section][b]);

    // Comes after the copies because renumber reads the modulators at their new places.
    renumber(patch, section, new_slot_of, mask);
}

// Only the two slots trade places; those in between stay where they are, unlike in move_module.
void swap_modules(metapatch_t* patch, uint8_t section, uint8_t a, uint8_t b, uint8_t* mask)
{
    if (!movable_pair(section, a, b))
        return;
    const uint8_t stride = metapatch_section_strides[section];
    uint8_t saved[32];
    uint8_t* pa = metapatch_slot_bytes(patch->body, section, a);
    uint8_t* pb = metapatch_slot_bytes(patch->body, section, b);
    std::memcpy(saved, pa, stride);
    std::memcpy(pa, pb, stride);
    std::memcpy(pb, saved, stride);
    mark_whole(mask, metapatch_change_areas[section][a]);
    mark_whole(mask, metapatch_change_areas[section][b]);

    uint8_t new_slot_of[metapatch_max_slots];
    identity_permutation(new_slot_of);
    new_slot_of[a] = b;
    new_slot_of[b] = a;
    renumber(patch, section, new_slot_of, mask);
}

} // namespace

bool metapatch_set_param(metapatch_t* patch, metapatch_param_coords_t c, uint8_t value, uint8_t* mask)
{
    if (!metapatch_slot_in_range(c.section, c.slot))
        return false;
    const metapatch_section_t& section = metapatch_sections[c.section];
    // Looked up before the write, so on a kind change this is the old kind that change_kind needs.
    const metapatch_module_t* kind = metapatch_module_of_slot(patch->body, c.section, c.slot);
    const bool kind_change = section.typed && c.parameter == metapatch_kind_byte;

    // A kind byte that names no kind still takes a new kind, so such a slot
    // can always be replaced; its old kind counts as one without parameters.
    const metapatch_param_t* param = nullptr;
    if (kind_change)
        param = &section.modules[0].params[0];
    else if (kind != nullptr && c.parameter < kind->param_count)
        param = &kind->params[c.parameter];
    if (param == nullptr)
        return false;

    uint8_t* bytes = metapatch_slot_bytes(patch->body, c.section, c.slot);
    const uint8_t v = clamp_to_type(param->type, value);
    // Compared after clamping: 200 changes nothing if the byte already holds the 127 it is clamped
    // to. Setting the current kind again therefore keeps the slot's parameters and marks nothing.
    if (v == bytes[c.parameter])
        return false;
    bytes[c.parameter] = v;

    if (kind_change)
    {
        change_kind(patch, c.section, c.slot, kind, mask);
    }
    else if (c.section == metapatch_section_mappings && c.parameter <= metapatch_mapping_destination_param)
    {
        // A new destination module can also alter the stored position, so these bytes mark the
        // mapping whole instead of naming one parameter.
        mark_whole(mask, metapatch_change_areas[c.section][c.slot]);
        // A new module inherits the old position, clamped to what that module offers; a new source
        // leaves the destination alone.
        if (c.parameter != metapatch_mapping_source)
            recheck_destination(patch, c.slot);
    }
    else
    {
        mark_param(mask, metapatch_change_areas[c.section][c.slot], c.parameter);
    }
    return true;
}

void metapatch_apply_edit(metapatch_t* patch, const metapatch_edit_t& edit, uint8_t* mask)
{
    switch (edit.kind)
    {
    case metapatch_edit_replace_body:
        if (edit.body == nullptr)
            return;
        // memmove allows the new body to overlap the old one. Its bytes are taken as they are,
        // without clamping or mapping repair.
        std::memmove(patch->body, edit.body, metapatch_body_size);
        std::memset(mask, metapatch_mask_whole, metapatch_change_mask_size);
        return;
    case metapatch_edit_set_param:
        metapatch_set_param(patch, {edit.section, edit.slot, edit.parameter}, edit.value, mask);
        return;
    case metapatch_edit_reset_param:
    {
        if (!metapatch_slot_in_range(edit.section, edit.slot))
            return;
        // Resetting the kind means emptying the slot, whatever default its parameter entry
        // carries, and goes through the full kind change.
        if (metapatch_sections[edit.section].typed && edit.parameter == metapatch_kind_byte)
        {
            metapatch_set_param(patch, {edit.section, edit.slot, edit.parameter}, 0, mask);
            return;
        }
        const metapatch_param_t* p = metapatch_param_of(patch->body, {edit.section, edit.slot, edit.parameter});
        // Sent through metapatch_set_param so a default gets the same clamping, marks and mapping
        // checks as a set value.
        if (p != nullptr)
            metapatch_set_param(patch, {edit.section, edit.slot, edit.parameter}, uint8_t(p->default_value), mask);
        return;
    }
    case metapatch_edit_move_module:
        move_module(patch, edit.section, edit.slot, edit.parameter, mask);
        return;
    case metapatch_edit_swap_modules:
        swap_modules(patch, edit.section, edit.slot, edit.parameter, mask);
        return;
    default:
        return;
    }
}

int metapatch_init_defaults(metapatch_t* patch)
{
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
    {
        const metapatch_section_t& section = metapatch_sections[s];
        for (uint8_t slot = 0; slot < section.slot_count; ++slot)
        {
            uint8_t* bytes = metapatch_slot_bytes(patch->body, s, slot);
            if (section.typed)
            {
                // Other bytes are left alone: a slot is only read through its kind.
                bytes[metapatch_kind_byte] = 0;
                continue;
            }
            const metapatch_module_t* kind = metapatch_module_of_slot(patch->body, s, slot);
            // Starts at 0, unlike in change_kind, because an untyped slot has no kind byte in
            // front.
            for (uint64_t i = 0; i < kind->param_count; ++i)
                bytes[i] = uint8_t(kind->params[i].default_value);
        }
    }
    return 0;
}

bool metapatch_add_mapping(const metapatch_t* searched, uint8_t source, metapatch_param_coords_t destination,
                           uint8_t amount, metapatch_t* target, uint8_t sidechain, uint8_t sidechainAmount)
{
    const uint8_t mapping_count = metapatch_section_slot_counts[metapatch_section_mappings];
    uint8_t free_slot = 0;
    while (free_slot < mapping_count &&
           metapatch_slot_bytes(searched->body, metapatch_section_mappings, free_slot)[metapatch_mapping_source] != 0)
        ++free_slot;
    // Checked before the destination, so a full patch returns false even for a destination that
    // cannot be modulated.
    if (free_slot == mapping_count)
        return false;

    const metapatch_module_t* kind = metapatch_module_of_slot(searched->body, destination.section, destination.slot);
    // A mapping stores the place in the modulatable list, not the parameter number: parameter 7
    // listed third is stored as 2.
    const int position = metapatch_modulatable_position(kind, destination.parameter);
    if (position < 0)
        return true;

    // The array index is the parameter number used below. Without a sidechain its amount is 64,
    // whatever the caller passed.
    const uint8_t record[metapatch_mapping_size] = {
        source,
        metapatch_module_ids[destination.section][destination.slot],
        uint8_t(position),
        amount,
        0,
        127,
        64,
        0,
        127,
        sidechain != 0 ? sidechain : uint8_t(0),
        sidechain != 0 ? sidechainAmount : uint8_t(64),
    };
    // The order matters: the position is checked against the module stored at that moment, so
    // written first it would be clamped to the previous destination's list.
    for (uint8_t p = 0; p < metapatch_mapping_size; ++p)
    {
        // An edit needs a mask to write to; these marks are dropped, so the caller has to report
        // the change itself.
        uint8_t scratch[metapatch_change_mask_size];
        std::memset(scratch, metapatch_mask_unchanged, sizeof scratch);
        metapatch_edit_t edit {};
        edit.kind = metapatch_edit_set_param;
        edit.section = metapatch_section_mappings;
        edit.slot = free_slot;
        edit.parameter = p;
        edit.value = record[p];
        metapatch_apply_edit(target, edit, scratch);
    }
    return true;
}
