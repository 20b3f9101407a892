#include "gui/editor/PPEPatchCommands.h"

#include "patch/catalogue.h"

#include <vector>

namespace
{

constexpr uint8_t oscillatorSection = 1, effectSection = 2, modulatorSection = 3, mappingSection = 4;
constexpr uint8_t mappingSource = 0, mappingSidechain = 9;

enum : uint8_t
{
    timbre = 28,
    color,
    chaos,
    position,
    geometry,
    material,
    decay,
    resonate,
    drive,
    body,
    space,
    source2,
    fx1,
    fx2
};

const uint8_t* slotOf(const metapatch_t* p, uint8_t section, uint8_t slot)
{
    return metapatch_slot_bytes(p->body, section, slot);
}

uint8_t kindOf(const metapatch_t* p, uint8_t section, uint8_t slot) { return slotOf(p, section, slot)[0]; }

bool holdsKind(const metapatch_t* p, uint8_t section, uint8_t slot, uint8_t lastKind)
{
    const uint8_t k = kindOf(p, section, slot);
    return k >= 1 && k <= lastKind;
}

void apply(metapatch_t* p, uint8_t kind, uint8_t section, uint8_t slot, uint8_t parameter, uint8_t value, uint8_t* mask)
{
    metapatch_edit_t e{};
    e.kind = kind;
    e.section = section;
    e.slot = slot;
    e.parameter = parameter;
    e.value = value;
    metapatch_apply_edit(p, e, mask);
}

bool isContinuous(const metapatch_type_t* t)
{
    return t != nullptr && t->kind == metapatch_type_kind_continuous && t->continuous;
}

// A macro drives something when a used mapping has it as source or sidechain.
bool macroInUse(const metapatch_t* p, uint8_t source)
{
    for (uint8_t i = 0; i < 32; ++i)
    {
        const auto* m = slotOf(p, mappingSection, i);
        if (m[mappingSource] != 0 && (m[mappingSource] == source || m[mappingSidechain] == source))
            return true;
    }
    return false;
}

struct Target
{
    uint8_t section, slot, parameter;
};

// What autofill reads of a patch before adding anything.
struct Analysis
{
    int primary = -1; // oscillator slot
    std::vector<uint8_t> candidates;
    bool primaryIsResonator = false;
    bool severalOscillators = false;
    int resonatorEffect = -1, filterEffect = -1, eqEffect = -1, driveEffect = -1;
    uint8_t driveTarget = 0;
    int wetEffect[2] = {-1, -1};
    uint8_t wetParameter[2] = {0, 0};

    explicit Analysis(const metapatch_t* p)
    {
        for (uint8_t s = 0; s < 3; ++s)
            if (holdsKind(p, oscillatorSection, s, 53))
            {
                if (primary < 0)
                    primary = s;
                else
                    severalOscillators = true;
            }
        if (primary >= 0)
        {
            const uint8_t kind = kindOf(p, oscillatorSection, uint8_t(primary));
            primaryIsResonator = kind == 12 || kind == 13;
            if (const auto* module = metapatch_module_of_kind(oscillatorSection, kind))
                for (uint64_t i = 0; i < module->param_count && candidates.size() < 4; ++i)
                    if (module->params[i].flag && isContinuous(module->params[i].type))
                        candidates.push_back(module->params[i].index);
        }

        int wetCount = 0;
        for (uint8_t s = 0; s < 5; ++s)
        {
            const uint8_t kind = kindOf(p, effectSection, s);
            if (kind == 0 || kind > 35)
                continue;
            const auto* bytes = slotOf(p, effectSection, s);
            if (kind <= 3)
                resonatorEffect = resonatorEffect < 0 ? s : resonatorEffect;
            else if (kind == 7 || kind == 8)
                filterEffect = filterEffect < 0 ? s : filterEffect;
            else if (kind == 9)
                eqEffect = eqEffect < 0 ? s : eqEffect;
            else if (kind == 16 || kind == 18 || kind == 19 || kind == 21)
            {
                if (driveEffect < 0)
                {
                    driveEffect = s;
                    if (kind == 16)
                        driveTarget = bytes[4] == 0 ? 4 : 2;
                    else
                        driveTarget = bytes[2] == 0 ? 2 : 3;
                }
            }
            else if (wetCount < 2)
                if (const auto* module = metapatch_module_of_kind(effectSection, kind))
                    for (uint64_t i = 0; i < module->param_count; ++i)
                        if (module->params[i].type != nullptr
                            && module->params[i].type->role == metapatch_role_wet_amount)
                        {
                            wetEffect[wetCount] = s;
                            wetParameter[wetCount++] = module->params[i].index;
                            break;
                        }
        }
    }

    Target candidate(size_t k) const { return {oscillatorSection, uint8_t(primary), candidates[k]}; }
};

constexpr Target reverb(uint8_t parameter) { return {0, 4, parameter}; }

} // namespace

bool autofillMatrixEntry(metapatch_t* patch, uint8_t source, metapatch_param_coords_t target, uint8_t amount,
                         uint8_t* changeMask, uint8_t sidechain, uint8_t sidechainAmount)
{
    int free = -1;
    for (uint8_t i = 0; i < 32 && free < 0; ++i)
        if (slotOf(patch, mappingSection, i)[mappingSource] == 0)
            free = i;
    if (free < 0)
        return false;
    if (!metapatch_slot_in_range(target.section, target.slot))
        return true;
    const auto* module = metapatch_module_of_slot(patch->body, target.section, target.slot);
    const int position = module != nullptr ? metapatch_modulatable_position(module, target.parameter) : -1;
    if (position < 0)
        return true;
    const uint8_t bytes[11] = {source,
                               metapatch_module_ids[target.section][target.slot],
                               uint8_t(position),
                               amount,
                               0,
                               127,
                               64,
                               0,
                               127,
                               sidechain,
                               uint8_t(sidechain != 0 ? sidechainAmount : 64)};
    for (uint8_t b = 0; b < 11; ++b)
        apply(patch, metapatch_edit_set_param, mappingSection, uint8_t(free), b, bytes[b], changeMask);
    return true;
}

