/*
 * Checks the two constant sound banks byte by byte and by measurement: their layout, the attack
 * and decay of the nine strike sounds, and the noise that wraps around in the wind bank. The
 * helpers copy a stretch of a bank into integers, from which the tests take peaks, rms levels and
 * step sizes. For the tone check the bytes become doubles, then a power spectrum, then one ratio
 * for the strongest bin. A second test adds a known tone to prove that this ratio reacts.
 */
#include "engine/osc/exciter_banks.h"

#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using signal_measure::pi;
// Equals the last entry of the start table; the seven bytes from here to 62736 are padding.
constexpr size_t strike_end = 62729;

std::vector<int> strike_segment(size_t k)
{
    // Reads the next start as the end, so k may be 8 at most: k = 1 gives bytes 8193 to 9729, 1537
    // in all.
    return std::vector<int>(synth_strike_bank + synth_strike_bank_starts[k], synth_strike_bank + synth_strike_bank_starts[k + 1]);
}

std::vector<int> wind_bytes()
{
    return std::vector<int>(synth_wind_bank, synth_wind_bank + synth_wind_bank_size);
}

int bank_peak(const std::vector<int>& x, size_t from, size_t to)
{
    int m = 0;
    for (size_t i = from; i < to; ++i)
        m = std::max(m, std::abs(x[i]));
    return m;
}

double bank_rms(const std::vector<int>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += double(x[i]) * x[i];
    // The range must not be empty, or this divides by zero.
    return std::sqrt(s / double(to - from));
}

// Averaged power spectrum of 1,024-sample Hann-windowed frames (513 bins).
std::vector<double> power_spectrum(const std::vector<double>& x)
{
    constexpr size_t n = 1024;
    std::vector<double> window(n), cosine(n), sine(n), power(n / 2 + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n));
        cosine[i] = std::cos(2.0 * pi * double(i) / double(n));
        sine[i] = std::sin(2.0 * pi * double(i) / double(n));
    }
    std::vector<double> frame(n);
    // Frames do not overlap and a short tail is dropped: 41024 bytes give 40 frames and leave 64
    // unread. Their powers are summed without dividing, which cancels out in the ratio of
    // strongest_tone.
    for (size_t start = 0; start + n <= x.size(); start += n)
    {
        for (size_t i = 0; i < n; ++i)
            frame[i] = x[start + i] * window[i];
        for (size_t b = 0; b <= n / 2; ++b)
        {
            double re = 0.0, im = 0.0;
            // j is i * b modulo n, so the two tables serve every bin: for b = 3 and i = 400 it is
            // 1200 - 1024 = 176.
            for (size_t i = 0, j = 0; i < n; ++i, j = (j + b) % n)
            {
                re += frame[i] * cosine[j];
                im -= frame[i] * sine[j];
            }
            power[b] += re * re + im * im;
        }
    }
    return power;
}

// The largest ratio of a bin's power to the mean of the bins 2..8 away on
// either side: a tone stands out of its surroundings, smooth noise does not.
double strongest_tone(const std::vector<double>& power)
{
    double worst = 0.0;
    // The margin keeps b - 8 and b + 8 inside the spectrum; with 513 bins, b runs from 10 to 502.
    for (size_t b = 10; b + 10 < power.size(); ++b)
    {
        double around = 0.0;
        // Starts at 2 because the Hann window spreads a tone into the adjacent bins, which would
        // raise the mean it is judged against.
        for (size_t d = 2; d <= 8; ++d)
            around += power[b - d] + power[b + d];
        worst = std::max(worst, power[b] / (around / 14.0));
    }
    return worst;
}

std::vector<double> as_doubles(const std::vector<int>& x) { return std::vector<double>(x.begin(), x.end()); }

} // namespace

TEST(ExciterBanks, Sizes)
{
    EXPECT_EQ(synth_strike_bank_size, 62736u);
    EXPECT_EQ(synth_wind_bank_size, 41024u);
    const uint32_t starts[10] = {0, 8193, 9730, 14851, 30724, 40965, 46598, 50951, 55560, 62729};
    for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ(synth_strike_bank_starts[k], starts[k]) << k;
}

