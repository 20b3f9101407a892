// One effect kind outside a voice: built through the factory in its own slot
// and work memory, given a context of its own, and fed whole signals block by
// block on the Main and Aux buses.
#pragma once

#include "engine/module.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class FxHarness
{
public:
    // Builds `kind` with the parameter bytes given as {index, value} pairs
    // (the rest 0).
    explicit FxHarness(uint8_t kind, std::initializer_list<std::pair<int, int>> bytes = {})
        : work(synth_fx_work_memory, 0xA5) // dirty: the kind must clear what it uses
    {
        params[0] = kind;
        for (const auto& b : bytes)
            params[b.first] = uint8_t(b.second);
        for (int i = 0; i < synth_value_slot_count; ++i)
            slots.module[i] = synth_value_slot_no_module;
        for (int i = 0; i < synth_pitch_source_count; ++i)
            pitch_sources[i] = 60.0f;
        ctx.main = main;
        ctx.aux = aux;
        ctx.scratch_a = scratch[0];
        ctx.scratch_b = scratch[1];
        ctx.scratch_c = scratch[2];
        ctx.scratch_d = scratch[3];
        ctx.silence = silence;
        ctx.input_left = silence;
        ctx.input_right = silence;
        ctx.params = params;
        ctx.module_id = 11;
        ctx.sources = sources;
        ctx.trigger_flags = triggers;
        ctx.gates = gates;
        ctx.pitch_sources = pitch_sources;
        ctx.expressions = expressions;
        ctx.mod_values = &slots;
        ctx.pitch_reference = 0.375f;
        fx = synth_dsp_fx_create(kind, slot, work.data());
    }

    ~FxHarness()
    {
        if (fx)
            fx->~synth_dsp_fx();
    }

    FxHarness(const FxHarness&) = delete;
    FxHarness& operator=(const FxHarness&) = delete;

    void set(int index, int value) { params[index] = uint8_t(value); }

    // One block from the buses as they stand.
    void block() { fx->process(&ctx); }

    // Runs `in_main` and `in_aux` (equal lengths, whole blocks; an empty aux
    // is silence) and returns what the buses hold afterwards.
    std::pair<std::vector<float>, std::vector<float>> run(const std::vector<float>& in_main,
                                                          const std::vector<float>& in_aux = {})
    {
        std::vector<float> out_main(in_main.size()), out_aux(in_main.size());
        for (size_t b = 0; b + synth_block_size <= in_main.size(); b += synth_block_size)
        {
            std::memcpy(main, in_main.data() + b, sizeof main);
            if (in_aux.empty())
                std::fill(aux, aux + synth_block_size, 0.0f);
            else
                std::memcpy(aux, in_aux.data() + b, sizeof aux);
            if (before_block)
                before_block(*this);
            fx->process(&ctx);
            ++blocks_run;
            std::memcpy(out_main.data() + b, main, sizeof main);
            std::memcpy(out_aux.data() + b, aux, sizeof aux);
        }
        return {out_main, out_aux};
    }

    // The Main bus after running `in` on it.
    std::vector<float> main_of(const std::vector<float>& in, const std::vector<float>& aux_in = {})
    {
        return run(in, aux_in).first;
    }

    template <class T>
    T* as()
    {
        return static_cast<T*>(fx);
    }

    alignas(64) uint8_t slot[synth_fx_slot_memory] {};
    std::vector<uint8_t> work;
    synth_dsp_fx* fx = nullptr;
    uint8_t params[20] {};
    synth_mod_value_slots_t slots {};
    float pitch_sources[synth_pitch_source_count] {};
    float sources[synth_value_source_count] {};
    uint8_t triggers[synth_trigger_flag_count] {};
    uint8_t gates[synth_gate_count] {};
    float expressions[synth_expression_count] {};
    float main[synth_block_size] {};
    float aux[synth_block_size] {};
    float scratch[4][synth_block_size] {};
    float silence[synth_block_size] {};
    synth_dsp_fx_ctx_t ctx {};
    size_t blocks_run = 0; // blocks processed by run()
    // Called before each block of run(), e.g. to advance the clock.
    void (*before_block)(FxHarness&) = nullptr;
};

// Signals for effect tests.
namespace fx_signal {

inline std::vector<float> constant(size_t n, float v)
{
    return std::vector<float>(n, v);
}

inline std::vector<float> impulse(size_t n, size_t at = 0, float v = 1.0f)
{
    std::vector<float> y(n, 0.0f);
    y[at] = v;
    return y;
}

// Uniform white noise in -level..level from a fixed seed.
inline std::vector<float> noise(size_t n, float level = 1.0f, uint32_t seed = 12345)
{
    std::vector<float> y(n);
    uint32_t s = seed;
    for (float& v : y)
    {
        s = s * 1664525u + 1013904223u;
        v = level * (float(s >> 8) / float(1 << 23) - 1.0f);
    }
    return y;
}

inline float peak(const std::vector<float>& y, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < y.size(); ++i)
        m = std::max(m, std::abs(y[i]));
    return m;
}

} // namespace fx_signal
