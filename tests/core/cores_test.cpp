#include "engine/cores/core_tables.h"
#include "engine/cores/modal_bank.h"
#include "engine/cores/reverb.h"
#include "engine/cores/string.h"
#include "engine/module.h"

#include "alloc_counter.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using signal_measure::pi;

// Hann-windowed DFT of x[start, start + len) at f cycles per sample, with the
// phase taken against absolute sample numbers so that two windows compare.
std::complex<double> dft(const std::vector<float>& x, size_t start, size_t len, double f)
{
    std::complex<double> acc = 0.0;
    for (size_t n = 0; n < len; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * (double(n) + 0.5) / double(len));
        acc += w * double(x[start + n]) * std::polar(1.0, -2.0 * pi * f * double(start + n));
    }
    return acc;
}

// Frequency of the partial near `guess` from its phase advance between two
// windows `gap` apart; precise to a small fraction of a cent for a ringing
// partial, whatever its decay.
double partial_frequency(const std::vector<float>& x, size_t start, size_t len, size_t gap, double guess)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        const double turn = std::arg(dft(x, start + gap, len, guess) / dft(x, start, len, guess));
        guess += turn / (2.0 * pi * double(gap));
    }
    return guess;
}

using signal_measure::cents;

double energy_between(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return sum;
}

bool all_finite(const float* x, int n = synth_block_size)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

// Blocks of a core fed a unit impulse at sample 0, then silence.
std::vector<float> impulse_response(int blocks, const std::function<void(const float*, float*)>& process)
{
    std::vector<float> out;
    out.reserve(size_t(blocks) * synth_block_size);
    float in[synth_block_size] = {}, o[synth_block_size];
    for (int b = 0; b < blocks; ++b)
    {
        in[0] = b == 0 ? 1.0f : 0.0f;
        process(in, o);
        out.insert(out.end(), o, o + synth_block_size);
    }
    return out;
}

// Parameter values a caller could pass by mistake as well as the range ends.
const float wild_values[] = {-1.0f, 0.0f, 0.02857f, 0.25f, 0.5f, 0.95f, 1.0f, 2.0f};
const float wild_frequencies[] = {-1.0f, 0.0f, 1e-9f, 1.0f / 5000.0f, 1.0f / 1020.0f, 0.01f, 0.2f, 0.25f, 0.49f, 0.5f, 2.0f};

// Loud, noisy input.
void fill_loud(std::mt19937& rng, float* x, float level = 1000.0f)
{
    std::uniform_real_distribution<float> d(-level, level);
    for (int i = 0; i < synth_block_size; ++i)
        x[i] = d(rng);
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

TEST(CoreTables, RatioTablesFollowTheirRules)
{
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_NEAR(synth_dsp_semitone_ratio_high[i], std::exp2((i - 128) / 12.0), 2e-7 * std::exp2((i - 128) / 12.0));
        EXPECT_NEAR(synth_dsp_semitone_ratio_low[i], std::exp2(i / 3072.0), 2e-7);
    }
    // Whole semitones and 1/256 steps combine, the fraction truncated to its step;
    // held inside 0..256.
    for (double x : {0.0, 20.0, 69.5, 127.99, 128.0, 200.25, 255.5})
    {
        const double exact = std::exp2((x - 128.0) / 12.0);
        EXPECT_LE(synth_dsp_semitone_ratio(float(x)), exact * (1.0 + 1e-6)) << x;
        EXPECT_GE(synth_dsp_semitone_ratio(float(x)), exact / std::exp2(1.0 / 3072.0) * (1.0 - 1e-6)) << x;
    }
    EXPECT_NEAR(synth_dsp_semitone_ratio(69.5f), std::exp2((69.5 - 128.0) / 12.0), 1e-6);
    EXPECT_EQ(synth_dsp_semitone_ratio(-5.0f), synth_dsp_semitone_ratio(0.0f));
    EXPECT_EQ(synth_dsp_semitone_ratio(300.0f), synth_dsp_semitone_ratio(256.0f));
    EXPECT_EQ(synth_dsp_semitone_ratio(std::numeric_limits<float>::quiet_NaN()), synth_dsp_semitone_ratio(0.0f));
}

