// Mapping stage: claims the modulated value slots and computes their values;
// after the block, puts the rewritten parameter bytes back.
#include "engine/voice/voice_block.h"

namespace synth_voice_stage {

namespace {

constexpr int mapping_base = int(metapatch_section_offsets[metapatch_section_mappings]);

float curve_value(float a, float c)
{
    const float m = synth_clamp(std::fabs(a), 0.0f, 1.0f);
    const float x = 63.0f * m;
    float r;
    if (c < 0.5f)
    {
        const float lo = synth_lerp(curve_log, x), lin = synth_lerp(curve_linear, x);
        r = lo + (lin - lo) * 2.0f * c;
    }
    else
    {
        const float lin = synth_lerp(curve_linear, x), hi = synth_lerp(curve_exp, x);
        r = lin + (hi - lin) * (2.0f * c - 1.0f);
    }
    return a < 0.0f ? -r : r;
}

float smooth_mapping(synth_mapping_smoother_t& sm, float curved, float u)
{
    bool recompute = false;
    if (u != sm.amount)
    {
        sm.amount = u;
        sm.target = curved;
        recompute = true;
    }
    else if (curved != sm.target)
    {
        sm.target = curved;
        recompute = true;
    }
    if (recompute)
    {
        const float index = 127.0f * u;
        sm.blocks = uint64_t(synth_lerp(glide_blocks, index));
        sm.step = sm.blocks > 0 ? synth_lerp(glide_inverse, index) * (sm.target - sm.current) : 0.0f;
    }
    if (sm.blocks > 0)
    {
        sm.current += sm.step;
        --sm.blocks;
    }
    else
        sm.current = sm.target;
    return sm.current;
}

// Slots are claimed in order and never freed within a block, so the slots
// below `used` are taken and the rest free: the next free slot is `used`.
struct slot_claims_t
{
    synth_mod_value_slots_t& s;
    int used = 0;

    // A claimed byte names its slot, so finding it takes no search; a byte
    // that was 128 or more before the block names no slot that points back.
    int param(uint8_t* address)
    {
        const int named = *address & 0x7F;
        if ((*address & 0x80) != 0 && named < used && s.target[named] == address)
            return named;
        if (used == synth_value_slot_count)
            return -1;
        const int j = used++;
        s.target[j] = address;
        s.saved[j] = *address;
        s.value[j] = float(*address);
        *address = uint8_t(0x80 | j);
        return j;
    }

