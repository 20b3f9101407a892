#include "alloc_counter.h"
#include "engine/fx/fx_kinds.h"
#include "engine/random.h"
#include "engine/tables.h"
#include "engine_harness.h"
#include "patch/catalogue.h"
#include "patch/edit.h"
#include "patch_fixtures.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

using test_patches::set;

// A patch that plays only the audio input: no oscillators, no modulators, no
// mappings, no reverb, Main fully left.
metapatch_t input_patch(uint8_t input_level)
{
    metapatch_t p {};
    metapatch_init_defaults(&p);
    set(&p, 0, metapatch_block_mix_main, 3, input_level); // audio input level
    set(&p, 0, metapatch_block_mix_main, 7, 1);           // left input
    set(&p, 0, metapatch_block_mix_main, 6, 0);           // pan fully left
    set(&p, 0, metapatch_block_mix_main, 5, 0);           // no reverb send
    set(&p, 0, metapatch_block_reverb, 0, 1);             // bypass
    return p;
}

// The amplitude of the last block, which holds one whole period of the input.
float steady(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (size_t i = x.size() - synth_block_size; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

} // namespace

TEST(VoiceRender, AudioInputGainsVolumeLawAndStartMute)
{
    // Engine volume 1 reaches the voice as a render gain of 1.25.
    struct Case { uint8_t level; uint8_t volume_byte; float expected; };
    const Case cases[] = {
        {127, 127, 0.5f},                           // unity (the gain clamps at 1)
        {64, 127, 0.5f * 0.25f},                    // level squared: u(64)^2 = 0.25
        {127, 64, 0.5f * std::pow(0.5f * 1.25f, 4.0f)}, // (u * volume)^4
    };
    for (const Case& c : cases)
    {
        EngineHarness h;
        h.patch = input_patch(c.level);
        set(&h.patch, metapatch_section_general, 0, metapatch_general_volume, c.volume_byte);
        // A 1 kHz sine of amplitude 0.5: one period a block. (The voice
        // passes no DC, so a constant input would not do.)
        std::vector<float> input(synth_block_size);
        for (int i = 0; i < synth_block_size; ++i)
            input[size_t(i)] = 0.5f * float(std::sin(2.0 * M_PI * i / synth_block_size));
        h.input_left = h.input_right = input.data();
        h.send({0x90, 60, 100});
        const auto [l, r] = h.render(3000);
        for (size_t i = 0; i < 16 * size_t(synth_block_size); ++i)
            ASSERT_EQ(l[i], 0.0f) << i; // a fresh voice's first 16 blocks are muted
        EXPECT_NEAR(steady(l), c.expected, 1e-4) << int(c.level) << " " << int(c.volume_byte);
        EXPECT_NEAR(steady(r), 0.0f, 1e-6);
    }
}

TEST(VoiceRender, BodyIsUntouchedAndMappingsAddUp)
{
    EngineHarness h;
    metapatch_t& p = h.patch;
    // Two +0.25 mappings from the constant source onto the general fine tuning.
    for (uint8_t m : {3, 4})
    {
        uint8_t* map = metapatch_slot_bytes(p.body, metapatch_section_mappings, m);
        map[0] = metapatch_source_constant;
        map[1] = 0;
        map[2] = 3; // position 3 of the Patch list: fine
        map[3] = 80; // bipolar +0.25
    }
    const metapatch_t before = p;
    h.send({0x90, 69, 100});
    float l[synth_block_size], r[synth_block_size];
    for (int i = 0; i < 4; ++i)
    {
        h.render_block(l, r);
        ASSERT_EQ(std::memcmp(h.engine->playing_body, before.body, metapatch_body_size), 0);
    }
    const synth_voice_feedback_t& head = h.engine->voices[0].head;
    bool found = false;
    for (int j = 0; j < synth_value_slot_count; ++j)
        if (head.modulated_offset[j] == metapatch_general_fine)
        {
            EXPECT_EQ(head.modulated_value[j], 127);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_NEAR(h.engine->mapping_feedback[3], 0.25f, 1e-6);
    // Source "Pitch" of key 69 (plus one semitone of fine modulation).
    EXPECT_NEAR(head.sources[6], 70.0f / 127.0f, 1e-4);
}

TEST(VoiceRender, GlideTakesItsBlocks)
{
    EngineHarness h(synth_poly_mode_mono);
    set(&h.patch, 0, 0, metapatch_general_glide_time, 32); // 12850 / 127 = 101.18 blocks
    set(&h.patch, 0, 0, metapatch_general_glide_type, 1);  // constant time
    h.send({0x90, 60, 100});
    h.render(20);
    h.send({0x90, 72, 100}); // legato: a held key glides
    float l[synth_block_size], r[synth_block_size];
    const float* ps = h.engine->voices[0].render.pitch_sources;
    int blocks = 0;
    while (ps[1] < 72.0f - 1e-3f && blocks < 1000)
    {
        h.render_block(l, r);
        ++blocks;
    }
    EXPECT_NEAR(blocks, 102, 2);
}

TEST(VoiceRender, ArpeggiatorStepsEveryQuarterNote)
{
    EngineHarness h;
    set(&h.patch, 0, metapatch_block_arp, 7, 1); // enabled
    set(&h.patch, 0, metapatch_block_arp, 1, 6); // 1/4
    h.send({0x90, 60, 100, 0x90, 64, 100});
    std::vector<uint32_t> steps;
    float l[synth_block_size], r[synth_block_size];
    uint32_t last = 0xFFFFFFFF;
    // From the engine's first block: with no timing clock ever received the
    // internal clock runs at once, so a note played straight after loading
    // arpeggiates as it does a minute later.
    for (int i = 0; i < 2100; ++i)
    {
        h.render_block(l, r);
        const uint32_t t = h.engine->voices[0].head.trigger_times[24];
        if (t != last && h.engine->voices[0].render.trigger_flags[24])
            steps.push_back(t);
        last = t;
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_LT(steps[0], 20u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_NEAR(double(steps[i] - steps[i - 1]), 500.0, 1.0);
}

TEST(VoiceRender, RandomPatchesStayFiniteWithoutAllocating)
{
    std::mt19937 rng(1234);
    EngineHarness h;
    std::vector<float> input(synth_block_size);
    for (float& x : input)
        x = float(rng() % 2001) / 1000.0f - 1.0f;
    h.input_left = h.input_right = input.data();
    for (int round = 0; round < 30; ++round)
    {
        // Any byte a stored form can leave, including 128 for an unknown code.
        for (size_t i = 0; i < metapatch_body_size; ++i)
        {
            const uint32_t r = rng() % 10;
            h.patch.body[i] = r == 0 ? 0 : r == 1 ? 127 : r == 2 ? 128 : uint8_t(rng() % 128);
        }
        const std::vector<uint8_t> notes = {0x90, uint8_t(rng() % 128), 127, 0x90, uint8_t(rng() % 128), 1, 0xE0, 0x7F, 0x7F};
        const std::vector<uint8_t> off = {0xB0, 123, 0};
        alloc_counter::Scope scope;
        h.send(notes);
        float l[synth_block_size], r[synth_block_size];
        for (int i = 0; i < 200; ++i)
        {
            h.render_block(l, r);
            for (int s = 0; s < synth_block_size; ++s)
                ASSERT_TRUE(std::isfinite(l[s]) && std::isfinite(r[s])) << "round " << round;
        }
        h.send(off);
        EXPECT_EQ(scope.count(), 0u);
    }
}


TEST(VoiceRender, BasicWaveformsPlayInTuneThroughTheVoice)
{
    for (uint8_t kind : {27, 28, 29, 30, 31})
        for (uint8_t key : {33, 69, 96})
        {
            EngineHarness h;
            set(&h.patch, metapatch_section_osc, 0, 0, kind);
            set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1); // dry
            h.send({0x90, key, 127});
            const auto [l, r] = h.render(1000);
            const double expected = 440.0 * std::pow(2.0, (key - 69) / 12.0);
            const double cents = 1200.0 * std::log2(signal_measure::frequency(l, 300 * 48) / expected);
            EXPECT_LT(std::fabs(cents), 1.0) << int(kind) << " key " << int(key);
            if (kind == 27)
            {
                // Full velocity, expression at 1, centre pan: a sine of amplitude 1/2 on each side.
                double sum = 0.0;
                for (size_t i = 500 * 48; i < l.size(); ++i)
                    sum += double(l[i]) * l[i];
                EXPECT_NEAR(std::sqrt(sum / double(l.size() - 500 * 48)), 0.5 / std::sqrt(2.0), 0.005);
            }
        }
}

TEST(VoiceRender, SilentPatchesAndMonitorTaps)
{
    // No oscillators, the reverb bypassed: exact zeros.
    EngineHarness h;
    set(&h.patch, metapatch_section_osc, 0, 0, 0);
    set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1);
    h.send({0x90, 60, 100});
    auto [l, r] = h.render(300);
    for (float x : l)
        ASSERT_EQ(x, 0.0f);

    // A sine monitored at an empty effect slot, or at the bypassed reverb, is silent.
    for (uint32_t point : {uint32_t(synth_monitor_fx1), uint32_t(synth_monitor_reverb)})
    {
        EngineHarness m;
        set(&m.patch, metapatch_section_general, metapatch_block_reverb, 0, 1);
        m.engine->monitor_point = point;
        m.send({0x90, 60, 100});
        auto [ml, mr] = m.render(300);
        for (float x : ml)
            ASSERT_EQ(x, 0.0f) << point;
    }
}

TEST(VoiceRender, EqualRangeBoundsActAsAThreshold)
{
    // 100: the source exactly at the bound passes it.
    for (uint8_t bound : {50, 100, 101, 127})
    {
        EngineHarness h;
        uint8_t* map = metapatch_slot_bytes(h.patch.body, metapatch_section_mappings, 5);
        map[0] = metapatch_source_ctrl1;
        map[1] = 0;
        map[2] = 3;   // general fine
        map[3] = 127; // full amount
        map[4] = map[5] = bound;
        h.send({0x90, 69, 100, 0xB0, 1, 100});
        h.render(5);
        const float* feedback = h.engine->mapping_feedback;
        EXPECT_TRUE(std::isfinite(feedback[5]));
        EXPECT_EQ(feedback[5], 100 >= bound ? 1.0f : 0.0f) << int(bound);
    }
}

TEST(VoiceRender, NoNoteWaitsForTheSilentStartBlocks)
{
    // A prepared engine has spent every voice's silent start blocks, so a
    // chord's notes all sound in the block after their note-ons.
    EngineHarness h;
    set(&h.patch, metapatch_section_osc, 0, 0, 27); // sine
    set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1);
    synth_engine_prepare(h.engine.get(), h.patch.body);
    auto expect_chord_sounds_at_once = [&h](const char* what) {
        for (uint8_t k : {48, 52, 55, 59})
            h.send({0x90, k, 100});
        h.render(2);
        int sounding = 0;
        for (int s = 0; s < synth_voice_count; ++s)
            if (h.note(s).key_count > 0)
            {
                ++sounding;
                EXPECT_TRUE(h.engine->voice_audible[s]) << what << " slot " << s;
            }
        EXPECT_EQ(sounding, 4) << what;
    };
    expect_chord_sounds_at_once("after prepare");

    // A program change rebuilds the voices while playing: they spend their
    // start blocks in the blocks after the rebuild, not when a note comes.
    h.send({0xB0, 123, 0});
    h.render(1000);
    h.engine->patch_reset = 1;
    h.render(20);
    ASSERT_EQ(h.engine->patch_reset, 0);
    expect_chord_sounds_at_once("after a rebuild");
}

TEST(VoiceRender, EachMappingOntoAParameterIsClampedInTurn)
{
    // Mappings run from the last to the first: mapping 6 saturates "Pitch
    // (fine)" at 127, then mapping 5 pulls it down by half the range. Were
    // the clamp applied only once at the end, the sum would stay at 127.
    EngineHarness h;
    const int fine_offset = int(metapatch_slot_bytes(h.patch.body, metapatch_section_general, 0) - h.patch.body) + 3;
    for (int k : {5, 6})
    {
        uint8_t* map = metapatch_slot_bytes(h.patch.body, metapatch_section_mappings, uint8_t(k));
        map[metapatch_mapping_source] = metapatch_source_ctrl1;
        map[metapatch_mapping_destination_module] = 0;
        map[metapatch_mapping_destination_param] = 3;
        map[metapatch_mapping_amount] = k == 6 ? 127 : 32; // +1, then -0.5
        map[metapatch_mapping_min] = 0;
        map[metapatch_mapping_max] = 127;
    }
    h.send({0x90, 69, 100, 0xB0, 1, 127});
    h.render(5);
    const synth_voice_feedback_t& head = h.engine->voices[0].head;
    int found = 0;
    for (int j = 0; j < synth_value_slot_count; ++j)
        if (head.modulated_offset[j] == fine_offset)
        {
            ++found;
            EXPECT_EQ(head.modulated_value[j], 63); // 127 - 63.5
        }
    EXPECT_EQ(found, 1);
}

TEST(VoiceRender, ArpeggiatorRepeatsTransposeAndSwingAlternates)
{
    // Up over 60 and 64, three repeats an octave apart, swing +0.5:
    // steps of 1.5 and 0.5 quarter notes by turns, the pattern played at +0,
    // +12, +24 semitones and then again from the start.
    EngineHarness h(synth_poly_mode_mono); // both keys in one voice
    set(&h.patch, 0, metapatch_block_arp, 7, 1);  // enabled
    set(&h.patch, 0, metapatch_block_arp, 1, 6);  // 1/4
    set(&h.patch, 0, metapatch_block_arp, 0, 0);  // up
    set(&h.patch, 0, metapatch_block_arp, 4, 3);  // three repeats
    set(&h.patch, 0, metapatch_block_arp, 5, 76); // +12 semitones each
    set(&h.patch, 0, metapatch_block_arp, 3, 96); // swing +0.5
    h.send({0x90, 60, 100, 0x90, 64, 100});
    std::vector<uint32_t> times;
    std::vector<int> notes;
    float l[synth_block_size], r[synth_block_size];
    uint32_t last = 0xFFFFFFFF;
    for (int i = 0; i < 8200; ++i)
    {
        h.render_block(l, r);
        const synth_voice_t& v = h.engine->voices[0];
        const uint32_t t = v.head.trigger_times[24];
        if (t != last && v.render.trigger_flags[24])
        {
            times.push_back(t);
            notes.push_back(v.render.arp_note);
        }
        last = t;
    }
    const std::vector<int> pattern = {60, 64, 72, 76, 84, 88};
    ASSERT_GE(notes.size(), 14u);
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i], pattern[i % pattern.size()]) << "step " << i;
    // From the first step on: a long step after each even step, a short one
    // after each odd step.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(double(times[i] - times[i - 1]), (i - 1) % 2 == 0 ? 750.0 : 250.0, 1.0) << "step " << i;
}

