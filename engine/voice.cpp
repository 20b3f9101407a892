/*
 * Renders one block of a synthesizer voice, from mapped modulation through oscillators, two effect
 * buses and reverb to a stereo output. synth_voice_render gathers the shared data in a block_t and
 * runs the stages in a fixed order: mappings, oscillators, effects, output, then clock, gate and
 * pitch, and last the envelope, macros and modulators. The control stages follow the audio, so the
 * audio stages work with trigger flags, pitches and modulator values left by the previous block.
 * During a block the patch body holds slot markers in place of modulated bytes; mapping_stage
 * writes them and restore_body must take them out again.
 */
#include "engine/voice.h"

#include "engine/fx/fx_kinds.h"
#include "engine/mod/mod_kinds.h"
#include "engine/osc/osc_kinds.h"
#include "engine/random.h"
#include "engine/tables.h"
#include "patch/catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Body offsets of the general blocks read here.
constexpr int byte_volume = 0;
constexpr int byte_semitone = 2;
constexpr int byte_fine = 3;
constexpr int byte_glide_time = 4;
constexpr int byte_glide_type = 5;
// The blocks start 16 bytes apart and the stages add a small offset to the base, so mix_main_base
// + 4 is body byte 36, the level of the main bus.
constexpr int velenv_base = 16;
constexpr int mix_main_base = 32;
constexpr int mix_aux_base = 48;
constexpr int reverb_base = 64;
constexpr int arp_base = 80;
constexpr int macros_base = 96;
constexpr int macros2_base = 112;

constexpr float slow_coefficient = 0.99856144f; // level followers
// Applied once per block, not per sample: it equals slow_coefficient to the 48th power, so pan
// moves at the pace of the slow per-sample ramps.
constexpr float pan_coefficient = 0.93323338f;
// Also a per-block factor, the square of pan_coefficient, so bend settles twice as fast as pan.
constexpr float bend_coefficient = 0.8709245f;
constexpr uint32_t fade_blocks = 16;
// Counted in blocks: a note driven by expression opens its key gate on the 22nd consecutive block
// with a key held and the level above zero.
constexpr uint32_t expression_gate_delay = 22;
constexpr uint8_t patch_module_id = 0;
constexpr uint8_t matrix_module_id = 5;

// Index 6 is the quarter note with 24 ticks, which the arpeggiator falls back to. The same indices
// select the trigger flags from flag_division upward.
constexpr uint32_t division_ticks[synth_clock_division_count] = {384, 288, 192, 96, 48, 32, 24, 16, 12, 8, 6, 4, 3, 2};

// Trigger flags by trigger-source choice.
enum : int
{
    // The 14 divisions take flags 6 to 19, one for each entry of division_ticks, so a flag added
    // here has to stay clear of that run.
    flag_mono = 1,
    flag_legato = 2,
    flag_note_played = 3,
    flag_last_released = 4,
    flag_note_transition = 5,
    flag_division = 6,
    flag_arp_step = 24,
    flag_sync_reset = 25,
};

enum : int
{
    // Positions in head.sources, which mappings select by number; 0 means no source. The names
    // ending in 1 begin a run: ctrl covers 2 to 5 and the macros cover 28 to 41, so the entry
    // after a run must not move down into it.
    source_expression = 1,
    source_ctrl1 = 2,
    source_pitch = 6,
    source_bend = 7,
    source_hold = 8,
    source_pitch_class = 9,
    source_arp = 10,
    source_velenv = 11,
    source_mod1 = 12,
    source_macro1 = 28,
    source_poly1 = 42,
    source_constant = 45,
    source_random = 46,
};

// A NaN passes through unchanged because both comparisons are false, so callers that must exclude
// it test with std::isfinite. Needs lo <= hi.
float clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// One smoothing step toward t; returns the new state.
inline float ramp(float& s, float t, float c)
{
    // Keeps the fraction c of the remaining distance: from 0 toward 1 with c = 0.9 the state
    // becomes 0.1, then 0.19.
    s = (s - t) * c + t;
    return s;
}

// A per-sample one-pole ramp over a whole block in closed form,
// s_i = t + (s_0 - t) c^i, so the gains of a block come without a serial
// dependency from sample to sample.
struct ramp_powers_t
{
    float p[synth_block_size]; // c^1 .. c^48
};

// Multiplies up in double and narrows only on storing, so rounding does not build up over the 48
// products. Entry i holds the power i + 1, since the first sample of a block has already moved one
// step.
constexpr ramp_powers_t make_powers(double c)
{
    ramp_powers_t r {};
    double x = 1.0;
    for (int i = 0; i < synth_block_size; ++i)
    {
        x *= c;
        r.p[i] = float(x);
    }
    return r;
}

// Over a block the fast ramp keeps about 76% of the distance to its target and the slow one about
// 93%.
constexpr ramp_powers_t fast_powers = make_powers(0.9942582);
constexpr ramp_powers_t slow_powers = make_powers(0.99856144);

// Fills g with this block's gains ramping s toward t; s ends at the last one.
inline void ramp_gains(float& s, float t, const ramp_powers_t& c, float* g)
{
    // The new state is read from the last gain, so the next block continues exactly where this one
    // ended. When s already equals t the block is filled with a constant.
    const float d = s - t;
    if (d == 0.0f)
    {
        for (int i = 0; i < synth_block_size; ++i)
            g[i] = t;
        return;
    }
    for (int i = 0; i < synth_block_size; ++i)
        g[i] = t + d * c.p[i];
    // Landing exactly on t matters: a decaying ramp would otherwise creep toward 0 without
    // reaching it, and silent_ramp, which compares with exact zero, could not skip the bus.
    s = std::fabs(g[synth_block_size - 1] - t) < 1e-9f ? t : g[synth_block_size - 1];
}

// Everything one render call shares between its stages.
struct block_t
{
    // The object lives on the stack of one render call and is not cleared as a whole. slots and
    // cc_mapped become valid in mapping_stage, the buses and expressions in oscillator_stage, and
    // the reverb buffer in output_stage.
    synth_voice_t* voice;
    synth_voice_render_state_t* st;
    const synth_voice_note_t* note;
    uint8_t* body;
    uint32_t time;
    const KeyTuningTable* tuning;
    float* activity_state;  // followers, displayed voice only
    float* activity;        // display values, displayed voice only
    uint32_t monitor_point;
    const float* input_left;
    const float* input_right;

    synth_mod_value_slots_t slots;
    bool cc_mapped[4];

    alignas(16) float osc_out[synth_block_size];
    alignas(16) float scratch[4][synth_block_size];
    alignas(16) float main[synth_block_size];
    alignas(16) float aux[synth_block_size];
    alignas(16) float monitor[synth_block_size];
    alignas(16) float reverb[synth_block_size];
    float expressions[synth_expression_count];

    // Reads a parameter with its modulation. A claimed byte holds a marker instead of its value,
    // so code that reads body[offset] directly sees the marker; use P, U or B for a byte that a
    // mapping may change.
    float P(int offset) const { return synth_param_value(body[offset], &slots); }
    float U(int offset) const { return synth_unipolar(P(offset)); }
    float B(int offset) const { return synth_bipolar(P(offset)); }
};

const float silence_block[synth_block_size] = {};

// ---- activity display -----------------------------------------------------

float display_of(float x)
{
    // The curve 1 - (1 - x)^8 lifts quiet levels and is cut down to tenths: x = 0.1 gives 1 - 0.43
    // = 0.57, shown as 0.5. The two limits force a clean 0 and 1 at the ends.
    if (x < 0.02f)
        return 0.0f;
    if (x > 0.92f)
        return 1.0f;
    return std::trunc(10.0f - 10.0f * std::pow(1.0f - x, 8.0f)) / 10.0f;
}

