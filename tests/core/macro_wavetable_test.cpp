#include "engine/osc/macro_wavetable.h"
#include "engine/osc/osc_frame.h"
#include "engine/osc/wavetable_bank.h"

#include "macro_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

using namespace macro_measure;

// Half a note's increment, as the two half-steps of the wavetable kinds.
uint32_t half_increment(float note)
{
    return uint32_t(uint64_t(double(synth_osc_increment(note)) * 4294967296.0)) >> 1;
}

} // namespace

TEST(WavetableBank, LayoutAndGuardSamples)
{
    EXPECT_EQ(wavetable_bank_size, 33024u);
    for (size_t k = 0; k < wavetable_wave_count; ++k)
    {
        const uint8_t* w = wavetable_wave(uint8_t(k));
        EXPECT_EQ(w[128], w[0]) << k;
        int lo = 255, hi = 0;
        long sum = 0;
        for (int i = 0; i < 128; ++i)
        {
            lo = std::min(lo, int(w[i]));
            hi = std::max(hi, int(w[i]));
            sum += w[i] - 128;
        }
        // Peak-normalised, and no offset to speak of.
        EXPECT_TRUE(lo == 1 || hi == 255) << k;
        EXPECT_LT(std::abs(sum) / 128.0, 8.0) << k;
    }
}

TEST(WavetableBank, RunsMorphSmoothly)
{
    // Within each family of waves the neighbours differ by less than a
    // quarter of full scale (rms), so a sweep along a run never jumps.
    const int family_starts[] = {16, 32, 48, 64, 77, 93, 109, 125, 133, 146, 154, 157, 172, 188, 203, 213, 220, 236, 252};
    for (int w = 0; w + 1 < int(wavetable_wave_count); ++w)
    {
        if (std::find(std::begin(family_starts), std::end(family_starts), w + 1) != std::end(family_starts))
            continue;
        const uint8_t *a = wavetable_wave(uint8_t(w)), *b = wavetable_wave(uint8_t(w + 1));
        double sum = 0.0;
        for (int i = 0; i < 128; ++i)
            sum += double(a[i] - b[i]) * (a[i] - b[i]);
        EXPECT_LT(std::sqrt(sum / 128.0), 32.0) << w << " -> " << w + 1;
    }
}

TEST(WavetableBank, LookupInterpolatesWithoutOverflow)
{
    const uint8_t steep[3] = {0, 255, 0};
    EXPECT_EQ(wavetable_lookup(steep, 0), -32768);
    EXPECT_EQ(wavetable_lookup(steep, 1u << 25), 255 * 256 - 32768);
    EXPECT_EQ(wavetable_lookup(steep, 1u << 24), 255 * 128 - 32768);
    EXPECT_NEAR(wavetable_lookup(steep, (1u << 25) - 2), 255 * 256 - 32768, 1);
    EXPECT_EQ(wavetable_stepped(steep, (1u << 25) + 5, 2), -32768); // sample 1 reads sample 0 in 64 steps
}

TEST(MacroWtbl, SweepEndPlaysTheLastWave)
{
    // Sweep 127 on table 0: wave 15 blended toward its repeated copy.
    MacroRig r(synth_osc_kind_vemla_wtbl, 57.0f, {127, 0});
    const std::vector<float> y = r.render(300);
    const uint32_t half = half_increment(57.0f);
    uint32_t phase = 0;
    const uint8_t* w = wavetable_wave(15);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const int32_t a = wavetable_lookup(w, phase += half);
        const int32_t b = wavetable_lookup(w, phase += half);
        if (i >= settled)
        {
            ASSERT_EQ(y[i], vemla_to_float((a >> 1) + (b >> 1))) << i;
        }
    }
}

TEST(MacroWtbl, TableChoiceHasHysteresis)
{
    auto play = [](float value) {
        MacroRig r(synth_osc_kind_vemla_wtbl, 57.0f, {64, 0x80 | 3});
        r.slots.value[3] = value;
        return r.render(100);
    };
    // 0 and 5 are both table 0; 127 is table 19, also when the modulation
    // wobbles below it by less than the hysteresis.
    EXPECT_EQ(play(0.0f), play(5.0f));
    EXPECT_NE(play(0.0f), play(7.0f));
    MacroRig wobble(synth_osc_kind_vemla_wtbl, 57.0f, {64, 0x80 | 3});
    MacroRig steady(synth_osc_kind_vemla_wtbl, 57.0f, {64, 127});
    std::vector<float> a, b;
    for (int k = 0; k < 200; ++k)
    {
        wobble.slots.value[3] = k % 2 ? 127.0f : 126.8f;
        wobble.block(a);
        steady.block(b);
    }
    EXPECT_EQ(a, b);
}

