// Engine speed: sixteen voices of a heavy patch (three oscillators, the
// reverb, every modulator slot and every mapping busy), rendered block by
// block as the audio callback drives them. Reports the real-time ratio:
// seconds of audio per second of compute, for all voices and per voice.
// Then the cost of each oscillator kind on its own, at its default bytes, and
// of every registered effect and modulator kind inside a voice: eight voices
// of a sawtooth patch with the kind in one slot, less the patch without it.
// Then the start-up patch's cost per voice. `engine_bench --kinds-only`
// prints only the per-kind costs, `--heavy-only` and `--startup-only` only
// the one figure (`--heavy-only 2`: two seconds of audio);
// `engine_bench --factory N` plays the sixteen notes on factory design N,
// `engine_bench --added-voice N` gives design N's cost per added voice as
// `--startup-only` gives the start-up patch's.
// Denormals are flushed throughout, as in the audio callback.
#include "engine/fx/fx_registry.h"
#include "engine/mod/mod_registry.h"
#include "engine/osc/osc_kinds.h"
#include "engine_harness.h"
#include "osc_rig.h"
#include "engine/module.h"
#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch/edit.h"
#include "mod_costs.h"
#include "patch_fixtures.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <chrono>
#include <memory>
#include <utility>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>

namespace {

using test_patches::set;

metapatch_t heavy_patch()
{
    metapatch_t p;
    metapatch_init_empty(&p);
    const uint8_t oscillators[3] = {31, 30, 29}; // virtual analog, sawtooth, square
    for (uint8_t i = 0; i < 3; ++i)
    {
        set(&p, metapatch_section_osc, i, 0, oscillators[i]);
        set(&p, metapatch_section_osc, i, 3, uint8_t(60 + 4 * i));
    }
    set(&p, metapatch_section_general, metapatch_block_reverb, 1, 90);
    // The sixteen costliest modulator kinds (see the modulator table); the
    // audio followers listen to the Main bus, the LFOs get distinct rates.
    const uint8_t modulators[16] = {12, 11, 27, 10, 35, 2, 21, 9, 34, 1, 36, 13, 4, 45, 3, 17};
    for (uint8_t m = 0; m < 16; ++m)
    {
        const uint8_t kind = modulators[m];
        set(&p, metapatch_section_mod, m, 0, kind);
        if (kind >= 10 && kind <= 12)
            set(&p, metapatch_section_mod, m, 1, 3); // Main bus
        else if (kind <= 4)
            set(&p, metapatch_section_mod, m, 1, uint8_t(20 + 5 * m));
    }
    // Fill every mapping: modulators onto oscillator and mix parameters.
    for (uint8_t m = 0; m < 32; ++m)
    {
        uint8_t* map = metapatch_slot_bytes(p.body, metapatch_section_mappings, m);
        if (map[0] != 0)
            continue;
        map[0] = uint8_t(metapatch_source_mod1 + m % 16);
        map[1] = uint8_t(8 + m % 3);  // OSC1..OSC3
        map[2] = uint8_t(1 + m % 2);  // semitone or fine
        map[3] = 70;
        map[5] = 127;
        map[6] = 64;
        map[8] = 127;
        map[10] = 64;
    }
    std::strcpy(p.name, "Bench");
    return p;
}

// Microseconds per 48-sample block of one oscillator kind at its catalogue
// defaults, playing middle C at full level; negative when the kind does not
// exist yet.
void default_bytes(uint8_t kind, uint8_t* params)
{
    const metapatch_module_t* module = metapatch_module_of_kind(metapatch_section_osc, kind);
    params[0] = kind;
    for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
        if (module->params[i].index > 0 && module->params[i].index < 20)
            params[module->params[i].index] = uint8_t(module->params[i].default_value);
}

double oscillator_block_us(uint8_t kind)
{
    uint8_t params[20] = {};
    default_bytes(kind, params);
    static OscRig* rig = nullptr; // one slot's memory, reused kind after kind
    delete rig;
    rig = new OscRig(kind, 60.0f, std::vector<uint8_t>(params + 1, params + 20));
    if (rig->osc == nullptr)
        return -1.0;
    // The fastest of a few runs: other work on the machine only adds time.
    constexpr int runs = 5, blocks = 4000;
    float sink = 0.0f;
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            rig->trigger_flags[1] = b % 500 == 0; // a new note now and then
            sink += rig->block()[b % synth_block_size];
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, elapsed * 1e6 / blocks);
    }
    return sink == 12345.0f ? 0.0 : best;
}