// Follows |x| over a block and returns the display value. The one-pole
// follower unrolled: s_48 = c^48 s_0 + (1 - c) sum c^(47 - i) |x_i|.
float follow(block_t& b, int follower, const float* x)
{
    // Dereferences activity_state, so callers test that pointer first. The last sample has weight
    // c^0 = 1, which the power table does not hold, and is therefore added outside the loop.
    float sum = 0.0f;
    for (int i = 0; i < synth_block_size - 1; ++i)
        sum += slow_powers.p[synth_block_size - 2 - i] * std::fabs(x[i]);
    sum += std::fabs(x[synth_block_size - 1]);
    float& s = b.activity_state[follower];
    s = slow_powers.p[synth_block_size - 1] * s + (1.0f - slow_coefficient) * sum;
    return display_of(s);
}

// Display entries 0 to 10 describe the main path from oscillators to reverb send, and the same
// point on the aux path is 11 higher. Entry 22 is the reverb, 23 and 24 the panned pair, 25 and 26
// the pair after the volume.
void set_activity(block_t& b, int index, float v)
{
    if (b.activity != nullptr)
        b.activity[index] = v;
}

// ---- mappings -------------------------------------------------------------

float curve_value(float a, float c)
{
    // Bends the magnitude only and puts the sign back at the end, so negative input mirrors
    // positive. With m at 1 the position is 63, and the guard entry at 64 covers the second read
    // of the interpolation.
    const float m = clamp(std::fabs(a), 0.0f, 1.0f);
    const float x = 63.0f * m;
    float r;
    // c blends between neighbouring curves: 0 is log, 0.5 linear and 1 exp. At c = 0.25 the result
    // lies halfway between log and linear, and at 0.75 halfway between linear and exp.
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

// Moves the mapped value toward its target in a straight line over a number of blocks set by u.
// The ramp is planned anew only when u or the target changes, and it starts from the present
// value, so a change in mid-ramp causes no jump.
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
        // One step is a table factor times the distance left at planning time. Zero blocks means
        // no smoothing, and the value then takes the target in this same call.
        sm.step = sm.blocks > 0 ? synth_lerp(glide_inverse, index) * (sm.target - sm.current) : 0.0f;
    }
    if (sm.blocks > 0)
    {
        sm.current += sm.step;
        --sm.blocks;
    }
    else
        sm.current = sm.target;
    // Once the count has run out the value is set to the target itself, which removes the rounding
    // error the added steps leave.
    return sm.current;
}

// Returns the slot that modulates this byte, or -1 when all are taken. Slots are filled from the
// front and not freed within a block, so a match is met before the first free slot and one byte
// cannot get two slots. A second claim would save the marker as if it were the patch value.
int claim_param_slot(block_t& b, uint8_t* address)
{
    synth_mod_value_slots_t& s = b.slots;
    for (int j = 0; j < synth_value_slot_count; ++j)
    {
        if (s.target[j] == address)
            return j;
        if (s.target[j] == nullptr && s.module[j] == synth_value_slot_no_module)
        {
            // The original byte is kept for restore_body and is also the starting value, so
            // mappings add to the patch setting. The byte in the body then becomes 0x80 | j, which
            // needs j to fit in seven bits.
            s.target[j] = address;
            s.saved[j] = *address;
            s.value[j] = float(*address);
            *address = uint8_t(0x80 | j);
            return j;
        }
    }
    return -1;
}

// Finds or takes the slot for a module output, which has no byte in the body. target stays null
// and saved holds the output number instead; the module id tells these slots from parameter slots.
// The sum starts at 0.
int claim_output_slot(block_t& b, uint8_t module_id, uint8_t output)
{
    synth_mod_value_slots_t& s = b.slots;
    for (int j = 0; j < synth_value_slot_count; ++j)
    {
        if (s.module[j] == module_id && s.saved[j] == output)
            return j;
        if (s.target[j] == nullptr && s.module[j] == synth_value_slot_no_module)
        {
            s.module[j] = module_id;
            s.saved[j] = output;
            s.value[j] = 0.0f;
            return j;
        }
    }
    return -1;
}

void mapping_stage(block_t& b)
{
    // Clears the slots and then walks the mappings from the last to the first. A mapping's own
    // bounds, curve and amount are read through the slots, so a change made by a higher-numbered
    // mapping already counts when a lower-numbered one is computed.
    synth_mod_value_slots_t& s = b.slots;
    for (int j = 0; j < synth_value_slot_count; ++j)
    {
        s.value[j] = 0.0f;
        s.target[j] = nullptr;
        s.saved[j] = 0;
        s.module[j] = synth_value_slot_no_module;
    }
    std::memset(b.cc_mapped, 0, sizeof b.cc_mapped);
    float* feedback = b.voice->head.mapping_feedback;
    const float* sources = b.voice->head.sources;

    for (int k = synth_value_slot_count - 1; k >= 0; --k)
    {
        // Zeroed before the checks below, so a mapping that is skipped reports no contribution.
        // Its smoother is left as it was.
        if (feedback != nullptr)
            feedback[k] = 0.0f;
        const int base = int(metapatch_section_offsets[metapatch_section_mappings]) + k * metapatch_mapping_size;
        const uint8_t* m = b.body + base;
        const uint8_t source = m[metapatch_mapping_source], destination = m[metapatch_mapping_destination_module];
        // Source 0 stands for an unused mapping. This test and those below bound every index taken
        // from the patch before it is used in a table.
        if (source < 1 || source >= synth_value_source_count || destination >= metapatch_module_id_count)
            continue;
        const metapatch_module_coords_t c = metapatch_module_coords_of_id[destination];
        const metapatch_module_t* kind = metapatch_module_of_slot(b.body, c.section, c.slot);
        if (kind == nullptr)
            continue;
        const uint8_t p = m[metapatch_mapping_destination_param];
        if (p >= kind->modulatable_count)
            continue;
        // The entry is either a parameter offset within the slot or, from metapatch_output_base
        // upward, an output number with that base added.
        const uint8_t t = kind->modulatable[p];
        int slot;
        bool output = false;
        if (t < metapatch_output_base)
        {
            if (t >= kind->param_count)
                continue;
            slot = claim_param_slot(b, metapatch_slot_bytes(b.body, c.section, c.slot) + t);
        }
        else
        {
            const uint8_t k_out = uint8_t(t - metapatch_output_base);
            if (k_out >= kind->output_count)
                continue;
            slot = claim_output_slot(b, destination, k_out);
            output = true;
            if (slot >= 0 && destination == matrix_module_id && k_out < 4)
                b.cc_mapped[k_out] = true;
        }
        if (slot < 0)
            continue;

        // Range: equal bounds act as a threshold at that value.
        const float v = sources[source];
        // The magnitude is placed between the bounds and the sign reapplied afterwards. With
        // bounds at 0.2 and 0.6 a source of 0.3 gives 0.25 and one of -0.3 gives -0.25.
        const float mn = b.P(base + metapatch_mapping_min), mx = b.P(base + metapatch_mapping_max);
        const float lo = std::min(mn, mx) / 127.0f, hi = std::max(mn, mx) / 127.0f;
        const float magnitude = std::fabs(v);
        float a = hi > lo ? clamp((magnitude - lo) / (hi - lo), 0.0f, 1.0f) : (magnitude >= lo ? 1.0f : 0.0f);
        // A minimum above the maximum reverses the direction: with min 127 and max 0 a source of
        // 0.25 gives 0.75.
        if (mx < mn)
            a = 1.0f - a;
        if (v < 0.0f)
            a = -a;

        const float curved = curve_value(a, synth_unipolar(b.P(base + metapatch_mapping_curve)));
        const float q = smooth_mapping(b.st->mapping[k], curved, synth_unipolar(b.P(base + metapatch_mapping_smoothing)));
        float amount = synth_bipolar(b.P(base + metapatch_mapping_amount));
        const uint8_t sidechain = m[metapatch_mapping_sidechain];
        // The sidechain source shifts the amount and can even turn its sign. Without one the
        // amount is used as set.
        if (sidechain >= 1 && sidechain < synth_value_source_count)
            amount = clamp(synth_bipolar(b.P(base + metapatch_mapping_sidechain_amount)) * sources[sidechain] + amount,
                           -1.0f, 1.0f);
        float r = amount * q * synth_unipolar(b.P(base + metapatch_mapping_scale));
        // A NaN would pass through clamp, stay in the slot and reach the modules that read it.
        if (!std::isfinite(r))
            r = 0.0f;
        if (feedback != nullptr)
            feedback[k] = r;
        // Outputs collect plain sums, while parameters are held within 0 to 127 after every
        // addition, so the order of mappings matters. From 100, +0.5 and then -0.5 gives 127 and
        // then 63.5; the other way round it gives 36.5 and then 100.
        s.value[slot] = output ? s.value[slot] + r : clamp(s.value[slot] + 127.0f * r, 0.0f, 127.0f);
    }
}

