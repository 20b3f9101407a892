#include "engine/osc/exciter_banks.h"
#include "engine/osc/osc_exciters.h"
#include "engine/osc/osc_frame.h"
#include "alloc_counter.h"
#include "osc_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using signal_measure::pi;

std::unique_ptr<OscRig> exciter(uint8_t kind, std::vector<uint8_t> bytes)
{
    auto r = std::make_unique<OscRig>(kind, 60.0f, std::move(bytes));
    EXPECT_NE(r->osc, nullptr);
    return r;
}

// The banks in use are engine-wide: a test that swaps them puts the built-in
// ones back however it ends.
struct BuiltinBanksAfter
{
    ~BuiltinBanksAfter() { synth_dsp_install_builtin_sample_banks(); }
};

} // namespace

TEST(OscExciterTables, FilterRowsFollowTheirDefinitionAndGivenRows)
{
    for (int i = 0; i <= 256; i += 16)
    {
        const double f = 32.0 * std::pow(16038.0 / 32.0, i / 256.0);
        const double g = std::tan(pi * f / 48000.0);
        EXPECT_NEAR(synth_dsp_exciter_cutoff[i], g, 1e-6 * (1.0 + g)) << i;
        EXPECT_NEAR(synth_dsp_exciter_normaliser[i], 1.0 / ((1.0 + g) * (1.0 + g)), 1e-6) << i;
    }
    struct Row
    {
        int i;
        double gain;
    };
    for (const Row& row : {Row{0, 630.0}, Row{128, 28.15}, Row{192, 5.989}, Row{224, 2.825}, Row{255, 1.4925},
                           Row{256, 1.4674}})
        EXPECT_NEAR(synth_dsp_exciter_gain[row.i], row.gain, row.gain * 1e-5) << row.i;
    // 20160 / f at low and middle frequencies, falling all the way.
    EXPECT_NEAR(synth_dsp_exciter_gain[64], 20160.0 / (32.0 * std::pow(16038.0 / 32.0, 0.25)), 1e-3);
    for (int i = 1; i <= 256; ++i)
        EXPECT_LT(synth_dsp_exciter_gain[i], synth_dsp_exciter_gain[i - 1]) << i;
    for (int i = 257; i < 261; ++i)
        EXPECT_EQ(synth_dsp_exciter_gain[i], 0.0f);
}

TEST(OscExciters, WhoAppliesTheLevel)
{
    EXPECT_FALSE(exciter(synth_osc_kind_bow, {})->osc->shapes_own_amplitude());
    EXPECT_TRUE(exciter(synth_osc_kind_wind, {})->osc->shapes_own_amplitude());
    EXPECT_TRUE(exciter(synth_osc_kind_strike, {})->osc->shapes_own_amplitude());
}

TEST(OscBow, PressureZeroIsTheFilteredTelegraph)
{
    // Timbre 127: the low-pass opens to 16 kHz and passes the +-0.5 steps.
    auto r = exciter(synth_osc_kind_bow, {127, 0});
    r->level = 0.0f;
    EXPECT_EQ(peak(r->render(5)), 0.0); // no telegraph before the first onset
    r->level = 1.0f;
    const std::vector<float> y = r->render(200);
    size_t flips = 0;
    for (size_t i = 1; i < y.size(); ++i)
        flips += (y[i] > 0.0f) != (y[i - 1] > 0.0f);
    const double rate = double(flips) / double(y.size());
    EXPECT_GT(rate, 0.3);
    EXPECT_LT(rate, 0.6);
    EXPECT_LT(peak(y), 0.6);
    EXPECT_GT(signal_measure::rms(y), 0.2);
}

TEST(OscBow, PressureBlendsIntoNoiseAndTimbreDarkens)
{
    auto bright = exciter(synth_osc_kind_bow, {127, 127});
    auto dark = exciter(synth_osc_kind_bow, {0, 127});
    const std::vector<float> b = bright->render(500), d = dark->render(500);
    // A dark bow keeps only the lowest frequencies: far less high content.
    auto difference_rms = [](const std::vector<float>& y) {
        double s = 0.0;
        for (size_t i = 1; i < y.size(); ++i)
            s += double(y[i] - y[i - 1]) * double(y[i] - y[i - 1]);
        return std::sqrt(s / double(y.size()));
    };
    EXPECT_GT(difference_rms(b), 20.0 * difference_rms(d));
    EXPECT_GT(signal_measure::rms(b), 0.2);
}