TEST(CoreTables, FourDecadesAndDampingShiftFollowTheirRules)
{
    for (int i = 0; i <= 256; ++i)
    {
        const double decades = std::pow(10.0, 4.0 * i / 256.0);
        EXPECT_NEAR(synth_dsp_four_decades[i], decades, 2e-7 * decades) << i;
        EXPECT_NEAR(synth_dsp_damping_shift[i], std::atan(std::exp2(-i / 12.0)) / pi, 1e-7) << i;
    }
    EXPECT_EQ(synth_dsp_four_decades[257], synth_dsp_four_decades[256]);
    EXPECT_EQ(synth_dsp_damping_shift[0], 0.25f);
    EXPECT_NEAR(synth_dsp_table_257(synth_dsp_four_decades, 128.5f), 0.5 * (1e2 + std::pow(10.0, 4.0 * 129 / 256)), 1e-3);
    EXPECT_EQ(synth_dsp_table_257(synth_dsp_four_decades, 400.0f), 10000.0f);
}

TEST(CoreTables, StiffnessPassesEveryGivenRowAndRises)
{
    for (int i = 0; i <= 64; ++i)
        EXPECT_FLOAT_EQ(synth_dsp_resonator_stiffness[i], float(-0.0625 + i / 1024.0)) << i;
    const std::pair<int, float> rows[] = {{64, 0.0f},     {96, 0.0078f},  {128, 0.0366f}, {160, 0.1119f},
                                          {192, 0.3090f}, {224, 0.8246f}, {240, 1.0480f}, {250, 1.6337f},
                                          {255, 2.0f},    {256, 2.0f}};
    for (const auto& [i, value] : rows)
        EXPECT_FLOAT_EQ(synth_dsp_resonator_stiffness[i], value) << i;
    for (int i = 1; i <= 257; ++i)
        EXPECT_GE(synth_dsp_resonator_stiffness[i], synth_dsp_resonator_stiffness[i - 1]) << i;
    // Smooth: no step between neighbours much larger than the steepest row-to-row slope.
    for (int i = 65; i < 256; ++i)
        EXPECT_LT(synth_dsp_resonator_stiffness[i + 1] - synth_dsp_resonator_stiffness[i], 0.12f) << i;
}

// ---------------------------------------------------------------------------
// Modal bank

namespace {

struct ModalRun
{
    float frequency = 0.01f;
    float structure = 0.25f; // harmonic partials
    float brightness = 0.5f;
    float damping = 0.5f;
    float position = 0.0f;
    uint64_t quality = 4;
    int blocks = 800;

    std::vector<float> impulse() const
    {
        synth_dsp_modal_bank_t bank{};
        float work[synth_block_size];
        return impulse_response(blocks, [&](const float* in, float* out) {
            synth_dsp_modal_bank_process(&bank, in, work, out, frequency, structure, brightness, damping, position,
                                         0.0f, quality);
        });
    }
};

} // namespace

TEST(ModalBank, RingsAtItsFrequency)
{
    for (double f : {0.005, 440.0 / 48000.0, 0.05})
    {
        ModalRun run;
        run.frequency = float(f);
        const auto out = run.impulse();
        EXPECT_NEAR(cents(partial_frequency(out, 4800, 16384, 4096, f), f), 0.0, 1.0) << f;
    }
}

TEST(ModalBank, QualityCodeSetsTheModeCount)
{
    synth_dsp_modal_bank_t bank{};
    float in[synth_block_size] = {}, work[synth_block_size], out[synth_block_size];
    const int expected[] = {24, 16, 12, 8, 4, 4, 4};
    for (uint64_t code = 0; code < 7; ++code)
        EXPECT_EQ(synth_dsp_modal_bank_process(&bank, in, work, out, 0.01f, 0.5f, 0.5f, 0.5f, 0.3f, 0.0f, code),
                  expected[code]);
}

TEST(ModalBank, HarmonicAtQuarterStructureAndCappedBelowNyquist)
{
    // Four modes on f, 2f, 3f, 4f; nothing between them.
    ModalRun run;
    auto out = run.impulse();
    const double fundamental = std::abs(dft(out, 2400, 16384, 0.01));
    for (int k = 2; k <= 4; ++k)
    {
        EXPECT_NEAR(cents(partial_frequency(out, 2400, 16384, 4096, 0.01 * k), 0.01 * k), 0.0, 1.0) << k;
        EXPECT_GT(std::abs(dft(out, 2400, 16384, 0.01 * k)), 0.2 * fundamental) << k;
    }
    EXPECT_LT(std::abs(dft(out, 2400, 16384, 0.05)), 1e-3 * fundamental);
    EXPECT_LT(std::abs(dft(out, 2400, 16384, 0.025)), 1e-3 * fundamental);

    // At 0.2 the third and fourth partials (0.6, 0.8) are capped at 0.49 and
    // ring together where the filter puts 0.49; nothing sounds above it.
    // (Near Nyquist the fast tangent tunes the filters low.)
    run.frequency = 0.2f;
    run.brightness = 1.0f;
    out = run.impulse();
    const auto tuned = [](float f) { return std::atan(synth_dsp_tan_pi(f)) / pi; };
    const double capped = tuned(0.49f);
    const double peak = std::abs(dft(out, 2400, 16384, capped));
    EXPECT_NEAR(partial_frequency(out, 2400, 16384, 4096, capped), capped, 1e-6);
    EXPECT_NEAR(partial_frequency(out, 2400, 16384, 4096, tuned(0.4f)), tuned(0.4f), 1e-6);
    for (double above : {tuned(0.6f), tuned(0.8f), 0.45, 0.49})
        EXPECT_LT(std::abs(dft(out, 2400, 16384, above)), 0.02 * peak) << above;
}

