// Effects at rest: a stage whose mix (with its glide) is 0 hands its buses
// back unchanged, so the renderer leaves it out; when its mix moves again it
// starts as a newly built stage, its mix gliding up from 0 without a step.
// One table over every registered effect kind.
#include "engine_harness.h"
#include "fx_rig.h"
#include "patch_fixtures.h"
#include "registered_kinds.h"

#include "engine/cores/reverb.h"
#include "engine/fx/chorus_delay.h"
#include "engine/fx/resonant_filters.h"
#include "engine/random.h"
#include "patch/catalogue.h"

#include <gtest/gtest.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using test_kinds::kind_t;

// The index of the kind's "dry_wet" byte, or -1 when it has none.
int dry_wet_byte(uint8_t kind)
{
    const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_fx, kind);
    for (uint64_t p = 0; m != nullptr && p < m->param_count; ++p)
        if (std::strcmp(m->params[p].id, "dry_wet") == 0)
            return int(m->params[p].index);
    return -1;
}

// A busy input: a sawtooth on Main, noise on Aux, both near full scale.
void fill(FxRig& rig)
{
    for (int i = 0; i < synth_block_size; ++i)
    {
        const size_t n = rig.samples + size_t(i);
        rig.main[i] = 0.8f * (2.0f * float(n % 109) / 109.0f - 1.0f);
        rig.aux[i] = 0.7f * FxRig::noise(n);
    }
}

bool same_bits(const float* a, const float* b)
{
    return std::memcmp(a, b, sizeof(float) * synth_block_size) == 0;
}

// The kind at setting 0 (its defaults) or at random bytes (other settings).
FxRig rig_at(uint8_t kind, int setting, std::mt19937& rng)
{
    FxRig rig(kind, setting == 0 ? FxBytes::defaults : FxBytes::zero, {});
    if (setting > 0)
        for (int b = 1; b < 20; ++b)
            rig.params[b] = uint8_t(rng() % 128);
    return rig;
}

// Denormals flushed while it lives, as a host's audio thread has them: the
// memories and repeats of a tail then reach 0 rather than lingering in the
// denormal range.
struct FlushDenormals
{
#if defined(__SSE__)
    unsigned saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr(saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr(saved); }
#endif
};

class FxRest : public testing::TestWithParam<kind_t>
{
};

// Every kind with a dry/wet byte, at any other setting, reports rest at mix 0
// from the start and then passes both buses through to the bit.
TEST_P(FxRest, AtMixZeroAStageIsAtRestAndPassesItsInputUnchanged)
{
    const uint8_t kind = GetParam().number;
    const int mix = dry_wet_byte(kind);
    if (mix < 0)
        GTEST_SKIP() << "no dry/wet byte";
    std::mt19937 rng(kind);
    for (int setting = 0; setting < 6; ++setting)
    {
        FxRig rig = rig_at(kind, setting, rng);
        rig.params[mix] = 0;
        rig.rebuild();
        for (int block = 0; block < 40; ++block)
        {
            fill(rig);
            alignas(16) float main[synth_block_size], aux[synth_block_size];
            std::memcpy(main, rig.main, sizeof main);
            std::memcpy(aux, rig.aux, sizeof aux);
            ASSERT_TRUE(synth_dsp_fx_at_rest(kind, rig.fx, &rig.ctx)) << "setting " << setting << ", block " << block;
            rig.process();
            ASSERT_TRUE(same_bits(rig.main, main) && same_bits(rig.aux, aux))
                << "setting " << setting << ", block " << block;
        }
    }
}

// Whatever a kind's bytes and wherever its glides stand, a block in which it
// reports rest would have left both buses as they were: leaving it out
// changes nothing. The mix jumps between 0 and other values, so the glides
// are caught on their way down too, and the rest that follows is seen.
TEST_P(FxRest, AStageReportsRestOnlyWhenItWouldChangeNothing)
{
    const uint8_t kind = GetParam().number;
    const int mix = dry_wet_byte(kind);
    std::mt19937 rng(1000u + kind);
    int rests = 0;
    for (int setting = 0; setting < 4; ++setting)
    {
        FxRig rig = rig_at(kind, setting, rng);
        rig.rebuild();
        // The mix's glide takes up to 1.5 s to come down to exactly 0.
        for (int block = 0; block < 5000; ++block)
        {
            if (mix >= 0 && block % 2500 == 0)
                rig.params[mix] = uint8_t(1 + rng() % 127);
            if (mix >= 0 && block % 2500 == 500)
                rig.params[mix] = 0;
            fill(rig);
            alignas(16) float main[synth_block_size], aux[synth_block_size];
            std::memcpy(main, rig.main, sizeof main);
            std::memcpy(aux, rig.aux, sizeof aux);
            const bool rest = synth_dsp_fx_at_rest(kind, rig.fx, &rig.ctx);
            rig.process();
            if (rest)
            {
                ++rests;
                ASSERT_TRUE(same_bits(rig.main, main) && same_bits(rig.aux, aux))
                    << "setting " << setting << ", block " << block;
            }
        }
    }
    // A kind with a mix comes to rest once its glide has fallen to 0.
    if (mix >= 0)
    {
        EXPECT_GT(rests, 0);
    }
}

