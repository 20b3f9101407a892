// What every registered module kind of every family must do, whatever it
// sounds like: fit its slot and its work memory, start from the same state
// whatever its slot held before, stay finite (and, for oscillators, bounded)
// under any parameter bytes and any input, and never allocate. The cases come
// from the registry lists, so a kind is covered from the moment its line is
// there; its own tests only need to check its sound.
#include "engine/fx/fx_registry.h"
#include "engine/mod/mod_registry.h"
#include "engine/module.h"
#include "engine/osc/osc_registry.h"
#include "engine/random.h"
#include "patch/catalogue.h"

#include "alloc_counter.h"
#include "engine_harness.h"
#include "module_buffers.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

enum class family_t
{
    osc,
    fx,
    mod,
};

struct registered_kind_t
{
    family_t family;
    uint8_t kind;
    const char* class_name;
    size_t size;
    size_t alignment;
};

void PrintTo(const registered_kind_t& k, std::ostream* out)
{
    *out << k.class_name << " (kind " << int(k.kind) << ")";
}

std::vector<registered_kind_t> registered_kinds()
{
    std::vector<registered_kind_t> kinds;
#define SYNTH_OSC_KIND(number, cls) kinds.push_back({family_t::osc, number, #cls, sizeof(cls), alignof(cls)});
#include "engine/osc/osc_registry.def"
#undef SYNTH_OSC_KIND
#define SYNTH_FX_KIND(number, cls) kinds.push_back({family_t::fx, number, #cls, sizeof(cls), alignof(cls)});
#include "engine/fx/fx_registry.def"
#undef SYNTH_FX_KIND
#define SYNTH_MOD_KIND(number, cls) kinds.push_back({family_t::mod, number, #cls, sizeof(cls), alignof(cls)});
#include "engine/mod/mod_registry.def"
#undef SYNTH_MOD_KIND
    return kinds;
}

struct family_limits_t
{
    size_t slot_memory;
    size_t work_memory;
    uint8_t section;
    uint8_t first_module_id;
    uint8_t last_kind; // the family's kinds are 1..last_kind
};

family_limits_t limits(family_t f)
{
    switch (f)
    {
    case family_t::osc: return {synth_osc_slot_memory, synth_osc_work_memory, metapatch_section_osc, 8, synth_osc_kinds};
    case family_t::fx: return {synth_fx_slot_memory, synth_fx_work_memory, metapatch_section_fx, 11, synth_fx_kinds};
    case family_t::mod: return {synth_mod_slot_memory, synth_mod_work_memory, metapatch_section_mod, 16, synth_mod_kinds};
    }
    return {};
}

// Oscillator output is a voice's raw signal before its level. Physical
// models may overshoot full scale at extreme settings, but a slowly growing
// instability ends up far beyond this. Effects (resonance, drive, gain) and
// modulators (arithmetic) only have to stay finite.
constexpr float oscillator_bound = 64.0f;

constexpr size_t guard_bytes = 256;
constexpr uint8_t guard_pattern = 0xC3;
constexpr int slot_bytes = 20;

// 64-byte aligned memory with a guard area after the part the module may use.
struct guarded_memory_t
{
    size_t size;
    uint8_t* bytes;

    explicit guarded_memory_t(size_t n)
        : size(n), bytes(static_cast<uint8_t*>(::operator new(n + guard_bytes, std::align_val_t(64))))
    {
        fill(0x00);
    }
    ~guarded_memory_t() { ::operator delete(bytes, std::align_val_t(64)); }
    guarded_memory_t(const guarded_memory_t&) = delete;
    guarded_memory_t& operator=(const guarded_memory_t&) = delete;

    void fill(uint8_t v)
    {
        std::memset(bytes, v, size);
        std::memset(bytes + size, guard_pattern, guard_bytes);
    }
    bool holds(uint8_t v) const
    {
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != v)
                return false;
        return guard_intact();
    }
    bool guard_intact() const
    {
        for (size_t i = 0; i < guard_bytes; ++i)
            if (bytes[size + i] != guard_pattern)
                return false;
        return true;
    }
};

enum class stimulus_t
{
    silence,
    impulses,
    noise,
};

// One module slot of any family with everything its context points at, fed
// the way the voice renderer feeds it, from a seeded generator.
class kind_rig_t : ModuleBuffers
{
public:
    explicit kind_rig_t(const registered_kind_t& k)
        : kind(k), lim(limits(k.family)), slot(lim.slot_memory), work(lim.work_memory)
    {
    }

    ~kind_rig_t() { destroy(); }