TEST(ModalBank, PositionWeightsThePartials)
{
    // Position 0 weights every mode 1: each partial sounds with its (1 - 2 f) gain.
    ModalRun run;
    auto out = run.impulse();
    std::vector<double> level(5);
    for (int k = 1; k <= 4; ++k)
        level[k] = std::abs(dft(out, 0, 16384, 0.01 * k));
    for (int k = 2; k <= 4; ++k)
        EXPECT_GT(level[k], 0.1 * level[1]) << k;

    // Position 0.5 alternates 1 and 0: the even partials vanish.
    run.position = 0.5f;
    out = run.impulse();
    const double odd = std::abs(dft(out, 0, 16384, 0.01));
    EXPECT_NEAR(odd, level[1], 1e-3 * level[1]); // the first weight stays 1
    EXPECT_GT(std::abs(dft(out, 0, 16384, 0.03)), 0.1 * odd);
    EXPECT_LT(std::abs(dft(out, 0, 16384, 0.02)), 1e-4 * odd);
    EXPECT_LT(std::abs(dft(out, 0, 16384, 0.04)), 1e-4 * odd);
}

TEST(ModalBank, DampingShortensTheRing)
{
    ModalRun run;
    run.damping = 0.0f;
    const auto ringing = run.impulse();
    run.damping = 1.0f;
    const auto damped = run.impulse();
    const size_t n = ringing.size();
    EXPECT_GT(energy_between(ringing, n / 2, n), 0.5 * energy_between(ringing, 0, n / 2));
    EXPECT_LT(energy_between(damped, n / 2, n), 1e-6 * energy_between(damped, 0, n / 2));
}

TEST(ModalBank, StrikeExcitesWithoutInput)
{
    synth_dsp_modal_bank_t bank{};
    const float silence[synth_block_size] = {};
    float work[synth_block_size], out[synth_block_size];
    std::vector<float> sound;
    for (int b = 0; b < 100; ++b)
    {
        synth_dsp_modal_bank_process(&bank, silence, work, out, 0.01f, 0.25f, 0.5f, 0.5f, 0.2f, b == 0 ? 1.0f : 0.0f, 2);
        if (b == 0)
        {
            EXPECT_GT(energy_between(std::vector<float>(work, work + synth_block_size), 0, synth_block_size), 0.0);
            EXPECT_EQ(bank.burst_remaining, 100u - 48u); // one period of noise
        }
        sound.insert(sound.end(), out, out + synth_block_size);
    }
    EXPECT_EQ(bank.burst_remaining, 0u);
    EXPECT_GT(energy_between(sound, sound.size() - synth_block_size, sound.size()), 0.0); // still ringing
}

TEST(ModalBank, ExtremeParametersStayFinite)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 7), pick_f(0, 10);
    std::vector<float> work(synth_block_size), out(synth_block_size), in(synth_block_size);
    size_t allocations = 0;
    for (int trial = 0; trial < 400; ++trial)
    {
        synth_dsp_modal_bank_t bank{};
        const float f = wild_frequencies[pick_f(rng)];
        const float s = wild_values[pick(rng)], b = wild_values[pick(rng)], d = wild_values[pick(rng)];
        const float p = wild_values[pick(rng)], e = wild_values[pick(rng)];
        const uint64_t q = uint64_t(pick(rng));
        for (int k = 0; k < 40; ++k)
        {
            fill_loud(rng, in.data());
            alloc_counter::Scope scope;
            const int modes = synth_dsp_modal_bank_process(&bank, in.data(), work.data(), out.data(), f, s, b, d, p,
                                                           k == 0 ? e : 0.0f, q);
            allocations += scope.count();
            ASSERT_TRUE(modes >= 4 && modes <= 24);
            ASSERT_TRUE(all_finite(out.data()) && all_finite(work.data()))
                << "f " << f << " s " << s << " b " << b << " d " << d << " p " << p << " e " << e << " q " << q;
        }
    }
    EXPECT_EQ(allocations, 0u);

    // The most resonant setting driven hard for ten seconds.
    synth_dsp_modal_bank_t bank{};
    for (int k = 0; k < 10000; ++k)
    {
        fill_loud(rng, in.data());
        synth_dsp_modal_bank_process(&bank, in.data(), in.data(), out.data(), 0.01f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
        ASSERT_TRUE(all_finite(out.data())) << k;
    }
}

