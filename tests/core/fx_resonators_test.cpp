#include "engine/fx/resonators.h"

#include "tests/support/fx_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int modal_kind = synth_fx_kind_modal_resonator, string_kind = synth_fx_kind_string_resonator,
              reverb_kind = synth_fx_kind_reverb;
using R = synth_dsp_resonator_wrapper_t;
using reverb = synth_dsp_fx_reverb;

// A burst of noise from sample `at` for 5 ms.
std::function<float(size_t)> burst(size_t at, float level = 0.5f)
{
    return [at, level](size_t n) { return n >= at && n < at + 240 ? level * FxRig::noise(n) : 0.0f; };
}

// A resonator that rings for a while, fully wet, its glides settled. The
// cores take 1 - `damping`; the modal bank's Q grows and the string's loop
// filter closes with what they are given, so the two kinds ring longest at
// opposite ends of the byte.
FxRig resonator(int kind, float note)
{
    FxRig r(kind, note);
    r.params[R::dry_wet] = 127;
    r.params[R::damping] = kind == modal_kind ? 100 : 32;
    r.params[R::position] = 20; // away from the middle, which silences the even partials
    if (kind == modal_kind)
        r.params[R::structure] = 32; // harmonic partials
    r.run(9600, nullptr);
    return r;
}

// Input of a burst starting now.
std::function<float(size_t)> burst_now(const FxRig& r)
{
    return burst(r.samples);
}

} // namespace

TEST(Reverb, TimeZeroLeavesNoTail)
{
    for (uint8_t time : {0, 127})
    {
        FxRig r(reverb_kind);
        r.params[reverb::time] = time;
        r.params[reverb::dry_wet] = 127;
        r.run(9600, nullptr);
        const std::vector<float> y = r.run(3 * 48000, burst(r.samples));
        const double tail = signal_measure::rms(std::vector<float>(y.begin() + 48000, y.begin() + 96000));
        if (time == 0)
            EXPECT_LT(tail, 1e-6);
        else
            EXPECT_GT(tail, 1e-3);
        for (float v : y)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(Reverb, FullDampingClosesTheLoop)
{
    FxRig r(reverb_kind);
    r.params[reverb::damping] = 127;
    r.params[reverb::dry_wet] = 127;
    r.run(48000, nullptr);
    const std::vector<float> y = r.run(48000, FxRig::noise);
    EXPECT_LT(signal_measure::rms(y), 1e-4);
}

TEST(Resonators, RingAtTheTunedPitchAndItsMultiples)
{
    for (int kind : {modal_kind, string_kind})
        for (float note : {45.0f, 57.0f, 64.5f})
        {
            FxRig r = resonator(kind, note);
            const std::vector<float> y = r.run(2 * 48000, burst_now(r));
            const double f0 = signal_measure::note_hz(note);
            // The string loop's damping filter and DC blocker pull its tuning a few cents.
            const double tolerance = kind == string_kind ? 10.0 : 3.0;
            EXPECT_LT(std::fabs(signal_measure::cents(signal_measure::strongest_near(y, 4800, f0), f0)), tolerance) << kind << " " << note;
            for (int k = 1; k <= 3; ++k)
                EXPECT_GT(signal_measure::amplitude(y, 4800, k * f0), 3.0 * signal_measure::amplitude(y, 4800, (k + 0.5) * f0))
                    << kind << " " << note << " harmonic " << k;
        }
}

TEST(Resonators, VoicesRingTogetherOrTakeTheNewPitch)
{
    const float notes[3] = {57.0f, 61.0f, 64.0f};
    for (int kind : {modal_kind, string_kind})
        for (uint8_t voices : {1, 3})
        {
            FxRig r = resonator(kind, notes[0]);
            r.params[R::voices] = voices;
            r.run(4800, burst_now(r));
            for (int k = 1; k < 3; ++k)
            {
                // A new note: the trigger moves the excitation on.
                std::fill(std::begin(r.pitch_sources), std::end(r.pitch_sources), notes[k]);
                r.trigger_flags[1] = 1;
                r.block(nullptr);
                r.trigger_flags[1] = 0;
                r.run(4800 - 48, burst(r.samples - 48));
            }
            const std::vector<float> y = r.run(9600, nullptr);
            const double newest = signal_measure::amplitude(y, 0, signal_measure::note_hz(notes[2]));
            for (int k = 0; k < 2; ++k)
            {
                const double older = signal_measure::amplitude(y, 0, signal_measure::note_hz(notes[k]));
                if (voices == 3)
                    EXPECT_GT(older, 0.05 * newest) << kind << " note " << k;
                else
                    EXPECT_LT(older, 0.05 * newest) << kind << " note " << k;
            }
        }
}

TEST(Resonators, LoudInputStaysInsideTheSoftClip)
{
    for (int kind : {modal_kind, string_kind})
    {
        FxRig r = resonator(kind, 50.0f);
        const std::vector<float> y = r.run(3 * 48000, [](size_t n) { return 20.0f * FxRig::noise(n); });
        for (float v : y)
        {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_LE(std::fabs(v), 1.0f);
        }
        EXPECT_GT(signal_measure::rms(y, 48000), 0.1);
    }
}

TEST(Resonators, ChangingTheVoiceCountSilencesEveryVoice)
{
    for (int kind : {modal_kind, string_kind})
    {
        FxRig r = resonator(kind, 57.0f);
        r.run(4800, burst_now(r));
        r.params[R::voices] = 2;
        r.params[R::send] = 0;
        const std::vector<float> y = r.run(4800, nullptr);
        EXPECT_LT(signal_measure::rms(y, 480), 1e-6) << kind;
    }
}
