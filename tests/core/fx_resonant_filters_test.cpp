#include "engine/fx/resonant_filters.h"

#include "engine/osc/osc_tables.h"
#include "fx_rig.h"
#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

namespace {

using fx_signal::block;
constexpr uint8_t kind_svf = 7, kind_ladder = 8;
using signal_measure::pi;
using cplx = std::complex<double>;

using signal_measure::note_hz;

// |H|^2 averaged over segments of rendered noise: the filter's magnitude
// response in dB at each frequency (nearest bin).
std::vector<double> measured_db(uint8_t kind, std::initializer_list<std::pair<int, int>> bytes,
                                const std::vector<double>& hz, size_t n = 16384, size_t segments = 8)
{
    FxRig fx(kind, FxBytes::zero, bytes);
    fx.params[2] = 127;
    // Settle the glides on quiet noise first.
    fx.main_of(fx_signal::noise(block * 1000, 0.01f, 99));
    const std::vector<float> in = fx_signal::noise(n * segments, 0.01f, 7);
    const std::vector<float> out = fx.main_of(in);
    std::vector<double> px(n / 2 + 1, 0.0), py(n / 2 + 1, 0.0);
    for (size_t s = 0; s < segments; ++s)
    {
        const std::vector<float> xs(in.begin() + long(s * n), in.begin() + long((s + 1) * n));
        const std::vector<float> ys(out.begin() + long(s * n), out.begin() + long((s + 1) * n));
        const std::vector<double> mx = spectrum::magnitudes(xs, n), my = spectrum::magnitudes(ys, n);
        for (size_t b = 0; b <= n / 2; ++b)
        {
            px[b] += mx[b] * mx[b];
            py[b] += my[b] * my[b];
        }
    }
    std::vector<double> db;
    for (double f : hz)
    {
        // A few bins around f smooth the estimate.
        const long c = long(std::lround(f * double(n) / 48000.0));
        double sx = 0.0, sy = 0.0;
        for (long b = c - 2; b <= c + 2; ++b)
        {
            sx += px[size_t(b)];
            sy += py[size_t(b)];
        }
        db.push_back(10.0 * std::log10(sy / sx));
    }
    return db;
}

// The analog prototype at frequency f for a corner fc, through the bilinear
// map the zero-delay-feedback filters realise.
cplx s_of(double f, double fc)
{
    return cplx(0.0, std::tan(pi * f / 48000.0) / std::tan(pi * fc / 48000.0));
}

double db_of(cplx h)
{
    return 20.0 * std::log10(std::abs(h));
}

using response = std::function<cplx(cplx)>;

// Responses at resonance 0 (SVF damping 2R = 2; no ladder feedback).
const response svf_modes[4] = {
    [](cplx s) { return 1.0 / (s * s + 2.0 * s + 1.0); },
    [](cplx s) { return s * s / (s * s + 2.0 * s + 1.0); },
    [](cplx s) { return s / (s * s + 2.0 * s + 1.0); },
    [](cplx s) { return (s * s + 1.0) / (s * s + 2.0 * s + 1.0); },
};

cplx pole(cplx s)
{
    return 1.0 / (1.0 + s);
}

const response ladder_modes[11] = {
    [](cplx s) { return pole(s); },
    [](cplx s) { return std::pow(pole(s), 2); },
    [](cplx s) { return std::pow(pole(s), 3); },
    [](cplx s) { return std::pow(pole(s), 4); },
    [](cplx s) { return 1.0 - pole(s); },
    [](cplx s) { return std::pow(1.0 - pole(s), 2); },
    [](cplx s) { return std::pow(1.0 - pole(s), 3); },
    [](cplx s) { return std::pow(1.0 - pole(s), 4); },
    [](cplx s) { return 2.0 * pole(s) * (1.0 - pole(s)); },
    [](cplx s) { return 4.0 * std::pow(pole(s) * (1.0 - pole(s)), 2); },
    [](cplx s) { return 1.0 - 2.0 * pole(s) + 2.0 * std::pow(pole(s), 2); },
};

} // namespace

