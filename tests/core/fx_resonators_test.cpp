#include "engine/fx/comb_bank.h"
#include "engine/fx/resonators.h"

#include "tests/support/fx_rig.h"
#include "tests/support/signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            // On the pitch within the search's one-cent steps: the string's loop
            // takes what its filters delay the note by off its length.
            EXPECT_LT(std::fabs(signal_measure::cents(signal_measure::strongest_near(y, 4800, f0), f0)), 1.5)
                << kind << " " << note;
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

// A new note on the modal resonator takes its pitch at once, from wherever
// the last note stood: the first blocks after a note-on at another pitch are
// those of a resonator that stood at the new pitch all along. (A pitch that
// a mapping moves block by block glides instead.)
TEST(Resonators, AModalNoteTakesItsPitchAtOnce)
{
    for (float from : {45.0f, 57.5f, 76.0f})
    {
        SCOPED_TRACE(testing::Message() << "from note " << from);
        FxRig moved = resonator(modal_kind, from), stayed = resonator(modal_kind, 60.0f);
        for (FxRig* r : {&moved, &stayed})
        {
            r->run(9600, nullptr);
            std::fill(std::begin(r->pitch_sources), std::end(r->pitch_sources), 60.0f);
            r->trigger_flags[1] = 1;
            r->block(burst(r->samples));
            r->trigger_flags[1] = 0;
        }
        const auto excitation = burst(moved.samples - synth_block_size);
        for (int b = 0; b < 20; ++b)
        {
            for (int i = 0; i < synth_block_size; ++i)
                ASSERT_EQ(moved.main[i], stayed.main[i]) << "block " << b << " sample " << i;
            moved.block(excitation);
            stayed.block(excitation);
        }
        EXPECT_GT(signal_measure::rms(std::vector<float>(moved.main, moved.main + synth_block_size)), 1e-4);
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

namespace {

// Energy from sample `from` on above 8 kHz, through four cascaded
// second-order high-passes (Butterworth sections at 8 kHz): a low tone and
// its near harmonics are gone by well over 100 dB, what a stepped filter
// adds stays.
double high_band_energy(const std::vector<float>& y, size_t from)
{
    const double w = 2.0 * M_PI * 8000.0 / 48000.0, cw = std::cos(w), alpha = std::sin(w) / (2.0 * 0.7071);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0, a1 = -2.0 * cw / a0,
                 a2 = (1.0 - alpha) / a0;
    std::vector<double> x(y.begin(), y.end());
    for (int section = 0; section < 4; ++section)
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (double& v : x)
        {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = out, v = out;
        }
    }
    double e = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        e += x[i] * x[i];
    return e;
}

double energy(const std::vector<float>& y, size_t from)
{
    double e = 0.0;
    for (size_t i = from; i < y.size(); ++i)
        e += double(y[i]) * double(y[i]);
    return e;
}

// A pitch byte of a resonator, swept over 0..`top`, fed a 220 Hz tone of
// `level`: quiet enough that the resonators' level control stays linear,
// except for the comb, whose 16-bit ring needs a loud tone to stay above
// its own rounding. Semitone sweeps stop where the partials would rise past
// 8 kHz by themselves.
struct pitch_sweep
{
    int kind;
    int byte;
    float top;
    float level;
    const char* what;
};

// Renders the tone through the kind while the byte reads a value slot that
// moves from `from` to `to` over two seconds, one value a block as a
// mapping delivers it. Returns the energy above 8 kHz over the whole
// output's, in dB.
double high_band_db(const pitch_sweep& c, float from, float to)
{
    FxRig r(c.kind, 60.0f);
    r.params[R::dry_wet] = 127;
    r.params[c.byte] = 128; // value slot 0
    const float level = c.level;
    auto tone = [level](size_t n) { return level * float(std::sin(2.0 * M_PI * 220.0 * double(n) / 48000.0)); };
    r.slots.value[0] = from;
    r.run(48 * 200, tone);
    const size_t blocks = 2000;
    std::vector<float> y;
    for (size_t b = 0; b < blocks; ++b)
    {
        r.slots.value[0] = from + (to - from) * float(b) / float(blocks);
        r.block(tone);
        y.insert(y.end(), r.main, r.main + synth_block_size);
    }
    return 10.0 * std::log10(high_band_energy(y, 480) / energy(y, 480));
}

} // namespace

// A pitch that a mapping moves block by block sweeps the resonance smoothly:
// a slow sweep adds nothing above 8 kHz over what the settings it passes
// through give when held, or stays 120 dB under the output. Stepping the
// tuning once a block added 30 dB (the modal bank) and 40 dB (the comb).
TEST(Resonators, SlowPitchSweepsAddNoSteps)
{
    const pitch_sweep cases[] = {
        {modal_kind, R::semitone, 80.0f, 0.02f, "modal semitone"},
        {modal_kind, R::fine, 127.0f, 0.02f, "modal fine"},
        {string_kind, R::semitone, 80.0f, 0.02f, "string semitone"},
        {string_kind, R::fine, 127.0f, 0.02f, "string fine"},
        {synth_fx_kind_comb_filter, synth_dsp_fx_comb_filter::semitone, 127.0f, 0.5f, "comb semitone"},
        {synth_fx_kind_comb_filter, synth_dsp_fx_comb_filter::fine, 127.0f, 0.5f, "comb fine"},
    };
    for (const pitch_sweep& c : cases)
    {
        const double swept = high_band_db(c, 0.0f, c.top);
        double held = -300.0;
        for (int k = 0; k <= 4; ++k)
        {
            const float v = c.top * float(k) / 4.0f;
            held = std::max(held, high_band_db(c, v, v));
        }
        EXPECT_LT(swept, std::max(held + 3.0, -120.0)) << c.what;
    }
}

// "Highest" quality runs all 24 modes: a struck body sounds partials that
// the next setting down (16 modes) and a byte past the list (8) leave out.
// The lower modes are the same whatever the count, so what the settings
// differ by is the extra modes.
TEST(Resonators, HighestQualityRunsEveryMode)
{
    auto struck = [](int quality) {
        FxRig r = resonator(modal_kind, 60.0f);
        r.params[R::brightness] = 127; // the upper modes ring nearly as long as the lower ones
        r.params[R::quality] = uint8_t(quality);
        return r.run(48000, burst_now(r));
    };
    const std::vector<float> highest = struck(4);
    for (int quality : {3, 5})
    {
        const std::vector<float> other = struck(quality);
        std::vector<float> difference(highest.size());
        for (size_t i = 0; i < highest.size(); ++i)
            difference[i] = highest[i] - other[i];
        EXPECT_GT(signal_measure::rms(difference), 0.1 * signal_measure::rms(highest)) << quality;
    }
}
