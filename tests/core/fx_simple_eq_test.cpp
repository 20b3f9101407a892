#include "engine/fx/simple_eq.h"

#include "fx_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using fx_signal::block;
constexpr uint8_t eq_kind = 9;

// Level in dB of a sine at `hz` through the EQ, wet only.
double gain_db(std::initializer_list<std::pair<int, int>> bytes, double hz)
{
    FxRig fx(eq_kind, FxBytes::zero, bytes);
    fx.params[2] = 127; // full send
    fx.params[3] = 127; // wet only
    const size_t n = block * 1500;
    const std::vector<float> out = fx.main_of(signal_measure::sine(n, hz, 0.5));
    return signal_measure::db(signal_measure::amplitude(out, n - 48000, hz) / 0.5);
}

// The one-pole high-pass at `hp` Hz followed by the one-pole low-pass at
// `lp` Hz, each with the coefficient 2 pi f / 48000 (levelled above 7.1 kHz):
// y += (x - y) c, the high-pass keeping x - y.
double one_poles_db(double hz, double hp, double lp)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / 48000.0);
    const double ch = synth_dsp_eq_one_pole_coefficient(float(hp)), cl = synth_dsp_eq_one_pole_coefficient(float(lp));
    const std::complex<double> h = (1.0 - ch) * (1.0 - z1) / (1.0 - (1.0 - ch) * z1);
    const std::complex<double> l = cl / (1.0 - (1.0 - cl) * z1);
    return signal_measure::db(std::abs(h * l));
}

} // namespace

TEST(SimpleEq, CornersOfTheOnePoleFilters)
{
    struct Case
    {
        int low_pass, high_pass;
        double lp_hz, hp_hz;
        std::vector<double> at;
    };
    // Byte 0: 200 Hz low-pass, 80 Hz high-pass; the defaults (127): 6,600 and 1,280 Hz.
    for (const Case& c : {Case {0, 0, 200.0, 80.0, {40.0, 80.0, 126.0, 200.0, 400.0}},
                          Case {127, 127, 6600.0, 1280.0, {400.0, 1280.0, 2500.0}},
                          Case {64, 64, 1800.0, 380.0, {190.0, 380.0, 820.0, 1800.0}}})
        for (double hz : c.at)
            EXPECT_NEAR(gain_db({{4, c.low_pass}, {5, c.high_pass}, {6, 127}, {7, 0}}, hz),
                        one_poles_db(hz, c.hp_hz, c.lp_hz), 0.35)
                << c.low_pass << "/" << c.high_pass << " at " << hz;
    // Where the coefficient is small the corners are where the bytes put them:
    // the high-pass at byte 0 is 3 dB down at 80 Hz.
    EXPECT_NEAR(gain_db({{4, 127}, {5, 0}, {6, 127}, {7, 0}}, 80.0), -3.01, 0.2);
    EXPECT_FLOAT_EQ(synth_dsp_eq_one_pole_coefficient(0.0f), 6.2831853f / 48000.0f);
    EXPECT_FLOAT_EQ(synth_dsp_eq_one_pole_coefficient(7200.0f), 0.9293878f);
}

TEST(SimpleEq, PeakResonatesAtItsFrequency)
{
    // Peak 64: 80 + 6200 / 4 = 1,630 Hz; Q and gain at the top resonate hard.
    const std::initializer_list<std::pair<int, int>> bytes = {{4, 127}, {5, 0}, {6, 64}, {7, 127}, {8, 127}};
    const double at_peak = gain_db(bytes, 1630.0);
    EXPECT_GT(at_peak - gain_db(bytes, 1100.0), 12.0);
    EXPECT_GT(at_peak - gain_db(bytes, 2400.0), 12.0);
    EXPECT_GT(at_peak, gain_db(bytes, 1580.0));
    EXPECT_GT(at_peak, gain_db(bytes, 1680.0));
    // Without Q the band adds nothing.
    EXPECT_NEAR(gain_db({{4, 127}, {5, 0}, {6, 64}, {7, 0}, {8, 127}}, 1630.0), one_poles_db(1630.0, 80.0, 6600.0),
                0.35);
}

TEST(SimpleEq, SendAndDryWetGlideIn)
{
    FxRig fx(eq_kind, FxBytes::zero, {{2, 0}, {3, 127}, {4, 127}, {5, 0}, {6, 127}, {7, 0}, {8, 64}});
    const std::vector<float> out = fx.main_of(signal_measure::sine(block * 2000, 1000.0, 0.5));
    EXPECT_LT(fx_signal::peak(out, block * 1500), 1e-4f); // no send, all wet: silence
}
