// The three module families (oscillators, effects, modulators), their
// per-block process contexts, and the modulated value slots through which
// every module reads its parameter bytes. Modules are constructed in place in
// fixed slot memory of their voice and borrow work memory from the pool; they
// own no resources and never allocate.
#pragma once

#include "tunings/tuning_types.h"

#include <cstddef>
#include <cstdint>

constexpr int synth_block_size = 48;          // one engine block: 1 ms at 48 kHz
constexpr double synth_sample_rate = 48000.0;

// Slot and work memory per module slot.
constexpr size_t synth_osc_slot_memory = 17408;
constexpr size_t synth_fx_slot_memory = 1536;
constexpr size_t synth_mod_slot_memory = 512;
constexpr size_t synth_osc_work_memory = 32768;
constexpr size_t synth_fx_work_memory = 393216;
constexpr size_t synth_mod_work_memory = 16384;
constexpr size_t synth_reverb_work_memory = 65536;

constexpr int synth_osc_slots = 3;
constexpr int synth_fx_slots = 5;
constexpr int synth_mod_slots = 16;
constexpr int synth_value_slot_count = 32;
constexpr int synth_value_source_count = 47;
constexpr int synth_trigger_flag_count = 26;
constexpr int synth_gate_count = 12;
constexpr int synth_pitch_source_count = 10;
constexpr int synth_expression_count = 5;

// A value slot's value at or below this counts as unmapped.
constexpr float synth_unmapped_value = -9999.0f;
// `module` of a parameter slot or a free slot.
constexpr uint8_t synth_value_slot_no_module = 64;

// The 32 modulated value slots of one voice block.
struct synth_mod_value_slots_t
{
    float value[synth_value_slot_count];    // parameter units (parameter slot) or summed contributions (output slot)
    uint8_t* target[synth_value_slot_count]; // the rewritten byte of a parameter slot; null otherwise
    uint8_t saved[synth_value_slot_count];  // parameter slot: the byte before rewriting; output slot: the output number
    uint8_t module[synth_value_slot_count]; // output slot: the module id; else synth_value_slot_no_module
};

// Reads a parameter byte: a byte of 128 or more names a value slot, whose
// value is clamped to 0..127. A damaged byte past the last slot (160 and up)
// reads 0, as a slot no mapping claimed does. Choice bytes are read raw by
// their modules.
inline float synth_param_value(uint8_t byte, const synth_mod_value_slots_t* slots)
{
    if (byte < 128)
        return float(byte);
    const int slot = byte & 0x7F;
    if (slot >= synth_value_slot_count)
        return 0.0f;
    const float v = slots->value[slot];
    return v < 0.0f ? 0.0f : (v > 127.0f ? 127.0f : v);
}

// Unipolar: v / 128, except 127, which is exactly 1.
inline float synth_unipolar(float v)
{
    return v >= 127.0f ? 1.0f : v * (1.0f / 128.0f);
}

// Bipolar: v / 64 - 1, except 127, which is exactly 1.
inline float synth_bipolar(float v)
{
    return v >= 127.0f ? 1.0f : v * (1.0f / 64.0f) - 1.0f;
}

// P(b), U(P(b)) and B(P(b)) of parameter byte `index` of a context that has
// `params` and `mod_values`: one reader for the effect and modulator families,
// which name it for their own contexts.
template <typename Ctx>
inline float synth_ctx_param(const Ctx* ctx, int index)
{
    return synth_param_value(ctx->params[index], ctx->mod_values);
}

template <typename Ctx>
inline float synth_ctx_unipolar(const Ctx* ctx, int index)
{
    return synth_unipolar(synth_ctx_param(ctx, index));
}

template <typename Ctx>
inline float synth_ctx_bipolar(const Ctx* ctx, int index)
{
    return synth_bipolar(synth_ctx_param(ctx, index));
}

// The sum mapped onto a module's output, or synth_unmapped_value.
inline float synth_output_modulation(const synth_mod_value_slots_t* slots, uint8_t module_id, uint8_t output)
{
    for (int i = 0; i < synth_value_slot_count; ++i)
        if (slots->module[i] == module_id && slots->saved[i] == output)
            return slots->value[i];
    return synth_unmapped_value;
}

