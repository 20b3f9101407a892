#include "alloc_counter.h"
#include "engine_harness.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

TEST(MidiInput, MessageLengths)
{
    struct Case { uint8_t status; uint64_t length; };
    const Case cases[] = {{0x80, 3}, {0x95, 3}, {0xA0, 3}, {0xBF, 3}, {0xE3, 3}, {0xF2, 3}, {0xC0, 2}, {0xD7, 2},
                          {0xF1, 2}, {0xF3, 2}, {0xF0, 0}, {0xF7, 0}, {0xF6, 1}, {0xF8, 1}, {0xFE, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(synth_midi_message_length(c.status), c.length) << std::hex << int(c.status);
}

TEST(MidiInput, FreshEngine)
{
    EngineHarness h;
    EXPECT_EQ(h.engine->displayed_voice, 0u);
    EXPECT_EQ(h.engine->monitor_point, uint32_t(synth_monitor_off));
    for (int s = 0; s < synth_voice_count; ++s)
    {
        EXPECT_EQ(h.slot_key(s), synth_no_key);
        EXPECT_EQ(h.note(s).key, 64);
    }
    EXPECT_EQ(h.engine->voices[0].head.gates[0], 0);
    EXPECT_EQ(h.engine->voices[0].head.gates[11], 0);
}

TEST(MidiInput, RunningStatusRealTimeAndDroppedBytes)
{
    EngineHarness h;
    h.send({0x40, 0x41});                         // data without status: dropped
    h.send({0x90, 0x3C, 0x40, 0xF8, 0x3E, 0x40}); // running status, a clock byte in between
    EXPECT_EQ(h.slot_key(0), 0x3C);
    EXPECT_EQ(h.slot_key(1), 0x3E);
    EXPECT_EQ(h.engine->clock_received, 1);
    // A SysEx of the maximum size and beyond never writes past the buffer.
    std::vector<uint8_t> sysex(20000, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    h.send(sysex);
    h.send({0x90, 0x40, 0x40});
    EXPECT_EQ(h.slot_key(2), 0x40);
}

TEST(MidiInput, PitchBend)
{
    struct Case { uint8_t lsb, msb; float bend; };
    const Case cases[] = {{0x00, 0x40, 0.0f}, {0x7F, 0x7F, 1.0f}, {0x00, 0x00, -1.0f}};
    for (const Case& c : cases)
    {
        EngineHarness h;
        h.send({0x90, 60, 100, 0xE0, c.lsb, c.msb});
        EXPECT_NEAR(h.engine->channels[0].bend, c.bend, 1e-6);
        EXPECT_NEAR(h.note(0).bend, c.bend, 1e-6);
    }
}

TEST(MidiInput, ChannelFilter)
{
    struct Case { uint8_t setting; synth_poly_mode_t mode; uint8_t channel; bool accepted; };
    const Case cases[] = {
        {15, synth_poly_mode_poly, 15, true}, {15, synth_poly_mode_poly, 0, false},
        {16, synth_poly_mode_poly, 9, true},  {3, synth_poly_mode_mpe, 7, true},
    };
    for (const Case& c : cases)
    {
        EngineHarness h(c.mode);
        h.mapping.channel = c.setting;
        h.send({uint8_t(0x90 | c.channel), 60, 100});
        EXPECT_EQ(h.slot_key(0) == 60, c.accepted) << int(c.setting) << "/" << int(c.channel);
    }
}

TEST(MidiInput, ControllersAndPressure)
{
    EngineHarness h;
    h.mapping.ctrlCC[0][0] = 11; // also an expression controller: expression wins
    h.send({0x90, 60, 100, 0xB0, 11, 127});
    EXPECT_FLOAT_EQ(h.note(0).expression, 1.0f);
    EXPECT_EQ(h.note(0).ctrl[0], 0.0f);
    EXPECT_EQ(h.note(0).expression_received, 1);

    h.send({0xB0, 75, 64});      // Control B
    EXPECT_NEAR(h.note(0).ctrl[1], 64 / 127.0f, 1e-6);
    h.send({0xB0, 7, 0});        // volume
    EXPECT_EQ(h.engine->volume, 0.0f);

    h.mapping.exprCC[2] = synth_cc_pressure; // channel pressure drives expression
    h.send({0x90, 62, 100, 0xD0, 32});
    EXPECT_NEAR(h.note(0).expression, 32 / 127.0f, 1e-6);
    EXPECT_NEAR(h.note(1).expression, 32 / 127.0f, 1e-6);
    h.send({0xA0, 62, 96});      // key pressure reaches the slot holding key 62 only
    EXPECT_NEAR(h.note(1).expression, 96 / 127.0f, 1e-6);
    EXPECT_NEAR(h.note(0).expression, 32 / 127.0f, 1e-6);
}

TEST(MidiInput, ProgramChangesAndModeReports)
{
    EngineHarness h;
    h.send({0xC3, 17});
    EXPECT_EQ(h.programs, (std::vector<uint64_t> {17}));
    h.send({0xB0, 126, 0, 0xB0, 127, 0});
    EXPECT_EQ(h.modes, (std::vector<synth_poly_mode_t> {synth_poly_mode_mono, synth_poly_mode_poly}));

    // The MPE Configuration Message (RPN 0/6) on channel 1.
    h.modes.clear();
    h.send({0xB0, 101, 0, 0xB0, 100, 6, 0xB0, 6, 15});
    h.send({0xB0, 6, 0});
    h.send({0xB1, 101, 0, 0xB1, 100, 6, 0xB1, 6, 15}); // channel 2: not a configuration
    EXPECT_EQ(h.modes, (std::vector<synth_poly_mode_t> {synth_poly_mode_mpe, synth_poly_mode_poly}));

    // In MPE mode: program changes only on channel 1, CC 126 on channel 5 still reports Mono.
    EngineHarness m(synth_poly_mode_mpe);
    m.send({0x94, 60, 100, 0xC4, 3, 0xB4, 123, 0});
    EXPECT_TRUE(m.programs.empty());
    EXPECT_EQ(m.note(0).key_count, 1); // all notes off ignored on a member channel
    m.send({0xB4, 126, 0});
    EXPECT_EQ(m.modes, (std::vector<synth_poly_mode_t> {synth_poly_mode_mono}));
}

TEST(MidiInput, TuningStandardMessages)
{
    EngineHarness h;
    std::vector<uint8_t> dump = {0xF0, 0x7E, 0x05, 0x08, 0x01, 0x03};
    const char name[16] = {'J', 'u', 's', 't'};
    dump.insert(dump.end(), name, name + 16);
    for (int k = 0; k < 128; ++k)
        dump.insert(dump.end(), {uint8_t(k), uint8_t(k & 0x7F), 0});
    dump.push_back(0x00); // checksum
    dump.push_back(0xF7);
    ASSERT_EQ(dump.size(), 408u);
    h.send(dump);
    ASSERT_EQ(h.dumps.size(), 1u);
    EXPECT_EQ(h.dumps[0].program, 3u);
    EXPECT_EQ(h.dumps[0].name, "Just");
    EXPECT_EQ(h.dumps[0].data[3 * 69], 69);

    h.send({0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x01, 0x01, 0x45, 0x45, 0x10, 0x00, 0xF7});
    ASSERT_EQ(h.note_changes.size(), 1u);
    EXPECT_EQ(h.note_changes[0].program, 1u);
    EXPECT_EQ(h.note_changes[0].data, (std::vector<uint8_t> {0x01, 0x45, 0x45, 0x10, 0x00}));

    // A short dump, a real-time dump kind and another sub-id are ignored.
    h.send({0xF0, 0x7E, 0x7F, 0x08, 0x01, 0x00, 0xF7});
    h.send({0xF0, 0x7F, 0x7F, 0x08, 0x01, 0x00, 0xF7});
    h.send({0xF0, 0x7E, 0x7F, 0x09, 0x02, 0x00, 0x00, 0xF7});
    EXPECT_EQ(h.dumps.size(), 1u);
    EXPECT_EQ(h.note_changes.size(), 1u);
}

TEST(MidiInput, Clock)
{
    EngineHarness h;
    h.send({0xF8});
    h.run_ms(20);
    h.send({0xF8, 0xF8});
    EXPECT_EQ(h.engine->midi_clock_count, 3.0);
    h.send({0xFA, 0xF8}); // start: the next clock restarts the count
    EXPECT_EQ(h.engine->midi_clock_count, 0.0);
    h.send({0xF8, 0xFC, 0xFB, 0xF8});
    EXPECT_EQ(h.engine->midi_clock_count, 0.0);
    h.send({0xF8});
    h.run_ms(2000); // a long gap restarts the count too
    h.send({0xF8});
    EXPECT_EQ(h.engine->midi_clock_count, 0.0);
}

TEST(VoiceAllocation, PolyChoosesIdleThenReleasedThenOldest)
{
    EngineHarness h(synth_poly_mode_poly, 4);
    for (uint8_t k : {60, 62, 64, 65})
    {
        h.send({0x90, k, 100});
        h.run_ms(10);
    }
    // A fifth key steals the oldest slot and releases its key there.
    h.send({0x90, 67, 100});
    EXPECT_EQ(h.slot_key(0), 67);
    EXPECT_EQ(h.stack(0), (std::vector<uint8_t> {67}));

    // A released slot that still sounds is taken before stealing, the oldest first.
    h.run_ms(10);
    h.send({0x80, 64, 0});
    h.send({0x80, 62, 0});
    EXPECT_EQ(h.slot_key(2), synth_no_key);
    h.send({0x90, 70, 100});
    EXPECT_EQ(h.slot_key(1), 70);

    // A fully idle slot is preferred over a released one.
    EngineHarness i(synth_poly_mode_poly, 4);
    i.send({0x90, 60, 100, 0x80, 60, 0});
    i.send({0x90, 61, 100});
    EXPECT_EQ(i.slot_key(1), 61);
    i.engine->voice_active[2] = i.engine->voice_active[3] = 1; // still sounding
    i.send({0x90, 62, 100});
    EXPECT_EQ(i.slot_key(0), 62);

    // A keyless slot that is no longer active but still audible (a release
    // tail) is not idle either: the fully idle slot goes first.
    EngineHarness t(synth_poly_mode_poly, 4);
    t.engine->voice_audible[0] = t.engine->voice_audible[1] = 1;
    t.engine->slot_time[0] = t.engine->slot_time[1] = 0;
    t.send({0x90, 64, 100});
    EXPECT_EQ(t.slot_key(2), 64);
    EXPECT_EQ(t.slot_key(0), synth_no_key);
}

TEST(VoiceAllocation, MonoLastNotePriorityAndFullStack)
{
    EngineHarness h(synth_poly_mode_mono);
    for (uint8_t k : {60, 62, 64})
    {
        h.send({0x90, k, 100});
        h.run_ms(5);
    }
    h.send({0x80, 64, 0});
    EXPECT_EQ(h.note(0).key, 62);
    h.send({0x90, 62, 90}); // the same key again retriggers
    EXPECT_EQ(h.note(0).retrigger, 1);

    EngineHarness full(synth_poly_mode_mono);
    for (int k = 0; k < 33; ++k)
    {
        full.send({0x90, uint8_t(30 + k), 100});
        full.run_ms(1);
    }
    const auto stack = full.stack(0);
    ASSERT_EQ(stack.size(), 32u);
    EXPECT_EQ(stack.front(), 31);
    EXPECT_EQ(stack.back(), 62);
}

TEST(VoiceAllocation, NoteAtTimeZeroCanBeReleased)
{
    for (synth_poly_mode_t mode : {synth_poly_mode_mono, synth_poly_mode_poly})
    {
        EngineHarness h(mode);
        h.send({0x90, 60, 100, 0x80, 60, 0});
        EXPECT_EQ(h.note(0).key_count, 0) << int(mode);
    }
}

TEST(VoiceAllocation, HoldPedalAndPanicControllers)
{
    EngineHarness h;
    h.send({0xB0, 64, 127, 0x90, 60, 100, 0x80, 60, 0});
    EXPECT_EQ(h.stack(0), (std::vector<uint8_t> {60})); // kept by the pedal
    EXPECT_EQ(h.slot_key(0), 60);
    h.send({0xB0, 64, 0});
    EXPECT_TRUE(h.stack(0).empty());
    EXPECT_EQ(h.slot_key(0), synth_no_key);

    // 123 clears the keys of slots the pedal does not hold.
    h.send({0x90, 62, 100, 0xB0, 123, 0});
    EXPECT_TRUE(h.stack(1).empty());
    // ...and leaves those of slots the pedal holds, until the pedal lifts.
    h.send({0xB0, 64, 127, 0x90, 65, 100, 0x90, 67, 100, 0x80, 65, 0, 0xB0, 123, 0});
    int held = 0;
    for (int s = 0; s < synth_voice_count; ++s)
        held += int(h.stack(s).size());
    EXPECT_EQ(held, 2);
    h.send({0x80, 67, 0, 0xB0, 64, 0});
    for (int s = 0; s < synth_voice_count; ++s)
        EXPECT_TRUE(h.stack(s).empty()) << s;
    // 121 resets controllers but not expression, and releases pedal-held keys.
    h.send({0xB0, 75, 100, 0xB0, 11, 90, 0xB0, 64, 127, 0x90, 63, 100, 0x80, 63, 0, 0xB0, 121, 0});
    EXPECT_EQ(h.note(0).ctrl[1], 0.0f);
    EXPECT_GT(h.note(0).expression, 0.0f);
    EXPECT_TRUE(h.stack(0).empty());
    EXPECT_EQ(h.engine->hold, 1);
    // 120 clears everything and lifts the pedal.
    h.send({0x90, 64, 100, 0xB0, 120, 0});
    EXPECT_EQ(h.engine->hold, 0);
    for (int s = 0; s < 4; ++s)
        EXPECT_TRUE(h.stack(s).empty());
}

TEST(VoiceAllocation, MpeChannelsReachOnlyTheirVoices)
{
    EngineHarness h(synth_poly_mode_mpe);
    h.send({0x91, 60, 100, 0x92, 64, 100});
    h.send({0xE1, 0x7F, 0x7F});     // bend on channel 2
    h.send({0xD2, 100});            // pressure on channel 3: expression (target 1)
    h.send({0xB1, 74, 90});         // slide on channel 2: Control B (target 3)
    EXPECT_FLOAT_EQ(h.note(0).bend, 1.0f);
    EXPECT_EQ(h.note(1).bend, 0.0f);
    EXPECT_NEAR(h.note(1).expression, 100 / 127.0f, 1e-6);
    EXPECT_EQ(h.note(0).expression, 0.0f);
    EXPECT_NEAR(h.note(0).ctrl[1], 90 / 127.0f, 1e-6);
    EXPECT_EQ(h.note(1).ctrl[1], 0.0f);

    h.send({0x82, 60, 0});          // channel 3 does not release channel 2's key
    EXPECT_EQ(h.slot_key(0), 60);
    h.send({0x81, 60, 0});
    EXPECT_EQ(h.slot_key(0), synth_no_key);
    EXPECT_EQ(h.engine->displayed_voice, 1u);
}

TEST(VoiceAllocation, StaleExpressionIsDropped)
{
    EngineHarness h;
    h.send({0xB0, 11, 100});
    h.run_ms(1500);
    h.send({0x90, 60, 100});
    EXPECT_EQ(h.note(0).expression, 0.0f);
    EXPECT_EQ(h.note(0).expression_received, 0);
}

TEST(VoiceAllocation, LatchedArpeggioDropsARepeatedKey)
{
    EngineHarness h;
    h.engine->poly_mode = synth_poly_mode_mono;
    h.send({0x90, 60, 100, 0x90, 64, 100, 0x80, 64, 0, 0x90, 64, 100});
    const synth_voice_note_t& n = h.note(0);
    EXPECT_EQ(std::vector<uint8_t>(n.arp_keys, n.arp_keys + n.arp_count), (std::vector<uint8_t> {60}));
}

namespace {

// Every key and the pedal are up: no slot may keep a key that no note-off can
// reach any more.
void expect_no_keys(const EngineHarness& h, const std::string& what)
{
    for (int s = 0; s < synth_voice_count; ++s)
    {
        EXPECT_TRUE(h.stack(s).empty()) << what << " slot " << s;
        EXPECT_EQ(h.slot_key(s), synth_no_key) << what << " slot " << s;
    }
}

} // namespace

TEST(VoiceAllocation, StolenSlotUnderThePedalIsReleasedByItsNoteOff)
{
    // Polyphony 2: the third key steals the slot whose key the pedal holds.
    struct Case
    {
        synth_poly_mode_t mode;
        std::vector<uint8_t> pedal_up;
    };
    const Case cases[] = {{synth_poly_mode_poly, {0xB0, 64, 0}},
                          {synth_poly_mode_poly, {0xB0, 121, 0}},
                          {synth_poly_mode_mpe, {0xB0, 64, 0}},
                          {synth_poly_mode_mpe, {0xB0, 121, 0}}};
    for (const Case& c : cases)
    {
        const std::string what = "mode " + std::to_string(int(c.mode)) + " cc " + std::to_string(c.pedal_up[1]);
        EngineHarness h(c.mode, 2);
        h.send({0xB0, 64, 127, 0x90, 60, 100});
        h.run_ms(1);
        h.send({0x90, 62, 100, 0x80, 60, 0, 0x80, 62, 0});
        h.run_ms(1);
        h.send({0x90, 64, 100}); // steals the slot holding 60
        h.send(c.pedal_up);
        EXPECT_EQ(h.stack(0), (std::vector<uint8_t> {64})) << what;
        EXPECT_EQ(h.slot_key(0), 64) << what; // the key still down keeps its slot
        h.send({0x80, 64, 0});
        if (c.pedal_up[1] == 121)
            h.send({0xB0, 64, 0}); // 121 leaves the pedal down: its key waits for the pedal
        expect_no_keys(h, what);
    }

    // A stolen key released while the pedal is down, then the pedal lifted,
    // leaves the key that took the slot playable and releasable.
    EngineHarness one(synth_poly_mode_poly, 1);
    one.send({0xB0, 64, 127, 0x90, 60, 100});
    one.run_ms(1);
    one.send({0x90, 62, 100, 0x80, 60, 0, 0xB0, 64, 0});
    EXPECT_EQ(one.slot_key(0), 62);
    one.send({0x80, 62, 0});
    expect_no_keys(one, "polyphony 1");
}

TEST(VoiceAllocation, ModeChangeClearsPedalHeldKeysCompletely)
{
    EngineHarness h(synth_poly_mode_poly, 16);
    float l[synth_block_size], r[synth_block_size];
    h.render_block(l, r);
    h.send({0xB0, 64, 127, 0x90, 60, 100, 0x90, 64, 100, 0x80, 60, 0, 0x80, 64, 0});
    h.render_block(l, r);
    h.send({0xB0, 126, 0}); // Mono
    h.render_block(l, r);
    h.send({0xB0, 64, 0});
    for (uint8_t k = 0; k < 128; ++k)
        h.send({0x80, k, 0});
    h.send({0xB0, 123, 0, 0xB0, 120, 0});
    h.render_block(l, r);
    h.send({0xB0, 127, 0}); // Poly
    h.render_block(l, r);
    for (uint8_t k = 70; k <= 73; ++k)
        h.send({0x90, k, 100});
    h.render_block(l, r);
    for (uint8_t k = 70; k <= 73; ++k)
        h.send({0x80, k, 0});
    h.render_block(l, r);
    expect_no_keys(h, "after the mode changes");
    EXPECT_EQ(h.engine->hold, 0);
}

TEST(VoiceAllocation, NotesInTheBlockOfAModeChangeSound)
{
    // A chord right behind a mode report, before the block that applies it.
    for (int keys : {1, 4, 16})
    {
        EngineHarness h(synth_poly_mode_mono);
        test_patches::set(&h.patch, metapatch_section_osc, 0, 0, 27); // sine
        test_patches::set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1);
        h.render(20);
        h.send({0xB0, 127, 0}); // Poly
        for (int k = 0; k < keys; ++k)
            h.send({0x90, uint8_t(48 + k), 100});
        const auto [l, r] = h.render(300);
        int holding = 0;
        for (int s = 0; s < synth_voice_count; ++s)
        {
            holding += h.stack(s).size() == 1;
            if (!h.stack(s).empty())
            {
                EXPECT_TRUE(h.engine->voice_active[s]) << keys << " keys, slot " << s;
            }
        }
        EXPECT_EQ(holding, keys);
        double sum = 0.0;
        for (size_t i = 200 * 48; i < l.size(); ++i)
            sum += double(l[i]) * l[i];
        EXPECT_GT(std::sqrt(sum / double(l.size() - 200 * 48)), 0.05) << keys << " keys";
    }
}

TEST(VoiceAllocation, RandomPedalStreamsLeaveNoKeyAndNoSound)
{
    // One engine lives through every stream, so anything a stream leaves
    // behind also disturbs the next one.
    std::mt19937 rng(2024);
    EngineHarness h(synth_poly_mode_poly, 4);
    test_patches::set(&h.patch, metapatch_section_osc, 0, 0, 27); // sine
    test_patches::set(&h.patch, metapatch_section_general, metapatch_block_reverb, 0, 1);
    float l[synth_block_size], r[synth_block_size];
    const uint8_t channels[] = {0, 1, 2};
    for (int stream = 0; stream < 3000; ++stream)
    {
        bool down[3][128] = {};
        const int events = 10 + int(rng() % 40);
        for (int i = 0; i < events; ++i)
        {
            const uint8_t ch = channels[rng() % 3];
            const uint8_t key = uint8_t(55 + rng() % 12);
            switch (rng() % 16)
            {
            case 0: case 1: case 2: case 3: case 4:
                h.send({uint8_t(0x90 | ch), key, 100});
                down[ch][key] = true;
                break;
            case 5: case 6: case 7: case 8: case 9:
                h.send({uint8_t(0x80 | ch), key, 0});
                down[ch][key] = false;
                break;
            case 10: case 11:
                h.send({0xB0, 64, uint8_t(rng() % 2 ? 127 : 0)});
                break;
            case 12:
                h.send({0xB0, uint8_t(120 + (rng() % 2) * 3 + (rng() % 2)), 0}); // 120, 121, 123, 124
                break;
            case 13:
                h.send({0xB0, uint8_t(126 + rng() % 2), 0});
                break;
            case 14:
                h.send({0xB0, 101, 0, 0xB0, 100, 6, 0xB0, 6, uint8_t(rng() % 2 ? 15 : 0)}); // MPE on or off
                break;
            default:
                h.engine->polyphony = 1 + rng() % 16; // as the processor sets it, from the next block
                break;
            }
            for (uint32_t b = rng() % 3; b > 0; --b)
                h.render_block(l, r);
        }
        h.send({0xB0, 64, 0});
        for (uint8_t ch : channels)
            for (int k = 0; k < 128; ++k)
                if (down[ch][k])
                    h.send({uint8_t(0x80 | ch), uint8_t(k), 0});
        const std::string what = "stream " + std::to_string(stream);
        expect_no_keys(h, what);
        if (HasFailure())
            return;
        if (stream % 10 != 0)
            continue;
        // Every tenth stream: the tails end, and every voice goes quiet.
        float peak = 0.0f;
        for (int b = 0; b < 600; ++b)
        {
            h.render_block(l, r);
            if (b >= 500)
                for (int i = 0; i < synth_block_size; ++i)
                    peak = std::max(peak, std::max(std::fabs(l[i]), std::fabs(r[i])));
        }
        EXPECT_EQ(peak, 0.0f) << what;
        for (int s = 0; s < synth_voice_count; ++s)
            EXPECT_EQ(h.engine->voice_active[s], 0) << what << " slot " << s;
        if (HasFailure())
            return;
    }
}

TEST(MidiInput, LongStretchAllocatesNothing)
{
    EngineHarness h;
    std::vector<uint8_t> stream;
    for (int i = 0; i < 2000; ++i)
    {
        const uint8_t k = uint8_t(36 + (i * 7) % 60);
        stream.insert(stream.end(), {0x90, k, 100, 0xB0, 1, uint8_t(i & 0x7F), 0xE0, 0, uint8_t(i & 0x7F), 0xF8,
                                     0xD0, 50, 0x80, uint8_t(36 + (i * 5) % 60), 0, 0xC0, uint8_t(i & 0x7F)});
    }
    std::vector<uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, 0x00};
    dump.resize(407, 0x10);
    dump.push_back(0xF7);
    // Callbacks that record nothing, so only the engine's own work is counted.
    int calls = 0;
    h.engine->onProgramChange = [&calls](uint64_t) { ++calls; };
    h.engine->onTuningBulkDump = [&calls](uint64_t, const char*, const uint8_t*) { ++calls; };
    alloc_counter::Scope scope;
    for (int round = 0; round < 10; ++round)
    {
        h.send(stream);
        h.send(dump);
        h.run_ms(1);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(calls, 0);
}