// Microseconds per voice block of a sawtooth patch with `kind` in slot 0 of
// `section` (0 for none), eight notes held.
double voice_block_us(uint8_t section, uint8_t kind)
{
    constexpr int voices = 8;
    constexpr uint32_t blocks = 2000;
    EngineHarness h(synth_poly_mode_poly, voices);
    metapatch_init_empty(&h.patch);
    set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1); // bypassed
    set(&h.patch, metapatch_section_osc, 0, 0, synth_osc_kind_sawtooth);   // something to work on
    if (kind != 0)
        set(&h.patch, section, 0, 0, kind);
    h.render(1);
    for (uint8_t v = 0; v < voices; ++v)
        h.send({0x90, uint8_t(48 + 3 * v), 100});
    float l[synth_block_size], r[synth_block_size];
    h.render(100);
    // The fastest of ten short runs: a kind's figure is a difference of two
    // such times, which one run slowed by other work would swamp.
    constexpr int runs = 10;
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t ms = 0; ms < blocks / runs; ++ms)
            h.render_block(l, r);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best * 1e6 / (double(blocks / runs) * voices);
}

void oscillator_costs()
{
    std::printf("\noscillator kinds, one slot at its defaults (us per 1 ms block; catalogue load):\n");
    for (uint8_t kind = 1; kind <= synth_osc_kinds; ++kind)
    {
        const metapatch_module_t* module = metapatch_module_of_kind(metapatch_section_osc, kind);
        uint8_t params[20] = {};
        default_bytes(kind, params);
        const float load = module == nullptr ? 0.0f
                           : module->cost_function ? module->cost_function(params, module)
                                                   : module->cost;
        const double us = oscillator_block_us(kind);
        if (us < 0.0)
            std::printf("  %2d %-18s not built\n", kind, module ? module->id : "?");
        else
            std::printf("  %2d %-18s %7.2f us  %5.1f\n", kind, module ? module->id : "?", us, load);
    }
}

// Every registered effect and modulator kind, from the registry lists.
void voice_kind_costs()
{
    std::printf("\neffect and modulator kinds in a voice (us per voice block over a sawtooth voice):\n");
    const double base = voice_block_us(metapatch_section_osc, 0);
    std::printf("  %-40s %7.3f\n", "(the sawtooth voice alone)", base);
    auto row = [base](uint8_t section, uint8_t kind, const char* cls) {
        std::printf("  %-40s %7.3f\n", cls, voice_block_us(section, kind) - base);
    };
#define SYNTH_FX_KIND(number, cls) row(metapatch_section_fx, number, #cls);
#include "engine/fx/fx_registry.def"
#undef SYNTH_FX_KIND
#define SYNTH_MOD_KIND(number, cls) row(metapatch_section_mod, number, #cls);
#include "engine/mod/mod_registry.def"
#undef SYNTH_MOD_KIND
}

void kind_costs()
{
    oscillator_costs();
    voice_kind_costs();
    mod_costs::print();
}

