#include "engine/osc/macro_analog.h"
#include "engine/osc/osc_frame.h"

#include "macro_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace macro_measure;

} // namespace

TEST(MacroSync, RatioIsAPowerOfTwo)
{
    for (float x = 0.0f; x <= 5.34f; x += 0.01f)
        EXPECT_NEAR(synth_dsp_osc_vemla_sync::ratio_of(x) / std::exp2(x), 1.0, 2e-4) << x;
    EXPECT_NEAR(synth_dsp_osc_vemla_sync::ratio_of(-1.5f), std::exp2(-1.5), 1e-4);
}

TEST(MacroSync, BalanceFadesFromMasterToSlave)
{
    // Balance 0 is the master alone at 0.75: the slave's ratio changes
    // nothing. Balance 127 is the slave alone, synced, so still periodic at
    // the note, with its energy moved up towards its own frequency.
    for (uint8_t wave : {0, 1})
    {
        const std::vector<float> a = render_osc(synth_osc_kind_vemla_sync, 57.0f, {0, 0, wave, 64});
        const std::vector<float> b = render_osc(synth_osc_kind_vemla_sync, 57.0f, {127, 0, wave, 64});
        EXPECT_EQ(a, b) << int(wave);
        // The square spans the full scale, and its corrected edges overshoot
        // it by some 6 %; the two-ramp sawtooth at this width spans less.
        if (wave == 0)
        {
            EXPECT_NEAR(peak(a, settled), 0.78, 0.03);
        }
        EXPECT_LE(peak(a, settled), 0.81);

        const std::vector<float> slave = render_osc(synth_osc_kind_vemla_sync, 57.0f, {96, 127, wave, 64}, 1200);
        const double f = note_hz(57.0);
        EXPECT_LT(std::fabs(signal_measure::cents(
                      signal_measure::component_frequency(slave, f, 9600, 32768, 4800), f)),
                  1.0);
        const double ratio = synth_dsp_osc_vemla_sync::ratio_of(0.75f * 5.3333335f);
        EXPECT_GT(amplitude(slave, settled, f * std::round(ratio)), amplitude(a, settled, f * std::round(ratio)) * 2.0);
        EXPECT_LE(peak(slave, settled), 0.81);
    }
}

TEST(MacroSync, SyncZeroKeepsTheSlaveOnTheMaster)
{
    // At sync 0 the slave runs at the master's frequency, so master and
    // slave sound nearly alike.
    const std::vector<float> master = render_osc(synth_osc_kind_vemla_sync, 50.0f, {0, 0, 0, 64});
    const std::vector<float> slave = render_osc(synth_osc_kind_vemla_sync, 50.0f, {0, 127, 0, 64});
    const double f = note_hz(50.0);
    for (int h : {1, 3, 5})
        EXPECT_NEAR(amplitude(slave, settled, h * f), amplitude(master, settled, h * f), 0.02) << h;
}

TEST(MacroSub, SubOctaveFollowsTheSubControl)
{
    // sub 0: two octaves down; 64: none; 127: one octave down.
    const double f = note_hz(60.0);
    struct Case { uint8_t sub; double quarter, half; };
    for (const Case c : {Case{0, 0.3, 0.0}, Case{64, 0.0, 0.0}, Case{127, 0.0, 0.3}})
        for (uint8_t wave : {0, 1})
        {
            const std::vector<float> y = render_osc(synth_osc_kind_vemla_sub, 60.0f, {64, c.sub, wave}, 1200);
            const double a1 = amplitude(y, settled, f), a4 = amplitude(y, settled, f / 4), a2 = amplitude(y, settled, f / 2);
            EXPECT_GT(a1, 0.1) << int(c.sub) << " " << int(wave);
            if (c.quarter > 0)
                EXPECT_GT(a4, c.quarter) << int(c.sub);
            else
                EXPECT_LT(a4, 0.01) << int(c.sub);
            if (c.half > 0)
                EXPECT_GT(a2, c.half) << int(c.sub);
            else
                EXPECT_LT(a2, 0.01) << int(c.sub);
        }
}

TEST(MacroSawSqr, WaveformBlendsSawIntoAReducedSquare)
{
    const double f = note_hz(48.0);
    const std::vector<float> saw = render_osc(synth_osc_kind_vemla_sawsqr, 48.0f, {0, 0});
    const std::vector<float> square = render_osc(synth_osc_kind_vemla_sawsqr, 48.0f, {0, 127});
    EXPECT_NEAR(peak(square, settled), 0.578, 0.04);
    EXPECT_GT(peak(saw, settled), 0.9);
    // The square has no second harmonic, the sawtooth has one at half the first.
    EXPECT_LT(amplitude(square, settled, 2 * f), 0.01);
    EXPECT_NEAR(amplitude(saw, settled, 2 * f) / amplitude(saw, settled, f), 0.5, 0.05);
}