// A newly built stage's mix glides up from 0: its first samples move the bus
// by a small share of the distance between the dry and the wet signal, where
// a mix that jumped would move it all the way (a delay's silent start, a
// drive's added level, a filter's phase: a click).
TEST_P(FxRest, AMixRampFromZeroHasNoStep)
{
    const uint8_t kind = GetParam().number;
    const int mix = dry_wet_byte(kind);
    if (mix < 0)
        GTEST_SKIP() << "no dry/wet byte";
    FxRig rig(kind);
    rig.params[mix] = 127;
    rig.rebuild();
    std::vector<float> change;
    float dry_peak = 0.0f, wet_peak = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        fill(rig);
        const bool on_main = rig.params[1] == 0;
        const std::vector<float> dry(on_main ? rig.main : rig.aux, (on_main ? rig.main : rig.aux) + synth_block_size);
        rig.process();
        const float* bus = on_main ? rig.main : rig.aux;
        for (int i = 0; i < synth_block_size; ++i)
        {
            change.push_back(std::fabs(bus[i] - dry[size_t(i)]));
            dry_peak = std::max(dry_peak, std::fabs(dry[size_t(i)]));
            if (block >= 100) // the mix is full by now: the bus is the wet signal
                wet_peak = std::max(wet_peak, std::fabs(bus[i]));
        }
    }
    const float late = *std::max_element(change.begin() + 100 * synth_block_size, change.end());
    if (late < 1e-3f)
        GTEST_SKIP() << "the wet signal is the dry one at the defaults";
    // The per-sample glide has come 1.2 % of the way after 8 samples; the
    // distance between dry and wet is at most the sum of their peaks.
    const float start = *std::max_element(change.begin(), change.begin() + 8);
    EXPECT_LT(start, 0.015f * (dry_peak + wet_peak)) << "of dry " << dry_peak << " and wet " << wet_peak;
}

// In the voice: a stage that ran, came to rest and moves again plays exactly
// as a stage built at that moment, not from the state it had when it stopped.
// The reference is the same note with the stage at rest from its start,
// which never ran before its mix came up.
TEST_P(FxRest, AStageThatMovesAgainStartsAsANewStage)
{
    const uint8_t kind = GetParam().number;
    const int mix = dry_wet_byte(kind);
    if (mix < 0)
        GTEST_SKIP() << "no dry/wet byte";
    if (kind == synth_fx_kind_snare_drum || kind == synth_fx_kind_granular_processor)
        GTEST_SKIP() << "draws from the shared random sequence, which the first run has moved on by the time both resume";

    constexpr uint32_t running_ms = 300, resting_ms = 2500, resumed_ms = 400;
    auto play = [&](bool ran_before) {
        synth_random_seed(7);
        EngineHarness h(synth_poly_mode_poly, 1);
        h.patch = EngineHarness::empty_patch();
        test_patches::set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1); // bypassed
        test_patches::set(&h.patch, metapatch_section_osc, 0, 0, synth_osc_kind_sawtooth);
        test_patches::set(&h.patch, metapatch_section_fx, 0, 0, kind);
        uint8_t* mix_byte = metapatch_slot_bytes(h.patch.body, metapatch_section_fx, 0) + mix;
        *mix_byte = ran_before ? 127 : 0;
        h.prepare_for_playing();
        h.send({0x90, 57, 100});
        h.render(running_ms);
        *mix_byte = 0;
        h.render(resting_ms);
        *mix_byte = 127;
        return h.render(resumed_ms).first;
    };
    const std::vector<float> resumed = play(true), fresh = play(false);
    float peak = 0.0f, worst = 0.0f;
    size_t at = 0;
    for (size_t n = 0; n < fresh.size(); ++n)
    {
        peak = std::max(peak, std::fabs(fresh[n]));
        const float d = std::fabs(resumed[n] - fresh[n]);
        if (d > worst)
        {
            worst = d;
            at = n;
        }
    }
    ASSERT_GT(peak, 0.01f);
    // The voice's DC blocker keeps a trace of the different first 300 ms.
    EXPECT_LT(worst, 1e-5f * peak) << "sample " << at << " of the resumed mix";
}