// Publishes the modulated value of each parameter slot and puts the saved byte back. It has to be
// the last step that touches the slots, since the control stages still read parameters through the
// markers.
void restore_body(block_t& b)
{
    synth_voice_feedback_t& head = b.voice->head;
    for (int j = 0; j < synth_value_slot_count; ++j)
    {
        uint8_t* target = b.slots.target[j];
        if (target == nullptr)
        {
            // Output slots and free slots have no byte in the body and are reported as offset -1.
            head.modulated_offset[j] = -1;
            continue;
        }
        head.modulated_offset[j] = int16_t(target - b.body);
        head.modulated_value[j] = uint8_t(clamp(b.slots.value[j], 0.0f, 127.0f));
        *target = b.slots.saved[j];
    }
}

// ---- oscillators, buses, effects, output ----------------------------------

template <typename Base> void destroy(Base*& object)
{
    // Runs the destructor without freeing anything, because the object stands in memory handed to
    // slot_module. Clearing the pointer makes a second call harmless.
    if (object != nullptr)
        object->~Base();
    object = nullptr;
}

// The slot's module for `kind`, built anew in the slot's memory when the kind
// changed; null when the family has no such kind.
template <typename Base, typename Create>
Base* slot_module(Base*& object, uint8_t& object_kind, uint8_t kind, Create create, void* memory, void* work)
{
    // The old object must be gone before the new one is built in the same memory. The kind is
    // recorded even when create returns null, so a kind the family lacks is not tried again on
    // each block.
    if (kind != object_kind)
    {
        destroy(object);
        object = create(kind, memory, work);
        object_kind = kind;
    }
    return object;
}

// True when a gain ramp is silent for the whole block.
inline bool silent_ramp(float gain, float t)
{
    return gain == 0.0f && t == 0.0f;
}

// Multiplies x by a gain ramped per sample toward t and adds it into dst.
void mix_into(float* dst, const float* x, float& gain, float t, const ramp_powers_t& c)
{
    // A gain that is zero and stays zero skips the whole mix. A gain still falling to zero is
    // mixed to its end, which avoids a click.
    if (silent_ramp(gain, t))
        return;
    float g[synth_block_size];
    ramp_gains(gain, t, c, g);
    for (int i = 0; i < synth_block_size; ++i)
        dst[i] += x[i] * g[i];
}

void scale_block(float* x, float& gain, float t, const ramp_powers_t& c)
{
    float g[synth_block_size];
    ramp_gains(gain, t, c, g);
    for (int i = 0; i < synth_block_size; ++i)
        x[i] *= g[i];
}

void oscillator_stage(block_t& b, synth_dsp_osc_ctx_t& ctx)
{
    synth_voice_t& v = *b.voice;
    synth_voice_render_state_t& st = *b.st;
    // With the patch expression unmapped an unmapped oscillator defaults to 1 and plays in full.
    // Once it is mapped the default drops to 0, so the patch expression alone drives that
    // oscillator: at 0.3 the level is 0 + 0.3, not a clamped 1.3.
    const float patch_expression = synth_output_modulation(&b.slots, patch_module_id, 0);
    const bool patch_mapped = patch_expression > synth_unmapped_value;
    const float P = patch_mapped ? patch_expression : 0.0f;
    const float D = patch_mapped ? 0.0f : 1.0f;
    float E[synth_osc_slots];
    for (int m = 0; m < synth_osc_slots; ++m)
    {
        const float e = synth_output_modulation(&b.slots, uint8_t(8 + m), 0);
        E[m] = e > synth_unmapped_value ? e : D;
    }
    // The effects receive this array: entry 0 is a constant zero, entry 1 the patch level and the
    // following ones the oscillators.
    b.expressions[0] = 0.0f;
    b.expressions[1] = P;
    for (int m = 0; m < synth_osc_slots; ++m)
        b.expressions[2 + m] = E[m];

    std::memset(b.main, 0, sizeof b.main);
    std::memset(b.aux, 0, sizeof b.aux);
    std::memset(b.monitor, 0, sizeof b.monitor);

    for (int m = 0; m < synth_osc_slots; ++m)
    {
        set_activity(b, m, 0.0f);
        set_activity(b, 11 + m, 0.0f);
        const uint8_t* bytes = metapatch_slot_bytes(b.body, metapatch_section_osc, uint8_t(m));
        const uint8_t k = bytes[0];
        // The kind as written in the patch is noted before any resolving, because a later
        // replicant must see whether this slot is a replicant itself.
        v.osc_kind_seen[m] = k;
        if (k == 0 || k > synth_osc_kind_replicant)
        {
            // An emptied oscillator slot gives up its object, so it starts fresh when the kind
            // returns. Effect slots behave differently and keep theirs.
            destroy(v.osc[m]);
            v.osc_kind[m] = 0;
            continue;
        }
        const uint8_t* params = bytes;
        const uint8_t* own = nullptr;
        uint8_t resolved = k;
        if (k == synth_osc_kind_replicant)
        {
            if (m == 0)
                continue; // nothing to replicate: the slot keeps its object untouched
            // The source is the slot before, or slot 0 when slot 2 follows another replicant. For
            // kinds 5, replicant, replicant both later slots resolve to kind 5 and read the
            // parameters of slot 0, with their own bytes passed along in own_params.
            int source = m - 1;
            if (v.osc_kind_seen[source] == synth_osc_kind_replicant)
                source = m == 2 ? 0 : -1;
            if (source >= 0 && v.osc_kind_seen[source] != synth_osc_kind_replicant)
            {
                resolved = v.osc_kind_seen[source];
                params = metapatch_slot_bytes(b.body, metapatch_section_osc, uint8_t(source));
                own = bytes;
            }
        }
        if (!slot_module(v.osc[m], v.osc_kind[m], resolved, synth_dsp_osc_create, v.osc_memory[m], v.osc_work[m]))
            continue;

        // The two expressions add up and are limited to 1, so 0.5 for the slot and 0.3 for the
        // patch give 0.8.
        const float level = clamp(E[m] + P, 0.0f, 1.0f);
        ctx.params = params;
        ctx.own_params = own;
        ctx.module_id = uint8_t(8 + m);
        ctx.level = level;
        ctx.gate = level > 0.0f;
        // True only on the block where the level leaves zero. The previous gate is updated right
        // after, so the order of these two lines counts.
        ctx.onset = ctx.gate && !st.osc_previous_gate[m];
        st.osc_previous_gate[m] = ctx.gate;
        v.osc[m]->process(&ctx);

        // A module that applies the level inside process must not have it applied a second time in
        // the mix.
        const float g = v.osc[m]->shapes_own_amplitude() ? 1.0f : level;
        if (b.monitor_point == uint32_t(m))
            mix_into(b.monitor, b.osc_out, st.osc_monitor_gain[m], g, fast_powers);
        // Squaring gives a finer grip on low levels: a mix setting of 0.5 at full level becomes a
        // gain of 0.25.
        const float main_target = clamp(std::pow(b.U(mix_main_base + m) * g, 2.0f), 0.0f, 1.0f);
        const float aux_target = clamp(std::pow(b.U(mix_aux_base + m) * g, 2.0f), 0.0f, 1.0f);
        mix_into(b.main, b.osc_out, st.osc_main_gain[m], main_target, fast_powers);
        mix_into(b.aux, b.osc_out, st.osc_aux_gain[m], aux_target, fast_powers);
        if (b.activity_state != nullptr)
        {
            const float d = follow(b, m, b.osc_out);
            set_activity(b, m, main_target * d);
            set_activity(b, 11 + m, aux_target * d);
        }
    }

    // The audio input, or white noise in its place, into each bus.
    bool noise_made = false;
    // The gain is checked first, so an unused input costs neither the stereo sum nor the noise.
    auto input_into = [&](float* bus, int base, float& gain) {
        const float t = clamp(std::pow(b.U(base + 3), 2.0f), 0.0f, 1.0f);
        if (silent_ramp(gain, t))
            return;
        const uint8_t choice = b.body[base + 7];
        const float* x;
        if (choice == 1)
            x = b.input_left;
        else if (choice == 2)
            x = b.input_right;
        else if (choice == 3)
        {
            for (int i = 0; i < synth_block_size; ++i)
                b.scratch[0][i] = (b.input_left[i] + b.input_right[i]) * 0.5f;
            x = b.scratch[0];
        }
        else
        {
            // Noise is made at most once per block and shared, so both buses get the same samples.
            // It may overwrite osc_out because the oscillators have already been mixed.
            if (!noise_made)
                for (int i = 0; i < synth_block_size; ++i)
                    b.osc_out[i] = synth_random_bipolar(synth_random());
            noise_made = true;
            x = b.osc_out;
        }
        mix_into(bus, x, gain, t, fast_powers);
    };
    input_into(b.main, mix_main_base, st.input_main_gain);
    input_into(b.aux, mix_aux_base, st.input_aux_gain);

    if (b.monitor_point == synth_monitor_main_pre_fx)
        std::memcpy(b.monitor, b.main, sizeof b.monitor);
    else if (b.monitor_point == synth_monitor_aux_pre_fx)
        std::memcpy(b.monitor, b.aux, sizeof b.monitor);
    if (b.activity_state != nullptr)
    {
        set_activity(b, 3, follow(b, 3, b.main));
        set_activity(b, 14, follow(b, 14, b.aux));
    }
}

