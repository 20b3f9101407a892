// The gate and trigger logic modulators: logic on gate channels and on
// trigger channels, gate edges to triggers, gate and trigger channels delayed
// by up to a second, an impulse from a value at a trigger, and a trigger
// counter. A kind that owns a channel rewrites it, and the slots after it in
// the same block see the new value.
#pragma once

#include "engine/mod/mod_common.h"

#include <cstring>

// The logical operations of the gate choices 0..8 (the trigger choices are
// 0..4 of the same list) applied to the running value a and an input g; any
// other operation acts as set.
bool synth_mod_logic(uint8_t operation, bool a, bool g);

// A delay-time byte as whole blocks: 7.8125 P rounded (1000 at 127), 1..1000.
// `read_position` is the position `blocks` behind `write_position` in a ring
// of 1000 as a real number (0 <= f < 1000).
constexpr int synth_mod_delay_ring = 1000;
float synth_mod_delay_blocks(const synth_dsp_mod_ctx_t* ctx, int byte);
float synth_mod_delay_read_position(uint64_t write_position, float blocks);

// The ring of a delay kind, one entry per block, in work memory: attach
// clears it; each block reads behind the write position before push writes
// the block's entry, so a delay of 1000 returns what was written 1000 blocks
// ago.
template <typename T>
struct synth_mod_block_history_t
{
    T* entries = nullptr;
    uint64_t write_position = 0;

    void attach(void* work_memory)
    {
        entries = static_cast<T*>(work_memory);
        std::memset(entries, 0, sizeof(T) * synth_mod_delay_ring);
    }
    void push(T entry)
    {
        entries[write_position] = entry;
        write_position = (write_position + 1) % synth_mod_delay_ring;
    }
};

// The decay per block of the display pulse of the trigger kinds.
constexpr float synth_mod_display_decay = 0.9727385f;

class synth_dsp_mod_gate_combinator final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;
};

class synth_dsp_mod_trigger_combinator final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float display_ = 0.0f;
};

class synth_dsp_mod_gate2trig final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float display_ = 0.0f;
    uint8_t previous_gate_ = 0;
};

// One byte per block of a channel's history, in work memory.
class synth_dsp_mod_gate_delay final : public synth_dsp_mod
{
public:
    void attach_memory(void* work_memory) override;
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    synth_mod_block_history_t<uint8_t> history_;
};

class synth_dsp_mod_trigger_delay final : public synth_dsp_mod
{
public:
    void attach_memory(void* work_memory) override;
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    synth_mod_block_history_t<uint8_t> history_;
    float display_ = 0.0f;
};

class synth_dsp_mod_impulse final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    float value_ = 0.0f;
};

class synth_dsp_mod_count final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override;

private:
    uint8_t count_ = 0;
};
