// The factory designs as a player meets them: each one rendered with a short
// phrase and with a sixteen-note chord at the default master volume, judged
// by its levels, its DC, its loudness beside the others and its silence after
// the last note; and the bank as a whole, which shows every module kind.
#include "patch_render.h"

#include "patch/bank.h"
#include "patch/catalogue.h"
#include "patch/load.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace patch_render;

constexpr size_t design_count = 71;

// Under the sanitizers the renders run several times slower; every tenth
// design still goes through them there, the levels are judged in the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t rendered_step = 10;
#else
constexpr size_t rendered_step = 1;
#endif

// Designs meant to sound on after their notes end: the latched arpeggio
// keeps playing until the latch is cleared.
const std::set<std::string> drones = {"Latch Loop"};

// After the chord's release every other design is silent (below -80 dBFS)
// within this time, long reverbs and ringing bodies included.
constexpr int release_limit_ms = 7000;

// Level windows. The sixteen-note chord at velocity 100 stays below full
// scale; a single note at full velocity peaks at about -12 dBFS, lower where
// sixteen voices of a dense or bright sound add up to more than 12 dB over
// one (up to 18 dB for unison and struck sounds); its loudest 300 ms lie
// within a window shared by every design; no note of the phrase comes near
// full scale.
constexpr double note_peak_min_db = -18.0, note_peak_max_db = -6.0;
constexpr double phrase_peak_max_db = -3.0;
constexpr double chord_peak_max_db = 0.0;
constexpr double loudness_min_db = -31.0, loudness_max_db = -16.0;
constexpr double dc_max_db = -40.0;

const metapatch_t* factory_bank()
{
    static std::unique_ptr<metapatch_t[]> bank = [] {
        std::unique_ptr<metapatch_t[]> b(new metapatch_t[metapatch_bank_size]);
        metapatch_bank_load_factory(b.get());
        return b;
    }();
    return bank.get();
}

const uint8_t* slot(const metapatch_t& p, uint8_t section, uint8_t index)
{
    return metapatch_slot_bytes(p.body, section, index);
}

class FactoryDesign : public ::testing::TestWithParam<size_t>
{
};

TEST_P(FactoryDesign, PlaysAPhraseAndAChordWithinItsLevels)
{
    const metapatch_t& p = factory_bank()[GetParam()];
    SCOPED_TRACE(p.name);
    EXPECT_LT(metapatch_estimate_load(&p), 100.0f);

    const std::vector<note> one = single_note();
    const stereo n = render(p, one, last_release(one) + 500);
    ASSERT_TRUE(finite(n));
    const double note_peak = db(peak(n));
    EXPECT_GE(note_peak, note_peak_min_db);
    EXPECT_LE(note_peak, note_peak_max_db);
    const double loud = loudness_db(n);
    EXPECT_GE(loud, loudness_min_db);
    EXPECT_LE(loud, loudness_max_db);

    const std::vector<note> line = phrase();
    const stereo s = render(p, line, last_release(line) + 600);
    ASSERT_TRUE(finite(s));
    EXPECT_GT(db(peak(s)), -40.0);
    EXPECT_LE(db(peak(s)), phrase_peak_max_db);
    EXPECT_LT(db(dc(s, 0, s.frames())), dc_max_db);

    const std::vector<note> held = chord();
    const uint32_t release = last_release(held);
    const stereo c = render(p, held, release + release_limit_ms + 1000);
    ASSERT_TRUE(finite(c));
    EXPECT_LT(db(peak(c)), chord_peak_max_db);
    EXPECT_GT(db(peak(c)), -40.0);
    EXPECT_LT(db(dc(c, sample_at(200), sample_at(release))), dc_max_db);
    if (drones.count(p.name) == 0)
    {
        const int silent = silent_after(c, release, 1e-4);
        EXPECT_GE(silent, 0) << "still sounding at the end of the render";
        EXPECT_LE(silent, release_limit_ms);
    }
}

// Whatever a design leaves after its notes (a DC from its effects, a
// reverb's last whisper), its voices go idle within the release limit: at
// full master volume, where the most is heard, after a short chord.
TEST_P(FactoryDesign, VoicesGoIdleAfterTheLastNote)
{
    const metapatch_t& p = factory_bank()[GetParam()];
    SCOPED_TRACE(p.name);
    if (drones.count(p.name) != 0)
        return;
    std::vector<note> held = chord();
    for (note& n : held)
        n.length = 500 - n.time;
    const uint32_t release = last_release(held);
    activity_probe probe {release + release_limit_ms};
    render(p, held, probe.at_ms + 1, 1.0f, &probe);
    EXPECT_EQ(probe.active, 0) << "voices still active " << release_limit_ms << " ms after the last note-off";
}

INSTANTIATE_TEST_SUITE_P(Bank, FactoryDesign, ::testing::Range<size_t>(0, design_count, rendered_step),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return "slot" + std::to_string(info.param);
                         });

TEST(FactoryDesigns, TogetherUseEveryKindOfEveryFamily)
{
    std::set<int> osc, fx, mod;
    for (size_t i = 0; i < design_count; ++i)
    {
        const metapatch_t& p = factory_bank()[i];
        for (uint8_t s = 0; s < 3; ++s)
            osc.insert(slot(p, metapatch_section_osc, s)[0]);
        for (uint8_t s = 0; s < 5; ++s)
            fx.insert(slot(p, metapatch_section_fx, s)[0]);
        for (uint8_t s = 0; s < 16; ++s)
            mod.insert(slot(p, metapatch_section_mod, s)[0]);
    }
    auto expect_all = [](const std::set<int>& used, uint8_t section) {
        const metapatch_section_t& sec = metapatch_sections[section];
        for (int k = 1; k < sec.kind_count; ++k)
            EXPECT_TRUE(used.count(k) != 0) << sec.id << " kind " << sec.modules[k].id << " is in no design";
    };
    expect_all(osc, metapatch_section_osc);
    expect_all(fx, metapatch_section_fx);
    expect_all(mod, metapatch_section_mod);
}

// Noise that the mixer adds has no envelope of its own, and the random source
// is redrawn every block: a design reaches either only through a mapping
// shaped per note (the noise) or through a modulator that holds or smooths it.
TEST(FactoryDesigns, NoiseFollowsTheNoteAndRandomIsHeldPerNote)
{
    const uint8_t main_noise = 3, aux_noise = 3; // byte of the noise level in both mix blocks
    for (size_t i = 0; i < design_count; ++i)
    {
        const metapatch_t& p = factory_bank()[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(slot(p, metapatch_section_general, 2)[main_noise], 0);
        EXPECT_EQ(slot(p, metapatch_section_general, 3)[aux_noise], 0);
        for (uint8_t m = 0; m < 32; ++m)
        {
            const uint8_t* map = slot(p, metapatch_section_mappings, m);
            EXPECT_NE(map[metapatch_mapping_source], metapatch_source_random) << "mapping " << int(m);
            EXPECT_NE(map[metapatch_mapping_sidechain], metapatch_source_random) << "mapping " << int(m);
        }
    }
}

TEST(FactoryDesigns, NamesAreUniqueAndTheRestOfTheBankIsEmpty)
{
    std::set<std::string> names;
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        const std::string name = factory_bank()[i].name;
        if (i < design_count)
            EXPECT_TRUE(names.insert(name).second) << name;
        else
            EXPECT_EQ(name, "(empty)");
    }
}

} // namespace