// ---------------------------------------------------------------------------
// String

namespace {

struct StringRun
{
    float frequency = 0.01f;
    float structure = 0.0f;
    float brightness = 0.5f;
    float damping = 1.0f; // rings on
    float position = 0.3f;
    int blocks = 800;

    std::vector<float> impulse() const
    {
        std::vector<float> ring(synth_dsp_string_work_floats);
        synth_dsp_string_t string;
        synth_dsp_string_init(&string, ring.data());
        float work[synth_block_size];
        return impulse_response(blocks, [&](const float* in, float* out) {
            synth_dsp_string_process(&string, in, work, out, frequency, structure, brightness, damping, position, 0.0f);
        });
    }
};

} // namespace

TEST(String, InitSetsTheStartStateAndClearsTheRings)
{
    std::vector<float> ring(synth_dsp_string_work_floats, 3.0f);
    synth_dsp_string_t string;
    synth_dsp_string_init(&string, ring.data());
    EXPECT_EQ(string.ring, ring.data());
    EXPECT_EQ(string.dispersion, ring.data() + synth_dsp_string_ring_size);
    EXPECT_EQ(string.dc_coefficient, 0.9995833f);
    EXPECT_EQ(string.phase, 1.0f);
    EXPECT_EQ(string.delay, 0.0f);
    EXPECT_EQ(string.burst_remaining, 0u);
    EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](float v) { return v == 0.0f; }));
}

TEST(String, ResonatesAtItsFrequency)
{
    // Ringing, the loop filter open: within a few cents. The loop's DC blocker
    // lifts low strings a little and the open filter's residual delay lowers
    // high ones.
    for (double f : {0.005, 0.01, 0.02})
    {
        StringRun run;
        run.frequency = float(f);
        const auto out = run.impulse();
        EXPECT_NEAR(cents(partial_frequency(out, 4800, 16384, 4096, f), f), 0.0, f < 0.015 ? 3.0 : 8.0) << f;
    }
    // Damped: the loop filter's delay is compensated.
    StringRun run;
    run.damping = 0.5f;
    const auto out = run.impulse();
    EXPECT_NEAR(cents(partial_frequency(out, 2400, 8192, 2048, 0.01), 0.01), 0.0, 10.0);
}

TEST(String, BelowTheLongestLoopItIsResampled)
{
    // 24 Hz needs 2,000 samples; the loop holds 1,020 and runs at half rate.
    StringRun run;
    run.frequency = 0.0005f;
    run.blocks = 1400;
    const auto out = run.impulse();
    EXPECT_NEAR(cents(partial_frequency(out, 4800, 40000, 10000, 0.0005), 0.0005), 0.0, 25.0);
}

TEST(String, MiddlePickupCancelsEvenHarmonics)
{
    StringRun run;
    run.position = 0.5f;
    const auto middle = run.impulse();
    const double first = std::abs(dft(middle, 2400, 8192, 0.01));
    EXPECT_LT(std::abs(dft(middle, 2400, 8192, 0.02)), 0.05 * first);
    EXPECT_GT(std::abs(dft(middle, 2400, 8192, 0.03)), 0.05 * first);

    run.position = 0.2f;
    const auto off_centre = run.impulse();
    EXPECT_GT(std::abs(dft(off_centre, 2400, 8192, 0.02)), 0.2 * std::abs(dft(off_centre, 2400, 8192, 0.01)));
}

TEST(String, DampingShortensTheRing)
{
    StringRun run;
    const auto ringing = run.impulse();
    run.damping = 0.0f;
    const auto damped = run.impulse();
    const size_t n = ringing.size();
    EXPECT_GT(energy_between(ringing, n / 2, n), 0.1 * energy_between(ringing, 0, n / 2));
    EXPECT_LT(energy_between(damped, n / 2, n), 1e-3 * energy_between(damped, 0, n / 2));
}

