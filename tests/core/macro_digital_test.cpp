/*
 * Renders the digital macro oscillators at a given note and set of control bytes, then judges the
 * sound by its spectrum, its level or its peak. Most spectral checks read the amplitude at
 * multiples of the note, starting at the sample index settled so that the onset does not count;
 * harmonics() gathers these and centroid() condenses them into one brightness figure. Exact
 * comparison of two renders is kept for settings that must play identically or must differ. The
 * buzz tables are also checked directly, without rendering.
 */
#include "engine/osc/macro_digital.h"
#include "engine/osc/osc_frame.h"

#include "macro_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

using signal_measure::pi;

using namespace macro_measure;

// Amplitudes of harmonics 1..n of the note.
std::vector<double> harmonics(const std::vector<float>& y, double f, int n)
{
    // Index h holds harmonic h, so element 0 stays 0 and callers can write a[1] for the
    // fundamental.
    std::vector<double> a(size_t(n) + 1, 0.0);
    for (int h = 1; h <= n; ++h)
        a[size_t(h)] = amplitude(y, settled, h * f);
    return a;
}

// Mean harmonic number weighted by power: a pure sine gives 1, and equal amplitudes at harmonics 1
// and 3 give (1 + 3) / 2 = 2. Harmonics above n are ignored, so only figures taken with the same n
// compare. If every amplitude were zero the result would be NaN, which fails the comparisons made
// on it.
double centroid(const std::vector<float>& y, double f, int n)
{
    const std::vector<double> a = harmonics(y, f, n);
    double num = 0.0, den = 0.0;
    for (int h = 1; h <= n; ++h)
    {
        num += h * a[size_t(h)] * a[size_t(h)];
        den += a[size_t(h)] * a[size_t(h)];
    }
    return num / den;
}

} // namespace

TEST(MacroBuzz, WavesHoldTheirHarmonicsAtEqualLevels)
{
    for (int c = 0; c < vemla_buzz_wave_count; ++c)
    {
        const int n = vemla_buzz_harmonics[c];
        // Entry 64 is a quarter of the 256-step cycle. N harmonics of 32767 / N each can only
        // reach 32767 where all of them peak together, so this pins their phases as well as the
        // scale.
        EXPECT_NEAR(vemla_buzz_waves[c][64], 32767, 2) << c;
        // The table has one entry more than its cycle, repeating the first so that the last step
        // joins the start.
        EXPECT_EQ(vemla_buzz_waves[c][256], vemla_buzz_waves[c][0]) << c;
        for (int i = 0; i <= 256; ++i)
            ASSERT_LE(std::abs(int(vemla_buzz_waves[c][i])), 32767) << c;
        // Harmonic magnitudes from the table itself: equal up to N, nothing above.
        for (int h = 1; h <= 128; ++h)
        {
            std::complex<double> s = 0.0;
            for (int i = 0; i < 256; ++i)
                s += double(vemla_buzz_waves[c][i]) * std::polar(1.0, -2.0 * pi * h * i / 256.0);
            // A real harmonic of amplitude A sums to 128 A over 256 points, except at h = 128,
            // where it coincides with its own mirror image and sums to 256 A; hence the extra
            // half.
            const double m = std::abs(s) / 128.0 * (h == 128 ? 0.5 : 1.0);
            if (h <= n)
                EXPECT_NEAR(m, 32767.0 / n, 2.0) << c << " h" << h;
            else
                EXPECT_LT(m, 2.0) << c << " h" << h;
        }
    }
}

TEST(MacroBuzz, WaveformGoesFromOneSineToMany)
{
    // Note 30 is about 46 Hz, so even harmonic 40 lies near 1.85 kHz, well below half the sample
    // rate.
    const double f = note_hz(30.0);
    const std::vector<double> one = harmonics(render_osc(synth_osc_kind_vemla_buzz, 30.0f, {0, 0}), f, 40);
    const std::vector<double> many = harmonics(render_osc(synth_osc_kind_vemla_buzz, 30.0f, {127, 0}), f, 40);
    EXPECT_LT(one[2] / one[1], 0.01);
    EXPECT_LT(one[7] / one[1], 0.01);
    for (int h : {2, 10, 25, 40})
        EXPECT_NEAR(many[size_t(h)] / many[1], 1.0, 0.1) << h;
}

TEST(MacroBuzz, DetuneAddsASecondCopyUpToASemitoneAbove)
{
    // The two notes are less than 9 Hz apart, and the long render helps to tell them apart.
    // Waveform 0 makes each copy a single sine, so an equal mix shows as 0.5 at both frequencies.
    const std::vector<float> y = render_osc(synth_osc_kind_vemla_buzz, 50.0f, {0, 127}, 1200);
    EXPECT_NEAR(amplitude(y, settled, note_hz(50.0)), 0.5, 0.02);
    EXPECT_NEAR(amplitude(y, settled, note_hz(51.0)), 0.5, 0.02);
}

