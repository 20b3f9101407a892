// One modulator kind in its slot with a block context of its own: parameter
// bytes, value slots, value sources, trigger flags, gates, audio blocks and a
// clock. step() runs one block the way the voice renderer does (trigger flags
// cleared first, gates kept, ticks of the tempo counted).
#pragma once

#include "engine/mod/mod_common.h"
#include "engine/module.h"
#include "module_buffers.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

class ModRig : public ModuleBuffers
{
public:
    // Builds `kind` with the given (byte index, value) pairs; other bytes 0.
    explicit ModRig(uint8_t kind, std::initializer_list<std::pair<int, uint8_t>> bytes = {})
    {
        params[0] = kind;
        for (const auto& b : bytes)
            params[b.first] = b.second;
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
        std::memset(trigger_flags, 0, sizeof trigger_flags);
        for (int f : fire)
            trigger_flags[f] = 1;
        if (bpm > 0.0)
            tick = uint32_t(std::floor(double(block) * bpm * 24.0 / 60000.0));
        synth_dsp_mod_ctx_t ctx = context<synth_dsp_mod_ctx_t>(16);
        ctx.tick = tick;
        ++block;
        value = mod->process(&ctx);
        returned_output = ctx.output;
        return value;
    }

    // One block with trigger flag `flag` raised when `fire` is set.
    float step_if(bool fire, int flag) { return fire ? step({flag}) : step(); }

    // Whether trigger output k (1..6) fired in the last block.
    bool fired(int k) const { return trigger_flags[synth_mod_trigger_output_base + k] != 0; }
    // Gate output k (1..4).
    uint8_t& gate_out(int k) { return gates[synth_mod_gate_output_base + k]; }

    double bpm = 0.0; // 0: the tick stays where the test puts it
    uint32_t tick = 0;
    uint64_t block = 0;
    float value = 0.0f;           // what the last block returned
    float returned_output = 0.0f; // and what it left in the context
    alignas(16) unsigned char slot[synth_mod_slot_memory];
    alignas(16) unsigned char work[synth_mod_work_memory];
    synth_dsp_mod* mod = nullptr;
};

// The sources the modulator tests route through, and one block driven from
// the first control.
namespace mod_source {

constexpr int in = 2, in2 = 3, in3 = 4, in4 = 5;           // value sources "Control A..D"
constexpr int gate1 = 7, gate2 = 8, gate3 = 9;             // gate sources "GATE1..3"
constexpr int channel1 = 20, channel2 = 21, channel3 = 22; // trigger sources "Trigger channel 1..3"
// Two clock-division trigger sources ("Sync (1/16)" and "(1/16T)"), apart
// from the trigger outputs the tests watch: steps and resets.
constexpr int clock1 = 16, clock2 = 17;

// One block with value source `in` at x; `fire` lists the trigger flags
// raised before it.
inline float run(ModRig& rig, float x, std::initializer_list<int> fire = {})
{
    rig.sources[in] = x;
    return rig.step(fire);
}

} // namespace mod_source