void effect_stage(block_t& b, synth_dsp_fx_ctx_t& ctx)
{
    synth_voice_t& v = *b.voice;
    // Starts from the levels oscillator_stage showed for the two buses and carries them from slot
    // to slot, so an empty slot displays the level that passes through it.
    float last_main = b.activity != nullptr ? b.activity[3] : 0.0f;
    float last_aux = b.activity != nullptr ? b.activity[14] : 0.0f;
    for (int q = 0; q < synth_fx_slots; ++q)
    {
        set_activity(b, 4 + q, last_main);
        set_activity(b, 15 + q, last_aux);
        const uint8_t* bytes = metapatch_slot_bytes(b.body, metapatch_section_fx, uint8_t(q));
        const uint8_t k = bytes[0];
        if (k == 0 || k > synth_fx_kinds)
            continue; // an empty slot keeps its object for when the kind returns
        if (!slot_module(v.fx[q], v.fx_kind[q], k, synth_dsp_fx_create, v.fx_memory[q], v.fx_work[q]))
            continue;
        // The module works directly on the two buses through the context, so each slot hears the
        // result of the slots before it.
        ctx.params = bytes;
        ctx.module_id = uint8_t(11 + q);
        v.fx[q]->process(&ctx);
        if (b.activity_state != nullptr)
        {
            last_main = follow(b, 4 + q, b.main);
            last_aux = follow(b, 15 + q, b.aux);
            set_activity(b, 4 + q, last_main);
            set_activity(b, 15 + q, last_aux);
        }
        // Copies the bus this effect works on, as its second byte selects; an effect without such
        // a choice is monitored as the mean of both buses. For an empty slot this point is not
        // reached, so its monitor block stays silent.
        if (b.monitor_point == uint32_t(synth_monitor_fx1 + q))
        {
            const metapatch_module_t* kind = metapatch_module_of_kind(metapatch_section_fx, k);
            const uint8_t role = kind->param_count > 1 ? kind->params[1].type->role : 0;
            const uint8_t bus = bytes[1];
            for (int i = 0; i < synth_block_size; ++i)
            {
                const float both = (b.main[i] + b.aux[i]) * 0.5f;
                if (role == metapatch_role_param)
                    b.monitor[i] = bus == 0 ? b.main[i] : b.aux[i];
                else if (role == metapatch_role_bus_with_both)
                    b.monitor[i] = bus == 1 ? b.main[i] : (bus == 2 ? b.aux[i] : both);
                else
                    b.monitor[i] = both;
            }
        }
    }
}