TEST(String, PluckExcitesWithoutInput)
{
    std::vector<float> ring(synth_dsp_string_work_floats);
    synth_dsp_string_t string;
    synth_dsp_string_init(&string, ring.data());
    const float silence[synth_block_size] = {};
    float work[synth_block_size], out[synth_block_size];
    synth_dsp_string_process(&string, silence, work, out, 0.01f, 0.0f, 0.7f, 0.8f, 0.3f, 1.0f);
    EXPECT_EQ(string.damping, 1.0f - (1.0f - 0.8f) * (1.0f - 0.8709245f)); // reset to 1, then one glide step
    EXPECT_EQ(string.burst_remaining, 100u - 48u);
    EXPECT_GT(energy_between(std::vector<float>(work, work + synth_block_size), 0, synth_block_size), 0.0);
    double late = 0.0;
    for (int b = 0; b < 50; ++b)
    {
        synth_dsp_string_process(&string, silence, work, out, 0.01f, 0.0f, 0.7f, 0.8f, 0.3f, 0.0f);
        late = energy_between(std::vector<float>(out, out + synth_block_size), 0, synth_block_size);
    }
    EXPECT_GT(late, 0.0);
}

TEST(String, DispersionKeepsItRinging)
{
    // Full structure: the all-pass in the second ring and the jitter are on.
    StringRun run;
    run.structure = 1.0f;
    run.damping = 0.9f;
    const auto out = run.impulse();
    ASSERT_TRUE(all_finite(out.data(), int(out.size())));
    EXPECT_GT(energy_between(out, out.size() / 2, out.size()), 0.0);
    EXPECT_LT(energy_between(out, out.size() / 2, out.size()), energy_between(out, 0, out.size() / 2));
}

TEST(String, ExtremeValuesStayFiniteAndInsideTheRings)
{
    // The rings are exactly sized so that the sanitizer sees any index that
    // escapes them; frequencies jump between extremes every block so the
    // smoothed delay swings across the whole ring.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 7), pick_f(0, 10);
    std::vector<float> ring(synth_dsp_string_work_floats), in(synth_block_size), work(synth_block_size), out(synth_block_size);
    size_t allocations = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        synth_dsp_string_t string;
        synth_dsp_string_init(&string, ring.data());
        const float s = wild_values[pick(rng)], b = wild_values[pick(rng)], d = wild_values[pick(rng)];
        const float p = wild_values[pick(rng)], e = wild_values[pick(rng)];
        for (int k = 0; k < 60; ++k)
        {
            const float f = wild_frequencies[pick_f(rng)];
            fill_loud(rng, in.data());
            alloc_counter::Scope scope;
            synth_dsp_string_process(&string, in.data(), work.data(), out.data(), f, s, b, d, p, k % 7 == 0 ? e : 0.0f);
            allocations += scope.count();
            ASSERT_TRUE(all_finite(out.data()) && all_finite(work.data()))
                << "f " << f << " s " << s << " b " << b << " d " << d << " p " << p << " e " << e;
        }
    }
    EXPECT_EQ(allocations, 0u);

    // Ringing, full dispersion, driven hard for ten seconds: the loop's clamp holds it.
    synth_dsp_string_t string;
    synth_dsp_string_init(&string, ring.data());
    for (int k = 0; k < 10000; ++k)
    {
        fill_loud(rng, in.data());
        synth_dsp_string_process(&string, in.data(), in.data(), out.data(), 0.003f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
        ASSERT_TRUE(all_finite(out.data())) << k;
        for (float v : out)
            ASSERT_LT(std::fabs(v), 100.0f);
    }
}

// ---------------------------------------------------------------------------
// Reverb

namespace {

struct ReverbRun
{
    std::vector<float> ring = std::vector<float>(synth_dsp_reverb_ring_size);
    synth_dsp_reverb_t reverb;

    ReverbRun() { synth_dsp_reverb_init(&reverb, ring.data()); }

    // Lets the parameter glides settle on silence, then records an impulse.
    std::vector<float> impulse(float time, float diffusion, float damping, int blocks)
    {
        float silence[synth_block_size] = {}, out[synth_block_size];
        for (int b = 0; b < 500; ++b)
            synth_dsp_reverb_process(&reverb, silence, out, time, diffusion, damping);
        return impulse_response(blocks, [&](const float* in, float* o) {
            synth_dsp_reverb_process(&reverb, in, o, time, diffusion, damping);
        });
    }
};

} // namespace