TEST(MacroSawComb, FeedbackSignPicksOddOrEvenHarmonics)
{
    // The comb an octave above the note: positive feedback lifts the even
    // harmonics, negative feedback the odd ones; at 64 there is none.
    const double f = note_hz(40.0);
    auto even_over_odd = [&](uint8_t feedback) {
        const std::vector<double> a = harmonics(render_osc(synth_osc_kind_vemla_sawcomb, 40.0f, {76, feedback}, 1200), f, 12);
        double even = 0.0, odd = 0.0;
        // After the weighting a plain sawtooth would count six even and six odd harmonics alike
        // and return about 1, so the limits below measure the comb alone.
        for (int h = 1; h <= 12; ++h)
            (h % 2 ? odd : even) += a[size_t(h)] * h; // undo the sawtooth's 1/h
        return even / odd;
    };
    const double none = even_over_odd(64), positive = even_over_odd(127), negative = even_over_odd(0);
    // With no feedback the line is one delayed copy half a period late,
    // which cancels the odd harmonics.
    EXPECT_GT(none, 10.0);
    EXPECT_GT(positive, 10.0);
    EXPECT_LT(negative, 0.5);
    // A very low note with the comb control at its bottom and feedback at either extreme: every
    // sample has to stay within full scale, the onset included.
    for (uint8_t feedback : {0, 127})
        for (float v : render_osc(synth_osc_kind_vemla_sawcomb, 1.0f, {0, feedback}, 3000))
            ASSERT_LE(std::fabs(v), 1.0f);
}

TEST(MacroSawSwarm, StartsAtRandomPhasesAndFiltersTheLows)
{
    // Two renders with the same settings differ, so the checks on this kind compare amplitudes and
    // never sample by sample.
    EXPECT_NE(render_osc(synth_osc_kind_vemla_sawswarm, 60.0f, {64, 64}, 5), render_osc(synth_osc_kind_vemla_sawswarm, 60.0f, {64, 64}, 5));
    const double f = note_hz(40.0);
    const std::vector<float> open = render_osc(synth_osc_kind_vemla_sawswarm, 40.0f, {0, 0}, 1200);
    const std::vector<float> thin = render_osc(synth_osc_kind_vemla_sawswarm, 40.0f, {0, 127}, 1200);
    EXPECT_LT(amplitude(thin, settled, f), amplitude(open, settled, f) * 0.1);
    // Detune 127 spreads the saws up to 0.1 of the note above it; at 0
    // they stay within 0.00015 of it.
    const double top = note_hz(60.0) * (1.0 + 1.0015 * 0.099);
    // The probe frequency is about 261.6 * 1.0991 = 287.6 Hz, just inside the upper edge of the
    // widest spread, where the narrow setting should have next to nothing.
    const std::vector<float> wide = render_osc(synth_osc_kind_vemla_sawswarm, 60.0f, {127, 0}, 1200);
    const std::vector<float> narrow = render_osc(synth_osc_kind_vemla_sawswarm, 60.0f, {0, 0}, 1200);
    EXPECT_GT(amplitude(wide, settled, top), 0.05);
    EXPECT_LT(amplitude(narrow, settled, top), 0.005);
}

TEST(MacroFm, IndexZeroIsAPureSineInEveryTopology)
{
    const double f = note_hz(60.0);
    for (uint8_t topology : {0, 1, 2, 3})
    {
        // Index 0 leaves no modulation, so the ratio and the topology must not matter: the whole
        // level sits in harmonic 1.
        const std::vector<double> a = harmonics(render_osc(synth_osc_kind_vemla_fm, 60.0f, {0, 64, topology}), f, 6);
        EXPECT_NEAR(a[1], 1.0, 0.02) << int(topology);
        for (int h = 2; h <= 6; ++h)
            EXPECT_LT(a[size_t(h)], 0.005) << int(topology) << " h" << h;
    }
}

TEST(MacroFm, IndexBrightensAndTopologiesDiffer)
{
    const double f = note_hz(48.0);
    const std::vector<float> classic = render_osc(synth_osc_kind_vemla_fm, 48.0f, {100, 64, 0});
    const std::vector<float> feedback = render_osc(synth_osc_kind_vemla_fm, 48.0f, {100, 64, 1});
    const std::vector<float> chaotic = render_osc(synth_osc_kind_vemla_fm, 48.0f, {100, 64, 2});
    // An unmodulated sine has a centroid of 1, so these limits show energy moving into the higher
    // harmonics.
    EXPECT_GT(centroid(classic, f, 30), 2.0);
    EXPECT_GT(centroid(feedback, f, 30), 1.5);
    EXPECT_NE(classic, feedback);
    EXPECT_NE(classic, chaotic);
    // An unknown topology byte plays the classic one.
    EXPECT_EQ(render_osc(synth_osc_kind_vemla_fm, 48.0f, {100, 64, 7}), classic);
}