TEST(ResonantFilters, CutoffFromBytesAndKeyFollow)
{
    FxRig fx(kind_svf, FxBytes::zero, {});
    struct Case
    {
        int cutoff, keyfollow;
        float pitch;
        double note;
    };
    for (const Case& c : {Case {0, 64, 60.0f, 0.0}, Case {127, 64, 60.0f, 127.0},
                          Case {0, 127, 60.0f, 127.0 * (60.0 - 0.375) / 128.0}, Case {64, 0, 30.375f, 63.5 - 29.7656},
                          Case {127, 127, 120.0f, 127.0}, Case {0, 0, 120.0f, 0.0}})
    {
        fx.pitch_sources[1] = c.pitch;
        const double a = synth_dsp_filter_cutoff(uint8_t(c.cutoff), uint8_t(c.keyfollow), &fx.ctx);
        // a = 3 x increment: the corner is 1.5 x the note's frequency.
        EXPECT_NEAR(a * 24000.0 / note_hz(c.note) / 1.5, 1.0, 3e-3) << c.cutoff << " " << c.keyfollow;
    }
    fx.pitch_sources[1] = 60.0f;
    EXPECT_NEAR(synth_dsp_filter_cutoff(0, 64, &fx.ctx) * 24000.0, 12.26, 0.01);
    EXPECT_NEAR(synth_dsp_filter_cutoff(127, 64, &fx.ctx) * 24000.0, 18816.0, 10.0);
    // Through a tuning table; pitches off the keyboard read its end keys.
    KeyTuningTable t {};
    for (int k = 0; k < 128; ++k)
        t.semitone[k] = uint8_t(std::min(127, k + 12));
    fx.ctx.tuning = &t;
    fx.pitch_sources[1] = 48.0f;
    const float tuned = synth_dsp_filter_cutoff(0, 127, &fx.ctx);
    fx.ctx.tuning = nullptr;
    fx.pitch_sources[1] = 60.0f;
    EXPECT_FLOAT_EQ(tuned, synth_dsp_filter_cutoff(0, 127, &fx.ctx));
    fx.ctx.tuning = &t;
    for (float p : {-500.0f, 300.0f, std::nanf("")})
    {
        fx.pitch_sources[1] = p;
        const float a = synth_dsp_filter_cutoff(0, 127, &fx.ctx);
        EXPECT_TRUE(a > 0.0f && a < 0.8f) << p;
    }
}

TEST(ResonantFilters, WarpFollowsTheTangent)
{
    for (int i = 0; i <= 100; ++i)
    {
        const double c = 0.784 * i / 100.0;
        EXPECT_NEAR(synth_dsp_filter_warp(float(c)), std::tan(c * pi / 2.0), 1e-3 * std::tan(c * pi / 2.0) + 1e-7)
            << c;
    }
}

TEST(ResonantFilters, EveryResponseMatchesItsPrototypeOnNoise)
{
    // Cutoff byte 70: note 69.45, corner 678 Hz.
    const double fc = 1.5 * note_hz(127.0 * 70.0 / 128.0);
    const std::vector<double> hz = {100.0, 300.0, 600.0, 700.0, 1000.0, 2000.0, 4000.0, 8000.0};
    for (int kind : {kind_svf, kind_ladder})
    {
        const int modes = kind == kind_svf ? 4 : 11;
        for (int mode = 0; mode < modes; ++mode)
        {
            const std::vector<double> got = measured_db(uint8_t(kind), {{3, mode}, {4, 70}, {6, 64}}, hz);
            const response& h = kind == kind_svf ? svf_modes[mode] : ladder_modes[mode];
            for (size_t i = 0; i < hz.size(); ++i)
            {
                const double want = db_of(h(s_of(hz[i], fc)));
                if (want < -60.0)
                    continue; // below what the noise measurement resolves
                EXPECT_NEAR(got[i], want, 0.7) << "kind " << kind << " mode " << mode << " at " << hz[i];
            }
        }
    }
}

