// The on-screen keyboard and the audio thread share no lock: keys played on
// it reach the engine at the next block, the host's notes reach its display
// from the message thread, and a stopped transport clears the display.

#include "processor/PelkoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace keyboard_handover {

constexpr double rate = 48000.0;
constexpr int block = 480;

class StoppingPlayHead final : public juce::AudioPlayHead
{
public:
    bool playing = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setBpm(120.0);
        return info;
    }
};

struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    PelkoProcessor processor;
    juce::AudioBuffer<float> audio {2, block};

    Rig()
    {
        processor.setPlayConfigDetails(2, 2, rate, block);
        processor.prepareToPlay(rate, block);
    }
    // Blocks on a thread of their own (the audio thread); returns the peak.
    float play(int blocks, const juce::MidiBuffer& first = {})
    {
        float peak = 0.0f;
        std::thread([&] {
            for (int b = 0; b < blocks; ++b)
            {
                audio.clear();
                juce::MidiBuffer midi;
                if (b == 0)
                    midi = first;
                processor.processBlock(audio, midi);
                peak = std::max(peak, audio.getMagnitude(0, block));
            }
        }).join();
        return peak;
    }
    void runTimer() { juce::MessageManager::getInstance()->runDispatchLoopUntil(60); }
};

} // namespace keyboard_handover

TEST(KeyboardHandover, KeysPlayedOnScreenSoundAndHostNotesShowOnIt)
{
    keyboard_handover::Rig rig;
    rig.processor.loadProgram(39); // sines, silent without a note
    rig.play(60);                  // past the start fade
    rig.runTimer();
    ASSERT_LT(rig.play(20), 1e-4f);

    for (const int key : {36, 48, 60, 72, 84})
    {
        rig.processor.keyboardState.noteOn(1, key, 0.8f);
        EXPECT_GT(rig.play(20), 0.01f) << key << ": a key played on screen";
        rig.processor.keyboardState.noteOff(1, key, 0.0f);
        rig.play(100);
        EXPECT_LT(rig.play(20), 1e-3f) << key << ": released on screen";
    }

    juce::MidiBuffer hostNote;
    hostNote.addEvent(juce::MidiMessage::noteOn(3, 64, 0.7f), 10);
    EXPECT_GT(rig.play(20, hostNote), 0.01f);
    EXPECT_FALSE(rig.processor.keyboardState.isNoteOn(3, 64)); // shown from the message thread only
    rig.runTimer();
    EXPECT_TRUE(rig.processor.keyboardState.isNoteOn(3, 64));
    // The host's own note is not played a second time by the display.
    juce::MidiBuffer hostOff;
    hostOff.addEvent(juce::MidiMessage::noteOff(3, 64), 0);
    rig.play(100, hostOff);
    EXPECT_LT(rig.play(20), 1e-3f);
    rig.runTimer();
    EXPECT_FALSE(rig.processor.keyboardState.isNoteOn(3, 64));

    // A transport that stops clears the display's keys.
    keyboard_handover::StoppingPlayHead head;
    rig.processor.setPlayHead(&head);
    juce::MidiBuffer held;
    held.addEvent(juce::MidiMessage::noteOn(1, 50, 0.7f), 0);
    rig.play(2, held);
    rig.runTimer();
    EXPECT_TRUE(rig.processor.keyboardState.isNoteOn(1, 50));
    head.playing = false;
    rig.play(2);
    rig.runTimer();
    EXPECT_FALSE(rig.processor.keyboardState.isNoteOn(1, 50));
    rig.processor.setPlayHead(nullptr);
}
