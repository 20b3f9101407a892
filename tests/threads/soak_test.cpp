// The processor with its editor open while three threads use it as hosts do:
// an audio thread playing random MIDI (notes, pedal, bend, MPE pressure and
// slide, controllers, program changes, tuning dumps) with host automation
// written from the same thread, a host thread saving and loading the state
// and selecting programs, and the message thread running the editor (its
// timers, edits, undo, painting). Built with ThreadSanitizer, which ends the
// run on the first report; the test itself checks that the output stays
// finite and that the last state loaded is the one the editor shows.
#include "../gui/editor_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto soakTime = std::chrono::milliseconds(4000);

std::vector<uint8_t> bulkDump(int slot, uint32_t seed)
{
    std::vector<uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, uint8_t(slot), 'S', 'o', 'a', 'k'};
    dump.resize(22, 0);
    for (int k = 0; k < 128; ++k)
        dump.insert(dump.end(), {uint8_t(std::clamp<int>(k + int(seed % 3) - 1, 0, 127)), uint8_t(seed & 0x7F), 0});
    dump.insert(dump.end(), {0, 0xF7});
    return dump;
}

std::vector<uint8_t> singleNoteChange(int slot, int key, int semitone)
{
    return {0xF0, 0x7F, 0x7F, 0x08, 0x02, uint8_t(slot), 1, uint8_t(key), uint8_t(semitone), 0x20, 0, 0xF7};
}

// One block's random events, as a host's sequencer and a player send them.
void randomEvents(std::mt19937& rng, juce::MidiBuffer& midi, int block)
{
    auto at = [&] { return int(rng() % uint32_t(block)); };
    const int events = int(rng() % 6);
    for (int e = 0; e < events; ++e)
    {
        const int channel = 1 + int(rng() % 16);
        const int key = 36 + int(rng() % 48);
        switch (rng() % 12)
        {
        case 0: case 1: case 2: midi.addEvent(juce::MidiMessage::noteOn(channel, key, 0.2f + float(rng() % 80) / 100.0f), at()); break;
        case 3: case 4: midi.addEvent(juce::MidiMessage::noteOff(channel, key), at()); break;
        case 5: midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, (rng() & 1) ? 127 : 0), at()); break;
        case 6: midi.addEvent(juce::MidiMessage::pitchWheel(channel, int(rng() % 16384)), at()); break;
        case 7: midi.addEvent(juce::MidiMessage::channelPressureChange(channel, int(rng() % 128)), at()); break;
        case 8: midi.addEvent(juce::MidiMessage::controllerEvent(channel, 74, int(rng() % 128)), at()); break;
        case 9: midi.addEvent(juce::MidiMessage::controllerEvent(1, 1 + int(rng() % 31), int(rng() % 128)), at()); break;
        case 10: midi.addEvent(juce::MidiMessage::programChange(1, int(rng() % 128)), at()); break;
        default:
        {
            const auto sysex = (rng() & 1) ? bulkDump(int(rng() % 8), rng()) : singleNoteChange(int(rng() % 8), key, key + 1);
            midi.addEvent(juce::MidiMessage(sysex.data(), int(sysex.size())), at());
            break;
        }
        }
    }
}

} // namespace

TEST(ThreadSoak, AudioHostAndEditorThreadsShareTheProcessor)
{
    juce::LookAndFeel* testDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto processor = std::make_unique<PelkoProcessor>();
    if (auto* settings = processor->settingsStore.getUserSettings())
    {
        prepareEditorTestSettings(*settings);
        settings->setValue("FeedbackSpeed", 0); // the feedback timer runs
    }
    constexpr int block = 128;
    processor->setPlayConfigDetails(2, 2, 48000.0, block);
    processor->prepareToPlay(48000.0, block);
    auto editor = std::make_unique<PelkoProcessorEditor>(*processor);
    editor->setSize(1250, 768);

    // A document to load: program 7, its Timbre edited.
    juce::MemoryBlock document;
    {
        auto source = std::make_unique<PelkoProcessor>();
        {
            const juce::SpinLock::ScopedLockType lock(source->stateLock);
            source->state.bankIndex = 7;
            source->state.currentPatch = source->state.bank[7];
            metapatch_slot_bytes(source->state.currentPatch.body, 0, 6)[0] = 92;
        }
        source->getStateInformation(document);
    }

    std::atomic<bool> stop {false}, nonFinite {false};
    std::atomic<int> blocks {0}, loads {0};
    const auto& parameters = processor->getParameters();

    std::thread audioThread([&] {
        std::mt19937 rng(1);
        juce::AudioBuffer<float> audio(2, block);
        juce::MidiBuffer midi;
        while (!stop)
        {
            audio.clear();
            midi.clear();
            randomEvents(rng, midi, block);
            // Automation arrives with the block, as a plug-in wrapper hands it over.
            if (rng() % 3 == 0)
                parameters[int(rng() % uint32_t(parameters.size()))]->setValue(float(rng() % 128) / 127.0f);
            processor->processBlock(audio, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    if (!std::isfinite(audio.getSample(ch, i)))
                        nonFinite = true;
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    // A host's own thread: saves, loads, program selection and names.
    std::thread hostThread([&] {
        std::mt19937 rng(2);
        while (!stop)
        {
            juce::MemoryBlock saved;
            processor->getStateInformation(saved);
            const juce::MemoryBlock& next = rng() % 2 ? document : saved;
            processor->setStateInformation(next.getData(), int(next.getSize()));
            ++loads;
            processor->getProgramName(int(rng() % 200));
            processor->getCurrentProgram();
            processor->setCurrentProgram(int(rng() % 200));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });

    // The message thread: the editor's timers and repaints, and edits.
    std::mt19937 rng(3);
    const auto end = Clock::now() + soakTime;
    while (Clock::now() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(15);
        switch (rng() % 6)
        {
        case 0: editor->submitEdit(setEdit(0, 6, uint8_t(rng() % 8), uint8_t(rng() % 128))); break;
        case 1: editor->getCommandManager().invokeDirectly(PelkoProcessorEditor::undoCommand, false); break;
        case 2: processor->loadProgram(rng() % 200); break;
        case 3: editor->setMonitorPoint(int(rng() % 12)); break;
        default: editor->createComponentSnapshot(editor->getLocalBounds(), true, 0.5f); break;
        }
    }
    stop = true;
    audioThread.join();
    hostThread.join();

    EXPECT_FALSE(nonFinite.load());
    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(loads.load(), 5);

    // A last load from the host's thread reaches the state the editor reads
    // once the message thread has run.
    std::thread([&] { processor->setStateInformation(document.getData(), int(document.getSize())); }).join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(processor->state.bankIndex, 7u);
    EXPECT_EQ(metapatch_slot_bytes(processor->state.currentPatch.body, 0, 6)[0], 92);

    editor.reset();
    processor.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(testDefault);
}
