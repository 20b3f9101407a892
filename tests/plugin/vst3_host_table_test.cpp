// What a host meets when it plays the built VST3 bundle: its bypass, the
// program display it keeps, a block larger than it prepared for and a state
// restore it reads back at once. The test thread is the host's message
// thread; the plug-in's own message thread runs inside the bundle.

#include "vst3_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vst3_host_table {

constexpr double rate = Vst3Host::rate;
constexpr int block = Vst3Host::block;

class Vst3HostTable : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3Host host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::vector<float> left, right;

    void SetUp() override
    {
        host.load();
        plugin = host.create();
        ASSERT_NE(plugin, nullptr);
        Vst3Host::prepare(*plugin);
    }
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    // Plays `seconds` in host blocks, each block's MIDI from `events` (given
    // the block's index in this call), and keeps the output.
    void play(double seconds, const std::function<void(int, juce::MidiBuffer&)>& events = {}, int n = block)
    {
        const int channels = Vst3Host::channels(*plugin);
        juce::AudioBuffer<float> audio(channels, n);
        const int64_t total = int64_t(seconds * rate);
        for (int64_t done = 0; done < total; done += n)
        {
            audio.clear();
            juce::MidiBuffer midi;
            if (events)
                events(int(done / n), midi);
            plugin->processBlock(audio, midi);
            for (int i = 0; i < n; ++i)
            {
                left.push_back(audio.getSample(0, i));
                right.push_back(audio.getSample(1, i));
            }
        }
    }
    void playWith(double seconds, const juce::MidiMessage& m)
    {
        play(seconds, [&m](int b, juce::MidiBuffer& midi) {
            if (b == 0)
                midi.addEvent(m, 0);
        });
        play(0.0);
    }

    float peak(double from, double to) const
    {
        float p = 0.0f;
        for (size_t i = size_t(from * rate); i < std::min(left.size(), size_t(to * rate)); ++i)
            p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
        return p;
    }
    // The largest step between neighbouring samples from `from` to `to`.
    float largestStep(double from, double to) const
    {
        float s = 0.0f;
        for (size_t i = std::max<size_t>(1, size_t(from * rate)); i < std::min(left.size(), size_t(to * rate)); ++i)
            s = std::max({s, std::fabs(left[i] - left[i - 1]), std::fabs(right[i] - right[i - 1])});
        return s;
    }
    void setBypass(bool on) { plugin->getBypassParameter()->setValueNotifyingHost(on ? 1.0f : 0.0f); }

    // The host sets the first `count` parameters to known values, plays, and
    // saves the state; returns what the saved state holds, as a fresh
    // instance shows it.
    std::vector<float> saveKnownValues(int count, juce::MemoryBlock& saved)
    {
        auto& parameters = plugin->getParameters();
        for (int i = 0; i < count; ++i)
            parameters[i]->setValue(float((i * 37) % 128) / 127.0f);
        play(0.05);
        plugin->getStateInformation(saved);
        auto fresh = host.create();
        fresh->setStateInformation(saved.getData(), int(saved.getSize()));
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
            values.push_back(fresh->getParameters()[i]->getValue());
        return values;
    }
};

} // namespace vst3_host_table

using vst3_host_table::Vst3HostTable;
namespace vht = vst3_host_table;

// A note released while the host bypasses the plug-in ends as it would have
// without the bypass; the output fades out and back in without a click.
TEST_F(Vst3HostTable, NoteReleasedDuringBypassIsSilentAfterIt)
{
    ASSERT_NE(plugin->getBypassParameter(), nullptr);
    plugin->setCurrentProgram(39); // sines, silent without a note
    play(0.05);
    pumpUntil([] { return false; }, 100);
    // Note on at 0.6 s, bypass from 1.0 s to 1.5 s when asked, note off at
    // 1.2 s: the peak of 2.3 s to 3.0 s.
    const auto tail = [this](int key, bool bypass) {
        left.clear();
        right.clear();
        plugin->releaseResources();
        Vst3Host::prepare(*plugin);
        play(0.6);
        play(0.4, [key](int b, juce::MidiBuffer& m) {
            if (b == 0)
                m.addEvent(juce::MidiMessage::noteOn(1, key, 0.8f), 0);
        });
        const float playing = peak(0.8, 1.0);
        EXPECT_GT(playing, 0.01f) << key;
        const float playingStep = largestStep(0.8, 1.0);
        setBypass(bypass);
        play(0.2);
        play(0.3, [key](int b, juce::MidiBuffer& m) {
            if (b == 0)
                m.addEvent(juce::MidiMessage::noteOff(1, key), 10);
        });
        if (bypass)
        {
            EXPECT_LT(peak(1.05, 1.5), 1e-5f) << key << ": bypassed output";
            // The fades keep to the steps of the playing signal.
            EXPECT_LE(largestStep(0.99, 1.05), playingStep * 1.5f) << key;
        }
        setBypass(false);
        play(1.5);
        if (bypass)
        {
            EXPECT_LE(largestStep(1.49, 1.55), playingStep * 1.5f) << key;
        }
        return peak(2.3, 3.0);
    };
    for (const int key : {36, 48, 60, 72, 84})
    {
        const float plain = tail(key, false);
        const float bypassed = tail(key, true);
        EXPECT_LT(plain, 0.01f) << key;
        EXPECT_LE(bypassed, 1.5f * plain + 1e-5f) << key << ": the note released during the bypass sounds after it";
    }
}

