// Builds the factory bank image from its readable description.
//
//   make_factory_bank DESIGNS OUTPUT
//
// DESIGNS lists the sound designs in bank order; every slot after the last
// design holds the empty patch, except the slots named by `old-empty`, which
// carry the older empty form that loading the factory bank renews. Each
// design is built through the same edits the editor makes, so every byte
// stays within its value type. Grammar (one statement per line, # comments):
//
//   patch "Name" [color]
//     general|velocity_envelope|mix_main|mix_aux|reverb|arp|macros|macros2 param=value ...
//     osc1..osc3|fx1..fx5|mod1..mod16 [kind] [param=value ...]
//     map SOURCE SLOT.PARAM [amount=v min=v max=v curve=v smoothing=v scale=v sidechain=SOURCE sidechain_amount=v]
//   end
//   old-empty SLOT ...
//
// Values are numbers or choice ids of the parameter's value type.
#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch/edit.h"
#include "patch/serial.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns a text description into a complete bank image in one pass. build_bank reads the lines,
// keeps one design open at a time and hands its statements to a short-lived design_builder, which
// resolves names against the patch as it stands and edits it in place. Once the input ends, the
// other slots are filled and the whole bank is checked, and main then serialises it. Every error
// is thrown as an exception: build_bank adds the line number where there is one, and main prints
// the message and returns 1.
constexpr size_t design_count = 71;
const char* const allowed_name_characters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_+()[]{}!.;,:=+$*%@#&\"'/\\?| ";

// Derives from std::runtime_error so that the handlers, which catch std::exception, treat it like
// the errors std::stoul throws.
struct failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Splits on runs of white space. A blank line gives an empty vector, which build_bank skips, so
// statement() can read words[0] unchecked.
std::vector<std::string> split_words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// Choice ids are tried before numbers, and a match returns its index, so the third choice's id
// gives 2. Numbers are limited only to 0..127 here; the narrower range of a type is checked by the
// callers.
uint8_t choice_or_number(const metapatch_type_t* type, const std::string& text)
{
    for (uint64_t i = 0; i < type->choice_count; ++i)
        if (text == type->choices[i].id)
            return uint8_t(i);
    // If stoi throws, v stays -1 and the test below rejects the text. Comparing used with the
    // length refuses trailing characters: "12x" parses as 12 but uses 2 of 3 characters.
    size_t used = 0;
    int v = -1;
    try
    {
        v = std::stoi(text, &used);
    }
    catch (const std::exception&)
    {
    }
    if (used != text.size() || v < 0 || v > 127)
        throw failure("bad value '" + text + "' for value type " + type->id);
    return uint8_t(v);
}

uint8_t source_of(const std::string& text)
{
    const uint8_t v = choice_or_number(&metapatch_type_value_source, text);
    // Needed because a plain number up to 127 gets through choice_or_number even when there is no
    // such source.
    if (v >= metapatch_source_count)
        throw failure("bad value source '" + text + "'");
    return v;
}

// Holds only a pointer to a patch it does not own, so a new builder for each statement carries on
// where the last one stopped. The patch must already have its defaults.
class design_builder
{
public:
    explicit design_builder(metapatch_t* patch) : patch_(patch) {}

    void statement(const std::vector<std::string>& words)
    {
        if (words[0] == "map")
            map(words);
        else
            slot(words);
    }

private:
    metapatch_t* patch_;

    metapatch_module_coords_t coords_of(const std::string& name) const
    {
        for (uint8_t id = 0; id < metapatch_module_id_count; ++id)
        {
            const metapatch_module_coords_t c = metapatch_module_coords_of_id[id];
            const metapatch_module_t* kind = metapatch_module_of_kind(c.section, c.slot);
            // General blocks are named by their kind, the other slots by their short names.
            const std::string slot_name = c.section == metapatch_section_general
                ? std::string(kind->id) : lower(metapatch_module_slots[id].shortName);
            if (slot_name == name)
                return c;
        }
        throw failure("unknown slot '" + name + "'");
    }