// Returns the faded flag.
bool output_stage(block_t& b, float* left, float* right, float volume, bool patch_reset)
{
    synth_voice_render_state_t& st = *b.st;
    float* R = b.reverb;
    std::memset(R, 0, sizeof b.reverb);
    // The sends are taken before the bus levels are applied further down, so turning a bus down
    // does not reduce its reverb. Each send is halved before the two are summed.
    mix_into(R, b.main, st.send_main_gain, b.U(mix_main_base + 5) * 0.5f, slow_powers);
    mix_into(R, b.aux, st.send_aux_gain, b.U(mix_aux_base + 5) * 0.5f, slow_powers);
    scale_block(R, st.reverb_input_gain, b.U(reverb_base + 1), slow_powers);

    const bool bypass = b.body[reverb_base] != 0;
    // Under bypass the reverb's own state stands still while the send gains keep ramping. The wet
    // mix further down is left out as well.
    if (!bypass)
    {
        synth_dsp_reverb_process(&st.reverb, R, R, b.U(reverb_base + 3), b.U(reverb_base + 4), b.U(reverb_base + 5));
        if (b.monitor_point == synth_monitor_reverb)
            std::memcpy(b.monitor, R, sizeof b.monitor);
    }
    if (b.activity_state != nullptr)
    {
        // A send has no signal of its own to follow, so the display of the last effect slot is
        // scaled by the send setting. effect_stage must have filled entries 8 and 19 before.
        set_activity(b, 10, b.activity[8] * b.U(mix_main_base + 5));
        set_activity(b, 21, b.activity[19] * b.U(mix_aux_base + 5));
        set_activity(b, 22, follow(b, 22, R));
    }

    scale_block(b.main, st.level_main_gain, b.U(mix_main_base + 4), slow_powers);
    scale_block(b.aux, st.level_aux_gain, b.U(mix_aux_base + 4), slow_powers);
    if (b.activity_state != nullptr)
    {
        set_activity(b, 9, follow(b, 9, b.main));
        set_activity(b, 20, follow(b, 20, b.aux));
    }

    // Pan moves once per block and is constant within it. The law is linear: 0 is fully left, 1
    // fully right, and 0.5 sends half to each side.
    ramp(st.pan_main, b.U(mix_main_base + 6), pan_coefficient);
    ramp(st.pan_aux, b.U(mix_aux_base + 6), pan_coefficient);
    for (int i = 0; i < synth_block_size; ++i)
    {
        left[i] = b.main[i] * (1.0f - st.pan_main) + b.aux[i] * (1.0f - st.pan_aux);
        right[i] = b.main[i] * st.pan_main + b.aux[i] * st.pan_aux;
    }
    if (b.activity_state != nullptr)
    {
        set_activity(b, 23, follow(b, 23, left));
        set_activity(b, 24, follow(b, 24, right));
    }

    if (!bypass)
    {
        const float wet = b.U(reverb_base + 2);
        float gl[synth_block_size], gr[synth_block_size];
        // A crossfade from dry at 0 to reverb alone at 1. The single reverb signal goes to both
        // sides, and each side ramps a gain of its own.
        ramp_gains(st.dry_wet_left, wet, slow_powers, gl);
        ramp_gains(st.dry_wet_right, wet, slow_powers, gr);
        for (int i = 0; i < synth_block_size; ++i)
        {
            left[i] += (R[i] - left[i]) * gl[i];
            right[i] += (R[i] - right[i]) * gr[i];
        }
    }

    // The monitored signal replaces both channels here, so it still passes through the volume and
    // the fade below.
    if (b.monitor_point < synth_monitor_off)
    {
        std::memcpy(left, b.monitor, sizeof b.monitor);
        std::memcpy(right, b.monitor, sizeof b.monitor);
    }

    const float t = clamp(std::pow(b.U(byte_volume) * volume, 2.0f), 0.0f, 1.0f);
    float g[synth_block_size];
    ramp_gains(st.volume_gain, t, slow_powers, g);
    for (int i = 0; i < synth_block_size; ++i)
    {
        left[i] *= g[i];
        right[i] *= g[i];
    }
    if (b.activity_state != nullptr)
    {
        set_activity(b, 25, follow(b, 25, left));
        set_activity(b, 26, follow(b, 26, right));
    }

    // Program-change fade, and the mute of a voice's first blocks.
    bool muted = patch_reset;
    // While a reset is requested the counter is held at 0 and the output is muted. After that, and
    // for a voice whose state was just cleared, 16 more blocks stay muted before the gain may
    // rise.
    if (patch_reset)
        st.fade_counter = 0;
    else if (st.fade_counter < fade_blocks)
    {
        ++st.fade_counter;
        muted = true;
    }
    // Tested on the gain left by the previous block. The fast ramp needs 34 blocks to bring a gain
    // of 1 below the limit, so the flag comes true on the block after that.
    const bool faded = muted && st.fade_gain < 0.0001f;
    ramp_gains(st.fade_gain, muted ? 0.0f : t, fast_powers, g);
    for (int i = 0; i < synth_block_size; ++i)
    {
        left[i] *= g[i];
        right[i] *= g[i];
    }
    return faded;
}

// ---- clock, gate, arpeggiator, pitch ---------------------------------------

float tuned(const KeyTuningTable* tuning, int key)
{
    // Keeps the key within the 128 entries of the tuning, whatever the caller computed.
    key = key < 0 ? 0 : (key > 127 ? 127 : key);
    return tuning_key_pitch(*tuning, key);
}

// The arpeggiator's note for pattern position p over c keys.
int arp_index(int mode, int p, int c, const int* S, int list_count)
{
    // Returns an index into the key list, with S listing those indices from the lowest key to the
    // highest. The patterns are easiest to check with c = 4: mode 0 gives 0 1 2 3, mode 2 gives 0
    // 1 2 3 2 1, and mode 4 repeats the turning points, 0 1 2 3 3 2 1 0.
    if (c == 1)
        return S[0]; // a single key plays itself in every mode
    // Every position is kept within the list, whatever the pattern.
    auto S_at = [S, c](int i) { return S[i < 0 ? 0 : (i >= c ? c - 1 : i)]; };
    const int h = p / 2;
    switch (mode)
    {
    case 0: return S_at(p);
    case 1: return S_at(c - 1 - p);
    case 2: return p < c ? S_at(p) : S_at(2 * c - 2 - p);
    case 3: return p < c ? S_at(c - 1 - p) : S_at(p - c + 1);
    case 4: return p < c ? S_at(p) : S_at(2 * c - 1 - p);
    case 5: return p < c ? S_at(c - 1 - p) : S_at(p - c);
    case 6: return p % 2 ? S_at(c - 1 - h) : S_at(h);
    // Mode 6 closes in from both ends, 0 3 1 2 for four keys, and mode 7 plays that backwards, 2 1
    // 3 0. Mode 8 goes in and out without repeating the ends: 0 3 1 2 1 3.
    case 7:
    {
        const int e = c - 1 - p;
        return e % 2 ? S_at(c - 1 - e / 2) : S_at(e / 2);
    }
    case 8:
    {
        if (p < c)
            return p % 2 ? S_at(c - 1 - h) : S_at(h);
        const int y = (2 * c - p - 2) / 2;
        return p % 2 ? S_at(c - 1 - y) : S_at(y);
    }
    // Modes 9 and 10 return to the lowest key between the others: 0 1 0 2 0 3, with mode 10 adding
    // the way back, 0 2. Modes 11 and 12 do the same around the highest key: 0 3 1 3 2 3, with
    // mode 12 adding 1 3.
    case 9: return p % 2 ? S_at(h + 1) : S_at(0);
    case 10: return p % 2 == 0 ? S_at(0) : (h >= c - 1 ? S_at(2 * c - h - 3) : S_at(h + 1));
    case 11: return p % 2 ? S_at(c - 1) : S_at(h);
    case 12: return p % 2 ? S_at(c - 1) : (h < c - 1 ? S_at(h) : S_at(2 * c - h - 4));
    // Leaves S aside and walks the keys in the order of the list itself.
    case 13: return p;
    default: return int(synth_random_index(synth_random(), uint32_t(list_count)));
    }
}

int pattern_length(int mode, int c)
{
    // The number of positions in one pass, which must match the sequences in arp_index. Zero means
    // the pattern has no steps, and the arpeggiator tests for it before using the length as a
    // divisor.
    if (mode >= 15)
        return 0;
    if ((mode == 10 || mode == 12) && c == 2)
        return 0;
    if (c == 1)
        return 1;
    switch (mode)
    {
    case 2: case 3: case 8: case 9: case 11: return 2 * c - 2;
    case 4: case 5: return 2 * c;
    case 10: case 12: return 4 * c - 8;
    default: return c;
    }
}

