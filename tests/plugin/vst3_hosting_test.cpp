// Loads the built VST3 bundle through JUCE's own hosting code, as a host
// would, so the wrapper, the exported factory and the bundle layout are
// covered, not just the processor class.

#include "host_parameter_names.h"
#include "vst3_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double rate = Vst3Host::rate;
constexpr int block = Vst3Host::block;

struct Render
{
    std::vector<float> left, right;
};

class Vst3Hosting : public ::testing::Test
{
protected:
    // The test thread becomes the message thread, which VST3 requires for
    // creation and for state calls.
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3Host host;
    juce::OwnedArray<juce::PluginDescription>& types = host.types;

    void SetUp() override { host.load(); }

    std::unique_ptr<juce::AudioPluginInstance> create() { return host.create(); }

    // Plays 1.5 s in host-sized blocks with a note-on at 0.3 s and silent input.
    static Render play(juce::AudioPluginInstance& plugin)
    {
        const int channels = Vst3Host::channels(plugin);
        const int samples = int(rate * 1.5);
        const int noteAt = int(rate * 0.3);
        Render out;
        juce::AudioBuffer<float> audio(channels, block);
        for (int done = 0; done < samples; done += block)
        {
            const int n = std::min(block, samples - done);
            audio.setSize(channels, n, false, false, true);
            audio.clear();
            juce::MidiBuffer midi;
            if (noteAt >= done && noteAt < done + n)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), noteAt - done);
            plugin.processBlock(audio, midi);
            for (int i = 0; i < n; ++i)
            {
                out.left.push_back(audio.getSample(0, i));
                out.right.push_back(audio.getSample(1, i));
            }
        }
        return out;
    }

    static void prepare(juce::AudioPluginInstance& plugin) { Vst3Host::prepare(plugin); }
};

} // namespace

TEST_F(Vst3Hosting, DescriptionNamesAnInstrumentWithStereoBuses)
{
    const juce::PluginDescription& d = *types[0];
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_EQ(d.name, "Pelko V");
    EXPECT_EQ(d.version, "1.2.2");
    EXPECT_EQ(d.manufacturerName, "Pelko");
    EXPECT_TRUE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 2);
    EXPECT_EQ(d.numOutputChannels, 2);
}

TEST_F(Vst3Hosting, ParametersAndPrograms)
{
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Pelko V");
    EXPECT_TRUE(plugin->acceptsMidi());

    const juce::StringArray names(host_parameter_names, int(std::size(host_parameter_names)));
    // The wrapper may append its own bypass and program parameters.
    const auto& params = plugin->getParameters();
    ASSERT_GE(params.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(params[i]->getName(100), names[i]) << i;

    EXPECT_EQ(plugin->getNumPrograms(), 200);
    EXPECT_FALSE(plugin->getProgramName(0).isEmpty());
    EXPECT_FALSE(plugin->getProgramName(199).isEmpty());
}

TEST_F(Vst3Hosting, RendersSilentStartThenTheNote)
{
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    prepare(*plugin);
    const Render r = play(*plugin);
    plugin->releaseResources();

    ASSERT_EQ(r.left.size(), size_t(rate * 1.5));
    for (size_t i = 0; i < r.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(r.left[i])) << i;
        ASSERT_TRUE(std::isfinite(r.right[i])) << i;
    }
    for (size_t i = 0; i < size_t(rate * 0.25); ++i)
    {
        ASSERT_EQ(r.left[i], 0.0f) << i;
        ASSERT_EQ(r.right[i], 0.0f) << i;
    }
    float late = 0.0f;
    for (size_t i = size_t(rate * 0.6); i < r.left.size(); ++i)
        late = std::max({late, std::fabs(r.left[i]), std::fabs(r.right[i])});
    EXPECT_GT(late, 0.01f);
}

TEST_F(Vst3Hosting, ComponentStateRoundTripsIntoASecondInstance)
{
    auto first = create();
    auto second = create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Leave the defaults, so the state carries something a fresh instance
    // lacks: a design that draws no random values and whose sound follows
    // Timbre (sines, Timbre raising the top one), then Timbre and Space set
    // by the host. The program announces its Timbre, which the host hands
    // back after its own write: the write still wins.
    first->setCurrentProgram(39);
    first->getParameters()[0]->setValueNotifyingHost(0.25f);
    first->getParameters()[11]->setValueNotifyingHost(0.75f);

    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    ASSERT_GT(saved.getSize(), 0u);
    second->setStateInformation(saved.getData(), int(saved.getSize()));

    prepare(*first);
    prepare(*second);
    const Render a = play(*first);
    const Render b = play(*second);
    first->releaseResources();
    second->releaseResources();

    ASSERT_EQ(a.left.size(), b.left.size());
    float late = 0.0f;
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        ASSERT_EQ(a.left[i], b.left[i]) << i;
        ASSERT_EQ(a.right[i], b.right[i]) << i;
        late = std::max(late, std::fabs(a.left[i]));
    }
    EXPECT_GT(late, 0.01f); // the comparison was not between two silences
}

// JUCE's VST3 wrapper reads the parameters right after the component state is
// set, so a loaded state must show in them at once (a host reopening a
// project shows these values). The first instance reports the host's own
// value, the second the byte it stored, so they agree within one step.
TEST_F(Vst3Hosting, LoadedStateIsVisibleInTheHostParameters)
{
    auto first = create();
    auto second = create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->getParameters()[0]->setValueNotifyingHost(0.25f);
    first->getParameters()[11]->setValueNotifyingHost(0.75f);

    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    for (int i : {0, 11})
        EXPECT_NEAR(second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(), 1.0f / 127.0f) << i;
}

#include "alloc_counter.h"

TEST_F(Vst3Hosting, ProcessingAllocatesNothing)
{
    // The bundle runs inside this process, so the counting allocator sees
    // every allocation the wrapper and the processor make during process.
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    prepare(*plugin);
    const int channels = Vst3Host::channels(*plugin);
    juce::AudioBuffer<float> audio(channels, block);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    auto run = [&](int blocks, size_t* allocations) {
        for (int b = 0; b < blocks; ++b)
        {
            audio.clear();
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1, 48 + b % 24, 0.8f), b % block);
            midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (b + 12) % 24), (b * 7) % block);
            if (allocations == nullptr)
            {
                plugin->processBlock(audio, midi);
                continue;
            }
            alloc_counter::Scope scope;
            plugin->processBlock(audio, midi);
            *allocations += scope.count();
        }
    };
    run(20, nullptr); // the host side settles its own buffers
    size_t allocations = 0;
    run(200, &allocations);
    plugin->releaseResources();
    EXPECT_EQ(allocations, 0u);
}
