/*
 * Strikes notes on the windaro oscillator and measures what comes out: pitch, level, fades between
 * notes, bounds and heap use. A new note takes two steps in a fixed order, set_note() and then a
 * block with trigger flag 1 raised; that block is sound too, so tests of the changeover keep it at
 * the front of their samples. The pitch helper finds a coarse spectral peak and refines it, so it
 * can report a wrong note instead of searching only near the expected one.
 */
#include "engine/osc/osc_frame.h"
#include "engine/osc/osc_windaro.h"
#include "alloc_counter.h"
#include "osc_rig.h"
#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using signal_measure::cents;
using signal_measure::rms;

using signal_measure::note_hz;

// A note struck with the "Mono" trigger (flag 1) and blown at `level`.
std::unique_ptr<OscRig> windaro(float note, uint8_t preset, float level = 1.0f, uint8_t noise = 0,
                                uint8_t growl = 0)
{
    auto r = std::make_unique<OscRig>(synth_osc_kind_windaro, note,
                                      std::vector<uint8_t>{1, 64, 64, 64, noise, growl, 64, preset});
    EXPECT_NE(r->osc, nullptr);
    r->level = level;
    // The level is set first so that the striking block is already blown at it. That block's
    // samples are dropped here: a later render starts 1 ms into the note.
    r->trigger_block(1);
    return r;
}

// The fundamental: the lowest strong spectral peak, refined.
double pitch_of(const std::vector<float>& y)
{
    const std::vector<double> mag = spectrum::magnitudes(y, 16384);
    double top = 0.0;
    // Bins are 48000 / 16384 = 2.93 Hz wide; starting at bin 4 leaves out DC and everything below
    // 11.7 Hz.
    for (size_t i = 4; i < mag.size(); ++i)
        top = std::fmax(top, mag[i]);
    size_t first = 4;
    // The first peak above 30% of the top wins, not the strongest, so a louder harmonic isn't
    // taken for the fundamental. At note 60 that is near bin 89, with the second harmonic near
    // 179.
    for (size_t i = 5; i + 1 < mag.size(); ++i)
        if (mag[i] > 0.3 * top && mag[i] >= mag[i - 1] && mag[i] >= mag[i + 1])
        {
            first = i;
            break;
        }
    const double estimate = double(first) * 48000.0 / 16384.0;
    const double f = fundamental_near(y, 4800, estimate);
    return f > 0.0 ? f : estimate;
}

} // namespace

TEST(OscWindaro, EveryVoicedNoteSoundsAtItsPitchAndLevel)
{
    // Every sounding note sits on its pitch (the low flute notes waver about
    // it, which this coarse estimate sees as an error of several cents).
    for (uint8_t preset = 0; preset < synth_osc_windaro_presets; ++preset)
    {
        double worst = 0.0, quietest = 1e9, loudest = 0.0;
        int muted = 0;
        for (int note = 32; note <= 104; ++note)
        {
            auto r = windaro(float(note), preset);
            const std::vector<float> y = r->render(400);
            // The preset's own table says which notes are mute, so the test follows the data; a
            // mute note is checked for silence and skips the pitch and level limits.
            const bool mute = synth_osc_windaro_records[preset].table[5][note] <= -1.0f;
            if (mute)
            {
                EXPECT_LT(peak(y, 9600), 1e-3) << int(preset) << " " << note;
                ++muted;
                continue;
            }
            const double e = cents(pitch_of(y), note_hz(note));
            const double level = rms(y, 9600);
            EXPECT_LT(std::fabs(e), 20.0) << int(preset) << " note " << note << ": " << e << " cents";
            // Within 2 dB of 0.3 RMS, so roughly 0.238 to 0.378.
            EXPECT_NEAR(signal_measure::db(level / 0.3), 0.0, 2.0) << int(preset) << " note " << note;
            worst = std::fmax(worst, std::fabs(e));
            quietest = std::fmin(quietest, level);
            loudest = std::fmax(loudest, level);
        }
        std::printf("windaro preset %d: pitch spread %.1f cents, level %.3f..%.3f RMS, %d notes muted\n", preset,
                    worst, quietest, loudest, muted);
    }
}

TEST(OscWindaro, PresetByteAboveThreeAndNotesBeyondTheRange)
{
    // Any preset byte of 4 or more plays Reed One.
    const double reed_one = pitch_of(windaro(60, 0)->render(400));
    const double fallback = pitch_of(windaro(60, 9)->render(400));
    EXPECT_NEAR(cents(fallback, reed_one), 0.0, 2.0);
    // Notes below 32 play note 32's bore and tables (the Duduk speaks there).
    const double low = pitch_of(windaro(20, 2)->render(400));
    // Note 20 at its own pitch would be 1,200 cents away, far outside the 12 allowed.
    EXPECT_NEAR(cents(low, note_hz(32)), 0.0, 12.0);
    EXPECT_TRUE(windaro(60, 0)->osc->shapes_own_amplitude());
}

