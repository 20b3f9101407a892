// Cost of each modulator kind on its own: built in a slot with its catalogue
// defaults, value inputs on a moving source, audio inputs on a noisy Main
// bus, every trigger firing every 50 blocks and the gates toggling. Printed
// as microseconds of compute per voice-second (1000 blocks), costliest first,
// so that the slow kinds stand out, with the catalogue's load figure. The
// driving loop's own time (a kind that does nothing) is taken off.
#pragma once

#include "mod_rig.h"
#include "patch/catalogue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace mod_costs {

// The baseline: a kind that does nothing, in the same loop.
class idle_kind final : public synth_dsp_mod
{
public:
    SYNTH_DSP_MOD_NO_WORK_MEMORY
    float process(synth_dsp_mod_ctx_t* ctx) override { return synth_mod_result(ctx, 0.0f); }
};

// Kind 0 measures the baseline.
inline double us_per_voice_second(uint8_t kind)
{
    auto rig = std::make_unique<ModRig>(kind);
    if (kind == 0)
        rig->mod = new (rig->slot) idle_kind();
    if (rig->mod == nullptr)
        return -1.0;
    const metapatch_module_t* module = metapatch_module_of_kind(metapatch_section_mod, kind);
    const metapatch_type_t* value_source = metapatch_find_type("value_source");
    const metapatch_type_t* audio_source = metapatch_find_type("audio_source");
    for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
    {
        const metapatch_param_t& p = module->params[i];
        if (p.index > 0 && p.index < 20)
            rig->params[p.index] = p.type == value_source ? 2 : p.type == audio_source ? 3 : uint8_t(p.default_value);
    }
    uint32_t noise = 1;
    for (int s = 0; s < synth_block_size; ++s)
    {
        noise = noise * 1664525u + 1013904223u;
        rig->main[s] = rig->input_left[s] = float(int32_t(noise)) * (0.5f / 2147483648.0f);
    }
    rig->bpm = 120.0;
    // The fastest of a few runs: other work on the machine only adds time.
    constexpr int runs = 5, blocks = 20000;
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            rig->sources[2] = 0.5f + 0.5f * float(std::sin(double(b) * 0.01));
            if (b % 100 == 0)
                for (uint8_t& g : rig->gates)
                    g ^= 1;
            if (b % 50 == 0)
                rig->step({1, 2, 3, 4, 5, 16, 17, 20, 21, 22});
            else
                rig->step();
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, elapsed * 1e6 * 1000.0 / blocks);
    }
    return best;
}

inline void print()
{
    const double baseline = us_per_voice_second(0);
    std::vector<std::pair<double, int>> costs;
    for (int kind = 1; kind <= synth_mod_kinds; ++kind)
    {
        const double us = us_per_voice_second(uint8_t(kind));
        costs.push_back({us < 0.0 ? us : std::max(0.0, us - baseline), kind});
    }
    std::sort(costs.rbegin(), costs.rend());
    std::printf("\nmodulator kinds, one slot at its defaults, costliest first (us per voice-second; catalogue load):\n");
    for (const auto& [us, kind] : costs)
    {
        const metapatch_module_t* module = metapatch_module_of_kind(metapatch_section_mod, uint8_t(kind));
        if (us < 0.0)
            std::printf("  %2d %-20s not built\n", kind, module->id);
        else
            std::printf("  %2d %-20s %8.1f us  %5.2f\n", kind, module->id, us, double(module->cost));
    }
}

} // namespace mod_costs