void arpeggiator(block_t& b, uint32_t diff, bool step_flag)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    uint8_t rate = b.body[arp_base + 1];
    if (rate > 14)
        rate = 6; // an unreadable rate plays the default quarter notes
    // Rate 14 advances on the step flag instead of the clock. On blocks without that flag nothing
    // here runs, so the note and the arpeggiator gate stay as they are.
    if (!(rate < 14 || step_flag))
        return;

    const bool latch = b.body[arp_base + 7] == 2;
    const uint8_t* keys = latch ? n.arp_keys : n.keys;
    const uint8_t* velocities = latch ? n.arp_velocities : n.key_velocities;
    // Limited to the size of the index array S below.
    const int c = std::min<int>(latch ? n.arp_count : n.key_count, synth_key_stack_size);
    const uint32_t period = rate < 14 ? division_ticks[rate] : 0;
    // A setting of 0.5 keeps the gate open for a whole period; below that the notes are detached,
    // for example 12 of 24 ticks at 0.25.
    const float gate_ticks = b.U(arp_base + 2) * 2.0f * float(period);
    const float swing = b.B(arp_base + 3);

    bool step = false;
    if (c > 0 && !st.arp_running)
    {
        // The first key after silence starts the pattern from its beginning and sounds at once,
        // without waiting for the next period.
        st.arp_repeat = st.arp_step = 0;
        st.arp_last_step = 0;
        st.arp_swing_phase = 0;
        st.arp_running = 1;
        step = true;
    }
    else if (c == 0 && st.arp_running)
        st.arp_running = 0;
    else if (c > 0)
    {
        // Swing lengthens one step and shortens the next by the same share: a period of 12 with
        // swing 0.25 gives 15 and then 9 ticks, still 24 for the pair.
        const float factor = st.arp_swing_phase == 0 ? 1.0f + swing : 1.0f - swing;
        // The difference is unsigned, so after a clock reset, with diff back below arp_last_step,
        // it wraps to a huge number and the step fires immediately. The maximum with 0 keeps a
        // negative float out of the cast.
        step = diff - st.arp_last_step >= uint32_t(std::max(0.0f, std::trunc(float(period) * factor)));
        if (step)
            st.arp_swing_phase ^= 1;
    }

    if (step)
    {
        st.arp_last_step = diff;
        const int mode = std::min<int>(b.body[arp_base + 0], 15);
        const int length = pattern_length(mode, c);
        // No pattern to play: the counters restart and the last note stays in place, while the
        // step flag below is still raised for a clocked rate.
        if (length == 0)
        {
            st.arp_step = st.arp_repeat = 0;
        }
        else
        {
            int repeats = b.body[arp_base + 4];
            repeats = repeats < 1 ? 1 : (repeats > 8 ? 8 : repeats);
            // A pass is over when the step reaches the pattern length, which may have shrunk
            // because keys were released. Each further pass raises arp_repeat until it returns to
            // 0.
            if (st.arp_step >= uint64_t(length))
            {
                st.arp_step = 0;
                if (++st.arp_repeat >= uint64_t(repeats))
                    st.arp_repeat = 0;
            }
            const uint8_t offset_byte = b.body[arp_base + 6];
            // Eight byte values make one position: 64 is no offset, 72 is +1, 0 is -8 and 127 is
            // +8. Truncating toward zero makes 57 to 71 all count as none.
            const int offset = offset_byte < 127 ? int(std::trunc(offset_byte / 8.0f - 8.0f)) : 8;
            // The remainder is negative for a negative sum, so the length is added and the
            // remainder taken again: step 0 with offset -1 in a pattern of 6 gives position 5.
            const int p = int(((int64_t(st.arp_step) + offset) % length + length) % length);

            int S[synth_key_stack_size];
            for (int i = 0; i < c; ++i)
                S[i] = i;
            // Insertion sort: stable, and std::stable_sort may allocate.
            for (int i = 1; i < c; ++i)
                for (int j = i; j > 0 && keys[S[j - 1]] > keys[S[j]]; --j)
                    std::swap(S[j - 1], S[j]);
            const int index = std::clamp(arp_index(mode, p, c, S, c), 0, c - 1);
            const float distance = b.P(arp_base + 5) - 64.0f;
            // Each pass is shifted once more by the distance: key 60 with a distance of 12 plays
            // 60, 72, 84. The result is held within the 0 to 127 key range.
            st.arp_note = uint8_t(clamp(float(keys[index]) + std::trunc(distance) * float(st.arp_repeat), 0.0f, 127.0f));
            st.arp_velocity = velocities[index];
            ++st.arp_step;
        }
        if (rate < 14)
            st.trigger_flags[flag_arp_step] = 1;
    }
    st.arp_gate = st.arp_running && float(diff - st.arp_last_step) <= std::trunc(gate_ticks);
}

void control_stage(block_t& b)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    synth_voice_feedback_t& head = b.voice->head;
    float* sources = head.sources;

    // 1. Clock.
    const bool arp_flag = st.trigger_flags[flag_arp_step] != 0;
    // Both flags are read before the array is cleared, since they were raised after the last
    // control stage. From here on the array holds only what this block raises.
    const bool sync_reset = st.trigger_flags[flag_sync_reset] != 0;
    std::memset(st.trigger_flags, 0, sizeof st.trigger_flags);
    if (sync_reset || n.clock_changed || !st.clock_started)
    {
        st.clock_reference = n.tick;
        std::memset(st.last_firing, 0, sizeof st.last_firing);
        st.clock_started = 1;
    }
    // Ticks are counted from the reference, and a reset clears the last firings too. A division
    // therefore first fires one full period after the reset, not on the reset itself.
    const uint32_t diff = n.tick - st.clock_reference;
    for (int d = 0; d < synth_clock_division_count; ++d)
        if (diff - st.last_firing[d] >= division_ticks[d])
        {
            st.last_firing[d] = diff;
            st.trigger_flags[flag_division + d] = 1;
        }
    st.tick = diff;

    // 2. Key gate.
    const bool expression = n.expression_received != 0;
    const float level = expression ? n.expression : n.velocity;
    const bool G = n.key_count > 0 && level > 0.0f;
    const bool G_rose = G && !st.raw_gate;
    const bool previous_key_gate = st.key_gate;
    if (expression)
    {
        // A rising level restarts the count at 1 and a closed gate clears it, so a short touch
        // does not open the key gate. The cap at the delay keeps the counter from growing.
        st.gate_counter = G ? (G_rose ? 1 : std::min(st.gate_counter + 1, expression_gate_delay)) : 0;
        st.key_gate = G && st.gate_counter >= expression_gate_delay;
    }
    else
        st.key_gate = G;
    st.raw_gate = G;

    // 3. Arpeggiator.
    arpeggiator(b, diff, arp_flag);

    // 4. Note selection.
    const bool arp_on = b.body[arp_base + 7] != 0;
    bool g;
    uint8_t key;
    float velocity;
    if (arp_on)
    {
        g = st.arp_gate;
        // An arp_note of 0 counts as no note chosen yet, and the played key is used instead.
        key = st.arp_note != 0 ? st.arp_note : n.key;
        velocity = st.arp_velocity / 127.0f;
    }
    else
    {
        g = st.key_gate;
        key = n.key;
        velocity = n.velocity;
    }
    key &= 0x7F;
    sources[source_arp] = st.arp_gate ? st.arp_velocity / 127.0f : 0.0f;
    // With the gate closed the last key is held, so a release keeps its pitch and does not
    // register as a key change.
    const uint8_t k = g ? key : st.current_key;
    st.gate = g;
    if (g)
        st.gated_velocity = velocity;

    // 5. Events.
    const bool legato = (st.key_gate && !previous_key_gate) || (n.retrigger && !expression);
    const bool mono = legato || (g && k != st.current_key);
    const uint32_t delay = expression ? expression_gate_delay : 0;
    st.trigger_flags[flag_legato] = legato;
    st.trigger_flags[flag_mono] = mono;
    // Expression notes open their gate late, so the note time may lie that much further back and
    // still count as just played.
    st.trigger_flags[flag_note_played] = mono && (b.time - n.note_time) <= delay;
    st.trigger_flags[flag_last_released] = !st.key_gate && previous_key_gate;
    // Compares with the old current_key and must therefore stand before the history is shifted
    // below.
    st.trigger_flags[flag_note_transition] = k != st.current_key && !legato && !G_rose;
    if (mono)
    {
        st.penultimate_key = st.previous_key;
        st.previous_key = st.current_key;
        st.current_key = k;
    }

    // 6. Pitch and glide.
    const float transpose = (b.P(byte_semitone) - 64.0f) + b.B(byte_fine);
    const float X = clamp(tuned(b.tuning, k) + transpose, 1.0f, 127.0f);
    // A fresh note starts at its own pitch. Only a key change without these events leaves a
    // distance to glide over.
    if (legato || G_rose || n.retrigger || !st.glide_started)
    {
        st.glide_current = st.glide_smoothed = st.glide_target = X;
        st.glide_blocks = 0;
        st.glide_started = 1;
    }
    const float a = clamp(b.U(byte_glide_time), 0.0f, 1.0f);
    // A change of target or glide time plans the linear ramp again from the pitch reached so far.
    if (a != st.glide_amount || X != st.glide_target)
    {
        const float index = 127.0f * a;
        st.glide_amount = a;
        st.glide_target = X;
        st.glide_blocks = uint64_t(synth_lerp(glide_blocks, index));
        st.glide_step = st.glide_blocks > 0 ? synth_lerp(glide_inverse, index) * (X - st.glide_current) : 0.0f;
        st.glide_coefficient = synth_lerp(glide_coefficient, index);
    }
    if (st.glide_blocks > 0)
    {
        st.glide_current += st.glide_step;
        --st.glide_blocks;
    }
    else
        st.glide_current = X;
    // The linear and the exponential glide both advance on every block, so changing the glide type
    // finds the other one up to date.
    st.glide_smoothed = (st.glide_smoothed - X) * st.glide_coefficient + X;
    const float glided = b.body[byte_glide_type] == 1 ? st.glide_current : st.glide_smoothed;

    // 7. Bend.
    ramp(st.bend, n.bend, bend_coefficient);
    ramp(st.bend_semitones, n.bend_semitones, bend_coefficient);
    sources[source_pitch] = (glided + st.bend_semitones) / 127.0f;
    sources[source_bend] = st.bend;
    sources[source_pitch_class] = float(k % 12) / 11.0f;

    // 8. Pitch sources.
    float* ps = st.pitch_sources;
    const float o = st.bend_semitones + transpose;
    auto tuned_offset = [&](int key_) { return clamp(tuned(b.tuning, key_) + o, 1.0f, 127.0f); };
    ps[0] = 64.0f;
    ps[1] = glided + st.bend_semitones;
    ps[2] = tuned_offset(st.arp_note);
    // An entry is written only while its chord key sounds, so a released one keeps its pitch for
    // the notes still fading out.
    for (int i = 0; i < synth_chord_size; ++i)
        if (i < n.chord_count && n.chord_velocities[i] != 0)
            ps[3 + i] = tuned_offset(n.chord_keys[i]);
    // Without keys these start values remain, and entries 6 and 7 take the tuning of keys 127 and
    // 0.
    int lowest = 127, highest = 0;
    for (int i = 0; i < n.key_count; ++i)
    {
        lowest = std::min<int>(lowest, n.keys[i]);
        highest = std::max<int>(highest, n.keys[i]);
    }
    ps[6] = tuned_offset(lowest);
    ps[7] = tuned_offset(highest);
    ps[8] = tuned_offset(st.previous_key);
    ps[9] = tuned_offset(st.penultimate_key);

    // 9. Gates and note-level sources.
    head.gates[0] = 0;
    head.gates[1] = g;
    head.gates[2] = st.arp_gate;
    head.gates[3] = n.held != 0;
    for (int i = 0; i < synth_chord_size; ++i)
        head.gates[4 + i] = i < n.chord_count && n.chord_velocities[i] != 0;
    head.gates[11] = 0;
    // A first value: source_stage replaces it with the velocity envelope for notes that receive no
    // expression.
    sources[source_expression] = g ? (arp_on ? st.arp_velocity / 127.0f : level) : 0.0f;
}

