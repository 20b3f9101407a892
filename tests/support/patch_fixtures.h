// Patches for tests: built through edits, so every byte is within its type.
#pragma once

#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch/edit.h"

#include <cstring>
#include <memory>
#include <random>

namespace test_patches {

// Applies one edit of `kind`, leaving its change mask in `mask`.
inline void apply(metapatch_t* p, uint8_t kind, uint8_t section, uint8_t slot, uint8_t parameter, uint8_t value,
                  uint8_t* mask)
{
    metapatch_edit_t e {};
    e.kind = kind;
    e.section = section;
    e.slot = slot;
    e.parameter = parameter;
    e.value = value;
    metapatch_apply_edit(p, e, mask);
}

// Sets one parameter, as an edit does (so the value is held to its type).
inline void set(metapatch_t* p, uint8_t section, uint8_t slot, uint8_t parameter, uint8_t value)
{
    uint8_t mask[metapatch_change_mask_size];
    std::memset(mask, metapatch_mask_unchanged, sizeof mask);
    apply(p, metapatch_edit_set_param, section, slot, parameter, value, mask);
}

// A patch with a random kind in every typed slot and random values in every
// parameter, all within their value types.
inline metapatch_t random_patch(std::mt19937& rng, const char* name = "Random")
{
    metapatch_t p {};
    metapatch_init_defaults(&p);
    metapatch_copy_name(p.name, name);
    auto byte = [&rng]() { return uint8_t(rng() % 128); };
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
    {
        const metapatch_section_t& sec = metapatch_sections[s];
        for (uint8_t slot = 0; slot < sec.slot_count; ++slot)
        {
            if (sec.typed)
                set(&p, s, slot, 0, uint8_t(rng() % sec.kind_count));
            const metapatch_module_t* kind = metapatch_module_of_slot(p.body, s, slot);
            for (uint8_t i = sec.typed ? 1 : 0; i < kind->param_count; ++i)
                set(&p, s, slot, i, byte());
        }
    }
    return p;
}

// Whether two patches hold the same name and body.
inline bool same_patch(const metapatch_t& a, const metapatch_t& b)
{
    return std::strcmp(a.name, b.name) == 0 && std::memcmp(a.body, b.body, metapatch_body_size) == 0;
}

// The factory bank as the program loads it, read once per test program.
inline const metapatch_t* factory_bank()
{
    static const std::unique_ptr<metapatch_t[]> bank = [] {
        std::unique_ptr<metapatch_t[]> b(new metapatch_t[metapatch_bank_size]);
        metapatch_bank_load_factory(b.get());
        return b;
    }();
    return bank.get();
}

} // namespace test_patches