// Renders `seconds` of `voices` held notes of `patch` after a settling
// fifth of a second; returns the seconds taken and the voices that played.
// The time is taken in chunks of ten blocks and given as the chunk count
// times the lower quartile of the chunk times: on a busy machine the chunks
// in which other programs ran come out slower and are passed over.
std::pair<double, int> play(const metapatch_t& patch, int voices, uint32_t seconds)
{
    EngineHarness h(synth_poly_mode_poly, 16);
    h.patch = patch;
    h.render(1); // the first block builds the voices' modules
    for (int v = 0; v < voices; ++v)
        h.send({0x90, uint8_t(40 + 3 * v), 100});
    float l[synth_block_size], r[synth_block_size];
    h.render(200); // settle
    constexpr uint32_t chunk = 10;
    std::vector<double> times;
    times.reserve(seconds * 1000 / chunk);
    for (uint32_t ms = 0; ms < seconds * 1000; ms += chunk)
    {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t b = 0; b < chunk; ++b)
            h.render_block(l, r);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 4, times.end());
    int active = 0;
    for (int v = 0; v < synth_voice_count; ++v)
        active += h.engine->voice_active[v];
    return {times[times.size() / 4] * double(times.size()), active};
}

// The heavy patch, or factory design `design` when it is in the bank.
void heavy_figure(uint32_t seconds, size_t design)
{
    metapatch_t patch = heavy_patch();
    const bool factory = design < metapatch_bank_size;
    if (factory)
    {
        std::unique_ptr<metapatch_t[]> bank(new metapatch_t[metapatch_bank_size]);
        metapatch_bank_load_factory(bank.get());
        patch = bank[design];
    }
    const auto [elapsed, active] = play(patch, 16, seconds);
    const double ratio = seconds / elapsed;
    std::printf("engine: %d voices of %s, %u s of audio in %.3f s\n", active, factory ? patch.name : "a heavy patch",
                seconds, elapsed);
    std::printf("real-time ratio: %.1fx for all voices, %.1fx per voice (%.1f us per voice block)\n", ratio,
                ratio * active, elapsed * 1e6 / (double(seconds) * 1000.0 * active));
}

// A factory design (the start-up patch, slot 0, by default): one voice and
// sixteen, and the cost of each voice added, in percent of one core at 48 kHz.
void startup_figure(uint32_t seconds, size_t design = 0)
{
    std::unique_ptr<metapatch_t[]> bank(new metapatch_t[metapatch_bank_size]);
    metapatch_bank_load_factory(bank.get());
    const metapatch_t& patch = bank[design % metapatch_bank_size];
    const double one = play(patch, 1, seconds).first, sixteen = play(patch, 16, seconds).first;
    const double per_voice = (sixteen - one) / 15.0 / seconds;
    std::printf("%s \"%s\": 1 voice %.2f %% of a core, 16 voices %.2f %%, %.3f %% per added voice "
                "(%.0fx real time per voice)\n",
                design == 0 ? "start-up patch" : "design", patch.name, 100.0 * one / seconds, 100.0 * sixteen / seconds,
                100.0 * per_voice, 1.0 / per_voice);
}

} // namespace

int main(int argc, char** argv)
{
    // As in the audio callback, denormals are flushed to zero.
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--kinds-only")
    {
        kind_costs();
        return 0;
    }
    // A second argument shortens the runs (seconds of audio), as for an
    // instruction count under a profiler.
    if (option == "--factory" && argc > 2)
    {
        heavy_figure(20, std::stoul(argv[2]) % metapatch_bank_size);
        return 0;
    }
    if (option == "--added-voice" && argc > 2)
    {
        startup_figure(argc > 3 ? uint32_t(std::max(1, std::atoi(argv[3]))) : 10, std::stoul(argv[2]));
        return 0;
    }
    const uint32_t seconds = argc > 2 ? uint32_t(std::max(1, std::atoi(argv[2]))) : 0;
    if (option != "--startup-only")
        heavy_figure(seconds ? seconds : 20, metapatch_bank_size);
    if (option != "--heavy-only")
        startup_figure(seconds ? seconds : 10);
    if (option.empty())
        kind_costs();
    return 0;
}