// A filter fed silence drops memories that have died below any trace and
// then skips its loops while the silence lasts. Rung out by a burst and
// silence it must come to that rest and stand exactly where a filter that
// never sounded stands (the same glides, every memory 0), and play the next
// sound alike, in every mode; and silence in must not cut a filter that still
// rings: at full resonance it sounds on by itself.
TEST(FilterRest, ARungOutFilterPlaysAsOneThatNeverSounded)
{
    using param = synth_dsp_filter_param;
    FlushDenormals flush;
    auto still = [](const FxRig& rig) {
        if (rig.params[0] == synth_fx_kind_filter_svf)
            return static_cast<const synth_dsp_fx_filter_svf*>(rig.fx)->still();
        return static_cast<const synth_dsp_fx_filter_ladder*>(rig.fx)->still();
    };
    auto burst = [](size_t n) { return 0.8f * std::sin(0.031f * float(n)) + 0.3f * FxRig::noise(n); };
    auto silence = [](size_t) { return 0.0f; };
    auto peak_of = [](const float* x) {
        float p = 0.0f;
        for (int i = 0; i < synth_block_size; ++i)
            p = std::max(p, std::fabs(x[i]));
        return p;
    };
    for (const uint8_t kind : {uint8_t(synth_fx_kind_filter_svf), uint8_t(synth_fx_kind_filter_ladder)})
        for (int mode = 0; mode < synth_dsp_fx_filter_ladder::mode_count; ++mode)
            for (const int cutoff : {60, 90, 120})
            {
                const std::string where = "kind " + std::to_string(kind) + ", mode " + std::to_string(mode) +
                                          ", cutoff " + std::to_string(cutoff);
                for (const int resonance : {0, 70})
                {
                    const std::initializer_list<std::pair<int, int>> bytes = {
                        {1, 0}, {param::dry_wet, 127}, {param::mode, mode}, {param::cutoff, cutoff},
                        {param::resonance, resonance}};
                    FxRig rung(kind, FxBytes::defaults, bytes), fresh(kind, FxBytes::defaults, bytes);
                    int blocks = 0;
                    for (; blocks < 20; ++blocks)
                        rung.block(burst);
                    for (; !still(rung) && blocks < 100000; ++blocks)
                        rung.block(silence);
                    ASSERT_TRUE(still(rung)) << where << ", resonance " << resonance;
                    for (int b = 0; b < blocks; ++b)
                        fresh.block(silence);
                    for (int b = 0; b < 20; ++b)
                    {
                        rung.block(burst);
                        fresh.block(burst);
                        ASSERT_TRUE(same_bits(rung.main, fresh.main))
                            << where << ", resonance " << resonance << ", block " << b;
                    }
                }
                if (mode > 3)
                    continue; // the ringing is the same filter's
                FxRig ringing(kind, FxBytes::defaults,
                              {{1, 0}, {param::dry_wet, 127}, {param::mode, mode}, {param::cutoff, cutoff},
                               {param::resonance, 127}});
                for (int b = 0; b < 20; ++b)
                    ringing.block(burst);
                float late = 0.0f;
                for (int b = 0; b < 1000; ++b)
                {
                    ringing.block(silence);
                    late = peak_of(ringing.main);
                }
                EXPECT_GT(late, 1e-3f) << where << ": full resonance rings on";
            }
}

