#include "processor/PelkoProcessor.h"

PelkoProcessor::PelkoProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool PelkoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Hosts often switch an instrument's input off; otherwise take mono or stereo.
    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled()
        || input == juce::AudioChannelSet::mono()
        || input == juce::AudioChannelSet::stereo();
}

void PelkoProcessor::prepareToPlay (double, int) {}

void PelkoProcessor::releaseResources() {}

void PelkoProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // The buffer arrives holding the input bus; an instrument must not pass it through.
    audio.clear();
    midi.clear();
}

juce::AudioProcessorEditor* PelkoProcessor::createEditor() { return nullptr; }
bool PelkoProcessor::hasEditor() const { return false; }

const juce::String PelkoProcessor::getName() const { return PELKO_PRODUCT_NAME; }
bool PelkoProcessor::acceptsMidi() const { return true; }
bool PelkoProcessor::producesMidi() const { return false; }
bool PelkoProcessor::isMidiEffect() const { return false; }
bool PelkoProcessor::supportsMPE() const { return true; }
double PelkoProcessor::getTailLengthSeconds() const { return 0.0; }

int PelkoProcessor::getNumPrograms() { return 1; }
int PelkoProcessor::getCurrentProgram() { return 0; }
void PelkoProcessor::setCurrentProgram (int) {}
const juce::String PelkoProcessor::getProgramName (int) { return {}; }
void PelkoProcessor::changeProgramName (int, const juce::String&) {}

void PelkoProcessor::getStateInformation (juce::MemoryBlock&) {}
void PelkoProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PelkoProcessor();
}