TEST(VoiceRender, MappingsFollowEditsBetweenBlocks)
{
    // The mapping stage keeps its lookups and results from block to block.
    // After every edit below, a playing voice must settle to the same
    // modulation as a fresh engine that had the edited patch and the same
    // MIDI from the start.
    EngineHarness h;
    metapatch_t& p = h.patch;
    set(&p, metapatch_section_osc, 0, 0, 27); // sine
    constexpr uint8_t osc1_id = 8, general_id = 0, mapping_id = 32;
    for (uint8_t k = 0; k < 8; ++k)
    {
        uint8_t* m = metapatch_slot_bytes(p.body, metapatch_section_mappings, k);
        std::memset(m, 0, metapatch_mapping_size);
        m[metapatch_mapping_max] = m[metapatch_mapping_scale] = 127;
        m[metapatch_mapping_curve] = 64; // linear
    }
    uint8_t* a = metapatch_slot_bytes(p.body, metapatch_section_mappings, 2);
    a[metapatch_mapping_source] = metapatch_source_ctrl1;
    a[metapatch_mapping_destination_module] = osc1_id;
    a[metapatch_mapping_destination_param] = 0;
    a[metapatch_mapping_amount] = 127;
    uint8_t* c = metapatch_slot_bytes(p.body, metapatch_section_mappings, 7);
    c[metapatch_mapping_source] = metapatch_source_ctrl2;
    c[metapatch_mapping_destination_module] = general_id;
    c[metapatch_mapping_destination_param] = 3; // fine
    c[metapatch_mapping_amount] = 96;
    const metapatch_module_t* mapping_kind = metapatch_module_of_slot(p.body, metapatch_section_mappings, 2);
    const int amount_position = metapatch_modulatable_position(mapping_kind, metapatch_mapping_amount);
    ASSERT_GE(amount_position, 0);

    std::vector<std::vector<uint8_t>> midi = {{0x90, 69, 100}, {0xB0, 1, 64}, {0xB0, 2, 30}};
    struct Step
    {
        const char* what;
        std::function<void()> edit;
    };
    const Step steps[] = {
        {"controller moves", [&] { midi.push_back({0xB0, 1, 100}); }},
        {"amount", [&] { a[metapatch_mapping_amount] = 32; }},
        {"source", [&] { a[metapatch_mapping_source] = metapatch_source_constant; }},
        {"destination emptied", [&] { metapatch_slot_bytes(p.body, metapatch_section_osc, 0)[metapatch_kind_byte] = 0; }},
        {"destination back", [&] { set(&p, metapatch_section_osc, 0, 0, 27); }},
        {"mapping onto a mapping", [&] {
             c[metapatch_mapping_destination_module] = uint8_t(mapping_id + 2);
             c[metapatch_mapping_destination_param] = uint8_t(amount_position);
         }},
        {"its controller moves", [&] { midi.push_back({0xB0, 2, 90}); }},
        {"range", [&] { c[metapatch_mapping_min] = 100; }},
        {"mapping removed", [&] { c[metapatch_mapping_source] = metapatch_source_none; }},
    };
    for (const auto& m : midi)
        h.send(m);
    h.render(5);
    for (const Step& step : steps)
    {
        const size_t sent = midi.size();
        step.edit();
        for (size_t i = sent; i < midi.size(); ++i)
            h.send(midi[i]);
        h.render(100);

        EngineHarness fresh;
        fresh.patch = p;
        for (const auto& m : midi)
            fresh.send(m);
        fresh.render(100);
        const synth_voice_feedback_t &got = h.engine->voices[0].head, &want = fresh.engine->voices[0].head;
        for (int j = 0; j < synth_value_slot_count; ++j)
        {
            ASSERT_EQ(got.modulated_offset[j], want.modulated_offset[j]) << step.what << " slot " << j;
            if (want.modulated_offset[j] >= 0)
            {
                EXPECT_EQ(got.modulated_value[j], want.modulated_value[j]) << step.what << " slot " << j;
            }
            EXPECT_EQ(h.engine->mapping_feedback[j], fresh.engine->mapping_feedback[j]) << step.what << " mapping " << j;
        }
    }
}