    static std::string lower(std::string s)
    {
        // The cast matters: std::tolower is undefined for negative values, which a plain char can
        // hold.
        for (char& ch : s)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // A short name that lowers to "sfx1" becomes "fx1", the spelling used in the description.
        if (s.rfind("sfx", 0) == 0)
            s = s.substr(1); // fx1..fx5
        return s;
    }

    // Looks the id up in the kind the slot has at this moment, so a slot's kind must be set before
    // its parameters are named. Outputs are numbered from metapatch_output_base, the third being
    // base + 2, and are accepted only for map destinations, not for param=value.
    uint8_t param_index(metapatch_module_coords_t c, const std::string& id, bool outputs_too) const
    {
        const metapatch_module_t* kind = metapatch_module_of_slot(patch_->body, c.section, c.slot);
        if (kind == nullptr)
            throw failure("slot without a kind");
        for (uint64_t i = 0; i < kind->param_count; ++i)
            if (id == kind->params[i].id)
                return uint8_t(i);
        for (uint64_t k = 0; outputs_too && k < kind->output_count; ++k)
            if (id == kind->outputs[k].id)
                return uint8_t(metapatch_output_base + k);
        throw failure(std::string("kind ") + kind->id + " has no parameter '" + id + "'");
    }

    void set(metapatch_module_coords_t c, uint8_t parameter, const std::string& text)
    {
        const metapatch_param_t* p = metapatch_param_of(patch_->body, {c.section, c.slot, parameter});
        const uint8_t v = choice_or_number(p->type, text);
        metapatch_edit_t e {};
        e.kind = metapatch_edit_set_param;
        e.section = c.section;
        e.slot = c.slot;
        e.parameter = parameter;
        e.value = v;
        uint8_t mask[metapatch_change_mask_size];
        std::memset(mask, ' ', sizeof mask);
        metapatch_apply_edit(patch_, e, mask);
        // Reading the byte back is the range check: choice_or_number accepts up to 127 for any
        // type, so a value the edit did not store as given shows up here as a difference.
        if (metapatch_slot_bytes(patch_->body, c.section, c.slot)[parameter] != v)
            throw failure(std::string("value ") + text + " out of range for " + p->id);
    }

    // Works from left to right, so a repeated parameter keeps its last value. Each word is split
    // at its first '='.
    void assignments(metapatch_module_coords_t c, const std::vector<std::string>& words, size_t first)
    {
        for (size_t i = first; i < words.size(); ++i)
        {
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                throw failure("expected param=value, got '" + words[i] + "'");
            set(c, param_index(c, words[i].substr(0, eq), false), words[i].substr(eq + 1));
        }
    }

    void slot(const std::vector<std::string>& words)
    {
        const metapatch_module_coords_t c = coords_of(words[0]);
        size_t first = 1;
        // In a typed section a second word without '=' is the kind, stored as parameter 0 before
        // the rest are looked up. Without it the slot keeps its current kind, so a later statement
        // can add parameters to the same slot.
        if (metapatch_sections[c.section].typed && words.size() > 1 && words[1].find('=') == std::string::npos)
        {
            set(c, 0, words[1]);
            first = 2;
        }
        assignments(c, words, first);
    }