// A MIDI program change moves the program the host shows, as does the host's
// own choice followed by a MIDI change.
TEST_F(Vst3HostTable, ProgramChangesMoveTheHostsProgram)
{
    ASSERT_EQ(plugin->getCurrentProgram(), 0);
    for (const int program : {17, 3, 127, 0, 100})
    {
        playWith(0.05, juce::MidiMessage::programChange(1, program));
        EXPECT_TRUE(pumpUntil([&] { return plugin->getCurrentProgram() == program; }, 3000))
            << "the host shows " << plugin->getCurrentProgram() << " after a program change to " << program;
    }
    plugin->setCurrentProgram(40);
    pumpUntil([] { return false; }, 100);
    play(0.05);
    EXPECT_EQ(plugin->getCurrentProgram(), 40);
    playWith(0.05, juce::MidiMessage::programChange(1, 5));
    EXPECT_TRUE(pumpUntil([&] { return plugin->getCurrentProgram() == 5; }, 3000)) << plugin->getCurrentProgram();
    // The plug-in plays and saves what the host shows.
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    auto second = host.create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_EQ(second->getCurrentProgram(), 5);
}

// A vht::block four times larger than prepared (some hosts send one at a change of
// settings) is played whole, in tune with the blocks around it, and leaves the
// heap sound (the sanitized run reads every byte the wrapper writes).
TEST_F(Vst3HostTable, BlockLargerThanPreparedKeepsTheHeapSound)
{
    play(0.6);
    play(0.2, [](int b, juce::MidiBuffer& m) {
        if (b == 0)
            m.addEvent(juce::MidiMessage::noteOn(1, 57, 0.9f), 0);
    });
    const size_t before = left.size();
    play(4096.0 * 8 / vht::rate, {}, 4096);
    EXPECT_EQ(left.size(), before + 8 * 4096);
    EXPECT_GT(peak(double(before) / vht::rate, double(left.size()) / vht::rate), 0.01f) << "the large blocks were silent";
    for (size_t i = before; i < left.size(); ++i)
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
    // Prepared again at another size, it plays on.
    plugin->releaseResources();
    plugin->setPlayConfigDetails(2, 2, vht::rate, 256);
    plugin->prepareToPlay(vht::rate, 256);
    play(0.6, {}, 256);
    plugin->releaseResources();
    Vst3Host::prepare(*plugin);
    play(0.1);
}

// A host restores a state and reads the parameters back at once, after it
// had written other values, and again after it played on: the restored value
// every time, whether or not the host's message thread runs in between.
TEST_F(Vst3HostTable, RestoredParametersAreWhatTheHostReads)
{
    auto& parameters = plugin->getParameters();
    const int count = 33;
    juce::MemoryBlock saved;
    const std::vector<float> expected = saveKnownValues(count, saved);

    juce::Random random(1234);
    auto second = host.create();
    for (int round = 0; round < 40; ++round)
    {
        for (int i = 0; i < count; ++i)
            parameters[i]->setValue(random.nextFloat());
        if (round % 3 == 1)
            play(0.002); // the host delivers the writes first
        plugin->setStateInformation(saved.getData(), int(saved.getSize()));
        for (int i = 0; i < count; ++i)
            ASSERT_NEAR(parameters[i]->getValue(), expected[size_t(i)], 0.5f / 127.0f)
                << "round " << round << ", " << parameters[i]->getName(64) << ", read at once";
        if (round % 2 == 0)
            pumpUntil([] { return false; }, 30); // the message thread runs
        else
            juce::Thread::sleep(30); // the message thread is busy
        play(0.02);
        juce::MemoryBlock now;
        plugin->getStateInformation(now);
        second->setStateInformation(now.getData(), int(now.getSize()));
        for (int i = 0; i < count; ++i)
        {
            ASSERT_NEAR(parameters[i]->getValue(), expected[size_t(i)], 0.5f / 127.0f)
                << "round " << round << ", " << parameters[i]->getName(64) << ", read after playing";
            ASSERT_NEAR(second->getParameters()[i]->getValue(), expected[size_t(i)], 0.5f / 127.0f)
                << "round " << round << ", " << parameters[i]->getName(64) << ", saved after the restore";
        }
    }
}

// The host writes, then restores a state, round after round without pause,
// while the plug-in's own message thread (inside the bundle) runs at its own
// moments. Values that thread announced to the host before a restore (the
// host's own writes among them) come back from the host after it, as edits:
// JUCE's host queues announcements made off its thread and hands them back
// before its next state call. The host reads the restored values, and the
// plug-in saves them: nothing announced before the restore lands on it.
TEST_F(Vst3HostTable, WritesJustBeforeARestoreNeverLandOnIt)
{
    auto& parameters = plugin->getParameters();
    const int count = 33;
    juce::MemoryBlock saved;
    const std::vector<float> expected = saveKnownValues(count, saved);
    auto second = host.create();
    ASSERT_NE(second, nullptr);

    juce::Random random(4321);
    for (int round = 0; round < 200; ++round)
    {
        for (int i = 0; i < count; ++i)
            parameters[i]->setValue(random.nextFloat());
        plugin->setStateInformation(saved.getData(), int(saved.getSize()));
        for (int i = 0; i < count; ++i)
            ASSERT_NEAR(parameters[i]->getValue(), expected[size_t(i)], 0.5f / 127.0f)
                << "round " << round << ", " << parameters[i]->getName(64) << ", read at once";
        juce::MemoryBlock now;
        plugin->getStateInformation(now);
        second->setStateInformation(now.getData(), int(now.getSize()));
        for (int i = 0; i < count; ++i)
            ASSERT_NEAR(second->getParameters()[i]->getValue(), expected[size_t(i)], 0.5f / 127.0f)
                << "round " << round << ", " << parameters[i]->getName(64) << ", saved after the restore";
    }
}