TEST(ExciterBanks, StrikeSoundsStartLoudAndDecayToSilence)
{
    for (size_t k = 0; k < 9; ++k)
    {
        SCOPED_TRACE(k);
        const std::vector<int> x = strike_segment(k);
        const size_t n = x.size();
        // Rules out a sound that is a lone click followed by zeros.
        EXPECT_GT(std::count_if(x.begin(), x.end(), [](int v) { return v != 0; }), ptrdiff_t(n / 8));
        EXPECT_GT(*std::min_element(x.begin(), x.end()), -128); // nothing clipped
        // The attack at byte 0 holds the peak, which uses the full range.
        EXPECT_NE(x[0] | x[1] | x[2] | x[3], 0);
        EXPECT_GE(bank_peak(x, 0, 256), 120);
        EXPECT_EQ(bank_peak(x, 0, 256), bank_peak(x, 0, n));
        // The sound dies away: quiet last quarter, silent last bytes.
        EXPECT_LT(bank_rms(x, n - n / 4, n), bank_rms(x, 0, n / 4) / 8.0);
        // The tail may still flicker by one step, but the very last byte must be zero.
        EXPECT_LE(bank_peak(x, n - 32, n), 1);
        EXPECT_EQ(x[n - 1], 0);
    }
}

TEST(ExciterBanks, StrikePaddingIsZero)
{
    for (size_t i = strike_end; i < synth_strike_bank_size; ++i)
        EXPECT_EQ(synth_strike_bank[i], 0) << i;
}

TEST(ExciterBanks, WindIsSmoothCentredNoise)
{
    const std::vector<int> x = wind_bytes();
    double sum = 0.0, step = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        sum += x[i];
        if (i > 0)
            step += std::abs(x[i] - x[i - 1]);
    }
    EXPECT_LT(std::fabs(sum / double(x.size())), 0.5);
    EXPECT_GE(bank_peak(x, 0, x.size()), 90);
    EXPECT_LE(bank_peak(x, 0, x.size()), 110);
    // The limits on steps and on quiet stretches below scale with this level.
    const double level = bank_rms(x, 0, x.size());
    EXPECT_GT(level, 15.0);
    // Band-limited: neighbours differ far less than in white noise (about 1.13 rms).
    EXPECT_LT(step / double(x.size() - 1), 0.5 * level);
    // Loud throughout: no stretch of 1,024 bytes falls near silence.
    for (size_t start = 0; start + 1024 <= x.size(); start += 1024)
        EXPECT_GT(bank_rms(x, start, start + 1024), 0.3 * level) << start;
}

TEST(ExciterBanks, WindSpectrumHasNoTones)
{
    // The limit of 3 is the one the next test must exceed; change both together.
    EXPECT_LT(strongest_tone(power_spectrum(as_doubles(wind_bytes()))), 3.0);
}

TEST(ExciterBanks, WindToneCheckSeesAQuietTone)
{
    // The check above would notice a tone 15 dB below the noise.
    std::vector<double> x = as_doubles(wind_bytes());
    // The tone's rms is 0.18 of the noise's, about -14.9 dB; the square root of two turns rms into
    // a sine's peak.
    const double amplitude = 0.18 * std::sqrt(2.0) * bank_rms(wind_bytes(), 0, x.size());
    // At 100.3 cycles per frame the tone falls between two bins, so the check must find it without
    // all its power in one.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += amplitude * std::sin(2.0 * pi * 100.3 * double(i) / 1024.0);
    EXPECT_GT(strongest_tone(power_spectrum(x)), 3.0);
}

TEST(ExciterBanks, WindGuardBytesContinueFromTheStart)
{
    // The guard lies past the bank's stated size, so reads running over the end by up to that many
    // bytes meet the wrapped sound.
    for (size_t i = 0; i < synth_wind_bank_guard; ++i)
        EXPECT_EQ(synth_wind_bank[synth_wind_bank_size + i], synth_wind_bank[i]) << i;
    // The wrap is as smooth as any step inside the bank.
    const std::vector<int> x = wind_bytes();
    int largest_step = 0;
    for (size_t i = 1; i < x.size(); ++i)
        largest_step = std::max(largest_step, std::abs(x[i] - x[i - 1]));
    // The step from the last byte to the first is the one the loop does not cover.
    EXPECT_LE(std::abs(x.front() - x.back()), largest_step);
}