TEST(MacroWmap, CornerPlaysTheLastCell)
{
    // Both controls at 127: cells 14 and blends of 65504 / 65536, almost
    // only grid[15][15], at half amplitude.
    MacroRig r(synth_osc_kind_vemla_wmap, 50.0f, {127, 127});
    const std::vector<float> y = r.render(300);
    const uint32_t inc = (half_increment(50.0f) << 1) & ~1u;
    uint32_t phase = 0;
    const uint8_t* w = wavetable_wave(vemla_wmap_grid[15][15]);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const float expected = vemla_to_float(wavetable_lookup(w, phase += inc) >> 1);
        if (i >= settled)
        {
            ASSERT_NEAR(y[i], expected, 0.01f) << i;
        }
    }
}

TEST(MacroWlin, StillControlPlaysOneWaveInEveryMethod)
{
    // With the wavetable control still, last block's wave and this one's are
    // the same: the interpolated stages play that wave itself.
    MacroRig r(synth_osc_kind_vemla_wlin, 50.0f, {71, 40});
    const std::vector<float> y = r.render(400);
    // The position settles at twice q15(71/128), the wave halfway between
    // two choices: its index is the top six bits of 8 q.
    const int32_t q = int32_t(71.0f / 128.0f * 32767.0f);
    const uint8_t* w = wavetable_wave(vemla_wlin_waves[((8 * q) >> 12) & 63]);
    const uint32_t half = half_increment(50.0f);
    uint32_t phase = 0;
    size_t matched = 0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        const int32_t a = wavetable_lookup(w, phase += half);
        const int32_t b = wavetable_lookup(w, phase += half);
        if (i >= 300 * synth_block_size)
            matched += std::fabs(y[i] - vemla_to_float((a + b) >> 1)) < 1e-4f;
    }
    EXPECT_EQ(matched, y.size() - 300 * synth_block_size);
    // Every stage of the lerp control stays within full scale.
    for (uint8_t lerp : {0, 31, 32, 63, 64, 95, 96, 127})
        for (float s : render_osc(synth_osc_kind_vemla_wlin, 50.0f, {70, lerp}, 200))
            ASSERT_LE(std::fabs(s), 1.0f) << int(lerp);
}

TEST(MacroWtx4, ChordRows)
{
    // Morph 0 is a sine. Chord row 2: the note, a whole tone, a fifth and an
    // octave, a quarter each.
    const std::vector<float> y = render_osc(synth_osc_kind_vemla_wtx4, 48.0f, {0, 18}, 1200);
    for (double semitones : {0.0, 2.0, 7.0, 12.0})
        EXPECT_NEAR(signal_measure::windowed_amplitude(y, settled, note_hz(48.0 + semitones)), 0.25, 0.01) << semitones;
    // Chord 0 detunes voices 2..4 by 2, 4 and 6 / 128 semitone: all four
    // beat within a few cents of the note.
    const std::vector<float> z = render_osc(synth_osc_kind_vemla_wtx4, 48.0f, {0, 0}, 1200);
    EXPECT_LT(signal_measure::windowed_amplitude(z, settled, note_hz(50.0)), 0.01);
}

TEST(MacroWtbl, TableChoiceFollowsMovesUpAndDown)
{
    // The wavetable control climbs from 0 to 127 and comes back in steps
    // far larger than the hysteresis; after each step the kind plays what an
    // object that has held that value all along plays (same phase).
    std::vector<float> values;
    for (int v = 0; v <= 120; v += 10)
        values.push_back(float(v));
    values.push_back(127.0f);
    for (int v = 120; v >= 0; v -= 10)
        values.push_back(float(v));
    constexpr int blocks_per_step = 4;
    MacroRig moving(synth_osc_kind_vemla_wtbl, 57.0f, {64, 0x80 | 3});
    int played = 0;
    for (float value : values)
    {
        moving.slots.value[3] = value;
        std::vector<float> a;
        for (int k = 0; k < blocks_per_step; ++k)
            moving.block(a);
        played += blocks_per_step;
        MacroRig held(synth_osc_kind_vemla_wtbl, 57.0f, {64, 0x80 | 3});
        held.slots.value[3] = value;
        const std::vector<float> b = held.render(played);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.end() - long(a.size()))) << "value " << value;
    }
}
