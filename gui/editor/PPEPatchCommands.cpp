/*
 * Implements the patch commands that fill, clear, compact and randomise a patch by editing its
 * body in place. Apart from the randomiser's initial reset, changes go through one helper that
 * hands a single edit and the caller's change mask to the patch library. The randomiser builds in
 * a fixed order: oscillators and first effect, further effects, performance settings, random
 * modulations, then the same autofill that serves as a command of its own, and finally values for
 * the macros that ended up in use. Later steps read what earlier ones placed, so the order
 * matters, also because each draw advances one shared random sequence.
 */
#include "gui/editor/PPEPatchCommands.h"

#include "engine/random.h"
#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch/load.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <vector>

namespace
{

// Section numbers select a table in the catalogue and a group of slots in the body. The other two
// constants are byte offsets within a mapping slot; a source byte of 0 marks the mapping as free
// throughout this code.
constexpr uint8_t oscillatorSection = 1, effectSection = 2, modulatorSection = 3, mappingSection = 4;
constexpr uint8_t mappingSource = 0, mappingSidechain = 9;

enum : uint8_t
{
    // These are mapping source numbers, 28 to 41 without gaps. The order is relied on: autofill
    // reaches the second effect macro as fx1 + 1, and the randomiser walks the macros by offset
    // from the first.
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

// Kind 0 is an empty slot, and a number above lastKind is treated as empty too, so a damaged or
// unknown kind does not count as a module.
bool holdsKind(const metapatch_t* p, uint8_t section, uint8_t slot, uint8_t lastKind)
{
    const uint8_t k = kindOf(p, section, slot);
    return k >= 1 && k <= lastKind;
}

// The fields take their meaning from the edit kind: setting a parameter uses all of them, while a
// swap passes its second slot in the parameter field and leaves the value at 0.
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
        // The test for a nonzero source comes first, so a macro left in the sidechain byte of a
        // free mapping does not count as use.
        if (m[mappingSource] != 0 && (m[mappingSource] == source || m[mappingSidechain] == source))
            return true;
    }
    return false;
}

// The parameter is a byte index within the module, not the position a mapping stores;
// autofillMatrixEntry converts it.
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
    // The first slot holding an effect of that group, or -1 when there is none. Later effects of
    // the same group are ignored.
    int resonatorEffect = -1, filterEffect = -1, eqEffect = -1, driveEffect = -1;
    uint8_t driveTarget = 0;
    int wetEffect[2] = {-1, -1};
    uint8_t wetParameter[2] = {0, 0};

    // Takes its findings once, before any edit. They stay valid during autofill because that only
    // adds mappings and does not move or replace modules.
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
            // Collects at most four flagged, continuous parameters in catalogue order; these are
            // what the macros are spread over. The list stays empty without an oscillator.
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
                // Prefers a parameter that still stands at 0 and otherwise falls back to another
                // one. For kind 16 with byte 4 at 30 the target is byte 2; for kind 18 with byte 2
                // at 0 it is byte 2 itself, and with byte 2 at 30 it is byte 3.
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
                            // Only effects outside the groups above get here, and the break takes
                            // one wet amount per effect, so the two entries belong to two
                            // different slots.
                            wetEffect[wetCount] = s;
                            wetParameter[wetCount++] = module->params[i].index;
                            break;
                        }
        }
    }

    // Valid only for k below candidates.size(). That also guarantees a primary oscillator, since
    // candidates are gathered only when there is one.
    Target candidate(size_t k) const { return {oscillatorSection, uint8_t(primary), candidates[k]}; }
};

// Targets the general section's block 4.
constexpr Target reverb(uint8_t parameter) { return {0, 4, parameter}; }

} // namespace

// Returns false only when no mapping is free, which tells the caller to stop. A target that does
// not exist or cannot be modulated returns true without adding anything, so the caller goes on
// with its next step.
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
    // A mapping stores the parameter's position among the modulatable ones, not its byte index. A
    // negative result means that it cannot be modulated.
    const int position = module != nullptr ? metapatch_modulatable_position(module, target.parameter) : -1;
    if (position < 0)
        return true;
    // The bytes stand in slot order: source, module, position, amount, then range and curve values
    // at fixed settings, and last the sidechain with its amount. Without a sidechain its amount is
    // written as 64, whatever the caller passed.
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

