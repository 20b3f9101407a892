// What a module's block context points at, owned by a test: the parameter
// bytes, value slots, value and pitch sources, trigger flags, gates,
// expressions and audio blocks of one slot. point() aims a context of any
// family at them, as the voice renderer aims a slot's; the rest of the
// context (level, tick, tuning, ...) is the caller's.
#pragma once

#include "engine/module.h"

#include <cstdint>
#include <type_traits>

struct ModuleBuffers
{
    ModuleBuffers()
    {
        for (int i = 0; i < synth_value_slot_count; ++i)
            slots.module[i] = synth_value_slot_no_module;
    }

    // Aims the context's pointers at these buffers.
    template <class Ctx>
    void point(Ctx& ctx)
    {
        constexpr bool osc = std::is_same_v<Ctx, synth_dsp_osc_ctx_t>;
        constexpr bool fx = std::is_same_v<Ctx, synth_dsp_fx_ctx_t>;
        ctx.params = params;
        ctx.sources = sources;
        ctx.trigger_flags = trigger_flags;
        ctx.pitch_sources = pitch_sources;
        ctx.mod_values = &slots;
        ctx.silence = silence;
        ctx.input_left = input_left;
        ctx.input_right = input_right;
        if constexpr (osc)
            ctx.output = output;
        else
        {
            ctx.main = main;
            ctx.aux = aux;
            ctx.gates = gates;
        }
        if constexpr (osc || fx)
        {
            ctx.scratch_a = scratch[0];
            ctx.scratch_b = scratch[1];
            ctx.scratch_c = scratch[2];
            ctx.scratch_d = scratch[3];
        }
        if constexpr (fx)
            ctx.expressions = expressions;
    }

    // A fresh context of the family for module `id`, aimed at these buffers
    // (an effect's with the voice's pitch reference).
    template <class Ctx>
    Ctx context(uint8_t id)
    {
        Ctx ctx {};
        point(ctx);
        ctx.module_id = id;
        if constexpr (std::is_same_v<Ctx, synth_dsp_fx_ctx_t>)
            ctx.pitch_reference = 0.375f;
        return ctx;
    }

    uint8_t params[20] = {};
    uint8_t own[20] = {}; // a replicant's own bytes, where a test hands them over
    synth_mod_value_slots_t slots {};
    float sources[synth_value_source_count] = {};
    uint8_t trigger_flags[synth_trigger_flag_count] = {};
    uint8_t gates[synth_gate_count] = {};
    float pitch_sources[synth_pitch_source_count] = {};
    float expressions[synth_expression_count] = {};
    alignas(16) float output[synth_block_size] = {};
    alignas(16) float main[synth_block_size] = {};
    alignas(16) float aux[synth_block_size] = {};
    alignas(16) float scratch[4][synth_block_size] = {};
    alignas(16) float input_left[synth_block_size] = {};
    alignas(16) float input_right[synth_block_size] = {};
    alignas(16) float silence[synth_block_size] = {};
};
