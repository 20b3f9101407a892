#include "engine/fx/fx_common.h"
#include "engine/osc/macro_voice.h"
#include "engine/osc/osc_frame.h"

#include "macro_rig.h"
#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using signal_measure::pi;

using namespace macro_measure;

// A vowl whose first block is triggered.
std::vector<float> spoken(uint8_t consonant, uint8_t length, int blocks)
{
    MacroRig r(synth_osc_kind_vemla_vowl, 48.0f, {64, 64, consonant, length, 1});
    r.ctx.onset = 1;
    return r.render(blocks);
}

} // namespace

TEST(MacroVowl, LevelTables)
{
    const int peaks[16] = {0, 5, 6, 7, 8, 10, 12, 15, 17, 21, 25, 30, 36, 44, 53, 63};
    const int halves[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 8, 9, 11, 13, 16};
    for (int s = 0; s < 16; ++s)
        for (int a = 0; a < 16; ++a)
        {
            EXPECT_NEAR(vemla_vowl_sine_levels[s][a], peaks[a] * std::sin(2.0 * pi * s / 16.0), 1.0) << s << " " << a;
            EXPECT_EQ(vemla_vowl_square_levels[s][a], s < 8 ? halves[a] : -halves[a]);
        }
}

TEST(MacroVowl, ConsonantLengthAndTheStartingConsonant)
{
    // Length 0 plays no consonant: the vowel takes over in the same block,
    // so two voices triggered alike sound alike from the start.
    const std::vector<float> a = spoken(30, 0, 400), b = spoken(100, 0, 400);
    EXPECT_EQ(a, b);
    // A consonant of full length lasts 320 blocks, then the same vowel.
    const std::vector<float> c = spoken(100, 127, 400);
    EXPECT_NE(std::vector<float>(c.begin(), c.begin() + 300 * synth_block_size),
              std::vector<float>(a.begin(), a.begin() + 300 * synth_block_size));
    // After the first glottal pulse past the consonant both are the vowel.
    EXPECT_EQ(std::vector<float>(c.begin() + 340 * synth_block_size, c.end()),
              std::vector<float>(a.begin() + 340 * synth_block_size, a.end()));
    // A new voice starts on a consonant of 320 blocks without a trigger.
    MacroRig fresh(synth_osc_kind_vemla_vowl, 48.0f, {64, 64, 0, 0, 1});
    const std::vector<float> d = fresh.render(400);
    EXPECT_EQ(std::vector<float>(d.begin() + 340 * synth_block_size, d.end()),
              std::vector<float>(a.begin() + 340 * synth_block_size, a.end()));
}

TEST(MacroVowl, NoisyConsonantsJitterTheGlottalPulse)
{
    // Row 7 (consonant 127) draws noise into the pulse timing, row 5 does not.
    EXPECT_NE(spoken(127, 127, 100), spoken(127, 127, 100));
    EXPECT_EQ(spoken(96, 127, 100), spoken(96, 127, 100));
}

TEST(MacroVowl, VowelMovesTheFormants)
{
    // Rows 0 (A: formants 27, 40) and 5 (13, 29): A is brighter.
    const double f = note_hz(48.0);
    auto centre = [&](uint8_t vowel) {
        MacroRig r(synth_osc_kind_vemla_vowl, 48.0f, {vowel, 64, 0, 0, 30});
        const std::vector<float> y = r.render(800);
        double num = 0.0, den = 0.0;
        for (int h = 1; h <= 40; ++h)
        {
            const double a = amplitude(y, 400 * synth_block_size, h * f);
            num += h * a * a;
            den += a * a;
        }
        return num / den;
    };
    EXPECT_GT(centre(0), centre(80) * 1.3);
}

TEST(MacroVfof, FormantsFollowTheVowel)
{
    // Age 0.5 (row 2): A's first formant near 1.32 kHz, I's near 541 Hz.
    const double f = note_hz(36.0);
    const std::vector<float> a = render_osc(synth_osc_kind_vemla_vfof, 36.0f, {0, 64});
    const std::vector<float> i = render_osc(synth_osc_kind_vemla_vfof, 36.0f, {64, 64});
    const double a_at_a = amplitude(a, settled, 20 * f), a_at_i = amplitude(a, settled, 8 * f);
    const double i_at_a = amplitude(i, settled, 20 * f), i_at_i = amplitude(i, settled, 8 * f);
    EXPECT_GT(a_at_a / a_at_i, 2.0 * i_at_a / i_at_i);
    for (float v : a)
        ASSERT_LE(std::fabs(v), 1.0f);
}