TEST(MacroHarm, CentreMovesAndHighHarmonicsDrop)
{
    const double f = note_hz(40.0);
    const double low = centroid(render_osc(synth_osc_kind_vemla_harm, 40.0f, {10, 40}), f, 14);
    const double high = centroid(render_osc(synth_osc_kind_vemla_harm, 40.0f, {110, 40}), f, 14);
    EXPECT_LT(low, 3.0);
    EXPECT_GT(high, 7.0);
    // Harmonic 12 goes above about 1 kHz fundamentals (a quarter of the rate).
    const std::vector<float> below = render_osc(synth_osc_kind_vemla_harm, 82.0f, {127, 40});
    // Harmonic 12 of note 82 is about 11.2 kHz and that of note 84 about 12.6 kHz, so the two
    // renders lie on either side of the 12 kHz limit.
    const std::vector<float> above = render_osc(synth_osc_kind_vemla_harm, 84.0f, {127, 40});
    EXPECT_GT(amplitude(below, settled, 12 * note_hz(82.0)), 0.01);
    EXPECT_LT(amplitude(above, settled, 12 * note_hz(84.0)), 1e-4);
    // The fundamental itself above 12 kHz: nothing is left.
    EXPECT_GT(amplitude(render_osc(synth_osc_kind_vemla_harm, 126.0f, {0, 64}), settled, note_hz(126.0)), 0.1);
    // Note 126 is about 11.8 kHz and note 127 about 12.5 kHz. Bounding each settled sample, rather
    // than one amplitude, rules out a residue at any frequency.
    const std::vector<float> top = render_osc(synth_osc_kind_vemla_harm, 127.0f, {0, 64});
    for (size_t i = settled; i < top.size(); ++i)
        ASSERT_LT(std::fabs(top[i]), 1e-3f) << i;
}

TEST(MacroZpdf, CutoffBrightensAndUnknownModesAreLowPass)
{
    const double f = note_hz(40.0);
    for (uint8_t mode : {0, 1, 2, 3})
    {
        // Both renders share note, second control and mode, so the doubled centroid can only come
        // from the cutoff.
        const double dull = centroid(render_osc(synth_osc_kind_vemla_zpdf, 40.0f, {10, 30, mode}), f, 60);
        const double bright = centroid(render_osc(synth_osc_kind_vemla_zpdf, 40.0f, {110, 30, mode}), f, 60);
        EXPECT_GT(bright, dull * 2.0) << int(mode);
    }
    EXPECT_EQ(render_osc(synth_osc_kind_vemla_zpdf, 40.0f, {64, 64, 4}), render_osc(synth_osc_kind_vemla_zpdf, 40.0f, {64, 64, 0}));
    EXPECT_EQ(render_osc(synth_osc_kind_vemla_zpdf, 40.0f, {64, 64, 200}), render_osc(synth_osc_kind_vemla_zpdf, 40.0f, {64, 64, 0}));
}

// Turning the cutoff up moves the resonance toward 13 kHz. The level of the
// integrated resonance must follow it smoothly, at the top of the keyboard
// too, where the resonance passes 12 kHz (the gain read in 16 bits wrapped
// there and dropped the wave some 20 dB between two cutoff steps).
TEST(MacroZpdf, TheLevelMovesSmoothlyWithTheCutoffAtEveryKey)
{
    // Mean power in dB over the settled part. The render has to be longer than settled, or there
    // is nothing to average; the 1e-30 keeps the logarithm of silence finite, at -300 dB.
    auto level_db = [](const std::vector<float>& y) {
        double sum = 0.0;
        for (size_t i = settled; i < y.size(); ++i)
            sum += double(y[i]) * y[i];
        return 10.0 * std::log10(sum / double(y.size() - settled) + 1e-30);
    };
    // Covers 21 keys and 30 cutoffs in each of two modes, comparing neighbouring cutoffs only,
    // since the level may drift far over the whole range.
    for (uint8_t mode : {0, 1})
        for (int key = 48; key <= 108; key += 3)
        {
            double before = 0.0;
            for (int cutoff = 40; cutoff <= 127; cutoff += 3)
            {
                const double now = level_db(render_osc(synth_osc_kind_vemla_zpdf, float(key),
                                                       {uint8_t(cutoff), 64, mode}, 260));
                // The first cutoff has no predecessor, and before still holds its initial 0.
                if (cutoff > 40)
                {
                    // 6 dB is about a factor of two in amplitude, which leaves room for ordinary
                    // movement of the resonance but not for a sudden 20 dB drop.
                    EXPECT_LT(std::fabs(now - before), 6.0) << "mode " << int(mode) << " key " << key << " cutoff "
                                                            << cutoff - 3 << " -> " << cutoff << ": " << before
                                                            << " -> " << now << " dB";
                }
                before = now;
            }
        }
}
