/*
 * Plays two oscillator kinds through OscRig, one made of two sawtooths and one of organ wheels,
 * and measures the rendered samples: pitch error in cents, peak, rms and the amplitude at chosen
 * frequencies. Two factory functions turn a few settings into the parameter bytes and return a rig
 * ready to render. Pitch and steady loudness are measured after skipping the first samples, so the
 * onset does not count. The organ's wheel, registration and loudness tables are checked directly,
 * without rendering.
 */
#include "engine/osc/osc_classic.h"
#include "engine/osc/osc_frame.h"
#include "alloc_counter.h"
#include "osc_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using signal_measure::cents;

using signal_measure::note_hz;

std::unique_ptr<OscRig> meow(float note, uint8_t index, uint8_t feedback, uint8_t crossfade)
{
    auto r = std::make_unique<OscRig>(synth_osc_kind_meow, note, std::vector<uint8_t>{1, 64, 64, index, feedback,
                                                                                      crossfade});
    // A fatal assertion can't be used in a function that returns a value, so a failed build is
    // only recorded and the caller still gets the rig.
    EXPECT_NE(r->osc, nullptr);
    return r;
}

// Mix 127 with the given custom drawbars (16' first).
std::unique_ptr<OscRig> organ(float note, std::vector<uint8_t> drawbars, uint8_t gain = 95, uint8_t click = 0,
                              uint8_t perc = 64)
{
    // The last fixed byte is the mix, and the drawbar bytes follow it directly, so the caller must
    // pass them in drawbar order. Percussion 64 is the middle setting, which plays none.
    std::vector<uint8_t> bytes = {1, 64, 64, gain, click, perc, 64, 127};
    bytes.insert(bytes.end(), drawbars.begin(), drawbars.end());
    auto r = std::make_unique<OscRig>(synth_osc_kind_tonewheel_organ, note, bytes);
    EXPECT_NE(r->osc, nullptr);
    return r;
}

const std::vector<uint8_t> eight_foot_only = {0, 0, 127, 0, 0, 0, 0, 0, 0};

} // namespace

TEST(OscMeow, CrossfadeEndsAreTheTwoSawtoothsAtHalfAmplitude)
{
    // Crossfade 0: the base sawtooth alone, -0.5..0.5 at the played pitch.
    auto base = meow(57, 0, 0, 0);
    const std::vector<float> b = base->render(400);
    EXPECT_NEAR(peak(b, 9600), 0.5, 0.03);
    EXPECT_LT(std::fabs(cents(fundamental_near(b, 9600, note_hz(57)), note_hz(57))), 1.0);
    // Crossfade 127: the carrier alone, four times the base without
    // modulation, five times at modulation 127.
    for (const auto& [index, ratio] : {std::pair<uint8_t, double>{0, 4.0}, {127, 5.0}})
    {
        auto carrier = meow(45, index, 0, 127);
        const std::vector<float> c = carrier->render(400);
        EXPECT_NEAR(peak(c, 9600), 0.5, 0.05);
        // Note 45 is 110 Hz, so the carrier is expected at 440 Hz for index 0 and at 550 Hz for
        // index 127.
        const double f = ratio * note_hz(45);
        EXPECT_LT(std::fabs(cents(fundamental_near(c, 9600, f), f)), 2.0) << int(index);
    }
}

TEST(OscMeow, FeedbackSwingsTheCarrier)
{
    // Feedback 127 sweeps the carrier between 1 and 1 + 2R times the base each
    // base cycle: its energy spreads away from the plain 4x line.
    auto plain = meow(45, 0, 0, 127), swung = meow(45, 0, 127, 127);
    const std::vector<float> p = plain->render(500), s = swung->render(500);
    const double f = 4.0 * note_hz(45);
    EXPECT_LT(signal_measure::amplitude(s, 9600, f), 0.5 * signal_measure::amplitude(p, 9600, f));
    // Silence would also pass the check above; this one makes sure the energy has moved and not
    // vanished.
    EXPECT_GT(signal_measure::rms(s, 9600), 0.1);
}