    // Builds the kind in the slot (as it stands) from a fixed random sequence.
    bool build()
    {
        destroy();
        synth_random_seed(99);
        switch (kind.family)
        {
        case family_t::osc: osc = synth_dsp_osc_create(kind.kind, slot.bytes, work.bytes); return osc != nullptr;
        case family_t::fx: fx = synth_dsp_fx_create(kind.kind, slot.bytes, work.bytes); return fx != nullptr;
        case family_t::mod: mod = synth_dsp_mod_create(kind.kind, slot.bytes, work.bytes); return mod != nullptr;
        }
        return false;
    }

    void destroy()
    {
        if (osc)
            osc->~synth_dsp_osc();
        if (fx)
            fx->~synth_dsp_fx();
        if (mod)
            mod->~synth_dsp_mod();
        osc = nullptr;
        fx = nullptr;
        mod = nullptr;
    }

    void restart_inputs(uint32_t seed, stimulus_t s)
    {
        rng.seed(seed);
        stimulus = s;
        block_index = 0;
        level = 1.0f;
        gate_open = false;
        std::memset(gates, 0, sizeof gates);
        for (int i = 0; i < synth_value_slot_count; ++i)
            slots.module[i] = synth_value_slot_no_module;
    }

    // Renders one block; the values to check (the output block, both buses,
    // or the modulator's value) are appended to `out`. Allocations made by
    // the module are added to `allocations`.
    void block(std::vector<float>& out, size_t& allocations)
    {
        if (block_index % 50 == 0)
            new_parameters();
        next_inputs();
        alloc_counter::Scope scope;
        switch (kind.family)
        {
        case family_t::osc: process_osc(); break;
        case family_t::fx: process_fx(); break;
        case family_t::mod: process_mod(); break;
        }
        allocations += scope.count();
        switch (kind.family)
        {
        case family_t::osc: out.insert(out.end(), output, output + synth_block_size); break;
        case family_t::fx:
            out.insert(out.end(), main, main + synth_block_size);
            out.insert(out.end(), aux, aux + synth_block_size);
            break;
        case family_t::mod: out.push_back(mod_value); out.push_back(mod_ctx_output); break;
        }
        ++block_index;
    }

    registered_kind_t kind;
    const family_limits_t lim;
    guarded_memory_t slot;
    guarded_memory_t work;

private:
    // A byte as stored forms and mappings can leave it: the edges (0, 127,
    // 128 for a value slot or an unknown code, 255) often, anything else too.
    uint8_t any_byte()
    {
        static constexpr uint8_t edges[] = {0, 127, 128, 255, 64, 1};
        const uint32_t r = rng() % 8;
        return r < 3 ? edges[rng() % std::size(edges)] : uint8_t(rng() % 256);
    }

    void new_parameters()
    {
        params[0] = kind.kind;
        for (int i = 1; i < slot_bytes; ++i)
        {
            params[i] = any_byte();
            own[i] = any_byte();
        }
        own[0] = params[0];
        use_own = rng() % 2 == 0;
        const uint8_t module_id = uint8_t(lim.first_module_id + (rng() % 3));
        for (int j = 0; j < synth_value_slot_count; ++j)
        {
            slots.target[j] = nullptr;
            slots.saved[j] = 0;
            slots.module[j] = synth_value_slot_no_module;
            slots.value[j] = float(int(rng() % 400) - 136);
            if (rng() % 4 == 0)
            {
                // The summed mappings onto one of the module's outputs.
                slots.module[j] = module_id;
                slots.saved[j] = uint8_t(rng() % 4);
                slots.value[j] = float(int(rng() % 129) - 64) / 16.0f;
            }
        }
        for (float& p : pitch_sources)
            p = 1.0f + float(rng() % 12700) / 100.0f;
        for (float& e : expressions)
            e = float(rng() % 101) / 100.0f;
        for (uint8_t& g : gates)
            g = uint8_t(rng() % 2);
        gates[0] = 0;
        const uint32_t l = rng() % 4;
        level = l == 0 ? 0.0f : l == 1 ? 1.0f : float(rng() % 101) / 100.0f;
        bend = float(int(rng() % 201) - 100) / 100.0f;
    }

    float stimulus_sample(int i)
    {
        switch (stimulus)
        {
        case stimulus_t::silence: return 0.0f;
        case stimulus_t::impulses: return i == 0 && block_index % 97 == 0 ? 1.0f : 0.0f;
        case stimulus_t::noise: return float(int(rng() % 2001) - 1000) / 1000.0f;
        }
        return 0.0f;
    }