TEST(ResonantFilters, SlopesPerModeOnNoise)
{
    // An octave above the corner each low-pass pole takes about 6 dB more
    // per octave, an octave below it each high-pass pole; the prototype gives
    // the exact figure at that distance from the corner.
    const double fc = 1.5 * note_hz(127.0 * 70.0 / 128.0);
    struct Case
    {
        int kind, mode;
        double lo, hi, nominal;
    };
    for (const Case& c : {Case {kind_svf, 0, 1400.0, 2800.0, -12.0}, Case {kind_svf, 1, 160.0, 320.0, 12.0},
                          Case {kind_ladder, 0, 1400.0, 2800.0, -6.0}, Case {kind_ladder, 1, 1400.0, 2800.0, -12.0},
                          Case {kind_ladder, 2, 1400.0, 2800.0, -18.0}, Case {kind_ladder, 3, 1400.0, 2800.0, -24.0},
                          Case {kind_ladder, 4, 160.0, 320.0, 6.0}, Case {kind_ladder, 7, 160.0, 320.0, 24.0}})
    {
        const std::vector<double> got = measured_db(uint8_t(c.kind), {{3, c.mode}, {4, 70}, {6, 64}}, {c.lo, c.hi});
        const response& h = c.kind == kind_svf ? svf_modes[c.mode] : ladder_modes[c.mode];
        const double want = db_of(h(s_of(c.hi, fc))) - db_of(h(s_of(c.lo, fc)));
        EXPECT_NEAR(got[1] - got[0], want, 0.7) << c.kind << " mode " << c.mode;
        EXPECT_NEAR(got[1] - got[0], c.nominal, 0.25 * std::fabs(c.nominal)) << c.kind << " mode " << c.mode;
    }
}

TEST(ResonantFilters, CornersAtTheEndsOfTheCutoffRange)
{
    // Cutoff 0 (12.26 Hz) and 127 (18.8 kHz) with no key follow.
    const double low = 1.5 * note_hz(0.0), high = 1.5 * note_hz(127.0);
    const std::vector<double> at_low = {40.0, 80.0};
    const std::vector<double> got_svf = measured_db(kind_svf, {{3, 1}, {4, 0}, {6, 64}}, at_low, 65536, 4);
    const std::vector<double> got_ladder = measured_db(kind_ladder, {{3, 4}, {4, 0}, {6, 64}}, at_low, 65536, 4);
    for (size_t i = 0; i < at_low.size(); ++i)
    {
        EXPECT_NEAR(got_svf[i], db_of(svf_modes[1](s_of(at_low[i], low))), 0.6) << at_low[i];
        EXPECT_NEAR(got_ladder[i], db_of(ladder_modes[4](s_of(at_low[i], low))), 0.6) << at_low[i];
    }
    const std::vector<double> at_high = {10000.0, 16000.0, 20000.0};
    const std::vector<double> hi_svf = measured_db(kind_svf, {{3, 0}, {4, 127}, {6, 64}}, at_high);
    const std::vector<double> hi_ladder = measured_db(kind_ladder, {{3, 3}, {4, 127}, {6, 64}}, at_high);
    for (size_t i = 0; i < at_high.size(); ++i)
    {
        EXPECT_NEAR(hi_svf[i], db_of(svf_modes[0](s_of(at_high[i], high))), 0.6) << at_high[i];
        EXPECT_NEAR(hi_ladder[i], db_of(ladder_modes[3](s_of(at_high[i], high))), 0.6) << at_high[i];
    }
}

TEST(ResonantFilters, UnlistedModesPlayTheFirstResponse)
{
    const std::vector<float> in = fx_signal::noise(block * 200, 0.3f, 5);
    for (auto [kind, bad] : {std::pair {kind_svf, 4}, std::pair {kind_svf, 128}, std::pair {kind_ladder, 11},
                             std::pair {kind_ladder, 255}})
    {
        FxRig first(kind, FxBytes::zero, {{2, 127}, {3, 0}, {4, 80}, {5, 60}});
        FxRig other(kind, FxBytes::zero, {{2, 127}, {3, bad}, {4, 80}, {5, 60}});
        EXPECT_EQ(first.main_of(in), other.main_of(in)) << int(kind) << " " << bad;
    }
}

TEST(ResonantFilters, FullResonanceRingsOnAtABoundedLevel)
{
    // An impulse starts an oscillation that neither dies away nor grows:
    // the saturator holds it at its own level.
    for (uint8_t kind : {kind_svf, kind_ladder})
        for (int cutoff : {10, 64, 127})
        {
            FxRig fx(kind, FxBytes::zero, {{2, 127}, {3, 0}, {4, cutoff}, {5, 127}});
            std::vector<float> in(block * 4000, 0.0f);
            in[block * 500] = 1.0f;
            const std::vector<float> out = fx.main_of(in);
            const double earlier = signal_measure::rms(std::vector<float>(out.begin() + block * 2500, out.begin() + block * 3000));
            const double later = signal_measure::rms(out, block * 3500);
            EXPECT_GT(later, 1e-4) << int(kind) << " cutoff " << cutoff;
            EXPECT_NEAR(later / earlier, 1.0, 0.1) << int(kind) << " cutoff " << cutoff;
            EXPECT_LT(fx_signal::peak(out), 4.0f) << int(kind) << " cutoff " << cutoff;
            if (kind == kind_ladder)
            {
                EXPECT_LE(std::fabs(fx.as<synth_dsp_fx_filter_ladder>()->u), 1.0f + 1e-6f);
            }
        }
}

