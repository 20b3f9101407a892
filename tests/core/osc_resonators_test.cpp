#include "engine/osc/osc_frame.h"
#include "engine/osc/osc_resonators.h"
#include "engine/random.h"
#include "alloc_counter.h"
#include "macro_rig.h"
#include "osc_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using signal_measure::cents;

using signal_measure::note_hz;

// Bytes 4 on: structure, brightness, damping, position, voices, then the
// string's trigger or the modal quality and trigger.
std::unique_ptr<OscRig> string_resonator(float note, uint8_t structure = 0, uint8_t brightness = 127,
                                         uint8_t damping = 64, uint8_t voices = 1, uint8_t trigger = 1)
{
    auto r = std::make_unique<OscRig>(synth_osc_kind_string_resonator, note,
                                      std::vector<uint8_t>{1, 64, 64, structure, brightness, damping, 64, voices,
                                                           trigger});
    EXPECT_NE(r->osc, nullptr);
    return r;
}

std::unique_ptr<OscRig> modal_resonator(float note, uint8_t structure = 64, uint8_t damping = 64,
                                        uint8_t voices = 1, uint8_t quality = 0, uint8_t trigger = 1,
                                        uint8_t brightness = 64)
{
    auto r = std::make_unique<OscRig>(synth_osc_kind_modal_resonator, note,
                                      std::vector<uint8_t>{1, 64, 64, structure, brightness, damping, 64, voices,
                                                           quality, trigger});
    EXPECT_NE(r->osc, nullptr);
    return r;
}

} // namespace

TEST(OscResonators, ApplyTheirOwnLevel)
{
    EXPECT_TRUE(string_resonator(60)->osc->shapes_own_amplitude());
    EXPECT_TRUE(modal_resonator(60)->osc->shapes_own_amplitude());
}

// Both kinds sit on the played pitch, the string at a damping that rings
// down fast and the modal bank with harmonic partials (structure 32), within
// a cent over notes 36..96. Measured by the phase of the fundamental: an
// autocorrelation reads a tone that decays this fast some cents flat.
TEST(OscResonators, RingAtThePlayedPitch)
{
    for (int note = 36; note <= 96; note += 6)
    {
        const double hz = note_hz(note);
        auto s = string_resonator(float(note), 0, 127, 20);
        const std::vector<float> y = s->render(300);
        const double e = cents(signal_measure::component_frequency(y, hz, 4800, 4096, 4096), hz);
        EXPECT_LT(std::fabs(e), 1.0) << "string note " << note << ": " << e << " cents";

        auto m = modal_resonator(float(note), 32, 40);
        const std::vector<float> z = m->render(300);
        const double em = cents(signal_measure::component_frequency(z, hz, 4800, 4096, 4096), hz);
        EXPECT_LT(std::fabs(em), 1.0) << "modal note " << note << ": " << em << " cents";
    }
}

TEST(OscResonators, TailsDecayWithoutTriggers)
{
    // The modal bank's first 50 ms at these settings read 0.0012 RMS.
    synth_random_seed(11);
    for (uint8_t kind : {synth_osc_kind_string_resonator, synth_osc_kind_modal_resonator})
    {
        auto r = kind == synth_osc_kind_string_resonator ? string_resonator(60, 0, 127, 90)
                                                         : modal_resonator(60, 64, 64);
        const std::vector<float> y = r->render(2000);
        const double early = signal_measure::rms(std::vector<float>(y.begin() + 2400, y.begin() + 4800));
        const double late = signal_measure::rms(std::vector<float>(y.end() - 4800, y.end()));
        EXPECT_GT(early, 0.001) << int(kind);
        EXPECT_LT(late, 0.2 * early) << int(kind);
    }
    // Level 0 on the triggering block strikes with nothing.
    auto quiet = string_resonator(60);
    quiet->level = 0.0f;
    quiet->trigger_flags[1] = 1;
    EXPECT_EQ(peak(quiet->render(50)), 0.0);
}