// ---- velocity envelope, sources, macros, modulators -----------------------

void source_stage(block_t& b, synth_dsp_mod_ctx_t& ctx)
{
    synth_voice_t& v = *b.voice;
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    float* sources = v.head.sources;

    const uint8_t follow_byte = b.body[velenv_base + 11];
    float w;
    if (follow_byte == 2)
        w = 1.0f;
    else if (follow_byte == 1)
        w = 1.0f / 128.0f;
    else
        w = std::max(0.0f, (127.0f * st.gated_velocity - 1.0f) / 126.0f);
    // Each envelope setting exists twice, for soft and for hard playing, and w picks the point
    // between the two.
    auto mixed = [&](int min_offset, int max_offset) {
        const float lo = b.U(velenv_base + min_offset), hi = b.U(velenv_base + max_offset);
        return lo + (hi - lo) * w;
    };
    envelope_core_t& env = st.velocity_envelope;
    const float shape = b.P(velenv_base + 10) / 127.0f;
    env.points[0].level = 0.0f;
    env.points[0].time = mixed(4, 0);
    env.points[1].level = mixed(9, 8);
    env.points[1].time = mixed(5, 1);
    env.points[2].level = mixed(6, 2);
    env.points[2].time = mixed(7, 3);
    for (int i = 0; i < 3; ++i)
        env.points[i].shape = shape;
    const float velenv = envelope_core(&env, st.gate != 0, false);
    sources[source_velenv] = velenv;
    if (!n.expression_received)
        sources[source_expression] = velenv;
    for (int i = 0; i < 4; ++i)
        sources[source_ctrl1 + i] = n.ctrl[i];
    sources[source_hold] = n.held ? 1.0f : 0.0f;
    for (int i = 0; i < synth_chord_size; ++i)
        sources[source_poly1 + i] = i < n.chord_count ? n.chord_velocities[i] / 127.0f : 0.0f;

    // Macros, morphing toward the alternate matrix.
    const float morph = b.U(macros_base + 11);
    // Uses 128 as divisor so that 64 is exactly 0.5, and treats 127 as a special case so that the
    // top still reaches 1.
    auto r = [](uint8_t x) { return x >= 127 ? 1.0f : x / 128.0f; };
    for (int i = 1; i <= 14; ++i)
    {
        // Offset 11 of the first macro block is the morph amount, so macros 12 to 14 sit one byte
        // further on. The alternate block has no such gap.
        const uint8_t a = b.body[i <= 11 ? macros_base + i - 1 : macros_base + i];
        const uint8_t alt = b.body[macros2_base + i - 1];
        sources[source_macro1 + i - 1] = r(a) + (r(alt) - r(a)) * morph;
    }

    // Modulators in slot order; each sees the ones before it.
    ctx.tick = st.tick;
    for (int i = 0; i < synth_mod_slots; ++i)
    {
        const uint8_t* bytes = metapatch_slot_bytes(b.body, metapatch_section_mod, uint8_t(i));
        const uint8_t k = bytes[0];
        float out = 0.0f;
        if (k >= 1 && k <= synth_mod_kinds)
        {
            if (slot_module(v.mod[i], v.mod_kind[i], k, synth_dsp_mod_create, v.mod_memory[i], v.mod_work[i]))
            {
                ctx.params = bytes;
                ctx.module_id = uint8_t(16 + i);
                out = v.mod[i]->process(&ctx);
                // The value is stored in sources, which mappings and later modulators read.
                if (!std::isfinite(out))
                    out = 0.0f; // a runaway modulator must not poison the voice
            }
        }
        sources[source_mod1 + i] = out;
    }
}

void finish_head(block_t& b)
{
    synth_voice_feedback_t& head = b.voice->head;
    // Unmapped outputs are reported as 0; without the cc_mapped test the marker for an unmapped
    // output could be taken for a value.
    for (int k = 0; k < 4; ++k)
    {
        const float v = b.cc_mapped[k] ? synth_output_modulation(&b.slots, matrix_module_id, uint8_t(k)) : 0.0f;
        head.cc_out[k] = b.cc_mapped[k] ? clamp(v, 0.0f, 1.0f) : 0.0f;
    }
}

} // namespace

