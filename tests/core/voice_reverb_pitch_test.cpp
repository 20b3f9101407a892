// Notes that ring on through the voice reverb keep their pitch: the factory
// designs that pluck or strike a resonator, and the string resonator at its
// defaults (the voice reverb at its own), over the keys at soft and hard
// velocities, heard over 0.3-1.5 s, where a pluck's tail is mostly reverb.
#include "patch_fixtures.h"
#include "patch_render.h"
#include "signal_measure.h"

#include "engine/fx/fx_kinds.h"
#include "engine/osc/osc_kinds.h"
#include "patch/bank.h"
#include "patch/catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using test_patches::factory_bank;

bool uses_a_resonator(const metapatch_t& p)
{
    for (uint8_t s = 0; s < metapatch_section_slot_counts[metapatch_section_osc]; ++s)
    {
        const uint8_t k = metapatch_kind_number(p.body, metapatch_section_osc, s);
        if (k == synth_osc_kind_string_resonator || k == synth_osc_kind_modal_resonator)
            return true;
    }
    for (uint8_t s = 0; s < metapatch_section_slot_counts[metapatch_section_fx]; ++s)
    {
        const uint8_t k = metapatch_kind_number(p.body, metapatch_section_fx, s);
        if (k == synth_fx_kind_string_resonator || k == synth_fx_kind_modal_resonator)
            return true;
    }
    return false;
}

// Designs that use a resonator but whose note is not the key's one partial,
// with the reverb bypassed.
const std::set<std::string> not_on_the_key = {
    "Music Box",       // modes tuned off the key: 50-61 cents from it at every key
    "String Ensemble", // a detuned sawtooth and a chorus over the bow: +4.7 cents
};

// Cents from the key of the pitch heard over 0.3-1.5 s of the note.
double ring_cents(const metapatch_t& p, int key, int velocity)
{
    using namespace patch_render;
    const stereo s = render_as_played(p, {{0, uint32_t(key), uint32_t(velocity), 2000}}, 1500);
    std::vector<float> mid(s.frames());
    for (size_t i = 0; i < mid.size(); ++i)
        mid[i] = 0.5f * (s.left[i] + s.right[i]);
    const double hz = signal_measure::note_hz(key);
    return signal_measure::cents(signal_measure::heard_frequency(mid, sample_at(300), sample_at(1500), hz), hz);
}

// A tail that is all reverb rings on the loop's modes nearest its note,
// which lie 48000 / 15070 = 3.2 Hz apart: heard together they may sit up to
// half that from the note (at key 60 10.5 cents, at key 84 2.6).
double mode_limit_cents(int key)
{
    return 1200.0 * std::log2(1.0 + 0.5 * 48000.0 / 15070.0 / signal_measure::note_hz(key));
}

} // namespace

TEST(VoiceReverbPitch, ResonatorDesignsRingOnTheirKeys)
{
    int designs = 0;
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        const metapatch_t& p = factory_bank()[i];
        if (!uses_a_resonator(p) || not_on_the_key.count(p.name) != 0)
            continue;
        ++designs;
        for (int velocity : {40, 127})
        {
            double sum = 0.0;
            int count = 0;
            for (int key = 36; key <= 96; key += 3)
            {
                const double c = ring_cents(p, key, velocity);
                EXPECT_LE(std::fabs(c), std::max(3.0, mode_limit_cents(key)))
                    << p.name << " key " << key << " velocity " << velocity;
                sum += c;
                ++count;
            }
            // Over the keys the tails spread round their notes: a reverb
            // whose sway bent every tail the same way would show here.
            EXPECT_LE(std::fabs(sum / count), 1.0) << p.name << " velocity " << velocity;
        }
    }
    EXPECT_GE(designs, 5); // Harp Dust, Pizzicato, Marimba Wood, Kalimba Tine, Nylon Pick

    metapatch_t defaults = EngineHarness::empty_patch();
    test_patches::set(&defaults, metapatch_section_osc, 0, 0, synth_osc_kind_string_resonator);
    for (int velocity : {40, 127})
        for (int key = 36; key <= 96; key += 3)
            EXPECT_LE(std::fabs(ring_cents(defaults, key, velocity)), 3.0) << "key " << key << " velocity " << velocity;
}