TEST(VoiceRender, MacroSourcesFollowTheirBytesAndTheMorph)
{
    // Macro k reads byte k of the macro block (k 12..14 skip the morph byte
    // 11) and of the alternate block, morphed by the morph byte; 127 reads 1.
    // The steps edit a playing voice's patch in turn.
    EngineHarness h;
    uint8_t* macros = metapatch_slot_bytes(h.patch.body, metapatch_section_general, metapatch_block_macros);
    uint8_t* alternate = metapatch_slot_bytes(h.patch.body, metapatch_section_general, metapatch_block_macros2);
    constexpr int macro1_source = 28, morph_byte = 11;
    struct Step
    {
        int byte;            // into the macro block, or -1
        uint8_t value;
        int alternate_byte;  // into the alternate block, or -1
        uint8_t alternate_value;
        uint8_t morph;
        int macro;           // 1..14
        float expected;
    };
    const Step steps[] = {
        {0, 64, 0, 127, 0, 1, 0.5f},
        {-1, 0, -1, 0, 127, 1, 1.0f},
        {0, 32, -1, 0, 64, 1, 0.25f + 0.75f * 0.5f},
        {12, 127, 11, 0, 64, 12, 0.5f},
        {-1, 0, 11, 64, 64, 12, 0.75f},
        {-1, 0, -1, 0, 0, 12, 1.0f},
    };
    h.send({0x90, 60, 100});
    h.render(2);
    for (const Step& s : steps)
    {
        if (s.byte >= 0)
            macros[s.byte] = s.value;
        if (s.alternate_byte >= 0)
            alternate[s.alternate_byte] = s.alternate_value;
        macros[morph_byte] = s.morph;
        h.render(2);
        EXPECT_FLOAT_EQ(h.engine->voices[0].head.sources[macro1_source + s.macro - 1], s.expected)
            << "macro " << s.macro << " morph " << int(s.morph);
    }
}