TEST(Reverb, InitSetsTheStartStateAndKeepsTheRing)
{
    std::vector<float> ring(synth_dsp_reverb_ring_size, 5.0f);
    synth_dsp_reverb_t reverb;
    synth_dsp_reverb_init(&reverb, ring.data());
    EXPECT_EQ(reverb.write, 0);
    EXPECT_EQ(reverb.ring, ring.data());
    EXPECT_EQ(reverb.lfo[0].previous, 0.4999989f);
    EXPECT_EQ(reverb.lfo[0].current, 0.5f);
    EXPECT_EQ(reverb.lfo[0].k, 1.9999956f);
    EXPECT_EQ(reverb.lfo[0].spare, 0.4999989f);
    EXPECT_EQ(reverb.lfo[1].previous, 0.49998887f);
    EXPECT_EQ(reverb.lfo[1].current, 0.5f);
    EXPECT_EQ(reverb.lfo[1].k, 1.9999555f);
    EXPECT_EQ(reverb.lfo[1].spare, 0.49998887f);
    EXPECT_EQ(reverb.diffusion, 0.0f);
    EXPECT_EQ(reverb.damping, 0.0f);
    EXPECT_EQ(reverb.time, 0.0f);
    EXPECT_EQ(reverb.loop_low_pass, 0.0f);
    EXPECT_EQ(ring[123], 5.0f); // the owner clears the ring
}

