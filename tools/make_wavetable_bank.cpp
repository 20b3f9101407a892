// Synthesises the wavetable bank: 256 single-cycle waves of 128 unsigned
// 8-bit samples (128 = zero), each followed by a copy of its first sample.
//
//   make_wavetable_bank OUT            writes the bank
//   make_wavetable_bank --check BANK   fails if BANK differs from what it writes
//
// Every wave is a sum of harmonics 1..48 (well below the 64 a 128-sample
// cycle holds, so the interpolating readers stay clean), peak-normalised to
// +-127. Waves come in families whose spectra move smoothly with one
// parameter t running 0..1 across the family, so neighbouring waves morph
// into each other. The families follow the oscillators' wavetable names:
//
//     0- 15 male voice      16- 31 female voice    32- 47 choir
//    48- 63 space voice     64- 76 tampura         77- 92 nasal drone
//    93-108 swept string   109-124 bowed          125-132 cello
//   133-145 vibraphone     146-153 slap           154-156 piano
//   157-171 organ          172-187 basic waves    188-202 digital
//   203-212 drone 1        213-219 drone 2        220-235 metallic
//   236-251 fantasy        252-255 bell
//
// The output depends on this file alone: plain double arithmetic (built with
// -ffp-contract=off) and no library randomness, so every build writes the
// same bytes.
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

constexpr int wave_count = 256;
constexpr int samples = 128;
constexpr int stride = samples + 1;
constexpr int harmonics = 48;
constexpr double pi = 3.14159265358979323846;

using spectrum_t = std::vector<double>; // amplitude of harmonic h at [h], [0] unused

double gauss(double x, double centre, double width)
{
    const double d = (x - centre) / width;
    return std::exp(-0.5 * d * d);
}