TEST(VoiceRender, ClockDivisionsFireOncePerPeriod)
{
    // The clock moves one tick every 24 or so blocks at 120 BPM; each
    // division fires once each time the ticks since the reference pass
    // another multiple of its period, and never in the blocks between.
    EngineHarness h;
    h.send({0x90, 60, 100});
    constexpr int first_division_flag = 6;
    int fired[synth_clock_division_count] = {};
    float l[synth_block_size], r[synth_block_size];
    for (int block = 0; block < 8000; ++block)
    {
        h.render_block(l, r);
        for (int d = 0; d < synth_clock_division_count; ++d)
            fired[d] += h.engine->voices[0].render.trigger_flags[first_division_flag + d];
    }
    const uint32_t ticks = h.engine->voices[0].render.tick;
    ASSERT_GT(ticks, 288u); // every division but the longest fires
    for (int d = 0; d < synth_clock_division_count; ++d)
        EXPECT_EQ(uint32_t(fired[d]), ticks / sync_division_ticks[d]) << "division " << d;
}

// Re-creating sixteen voices' modules clears megabytes of work memory, too
// much for one block of a small host buffer, so a patch change rebuilds over
// several blocks after the fade. Meanwhile nothing renders; afterwards every
// voice holds the new patch's modules and the held keys play it.
TEST(VoiceRender, AHeavyPatchChangeRebuildsOverSeveralSilentBlocks)
{
    EngineHarness h;
    set(&h.patch, metapatch_section_osc, 0, 0, 27); // sine
    h.render(5);
    for (uint8_t k : {48, 52, 55, 59})
        h.send({0x90, k, 100});
    h.render(100);

    metapatch_t heavy = h.patch;
    for (uint8_t q = 0; q < synth_fx_slots; ++q)
        set(&heavy, metapatch_section_fx, q, 0, synth_fx_kind_pingpong_delay);
    const metapatch_t lighter = [&] {
        metapatch_t p = heavy;
        set(&p, metapatch_section_fx, 4, 0, synth_fx_kind_delay);
        return p;
    }();
    h.patch = heavy;
    h.engine->patch_reset = 1;
    int rebuilding = 0;
    bool restarted = false;
    for (int block = 0; block < 200 && (h.engine->patch_reset || h.engine->rebuilding || rebuilding == 0); ++block)
    {
        float l[synth_block_size], r[synth_block_size];
        const bool silent_block = h.engine->rebuilding != 0;
        h.render_block(l, r);
        if (!silent_block)
            continue;
        ++rebuilding;
        for (int i = 0; i < synth_block_size; ++i)
            ASSERT_TRUE(l[i] == 0.0f && r[i] == 0.0f) << "block " << block;
        if (!restarted && h.engine->rebuilding && h.engine->rebuild_voice > 4)
        {
            // Another change while it runs: the rebuild starts over from it.
            h.patch = lighter;
            h.engine->patch_reset = 1;
            restarted = true;
        }
    }
    EXPECT_TRUE(restarted);
    EXPECT_GE(rebuilding, 4); // spread, not done in one block
    ASSERT_FALSE(h.engine->rebuilding);
    for (uint64_t j = 0; j < h.engine->slot_count; ++j)
        for (uint8_t q = 0; q < synth_fx_slots; ++q)
            EXPECT_EQ(h.engine->voices[j].fx_kind[q], metapatch_slot_bytes(lighter.body, metapatch_section_fx, q)[0])
                << "voice " << j << " slot " << q;

    h.render(100);
    int sounding = 0;
    for (int s = 0; s < synth_voice_count; ++s)
        sounding += h.note(s).key_count > 0 && h.engine->voice_audible[s] ? 1 : 0;
    EXPECT_EQ(sounding, 4);
}

