/*
 * Renders the melodica and brass oscillators and judges them by their sound: pitch in cents, RMS
 * level, single spectral lines and exact silence. Helpers build a fresh rig from positional
 * parameter bytes; a test then sets level, note or trigger flags, which act on the blocks rendered
 * afterwards. A rig keeps its state between renders, and the release, legato and retrigger tests
 * rely on that. Sample counts assume 48 samples a block at 48 kHz, so a block lasts 1 ms and a
 * start at sample 9600 passes over the first 200 ms.
 */
#include "engine/osc/osc_frame.h"
#include "engine/osc/osc_wind_models.h"
#include "alloc_counter.h"
#include "osc_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using signal_measure::cents;
using signal_measure::rms;

using signal_measure::note_hz;

// The kind takes params[0], so the byte list starts at params[1]: timbre lands at params[4],
// oversampling at params[6] and the trigger byte at params[7].
std::unique_ptr<OscRig> reed(float note, uint8_t oversampling = 1, uint8_t trigger = 1, uint8_t timbre = 64,
                             uint8_t color = 64)
{
    auto r = std::make_unique<OscRig>(synth_osc_kind_melodica, note,
                                      std::vector<uint8_t>{1, 64, 64, timbre, color, oversampling, trigger});
    EXPECT_NE(r->osc, nullptr);
    return r;
}

std::unique_ptr<OscRig> brass(float note, uint8_t timbre = 0, uint8_t drive = 0, uint8_t growl = 0,
                              uint8_t reflection = 0)
{
    auto r = std::make_unique<OscRig>(synth_osc_kind_brass, note,
                                      std::vector<uint8_t>{1, 64, 64, timbre, drive, growl, reflection});
    EXPECT_NE(r->osc, nullptr);
    return r;
}

std::vector<float> slice(const std::vector<float>& y, size_t from, size_t n)
{
    return std::vector<float>(y.begin() + long(from), y.begin() + long(from + n));
}

} // namespace

TEST(OscMelodica, TunedWithAndWithoutOversampling)
{
    double worst = 0.0;
    for (uint8_t os : {0, 1})
        for (int note = 36; note <= 96; note += 4)
        {
            auto r = reed(float(note), os);
            const std::vector<float> y = r->render(400);
            const double e = cents(fundamental_near(y, 9600, note_hz(note)), note_hz(note));
            EXPECT_LT(std::fabs(e), 2.0) << "oversampling " << int(os) << " note " << note << ": " << e;
            worst = std::fmax(worst, std::fabs(e));
        }
    std::printf("free reed pitch spread: %.2f cents\n", worst);
    EXPECT_TRUE(reed(60)->osc->shapes_own_amplitude());
}

TEST(OscMelodica, BreathFollowsTheLevelAndSilenceIsExact)
{
    auto full = reed(60), soft = reed(60);
    soft->level = 0.5f;
    const double a = rms(full->render(400), 9600), b = rms(soft->render(400), 9600);
    EXPECT_GT(a, 0.1);
    // Half the level must land between 5% and 60% of full: with a = 0.2, b has to lie between 0.01
    // and 0.12.
    EXPECT_LT(b, 0.6 * a);
    EXPECT_GT(b, 0.05 * a);

    full->level = 0.0f;
    const std::vector<float> tail = full->render(3000);
    EXPECT_LT(peak(tail, tail.size() - 48), 1e-30); // the breath lags have run out (0 under flush-to-zero)
    full->level = 1.0f;
    const std::vector<float> again = full->render(400);
    EXPECT_GT(rms(again, 9600), 0.1); // the counters restarted with the new note
}

TEST(OscMelodica, RetriggerDipsOnlyLongNotes)
{
    // Trigger flag 5 every 10 blocks: a note older than 100 blocks dips and
    // holds its pitch; a trigger byte of 0 or 26 and more never fires.
    for (uint8_t trigger : {5, 0, 26, 200})
    {
        auto r = reed(60, 1, trigger);
        r->render(200);
        const double before = rms(r->render(20));
        std::vector<float> y;
        for (int b = 0; b < 10; ++b)
        {
            // The flag is up for one block and down for nine, so each round is one trigger and ten
            // rounds make 4,800 samples.
            r->trigger_flags[5] = 1;
            const std::vector<float> x = r->render(1);
            y.insert(y.end(), x.begin(), x.end());
            r->trigger_flags[5] = 0;
            const std::vector<float> z = r->render(9);
            y.insert(y.end(), z.begin(), z.end());
        }
        // Only the last five rounds count, which gives a dip 50 blocks to settle.
        const double during = rms(slice(y, y.size() - 2400, 2400));
        if (trigger == 5)
            EXPECT_LT(during, 0.2 * before);
        else
            EXPECT_NEAR(during, before, 0.05 * before) << int(trigger);
    }
}

TEST(OscBrass, SpeaksOnlyInItsRangeAfterSixteenSilentBlocks)
{
    // The range is closed at 47 and open at 87: 86.99 still speaks, which rules out rounding to a
    // whole key.
    for (const auto& [note, speaks] : {std::pair<float, bool>{46.0f, false}, {47.0f, true}, {86.0f, true},
                                       {86.99f, true}, {87.0f, false}})
    {
        auto r = brass(note);
        const std::vector<float> y = r->render(400);
        EXPECT_EQ(peak(slice(y, 0, 16 * synth_block_size)), 0.0) << note;
        if (speaks)
            EXPECT_GT(rms(y, 9600), 0.05) << note;
        else
            EXPECT_EQ(peak(y), 0.0) << note;
    }
    EXPECT_TRUE(brass(60)->osc->shapes_own_amplitude());
}