    // The destination slot needs its kind already, so a map line must come after the line that
    // gives the slot one.
    void map(const std::vector<std::string>& words)
    {
        if (words.size() < 3)
            throw failure("map needs a source and a destination");
        const size_t dot = words[2].find('.');
        if (dot == std::string::npos)
            throw failure("map destination must be SLOT.PARAM");
        const metapatch_module_coords_t c = coords_of(words[2].substr(0, dot));
        const uint8_t parameter = param_index(c, words[2].substr(dot + 1), true);

        std::map<std::string, std::string> options;
        for (size_t i = 3; i < words.size(); ++i)
        {
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                throw failure("expected option=value, got '" + words[i] + "'");
            options[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        // Removes each option as it is read, so whatever is left at the end is a name nobody asked
        // for.
        auto take = [&options](const std::string& key, const std::string& fallback) {
            auto it = options.find(key);
            std::string v = it == options.end() ? fallback : it->second;
            if (it != options.end())
                options.erase(it);
            return v;
        };
        const metapatch_type_t* plain = &metapatch_types[metapatch_type_index_default];
        const uint8_t amount = choice_or_number(plain, take("amount", "127"));
        const uint8_t sidechain = source_of(take("sidechain", "none"));
        const uint8_t sidechain_amount = choice_or_number(plain, take("sidechain_amount", "64"));

        // Finds the slot the new mapping is expected to land in, the first whose leading byte is
        // zero, since the add call's result is used only as success or failure. This must run
        // before the add, which fills that slot.
        uint8_t free_slot = 0;
        while (free_slot < 32 && metapatch_slot_bytes(patch_->body, metapatch_section_mappings, free_slot)[0] != 0)
            ++free_slot;
        if (!metapatch_add_mapping(patch_, source_of(words[1]), {c.section, c.slot, parameter}, amount, patch_,
                                   sidechain, sidechain_amount))
            throw failure("no free mapping slot");
        // Success from the add does not prove that a mapping was written; a leading byte still
        // zero means nothing was stored there.
        if (metapatch_slot_bytes(patch_->body, metapatch_section_mappings, free_slot)[0] == 0)
            throw failure("destination " + words[2] + " is not modulatable");
        const metapatch_module_coords_t m {metapatch_section_mappings, free_slot};
        // These are set only when given, otherwise the values left by the add stay. They go
        // through set() and so get its range check.
        for (const char* key : {"min", "max", "curve", "smoothing", "scale"})
        {
            const std::string v = take(key, "");
            if (!v.empty())
                set(m, param_index(m, key, false), v);
        }
        if (!options.empty())
            throw failure("unknown map option '" + options.begin()->first + "'");
    }
};

// Must run before the name is copied into the patch, because strcpy checks no length.
void check_name(const std::string& name)
{
    if (name.empty() || name.size() > metapatch_name_max_chars)
        throw failure("name '" + name + "' must have 1..16 characters");
    for (char ch : name)
        if (std::strchr(allowed_name_characters, ch) == nullptr)
            throw failure("name '" + name + "' has a character outside the allowed set");
}

// The empty form that older images carried: one sine oscillator and the
// expression mapping, nothing else.
void init_old_empty(metapatch_t* patch)
{
    std::memset(patch, 0, sizeof *patch);
    std::strcpy(patch->name, "(empty)");
    metapatch_init_defaults(patch);
    // The bytes are written directly, after the defaults so that those cannot overwrite them.
    uint8_t* osc = metapatch_slot_bytes(patch->body, metapatch_section_osc, 0);
    osc[0] = 27;
    osc[1] = 1;
    osc[2] = 64;
    osc[3] = 64;
    uint8_t* m0 = metapatch_slot_bytes(patch->body, metapatch_section_mappings, 0);
    m0[metapatch_mapping_source] = metapatch_source_expression;
    m0[metapatch_mapping_amount] = 127;
}

std::vector<metapatch_t> build_bank(std::istream& in)
{
    std::vector<metapatch_t> bank(metapatch_bank_size);
    // Collected while reading and applied only after the ordinary empty patches are in place,
    // which would otherwise overwrite them. An old-empty line may therefore stand anywhere in the
    // input.
    std::vector<size_t> old_empty;
    // Counts finished designs and is also the index of the open one, since it goes up only at
    // "end".
    size_t designs = 0;
    bool in_design = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        try
        {
            const size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.resize(hash);
            const std::vector<std::string> words = split_words(line);
            if (words.empty())
                continue;
            if (words[0] == "patch")
            {
                if (in_design)
                    throw failure("patch inside a patch");
                // The name runs from the first quote to the last, so it may contain quotes itself.
                // With a single quote on the line, open equals close and the line is refused.
                const size_t open = line.find('"'), close = line.rfind('"');
                if (open == std::string::npos || close <= open)
                    throw failure("patch needs a quoted name");
                const std::string name = line.substr(open + 1, close - open - 1);
                check_name(name);
                // Tested before indexing: the 72nd patch line arrives with designs at 71. The
                // messages spell the number out, so they must change along with design_count.
                if (designs == design_count)
                    throw failure("more than 71 designs");
                metapatch_t& p = bank[designs];
                std::memset(&p, 0, sizeof p);
                metapatch_init_defaults(&p);
                std::strcpy(p.name, name.c_str());
                const std::vector<std::string> rest = split_words(line.substr(close + 1));
                // The colour goes in as an ordinary general statement and so gets the same lookup
                // and range check.
                if (!rest.empty())
                    design_builder(&p).statement({"general", "color=" + rest[0]});
                in_design = true;
            }
            else if (words[0] == "end")
            {
                if (!in_design)
                    throw failure("end without patch");
                in_design = false;
                ++designs;
            }
            else if (words[0] == "old-empty")
            {
                for (size_t i = 1; i < words.size(); ++i)
                    old_empty.push_back(std::stoul(words[i]));
            }
            else if (in_design)
            {
                design_builder(&bank[designs]).statement(words);
            }
            else
            {
                throw failure("statement outside a patch");
            }
        }
        catch (const std::exception& e)
        {
            throw failure("line " + std::to_string(number) + ": " + e.what());
        }
    }
    // A missing final "end" is caught by in_design, with designs still at 70.
    if (in_design || designs != design_count)
        throw failure("expected exactly 71 complete designs, got " + std::to_string(designs));

    for (size_t i = designs; i < metapatch_bank_size; ++i)
        metapatch_init_empty(&bank[i]);
    for (size_t slot : old_empty)
    {
        if (slot < designs || slot >= metapatch_bank_size)
            throw failure("old-empty slot " + std::to_string(slot) + " is not an empty slot");
        init_old_empty(&bank[slot]);
    }
    // Loading renews slots in the old empty form, so a design that matched it would be replaced.
    for (size_t i = 0; i < designs; ++i)
        if (metapatch_is_old_empty_form(&bank[i]))
            throw failure(std::string("design '") + bank[i].name + "' looks like an empty patch");
    const uint8_t* osc0 = metapatch_slot_bytes(bank[0].body, metapatch_section_osc, 0);
    if (osc0[0] == 0 || bank[0].body[metapatch_general_volume] == 0)
        throw failure("the start-up patch must sound");
    return bank;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: make_factory_bank DESIGNS OUTPUT\n";
        return 2;
    }
    try
    {
        std::ifstream in(argv[1]);
        if (!in)
            throw failure(std::string("cannot read ") + argv[1]);
        // The bank is finished before the output is opened and truncated, so a bad description
        // leaves an existing output file untouched.
        const std::vector<metapatch_t> bank = build_bank(in);

        std::vector<uint8_t> image(metapatch_raw_bank_image_size);
        image[0] = metapatch_bank_tag_raw;
        image[1] = metapatch_serial_version;
        for (size_t i = 0; i < metapatch_bank_size; ++i)
        {
            // Each serialised patch has two leading bytes that are dropped here, as the image
            // carries its tag and version once at the front. Record i starts at 2 + i *
            // metapatch_serial_record_size, so the first is at byte 2.
            uint8_t form[metapatch_serial_size];
            metapatch_serialize(&bank[i], form);
            std::memcpy(image.data() + 2 + i * metapatch_serial_record_size, form + 2, metapatch_serial_record_size);
        }
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // Also catches a failed open, because the stream stays in its failed state through the
        // write.
        if (!out.flush())
            throw failure(std::string("cannot write ") + argv[2]);
    }
    catch (const std::exception& e)
    {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