struct synth_dsp_osc_ctx_t
{
    float* output;
    float* scratch_a;
    float* scratch_b;
    float* scratch_c;
    float* scratch_d;
    const float* input_left;
    const float* input_right;
    const float* silence;
    const uint8_t* params;      // the slot's 20 bytes (a replicant: those of the slot it replicates)
    uint8_t module_id;          // 8..10
    const float* sources;       // 47 value-source values
    const uint8_t* trigger_flags; // 26
    const float* pitch_sources; // 10, MIDI-note units
    const synth_mod_value_slots_t* mod_values;
    float level;                // expression level 0..1
    float bend;                 // -1..1, unsmoothed
    uint8_t gate;               // level > 0
    uint8_t onset;              // gate rose since the slot's previous block
    const KeyTuningTable* tuning; // always null from the voice renderer
    const uint8_t* own_params;  // a replicant's own 20 bytes, else null
};

struct synth_dsp_fx_ctx_t
{
    float* main;
    float* aux;
    float* scratch_a;
    float* scratch_b;
    float* scratch_c;
    float* scratch_d;
    const float* silence;
    const float* input_left;
    const float* input_right;
    const uint8_t* params;
    uint8_t module_id;          // 11..15
    const float* sources;
    const uint8_t* trigger_flags;
    const uint8_t* gates;       // 12
    const float* pitch_sources;
    const float* expressions;   // 5
    const synth_mod_value_slots_t* mod_values;
    const KeyTuningTable* tuning;
    float pitch_reference;      // 0.375
    uint32_t tick;
};

struct synth_dsp_mod_ctx_t
{
    float output;
    const uint8_t* params;
    uint8_t module_id;          // 16..31
    const float* silence;
    const float* input_left;
    const float* input_right;
    const float* main;
    const float* aux;
    const float* sources;
    uint8_t* trigger_flags;     // modulators with a trigger output set flags here
    uint8_t* gates;             // modulators with a gate output write here
    const float* pitch_sources;
    const synth_mod_value_slots_t* mod_values;
    uint32_t tick;
};

// The bases keep no data; kinds derive directly from exactly one of them.
class synth_dsp_osc
{
public:
    virtual ~synth_dsp_osc() = default;
    virtual void attach_memory(void* work_memory) = 0;
    virtual void process(synth_dsp_osc_ctx_t* ctx) = 0;
    // True for kinds that apply ctx->level themselves.
    virtual bool shapes_own_amplitude() = 0;
};

class synth_dsp_fx
{
public:
    virtual ~synth_dsp_fx() = default;
    virtual void attach_memory(void* work_memory) = 0;
    virtual void process(synth_dsp_fx_ctx_t* ctx) = 0;
};

class synth_dsp_mod
{
public:
    virtual ~synth_dsp_mod() = default;
    virtual void attach_memory(void* work_memory) = 0;
    virtual float process(synth_dsp_mod_ctx_t* ctx) = 0;
};

// Factories: construct the kind in slot memory, attach its work memory, and
// return it; null (constructing nothing) for 0 and any number outside the family.
synth_dsp_osc* synth_dsp_osc_create(uint8_t kind, void* slot_memory, void* work_memory);
synth_dsp_fx* synth_dsp_fx_create(uint8_t kind, void* slot_memory, void* work_memory);
synth_dsp_mod* synth_dsp_mod_create(uint8_t kind, void* slot_memory, void* work_memory);

// True when the effect `fx`, built as `kind`, would leave both buses as they
// are this block: at its identity setting, with nothing still gliding.
bool synth_dsp_fx_at_rest(uint8_t kind, const synth_dsp_fx* fx, const synth_dsp_fx_ctx_t* ctx);

// A kind class must fit its family's slot memory.
#define SYNTH_DSP_FITS(cls, family_slot_memory) \
    static_assert(sizeof(cls) <= (family_slot_memory) && alignof(cls) <= 16, #cls " does not fit its slot")