TEST(OscMeow, LeavesTheLevelToTheVoiceAndStaysFinite)
{
    EXPECT_FALSE(meow(60, 0, 0, 64)->osc->shapes_own_amplitude());
    for (uint8_t v : {0, 64, 127, 128})
        for (float note : {-50.0f, 1.0f, 127.0f, 400.0f})
        {
            auto r = meow(note, v, v, v);
            // Byte 128 reads value slot 0, so in that round a huge number reaches index, feedback
            // and crossfade alike, and the output must still keep to its normal peak.
            r->slots.value[0] = 1e9f;
            const std::vector<float> y = r->render(100);
            ASSERT_TRUE(all_finite(y));
            EXPECT_LE(peak(y), 1.01);
        }
}

TEST(OscOrgan, WheelsDoubleEveryOctaveUpToTheTop)
{
    const auto& w = synth_osc_organ_wheel_increment;
    EXPECT_FLOAT_EQ(w[0], 0.000681089761f);
    EXPECT_FLOAT_EQ(w[11], 0.00128571433f);
    // Doubling a float is exact, so the octaves can be compared without a tolerance.
    for (int i = 12; i <= 90; ++i)
        EXPECT_EQ(w[i], 2.0f * w[i - 12]) << i;
    for (int i = 1; i <= 90; ++i)
        EXPECT_GT(w[i], w[i - 1]) << i; // wheel 84 above wheel 83
    EXPECT_EQ(w[91], 0.0f);
    // Increments are cycles per sample: wheel 0 doubled seven times is 0.000681089761 x 128, and
    // times 48000 that gives 4184.6 Hz.
    EXPECT_NEAR(w[84] * 48000.0, 4184.6, 0.1);
    EXPECT_NEAR(w[90] * 48000.0, 5920.0, 0.1);
}

TEST(OscOrgan, WheelSetsFoldBackAtBothEnds)
{
    struct Row
    {
        int from, to, entries;
    };
    // Drawbars that land on the same wheel share one entry, so folding lowers the count from nine.
    // At note 79 the 1' would need wheel 79 - 24 + 36 = 91, one past the top; an octave down it
    // meets the 2' on wheel 79, which leaves eight.
    for (const Row& r : {Row{24, 35, 8}, Row{36, 78, 9}, Row{79, 83, 8}, Row{84, 90, 7}, Row{91, 95, 6}, Row{96, 96, 5}})
        for (int k = r.from; k <= r.to; ++k)
            EXPECT_EQ(synth_osc_organ_wheel_set(k).count, r.entries) << k;

    // At 24 the 16' and 8' share wheel 0, in the first entry.
    const synth_osc_organ_wheel_set_t low = synth_osc_organ_wheel_set(24);
    EXPECT_EQ(low.wheel[0], 0);
    // Bit j of the mask stands for drawbar j, counted from the 16' as 0.
    EXPECT_EQ(low.drawbars[0], (1u << 0) | (1u << 2));
    EXPECT_EQ(low.wheel[1], 7); // 5 1/3'
    // At 96 the 5 1/3', 2 2/3' and 1 1/3' share wheel 79.
    const synth_osc_organ_wheel_set_t high = synth_osc_organ_wheel_set(96);
    bool found = false;
    for (int e = 0; e < high.count; ++e)
        if (high.wheel[e] == 79)
        {
            EXPECT_EQ(high.drawbars[e], (1u << 1) | (1u << 4) | (1u << 7));
            found = true;
        }
    // Without this the loop would pass silently if no entry had wheel 79.
    EXPECT_TRUE(found);
    // From 36 on the order is by drawbar: 16', 5 1/3', 8', ...
    const synth_osc_organ_wheel_set_t mid = synth_osc_organ_wheel_set(60);
    // The 8' wheel is the note minus 24, here 36; the 16' lies 12 below it and the 5 1/3' 7 above.
    EXPECT_EQ(mid.wheel[0], 24);
    EXPECT_EQ(mid.wheel[1], 43);
    EXPECT_EQ(mid.wheel[2], 36);
}

