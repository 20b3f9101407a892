// The audio thread as a host runs it: blocks on a thread of their own while
// the message thread runs the editor, its timers and the host's calls. Every
// block of every case must make no heap call and take no lock that may wait,
// inside JUCE's code and the VST3 wrapper's too: the plug-in is run once as
// the processor with its editor open, once from the built bundle as a host
// loads it, with its editor open in a host window.

#include "audio_thread_watch.h"
#include "gui/editor/PelkoProcessorEditor.h"
#include "vst3_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio_thread_table {

constexpr double rate = 48000.0;
constexpr int block = 64;
constexpr int warmBlocks = 40;    // the host's own buffers settle first
constexpr int watchedBlocks = 200;

// A host's audio thread: runs one job at a time while the message thread
// keeps running its loop.
class AudioThread
{
public:
    AudioThread()
        : thread([this] {
              for (;;)
              {
                  while (pending.load() == finished.load() && !quit.load())
                      std::this_thread::yield();
                  if (quit.load())
                      return;
                  job();
                  finished.fetch_add(1);
              }
          })
    {
    }
    ~AudioThread()
    {
        quit = true;
        thread.join();
    }
    void run(const std::function<void()>& work)
    {
        job = work;
        pending.fetch_add(1);
        while (finished.load() != pending.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

private:
    std::function<void()> job;
    std::atomic<int> pending {0}, finished {0};
    std::atomic<bool> quit {false};
    std::thread thread;
};

// A play head that plays for five blocks, then stops for five.
class StartStopPlayHead final : public juce::AudioPlayHead
{
public:
    std::atomic<int> blockIndex {0};
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const bool playing = (blockIndex.load() / 5) % 2 == 0;
        info.setIsPlaying(playing);
        info.setBpm(120.0);
        info.setPpqPosition(blockIndex.load() * block / rate * 2.0);
        return info;
    }
};

std::vector<uint8_t> bulkDump(int slot)
{
    std::vector<uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, uint8_t(slot)};
    for (char c : std::string("Watched dump    "))
        dump.push_back(uint8_t(c));
    for (int key = 0; key < 128; ++key)
        dump.insert(dump.end(), {uint8_t(std::min(key + 1, 127)), 0x10, 0x00});
    uint8_t sum = 0;
    for (size_t i = 1; i < dump.size(); ++i)
        sum ^= dump[i];
    dump.push_back(sum & 0x7F);
    dump.push_back(0xF7);
    return dump;
}

juce::MidiMessage sysex(const std::vector<uint8_t>& bytes) { return {bytes.data(), int(bytes.size())}; }

// One case: the MIDI of block b, a host write on the audio thread before it,
// a call on the message thread before it.
struct Case
{
    const char* name;
    std::function<void(int b, juce::MidiBuffer&)> midi;
    bool automation = false;
    bool stateLoads = false;
    bool transport = false;
    // The host's program selection on the audio thread, in 1 block of 10 (a
    // VST3 host puts it into the block's parameter changes).
    bool hostProgram = false;
};