TEST(MacroCsaw, NotchHoldsALevelForPartOfTheCycle)
{
    // At a low note the widest notch holds a flat level for 0xC000 / 2^17
    // of the cycle; without it the ramp runs the whole cycle.
    for (uint8_t notch : {0, 127})
    {
        const std::vector<float> y = render_osc(synth_osc_kind_vemla_csaw, 30.0f, {notch, 64});
        size_t flat = 0;
        for (size_t i = settled + 1; i < y.size(); ++i)
            flat += y[i] == y[i - 1];
        const double share = double(flat) / double(y.size() - settled - 1);
        if (notch == 0)
            EXPECT_LT(share, 0.05);
        else
            EXPECT_NEAR(share, 0.375, 0.01);
        EXPECT_LE(peak(y, 0), 1.0);
    }
}

TEST(MacroMorph, StagesFromTriangleToPulse)
{
    const double f = note_hz(45.0);
    // Waveform 0: a triangle, odd harmonics falling as 1/n^2.
    const std::vector<float> tri = render_osc(synth_osc_kind_vemla_morph, 45.0f, {0, 0});
    const double a1 = amplitude(tri, settled, f);
    EXPECT_NEAR(amplitude(tri, settled, 3 * f) / a1, 1.0 / 9.0, 0.01);
    EXPECT_LT(amplitude(tri, settled, 2 * f) / a1, 0.01);
    // The end of the first stage: a sawtooth.
    const std::vector<float> saw = render_osc(synth_osc_kind_vemla_morph, 45.0f, {43, 0});
    EXPECT_NEAR(amplitude(saw, settled, 2 * f) / amplitude(saw, settled, f), 0.5, 0.05);
    // 127: a pulse low for 0x03000000 / 2^32 of the cycle (centred on its
    // mean, so low is below the middle of its swing).
    const std::vector<float> pulse = render_osc(synth_osc_kind_vemla_morph, 45.0f, {127, 0}, 1200);
    const auto [lowest, highest] = std::minmax_element(pulse.begin() + settled, pulse.end());
    const float middle = 0.5f * (*lowest + *highest);
    const double low =
        double(std::count_if(pulse.begin() + settled, pulse.end(), [&](float v) { return v < middle; }));
    EXPECT_NEAR(low / double(pulse.size() - settled), 3.0 / 256.0, 0.003);
}

TEST(MacroMorph, ToneSaturatesBelowNote80Only)
{
    // Below note 80 tone 127 is almost only the filtered, saturated path: a
    // squared-off wave whatever the shape. Tone 0 is the shape itself.
    const double f = note_hz(50.0);
    const std::vector<float> open = render_osc(synth_osc_kind_vemla_morph, 50.0f, {0, 0});
    const std::vector<float> dark = render_osc(synth_osc_kind_vemla_morph, 50.0f, {0, 127});
    EXPECT_NEAR(amplitude(open, settled, 3 * f) / amplitude(open, settled, f), 1.0 / 9.0, 0.01);
    EXPECT_GT(amplitude(dark, settled, 3 * f) / amplitude(dark, settled, f), 0.2);
    // At the top of the range the saturated share is gone for every tone.
    EXPECT_EQ(render_osc(synth_osc_kind_vemla_morph, 127.0f, {64, 0}), render_osc(synth_osc_kind_vemla_morph, 127.0f, {64, 127}));
}

TEST(MacroFold, FoldingAddsHarmonicsAndStopsAtTheTop)
{
    const double f = note_hz(48.0);
    const std::vector<float> soft = render_osc(synth_osc_kind_vemla_fold, 48.0f, {0, 0});
    const std::vector<float> hard = render_osc(synth_osc_kind_vemla_fold, 48.0f, {127, 0});
    // Harder folding moves the energy up: the share above the 7th harmonic.
    auto upper_share = [&](const std::vector<float>& y) {
        double low = 0.0, high = 0.0;
        for (int h = 1; h <= 60; ++h)
        {
            const double a = amplitude(y, settled, h * f);
            (h <= 7 ? low : high) += a * a;
        }
        return high / (low + high);
    };
    EXPECT_GT(upper_share(hard), 0.05);
    EXPECT_GT(upper_share(hard), 50.0 * upper_share(soft));
    // From note 117 the triangle branch is not driven at all (its share of
    // the sine branch at waveform 127 is 1/65536).
    const std::vector<float> a = render_osc(synth_osc_kind_vemla_fold, 118.0f, {0, 127});
    const std::vector<float> b = render_osc(synth_osc_kind_vemla_fold, 118.0f, {127, 127});
    for (size_t i = settled; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 2.0 / 32768.0) << i;
}

TEST(MacroX3, DefaultOffsetsAreTheOctavesAround)
{
    const double f = note_hz(60.0);
    for (uint8_t wave : {0, 1, 2, 3})
    {
        const std::vector<float> y = render_osc(synth_osc_kind_vemla_x3, 60.0f, {52, 76, wave}, 1200);
        const double below = amplitude(y, settled, f / 2), at = amplitude(y, settled, f);
        EXPECT_GT(below, 0.1) << int(wave);
        EXPECT_GT(at, below * 0.9) << int(wave); // the note, plus the lower one's second harmonic
        if (wave == 3)
        {
            EXPECT_NEAR(at, below, 0.01);
            EXPECT_NEAR(amplitude(y, settled, 2 * f), below, 0.01);
            EXPECT_NEAR(below, 21.0 / 64.0, 0.01);
        }
    }
}