TEST(ResonantFilters, ExtremeInputsStayFiniteAndBounded)
{
    const size_t n = block * 1000;
    std::vector<std::vector<float>> inputs = {fx_signal::constant(n, 4.0f), fx_signal::constant(n, -4.0f),
                                              fx_signal::noise(n, 1.0f, 11), fx_signal::noise(n, 4.0f, 12)};
    for (uint8_t kind : {kind_svf, kind_ladder})
        for (int mode = 0; mode < (kind == kind_svf ? 4 : 11); ++mode)
            for (int cutoff : {0, 40, 100, 127})
                for (int keyfollow : {0, 127})
                    for (const std::vector<float>& in : inputs)
                    {
                        FxRig fx(kind, FxBytes::zero, {{2, 127}, {3, mode}, {4, cutoff}, {5, 127}, {6, keyfollow}});
                        fx.pitch_sources[1] = 127.0f;
                        const std::vector<float> out = fx.main_of(in);
                        for (float v : out)
                            ASSERT_TRUE(std::isfinite(v)) << int(kind) << " mode " << mode;
                        EXPECT_LT(fx_signal::peak(out), 40.0f) << int(kind) << " mode " << mode << " cutoff " << cutoff;
                    }
}

TEST(ResonantFilters, DryWetZeroLeavesTheBusWhileTheFilterRuns)
{
    const std::vector<float> in = fx_signal::noise(block * 100, 0.5f, 3);
    FxRig fx(kind_ladder, FxBytes::zero, {{2, 0}, {3, 3}, {4, 60}, {5, 30}});
    EXPECT_EQ(fx.main_of(in), in);
    EXPECT_NE(fx.as<synth_dsp_fx_filter_ladder>()->s1, 0.0f);
}

TEST(ResonantFilters, HighPassRejectsTheDcOfALoudLopsidedChord)
{
    // A chord of three tones whose waveforms are lopsided (the sum of their
    // cubes has a mean), as an organ chord's are, at the level a voice plays
    // at, with and without a DC offset. The tones are harmonics of 55 Hz, so
    // the clipper's products fall on its multiples and the window's mean is
    // the DC alone. Past the filter's own settling the high-pass and
    // band-pass outputs hold no DC: the soft clipper in the loop must not turn
    // the signal's shape into an offset.
    const size_t n = 48000 * 21 / 10;
    auto chord = [n](float offset) {
        std::vector<float> x(n);
        for (size_t i = 0; i < n; ++i)
        {
            double v = 0.0;
            for (double hz : {110.0, 165.0, 220.0})
            {
                const double p = 2.0 * pi * hz * double(i) / 48000.0;
                v += std::sin(p) + 0.6 * std::sin(2.0 * p + 0.5 * pi) + 0.3 * std::sin(3.0 * p);
            }
            x[i] = float(0.3 * v) + offset;
        }
        return x;
    };
    // The mean of a window, weighted so the tones leak nothing measurable into it.
    auto dc_at = [](const std::vector<float>& y, double seconds) {
        const auto from = y.begin() + long(seconds * 48000.0) - 4800;
        return 0.5 * signal_measure::windowed_amplitude(std::vector<float>(from, from + 9600), 0, 0.0);
    };
    for (int mode : {1, 2})
        for (int cutoff : {20, 40, 70})
            for (int resonance : {0, 64, 120})
                for (float offset : {0.0f, 0.25f})
                {
                    FxRig fx(kind_svf, FxBytes::zero, {{2, 127}, {3, mode}, {4, cutoff}, {5, resonance}, {6, 64}});
                    const std::vector<float> in = chord(offset);
                    const std::vector<float> out = fx.main_of(in);
                    for (double at : {0.5, 2.0})
                        EXPECT_LT(dc_at(out, at), 1e-5) << "mode " << mode << " cutoff " << cutoff << " resonance "
                                                         << resonance << " offset " << offset << " at " << at << " s";
                }
}
