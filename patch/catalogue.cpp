#include "patch/catalogue.h"

#include <cstring>

const metapatch_type_t* metapatch_find_type(const char* id)
{
    for (size_t i = 0; i < metapatch_type_count; ++i)
        if (std::strcmp(metapatch_types[i].id, id) == 0)
            return &metapatch_types[i];
    return nullptr;
}

const metapatch_param_t* metapatch_param_of(const uint8_t* body, metapatch_param_coords_t c)
{
    const metapatch_module_t* kind = metapatch_module_of_slot(body, c.section, c.slot);
    if (kind == nullptr || c.parameter >= kind->param_count)
        return nullptr;
    return &kind->params[c.parameter];
}

int metapatch_modulatable_position(const metapatch_module_t* kind, uint8_t entry)
{
    if (kind == nullptr)
        return -1;
    for (uint64_t i = 0; i < kind->modulatable_count; ++i)
        if (kind->modulatable[i] == entry)
            return int(i);
    return -1;
}

uint8_t metapatch_decode_choice(const metapatch_type_t* type, uint8_t code)
{
    if (type == nullptr || type->decode == nullptr || code >= 128)
        return metapatch_no_choice;
    return type->decode[code];
}