TEST(MacroX3, UnknownWaveformsPlayTheSquareAndRingStaysBounded)
{
    EXPECT_EQ(render_osc(synth_osc_kind_vemla_x3, 60.0f, {52, 76, 5}), render_osc(synth_osc_kind_vemla_x3, 60.0f, {52, 76, 0}));
    EXPECT_EQ(render_osc(synth_osc_kind_vemla_x3, 60.0f, {52, 76, 200}), render_osc(synth_osc_kind_vemla_x3, 60.0f, {52, 76, 0}));
    // Ring: the product of three sines has no component at the note itself.
    const std::vector<float> ring = render_osc(synth_osc_kind_vemla_x3, 60.0f, {64, 71, 4}, 1200);
    const double f = note_hz(60.0), fifth = note_hz(67.0);
    EXPECT_GT(amplitude(ring, settled, fifth - 0.0) + amplitude(ring, settled, 2 * f + fifth) +
                  amplitude(ring, settled, fifth - 2 * f),
              0.02);
    EXPECT_LE(peak(ring, 0), 1.0);
}

TEST(MacroX3, WaveformChangeResumesItsOwnOscillators)
{
    // Square, then sine, then square again: the square picks up where it was.
    MacroRig a(synth_osc_kind_vemla_x3, 60.0f, {52, 76, 0}), b(synth_osc_kind_vemla_x3, 60.0f, {52, 76, 0});
    std::vector<float> ya, yb;
    // (Long enough for the smoothed offsets to settle, which both share.)
    for (int k = 0; k < 200; ++k)
        a.block(ya);
    a.params[6] = 3;
    for (int k = 0; k < 20; ++k)
        a.block(ya);
    a.params[6] = 0;
    std::vector<float> after;
    a.block(after);
    for (int k = 0; k < 201; ++k)
        b.block(yb);
    EXPECT_EQ(after, std::vector<float>(yb.end() - synth_block_size, yb.end()));
}

TEST(MacroSync, SlaveStopsAtItsCeilingAndAPulseKeepsTwoSamples)
{
    // At note 100 with sync at the top the slave would run at some 2.2
    // cycles per sample; it is held to the ceiling, and each pulse's short
    // part to two samples at least. The kind plays, bit for bit, the
    // family's pulse steps run with that limit, and not with another.
    constexpr float note = 100.0f;
    constexpr int blocks = 40;
    const std::vector<float> y = render_osc(synth_osc_kind_vemla_sync, note, {127, 127, 0, 64}, blocks);
    auto reference = [&](float limit) {
        std::vector<float> out;
        vemla_step_t master{}, slave{};
        float previous = synth_osc_initial_increment, s = 0.0f, b = 0.0f, w = 0.0f;
        int limited = 0;
        for (int block = 0; block < blocks; ++block)
        {
            vemla_smooth(s, 1.0f);
            vemla_smooth(b, 1.0f);
            vemla_smooth(w, synth_unipolar(64.0f));
            const float ratio = synth_dsp_osc_vemla_sync::ratio_of(s * 5.3333335f);
            const uint32_t width = vemla_pulse_threshold(vemla_q15(w));
            const float target = synth_osc_increment(note);
            synth_osc_ramp_t ramp = synth_osc_ramp_t::across_block(previous, target);
            for (int k = 0; k < synth_block_size; ++k)
            {
                const float j = ramp.next();
                float cycles = ratio * j;
                if (cycles > limit)
                {
                    cycles = limit;
                    ++limited;
                }
                uint8_t y_sync = 0, unused = 0;
                const auto held = [&](uint32_t inc) {
                    const uint32_t least = inc < 0x40000000u ? 2u * inc : 0x80000000u;
                    return width > least ? width : least;
                };
                const uint32_t mi = vemla_increment_of(j), si = vemla_increment_of(cycles);
                const int32_t m = synth_dsp_vemla_square_sync_step(master, 0, y_sync, mi, held(mi));
                const int32_t v = synth_dsp_vemla_square_sync_step(slave, y_sync, unused, si, held(si));
                const float mv = vemla_to_float(m), sv = vemla_to_float(v);
                out.push_back(((sv - mv) * b + mv) * 0.75f);
            }
            previous = target;
        }
        EXPECT_GT(limited, blocks * synth_block_size / 2);
        return out;
    };
    constexpr float ceiling = synth_dsp_osc_vemla_sync::slave_ceiling;
    EXPECT_EQ(y, reference(ceiling));
    EXPECT_NE(y, reference(ceiling - 0.01f));
    EXPECT_NE(y, reference(ceiling + 0.01f));
}
