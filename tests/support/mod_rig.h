// One modulator kind in its slot with a block context of its own: parameter
// bytes, value slots, value sources, trigger flags, gates, audio blocks and a
// clock. step() runs one block the way the voice renderer does (trigger flags
// cleared first, gates kept, ticks of the tempo counted).
#pragma once

#include "engine/mod/mod_common.h"
#include "engine/module.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

class ModRig
{
public:
    // Builds `kind` with the given (byte index, value) pairs; other bytes 0.
    explicit ModRig(uint8_t kind, std::initializer_list<std::pair<int, uint8_t>> bytes = {})
    {
        std::memset(params, 0, sizeof params);
        params[0] = kind;
        for (const auto& b : bytes)
            params[b.first] = b.second;
        std::memset(&slots, 0, sizeof slots);
        for (int i = 0; i < synth_value_slot_count; ++i)
            slots.module[i] = synth_value_slot_no_module;
        std::memset(sources, 0, sizeof sources);
        std::memset(flags, 0, sizeof flags);
        std::memset(gates, 0, sizeof gates);
        std::memset(silence, 0, sizeof silence);
        std::memset(left, 0, sizeof left);
        std::memset(right, 0, sizeof right);
        std::memset(main, 0, sizeof main);
        std::memset(aux, 0, sizeof aux);
        std::memset(pitch, 0, sizeof pitch);
        mod = synth_dsp_mod_create(kind, slot, work);
    }
    ModRig(const ModRig&) = delete;
    ModRig& operator=(const ModRig&) = delete;
    ~ModRig()
    {
        if (mod)
            mod->~synth_dsp_mod();
    }

    // Makes parameter byte `index` read `value` (0..127, any float) through
    // value slot `slot`, as a mapping does.
    void modulate(int index, float value, int slot = 0)
    {
        slots.value[slot] = value;
        params[index] = uint8_t(0x80 | slot);
    }

    // Runs one block; `fire` lists the trigger flags raised before it (by the
    // clock or earlier slots). Returns the output.
    float step(std::initializer_list<int> fire = {})
    {
        std::memset(flags, 0, sizeof flags);
        for (int f : fire)
            flags[f] = 1;
        if (bpm > 0.0)
            tick = uint32_t(std::floor(double(block) * bpm * 24.0 / 60000.0));
        synth_dsp_mod_ctx_t ctx {};
        ctx.params = params;
        ctx.module_id = 16;
        ctx.silence = silence;
        ctx.input_left = left;
        ctx.input_right = right;
        ctx.main = main;
        ctx.aux = aux;
        ctx.sources = sources;
        ctx.trigger_flags = flags;
        ctx.gates = gates;
        ctx.pitch_sources = pitch;
        ctx.mod_values = &slots;
        ctx.tick = tick;
        ++block;
        output = mod->process(&ctx);
        returned_output = ctx.output;
        return output;
    }

    // One block with trigger flag `flag` raised when `fire` is set.
    float step_if(bool fire, int flag) { return fire ? step({flag}) : step(); }

    // Whether trigger output k (1..6) fired in the last block.
    bool fired(int k) const { return flags[synth_mod_trigger_output_base + k] != 0; }
    // Gate output k (1..4).
    uint8_t& gate_out(int k) { return gates[synth_mod_gate_output_base + k]; }

    uint8_t params[20];
    synth_mod_value_slots_t slots;
    float sources[synth_value_source_count];
    uint8_t flags[synth_trigger_flag_count];
    uint8_t gates[synth_gate_count];
    float silence[synth_block_size];
    float left[synth_block_size];
    float right[synth_block_size];
    float main[synth_block_size];
    float aux[synth_block_size];
    float pitch[synth_pitch_source_count];
    double bpm = 0.0; // 0: the tick stays where the test puts it
    uint32_t tick = 0;
    uint64_t block = 0;
    float output = 0.0f;
    float returned_output = 0.0f;
    alignas(16) unsigned char slot[synth_mod_slot_memory];
    alignas(16) unsigned char work[synth_mod_work_memory];
    synth_dsp_mod* mod = nullptr;
};
