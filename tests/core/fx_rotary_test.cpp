/*
 * Plays known signals through the tremolo and the mono and stereo rotary speakers and compares the
 * output with closed formulas. Each test builds a fresh rig for one kind and writes the parameter
 * bytes before the first block runs. With amount 0 the modulation has no effect, so the remaining
 * fixed path can be checked sample by sample. At full amount the swing is judged by measured
 * levels and frequency instead.
 */
#include "engine/fx/rotary.h"

#include "tests/support/fx_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int tremolo_kind = synth_fx_kind_tremolo, rotary_stereo_kind = synth_fx_kind_rotary_speaker_stereo,
              rotary_kind = synth_fx_kind_rotary_speaker;

} // namespace

TEST(Tremolo, RatesSpanTheirRangesAndTheGainDipsTwicePerCycle)
{
    struct Case
    {
        uint8_t speed;
        double hz;
    };
    // Byte 64 lands on the middle of the range: 0.1 + 6.9 * 0.5 = 3.55 Hz.
    for (const Case& c : {Case{0, 0.1}, Case{64, 0.1 + 6.9 * 0.5}, Case{127, 7.0}})
    {
        FxRig r(tremolo_kind);
        r.params[synth_dsp_fx_tremolo::speed] = c.speed;
        r.params[synth_dsp_fx_tremolo::amount] = 127;
        r.run(48000, [](size_t) { return 1.0f; });
        const auto* fx = reinterpret_cast<const synth_dsp_fx_tremolo*>(r.fx);
        // The increment counts cycles per sample, so 7 Hz is 7 / 48000, about 0.000146.
        EXPECT_NEAR(fx->lfo.increment, c.hz / 48000.0, 1e-5 * c.hz / 48000.0) << int(c.speed);
        // At 0.1 Hz a cycle takes ten seconds, too long for the four-second run below.
        if (c.speed == 0)
            continue;
        std::vector<float> y = r.run(4 * 48000, [](size_t) { return 1.0f; });
        float lowest = 1.0f, sum = 0.0f;
        for (float v : y)
        {
            lowest = std::min(lowest, v);
            sum += v;
        }
        // Amount 127 silences the signal at every peak of |sin|.
        EXPECT_LT(lowest, 1e-3f);
        // With a constant input of 1 the output is the gain itself; without its mean only the
        // swing is left to measure. The 3.55 Hz case must read 7.1 Hz.
        for (float& v : y)
            v -= sum / float(y.size());
        EXPECT_NEAR(signal_measure::frequency(y, 0), 2.0 * c.hz, 0.01 * c.hz) << int(c.speed);
    }
}

TEST(Tremolo, AmountZeroPassesTheSignal)
{
    FxRig r(tremolo_kind);
    r.params[synth_dsp_fx_tremolo::amount] = 0;
    const std::vector<float> y = r.run(4800, FxRig::noise);
    // Equality is exact and starts at sample 0, so amount 0 may neither round the signal nor fade
    // it in.
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_EQ(y[n], FxRig::noise(n));
}

TEST(RotarySpeaker, AmountZeroIsTheInputScaledAndDelayed)
{
    FxRig r(rotary_kind);
    r.params[synth_dsp_fx_rotary_speaker::amount] = 0;
    r.params[synth_dsp_fx_rotary_speaker::bus] = 1;
    const std::vector<float> y = r.run(4800, nullptr, FxRig::noise, true);
    // The two paths add up to 1 + 0.7 = 1.7 times the input, 239 samples (about 5 ms) late. The
    // condition also keeps the unsigned n - 239 from wrapping.
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR(y[n], n < 239 ? 0.0f : 1.7f * FxRig::noise(n - 239), 1e-6f) << n;
}

TEST(RotarySpeaker, StereoAmountZeroCrossesTheDelayedBuses)
{
    // Aux gets another stretch of the noise at half level, so a path reading the wrong bus shows
    // up.
    auto aux_in = [](size_t n) { return 0.5f * FxRig::noise(n + 100000); };
    struct Case
    {
        uint8_t input_bus;
        bool a_from_aux, b_from_main;
    };
    // Byte 1 feeds both paths from Main and 2 feeds both from Aux; the out-of-range 9 must act
    // like 0.
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}, Case{9, false, false}})
    {
        FxRig r(rotary_stereo_kind);
        r.params[synth_dsp_fx_rotary_speaker_stereo::amount] = 0;
        r.params[synth_dsp_fx_rotary_speaker_stereo::input_bus] = c.input_bus;
        std::vector<float> main, aux;
        for (int b = 0; b < 100; ++b)
        {
            r.block(FxRig::noise, aux_in);
            main.insert(main.end(), r.main, r.main + synth_block_size);
            aux.insert(aux.end(), r.aux, r.aux + synth_block_size);
        }
        for (size_t n = 239; n < main.size(); ++n)
        {
            const float a = c.a_from_aux ? aux_in(n - 239) : FxRig::noise(n - 239);
            const float b = c.b_from_main ? FxRig::noise(n - 239) : aux_in(n - 239);
            ASSERT_NEAR(main[n], a + 0.7f * b, 1e-6f) << int(c.input_bus) << " " << n;
            ASSERT_NEAR(aux[n], 0.7f * a + b, 1e-6f) << int(c.input_bus) << " " << n;
        }
    }
}

TEST(RotarySpeaker, TurningSpeakerSwingsTheLevel)
{
    // Mono: both paths carry the same delayed input, weighted 0.7 (1 + b)
    // and 1 - b, so the level swings between 1.4 and 2.0 at full amount.
    FxRig r(rotary_kind);
    r.params[synth_dsp_fx_rotary_speaker::amount] = 127;
    r.params[synth_dsp_fx_rotary_speaker::speed] = 127;
    const double hz = 1000.0;
    const std::vector<float> y =
        r.run(2 * 48000, [hz](size_t n) { return float(std::sin(2.0 * M_PI * hz * double(n) / 48000.0)); });
    double lowest = 1e9, highest = 0.0;
    // A window of 240 samples holds five whole cycles of 1 kHz, so its RMS has no ripple from the
    // sine's phase. The first second is left out as settling time.
    for (size_t from = 48000; from + 240 <= y.size(); from += 240)
    {
        const double level = std::sqrt(2.0) * signal_measure::rms(std::vector<float>(y.begin() + long(from), y.begin() + long(from + 240)));
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
    }
    // At b = 1 the sum is 0.7 * 2 + 0 = 1.4, at b = -1 it is 0 + 2 = 2.0.
    EXPECT_NEAR(lowest, 1.4, 0.03);
    EXPECT_NEAR(highest, 2.0, 0.03);
}
