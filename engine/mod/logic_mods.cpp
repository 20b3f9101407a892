/*
 * Each process call handles one block: it reads the slot's parameter bytes, works on the gate
 * bytes or trigger flags in the shared context, and returns its value through synth_mod_result.
 * The combinators fold up to three inputs into an output channel with synth_mod_logic, while the
 * delays swap a channel's value with one from a ring that attach_memory must set up first.
 * Channels change in place, so slot order decides what a later slot reads.
 */
#include "engine/mod/logic_mods.h"

#include "engine/tables.h"

#include <cmath>

namespace {

namespace combinator_byte {
constexpr int out = 1;
constexpr int op[3] = {2, 4, 6};
constexpr int input[3] = {3, 5, 7};
}
namespace gate2trig_byte {
constexpr int gate = 1, trigger_out_rising = 2, trigger_out_falling = 3;
}
namespace delay_byte {
constexpr int channel = 1, time = 2;
}
namespace impulse_byte {
constexpr int input = 1, trigger = 2, fall_time = 3;
}
namespace count_byte {
constexpr int trigger = 1, steps = 2, wrap = 3, reset = 4, trig_out = 5;
}

constexpr uint8_t trigger_operation_count = 5; // set, or, and, xor, imply

// The channel index of the ring read `blocks` behind the write position.
uint64_t delayed_index(uint64_t write_position, float blocks)
{
    const float f = synth_mod_delay_read_position(write_position, blocks);
    // Rounding can reach 1000, which the modulo turns into entry 0: with the write position at 23
    // and a delay of 23.4375, f is 999.5625 and entry 0 is the one 23 blocks back.
    return uint64_t(f + 0.5f) % synth_mod_delay_ring; // halves up
}

// Swaps a gate or trigger channel's value for the one `blocks` behind it.
uint8_t delay_channel(synth_mod_block_history_t<uint8_t>& history, uint8_t& channel, float blocks)
{
    // The read must precede the push: at 1000 blocks both use the same entry, and the push would
    // overwrite the oldest value.
    const uint8_t delayed = history.entries[delayed_index(history.write_position, blocks)];
    history.push(channel);
    channel = delayed;
    return delayed;
}

// Without a new trigger the value drops to about half in 25 blocks.
float display_pulse(float& display, bool set)
{
    display = set ? 1.0f : display * synth_mod_display_decay;
    return display;
}

} // namespace

bool synth_mod_logic(uint8_t operation, bool a, bool g)
{
    switch (operation)
    {
    case 1: return a || g;
    case 2: return a && g;
    case 3: return a != g;
    case 4: return !a || g;
    case 5: return !(a || g);
    case 6: return !(a && g);
    case 7: return a == g;
    case 8: return a && !g;
    default: return g;
    }
}

float synth_mod_delay_blocks(const synth_dsp_mod_ctx_t* ctx, int byte)
{
    const float p = synth_mod_param(ctx, byte);
    // A parameter of 64 gives 500 blocks. The lower limit of 1 matters because a delay of 0 would
    // read the entry about to be overwritten, which is 1000 blocks old.
    const float d = p < 127.0f ? 7.8125f * p : 1000.0f;
    return d < 1.0f ? 1.0f : (d > 1000.0f ? 1000.0f : d);
}

float synth_mod_delay_read_position(uint64_t write_position, float blocks)
{
    float f = float(write_position % synth_mod_delay_ring) - blocks;
    if (f < 0.0f)
        f += float(synth_mod_delay_ring); // blocks <= 1000: once is enough
    return f;
}

float synth_dsp_mod_gate_combinator::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    uint8_t* channel = synth_mod_gate_output(ctx, p[combinator_byte::out]);
    if (!channel)
        return synth_mod_result(ctx, 0.0f);
    bool a = *channel != 0;
    for (int k = 0; k < 3; ++k)
    {
        const uint8_t input = p[combinator_byte::input[k]];
        // An input of 0 or out of range skips its step and keeps a. The channel is written only
        // after the loop, so an input naming this same output still reads the old gate.
        if (input >= 1 && input < synth_mod_gate_source_count)
            a = synth_mod_logic(p[combinator_byte::op[k]], a, synth_mod_gate_input(ctx, input));
    }
    *channel = a ? 1 : 0;
    return synth_mod_result(ctx, a ? 1.0f : 0.0f);
}