// A rebuild light enough for one block (four voices of one oscillator) is
// done in the block after the fade ends, or at once when nothing sounds.
TEST(VoiceRender, ALightPatchChangeRebuildsInOneBlock)
{
    EngineHarness h(synth_poly_mode_poly, 4);
    set(&h.patch, metapatch_section_osc, 0, 0, 27); // sine
    h.send({0x90, 60, 100});
    h.render(100);
    h.engine->patch_reset = 1;
    for (int block = 0; block < 200 && h.engine->patch_reset; ++block)
        h.render(1);
    EXPECT_TRUE(h.engine->rebuilding);
    h.render(1);
    EXPECT_FALSE(h.engine->rebuilding);

    h.send({0x80, 60, 0});
    h.render(2000); // the voice goes idle
    ASSERT_FALSE(h.engine->voice_active[1]);
    h.engine->voice_active[0] = 0;
    h.engine->patch_reset = 1;
    h.render(1);
    EXPECT_FALSE(h.engine->patch_reset);
    EXPECT_FALSE(h.engine->rebuilding);
}

namespace {

// A one-oscillator patch of osc kind `kind_id` whose parameter `param_id` is
// `direct`, with macro 1 mapped onto it at full amount through a threshold at
// 32: a macro at 64 lifts the parameter to 127, a macro at 0 leaves it.
metapatch_t macro_patch(const char* kind_id, const char* param_id, uint8_t direct, uint8_t macro)
{
    metapatch_t p {};
    metapatch_init_defaults(&p);
    set(&p, metapatch_section_general, metapatch_block_reverb, 0, 1);
    uint8_t kind = 0;
    for (uint8_t k = 1; k < metapatch_sections[metapatch_section_osc].kind_count && kind == 0; ++k)
        if (const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_osc, k); m != nullptr && std::strcmp(m->id, kind_id) == 0)
            kind = k;
    EXPECT_NE(kind, 0) << kind_id;
    const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_osc, kind);
    uint8_t* osc = metapatch_slot_bytes(p.body, metapatch_section_osc, 0);
    osc[0] = kind;
    for (uint64_t i = 0; i < m->param_count; ++i)
        if (m->params[i].index > 0)
            osc[m->params[i].index] = uint8_t(m->params[i].default_value);
    uint8_t entry = 255, byte = 0;
    for (uint8_t e = 0; e < m->modulatable_count; ++e)
        for (uint64_t i = 0; i < m->param_count; ++i)
            if (m->params[i].index == m->modulatable[e] && std::strcmp(m->params[i].id, param_id) == 0)
                entry = e, byte = m->params[i].index;
    EXPECT_NE(entry, 255) << param_id;
    osc[byte] = direct;
    uint8_t osc1 = 0;
    while (!(metapatch_module_coords_of_id[osc1].section == metapatch_section_osc && metapatch_module_coords_of_id[osc1].slot == 0))
        ++osc1;
    uint8_t* map = metapatch_slot_bytes(p.body, metapatch_section_mappings, 0);
    const uint8_t mapping[] = {28, osc1, entry, 127, 32, 32, 64, 0, 127, 0, 64};
    std::memcpy(map, mapping, sizeof mapping);
    set(&p, metapatch_section_general, metapatch_block_macros, 0, macro);
    return p;
}

} // namespace

