// Loads the built VST3 bundle through JUCE's own hosting code, as a host
// would. The test thread must be JUCE's message thread (VST3 creates
// instances and sets state there).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#ifndef PELKO_VST3_BUNDLE
#error "PELKO_VST3_BUNDLE must name the built Pelko V.vst3 bundle"
#endif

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

    static int channels(const juce::AudioPluginInstance& plugin)
    {
        return std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    }
};