std::vector<Case> cases()
{
    const std::vector<uint8_t> dump = bulkDump(2);
    return {
        {"no MIDI", [](int, juce::MidiBuffer&) {}},
        {"an 8-note chord in 1 block of 10",
         [](int b, juce::MidiBuffer& m) {
             for (int i = 0; i < 8; ++i)
             {
                 if (b % 10 == 0)
                     m.addEvent(juce::MidiMessage::noteOn(1, 48 + 3 * i, 0.3f + 0.08f * float(i)), 5 + i);
                 if (b % 10 == 5)
                     m.addEvent(juce::MidiMessage::noteOff(1, 48 + 3 * i), 7 + i);
             }
         }},
        {"an MPE stream",
         [](int b, juce::MidiBuffer& m) {
             if (b == 0) // MPE configuration: the lower zone with 15 member channels
             {
                 m.addEvent(juce::MidiMessage::controllerEvent(1, 101, 0), 0);
                 m.addEvent(juce::MidiMessage::controllerEvent(1, 100, 6), 0);
                 m.addEvent(juce::MidiMessage::controllerEvent(1, 6, 15), 0);
             }
             for (int ch = 2; ch <= 9; ++ch)
             {
                 if (b % 20 == 1)
                     m.addEvent(juce::MidiMessage::noteOn(ch, 40 + 5 * ch, 0.8f), ch);
                 if (b % 20 == 15)
                     m.addEvent(juce::MidiMessage::noteOff(ch, 40 + 5 * ch), ch);
                 m.addEvent(juce::MidiMessage::pitchWheel(ch, 8192 + ((b * 97 + ch * 31) % 2000) - 1000), 2 * ch);
                 m.addEvent(juce::MidiMessage::channelPressureChange(ch, (b * 3 + ch) % 128), 2 * ch + 1);
                 m.addEvent(juce::MidiMessage::controllerEvent(ch, 74, (b * 5 + ch) % 128), 2 * ch + 2);
             }
         }},
        {"a 408-byte tuning bulk dump in 1 block of 10",
         [dump](int b, juce::MidiBuffer& m) {
             if (b % 10 == 3)
                 m.addEvent(sysex(dump), 17);
         }},
        {"a single-note tuning change in every block",
         [](int b, juce::MidiBuffer& m) {
             const uint8_t key = uint8_t(b % 128);
             const std::vector<uint8_t> change = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x02, 1, key, key, uint8_t(b % 128), 0, 0xF7};
             m.addEvent(sysex(change), b % block);
         }},
        {"host automation", [](int, juce::MidiBuffer&) {}, true},
        {"the blocks after state loads", [](int, juce::MidiBuffer&) {}, false, true},
        {"a transport that stops", [](int b, juce::MidiBuffer& m) {
             if (b % 5 == 0)
                 m.addEvent(juce::MidiMessage::noteOn(1, 60 + b % 12, 0.7f), 3);
         }, false, false, true},
        {"a program change in 1 block of 10",
         [](int b, juce::MidiBuffer& m) {
             if (b % 10 == 2)
                 m.addEvent(juce::MidiMessage::programChange(1, (b / 10) % 5 + 1), 9);
             if (b % 10 == 4)
                 m.addEvent(juce::MidiMessage::noteOn(1, 62, 0.9f), 1);
         }},
        {"a program change from the host in 1 block of 10",
         [](int b, juce::MidiBuffer& m) {
             if (b % 10 == 4)
                 m.addEvent(juce::MidiMessage::noteOn(1, 62, 0.9f), 1);
         }, false, false, false, true},
    };
}

// Runs every case on `plugin` (prepared, its editor open) and reports the
// heap and lock calls of each: all of them, or only those the code of the
// module named `module` makes (the host's own are the host's).
void expectNothingOnTheAudioThread(juce::AudioProcessor& plugin, const std::function<void()>& idle,
                                   const char* module = nullptr)
{
    AudioThread audioThread;
    StartStopPlayHead playHead;
    juce::AudioBuffer<float> audio(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                   block);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    juce::MemoryBlock stateA, stateB;
    plugin.getStateInformation(stateA);
    plugin.setCurrentProgram(7);
    idle();
    plugin.getStateInformation(stateB);

    for (const Case& c : cases())
    {
        plugin.setPlayHead(c.transport ? &playHead : nullptr);
        audio_thread_watch::Counts total;
        for (int b = 0; b < warmBlocks + watchedBlocks; ++b)
        {
            if (c.stateLoads && b % 10 == 0)
            {
                const juce::MemoryBlock& s = (b / 10) % 2 == 0 ? stateA : stateB;
                plugin.setStateInformation(s.getData(), int(s.getSize()));
            }
            if (b % 50 == 0)
                idle();
            audioThread.run([&] {
                audio.clear();
                midi.clear();
                c.midi(b, midi);
                playHead.blockIndex = b;
                if (c.automation)
                    for (int i : {0, 3, 11, 20})
                        plugin.getParameters()[i]->setValue(float((b * 7 + i) % 128) / 127.0f);
                audio_thread_watch::Scope watch(module);
                if (c.hostProgram && b % 10 == 2)
                    plugin.setCurrentProgram((b / 10) % 5 + 11);
                plugin.processBlock(audio, midi);
                if (b >= warmBlocks)
                {
                    total.heap += watch.counts().heap;
                    total.locks += watch.counts().locks;
                }
            });
        }
        EXPECT_EQ(total.heap, 0u) << c.name << ": heap calls in " << watchedBlocks << " blocks";
        EXPECT_EQ(total.locks, 0u) << c.name << ": lock calls in " << watchedBlocks << " blocks";
    }
    plugin.setPlayHead(nullptr);
}

void pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

class Window final : public juce::Component
{
public:
    explicit Window(juce::Component& content)
    {
        addAndMakeVisible(content);
        setBounds(content.getBounds());
        addToDesktop(0);
        setVisible(true);
    }
};

class AudioThreadCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (ctest runs this under tests/support/with_xvfb.sh)";
    }
};

} // namespace audio_thread_table

namespace att = audio_thread_table;
using AudioThreadCalls = audio_thread_table::AudioThreadCalls;

// The watch itself sees what it must: the heap calls and the waiting locks of
// JUCE's MIDI buffer, message and critical section, and none of a try-lock.
TEST_F(AudioThreadCalls, TheWatchSeesHeapCallsAndLocksInsideJuce)
{
    juce::MidiBuffer buffer;
    for (int i = 0; i < 64; ++i)
        buffer.addEvent(juce::MidiMessage::noteOn(1, i, 0.5f), i);
    const std::vector<uint8_t> dump = att::bulkDump(1);
    juce::CriticalSection section;
    std::mutex mutex;
    {
        audio_thread_watch::Scope watch;
        buffer.clear(0, 60); // shrinks its storage
        EXPECT_GE(watch.counts().heap, 1u);
    }
    {
        audio_thread_watch::Scope watch;
        const juce::MidiMessage copy(dump.data(), int(dump.size()));
        EXPECT_GE(watch.counts().heap, 1u);
    }
    {
        audio_thread_watch::Scope watch;
        {
            const juce::ScopedLock lock(section);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
        }
        EXPECT_EQ(watch.counts().locks, 2u);
        const juce::ScopedTryLock tryLock(section);
        EXPECT_EQ(watch.counts().locks, 2u);
    }
    {
        // Told to count one module's calls, it leaves this program's alone.
        audio_thread_watch::Scope watch(".vst3/");
        buffer.clear(0, 4);
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(watch.counts().heap + watch.counts().locks, 0u);
    }
}

TEST_F(AudioThreadCalls, ProcessorWithItsEditorOpen)
{
    PelkoProcessor processor;
    processor.setPlayConfigDetails(2, 2, att::rate, att::block);
    processor.prepareToPlay(att::rate, att::block);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    ASSERT_NE(editor, nullptr);
    att::Window window(*editor);
    att::pump(200);
    att::expectNothingOnTheAudioThread(processor, [] { att::pump(30); });
    processor.releaseResources();
}

TEST_F(AudioThreadCalls, Vst3BundleWithItsEditorOpen)
{
    Vst3Host host;
    host.load();
    auto plugin = host.create();
    ASSERT_NE(plugin, nullptr);
    plugin->setPlayConfigDetails(2, 2, att::rate, att::block);
    plugin->prepareToPlay(att::rate, att::block);
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    {
        att::Window window(*editor);
        att::pump(300);
        // JUCE's hosting code in this program is the host: only the bundle's
        // own calls count.
        att::expectNothingOnTheAudioThread(*plugin, [] { att::pump(30); }, ".vst3/");
    }
    editor.reset();
    plugin->releaseResources();
    att::pump(100);
}
