// Synthesises the strike and wind sample banks (signed 8-bit, nominally at
// 48 kHz).
//
//   make_exciter_banks STRIKE_OUT WIND_OUT           writes both banks
//   make_exciter_banks --check STRIKE WIND           fails if they differ
//
// The output depends on this file alone: a seeded splitmix64 generator of our
// own and plain double arithmetic (built with -ffp-contract=off), never the
// library's random distributions, so every build writes the same bytes.
//
// Strike sounds, in bank order (a soft mallet at 8 up to a hard tick at 0):
//   0 small metal bar   1 click          2 wooden tap     3 low tom
//   4 snare             5 clave          6 shaker         7 felt on wood
//   8 soft mallet on a low skin
// Each starts with its attack at its first byte, peaks at +-127 and decays,
// its last eighth faded so it ends on 0.
//
// Wind: band-limited breath noise with slow gusts and a brightness that
// rises towards the middle of the bank, peaking at +-100. It is computed as
// the steady state of filters fed with periodic noise, so the bank loops
// without a seam (the program repeats its first bytes as guard bytes).
#include "engine/osc/exciter_banks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t strike_bank_bytes = 62736;
constexpr size_t wind_bank_bytes = 41024;
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

struct splitmix64
{
    uint64_t s;

    uint64_t next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform on [-1, 1).
    double bipolar() { return double(next() >> 11) * 0x1p-52 - 1.0; }
    // Uniform on [0, 1).
    double unipolar() { return double(next() >> 11) * 0x1p-53; }
};

// Trapezoidal state-variable filter; stays stable while its cutoff moves.
struct svf
{
    double k = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, ic1 = 0.0, ic2 = 0.0;
    double low = 0.0, band = 0.0, high = 0.0;