TEST(OscWindaro, BreathFollowsTheLevel)
{
    auto r = windaro(60, 1);
    const double full = rms(r->render(300), 4800);
    r->level = 0.0f;
    const std::vector<float> tail = r->render(300);
    EXPECT_LT(peak(tail, tail.size() - 480), 1e-3 * full);
    auto soft = windaro(60, 1, 0.3f);
    EXPECT_LT(rms(soft->render(300), 4800), 0.9 * full);
}

TEST(OscWindaro, ANewNoteCrossfadesAndWaitsForARunningFade)
{
    auto r = windaro(60, 2);
    r->render(200);
    // Two triggers 5 ms apart: the second waits for the first 25 ms fade.
    r->set_note(64);
    std::vector<float> y = r->trigger_block(1);
    const std::vector<float> a = r->render(4);
    r->set_note(67);
    const std::vector<float> b = r->trigger_block(1);
    const std::vector<float> c = r->render(400);
    y.insert(y.end(), a.begin(), a.end());
    y.insert(y.end(), b.begin(), b.end());
    y.insert(y.end(), c.begin(), c.end());
    double lowest = 1.0;
    // Windows of 10 ms over the first 60 ms, which takes in both fades: the second waits until 25
    // ms and is over by about 50 ms.
    for (size_t at = 0; at + 480 <= 60 * 48; at += 48)
        lowest = std::fmin(lowest, rms(std::vector<float>(y.begin() + long(at), y.begin() + long(at + 480))));
    EXPECT_GT(lowest, 0.05); // no gap while the sets change over
    EXPECT_NEAR(cents(pitch_of(c), note_hz(67)), 0.0, 12.0);
}

TEST(OscWindaro, TheOldNoteFadesOutOver25Milliseconds)
{
    // From note 60 to 67 (Reed One): the old set's fundamental fades out
    // linearly over 1,200 samples; the freshly tuned bore then builds up its
    // own note.
    auto r = windaro(60, 0);
    const std::vector<float> before = r->render(200);
    const double steady = windowed_amplitude(before, before.size() - 960, 960, note_hz(60));
    r->set_note(67);
    std::vector<float> y = r->trigger_block(1);
    // With the trigger block this makes 7,248 samples, just enough for the last window, which ends
    // at 7,200.
    const std::vector<float> rest = r->render(150);
    y.insert(y.end(), rest.begin(), rest.end());
    // A linear fade averages 0.8 over the first 480 of its 1,200 samples, well above the half
    // asked for.
    EXPECT_GT(windowed_amplitude(y, 0, 480, note_hz(60)), 0.5 * steady);    // 0..10 ms: mostly there
    EXPECT_LT(windowed_amplitude(y, 1440, 480, note_hz(60)), 0.1 * steady); // 30..40 ms: gone
    EXPECT_GT(windowed_amplitude(y, 4800, 2400, note_hz(67)), 0.3 * steady);
}

TEST(OscWindaro, FiniteAndBoundedUnderExtremeBytes)
{
    for (uint8_t v : {0, 64, 127, 128, 159})
        for (uint8_t preset : {0, 1, 2, 3, 200})
            for (float note : {-10.0f, 50.0f, 104.0f, 300.0f})
            {
                OscRig r(synth_osc_kind_windaro, note, {1, 64, 64, v, v, v, v, preset});
                r.slots.value[0] = 1e9f;
                r.slots.value[31] = -1e9f;
                std::vector<float> y = r.trigger_block(1);
                const std::vector<float> z = r.render(150);
                y.insert(y.end(), z.begin(), z.end());
                // The preset changes along with the note, so the new note is struck on another
                // preset: 3 wraps to 0 and 200 gives 1.
                r.params[8] = uint8_t((preset + 1) % 4);
                r.set_note(note + 5.0f);
                const std::vector<float> w = r.trigger_block(1);
                y.insert(y.end(), w.begin(), w.end());
                ASSERT_TRUE(all_finite(y)) << int(v) << " " << int(preset) << " " << note;
                EXPECT_LT(peak(y), 16.0) << int(v) << " " << int(preset) << " " << note;
            }
}

TEST(OscWindaro, ProcessAllocatesNothing)
{
    auto r = windaro(60, 0);
    alloc_counter::Scope scope;
    r->osc = synth_dsp_osc_create(synth_osc_kind_windaro, r->slot, r->work);
    for (int b = 0; b < 20; ++b)
    {
        // Triggers on blocks 0, 7 and 14 come closer together than the 25 ms fade, so the counted
        // blocks include notes struck while a fade is running.
        r->trigger_flags[1] = b % 7 == 0;
        r->block();
    }
    EXPECT_EQ(scope.count(), 0u);
}