float synth_dsp_mod_trigger_combinator::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const uint8_t out = p[combinator_byte::out];
    if (out < 1 || out > synth_mod_trigger_output_count)
        return synth_mod_result(ctx, display_pulse(display_, false));
    uint8_t& flag = ctx->trigger_flags[synth_mod_trigger_output_base + out];
    bool a = flag != 0;
    for (int k = 0; k < 3; ++k)
    {
        const uint8_t input = p[combinator_byte::input[k]];
        if (input >= 1 && input < synth_trigger_flag_count)
        {
            const uint8_t op = p[combinator_byte::op[k]];
            // Operations from 5 up, which the gate combinator accepts, act as set here.
            a = synth_mod_logic(op < trigger_operation_count ? op : 0, a, synth_mod_trigger_input(ctx, input));
        }
    }
    flag = a ? 1 : 0; // may also clear the flag for the slots after it
    return synth_mod_result(ctx, display_pulse(display_, a));
}

float synth_dsp_mod_gate2trig::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const bool g = synth_mod_gate_input(ctx, p[gate2trig_byte::gate]);
    const bool was = previous_gate_ != 0;
    // previous_gate_ starts at 0, so a gate already open in the first block counts as a rising
    // edge.
    if (g && !was)
        synth_mod_trigger_output(ctx, p[gate2trig_byte::trigger_out_rising]);
    else if (!g && was)
        synth_mod_trigger_output(ctx, p[gate2trig_byte::trigger_out_falling]);
    previous_gate_ = g ? 1 : 0;
    return synth_mod_result(ctx, display_pulse(display_, g != was));
}

void synth_dsp_mod_gate_delay::attach_memory(void* work_memory)
{
    history_.attach(work_memory);
}

float synth_dsp_mod_gate_delay::process(synth_dsp_mod_ctx_t* ctx)
{
    uint8_t* channel = synth_mod_gate_output(ctx, ctx->params[delay_byte::channel]);
    if (!channel)
        return synth_mod_result(ctx, 0.0f);
    const uint8_t delayed = delay_channel(history_, *channel, synth_mod_delay_blocks(ctx, delay_byte::time));
    return synth_mod_result(ctx, delayed ? 1.0f : 0.0f);
}

void synth_dsp_mod_trigger_delay::attach_memory(void* work_memory)
{
    history_.attach(work_memory);
}

float synth_dsp_mod_trigger_delay::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t k = ctx->params[delay_byte::channel];
    if (k < 1 || k > synth_mod_trigger_output_count)
        return synth_mod_result(ctx, display_pulse(display_, false));
    uint8_t& flag = ctx->trigger_flags[synth_mod_trigger_output_base + k];
    const uint8_t delayed = delay_channel(history_, flag, synth_mod_delay_blocks(ctx, delay_byte::time));
    return synth_mod_result(ctx, display_pulse(display_, delayed != 0));
}

float synth_dsp_mod_impulse::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const bool fired = synth_mod_trigger_input(ctx, p[impulse_byte::trigger]);
    const float x = fired ? synth_mod_value_param(ctx, impulse_byte::input) : 0.0f;
    // A value at or above the current one takes over at once; a smaller one is only the target of
    // this block's fall, and blocks without a trigger aim at 0.
    if (x >= value_)
        value_ = x;
    else
    {
        const float f = synth_mod_param(ctx, impulse_byte::fall_time);
        value_ = (value_ - x) * synth_lerp(glide_coefficient, f < 127.0f ? 0.9921875f * f : 127.0f) + x;
    }
    // The state feeds the next block, so a NaN or infinity left here would persist.
    if (!std::isfinite(value_))
        value_ = 0.0f;
    return synth_mod_result(ctx, value_);
}

float synth_dsp_mod_count::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const float steps = std::floor(synth_mod_param(ctx, count_byte::steps));
    // At least 2 steps keep the divisor n - 1 below from being zero.
    const uint32_t n = steps < 2.0f ? 2u : uint32_t(steps);
    bool end = false;
    if (synth_mod_trigger_input(ctx, p[count_byte::trigger]))
    {
        ++count_; // 8 bits: without wrap-around it returns to 0 after 255
        end = count_ == n;
    }
    // Reset comes after counting, so when both fire the count ends at 0, yet end is already set
    // and still raises the output.
    if (synth_mod_trigger_input(ctx, p[count_byte::reset]))
        count_ = 0;
    if (p[count_byte::wrap] != 0 && count_ >= n)
        count_ = 0;
    if (end)
        synth_mod_trigger_output(ctx, p[count_byte::trig_out]);
    // With n = 4 and wrap on, successive triggers give 1/3, 2/3, 1 and 0; without wrap the fourth
    // gives 4/3.
    return synth_mod_result(ctx, float(count_) / float(n - 1));
}