    int output(uint8_t module_id, uint8_t output)
    {
        for (int j = 0; j < used; ++j)
            if (s.module[j] == module_id && s.saved[j] == output)
                return j;
        if (used == synth_value_slot_count)
            return -1;
        const int j = used++;
        s.target[j] = nullptr;
        s.module[j] = module_id;
        s.saved[j] = output;
        s.value[j] = 0.0f;
        return j;
    }
};

void read_terms(const block_t& b, int base, synth_mapping_terms_t& t)
{
    const float mn = b.P(base + metapatch_mapping_min), mx = b.P(base + metapatch_mapping_max);
    t.lo = std::min(mn, mx) / 127.0f;
    t.hi = std::max(mn, mx) / 127.0f;
    t.inverted = mx < mn;
    t.curve = synth_unipolar(b.P(base + metapatch_mapping_curve));
    t.smoothing = synth_unipolar(b.P(base + metapatch_mapping_smoothing));
    t.amount = synth_bipolar(b.P(base + metapatch_mapping_amount));
    t.sidechain_amount = synth_bipolar(b.P(base + metapatch_mapping_sidechain_amount));
    t.scale = synth_unipolar(b.P(base + metapatch_mapping_scale));
}

// Looks up the destination of the mapping at `base` and, when its value
// bytes are plain numbers, their values.
void make_plan(const block_t& b, int base, synth_mapping_plan_t& plan)
{
    const uint8_t* m = b.body + base;
    std::memcpy(plan.bytes, m, sizeof plan.bytes);
    plan.made = 1;
    plan.result_made = 0;
    plan.routed = 0;
    plan.kind_offset = -1;
    const uint8_t source = m[metapatch_mapping_source], destination = m[metapatch_mapping_destination_module];
    if (source < 1 || source >= synth_value_source_count || destination >= metapatch_module_id_count)
        return;
    const metapatch_module_coords_t c = metapatch_module_coords_of_id[destination];
    const uint8_t* slot_bytes = metapatch_slot_bytes(b.body, c.section, c.slot);
    // Only a typed section's kind byte names the kind; elsewhere the slot alone does.
    if (c.section < metapatch_section_count && metapatch_sections[c.section].typed)
    {
        plan.kind_offset = int16_t(slot_bytes - b.body);
        plan.kind = slot_bytes[metapatch_kind_byte];
    }
    const metapatch_module_t* kind = metapatch_module_of_slot(b.body, c.section, c.slot);
    if (kind == nullptr)
        return;
    const uint8_t p = m[metapatch_mapping_destination_param];
    if (p >= kind->modulatable_count)
        return;
    const uint8_t t = kind->modulatable[p];
    if (t < metapatch_output_base)
    {
        if (t >= kind->param_count)
            return;
        plan.target = int16_t(slot_bytes - b.body + t);
    }
    else
    {
        plan.output = uint8_t(t - metapatch_output_base);
        if (plan.output >= kind->output_count)
            return;
        plan.target = -1;
    }
    plan.routed = 1;
    plan.plain = 1;
    for (int i = metapatch_mapping_amount; i < metapatch_mapping_size; ++i)
        plan.plain &= m[i] < 128;
    if (plan.plain)
        read_terms(b, base, plan.terms);
}

// The plan still holds for the mapping's bytes as they stand.
bool plan_holds(const block_t& b, const uint8_t* m, const synth_mapping_plan_t& plan)
{
    return plan.made && std::memcmp(plan.bytes, m, sizeof plan.bytes) == 0 &&
           (plan.kind_offset < 0 || b.body[plan.kind_offset] == plan.kind);
}

// The value mapping `plan` adds for source value v and sidechain value w.
float mapping_result(const block_t& b, const synth_mapping_plan_t& plan, int base, synth_mapping_smoother_t& sm,
                     float v, bool sidechained, float w)
{
    synth_mapping_terms_t live;
    if (!plan.plain)
        read_terms(b, base, live);
    const synth_mapping_terms_t& t = plan.plain ? plan.terms : live;

    // Range: equal bounds act as a threshold at that value.
    const float magnitude = std::fabs(v);
    float a = t.hi > t.lo ? synth_clamp((magnitude - t.lo) / (t.hi - t.lo), 0.0f, 1.0f) : (magnitude >= t.lo ? 1.0f : 0.0f);
    if (t.inverted)
        a = 1.0f - a;
    if (v < 0.0f)
        a = -a;

    const float curved = curve_value(a, t.curve);
    const float q = smooth_mapping(sm, curved, t.smoothing);
    float amount = t.amount;
    if (sidechained)
        amount = synth_clamp(t.sidechain_amount * w + amount, -1.0f, 1.0f);
    const float r = amount * q * t.scale;
    return std::isfinite(r) ? r : 0.0f;
}

// Claims the slot of the routed mapping k and adds its value.
void run_mapping(block_t& b, slot_claims_t& claims, int k, float* feedback)
{
    synth_mod_value_slots_t& s = b.slots;
    synth_mapping_plan_t& plan = b.st->mapping_plan[k];
    const int base = mapping_base + k * metapatch_mapping_size;
    const uint8_t* m = b.body + base;
    const float* sources = b.voice->head.sources;
    const bool output = plan.target < 0;
    int slot;
    if (!output)
        slot = claims.param(b.body + plan.target);
    else
    {
        const uint8_t destination = m[metapatch_mapping_destination_module];
        slot = claims.output(destination, plan.output);
        if (slot >= 0 && destination == matrix_module_id && plan.output < 4)
            b.cc_mapped[plan.output] = true;
    }
    if (slot < 0)
        return;
    const float v = sources[m[metapatch_mapping_source]];
    const uint8_t sidechain = m[metapatch_mapping_sidechain];
    const bool sidechained = sidechain >= 1 && sidechain < synth_value_source_count;
    const float w = sidechained ? sources[sidechain] : 0.0f;
    synth_mapping_smoother_t& sm = b.st->mapping[k];
    float r;
    // Same inputs and a settled smoother give the same result: the smoother
    // would hold its value, and the rest is a function of the inputs.
    if (plan.result_made && v == plan.source_value && w == plan.sidechain_value && sm.blocks == 0 &&
        sm.current == sm.target && sm.amount == plan.terms.smoothing)
        r = plan.result;
    else
    {
        r = mapping_result(b, plan, base, sm, v, sidechained, w);
        plan.result_made = plan.plain;
        plan.source_value = v;
        plan.sidechain_value = w;
        plan.result = r;
    }
    if (feedback != nullptr)
        feedback[k] = r;
    s.value[slot] = output ? s.value[slot] + r : synth_clamp(s.value[slot] + 127.0f * r, 0.0f, 127.0f);
}

// The routes still hold for the body as it stands before any claim.
bool routes_hold(const block_t& b, const synth_mapping_routes_t& routes)
{
    if (!routes.valid || std::memcmp(routes.bytes, b.body + mapping_base, sizeof routes.bytes) != 0)
        return false;
    for (int i = 0; i < routes.watched_count; ++i)
    {
        const synth_mapping_plan_t& plan = b.st->mapping_plan[routes.watched[i]];
        if (b.body[plan.kind_offset] != plan.kind)
            return false;
    }
    return true;
}

// Lists the routed mappings and those whose plan read a kind byte. A claim
// that rewrote a watched kind byte would make the plans depend on the order
// within the block; such a patch keeps the long way.
void make_routes(const block_t& b, synth_mapping_routes_t& routes)
{
    routes.routed_count = routes.watched_count = 0;
    routes.valid = 1;
    for (int k = synth_value_slot_count - 1; k >= 0; --k)
    {
        const synth_mapping_plan_t& plan = b.st->mapping_plan[k];
        if (plan.routed)
            routes.routed[routes.routed_count++] = uint8_t(k);
        if (plan.kind_offset >= 0)
            routes.watched[routes.watched_count++] = uint8_t(k);
    }
    for (int i = 0; i < routes.routed_count; ++i)
    {
        const synth_mapping_plan_t& plan = b.st->mapping_plan[routes.routed[i]];
        for (int w = 0; w < routes.watched_count; ++w)
            if (plan.target >= 0 && plan.target == b.st->mapping_plan[routes.watched[w]].kind_offset)
                routes.valid = 0;
    }
}

} // namespace

void mapping_stage(block_t& b)
{
    synth_mod_value_slots_t& s = b.slots;
    // Only restore_body reads a slot's target, and only below the claimed
    // count; the stages read every slot's value, module and saved byte.
    for (int j = 0; j < synth_value_slot_count; ++j)
    {
        s.value[j] = 0.0f;
        s.saved[j] = 0;
        s.module[j] = synth_value_slot_no_module;
    }
    std::memset(b.cc_mapped, 0, sizeof b.cc_mapped);
    slot_claims_t claims {s};
    float* feedback = b.voice->head.mapping_feedback;
    if (feedback != nullptr)
        std::fill(feedback, feedback + synth_value_slot_count, 0.0f);
    synth_mapping_routes_t& routes = b.st->mapping_routes;

    if (routes_hold(b, routes))
    {
        for (int i = 0; i < routes.routed_count; ++i)
            run_mapping(b, claims, routes.routed[i], feedback);
    }
    else
    {
        std::memcpy(routes.bytes, b.body + mapping_base, sizeof routes.bytes);
        // Later mappings first: a mapping may modulate the bytes of one
        // before it, which then reads them through the claimed slot.
        for (int k = synth_value_slot_count - 1; k >= 0; --k)
        {
            const int base = mapping_base + k * metapatch_mapping_size;
            synth_mapping_plan_t& plan = b.st->mapping_plan[k];
            if (!plan_holds(b, b.body + base, plan))
                make_plan(b, base, plan);
            if (plan.routed)
                run_mapping(b, claims, k, feedback);
        }
        make_routes(b, routes);
    }
    b.slots_used = claims.used;
}

void restore_body(block_t& b)
{
    synth_voice_feedback_t& head = b.voice->head;
    const int used = b.slots_used;
    std::fill(head.modulated_offset + used, head.modulated_offset + synth_value_slot_count, int16_t(-1));
    for (int j = 0; j < used; ++j)
    {
        uint8_t* target = b.slots.target[j];
        if (target == nullptr)
        {
            head.modulated_offset[j] = -1;
            continue;
        }
        head.modulated_offset[j] = int16_t(target - b.body);
        head.modulated_value[j] = uint8_t(synth_clamp(b.slots.value[j], 0.0f, 127.0f));
        *target = b.slots.saved[j];
    }
}

} // namespace synth_voice_stage
