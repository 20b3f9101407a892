// Loads the built VST3 bundle through JUCE's own hosting code, as a host
// would. The test thread must be JUCE's message thread (VST3 creates
// instances and sets state there).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#ifndef PELKO_VST3_BUNDLE
#error "PELKO_VST3_BUNDLE must name the built Pelko V.vst3 bundle"
#endif

// Runs the message loop (which also serves a loaded plug-in's X events and
// timers through the host's run loop) until `done` or the time limit.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32(timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

struct Vst3Host
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    juce::AudioPluginFormatManager formats;
    juce::OwnedArray<juce::PluginDescription> types;

    // Finds the bundle's one plug-in; fails the test when it cannot.
    void load()
    {
        formats.addFormat(new juce::VST3PluginFormat());
        const juce::File bundle(PELKO_VST3_BUNDLE);
        ASSERT_TRUE(bundle.isDirectory()) << bundle.getFullPathName();
        ASSERT_EQ(formats.getNumFormats(), 1);
        formats.getFormat(0)->findAllTypesForFile(types, bundle.getFullPathName());
        ASSERT_EQ(types.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = formats.createPluginInstance(*types[0], rate, block, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    static void prepare(juce::AudioPluginInstance& plugin)
    {
        plugin.setPlayConfigDetails(2, 2, rate, block);
        plugin.prepareToPlay(rate, block);
    }

    // The plug-in's own state chunk (what its component wrote) inside the
    // host's saved state, and a host state made around a given chunk.
    static juce::MemoryBlock componentChunk(const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;
        const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
        if (xml != nullptr)
            if (const auto* component = xml->getChildByName("IComponent"))
                chunk.fromBase64Encoding(component->getAllSubText());
        return chunk;
    }

    static juce::MemoryBlock withComponentChunk(const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        juce::MemoryBlock result;
        auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), int(hostState.getSize()));
        if (xml == nullptr)
            return result;
        if (auto* component = xml->getChildByName("IComponent"))
        {
            component->deleteAllTextElements();
            component->addTextElement(chunk.toBase64Encoding());
        }
        juce::AudioProcessor::copyXmlToBinary(*xml, result);
        return result;
    }

    static int channels(const juce::AudioPluginInstance& plugin)
    {
        return std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    }
};
