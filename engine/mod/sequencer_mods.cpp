/*
 * Steps three pattern generators, one process call per block. Each reads its slot's bytes through
 * the index constants below, tests its trigger inputs, moves its own position and returns a level
 * through synth_mod_result. Between triggers the value sequencer and the euclidean kind repeat a
 * stored level, while the hexadecimal kind reads its pattern again.
 */
#include "engine/mod/sequencer_mods.h"

namespace {

namespace sequencer_byte {
// Step k (from 0) is byte step1 + k, so sixteen steps take bytes 4 to 19.
constexpr int steps = 1, trigger = 2, reset_trigger = 3, step1 = 4;
constexpr int max_steps = 16;
}
namespace euclidean_byte {
constexpr int beats = 1, steps = 2, trigger = 3, rotation = 4, reset_trigger = 5, trig_out = 6;
}
namespace hexadecimal_byte {
// Digit k of the pattern (k = 0 the lowest four bits) is byte digit[k].
constexpr int digit[8] = {1, 2, 4, 5, 8, 9, 10, 11};
constexpr int trigger = 3, reset_trigger = 6, trig_out = 7;
}

} // namespace

float synth_dsp_mod_sequencer::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    // A raw count: anything outside 1..16 is held to it before it indexes.
    const uint8_t raw = p[sequencer_byte::steps];
    const uint64_t n = raw < 1 ? 1 : (raw > sequencer_byte::max_steps ? sequencer_byte::max_steps : raw);
    const bool advance = synth_mod_trigger_input(ctx, p[sequencer_byte::trigger]);
    auto value_of = [&](uint64_t step) { return synth_mod_unipolar(ctx, sequencer_byte::step1 + int(step)); };

    // The first block acts as a reset, so value_ is loaded before any trigger arrives. A step's
    // value is sampled only on entering it; later changes wait for the next visit.
    if (synth_mod_trigger_input(ctx, p[sequencer_byte::reset_trigger]) || !started_)
    {
        started_ = 1;
        // A step trigger in the same block as the reset still counts and moves on to the second
        // step.
        step_ = advance && n > 1 ? 1 : 0;
        value_ = value_of(step_);
    }
    else if (advance)
    {
        // A shortened pattern wraps a step beyond its end to the start.
        step_ = step_ + 1 >= n ? 0 : step_ + 1;
        value_ = value_of(step_);
    }
    return synth_mod_result(ctx, value_);
}

float synth_dsp_mod_euclidean_sequencer::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    const bool reset = synth_mod_trigger_input(ctx, p[euclidean_byte::reset_trigger]);
    // A reset plays step 0 in its own block, with no step trigger needed.
    if (reset)
        position_ = 0;
    else if (!synth_mod_trigger_input(ctx, p[euclidean_byte::trigger]))
        return synth_mod_result(ctx, beat_ ? 1.0f : 0.0f);

    const float steps = synth_mod_param(ctx, euclidean_byte::steps);
    // 0 gives 2 steps and 64 gives 33. 127 is handled apart because the formula would stop at 63.
    const uint32_t m = steps < 127.0f ? uint32_t(steps * 0.484375f + 2.0f) : 64u; // 2..64
    const uint32_t o = uint32_t(synth_mod_unipolar(ctx, euclidean_byte::beats) * float(m));
    const uint32_t r = uint32_t(synth_mod_unipolar(ctx, euclidean_byte::rotation) * float(m));
    const uint32_t u = position_;
    bool beat;
    // Beats at 127 make o equal m. The remainders below would then both be 0 and find no beat, so
    // a full pattern is decided here.
    if (o >= m)
        beat = true;
    else
    {
        // A beat falls where o * v modulo m drops below its predecessor. With m = 8, o = 3 and no
        // rotation, the beats are steps 0, 3 and 6. Adding m keeps v - 1 from going below zero.
        const uint64_t v = uint64_t(m) + u + r;
        beat = (uint64_t(o) * v) % m < (uint64_t(o) * (v - 1)) % m;
    }
    if (beat)
        synth_mod_trigger_output(ctx, p[euclidean_byte::trig_out]);
    beat_ = beat ? 1 : 0;
    position_ = (u + 1) % m;
    return synth_mod_result(ctx, beat ? 1.0f : 0.0f);
}

float synth_dsp_mod_hexadecimal_sequencer::process(synth_dsp_mod_ctx_t* ctx)
{
    const uint8_t* p = ctx->params;
    uint32_t h = 0;
    for (int k = 0; k < 8; ++k)
    {
        // P is at most 127, so a digit is 0..15.
        const uint32_t digit = uint32_t(synth_mod_param(ctx, hexadecimal_byte::digit[k])) >> 3;
        h |= (digit & 0xF) << (4 * k);
    }
    // The highest set bit ends the pattern: 0x11 plays 1, 0, 0, 0, 1 and repeats after five steps.
    // An empty pattern keeps length 1, so the modulo never divides by zero.
    int32_t length = 1;
    for (int32_t bit = 31; bit >= 0; --bit)
        if (h & (1u << bit))
        {
            length = bit + 1;
            break;
        }
    auto is_beat = [&](int32_t step) { return ((h >> step) & 1u) != 0; };

    int32_t e;
    if (synth_mod_trigger_input(ctx, p[hexadecimal_byte::reset_trigger]))
        e = 1;
    else
    {
        // A negative or out-of-length position (a shortened pattern) is taken
        // modulo the length.
        e = position_ < 0 ? 0 : position_;
        // The level follows pattern edits between triggers, but the trigger output stays quiet.
        if (!synth_mod_trigger_input(ctx, p[hexadecimal_byte::trigger]))
        {
            position_ = e % length;
            return synth_mod_result(ctx, is_beat(position_) ? 1.0f : 0.0f);
        }
        ++e;
    }
    position_ = e % length;
    const bool beat = is_beat(position_);
    if (beat)
        synth_mod_trigger_output(ctx, p[hexadecimal_byte::trig_out]);
    return synth_mod_result(ctx, beat ? 1.0f : 0.0f);
}
