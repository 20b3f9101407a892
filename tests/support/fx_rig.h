// One effect slot outside the engine, for tests: the kind built by the effect
// factory in its own slot and work memory, its 20 parameter bytes at the
// catalogue's defaults, and a context whose buses the test fills block by
// block.
#pragma once

#include "engine/fx/fx_kinds.h"
#include "engine/module.h"
#include "patch/catalogue.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class FxRig
{
public:
    explicit FxRig(uint8_t kind, float pitch = 60.0f) : work(new unsigned char[synth_fx_work_memory])
    {
        // Whatever the slot held before: the factory must start from scratch.
        std::memset(slot, 0xA5, sizeof slot);
        std::memset(work.get(), 0x5A, synth_fx_work_memory);
        std::fill(std::begin(pitch_sources), std::end(pitch_sources), pitch);
        for (int i = 0; i < synth_value_slot_count; ++i)
            slots.module[i] = synth_value_slot_no_module;
        params[0] = kind;
        if (const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_fx, kind))
            for (uint64_t p = 0; p < m->param_count; ++p)
                if (m->params[p].index > 0)
                    params[m->params[p].index] = uint8_t(m->params[p].default_value);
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
        ctx.trigger_flags = trigger_flags;
        ctx.gates = gates;
        ctx.pitch_sources = pitch_sources;
        ctx.expressions = expressions;
        ctx.mod_values = &slots;
        ctx.pitch_reference = 0.375f;
        fx = synth_dsp_fx_create(kind, slot, work.get());
    }

    // One block: `in_main` / `in_aux` give sample n of the run (n counts
    // from 0 over all blocks); the buses are left as the effect wrote them.
    void block(const std::function<float(size_t)>& in_main, const std::function<float(size_t)>& in_aux = nullptr)
    {
        for (int i = 0; i < synth_block_size; ++i)
        {
            main[i] = in_main ? in_main(samples + size_t(i)) : 0.0f;
            aux[i] = in_aux ? in_aux(samples + size_t(i)) : 0.0f;
        }
        // Scratch blocks arrive holding anything.
        for (auto& s : scratch)
            std::fill(std::begin(s), std::end(s), 1234.5f);
        fx->process(&ctx);
        samples += synth_block_size;
        ++ctx.tick;
    }

    // n samples (whole blocks) of the Main bus (or Aux) for an input signal.
    std::vector<float> run(size_t n, const std::function<float(size_t)>& in_main,
                           const std::function<float(size_t)>& in_aux = nullptr, bool take_aux = false)
    {
        std::vector<float> out;
        out.reserve(n);
        while (out.size() < n)
        {
            block(in_main, in_aux);
            const float* b = take_aux ? aux : main;
            out.insert(out.end(), b, b + synth_block_size);
        }
        return out;
    }

    // Settles the glides on silence, then renders n samples of `in`, whose
    // sample 0 is the first of them.
    std::vector<float> settled(size_t n, std::function<float(size_t)> in)
    {
        run(48 * 400, nullptr);
        const size_t start = samples;
        return run(n, [&](size_t k) { return in(k - start); });
    }

    // White noise in -1..1, the same for the same n.
    static float noise(size_t n)
    {
        uint32_t x = uint32_t(n) * 2654435761u + 12345u;
        x ^= x >> 15;
        x *= 2246822519u;
        x ^= x >> 13;
        return float(x) / 2147483648.0f - 1.0f;
    }

    // The input of a vector, then silence.
    static std::function<float(size_t)> from(const std::vector<float>& v)
    {
        return [&v](size_t n) { return n < v.size() ? v[n] : 0.0f; };
    }

    static float impulse(size_t n) { return n == 0 ? 1.0f : 0.0f; }

    alignas(16) unsigned char slot[synth_fx_slot_memory];
    std::unique_ptr<unsigned char[]> work;
    float main[synth_block_size] = {};
    float aux[synth_block_size] = {};
    float scratch[4][synth_block_size] = {};
    float silence[synth_block_size] = {};
    uint8_t params[20] = {};
    float sources[synth_value_source_count] = {};
    float pitch_sources[synth_pitch_source_count] = {};
    uint8_t trigger_flags[synth_trigger_flag_count] = {};
    uint8_t gates[synth_gate_count] = {};
    float expressions[synth_expression_count] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    synth_mod_value_slots_t slots{};
    synth_dsp_fx_ctx_t ctx{};
    synth_dsp_fx* fx = nullptr;
    size_t samples = 0;
};
