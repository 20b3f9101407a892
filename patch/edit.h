// Edits: every change to a patch travels as one small message that keeps the
// patch consistent (clamping, kind changes, mapping repair, renumbering on
// moves) and reports what changed in a 64-byte change mask.
#pragma once

#include "patch/metapatch.h"

enum metapatch_edit_kind_t : uint8_t
{
    metapatch_edit_replace_body = 1,
    metapatch_edit_set_param = 2,
    metapatch_edit_reset_param = 3,
    metapatch_edit_move_module = 4,
    metapatch_edit_swap_modules = 5,
};

// Callers zero the message before filling it.
struct metapatch_edit_t
{
    uint8_t kind;
    union
    {
        const uint8_t* body; // replace body: the new 960 bytes
        struct
        {
            uint8_t section;
            uint8_t slot;      // set/reset: the slot; move/swap: the first slot
            uint8_t parameter; // set/reset: the parameter; move/swap: the second slot
            uint8_t value;     // set: the new value
        };
    };
};
static_assert(sizeof(metapatch_edit_t) == 16);

// Change mask bytes: unchanged, several/whole, or (below 32) the one changed parameter.
constexpr uint8_t metapatch_mask_unchanged = ' ';
constexpr uint8_t metapatch_mask_whole = '!';
constexpr size_t metapatch_change_mask_size = 64;

// Applies one edit in place; an edit that does not fit is ignored.
void metapatch_apply_edit(metapatch_t* patch, const metapatch_edit_t& edit, uint8_t* changeMask);

// Sets one parameter, clamped to its value type. Returns true when a byte changed.
bool metapatch_set_param(metapatch_t* patch, metapatch_param_coords_t coords, uint8_t value, uint8_t* changeMask);

// Writes the defaults: general blocks and mappings to their parameter
// defaults, every typed slot emptied (kind byte 0, other bytes untouched).
int metapatch_init_defaults(metapatch_t* patch);

// Adds one mapping in the first free mapping slot of `searched`, applied as
// eleven set-parameter edits to `target`. Returns false only when every
// mapping slot is in use; returns true without adding anything when the
// destination is not modulatable.
bool metapatch_add_mapping(const metapatch_t* searched, uint8_t source, metapatch_param_coords_t destination,
                           uint8_t amount, metapatch_t* target, uint8_t sidechain, uint8_t sidechainAmount);