    void tune(double hz, double q)
    {
        const double g = std::tan(pi * hz / rate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void tick(double x)
    {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
};

double ms(double m) { return m * rate / 1000.0; }

// A damped sinusoidal mode starting at phase 0. Its pitch starts `drop`
// (relative) higher and glides down with time constant `drop_ms`, as a skin
// does when struck hard.
struct mode
{
    double hz, amp, tau_ms, drop = 0.0, drop_ms = 1.0;
};

// White noise through a high-pass at `low_hz` and a low-pass at `high_hz`,
// shaped by a linear attack and an exponential decay.
struct burst
{
    double low_hz, high_hz, amp, tau_ms, attack_ms = 0.0;
};

void add_mode(std::vector<double>& x, const mode& m)
{
    const double decay = std::exp(-1.0 / ms(m.tau_ms));
    const double drop_decay = std::exp(-1.0 / ms(m.drop_ms));
    double env = m.amp, drop = m.drop, phase = 0.0;
    for (double& v : x)
    {
        v += env * std::sin(phase);
        phase += 2.0 * pi * m.hz * (1.0 + drop) / rate;
        if (phase > 2.0 * pi)
            phase -= 2.0 * pi;
        env *= decay;
        drop *= drop_decay;
    }
}

void add_burst(std::vector<double>& x, const burst& b, splitmix64& rng, const std::vector<double>* grain = nullptr)
{
    svf hp, lp;
    hp.tune(b.low_hz, 0.7071);
    lp.tune(b.high_hz, 0.7071);
    const double decay = std::exp(-1.0 / ms(b.tau_ms));
    const double attack = ms(b.attack_ms);
    double env = b.amp;
    for (size_t i = 0; i < x.size(); ++i)
    {
        hp.tick(rng.bipolar());
        lp.tick(hp.high);
        double a = env;
        if (double(i) < attack)
            a *= (double(i) + 1.0) / attack;
        if (grain)
            a *= (*grain)[i];
        x[i] += a * lp.low;
        env *= decay;
    }
}

// The rattling of a shaker: overlapping grains at random times, the first at
// the start, each louder than what follows.
std::vector<double> shaker_grains(size_t n, splitmix64& rng)
{
    std::vector<double> g(n, 0.0);
    double t = 0.0, level = 1.0;
    const double grain_decay = std::exp(-1.0 / ms(5.0));
    while (t < double(n) * 0.6)
    {
        double e = level;
        for (size_t i = size_t(t); i < n; ++i, e *= grain_decay)
            g[i] += e;
        t += ms(3.0 + 6.0 * rng.unipolar());
        level *= 0.55 + 0.35 * rng.unipolar();
    }
    return g;
}

struct design
{
    std::vector<mode> modes;
    std::vector<burst> bursts;
    bool grains = false;
};

// Bank order; see the list at the top.
std::vector<design> designs()
{
    const double bar[] = {1.0, 2.756, 5.404, 8.933}; // free-free bar
    const double skin[] = {1.0, 1.594, 2.136, 2.296, 2.653}; // circular membrane
    std::vector<design> d(9);
    d[0].modes = {{1180 * bar[0], 1.0, 45}, {1180 * bar[1], 0.7, 30}, {1180 * bar[2], 0.45, 18}, {1180 * bar[3], 0.3, 10}};
    d[0].bursts = {{3000, 16000, 1.2, 1.5}};
    d[1].modes = {{3400, 0.5, 5}, {7100, 0.3, 3}};
    d[1].bursts = {{1500, 14000, 1.0, 1.2}};
    d[2].modes = {{640, 1.0, 22}, {640 * 2.62, 0.55, 12}, {640 * 4.96, 0.3, 6}};
    d[2].bursts = {{800, 5000, 0.9, 2.0}};
    d[3].modes = {{92 * skin[0], 1.0, 80, 0.25, 40}, {92 * skin[1], 0.5, 50, 0.25, 40}, {92 * skin[2], 0.35, 35, 0.25, 40},
                  {92 * skin[3], 0.25, 30, 0.25, 40}, {92 * skin[4], 0.2, 25, 0.25, 40}};
    d[3].bursts = {{150, 3000, 0.7, 6.0}};
    d[4].modes = {{190 * skin[0], 1.0, 35, 0.1, 20}, {190 * skin[1], 0.5, 25, 0.1, 20}, {190 * skin[2], 0.3, 18, 0.1, 20}};
    d[4].bursts = {{1800, 9000, 0.9, 45.0}, {300, 4000, 0.6, 4.0}};
    d[5].modes = {{2450, 1.0, 25}, {2450 * 3.1, 0.25, 9}};
    d[5].bursts = {{1000, 8000, 0.8, 0.8}};
    d[6].bursts = {{3000, 12000, 1.0, 22.0}};
    d[6].grains = true;
    d[7].modes = {{410, 1.0, 22}, {410 * 2.9, 0.2, 8}};
    d[7].bursts = {{80, 1200, 0.8, 4.0, 1.0}};
    d[8].modes = {{68 * skin[0], 1.0, 40, 0.15, 25}, {68 * skin[1], 0.35, 25, 0.15, 25}, {68 * skin[2], 0.15, 15, 0.15, 25}};
    d[8].bursts = {{40, 700, 0.7, 8.0, 2.0}};
    return d;
}

// Scales the peak to `peak` and rounds; |x| <= peak, so nothing clips.
void quantise(const std::vector<double>& x, double peak, int8_t* out)
{
    double m = 0.0;
    for (double v : x)
        m = std::max(m, std::fabs(v));
    const double scale = m > 0.0 ? peak / m : 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = int8_t(std::lround(x[i] * scale));
}

std::vector<int8_t> make_strike_bank()
{
    std::vector<int8_t> bank(strike_bank_bytes, 0);
    const std::vector<design> d = designs();
    for (size_t k = 0; k < 9; ++k)
    {
        const size_t start = synth_strike_bank_starts[k];
        const size_t n = synth_strike_bank_starts[k + 1] - start;
        splitmix64 rng{0x5EED0000ull + k};
        std::vector<double> x(n, 0.0);
        for (const mode& m : d[k].modes)
            add_mode(x, m);
        const std::vector<double> grains = d[k].grains ? shaker_grains(n, rng) : std::vector<double>();
        for (const burst& b : d[k].bursts)
            add_burst(x, b, rng, d[k].grains ? &grains : nullptr);
        // Raised-cosine fade over the last eighth, reaching 0 on the last byte.
        const size_t fade = n / 8;
        for (size_t i = 0; i < fade; ++i)
            x[n - fade + i] *= 0.5 + 0.5 * std::cos(pi * double(i + 1) / double(fade));
        quantise(x, 127.0, bank.data() + start);
    }
    return bank;
}

std::vector<int8_t> make_wind_bank()
{
    const size_t n = wind_bank_bytes;
    splitmix64 rng{0x77154D00ull};
    std::vector<double> noise(n);
    for (double& v : noise)
        v = rng.bipolar();

    // Gusts and brightness: sums of cosines with whole cycles per bank, so
    // they too are periodic over it.
    const int cycles[] = {2, 3, 5, 7, 11};
    double phases[5];
    for (double& p : phases)
        p = 2.0 * pi * rng.unipolar();
    std::vector<double> gust(n), bright(n);
    for (size_t i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (int c = 0; c < 5; ++c)
            s += std::cos(2.0 * pi * cycles[c] * double(i) / double(n) + phases[c]) / double(c + 1);
        gust[i] = s / 2.2833; // sum of 1/(c + 1): within -1..1
        bright[i] = 0.6 * (0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n))) + 0.2 * (gust[i] + 1.0);
    }

    // Two passes settle the filters; the third is periodic.
    svf hp, lp, band_limit;
    hp.tune(120.0, 0.6);
    band_limit.tune(11000.0, 0.7071);
    std::vector<double> x(n);
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < n; ++i)
        {
            lp.tune(1200.0 * std::pow(7000.0 / 1200.0, bright[i]), 0.8);
            hp.tick(noise[i]);
            lp.tick(hp.high);
            band_limit.tick(lp.low);
            x[i] = band_limit.low * (0.7 + 0.3 * gust[i]);
        }

    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= double(n);
    for (double& v : x)
        v -= mean;
    std::vector<int8_t> bank(n);
    quantise(x, 100.0, bank.data());
    return bank;
}

bool write_file(const char* path, const std::vector<int8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

bool same_as_file(const char* path, const std::vector<int8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return file.size() == bytes.size() && std::equal(file.begin(), file.end(), reinterpret_cast<const char*>(bytes.data()));
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check)
    {
        std::cerr << "usage: make_exciter_banks [--check] STRIKE_BANK WIND_BANK\n";
        return 2;
    }
    const char* strike_path = argv[argc - 2];
    const char* wind_path = argv[argc - 1];
    const std::vector<int8_t> strike = make_strike_bank();
    const std::vector<int8_t> wind = make_wind_bank();
    if (check)
    {
        bool current = true;
        for (const auto& [path, bytes] : {std::pair{strike_path, &strike}, std::pair{wind_path, &wind}})
            if (!same_as_file(path, *bytes))
            {
                std::cerr << path << " is stale: run make_exciter_banks " << strike_path << " " << wind_path << "\n";
                current = false;
            }
        return current ? 0 : 1;
    }
    if (!write_file(strike_path, strike) || !write_file(wind_path, wind))
    {
        std::cerr << "make_exciter_banks: cannot write the banks\n";
        return 1;
    }
    return 0;
}