// A voice runs its oscillators before its first note, its gate closed.
// Strings never struck are left alone then (the hand that damps them at a
// note's end has nothing to damp, and damping them would move the loop's
// tuning): the first strike after those blocks sounds as it does after as
// many blocks with the gate open and nothing struck.
TEST(OscResonators, IdleBlocksBeforeTheFirstStrikeDampNothing)
{
    for (uint8_t damping : {0, 64, 127})
        for (int key : {36, 60, 84})
        {
            auto strike_after = [&](bool gate_open) {
                MacroRig r(synth_osc_kind_string_resonator, float(key), {0, 127, damping, 64, 1, 1});
                r.ctx.level = 0.0f;
                r.ctx.gate = gate_open;
                r.render(200);
                synth_random_seed(7);
                r.ctx.level = 0.6f;
                r.ctx.gate = 1;
                r.ctx.onset = 1;
                return r.render(400);
            };
            const std::vector<float> idle = strike_after(false), open = strike_after(true);
            EXPECT_GT(signal_measure::rms(open), 1e-3) << "damping " << int(damping) << ", key " << key;
            EXPECT_EQ(idle, open) << "damping " << int(damping) << ", key " << key;
        }
}

TEST(OscResonators, VoicesRingOnTogether)
{
    // The first note's partial, measured before and after two more notes,
    // against the same note left alone, so each run is compared with its own
    // start. A window keeps the later
    // notes' partials from leaking into the measure (unwindowed, a loud
    // re-tuned string read up to 0.67 of the old pitch); the other notes'
    // partials still beat with the modal bank's, which moves d3 between
    // about 0.5 and 1.4 across pool seeds.
    synth_random_seed(11);
    const float notes[3] = {57.0f, 64.0f, 69.0f};
    const double f = note_hz(57);
    for (uint8_t kind : {synth_osc_kind_string_resonator, synth_osc_kind_modal_resonator})
    {
        const auto make = [kind](uint8_t voices) {
            return kind == synth_osc_kind_string_resonator ? string_resonator(57, 0, 127, 20, voices)
                                                           : modal_resonator(57, 64, 10, voices);
        };
        const auto decay = [&](OscRig& r, bool more_notes) {
            const double before = signal_measure::windowed_amplitude(r.render(100), 2400, f);
            for (int n = 1; n < 3; ++n)
            {
                if (more_notes)
                {
                    r.set_note(notes[n]);
                    r.trigger_block(1);
                }
                else
                    r.render(1);
                r.render(99);
            }
            return signal_measure::windowed_amplitude(r.render(100), 0, f) / before;
        };
        auto alone = make(3);
        const double ringing = decay(*alone, false);
        auto three = make(3), one = make(1);
        const double d3 = decay(*three, true), d1 = decay(*one, true);
        EXPECT_GT(d3, 0.3 * ringing) << int(kind);  // the first note rings on
        EXPECT_LT(d1, 0.01 * ringing) << int(kind); // re-tuned: its old pitch is gone
    }
}

TEST(OscResonators, ChangingTheVoiceCountSilencesAtOnce)
{
    auto r = modal_resonator(60, 64, 0);
    r->render(50);
    r->params[8] = 2;
    const std::vector<float> y = r->render(5);
    EXPECT_LT(peak(y), 1e-6);
    auto s = string_resonator(60, 0, 127, 127);
    s->render(50);
    s->params[8] = 3;
    EXPECT_LT(peak(s->render(5)), 1e-6);
}

TEST(OscModalResonator, QualityChoosesTheModeCount)
{
    // Harmonic partials (structure 32), struck in the middle (position 64):
    // odd harmonics only, measured in the first 100 ms of each of eight
    // strikes while the high modes still ring. At note 36 (65.4 Hz) the
    // highest quality (24 modes) reaches the 19th harmonic, the lowest
    // (4 modes) stops at the 3rd, and bytes of 5 and more run the 8-mode
    // bank, up to the 7th. Each check compares banks that differ by a
    // mode the other lacks, with tenfold margins.
    synth_random_seed(7);
    const double f = note_hz(36);
    const auto spectrum_of = [f](uint8_t quality) {
        auto r = modal_resonator(36, 32, 40, 1, quality, 1, 127);
        std::vector<double> a(20, 0.0);
        for (int strike = 0; strike < 8; ++strike)
        {
            if (strike > 0)
                r->trigger_block(1);
            const std::vector<float> y = r->render(100);
            for (int h = 1; h < 20; h += 2)
                a[size_t(h)] += signal_measure::amplitude(y, 240, h * f);
        }
        return a;
    };
    const std::vector<double> highest = spectrum_of(4), lowest = spectrum_of(0), bytes9 = spectrum_of(9);
    EXPECT_GT(highest[19] / highest[3], 10.0 * lowest[19] / lowest[3]);
    EXPECT_GT(lowest[3], 0.001);
    EXPECT_LT(bytes9[11] / bytes9[7], 0.5 * highest[11] / highest[7]);
    EXPECT_GT(bytes9[7] / bytes9[3], 10.0 * lowest[7] / lowest[3]);
}