TEST(OscOrgan, RegistrationsAndLoudness)
{
    const uint8_t first[9] = {8, 8, 8, 0, 0, 0, 0, 0, 0};
    const uint8_t last[9] = {0, 0, 3, 8, 0, 0, 4, 6, 0};
    for (int j = 0; j < 9; ++j)
    {
        EXPECT_EQ(synth_osc_organ_registration.v[0][j], first[j]);
        EXPECT_EQ(synth_osc_organ_registration.v[75][j], last[j]);
        EXPECT_EQ(synth_osc_organ_registration.v[76][j], 0);
    }
    EXPECT_EQ(synth_osc_organ_drawbar_loudness[0], 0.0f);
    EXPECT_FLOAT_EQ(synth_osc_organ_drawbar_loudness[8], 1.0f);
    // Each position below 8 is 3 dB quieter: 7 gives about 0.708 and 1, seven steps down, about
    // 0.089. Position 0 is true silence and not one more step.
    EXPECT_NEAR(synth_osc_organ_drawbar_loudness[7], std::pow(10.0, -3.0 / 20.0), 1e-6);
    EXPECT_NEAR(synth_osc_organ_drawbar_loudness[1], std::pow(10.0, -21.0 / 20.0), 1e-6);
}

TEST(OscOrgan, PlaysNotes24To96Only)
{
    // The limits apply to the unrounded pitch: 23.9 and 96.1 would round to playable notes, yet
    // must give exact zeros from the first sample.
    for (const auto& [note, sounds] : {std::pair<float, bool>{23.9f, false}, {24.0f, true}, {96.0f, true},
                                       {96.1f, false}})
    {
        auto r = organ(note, eight_foot_only);
        const std::vector<float> y = r->render(200);
        if (sounds)
            EXPECT_GT(signal_measure::rms(y, 4800), 0.05) << note;
        else
            EXPECT_EQ(peak(y), 0.0) << note;
    }
}

TEST(OscOrgan, EightFootAloneIsTunedToTheWheels)
{
    double worst = 0.0;
    for (int note = 24; note <= 96; note += 6)
    {
        auto r = organ(float(note), eight_foot_only);
        const std::vector<float> y = r->render(300);
        const double e = cents(fundamental_near(y, 4800, note_hz(note)), note_hz(note));
        // The wheels only approximate equal temperament: wheel 0 runs at 32.692 Hz where note 24
        // is 32.703 Hz, about 0.6 cents flat.
        EXPECT_LT(std::fabs(e), 2.0) << note << ": " << e;
        worst = std::fmax(worst, std::fabs(e));
    }
    std::printf("organ tuning spread: %.2f cents (the wheels' own ratios)\n", worst);
}

TEST(OscOrgan, DefaultsPlayThePresetBlendWhateverTheDrawbars)
{
    // Mix 0 and preset 64: halfway between rows 37 and 38 (both with a 16'
    // at full), so the sub-octave sounds though the custom drawbars have none.
    std::vector<uint8_t> bytes = {1, 64, 64, 95, 0, 64, 64, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0};
    OscRig r(synth_osc_kind_tonewheel_organ, 60.0f, bytes);
    const std::vector<float> y = r.render(300);
    EXPECT_GT(signal_measure::amplitude(y, 4800, note_hz(48)), 0.05);
}