TEST(OscBrass, PitchFollowsTheNoteAtEveryBreath)
{
    // The breath must not pull the note: soft or full, the model plays its key.
    for (const float level : {0.25f, 0.5f, 1.0f})
        for (int note = 47; note <= 86; note += 13)
        {
            auto r = brass(float(note));
            r->ctx.level = level;
            const std::vector<float> y = r->render(400);
            EXPECT_NEAR(cents(fundamental_near(y, 9600, note_hz(note)), note_hz(note)), 0.0, 1.0) << note << " " << level;
        }
}

TEST(OscBrass, ReleaseFadesAndLegatoCrossfadesWithoutAGap)
{
    auto r = brass(60);
    r->render(300);
    r->level = 0.0f;
    // 60 blocks give 2,880 samples and the last 480 are measured, so the release has 50 ms to fall
    // below 0.01.
    const std::vector<float> tail = r->render(60);
    EXPECT_LT(peak(slice(tail, tail.size() - 480, 480)), 0.01);

    auto l = brass(60);
    l->render(300);
    l->set_note(62);
    const std::vector<float> y = l->render(300);
    double lowest = 1.0;
    // Windows of 240 samples, one block apart, over the first 60 ms after the change. Each is
    // longer than a period of either note (about 183 and 163 samples), so a zero crossing can't
    // pass for a gap.
    for (size_t b = 0; b + 5 <= 60; ++b)
        lowest = std::fmin(lowest, rms(slice(y, b * 48, 240)));
    EXPECT_GT(lowest, 0.05);
    EXPECT_NEAR(cents(fundamental_near(y, 4800, note_hz(62)), note_hz(62)), 0.0, 1.0);
}

TEST(OscBrass, GrowlAddsTheSubOctaveAndTimbreDarkens)
{
    const double f = note_hz(57) * std::exp2(-4.1 / 1200.0);
    auto plain = brass(57), growl = brass(57, 0, 0, 127);
    const std::vector<float> p = plain->render(500), g = growl->render(500);
    // The growl modulates at an eighth of the pitch: sidebands at f +- f/8.
    EXPECT_GT(signal_measure::amplitude(g, 9600, f * 9.0 / 8.0),
              10.0 * signal_measure::amplitude(p, 9600, f * 9.0 / 8.0));

    auto dark = brass(72, 127);
    auto bright = brass(72, 0);
    const std::vector<float> d = dark->render(500), b = bright->render(500);
    const double f72 = note_hz(72);
    // The fifth harmonic is taken relative to the fundamental, so a mere difference in loudness
    // between the two timbres cancels out.
    const double ratio_dark = signal_measure::amplitude(d, 9600, 5 * f72) / signal_measure::amplitude(d, 9600, f72);
    const double ratio_bright = signal_measure::amplitude(b, 9600, 5 * f72) / signal_measure::amplitude(b, 9600, f72);
    EXPECT_LT(ratio_dark, 0.5 * ratio_bright);
}

TEST(OscBrass, LevelCurveBlendsTheLogAndLinearCurves)
{
    EXPECT_EQ(synth_osc_brass_level_curve(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(synth_osc_brass_level_curve(1.0f), 1.0f);
    // Both curves meet at 0 and 1, so only the midpoint shows the blend weight: lg is 0.9901 and
    // the expected value 0.9901 - 0.400784 * 0.4901 = 0.7937.
    const double x = 0.5, lg = (1.0 - std::pow(10.0, -4.0 * x)) / (1.0 - 1e-4);
    EXPECT_NEAR(synth_osc_brass_level_curve(0.5f), lg + 0.400784 * (x - lg), 2e-3);
}

TEST(OscWindModels, FiniteAndBoundedUnderExtremeBytes)
{
    for (uint8_t kind : {synth_osc_kind_melodica, synth_osc_kind_brass})
        for (uint8_t v : {0, 64, 127, 128, 159})
            for (float note : {-20.0f, 47.0f, 70.0f, 86.0f, 300.0f})
            {
                OscRig r(kind, note, {1, 64, 64, v, v, v, v, v});
                r.slots.value[0] = 1e9f;
                r.slots.value[31] = -1e9f;
                std::vector<float> y = r.render(200);
                // Moving the note on the running model carries brass from 86 to 93, out of its
                // range.
                r.set_note(note + 7.0f);
                const std::vector<float> z = r.render(50);
                y.insert(y.end(), z.begin(), z.end());
                ASSERT_TRUE(all_finite(y)) << int(kind) << " " << int(v) << " " << note;
                EXPECT_LT(peak(y), 4.0) << int(kind) << " " << int(v) << " " << note;
            }
}

TEST(OscWindModels, ProcessAllocatesNothing)
{
    // The rigs are built before counting starts, since make_unique and the parameter vectors use
    // the heap.
    auto a = reed(60, 1), b = reed(60, 0), c = brass(60);
    alloc_counter::Scope scope;
    for (OscRig* r : {a.get(), b.get(), c.get()})
    {
        // Creation is counted too: the model is made again in the rig's own storage. The loop
        // calls block() because render() returns a vector, and its 20 blocks outlast the 16 silent
        // ones of the brass.
        r->osc = synth_dsp_osc_create(r->params[0], r->slot, r->work);
        for (int k = 0; k < 20; ++k)
            r->block();
    }
    EXPECT_EQ(scope.count(), 0u);
}