void ppeAutofillMatrix(metapatch_t* patch, uint8_t* mask)
{
    const Analysis a(patch);
    size_t used = 0;
    auto missing = [&](uint8_t macro) { return !macroInUse(patch, macro); };
    // Each step adds at most one mapping; a full table ends the command.
    auto add = [&](uint8_t source, Target t, uint8_t amount, uint8_t sidechain = 0, uint8_t sidechainAmount = 64)
    { return autofillMatrixEntry(patch, source, {t.section, t.slot, t.parameter}, amount, mask, sidechain, sidechainAmount); };

    const size_t n = a.candidates.size();
    bool chaosAdded = false;
    if (missing(timbre) && n > 0)
    {
        if (!add(timbre, a.candidate(0), 127))
            return;
        used = 1;
    }
    if (missing(chaos) && n > 0)
    {
        if (!add(chaos, a.candidate(0), 64, ppeRandomSource, 96))
            return;
        used = 1;
        chaosAdded = true;
    }
    if (used < n)
    {
        bool grew = false;
        if (missing(color))
        {
            if (!add(color, a.candidate(used), 127))
                return;
            grew = true;
        }
        if (chaosAdded)
        {
            if (!add(chaos, a.candidate(used), 64, ppeRandomSource, 96))
                return;
            grew = true;
        }
        used += grew ? 1 : 0;
    }
    if (missing(position))
    {
        if (a.primaryIsResonator && !add(position, {oscillatorSection, uint8_t(a.primary), 7}, 127))
            return;
        if (!a.primaryIsResonator && a.resonatorEffect >= 0
            && !add(position, {effectSection, uint8_t(a.resonatorEffect), 7}, 127))
            return;
    }
    const struct
    {
        uint8_t macro, resonatorParameter, reverbParameter;
        bool fromCandidates;
        uint8_t amount;
    } shaping[] = {{geometry, 4, 3, true, 127}, {material, 5, 4, true, 127}, {decay, 6, 5, false, 0}};
    for (const auto& s : shaping)
    {
        if (!missing(s.macro))
            continue;
        Target t;
        if (a.resonatorEffect >= 0)
            t = {effectSection, uint8_t(a.resonatorEffect), s.resonatorParameter};
        else if (s.fromCandidates && used < n)
        {
            t = a.candidate(used);
            if (s.macro == geometry)
                ++used;
        }
        else
            t = reverb(s.reverbParameter);
        if (!add(s.macro, t, s.amount))
            return;
    }
    if (missing(resonate) && a.filterEffect >= 0 && !add(resonate, {effectSection, uint8_t(a.filterEffect), 5}, 127))
        return;
    if (missing(drive) && a.driveEffect >= 0
        && !add(drive, {effectSection, uint8_t(a.driveEffect), a.driveTarget}, 127))
        return;
    if (missing(body) && (a.eqEffect >= 0 || a.filterEffect >= 0)
        && !add(body, {effectSection, uint8_t(a.eqEffect >= 0 ? a.eqEffect : a.filterEffect), a.eqEffect >= 0 ? uint8_t(3) : uint8_t(2)}, 0))
        return;
    if (missing(space) && !add(space, reverb(1), 96))
        return;
    if (missing(source2) && a.severalOscillators && !add(source2, {0, 2, 1}, 127))
        return;
    for (int w = 0; w < 2; ++w)
        if (missing(uint8_t(fx1 + w)) && a.wetEffect[w] >= 0
            && !add(uint8_t(fx1 + w), {effectSection, uint8_t(a.wetEffect[w]), a.wetParameter[w]}, 127))
            return;
}

void ppeCompactifyPatch(metapatch_t* patch, uint8_t* mask)
{
    auto compact = [&](uint8_t section, uint8_t count, auto taken)
    {
        for (uint8_t i = 0; i + 1 < count; ++i)
        {
            if (taken(i))
                continue;
            for (uint8_t j = uint8_t(i + 1); j < count; ++j)
                if (taken(j))
                {
                    apply(patch, metapatch_edit_swap_modules, section, i, j, 0, mask);
                    break;
                }
        }
    };
    compact(effectSection, 5, [&](uint8_t s) { return holdsKind(patch, effectSection, s, 35); });
    compact(modulatorSection, 16, [&](uint8_t s) { return holdsKind(patch, modulatorSection, s, 46); });
    compact(mappingSection, 32, [&](uint8_t s) { return slotOf(patch, mappingSection, s)[mappingSource] != 0; });
}

void ppeUnmapMatrix(metapatch_t* patch, uint8_t* mask)
{
    auto isMacro = [](uint8_t s) { return s >= ppeMacroFirstSource && s <= ppeMacroLastSource; };
    for (uint8_t i = 0; i < 32; ++i)
    {
        const auto* m = slotOf(patch, mappingSection, i);
        if (isMacro(m[mappingSource]) || isMacro(m[mappingSidechain]))
            apply(patch, metapatch_edit_set_param, mappingSection, i, mappingSource, 0, mask);
    }
}
