// One effect slot outside the engine, for tests: the kind built by the effect
// factory in slot and work memory of its own, and a context whose buses the
// test fills block by block, from functions of the sample number (block(),
// run()) or from whole signals (buses(), main_of()).
#pragma once

#include "engine/fx/fx_kinds.h"
#include "engine/module.h"
#include "module_buffers.h"
#include "patch/catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Where parameter bytes 1..19 start: at the catalogue's defaults, or at 0 for
// a test that names every byte it depends on.
enum class FxBytes
{
    defaults,
    zero,
};

class FxRig : public ModuleBuffers
{
public:
    // `kind` at its defaults, every pitch source at `pitch`.
    explicit FxRig(uint8_t kind, float pitch = 60.0f) : FxRig(kind, FxBytes::defaults, {}, pitch) {}

    // `kind` with its bytes from `start`, then those given as {index, value}.
    FxRig(uint8_t kind, FxBytes start, std::initializer_list<std::pair<int, int>> bytes, float pitch = 60.0f)
        : memory(new Memory)
    {
        params[0] = kind;
        if (start == FxBytes::defaults)
            if (const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_fx, kind))
                for (uint64_t p = 0; p < m->param_count; ++p)
                    if (m->params[p].index > 0)
                        params[m->params[p].index] = uint8_t(m->params[p].default_value);
        for (const auto& b : bytes)
            params[b.first] = uint8_t(b.second);
        std::fill(std::begin(pitch_sources), std::end(pitch_sources), pitch);
        std::fill(expressions + 2, expressions + synth_expression_count, 1.0f);
        ctx = context<synth_dsp_fx_ctx_t>(11);
        // Whatever the memory held before: the factory must start from scratch.
        std::memset(memory->slot, 0xA5, sizeof memory->slot);
        std::memset(memory->work, 0x5A, sizeof memory->work);
        rebuild();
    }

    // A helper may hand a rig back by value: the memory stays where it is and
    // the context follows the buffers.
    FxRig(FxRig&& o) noexcept
        : ModuleBuffers(o), ctx(o.ctx), fx(o.fx), samples(o.samples), before_block(o.before_block),
          memory(std::move(o.memory))
    {
        point(ctx);
    }

    // Builds the kind again over what its memory holds now.
    void rebuild()
    {
        if (memory->fx)
            memory->fx->~synth_dsp_fx();
        fx = memory->fx = synth_dsp_fx_create(params[0], memory->slot, memory->work);
    }

    // One block from the buses as they stand; scratch blocks arrive holding
    // anything.
    void process()
    {
        if (before_block)
            before_block(*this);
        for (auto& s : scratch)
            std::fill(std::begin(s), std::end(s), 1234.5f);
        fx->process(&ctx);
        samples += synth_block_size;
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
        process();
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

    // Runs `in_main` and `in_aux` (equal lengths, whole blocks; an empty aux
    // is silence) and returns what the Main and Aux buses held.
    std::pair<std::vector<float>, std::vector<float>> buses(const std::vector<float>& in_main,
                                                            const std::vector<float>& in_aux = {})
    {
        std::vector<float> out_main(in_main.size()), out_aux(in_main.size());
        for (size_t b = 0; b + synth_block_size <= in_main.size(); b += synth_block_size)
        {
            std::memcpy(main, in_main.data() + b, sizeof main);
            if (in_aux.empty())
                std::fill(std::begin(aux), std::end(aux), 0.0f);
            else
                std::memcpy(aux, in_aux.data() + b, sizeof aux);
            process();
            std::memcpy(out_main.data() + b, main, sizeof main);
            std::memcpy(out_aux.data() + b, aux, sizeof aux);
        }
        return {out_main, out_aux};
    }

    // The Main bus after running `in` on it.
    std::vector<float> main_of(const std::vector<float>& in, const std::vector<float>& aux_in = {})
    {
        return buses(in, aux_in).first;
    }

    // Settles the glides on silence, then renders n samples of `in`, whose
    // sample 0 is the first of them.
    std::vector<float> settled(size_t n, std::function<float(size_t)> in)
    {
        run(48 * 400, nullptr);
        const size_t start = samples;
        return run(n, [&](size_t k) { return in(k - start); });
    }

    template <class T>
    T* as()
    {
        return static_cast<T*>(fx);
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

    static float impulse(size_t n) { return n == 0 ? 1.0f : 0.0f; }

    synth_dsp_fx_ctx_t ctx {};
    synth_dsp_fx* fx = nullptr;
    size_t samples = 0; // processed so far
    // Called before each block, e.g. to advance the clock.
    void (*before_block)(FxRig&) = nullptr;

private:
    struct Memory
    {
        alignas(64) unsigned char slot[synth_fx_slot_memory];
        alignas(64) unsigned char work[synth_fx_work_memory];
        synth_dsp_fx* fx = nullptr;
        ~Memory()
        {
            if (fx)
                fx->~synth_dsp_fx();
        }
    };
    std::unique_ptr<Memory> memory;
};

// Every effect kind by number.
inline std::vector<uint8_t> every_fx_kind()
{
    std::vector<uint8_t> kinds;
    for (int k = 1; k <= synth_fx_kinds; ++k)
        kinds.push_back(uint8_t(k));
    return kinds;
}

// Signals for effect tests, as whole vectors.
namespace fx_signal {

// A block's length, as the signals' lengths and indices count.
constexpr size_t block = synth_block_size;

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