// Macros that already drive something are left alone, so a second run adds only what is still
// missing. With four candidates, no macro in use and no resonator effect, timbre takes candidate
// 0, chaos takes 0 and 1, color 1, geometry 2 and material 3, while decay goes to the reverb
// block.
void ppeAutofillMatrix(metapatch_t* patch, uint8_t* mask)
{
    const Analysis a(patch);
    // Index of the next candidate not yet given to a macro. Timbre and chaos share candidate 0, so
    // both set it to 1 rather than count up.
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
    // Color and the second chaos mapping deliberately share one candidate, so the index moves on
    // once even when both are added. If timbre and chaos were in use before, color starts at
    // candidate 0.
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
    // Goes to a resonator among the oscillators first, then to a resonator effect. With neither,
    // the macro stays unmapped.
    if (missing(position))
    {
        if (a.primaryIsResonator && !add(position, {oscillatorSection, uint8_t(a.primary), 7}, 127))
            return;
        if (!a.primaryIsResonator && a.resonatorEffect >= 0
            && !add(position, {effectSection, uint8_t(a.resonatorEffect), 7}, 127))
            return;
    }
    // Each row gives a macro its parameter in a resonator effect, its fallback in the reverb
    // block, whether a spare oscillator candidate may come between the two, and the amount.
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
            // Only geometry uses up the candidate, so that material gets the following one.
            // Nothing after material reads the index, so it need not advance.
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
    // Prefers the equaliser to the filter. The parameter differs between the two, so it is chosen
    // by the same test as the slot.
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

// Moves used slots to the front and keeps their order. With effects in slots 0 and 3 only, slot 1
// is empty, the next used slot is 3, and one swap leaves them in 0 and 1.
void ppeCompactifyPatch(metapatch_t* patch, uint8_t* mask)
{
    auto compact = [&](uint8_t section, uint8_t count, auto taken)
    {
        for (uint8_t i = 0; i + 1 < count; ++i)
        {
            // The test reads the patch anew on each call, so it sees the swaps already made.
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

// Clears only the source byte, which is enough to free the mapping. A mapping whose main source is
// not a macro is dropped as well when a macro is its sidechain.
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

namespace
{

constexpr uint8_t generalSection = 0;
constexpr float loadLimit = 85.0f;

// Returns 0, the empty kind, for an id the section does not have.
uint8_t kindNamed(uint8_t section, const char* id)
{
    const auto& s = metapatch_sections[section];
    for (uint8_t k = 1; k < s.kind_count; ++k)
        if (std::strcmp(s.modules[k].id, id) == 0)
            return k;
    return 0;
}

// A parameter's byte index by its catalogue id within a kind (a general block
// is the general section's kind).
uint8_t paramNamed(uint8_t section, uint8_t kind, const char* id)
{
    // An id without a match also gives 0, and in a module slot byte 0 is the kind. Ids passed to
    // the setters must therefore exist in the kind that the slot holds at that moment.
    if (const auto* module = metapatch_module_of_kind(section, kind))
        for (uint64_t i = 0; i < module->param_count; ++i)
            if (std::strcmp(module->params[i].id, id) == 0)
                return module->params[i].index;
    return 0;
}

// One value of the random sequence and the forms the randomiser reads it in.
struct Draw
{
    // Drawn once when the object is made, so several reads of one Draw come from the same number.
    // The free functions below make a new Draw, and advance the sequence, on each call.
    uint32_t v = synth_random();
    uint32_t high() const { return v >> 16; }
    // n is never 0 from the catalogue; guarded so a bad table cannot divide by zero.
    uint8_t r(uint32_t n) const { return uint8_t(high() % (n == 0 ? 1 : n)); }
    // m is a bit mask, not a count: bits(15) gives 0 to 15, while r(15) gives 0 to 14. Flipping
    // with 127 mirrors a value to the top of the range, so bits(63) ^ 127 gives 64 to 127.
    uint8_t bits(uint32_t m) const { return uint8_t(high() & m); }
    bool coin() const { return (high() & 1) != 0; }
};

uint8_t r(uint32_t n) { return Draw().r(n); }
uint8_t bits(uint32_t m) { return Draw().bits(m); }
bool coin() { return Draw().coin(); }

struct Randomizer
{
    metapatch_t* p;
    uint8_t* mask;

    void set(uint8_t section, uint8_t slot, uint8_t parameter, int value)
    {
        // Parameter bytes hold 0 to 127. Clamping before the narrowing keeps a sum that ran over
        // from wrapping round to a small value.
        apply(p, metapatch_edit_set_param, section, slot, parameter, uint8_t(std::clamp(value, 0, 127)), mask);
    }
    // In the general section the slot number is itself the kind whose parameters are searched;
    // elsewhere the kind is read from the patch, so the module must be placed first.
    void set(uint8_t section, uint8_t slot, const char* id, int value)
    {
        set(section, slot, paramNamed(section, section == generalSection ? slot : kindOf(p, section, slot), id), value);
    }
    void setGeneral(const char* block, const char* id, int value)
    {
        const uint8_t b = kindNamed(generalSection, block);
        set(generalSection, b, paramNamed(generalSection, b, id), value);
    }
    const metapatch_module_t* place(uint8_t section, uint8_t slot, const char* kind)
    {
        return place(section, slot, kindNamed(section, kind));
    }
    // A new kind in a slot starts from its parameter defaults.
    const metapatch_module_t* place(uint8_t section, uint8_t slot, uint8_t kind)
    {
        set(section, slot, metapatch_kind_byte, kind);
        return metapatch_module_of_slot(p->body, section, slot);
    }
    float load() const { return metapatch_estimate_load(p); }

    // Default, or a uniform value of the parameter's type when it may be random.
    void drawParameters(uint8_t section, uint8_t slot, const metapatch_module_t* module)
    {
        for (uint64_t i = 1; module != nullptr && i < module->param_count; ++i)
        {
            const auto& param = module->params[i];
            const auto* t = param.type;
            if (t == nullptr)
                continue;
            // A parameter without the flag keeps its catalogue default; only flagged ones are
            // drawn.
            int value = param.default_value;
            if (param.flag)
            {
                if (t->kind == metapatch_type_kind_choices)
                    value = r(uint32_t(t->choice_count));
                else if (t->kind == metapatch_type_kind_range)
                    value = t->min + r(t->max);
                else
                    value = r(127);
            }
            set(section, slot, param.index, value);
        }
    }

    int firstFreeMapping() const
    {
        for (uint8_t i = 0; i < 32; ++i)
            if (slotOf(p, mappingSection, i)[mappingSource] == 0)
                return i;
        return -1;
    }

    // The layout without an exciter: two full oscillators, an envelope in modulator 0 and a filter
    // in effect 0 that the envelope opens.
    void twoOscillators()
    {
        for (uint8_t s = 0; s < 2; ++s)
        {
            // Exciters, the cymbal and the replicant need a partner to sound.
            uint8_t kind;
            // Draws 1 to 53 and repeats until the kind can sound by itself.
            do
                kind = uint8_t(r(53) + 1);
            while (kind <= 4 || kind == 25 || kind == 53);
            drawParameters(oscillatorSection, s, place(oscillatorSection, s, kind));
        }
        // The first oscillator leads at full level, with the second at 0 to 15 beneath it.
        setGeneral("mix_main", "osc1", 127);
        setGeneral("mix_main", "osc2", bits(15));

        place(modulatorSection, 0, "env_simple");
        set(modulatorSection, 0, "attack", bits(31));
        set(modulatorSection, 0, "decay", bits(31));
        set(modulatorSection, 0, "sustain", bits(63) ^ 127);
        set(modulatorSection, 0, "release", bits(31));

        if (!coin())
        {
            place(effectSection, 0, "filter_svf");
            set(effectSection, 0, "mode", 0);
        }
        else
        {
            place(effectSection, 0, "filter_ladder");
            set(effectSection, 0, "mode", bits(3));
        }
        set(effectSection, 0, "keyfollow", 127);
        set(effectSection, 0, "cutoff", bits(15));
        set(effectSection, 0, "resonance", r(96));
        set(effectSection, 0, "dry_wet", 127);

        const Draw d;
        // The index is looked up in the filter actually placed, since the two kinds need not keep
        // their cutoff at the same byte.
        const uint8_t cutoff = paramNamed(effectSection, kindOf(p, effectSection, 0), "cutoff");
        // The base cutoff lies at 0 to 15, so the envelope is given a strong amount of 68 to 126
        // to open it. No other mapping has been added at this point, so the result is not checked.
        autofillMatrixEntry(p, metapatch_source_mod1, {effectSection, 0, cutoff}, uint8_t(d.r(59) + 68), mask);
    }

    // Builds a sound from an exciter in oscillator 0 and a resonator or snare in effect 0 that
    // turns it into a tone.
    void exciter()
    {
        switch (r(3))
        {
        case 0:
            place(oscillatorSection, 0, "bow");
            set(oscillatorSection, 0, "timbre", r(127));
            set(oscillatorSection, 0, "pressure", r(127));
            break;
        case 1:
            place(oscillatorSection, 0, "wind");
            for (const char* id : {"timbre", "color", "flow"})
                set(oscillatorSection, 0, id, r(127));
            break;
        default:
            place(oscillatorSection, 0, "strike");
            set(oscillatorSection, 0, "timbre", bits(31) | 32);
            set(oscillatorSection, 0, "mallet", r(127));
            set(oscillatorSection, 0, "trigger", 0);
            break;
        }

        // One draw decides the resonator: 0 to 4 gives the modal one (half of the time), 5 to 8
        // the string one and 9 the snare. The ids and ranges below follow from it, so the snare's
        // names are not looked up in a resonator.
        const uint8_t x = r(10);
        const bool snare = x == 9;
        place(effectSection, 0, x < 5 ? "modal_resonator" : snare ? "snare_drum" : "string_resonator");
        set(effectSection, 0, snare ? "tuning" : "structure", r(127));
        set(effectSection, 0, snare ? "buzz" : "brightness", x < 5 ? r(127) : r(119) + 8);
        set(effectSection, 0, "damping", bits(63) + 32);
        set(effectSection, 0, snare ? "distance" : "position", r(127));
        set(effectSection, 0, "send", x < 5 ? r(63) | 64 : r(31) | 96);
        set(effectSection, 0, "dry_wet", x < 5 ? bits(31) | 64 : r(31) | 96);
        if (!snare)
            set(effectSection, 0, "voices", 0);
    }

    // Returns the number of effect slots in use.
    int effects()
    {
        if (load() < loadLimit)
        {
            place(effectSection, 1, "saturating_amplifier");
            set(effectSection, 1, "gain", r(63) | 64);
            set(effectSection, 1, "dry_wet", 0);
        }

        // The random index below runs over 14 entries, so the two numbers must change together.
        static const char* const kinds[14] = {"chorus",          "tremolo",         "phaser",   "delay",
                                              "crossfolder",     "booster",         "rotary_speaker",
                                              "granular_processor", "simple_eq",    "pitch_shifter",
                                              "modal_resonator", "string_resonator", "drive",
                                              "rotary_speaker_stereo"};
        int placed = 0;
        for (uint8_t k = 0; k < 3; ++k)
        {
            // Stops with a chance of 1 in 10 before the first extra effect, 1 in 9 before the
            // second and 1 in 8 before the third, or as soon as the load is over the limit.
            if (r(uint32_t(10 - k)) == 0 || load() > loadLimit)
                break;
            const uint8_t slot = uint8_t(2 + k);
            const metapatch_module_t* module = nullptr;
            // Every redraw counts as a failure, so the search always ends.
            for (int failed = 0; failed < 30 && module == nullptr; ++failed)
            {
                const uint8_t kind = kindNamed(effectSection, kinds[r(14)]);
                if ((k >= 1 && kind == kindOf(p, effectSection, 0)) || (k == 2 && kind == kindOf(p, effectSection, 1)))
                    continue;
                // The candidate has to be in the patch for its load to be estimated. A kind that
                // proves too heavy stays there until the next draw replaces it.
                place(effectSection, slot, kind);
                if (load() < loadLimit)
                    module = metapatch_module_of_slot(p->body, effectSection, slot);
            }
            // The last rejected kind may still be in the slot, so the slot is emptied before
            // giving up.
            if (module == nullptr)
            {
                set(effectSection, slot, metapatch_kind_byte, 0);
                break;
            }
            drawExtraParameters(slot, module);
            ++placed;
        }
        // Slots 0 and 1 are counted even if the load kept the amplifier out; modulations skips a
        // slot without a module.
        return 2 + placed;
    }

    // Effects added to the chain stay subtle: the scales keep wet amounts and
    // levels in a range that does not swamp the sound.
    void drawExtraParameters(uint8_t slot, const metapatch_module_t* module)
    {
        const std::string id = module->id;
        // a and sd are the offset and scale of wet amounts; b and s are those of the other
        // continuous values.
        float a = 32, sd = 1.0f, b = 0, s = 1.0f;
        if (id == "booster")
            a = 64, s = 0.5f;
        else if (id == "pitch_shifter")
            sd = 0.5f;
        else if (id == "delay")
            sd = 0.5f, s = 0.7f;
        else if (id == "granular_processor")
            a = 0, sd = 0.15f, s = 0.25f;
        else if (id == "modal_resonator" || id == "string_resonator")
            b = 32, s = 0.7f;
        // As integers the offsets can be flipped with 127 to give the room left above them. For a
        // = 32 that is 95, so a wet amount at full scale runs from 32 to 126; the delay's scale of
        // 0.5 narrows it to 32 to 79.
        const int ia = int(a), ib = int(b);
        for (uint64_t i = 1; i < module->param_count; ++i)
        {
            const auto& param = module->params[i];
            const auto* t = param.type;
            if (t == nullptr)
                continue;
            const bool wet = t->role == metapatch_role_wet_amount;
            int value = param.default_value;
            // Wet amounts vary even when the catalogue does not mark them as random; other
            // unflagged parameters keep their default. Bipolar values, further down, are scaled
            // about 64: 32 to 94 at full scale, 48 to 79 for the booster.
            if (!param.flag)
            {
                if (wet)
                    value = int(float(r(95)) * s + 32);
            }
            else if (t->kind == metapatch_type_kind_choices)
                value = r(uint32_t(t->choice_count));
            else if (t->kind == metapatch_type_kind_range)
                value = t->min + r(t->max);
            else if (t->bipolar)
                value = int(float(r(63) - 32) * s + 64);
            else if (wet)
                value = int(float(r(uint32_t(ia ^ 127))) * sd + a);
            else
                value = int(float(r(uint32_t(ib ^ 127))) * s + b);
            set(effectSection, slot, param.index, value);
        }
    }

    void performance(bool exciterLayout)
    {
        setGeneral("arp", "repeats", coin() ? 2 : 1);
        setGeneral("arp", "gate", r(96) + 16);
        // Swing stays at 64 nine times out of ten; otherwise it falls between 48 and 79.
        setGeneral("arp", "swing", r(10) == 0 ? 64 + bits(31) - 16 : 64);
        setGeneral("arp", "mode", r(15));
        setGeneral("arp", "rate", r(10) + 4);

        // One patch in seven gets its own velocity envelope; otherwise that block keeps the values
        // of the empty patch.
        if (r(7) == 0)
        {
            setGeneral("velocity_envelope", "shape", r(127));
            setGeneral("velocity_envelope", "attack_min", bits(31));
            setGeneral("velocity_envelope", "sustain_min", bits(15));
            setGeneral("velocity_envelope", "attack_max", bits(15));
            setGeneral("velocity_envelope", "sustain_max", bits(15) ^ 127);
            setGeneral("velocity_envelope", "release_max", bits(31));
            setGeneral("velocity_envelope", "release_min", bits(63));
        }

        if (bits(3) == 0)
        {
            set(generalSection, metapatch_block_general, metapatch_general_glide_time, bits(31));
            set(generalSection, metapatch_block_general, metapatch_general_glide_type, bits(1));
        }

        if (exciterLayout)
        {
            setGeneral("mix_main", "noise", r(95) + 32);
            setGeneral("mix_main", "noise_source", 2);
        }
    }

    void modulations(bool exciterLayout, int effectCount)
    {
        // Target 0 stands for an oscillator and the rest for an effect, so oscillators are chosen
        // one time in six or in ten.
        const uint32_t targets = exciterLayout ? 6 : 10;
        // The modulator slot to fill next. Slot 0 is left out because twoOscillators keeps its
        // filter envelope there.
        uint8_t m = 1;
        for (int pass = 0; pass < 15 && m < 16; ++pass)
        {
            // Each pass ends the whole step with a chance of one in three, so most patches get
            // only a few modulations. A pass that finds no usable target is spent without using a
            // modulator.
            if (r(3) == 0)
                return;
            const bool envelope = r(3) == 0;
            const uint8_t t = r(targets);
            const Draw amount;
            uint8_t section = effectSection, slot;
            if (t != 0)
                slot = r(uint32_t(effectCount));
            else
                section = oscillatorSection, slot = exciterLayout ? 0 : uint8_t(coin());
            const auto* module = metapatch_module_of_slot(p->body, section, slot);
            if (module == nullptr)
                continue;
            int parameter = -1;
            // Tries random entries no more often than the module has parameters, so the loop ends
            // even when none is suitable. It may miss a suitable one, and then the pass is
            // skipped.
            for (uint64_t tries = 0; tries < module->param_count && parameter < 0; ++tries)
            {
                const uint8_t j = r(uint32_t(module->param_count));
                const auto& param = module->params[j];
                if (param.type != nullptr && param.flag && param.type->continuous)
                    parameter = j;
            }
            if (parameter < 0)
                continue;
            const int position = metapatch_modulatable_position(module, uint8_t(parameter));
            if (position < 0)
                continue;
            const int free = firstFreeMapping();
            if (free < 0)
                return;
            const uint8_t curve = uint8_t(r(48) + 40);
            const uint8_t low = bits(15);
            const uint8_t high = uint8_t(bits(15) ^ 127);
            // The same byte order as in autofillMatrixEntry. Source number mod1 + m belongs to
            // modulator slot m, which is filled just below.
            const uint8_t bytes[11] = {uint8_t(metapatch_source_mod1 + m),
                                       metapatch_module_ids[section][slot],
                                       uint8_t(position),
                                       uint8_t(amount.bits(31) | 64),
                                       low,
                                       high,
                                       curve,
                                       0,
                                       uint8_t(envelope ? 127 : 64),
                                       0,
                                       64};
            for (uint8_t b = 0; b < 11; ++b)
                set(mappingSection, uint8_t(free), b, bytes[b]);

            if (envelope)
            {
                // The modulator is placed only after a mapping was found for it, so none is left
                // running without a target.
                place(modulatorSection, m, "env_simple");
                set(modulatorSection, m, "attack", r(96));
                set(modulatorSection, m, "decay", r(96));
                // Draws the limit first, 64 to 127, and then a value below it, which favours lower
                // sustain levels. The limit is at least 64, so the range is not empty.
                const uint8_t d = uint8_t(bits(63) ^ 127);
                set(modulatorSection, m, "sustain", r(d));
                set(modulatorSection, m, "release", bits(31));
            }
            else
            {
                place(modulatorSection, m, "lfo_simple");
                set(modulatorSection, m, "rate", r(96) + 8);
            }
            ++m;
        }
    }

    // Has to run after autofill, which decides which macros are in use; the others keep their
    // value. Macro k is stored at parameter k of the "macros2" block.
    void matrixValues()
    {
        setGeneral("macros", "morph", 0);
        const uint8_t alternate = kindNamed(generalSection, "macros2");
        for (uint8_t k = 0; k < 14; ++k)
            if (macroInUse(p, uint8_t(ppeMacroFirstSource + k)))
                set(generalSection, alternate, k, r(127));
    }
};

} // namespace

void ppeRandomizePatch(metapatch_t* patch, uint8_t* mask)
{
    metapatch_t empty{};
    metapatch_init_empty(&empty);
    // Only the body is reset, so what the patch holds outside it, such as its name, survives.
    std::memcpy(patch->body, empty.body, sizeof patch->body);

    Randomizer z{patch, mask};
    z.set(generalSection, metapatch_block_general, metapatch_general_color, r(9));
    // One patch in four uses the exciter layout. The choice is kept because performance and
    // modulations depend on it too.
    const bool exciterLayout = bits(3) == 0;
    if (exciterLayout)
        z.exciter();
    else
        z.twoOscillators();
    const int effectCount = z.effects();
    z.performance(exciterLayout);
    z.modulations(exciterLayout, effectCount);
    // Runs after the random modulations and so takes the mappings they left free. It also needs
    // all modules in place, since it picks its targets from them.
    ppeAutofillMatrix(patch, mask);
    z.matrixValues();
    // The reset copied over the body without going through an edit, so the mask is set for the
    // whole patch. Doing it last overwrites whatever the single edits put there.
    std::memset(mask, metapatch_mask_whole, metapatch_change_mask_size);
}