// The chorus rests on silence once its ring holds nothing but zeros: it then
// moves only its LFO, glides and write position. Held against a twin that
// never learns its ring is empty (so always runs the whole loop), over
// sound, a long silence while the time, feedback and mix bytes move, and
// sound again, it gives the same samples to the bit.
TEST(ChorusRest, AChorusRestingOnSilencePlaysOnAsOneThatNeverRested)
{
    using param = synth_dsp_fx_chorus::param;
    FlushDenormals flush;
    auto burst = [](size_t n) { return 0.8f * std::sin(0.013f * float(n)) + 0.2f * FxRig::noise(n); };
    auto silence = [](size_t) { return 0.0f; };
    for (const int feedback : {0, 60, 127})
        for (const int time : {0, 40, 127})
        {
            const std::string where = "feedback " + std::to_string(feedback) + ", time " + std::to_string(time);
            const std::initializer_list<std::pair<int, int>> bytes = {
                {param::dry_wet, 80}, {param::feedback, feedback}, {param::time, time},
                {param::modulation_rate, 100}, {param::modulation_amount, 127}};
            FxRig resting(synth_fx_kind_chorus, FxBytes::defaults, bytes),
                running(synth_fx_kind_chorus, FxBytes::defaults, bytes);
            running.before_block = [](FxRig& r) { static_cast<synth_dsp_fx_chorus*>(r.fx)->zeros_written = 0; };
            auto& chorus = *static_cast<const synth_dsp_fx_chorus*>(resting.fx);
            int rested = 0;
            auto both = [&](const std::function<float(size_t)>& in, int blocks, const char* phase) {
                for (int b = 0; b < blocks; ++b)
                {
                    resting.block(in);
                    running.block(in);
                    rested += chorus.zeros_written >= synth_dsp_fx_chorus::ring_length;
                    ASSERT_TRUE(same_bits(resting.main, running.main)) << where << ", " << phase << " block " << b;
                }
            };
            both(burst, 40, "sound");
            both(silence, 4000, "silence");
            for (auto* rig : {&resting, &running})
            {
                rig->params[param::time] = uint8_t(127 - time);
                rig->params[param::feedback] = uint8_t(127 - feedback);
                rig->params[param::dry_wet] = 127;
            }
            both(silence, 300, "silence after the change");
            both(burst, 60, "sound again");
            // The ring empties once the repeats fall below the smallest
            // float: at the strongest feedback that takes longer than the
            // silence here.
            if (feedback < 127)
            {
                EXPECT_GT(rested, 1000) << where;
            }
        }
}

// The voice reverb comes back to rest once its tail has died away to zeros,
// as quiet as one that never sounded. Held against a twin that never rests
// (always runs every stage), through sound, the whole decay, a silence in
// which its settings glide and sound again, it gives the same samples.
TEST(ReverbRest, AReverbWhoseTailHasDiedAwayRestsAndPlaysOnAsOneThatNeverRested)
{
    FlushDenormals flush;
    struct Run
    {
        std::vector<float> ring = std::vector<float>(synth_dsp_reverb_ring_size);
        synth_dsp_reverb_t reverb;
        float out[synth_block_size];
        Run() { synth_dsp_reverb_init(&reverb, ring.data()); }
    } resting, running;
    size_t n = 0;
    float time = 0.3f;
    auto both = [&](bool sound) {
        float in[synth_block_size];
        for (int i = 0; i < synth_block_size; ++i, ++n)
            in[i] = sound ? 0.7f * std::sin(0.02f * float(n)) + 0.2f * FxRig::noise(n) : 0.0f;
        running.reverb.quiet = false;
        synth_dsp_reverb_process(&resting.reverb, in, resting.out, time, 0.8f, 0.3f);
        synth_dsp_reverb_process(&running.reverb, in, running.out, time, 0.8f, 0.3f);
        for (int i = 0; i < synth_block_size; ++i)
            if (resting.out[i] != running.out[i])
                return false;
        return true;
    };
    for (int b = 0; b < 100; ++b)
        ASSERT_TRUE(both(true)) << "sound, block " << b;
    ASSERT_FALSE(resting.reverb.quiet);
    int blocks = 0;
    for (; !resting.reverb.quiet && blocks < 200000; ++blocks)
        ASSERT_TRUE(both(false)) << "decay, block " << blocks;
    ASSERT_TRUE(resting.reverb.quiet) << "the tail never died away";
    time = 0.9f;
    for (int b = 0; b < 500; ++b)
        ASSERT_TRUE(both(false)) << "silence after the change, block " << b;
    EXPECT_TRUE(resting.reverb.quiet);
    for (int b = 0; b < 400; ++b)
        ASSERT_TRUE(both(true)) << "sound again, block " << b;
}

INSTANTIATE_TEST_SUITE_P(Registered, FxRest, testing::ValuesIn(test_kinds::effect_kinds()),
                         [](const testing::TestParamInfo<kind_t>& info) { return std::string(info.param.name); });

} // namespace