TEST(OscOrgan, PercussionByteChoosesTheHarmonic)
{
    // The percussion decays within a few dozen milliseconds: compare the
    // attack with the steady tone at the second and third harmonics.
    for (uint8_t byte : {0, 64, 127})
    {
        // A low gain keeps the drive stage clean.
        auto r = organ(48, eight_foot_only, 10, 0, byte);
        r->level = 0.0f; // the percussion level glides in before the key goes down
        r->render(50);
        r->level = 1.0f;
        const std::vector<float> y = r->render(400);
        const double f = note_hz(48);
        // Amplitude in the 2400 samples after the first 48, minus that in the last 2400. Steady
        // partials cancel, so what remains is the part that decays.
        const auto excess = [&](double h) {
            return windowed_amplitude(y, 48, 2400, h * f) - windowed_amplitude(y, y.size() - 2400, 2400, h * f);
        };
        const double fundamental = windowed_amplitude(y, y.size() - 2400, 2400, f);
        const double second = excess(2.0), third = excess(3.0);
        if (byte == 64)
        {
            EXPECT_LT(second, 0.01 * fundamental);
            EXPECT_LT(third, 0.01 * fundamental);
        }
        else if (byte == 0)
        {
            EXPECT_GT(third, 0.1 * fundamental);
            EXPECT_LT(second, 0.05 * third);
        }
        else
        {
            EXPECT_GT(second, 0.1 * fundamental);
            EXPECT_LT(third, 0.05 * second);
        }
    }
}

TEST(OscOrgan, NoDrawbarsNoClickNoPercussion)
{
    // Once the mix has glided over from the preset to the (empty) custom
    // drawbars, a key plays nothing at all.
    auto r = organ(60, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 95, 127, 127);
    r->level = 0.0f;
    r->render(300);
    r->level = 1.0f;
    // Measured from the first sample, because a click or percussion would sit right at the attack.
    EXPECT_LT(peak(r->render(100)), 1e-6);
}

TEST(OscOrgan, GainZeroIsSilentAndLevelScales)
{
    auto silent = organ(60, eight_foot_only, 0);
    EXPECT_LT(peak(silent->render(300), 9600), 1e-4);
    auto full = organ(60, eight_foot_only, 40), half = organ(60, eight_foot_only, 40);
    half->level = 0.5f;
    const double a = signal_measure::rms(full->render(300), 4800), b = signal_measure::rms(half->render(300), 4800);
    EXPECT_TRUE(full->osc->shapes_own_amplitude());
    // The organ applies the level itself, so half the level must show in its own output. Gain 40
    // is well below the helper's default of 95, and the ratio may lie between 0.4 and 0.6.
    EXPECT_NEAR(b / a, 0.5, 0.1);
}

TEST(OscOrgan, FiniteAndBoundedUnderExtremeBytes)
{
    for (uint8_t v : {0, 64, 127, 128, 159})
        for (float note : {-20.0f, 24.0f, 60.0f, 96.0f, 300.0f})
        {
            std::vector<uint8_t> bytes(16, v);
            bytes[0] = 1;
            bytes[1] = 64;
            bytes[2] = 64;
            OscRig r(synth_osc_kind_tonewheel_organ, note, bytes);
            r.slots.value[0] = 1e9f;
            // Byte 159 is the last that names a value slot, 159 - 128 = 31, as 128 is the first;
            // the two rounds feed in huge values of opposite sign.
            r.slots.value[31] = -1e9f;
            std::vector<float> y = r.render(100);
            // Drops the level for three blocks and raises it again, so the checks also cover a key
            // struck again in the middle of a sound.
            r.level = 0.0f;
            r.render(3);
            r.level = 1.0f;
            const std::vector<float> z = r.render(50);
            y.insert(y.end(), z.begin(), z.end());
            ASSERT_TRUE(all_finite(y));
            EXPECT_LE(peak(y), 4.5); // make-up x the soft clip's 1
        }
}

TEST(OscClassic, ProcessAllocatesNothing)
{
    auto m = meow(60, 64, 64, 64);
    auto o = organ(60, eight_foot_only);
    // The rigs and their byte vectors allocate, so they must exist before counting starts.
    alloc_counter::Scope scope;
    for (OscRig* r : {m.get(), o.get()})
    {
        // Building the oscillator again in the rig's memory puts its construction under the count
        // too. The loop calls block() because render() returns a vector, which would itself
        // allocate.
        r->osc = synth_dsp_osc_create(r->params[0], r->slot, r->work);
        for (int b = 0; b < 20; ++b)
            r->block();
    }
    EXPECT_EQ(scope.count(), 0u);
}