TEST(OscWind, ColorSetsTheStartInTheBankAndTheLevelGlides)
{
    auto r = exciter(synth_osc_kind_wind, {64, 127, 64});
    r->block();
    // The first sample reads byte 8,192, scaled by the level glide's first
    // step, through four empty all-pass stages (each -0.625).
    const double expected = synth_wind_bank[8192] / 127.0 * (1.0 - 0.9942582) * std::pow(-0.625, 4);
    EXPECT_NEAR(r->output[0], expected, 1e-6);

    auto silent = exciter(synth_osc_kind_wind, {64, 64, 64});
    silent->level = 0.0f;
    EXPECT_EQ(peak(silent->render(50)), 0.0);
}

TEST(OscWind, LevelSetsLoudness)
{
    auto loud = exciter(synth_osc_kind_wind, {64, 64, 64});
    auto soft = exciter(synth_osc_kind_wind, {64, 64, 64});
    soft->level = 0.25f;
    const double a = signal_measure::rms(loud->render(2000), 48000);
    const double b = signal_measure::rms(soft->render(2000), 48000);
    EXPECT_GT(a, 0.05);
    EXPECT_NEAR(b / a, 0.25, 0.08);
}

TEST(OscStrike, MalletZeroPlaysTheSoftestSampleAlone)
{
    // Timbre 64 plays at the recorded speed: one bank byte per sample.
    auto r = exciter(synth_osc_kind_strike, {64, 0, 26});
    const std::vector<float> y = r->render(40);
    const uint32_t start = synth_strike_bank_starts[8];
    for (size_t j = 0; j < 1500; ++j)
        ASSERT_NEAR(y[j], 3.0f * synth_strike_bank[start + j] / 128.0f, 1e-6f) << j;
}

TEST(OscStrike, MalletAtTheSampleEdgeBlendsTowardsTheNext)
{
    auto r = exciter(synth_osc_kind_strike, {64, 0, 26});
    r->modulate(2, 0, 0.33f * 128.0f); // m = 0.33: q = 0.08
    const std::vector<float> y = r->render(2);
    for (size_t j = 0; j < 90; ++j)
    {
        const float a = synth_strike_bank[j], b = synth_strike_bank[synth_strike_bank_starts[1] + j];
        ASSERT_NEAR(y[j], 3.0f * (a + (b - a) * 0.08f) / 128.0f, 2e-4f) << j;
    }
}

TEST(OscStrike, LightestImpulseHitLands63SamplesAfterTheTrigger)
{
    auto r = exciter(synth_osc_kind_strike, {127, 0, 26});
    r->modulate(2, 0, 0.3301f * 128.0f);
    const std::vector<float> y = r->render(4);
    size_t at = 0;
    for (size_t i = 0; i < y.size(); ++i)
        if (std::fabs(y[i]) > std::fabs(y[at]))
            at = i;
    EXPECT_GE(at, 63u);
    EXPECT_LE(at, 65u);
    EXPECT_LT(peak(y, 5, 63), 0.05 * peak(y)); // the click before it is small and gone
    // The heaviest impulse mallet hits about 85 ms later.
    auto late = exciter(synth_osc_kind_strike, {127, 0, 26});
    late->modulate(2, 0, 0.6599f * 128.0f);
    const std::vector<float> z = late->render(100);
    size_t late_at = 0;
    for (size_t i = 0; i < z.size(); ++i)
        if (std::fabs(z[i]) > std::fabs(z[late_at]))
            late_at = i;
    EXPECT_NEAR(double(late_at), 64.0 + 4096.0 * std::pow(3 * 0.6599 - 0.99, 2), 3.0);
}

TEST(OscStrike, TriggerByteRestartsAndOnsetStrikes)
{
    auto r = exciter(synth_osc_kind_strike, {127, 50, 5});
    const std::vector<float> first = r->render(200);
    EXPECT_GT(peak(first), 0.1);
    EXPECT_LT(peak(first, first.size() - 48), 1e-3); // decayed
    std::vector<float> again = r->trigger_block(5);
    const std::vector<float> rest = r->render(9); // the hit lands 197 samples on
    again.insert(again.end(), rest.begin(), rest.end());
    EXPECT_GT(peak(again), 0.1);
    auto never = exciter(synth_osc_kind_strike, {127, 50, 26});
    never->render(200);
    EXPECT_LT(peak(never->trigger_block(5)), 1e-3);
}

TEST(OscStrike, ParticlesNeedLevelAndKeepTheirCountdown)
{
    auto r = exciter(synth_osc_kind_strike, {100, 127, 26});
    r->level = 0.0f;
    r->render(10);
    EXPECT_EQ(peak(r->render(100)), 0.0);
    r->level = 1.0f;
    const std::vector<float> y = r->render(1000);
    EXPECT_GT(peak(y), 0.01);
    // At the heaviest mallet the particles go on for the whole second.
    EXPECT_GT(peak(y, y.size() - 48000 / 4), 1e-3);
}