TEST(MacroVosm, SmoothsAndAppliesItsOwnLevel)
{
    // The voice leaves the level to it; it applies the square of its
    // smoothed level, quick to rise (0.868 per block) and slow to fall
    // (0.974 per block). Compared at the last sample of each block, where
    // the ramp reaches the block's gain.
    MacroRig steady(synth_osc_kind_vemla_vosm, 57.0f, {32, 96, 64});
    MacroRig stepped(synth_osc_kind_vemla_vosm, 57.0f, {32, 96, 64});
    EXPECT_TRUE(steady.osc->shapes_own_amplitude());
    stepped.ctx.level = 0.0f;
    std::vector<float> s, t;
    for (int b = 0; b < 300; ++b)
    {
        steady.block(s);
        stepped.block(t);
    }
    for (float v : t)
        ASSERT_EQ(v, 0.0f);
    auto last = [](const std::vector<float>& y, size_t b) { return double(y[b * synth_block_size + 47]); };
    // Follows a level step for `blocks` blocks against the steady one.
    auto follow = [&](float level, int blocks, double lag, bool rising) {
        stepped.ctx.level = level;
        int checked = 0;
        for (int n = 1; n <= blocks; ++n)
        {
            steady.block(s);
            stepped.block(t);
            const size_t b = s.size() / synth_block_size - 1;
            if (std::fabs(last(s, b)) < 0.1)
                continue;
            const double h = rising ? 1.0 - std::pow(lag, n) : std::pow(lag, n);
            EXPECT_NEAR(last(t, b) / last(s, b), h * h, 2e-3) << (rising ? "rise " : "fall ") << n;
            ++checked;
        }
        EXPECT_GT(checked, blocks / 4);
    };
    follow(1.0f, 20, 0.9862751 * 0.88, true);
    for (int n = 0; n < 200; ++n) // settles
    {
        steady.block(s);
        stepped.block(t);
    }
    follow(0.0f, 40, 0.9862751 * 0.988, false);
}

TEST(MacroVosm, CarrierShapeAndFormants)
{
    // At carrier shape 127 the output is the windowed sum of the two formant
    // sines; at 0 it hangs from the -1 carrier, a different wave, but the
    // kind takes the mean off either, so neither carries DC.
    const std::vector<float> bare = render_osc(synth_osc_kind_vemla_vosm, 45.0f, {32, 96, 127});
    const std::vector<float> shaped = render_osc(synth_osc_kind_vemla_vosm, 45.0f, {32, 96, 0});
    double mean_bare = 0.0, mean_shaped = 0.0, apart = 0.0;
    for (size_t i = settled; i < bare.size(); ++i)
    {
        mean_bare += bare[i];
        mean_shaped += shaped[i];
        apart += (bare[i] - shaped[i]) * (bare[i] - shaped[i]);
        ASSERT_LE(std::fabs(bare[i]), 1.0f);
        ASSERT_LE(std::fabs(shaped[i]), 1.0f);
    }
    mean_bare /= double(bare.size() - settled);
    mean_shaped /= double(bare.size() - settled);
    EXPECT_LT(std::fabs(mean_bare), 0.01);
    EXPECT_LT(std::fabs(mean_shaped), 0.01);
    EXPECT_GT(std::sqrt(apart / double(bare.size() - settled)), 0.1);
    // The formants are notes of their own: the harmonics near formant 2's
    // note are stronger than those away from it.
    const double f = note_hz(45.0), f2 = note_hz(60.0);
    const std::vector<float> y = render_osc(synth_osc_kind_vemla_vosm, 45.0f, {60, 127, 127});
    const int near = int(std::round(f2 / f));
    EXPECT_GT(amplitude(y, settled, near * f), 3.0 * amplitude(y, settled, (near + 5) * f));
}

// The formants are staircases restarted by every glottal pulse: sampled as
// they fall, their steps folded back all over the band at every key (some
// 20 dB under the harmonics) and the restart jittered by up to a sample.
// Energy away from the note's harmonics stays 40 dB under them from the bass
// to key 99, for the vowels at both ends and between. Above, the four-sample
// step lets more of the formants' steps fold back (the old voice's "I" at
// age 0: -39.5 dB at key 102, -34.8 at 105, -31.6 at 108); those keys are
// held 30 dB under (they folded 10 to 20 dB under before).
TEST(MacroVowl, FoldsLittleAtEveryKey)
{
    constexpr size_t n = 32768, from = 400 * synth_block_size;
    for (const auto& bytes : {std::vector<uint8_t>{0, 64}, std::vector<uint8_t>{56, 45}, std::vector<uint8_t>{64, 0},
                              std::vector<uint8_t>{127, 127}})
        for (int key = 36; key <= 108; key += 3)
        {
            MacroRig r(synth_osc_kind_vemla_vowl, float(key), {bytes[0], bytes[1], 0, 0, 1});
            const std::vector<float> y = r.render(int((from + n) / synth_block_size) + 1);
            const std::vector<float> part(y.begin() + long(from), y.begin() + long(from + n));
            const std::vector<double> m = spectrum::magnitudes(part, n);
            const double f0 = note_hz(double(key)), bin_hz = 48000.0 / double(n);
            double harmonic = 0.0, folded = 0.0;
            for (size_t b = 1; b < m.size() && double(b) * bin_hz < 20000.0; ++b)
            {
                const double hz = double(b) * bin_hz, h = std::round(hz / f0);
                if (hz >= 20.0)
                    (h >= 1.0 && std::fabs(hz - h * f0) <= 8.0 * bin_hz ? harmonic : folded) += m[b] * m[b];
            }
            EXPECT_LT(10.0 * std::log10(folded / harmonic), key <= 99 ? -40.0 : -30.0)
                << "vowel " << int(bytes[0]) << " age " << int(bytes[1]) << " key " << key;
        }
}
