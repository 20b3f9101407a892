// Engine speed: sixteen voices of a heavy patch (three oscillators, the
// reverb, every modulator slot and every mapping busy), rendered block by
// block as the audio callback drives them. Reports the real-time ratio:
// seconds of audio per second of compute, for all voices and per voice.
// Then the cost of each oscillator kind on its own, at its default bytes.
#include "engine_harness.h"
#include "osc_rig.h"
#include "engine/module.h"
#include "patch/catalogue.h"
#include "patch/edit.h"
#include "patch_fixtures.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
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
    for (uint8_t m = 0; m < 16; ++m)
    {
        set(&p, metapatch_section_mod, m, 0, uint8_t(1 + m % 6)); // LFOs and envelopes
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
            rig->flags[1] = b % 500 == 0; // a new note now and then
            sink += rig->block()[b % synth_block_size];
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, elapsed * 1e6 / blocks);
    }
    return sink == 12345.0f ? 0.0 : best;
}

} // namespace

int main()
{
    EngineHarness h(synth_poly_mode_poly, 16);
    h.patch = heavy_patch();
    h.render(1); // the first block builds the voices' modules
    for (uint8_t v = 0; v < 16; ++v)
        h.send({0x90, uint8_t(40 + 3 * v), 100});

    constexpr uint32_t seconds = 20;
    float l[synth_block_size], r[synth_block_size];
    h.render(200); // settle
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t ms = 0; ms < seconds * 1000; ++ms)
        h.render_block(l, r);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int active = 0;
    for (int v = 0; v < synth_voice_count; ++v)
        active += h.engine->voice_active[v];
    const double ratio = seconds / elapsed;
    std::printf("engine: %d voices of a heavy patch, %u s of audio in %.3f s\n", active, seconds, elapsed);
    std::printf("real-time ratio: %.1fx for all voices, %.1fx per voice (%.1f us per voice block)\n", ratio,
                ratio * active, elapsed * 1e6 / (double(seconds) * 1000.0 * active));

    // As in the audio callback, denormals are flushed to zero.
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    std::printf("\noscillator kinds, one slot at its defaults (us per 1 ms block; catalogue load):\n");
    for (uint8_t kind = 1; kind <= 52; ++kind)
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
    return 0;
}