TEST(OscExciters, SilentWithoutBanksAndBoundedWithSmallOnes)
{
    BuiltinBanksAfter restore;
    const synth_sample_bank_t none{nullptr, 0};
    synth_dsp_install_sample_banks(&none, &none);
    auto strike = exciter(synth_osc_kind_strike, {64, 0, 26});
    auto wind = exciter(synth_osc_kind_wind, {127, 127, 127});
    EXPECT_EQ(peak(strike->render(50)), 0.0);
    EXPECT_EQ(peak(wind->render(50)), 0.0);

    // A bank shorter than the positions the bytes ask for: every read stays
    // inside it (the sanitizers watch the heap copy).
    auto tiny = std::make_unique<int8_t[]>(100);
    for (int i = 0; i < 100; ++i)
        tiny[i] = int8_t(i - 50);
    const synth_sample_bank_t small{tiny.get(), 100};
    synth_dsp_install_sample_banks(&small, &small);
    for (uint8_t mallet : {0, 20, 42})
    {
        auto s = exciter(synth_osc_kind_strike, {127, mallet, 26});
        EXPECT_TRUE(all_finite(s->render(100)));
    }
    auto w = exciter(synth_osc_kind_wind, {127, 127, 127});
    EXPECT_TRUE(all_finite(w->render(500)));
}

TEST(OscExciters, FiniteAndBoundedUnderExtremeBytes)
{
    const uint8_t values[] = {0, 1, 63, 64, 126, 127, 128, 159}; // 128 and 159: value slots 0 and 31
    for (uint8_t kind : {synth_osc_kind_bow, synth_osc_kind_wind, synth_osc_kind_strike})
        for (uint8_t a : values)
            for (uint8_t b : values)
            {
                auto r = exciter(kind, {a, b, uint8_t(kind == synth_osc_kind_strike ? 1 : a)});
                r->slots.value[0] = 1e9f;
                r->slots.value[31] = -1e9f;
                std::vector<float> y = r->render(300);
                r->level = 0.0f;
                r->render(5);
                r->level = 1.0f;
                const std::vector<float> z = r->render(100);
                y.insert(y.end(), z.begin(), z.end());
                ASSERT_TRUE(all_finite(y)) << int(kind) << " " << int(a) << " " << int(b);
                EXPECT_LT(peak(y), 40.0) << int(kind) << " " << int(a) << " " << int(b);
            }
}

TEST(OscExciters, ProcessAllocatesNothing)
{
    std::vector<std::unique_ptr<OscRig>> rigs;
    for (uint8_t kind : {synth_osc_kind_bow, synth_osc_kind_wind, synth_osc_kind_strike})
        for (uint8_t mallet : {0, 64, 127})
            rigs.push_back(exciter(kind, {64, mallet, 1}));
    alloc_counter::Scope scope;
    for (auto& r : rigs)
    {
        r->osc = synth_dsp_osc_create(r->params[0], r->slot, r->work);
        for (int b = 0; b < 20; ++b)
            r->block();
    }
    EXPECT_EQ(scope.count(), 0u);
}

TEST(OscStrike, ParticleSpacingFollowsEachParticlesInterval)
{
    // Each particle is an impulse of height t A (the envelope stays near 1 at
    // the heaviest mallet) and the next follows int(7200 t) + 1 samples
    // later. The impulse mallet's full hit, of height A through the same
    // filter and level, gives the scale of t.
    auto hit = exciter(synth_osc_kind_strike, {127, 64, 26});
    const double full = peak(hit->render(100));
    ASSERT_GT(full, 0.0);
    auto r = exciter(synth_osc_kind_strike, {127, 127, 26});
    const std::vector<float> y = r->render(6000);
    std::vector<size_t> at;
    std::vector<double> height;
    for (size_t i = 0; i + 64 < y.size();)
    {
        if (std::fabs(y[i]) < 0.002 * full)
        {
            ++i;
            continue;
        }
        size_t top = i;
        for (size_t j = i; j < i + 64; ++j)
            if (std::fabs(y[j]) > std::fabs(y[top]))
                top = j;
        at.push_back(top);
        height.push_back(std::fabs(y[top]) / full);
        i += 120; // particles lie at least 145 samples apart
    }
    ASSERT_GT(at.size(), 20u);
    size_t shortest = SIZE_MAX, longest = 0;
    for (size_t k = 0; k + 1 < at.size(); ++k)
    {
        const size_t spacing = at[k + 1] - at[k];
        shortest = std::min(shortest, spacing);
        longest = std::max(longest, spacing);
        if (height[k] < 0.05)
            continue; // too faint to read its interval well
        EXPECT_NEAR(double(spacing), std::floor(7200.0 * height[k]) + 1.0, 0.01 * spacing + 3.0) << "particle " << k;
    }
    EXPECT_GE(shortest, 145u);  // the interval never falls below 0.02
    EXPECT_LE(longest, 9001u);  // nor rises above the envelope + 0.25
}