    void next_inputs()
    {
        for (int i = 0; i < synth_block_size; ++i)
        {
            input_left[i] = stimulus_sample(i);
            input_right[i] = stimulus_sample(i);
            main[i] = stimulus_sample(i);
            aux[i] = stimulus_sample(i);
            output[i] = std::numeric_limits<float>::quiet_NaN(); // every sample must be written
        }
        for (float& s : sources)
            s = stimulus == stimulus_t::silence ? 0.0f : float(int(rng() % 2001) - 1000) / 1000.0f;
        sources[0] = 0.0f;
        for (uint8_t& f : trigger_flags)
            f = stimulus == stimulus_t::silence ? 0 : uint8_t(rng() % 16 == 0);
    }

    void process_osc()
    {
        auto ctx = context<synth_dsp_osc_ctx_t>(lim.first_module_id);
        ctx.level = level;
        ctx.bend = bend;
        ctx.gate = level > 0.0f;
        ctx.onset = ctx.gate && !gate_open;
        gate_open = ctx.gate;
        ctx.own_params = use_own ? own : nullptr;
        osc->process(&ctx);
    }

    void process_fx()
    {
        auto ctx = context<synth_dsp_fx_ctx_t>(lim.first_module_id);
        ctx.tick = uint32_t(block_index);
        fx->process(&ctx);
    }

    void process_mod()
    {
        auto ctx = context<synth_dsp_mod_ctx_t>(lim.first_module_id);
        ctx.output = std::numeric_limits<float>::quiet_NaN();
        ctx.tick = uint32_t(block_index);
        mod_value = mod->process(&ctx);
        mod_ctx_output = ctx.output;
    }

    synth_dsp_osc* osc = nullptr;
    synth_dsp_fx* fx = nullptr;
    synth_dsp_mod* mod = nullptr;

    std::mt19937 rng;
    stimulus_t stimulus = stimulus_t::silence;
    uint64_t block_index = 0;
    bool use_own = false;
    float level = 1.0f;
    float bend = 0.0f;
    bool gate_open = false;
    float mod_value = 0.0f;
    float mod_ctx_output = 0.0f;
};

std::string case_name(const testing::TestParamInfo<registered_kind_t>& info)
{
    std::string n = info.param.class_name;
    const std::string prefix = "synth_dsp_";
    return n.rfind(prefix, 0) == 0 ? n.substr(prefix.size()) : n;
}

class ModuleConformance : public testing::TestWithParam<registered_kind_t>
{
};

} // namespace

TEST(ModuleRegistry, KindsAreInRangeSortedAndOnceEach)
{
    const std::vector<registered_kind_t> kinds = registered_kinds();
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        const registered_kind_t& k = kinds[i];
        EXPECT_GE(k.kind, 1) << k.class_name;
        EXPECT_LE(k.kind, limits(k.family).last_kind) << k.class_name;
        if (i > 0 && kinds[i - 1].family == k.family)
        {
            EXPECT_LT(kinds[i - 1].kind, k.kind) << k.class_name << " is out of order or listed twice";
        }
        // The class is the one the catalogue names for that kind number.
        const metapatch_module_t* m = metapatch_module_of_kind(limits(k.family).section, k.kind);
        ASSERT_NE(m, nullptr) << k.class_name;
        const std::string expected_suffix = std::string("_") + m->id;
        const std::string cls = k.class_name;
        if (!(k.family == family_t::mod && k.kind == synth_mod_kind_stepsequencer))
        {
            EXPECT_TRUE(cls.size() >= expected_suffix.size() &&
                        cls.compare(cls.size() - expected_suffix.size(), expected_suffix.size(), expected_suffix) == 0)
                << cls << " registered as kind " << int(k.kind) << " (" << m->id << ")";
        }
    }
}

TEST(ModuleRegistry, FactoriesBuildExactlyTheRegisteredKinds)
{
    // Unregistered numbers (0, the replicant, kinds still to come, numbers
    // outside the family) build nothing and leave both memories untouched.
    const std::vector<registered_kind_t> kinds = registered_kinds();
    for (family_t f : {family_t::osc, family_t::fx, family_t::mod})
    {
        kind_rig_t rig({f, 0, "", 0, 0});
        for (int k = 0; k < 256; ++k)
        {
            bool registered = false;
            for (const registered_kind_t& r : kinds)
                registered |= r.family == f && r.kind == k;
            rig.kind.kind = uint8_t(k);
            rig.slot.fill(0xA5);
            rig.work.fill(0x5A);
            const bool built = rig.build();
            EXPECT_EQ(built, registered) << "family " << int(f) << " kind " << k;
            if (built)
            {
                rig.destroy();
                continue;
            }
            EXPECT_TRUE(rig.slot.holds(0xA5) && rig.work.holds(0x5A)) << "family " << int(f) << " kind " << k;
        }
    }
}