TEST(Reverb, ParametersGlideInOncePerBlock)
{
    ReverbRun run;
    float in[synth_block_size] = {}, out[synth_block_size];
    synth_dsp_reverb_process(&run.reverb, in, out, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(run.reverb.time, 0.95 * (1.0 - 0.9727385), 1e-7);
    EXPECT_NEAR(run.reverb.diffusion, 0.625 * (1.0 - 0.9727385), 1e-7);
    EXPECT_NEAR(run.reverb.damping, 1.0 - 0.9727385, 1e-7);
    EXPECT_EQ(run.reverb.write, synth_dsp_reverb_ring_size - synth_block_size);
}

TEST(Reverb, TimeZeroHasNoTail)
{
    ReverbRun run;
    const auto out = run.impulse(0.0f, 0.5f, 0.5f, 2000);
    EXPECT_GT(energy_between(out, 0, 48000), 0.1);
    EXPECT_LT(energy_between(out, 48000, 96000), 1e-12 * energy_between(out, 0, 48000));

    ReverbRun long_run;
    const auto tail = long_run.impulse(1.0f, 0.5f, 0.5f, 2000);
    EXPECT_GT(energy_between(tail, 48000, 96000), 0.1 * energy_between(tail, 0, 48000));
}

TEST(Reverb, TimeZeroWithoutDiffusionIsAFiniteResponse)
{
    // Pure delays: nothing at all arrives after the chain's length plus the smear.
    ReverbRun run;
    const auto out = run.impulse(0.0f, 0.0f, 0.0f, 400);
    EXPECT_GT(energy_between(out, 0, 8000), 0.5);
    EXPECT_LT(energy_between(out, 8000, out.size()), 1e-20);
}

TEST(Reverb, DampingOneClosesTheLoop)
{
    ReverbRun run;
    std::mt19937 rng(3);
    float in[synth_block_size], out[synth_block_size];
    for (int b = 0; b < 3000; ++b)
    {
        fill_loud(rng, in, 10.0f);
        synth_dsp_reverb_process(&run.reverb, in, out, 0.8f, 0.7f, 1.0f);
        ASSERT_EQ(run.reverb.damping, 0.0f);
        for (float v : out)
            ASSERT_EQ(v, 0.0f) << b;
    }
}

TEST(Reverb, TailDecays)
{
    ReverbRun run;
    const auto out = run.impulse(0.5f, 0.5f, 0.5f, 10000);
    double previous = energy_between(out, 0, 48000);
    for (size_t second = 1; second < 5; ++second)
    {
        const double e = energy_between(out, second * 48000, (second + 1) * 48000);
        EXPECT_LT(e, 0.1 * previous) << second;
        EXPECT_GT(e, 0.0) << second;
        previous = e;
    }
    EXPECT_LT(energy_between(out, 5 * 48000, out.size()), 1e-9 * energy_between(out, 0, 48000));
}

TEST(Reverb, ASteadyToneKeepsItsPitch)
{
    // A held tone through the reverb comes out at its own pitch, however
    // often it has gone round the loop: at the voice's default time and a
    // long one (the designs go up to 78), over the keys a player uses,
    // heard over three seconds once the onset's own ring has died down.
    // (At the longest time, 1.0, it stays within 3.1 cents.)
    for (float time : {38.0f / 127.0f, 100.0f / 127.0f})
        for (int key = 36; key <= 96; key += 3)
        {
            const double hz = signal_measure::note_hz(key);
            std::vector<float> tone = signal_measure::sine(6 * 48000, hz, 0.5);
            for (size_t i = 0; i < 4800; ++i)
                tone[i] *= float(i) / 4800.0f;
            ReverbRun run;
            std::vector<float> out(tone.size());
            for (size_t at = 0; at < tone.size(); at += synth_block_size)
                synth_dsp_reverb_process(&run.reverb, tone.data() + at, out.data() + at, time, 64.0f / 127.0f,
                                         64.0f / 127.0f);
            const double heard = signal_measure::heard_frequency(out, 3 * 48000, 6 * 48000, hz);
            EXPECT_NEAR(signal_measure::cents(heard, hz), 0.0, 1.0) << "time " << time << " key " << key;
        }
}

// The reverb runs a block stage by stage; this is the same network stepped
// sample by sample, every stage in turn, as its structure reads.
struct SampleOrderReverb
{
    std::vector<float> ring = std::vector<float>(synth_dsp_reverb_ring_size);
    synth_dsp_reverb_t s;
    SampleOrderReverb() { synth_dsp_reverb_init(&s, ring.data()); }

    float& at(int32_t w, int32_t offset) { return ring[size_t((w + offset) & (synth_dsp_reverb_ring_size - 1))]; }
    float read(int32_t w, float offset)
    {
        const int32_t whole = int32_t(offset);
        const float a = at(w, whole), b = at(w, whole + 1);
        return a + (b - a) * (offset - float(whole));
    }
    void process(const float* in, float* out, float time, float diffusion, float damping)
    {
        const float glide = 0.9727385f;
        s.diffusion = (s.diffusion - 0.625f * diffusion) * glide + 0.625f * diffusion;
        s.damping = (s.damping - (1.0f - damping)) * glide + (1.0f - damping);
        s.time = (s.time - 0.95f * time) * glide + 0.95f * time;
        // The loop is 15070 samples long against the 11131 its scales
        // were set by: its gain and its low-pass's loss are per trip.
        const double share = 15070.0 / 11131.0;
        const float kap = s.diffusion;
        const float krt = float(std::pow(double(s.time), share));
        float klp = s.damping;
        if (klp > 0.0f)
        {
            const double e = share * (1.0 - klp) / (double(klp) * klp), pole = ((2 * e + 1) - std::sqrt(4 * e + 1)) / (2 * e);
            klp = float(e < 1e-6 ? 1.0 - e : 1.0 - pole);
        }
        const int32_t heads[4] = {-1, 150, 365, 685}, tails[4] = {148, 363, 683, 1211};
        int32_t w = s.write;
        for (int i = 0; i < synth_block_size; ++i)
        {
            if ((w & 31) == 0)
                for (synth_dsp_reverb_lfo_t& l : s.lfo)
                {
                    const float next = l.k * l.current - l.previous;
                    l.previous = l.current;
                    l.current = next;
                }
            at(w, 99) = read(w, 50.0f + 16.0f * s.lfo[0].current);
            float x = in[i];
            for (int d = 0; d < 4; ++d)
            {
                const float t = at(w, tails[d]), a = x + kap * t;
                at(w, heads[d]) = a;
                x = t - kap * a;
            }
            const float again = synth_loop_limit(krt * read(w, 6087.0f + 10200.0f + 10.0f * s.lfo[1].current), 0.75f);
            s.loop_low_pass += (x + again - s.loop_low_pass) * klp;
            float t = at(w, 3394), a = s.loop_low_pass - kap * t;
            at(w, 1213) = a;
            x = t + kap * a;
            t = at(w, 6085);
            a = x + kap * t;
            at(w, 3396) = a;
            x = t - kap * a;
            at(w, 6087) = x;
            out[i] = 2.0f * x;
            w = (w - 1) & (synth_dsp_reverb_ring_size - 1);
        }
        s.write = w;
    }
};

// Runs the reverb and the sample-by-sample network side by side on
// `silent` blocks of silence, then `loud` blocks of noise, the parameters
// moving; returns the worst difference over the peak of the outputs and of
// the rings. The block form sums the loop's low-pass in another order, so the
// two agree to float rounding: far below -100 dB of the signal, where a
// misplaced sample would be near 0 dB.
std::pair<double, double> compare_with_sample_order(int silent, int noisy)
{
    ReverbRun run;
    SampleOrderReverb reference;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float in[synth_block_size] = {}, out[synth_block_size], expected[synth_block_size];
    float time = 0.9f, diffusion = 0.7f, damping = 0.2f;
    double peak = 0.0, error = 0.0;
    for (int k = 0; k < silent + noisy; ++k)
    {
        if (k % 97 == 0)
            time = unit(rng), diffusion = unit(rng), damping = unit(rng) * 0.5f;
        if (k >= silent)
            fill_loud(rng, in, 1.0f);
        synth_dsp_reverb_process(&run.reverb, in, out, time, diffusion, damping);
        reference.process(in, expected, time, diffusion, damping);
        for (int i = 0; i < synth_block_size; ++i)
        {
            peak = std::max(peak, std::fabs(double(expected[i])));
            error = std::max(error, std::fabs(double(out[i]) - expected[i]));
        }
    }
    double ring_peak = 0.0, ring_error = 0.0;
    for (size_t i = 0; i < run.ring.size(); ++i)
    {
        ring_peak = std::max(ring_peak, std::fabs(double(reference.ring[i])));
        ring_error = std::max(ring_error, std::fabs(double(run.ring[i]) - reference.ring[i]));
    }
    EXPECT_GT(peak, 0.5);
    return {error / peak, ring_error / ring_peak};
}

TEST(Reverb, BlockOrderMatchesSampleOrder)
{
    // Several trips round the ring, so every tap's run wraps at every place
    // in a block.
    const auto [output, ring] = compare_with_sample_order(0, 1500);
    EXPECT_LT(output, 1e-5);
    EXPECT_LT(ring, 1e-5);
}

TEST(Reverb, SilenceBeforeTheFirstSoundKeepsInStep)
{
    // A reverb that has heard nothing yet skips its work on silence: its
    // oscillators, glides and write position must still move as the
    // network's do, and what comes out meanwhile is exactly zero.
    const auto [output, ring] = compare_with_sample_order(700, 600);
    EXPECT_LT(output, 1e-5);
    EXPECT_LT(ring, 1e-5);

    ReverbRun run;
    float silence[synth_block_size] = {}, out[synth_block_size];
    for (int k = 0; k < 200; ++k)
    {
        synth_dsp_reverb_process(&run.reverb, silence, out, 1.0f, 0.5f, 0.3f);
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
    }
}

TEST(Reverb, WorksInPlace)
{
    ReverbRun a, b;
    std::mt19937 rng(5);
    float in[synth_block_size], out[synth_block_size], same[synth_block_size];
    for (int k = 0; k < 300; ++k)
    {
        fill_loud(rng, in, 1.0f);
        std::copy(in, in + synth_block_size, same);
        synth_dsp_reverb_process(&a.reverb, in, out, 0.6f, 0.5f, 0.3f);
        synth_dsp_reverb_process(&b.reverb, same, same, 0.6f, 0.5f, 0.3f);
        for (int i = 0; i < synth_block_size; ++i)
            ASSERT_EQ(out[i], same[i]);
    }
}

TEST(Reverb, ExtremeValuesStayFinite)
{
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> pick(0, 7);
    ReverbRun run;
    float in[synth_block_size], out[synth_block_size];
    size_t allocations = 0;
    for (int k = 0; k < 6000; ++k)
    {
        const float t = wild_values[pick(rng)], d = wild_values[pick(rng)], m = wild_values[pick(rng)];
        fill_loud(rng, in);
        alloc_counter::Scope scope;
        synth_dsp_reverb_process(&run.reverb, in, out, t, d, m);
        allocations += scope.count();
        ASSERT_TRUE(all_finite(out)) << k;
    }
    EXPECT_EQ(allocations, 0u);

    // Longest time, no damping, loud input for a minute: bounded.
    for (int k = 0; k < 60000; ++k)
    {
        fill_loud(rng, in);
        synth_dsp_reverb_process(&run.reverb, in, in, 1.0f, 1.0f, 0.0f);
        ASSERT_TRUE(all_finite(in)) << k;
        for (float v : in)
            ASSERT_LT(std::fabs(v), 1e6f);
    }
}

TEST(Reverb, OutOfRangeParametersAreHeldToTheirRange)
{
    // A value held beyond its range for many blocks sounds exactly as the
    // nearest end of the range.
    struct Case
    {
        float time, diffusion, damping;
        float held_time, held_diffusion, held_damping;
    };
    const Case cases[] = {{2.0f, 0.5f, 0.3f, 1.0f, 0.5f, 0.3f},
                          {-1.0f, 0.5f, 0.3f, 0.0f, 0.5f, 0.3f},
                          {0.7f, 3.0f, -2.0f, 0.7f, 1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.time << " " << c.diffusion << " " << c.damping);
        ReverbRun wild, held;
        std::mt19937 rng(11);
        float in[synth_block_size], a[synth_block_size], b[synth_block_size];
        for (int k = 0; k < 3000; ++k)
        {
            fill_loud(rng, in, 1.0f);
            synth_dsp_reverb_process(&wild.reverb, in, a, c.time, c.diffusion, c.damping);
            synth_dsp_reverb_process(&held.reverb, in, b, c.held_time, c.held_diffusion, c.held_damping);
            for (int i = 0; i < synth_block_size; ++i)
                ASSERT_EQ(a[i], b[i]) << k;
        }
    }
}