// The macros come from the patch alone: a voice's first block after a patch
// change, and a voice that sat idle while a macro was turned, play what the
// macros say, like the same patch with the parameter byte set directly. A
// plucked or struck model takes its parameters once, at the note-on, so a
// block late is the whole note wrong. The macro is set itself, or morphed
// halfway to the alternate matrix, where it is set.
TEST(VoiceRender, MacrosReachAVoiceBeforeItsFirstMappings)
{
    const std::pair<const char*, const char*> models[] = {{"vemla_pluk", "position"}, {"strike", "mallet"}};
    for (const auto& [kind, param] : models)
    for (const bool morphed : {false, true})
    {
        const metapatch_t start = macro_patch(kind, param, 20, 0);
        metapatch_t mapped = macro_patch(kind, param, 20, morphed ? 0 : 64);
        if (morphed)
        {
            set(&mapped, metapatch_section_general, metapatch_block_macros2, 0, 127);
            set(&mapped, metapatch_section_general, metapatch_block_macros, 11, 64); // the morph
        }
        const metapatch_t direct = macro_patch(kind, param, 127, 0);
        // turned: the macro is turned with no note sounding, then a chord;
        // changed: a chord is held through a change to the patch.
        for (const bool changed : {false, true})
        {
            auto play = [&](const metapatch_t& target) {
                synth_random_seed(1); // the same noise in both renders
                EngineHarness h;
                h.patch = changed ? input_patch(0) : start;
                h.render(40);
                if (changed)
                    for (uint8_t k : {48, 55, 60})
                        h.send({0x90, k, 110});
                h.render(20);
                h.patch = target;
                if (changed)
                    h.engine->patch_reset = 1;
                h.render(5);
                if (!changed)
                    for (uint8_t k : {48, 55, 60})
                        h.send({0x90, k, 110});
                return h.render(300).first;
            };
            const std::vector<float> a = play(mapped), b = play(direct);
            double difference = 0.0, energy = 0.0;
            for (size_t i = 0; i < a.size(); ++i)
            {
                difference += double(a[i] - b[i]) * double(a[i] - b[i]);
                energy += double(b[i]) * double(b[i]);
            }
            EXPECT_GT(energy, 1e-3) << kind << (changed ? " after a patch change" : " after the macro turned")
                                    << (morphed ? ", morphed" : "");
            EXPECT_LT(difference, 1e-8 * energy) << kind << (changed ? " after a patch change" : " after the macro turned")
                                                 << (morphed ? ", morphed" : "");
        }
    }
}