TEST_P(ModuleConformance, BuildsInPlaceAndFitsItsSlot)
{
    const registered_kind_t& k = GetParam();
    kind_rig_t rig(k);
    EXPECT_LE(k.size, rig.lim.slot_memory);
    EXPECT_LE(k.alignment, 16u);
    rig.slot.fill(0xFF); // a previous object's leftovers
    ASSERT_TRUE(rig.build());
    EXPECT_TRUE(rig.slot.guard_intact());
    EXPECT_TRUE(rig.work.guard_intact());
}

TEST_P(ModuleConformance, BuildingAgainInTheSameMemoryRendersTheSame)
{
    // Whatever the slot and the work memory held, a new object starts from
    // the same state: the second build finds the first one's leftovers, the
    // third finds bytes that read as NaN.
    kind_rig_t rig(GetParam());
    std::vector<float> first, again;
    size_t allocations = 0;
    ASSERT_TRUE(rig.build());
    rig.restart_inputs(5, stimulus_t::noise);
    for (int b = 0; b < 300; ++b)
        rig.block(first, allocations);

    for (uint8_t leftovers : {uint8_t(0x00), uint8_t(0xFF)})
    {
        rig.destroy();
        if (leftovers != 0)
        {
            rig.slot.fill(leftovers);
            rig.work.fill(leftovers);
        }
        ASSERT_TRUE(rig.build());
        rig.restart_inputs(5, stimulus_t::noise);
        again.clear();
        for (int b = 0; b < 300; ++b)
            rig.block(again, allocations);
        ASSERT_EQ(again.size(), first.size());
        EXPECT_EQ(std::memcmp(again.data(), first.data(), first.size() * sizeof(float)), 0)
            << "leftover byte " << int(leftovers);
    }
}

TEST_P(ModuleConformance, TwoSecondsOfAnyInputStayFiniteWithoutAllocating)
{
    const registered_kind_t& k = GetParam();
    for (stimulus_t s : {stimulus_t::silence, stimulus_t::impulses, stimulus_t::noise})
    {
        kind_rig_t rig(k);
        size_t allocations = 0;
        {
            alloc_counter::Scope scope;
            ASSERT_TRUE(rig.build());
            allocations += scope.count();
        }
        rig.restart_inputs(17 + uint32_t(s), s);
        std::vector<float> out;
        out.reserve(2 * synth_block_size);
        for (int b = 0; b < 2000; ++b)
        {
            out.clear();
            rig.block(out, allocations);
            for (size_t i = 0; i < out.size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(out[i])) << "stimulus " << int(s) << " block " << b << " value " << i;
                if (k.family == family_t::osc)
                {
                    ASSERT_LE(std::fabs(out[i]), oscillator_bound) << "stimulus " << int(s) << " block " << b;
                }
            }
            if (k.family == family_t::mod)
            {
                ASSERT_EQ(out[0], out[1]) << "the returned value is the context's output, block " << b;
            }
        }
        EXPECT_EQ(allocations, 0u) << "stimulus " << int(s);
        EXPECT_TRUE(rig.slot.guard_intact()) << "stimulus " << int(s);
        EXPECT_TRUE(rig.work.guard_intact()) << "stimulus " << int(s);
    }
}

TEST_P(ModuleConformance, PlaysThroughTheVoiceWithoutAllocating)
{
    // The kind in every slot of its family of a default patch, played and
    // released through the engine under the counting allocator.
    const registered_kind_t& k = GetParam();
    const uint8_t section = limits(k.family).section;
    EngineHarness h;
    metapatch_init_defaults(&h.patch);
    for (uint8_t s = 0; s < metapatch_sections[section].slot_count; ++s)
        test_patches::set(&h.patch, section, s, 0, k.kind);
    ASSERT_EQ(metapatch_slot_bytes(h.patch.body, section, 0)[0], k.kind);
    std::vector<float> input(synth_block_size);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = i % 7 == 0 ? 0.9f : -0.2f;
    h.input_left = h.input_right = input.data();
    float l[synth_block_size], r[synth_block_size];
    h.render_block(l, r); // the first block builds the voices' modules
    const std::vector<uint8_t> on = {0x90, 60, 100, 0x90, 67, 30}, off = {0x80, 60, 0, 0x80, 67, 0};
    alloc_counter::Scope scope;
    h.send(on);
    for (int b = 0; b < 400; ++b)
    {
        if (b == 250)
            h.send(off);
        h.render_block(l, r);
        for (int i = 0; i < synth_block_size; ++i)
            ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << "block " << b;
    }
    EXPECT_EQ(scope.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Registered, ModuleConformance, testing::ValuesIn(registered_kinds()), case_name);