void synth_voice_init(synth_voice_t* voice)
{
    synth_voice_render_state_t& st = voice->render;
    // Sets only what must differ from zero, and so expects a voice whose render state is already
    // cleared, as synth_voice_reset does. The three points are the ones source_stage fills on
    // every block.
    envelope_core_init(&st.velocity_envelope, 3, 0.0f, 2);
    std::memset(voice->reverb_work, 0, synth_reverb_work_memory);
    synth_dsp_reverb_init(&st.reverb, reinterpret_cast<float*>(voice->reverb_work));
    st.current_key = st.previous_key = st.penultimate_key = 64;
}

void synth_voice_release_modules(synth_voice_t* voice)
{
    for (int i = 0; i < synth_osc_slots; ++i)
    {
        destroy(voice->osc[i]);
        // The kind is cleared together with the object; otherwise slot_module would see an
        // unchanged kind and return the null pointer.
        voice->osc_kind[i] = 0;
    }
    for (int i = 0; i < synth_fx_slots; ++i)
    {
        destroy(voice->fx[i]);
        voice->fx_kind[i] = 0;
    }
    for (int i = 0; i < synth_mod_slots; ++i)
    {
        destroy(voice->mod[i]);
        voice->mod_kind[i] = 0;
    }
}

void synth_voice_reset(synth_voice_t* voice)
{
    synth_voice_release_modules(voice);
    // Zeroed render state means more than silence: the next render starts in the mute phase,
    // resets the clock reference and sets the glide directly to its first pitch.
    std::memset(&voice->head, 0, sizeof voice->head);
    std::memset(&voice->render, 0, sizeof voice->render);
    synth_voice_init(voice);
}

void synth_voice_rebuild_modules(synth_voice_t* v, const uint8_t* body)
{
    // Builds every module the patch needs ahead of rendering, so the next block finds matching
    // kinds and constructs nothing for them. All old objects go first, which also drops their
    // running state.
    synth_voice_release_modules(v);
    uint8_t kinds[synth_osc_slots];
    for (int m = 0; m < synth_osc_slots; ++m)
        kinds[m] = metapatch_slot_bytes(body, metapatch_section_osc, uint8_t(m))[0];
    for (int m = 0; m < synth_osc_slots; ++m)
    {
        // A replicant plays the nearest earlier slot that is not one itself.
        uint8_t k = kinds[m];
        // The same choice of source as in oscillator_stage. The two must agree, or the first block
        // would destroy this object and build another.
        if (k == synth_osc_kind_replicant)
            k = m == 0 ? 0 : (kinds[m - 1] != synth_osc_kind_replicant ? kinds[m - 1] : (m == 2 ? kinds[0] : 0));
        if (k != 0 && k <= synth_osc_kinds)
            slot_module(v->osc[m], v->osc_kind[m], k, synth_dsp_osc_create, v->osc_memory[m], v->osc_work[m]);
    }
    for (int q = 0; q < synth_fx_slots; ++q)
    {
        const uint8_t k = metapatch_slot_bytes(body, metapatch_section_fx, uint8_t(q))[0];
        if (k != 0 && k <= synth_fx_kinds)
            slot_module(v->fx[q], v->fx_kind[q], k, synth_dsp_fx_create, v->fx_memory[q], v->fx_work[q]);
    }
    for (int i = 0; i < synth_mod_slots; ++i)
    {
        const uint8_t k = metapatch_slot_bytes(body, metapatch_section_mod, uint8_t(i))[0];
        if (k != 0 && k <= synth_mod_kinds)
            slot_module(v->mod[i], v->mod_kind[i], k, synth_dsp_mod_create, v->mod_memory[i], v->mod_work[i]);
    }
}

bool synth_voice_render(synth_voice_t* voice, const synth_voice_note_t* note, const float* inLeft,
                        const float* inRight, float* outLeft, float* outRight, uint8_t* body, float volume,
                        uint8_t patchReset, uint32_t time, const KeyTuningTable* tuning, float* activityState,
                        uint32_t monitorPoint)
{
    block_t b;
    b.voice = voice;
    b.st = &voice->render;
    b.note = note;
    b.body = body;
    b.time = time;
    b.tuning = tuning;
    b.activity_state = activityState;
    // Both activity pointers are null or set together, which is why the stages test only one of
    // them before reading the other.
    b.activity = activityState != nullptr ? voice->head.activity_feedback : nullptr;
    b.monitor_point = monitorPoint;
    b.input_left = inLeft != nullptr ? inLeft : silence_block;
    b.input_right = inRight != nullptr ? inRight : silence_block;
    float* sources = voice->head.sources;
    synth_voice_render_state_t& st = voice->render;

    // Has to come first because it sets up the slots that parameter reads depend on. It works with
    // the sources of the previous block, which are all zero right after a reset.
    mapping_stage(b);
    sources[source_constant] = 1.0f;
    // Drawn after the mappings, so the modules see the new number now and the mappings see it in
    // the next block.
    sources[source_random] = synth_random_unipolar(synth_random());

    synth_dsp_osc_ctx_t osc {};
    osc.output = b.osc_out;
    osc.scratch_a = b.scratch[0];
    osc.scratch_b = b.scratch[1];
    osc.scratch_c = b.scratch[2];
    osc.scratch_d = b.scratch[3];
    osc.input_left = b.input_left;
    osc.input_right = b.input_right;
    osc.silence = silence_block;
    osc.sources = sources;
    osc.trigger_flags = st.trigger_flags;
    osc.pitch_sources = st.pitch_sources;
    osc.mod_values = &b.slots;
    osc.bend = note->bend;
    oscillator_stage(b, osc);

    synth_dsp_fx_ctx_t fx {};
    fx.main = b.main;
    fx.aux = b.aux;
    fx.scratch_a = b.scratch[0];
    fx.scratch_b = b.scratch[1];
    fx.scratch_c = b.scratch[2];
    fx.scratch_d = b.scratch[3];
    fx.silence = silence_block;
    fx.input_left = b.input_left;
    fx.input_right = b.input_right;
    fx.sources = sources;
    fx.trigger_flags = st.trigger_flags;
    fx.gates = voice->head.gates;
    fx.pitch_sources = st.pitch_sources;
    fx.expressions = b.expressions;
    fx.mod_values = &b.slots;
    fx.pitch_reference = 0.375f;
    // Still the tick of the previous block, in step with the flags and gates passed here;
    // control_stage advances it below.
    fx.tick = st.tick;
    effect_stage(b, fx);

    const bool faded = output_stage(b, outLeft, outRight, volume, patchReset != 0);
    finish_head(b);
    control_stage(b);

    // Created after the audio stages so that modulators can read the finished buses, which by now
    // include the effects and the bus levels.
    synth_dsp_mod_ctx_t mod {};
    mod.silence = silence_block;
    mod.input_left = b.input_left;
    mod.input_right = b.input_right;
    mod.main = b.main;
    mod.aux = b.aux;
    mod.sources = sources;
    mod.trigger_flags = st.trigger_flags;
    mod.gates = voice->head.gates;
    mod.pitch_sources = st.pitch_sources;
    mod.mod_values = &b.slots;
    source_stage(b, mod);

    restore_body(b);
    // Runs after the modulators, which share the flag array through their context, and stamps each
    // flag raised with the time of this block.
    for (int i = 0; i < synth_trigger_flag_count; ++i)
        if (st.trigger_flags[i])
            voice->head.trigger_times[i] = time;
    voice->head.time = time;
    return faded;
}