// A player hears the same key at the same velocity at the same level every
// time. The strike was a burst of random noise one period long, which gave
// each harmonic a random level: the fundamental's came out over a 15 dB
// spread from strike to strike. Each strike here starts from another state of
// the random sequence; soft and hard, across the keyboard.
TEST(OscResonators, TheSameStrikeSoundsAtTheSameLevel)
{
    for (uint8_t kind : {synth_osc_kind_string_resonator, synth_osc_kind_modal_resonator})
        for (int note = 36; note <= 96; note += 3)
            for (float level : {0.25f, 1.0f})
            {
                double lowest = 1e9, highest = -1e9;
                for (uint64_t seed : {3u, 17u, 91u, 1234u, 77777u})
                {
                    synth_random_seed(seed);
                    auto r = kind == synth_osc_kind_string_resonator ? string_resonator(float(note), 20, 90, 90)
                                                                     : modal_resonator(float(note), 40, 60);
                    r->level = level;
                    const double l = signal_measure::db(signal_measure::rms(r->render(200)));
                    lowest = std::fmin(lowest, l);
                    highest = std::fmax(highest, l);
                }
                EXPECT_LT(highest - lowest, 0.5) << int(kind) << " note " << note << " level " << level;
            }
}

TEST(OscResonators, LimiterKeepsTheOutputWithinOne)
{
    for (uint8_t kind : {synth_osc_kind_string_resonator, synth_osc_kind_modal_resonator})
        for (int note : {24, 60, 110})
        {
            auto r = kind == synth_osc_kind_string_resonator ? string_resonator(float(note), 127, 127, 127, 3)
                                                             : modal_resonator(float(note), 127, 0, 3, 4);
            std::vector<float> y;
            for (int b = 0; b < 400; ++b)
            {
                const std::vector<float> x = r->trigger_block(1);
                y.insert(y.end(), x.begin(), x.end());
            }
            ASSERT_TRUE(all_finite(y));
            EXPECT_LE(peak(y), 1.0) << int(kind) << " " << note;
        }
}

TEST(OscResonators, FiniteUnderExtremeBytes)
{
    const uint8_t values[] = {0, 64, 127, 128, 159};
    for (uint8_t kind : {synth_osc_kind_string_resonator, synth_osc_kind_modal_resonator})
        for (uint8_t a : values)
            for (uint8_t b : values)
            {
                auto r = std::make_unique<OscRig>(kind, 60.0f,
                                                  std::vector<uint8_t>{a, a, b, a, b, a, b, a, b, a});
                r->slots.value[0] = 1e9f;
                r->slots.value[31] = -1e9f;
                std::vector<float> y = r->render(200);
                r->set_note(200.0f);
                const std::vector<float> z = r->trigger_block(1);
                y.insert(y.end(), z.begin(), z.end());
                ASSERT_TRUE(all_finite(y)) << int(kind) << " " << int(a) << " " << int(b);
                EXPECT_LE(peak(y), 1.0);
            }
}

TEST(OscResonators, ProcessAllocatesNothing)
{
    auto s = string_resonator(60, 0, 127, 64, 3);
    auto m = modal_resonator(60, 64, 64, 3);
    alloc_counter::Scope scope;
    for (OscRig* r : {s.get(), m.get()})
    {
        r->osc = synth_dsp_osc_create(r->params[0], r->slot, r->work);
        for (int b = 0; b < 20; ++b)
            r->block();
    }
    EXPECT_EQ(scope.count(), 0u);
}
