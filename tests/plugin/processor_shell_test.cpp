/*
 * Checks the processor from the host's side: its buses, the layouts it accepts, the answers it
 * gives about itself, and one processed block. Each fixture test gets a newly built processor, so
 * none depends on another's order. Only the rendering test prepares it for playback; the others
 * query it as constructed.
 */
#include "processor/PelkoProcessor.h"

#include <gtest/gtest.h>

namespace
{

class ProcessorShell : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so JUCE is up before the
    // processor exists and outlasts it.
    juce::ScopedJuceInitialiser_GUI juce;
    PelkoProcessor processor;
};

TEST_F (ProcessorShell, HasStereoInputAndOutputBuses)
{
    // These counts are asserted, not merely expected, because the code below dereferences bus 0 in
    // each direction.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);

    const auto* input = processor.getBus (true, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_TRUE (input->isEnabled());
    EXPECT_EQ (input->getCurrentLayout(), juce::AudioChannelSet::stereo());

    const auto* output = processor.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_TRUE (output->isEnabled());
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_F (ProcessorShell, AcceptsMonoOrStereoOutputOnly)
{
    auto layout = processor.getBusesLayout();

    // Only the output entry of this local copy changes; the input stays stereo, so stereo in with
    // mono out must pass.
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));

    layout.getChannelSet (false, 0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
}

TEST_F (ProcessorShell, IsAnMpeInstrument)
{
    EXPECT_EQ (processor.getName(), "Pelko V");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.supportsMPE());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
}

TEST_F (ProcessorShell, RendersSilence)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 48;

    // The channel counts, rate and block size are set before preparing, as a host does; 48 samples
    // at 48 kHz make one millisecond.
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Arrives holding the host's input signal, which must not leak through.
    juce::AudioBuffer<float> audio (2, blockSize);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int sample = 0; sample < blockSize; ++sample)
            audio.setSample (channel, sample, 0.5f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);

    processor.processBlock (audio, midi);

    // Asserting stops at the first nonzero sample instead of reporting up to 96 failures.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int sample = 0; sample < blockSize; ++sample)
            ASSERT_EQ (audio.getSample (channel, sample), 0.0f) << "channel " << channel << ", sample " << sample;

    // The buffer carries MIDI both ways, so a note left in it would go back to the host as output.
    EXPECT_TRUE (midi.isEmpty());

    processor.releaseResources();
}

TEST (PluginHosting, Vst3FormatIsAvailable)
{
    // This test has no fixture, so it starts JUCE itself.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    EXPECT_EQ (format.getName(), "VST3");
}

} // namespace