// A voice: harmonics of a fundamental `f0` Hz shaped by formants (Hz), with
// a glottal tilt.
spectrum_t voice(double f0, const double (&formants)[3], double tilt, double width)
{
    spectrum_t a(harmonics + 1, 0.0);
    for (int h = 1; h <= harmonics; ++h)
    {
        const double hz = h * f0;
        double env = 0.08;
        for (int k = 0; k < 3; ++k)
            env += gauss(hz, formants[k], width * (1.0 + 0.5 * k)) / (1.0 + k);
        a[size_t(h)] = env * std::pow(double(h), -tilt);
    }
    return a;
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Formants of five vowels (a, e, i, o, u), walked through as t runs 0..1.
void vowel(double t, double scale, double (&out)[3])
{
    static constexpr double f[5][3] = {
        {730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410}, {300, 870, 2240}};
    const double x = std::clamp(t, 0.0, 1.0) * 4.0;
    const int i = std::min(int(x), 3);
    for (int k = 0; k < 3; ++k)
        out[k] = lerp(f[i][k], f[i + 1][k], x - i) * scale;
}

spectrum_t saw_like(double rolloff, double brightness)
{
    spectrum_t a(harmonics + 1, 0.0);
    for (int h = 1; h <= harmonics; ++h)
        a[size_t(h)] = std::pow(double(h), -rolloff) / (1.0 + std::pow(h / brightness, 4.0));
    return a;
}

// The spectrum of wave w (a negative amplitude is a harmonic upside down)
// and the phase of each harmonic.
spectrum_t wave_spectrum(int w, std::vector<double>& phase)
{
    phase.assign(harmonics + 1, 0.0);
    auto family = [&](int first, int last) { return last > first ? double(w - first) / double(last - first) : 0.0; };
    double f[3];
    if (w < 16)
    {
        vowel(family(0, 15), 1.0, f);
        return voice(110.0, f, 0.6, 120.0);
    }
    if (w < 32)
    {
        vowel(family(16, 31), 1.17, f);
        return voice(220.0, f, 0.7, 160.0);
    }
    if (w < 48)
    {
        // A choir: softer formants, the chorus smearing them.
        vowel(1.0 - family(32, 47), 1.05, f);
        spectrum_t a = voice(165.0, f, 1.0, 260.0);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] *= 1.0 + 0.3 * std::cos(h * 0.7);
        return a;
    }
    if (w < 64)
    {
        // A voice with a narrow resonance sweeping up through it.
        const double t = family(48, 63);
        vowel(0.5, 1.0, f);
        spectrum_t a = voice(130.0, f, 0.9, 140.0);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] += 0.8 * gauss(h, 2.0 + 30.0 * t, 2.0);
        return a;
    }
    if (w < 77)
    {
        // Tampura: bright, with a buzzing band that travels up.
        const double t = family(64, 76);
        spectrum_t a = saw_like(0.5, 30.0);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] *= 0.3 + gauss(h, 4.0 + 28.0 * t, 3.0 + 4.0 * t);
        return a;
    }
    if (w < 93)
    {
        // Nasal drone: a strong band of middle harmonics, widening.
        const double t = family(77, 92);
        spectrum_t a(harmonics + 1, 0.0);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] = 0.2 / h + gauss(h, 8.0 + 6.0 * t, 1.5 + 5.0 * t);
        return a;
    }
    if (w < 109)
        return saw_like(1.0, 1.5 + 30.0 * family(93, 108)); // a string under an opening low-pass
    if (w < 133)
    {
        // Bowed strings (then the darker cello): body resonances on a saw.
        const bool cello = w >= 125;
        const double t = cello ? family(125, 132) : family(109, 124);
        spectrum_t a = saw_like(cello ? 1.2 : 0.9, cello ? 10.0 + 8.0 * t : 14.0 + 20.0 * t);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] *= 0.6 + 0.4 * std::cos(h * (0.9 + 0.6 * t)) * std::cos(h * 0.31);
        return a;
    }
    if (w < 146)
    {
        // Vibraphone: the fundamental with its fourth and tenth partials,
        // which fade as the bar rings.
        const double t = family(133, 145);
        spectrum_t a(harmonics + 1, 0.0);
        a[1] = 1.0;
        a[4] = 0.6 * (1.0 - t) + 0.05;
        a[10] = 0.35 * (1.0 - t) * (1.0 - t);
        a[2] = 0.1 * t;
        return a;
    }
    if (w < 154)
        return saw_like(0.8, 40.0 * std::pow(0.4, family(146, 153) * 4.0) + 2.0); // slap: bright to dull
    if (w < 157)
        return saw_like(1.1, 12.0 - 6.0 * family(154, 156)); // piano
    if (w < 172)
    {
        // Organ registrations, drawbars pulled one after another.
        const double t = family(157, 171) * 6.0;
        static constexpr int bars[7] = {1, 2, 3, 4, 6, 8, 16};
        spectrum_t a(harmonics + 1, 0.0);
        for (int k = 0; k < 7; ++k)
            a[size_t(bars[k])] += std::clamp(t - k + 1.0, 0.0, 1.0) / (1.0 + 0.3 * k);
        return a;
    }
    if (w < 188)
    {
        // Basic waves: sine -> triangle -> sawtooth -> square.
        const double t = family(172, 187) * 3.0;
        spectrum_t a(harmonics + 1, 0.0);
        for (int h = 1; h <= harmonics; ++h)
        {
            const double sine = h == 1 ? 1.0 : 0.0;
            const double tri = h % 2 ? 1.0 / (h * h) : 0.0;
            const double saw = 1.0 / h;
            const double sq = h % 2 ? 1.0 / h : 0.0;
            const double x = t < 1.0 ? lerp(sine, tri, t) : (t < 2.0 ? lerp(tri, saw, t - 1.0) : lerp(saw, sq, t - 2.0));
            a[size_t(h)] = x;
            // The triangle's odd harmonics alternate in sign.
            if (h % 4 == 3 && t < 2.0)
                phase[size_t(h)] = pi * (t < 1.0 ? 1.0 : 2.0 - t);
        }
        return a;
    }
    if (w < 203)
    {
        // Digital: a pulse narrowing, its comb of zeros sweeping down.
        const double width = 0.5 - 0.46 * family(188, 202);
        spectrum_t a(harmonics + 1, 0.0);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] = std::sin(pi * h * width) / h;
        return a;
    }
    if (w < 220)
    {
        // Drones: clusters of harmonics whose centre drifts.
        const bool second = w >= 213;
        const double t = second ? family(213, 219) : family(203, 212);
        spectrum_t a(harmonics + 1, 0.0);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] = 0.5 / h + gauss(h, (second ? 3.0 : 6.0) + 10.0 * t, 2.0) +
                           0.5 * gauss(h, (second ? 12.0 : 20.0) + 8.0 * t, 3.0);
        return a;
    }
    if (w < 236)
    {
        // Metallic: sparse, prime-numbered partials rising in weight.
        const double t = family(220, 235);
        spectrum_t a(harmonics + 1, 0.0);
        static constexpr int primes[12] = {1, 2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31};
        for (int k = 0; k < 12; ++k)
            a[size_t(primes[k])] = gauss(k, 1.0 + 9.0 * t, 2.5);
        return a;
    }
    if (w < 252)
    {
        // Fantasy: a resonant peak sweeping up a sawtooth, as a synced
        // oscillator sounds.
        const double t = family(236, 251);
        spectrum_t a = saw_like(1.0, 40.0);
        for (int h = 1; h <= harmonics; ++h)
            a[size_t(h)] += 0.6 * gauss(h, 2.0 + 18.0 * t, 2.5) / std::sqrt(h);
        return a;
    }
    // Bell: a few partials, the upper ones dying first.
    const double t = family(252, 255);
    spectrum_t a(harmonics + 1, 0.0);
    a[1] = 1.0;
    a[2] = 0.7;
    a[3] = 0.5 * (1.0 - 0.5 * t);
    a[5] = 0.45 * (1.0 - 0.7 * t);
    a[8] = 0.3 * (1.0 - t);
    a[11] = 0.2 * (1.0 - t);
    return a;
}

std::vector<uint8_t> make_bank()
{
    std::vector<uint8_t> bank(size_t(wave_count) * stride);
    for (int w = 0; w < wave_count; ++w)
    {
        std::vector<double> phase;
        const spectrum_t a = wave_spectrum(w, phase);
        double x[samples]{};
        double peak = 0.0;
        for (int i = 0; i < samples; ++i)
        {
            for (int h = 1; h <= harmonics; ++h)
                x[i] += a[size_t(h)] * std::sin(2.0 * pi * h * i / samples + phase[size_t(h)]);
            peak = std::max(peak, std::fabs(x[i]));
        }
        uint8_t* out = &bank[size_t(w) * stride];
        for (int i = 0; i < samples; ++i)
            out[i] = uint8_t(128 + std::lround(127.0 * x[i] / peak));
        out[samples] = out[0];
    }
    return bank;
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check)
    {
        std::cerr << "usage: make_wavetable_bank [--check] BANK\n";
        return 2;
    }
    const std::vector<uint8_t> bank = make_bank();
    if (check)
    {
        std::ifstream in(argv[2], std::ios::binary);
        const std::vector<uint8_t> have{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (have != bank)
        {
            std::cerr << argv[2] << " is not what make_wavetable_bank writes: run it again\n";
            return 1;
        }
        return 0;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
    return out ? 0 : 1;
}
