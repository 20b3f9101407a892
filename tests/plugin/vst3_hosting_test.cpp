// Loads the built VST3 bundle through JUCE's own hosting code, as a host
// would, so the wrapper, the exported factory and the bundle layout are
// covered, not just the processor class.

#include "host_parameter_names.h"
#include "vst3_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double hostRate = Vst3Host::rate;
constexpr int hostBlock = Vst3Host::block;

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
        const int samples = int(hostRate * 1.5);
        const int noteAt = int(hostRate * 0.3);
        Render out;
        juce::AudioBuffer<float> audio(channels, hostBlock);
        for (int done = 0; done < samples; done += hostBlock)
        {
            const int n = std::min(hostBlock, samples - done);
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

    ASSERT_EQ(r.left.size(), size_t(hostRate * 1.5));
    for (size_t i = 0; i < r.left.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(r.left[i])) << i;
        ASSERT_TRUE(std::isfinite(r.right[i])) << i;
    }
    for (size_t i = 0; i < size_t(hostRate * 0.25); ++i)
    {
        ASSERT_EQ(r.left[i], 0.0f) << i;
        ASSERT_EQ(r.right[i], 0.0f) << i;
    }
    float late = 0.0f;
    for (size_t i = size_t(hostRate * 0.6); i < r.left.size(); ++i)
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

// A damaged project hands the plug-in a damaged state chunk. The wrapper
// appends a trailer to the plug-in's own document: a zero word, a private
// tree, the tree's 8-byte size and "JUCEPrivateData". Whatever is damaged in
// it, loading must not crash or read outside the chunk, and since the
// document ahead of it is intact, the instance must end up in the saved state.
TEST_F(Vst3Hosting, DamagedStateTrailersLoadTheDocumentAndNeverCrash)
{
    auto first = create();
    ASSERT_NE(first, nullptr);
    first->setCurrentProgram(39);
    first->getParameters()[11]->setValueNotifyingHost(0.75f);
    ASSERT_NE(first->getBypassParameter(), nullptr);
    first->getBypassParameter()->setValueNotifyingHost(1.0f); // kept in the trailer's tree
    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    const juce::MemoryBlock chunk = Vst3Host::componentChunk(saved);
    const size_t identifier = std::strlen("JUCEPrivateData");
    ASSERT_GT(chunk.getSize(), 64u);
    ASSERT_EQ(std::memcmp(static_cast<const char*>(chunk.getData()) + chunk.getSize() - identifier, "JUCEPrivateData",
                          identifier), 0);
    uint64_t treeSize = 0;
    std::memcpy(&treeSize, static_cast<const char*>(chunk.getData()) + chunk.getSize() - identifier - 8, 8);
    ASSERT_LT(treeSize, chunk.getSize());
    const size_t document = chunk.getSize() - identifier - 16 - size_t(treeSize);

    // Every single bit flip in the last 32 bytes, then trailers whose size
    // word points outside the chunk or at the document, and a tree whose
    // child count is far beyond its bytes.
    std::vector<juce::MemoryBlock> damaged;
    for (size_t byte = chunk.getSize() - 32; byte < chunk.getSize(); ++byte)
        for (int bit = 0; bit < 8; ++bit)
        {
            juce::MemoryBlock copy(chunk);
            static_cast<uint8_t*>(copy.getData())[byte] ^= uint8_t(1u << bit);
            damaged.push_back(copy);
        }
    auto withTrailer = [&](const std::vector<uint8_t>& tree, uint64_t sizeWord) {
        juce::MemoryBlock copy(chunk.getData(), document);
        const uint64_t zero = 0;
        copy.append(&zero, 8);
        copy.append(tree.data(), tree.size());
        copy.append(&sizeWord, 8);
        copy.append("JUCEPrivateData", identifier);
        return copy;
    };
    for (uint64_t sizeWord : {uint64_t(-1), uint64_t(chunk.getSize()), uint64_t(chunk.getSize() - identifier - 16),
                              uint64_t(1) << 40, treeSize + 100})
        damaged.push_back(withTrailer({}, sizeWord));
    const std::vector<uint8_t> hugeChildren {'J', 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 'a', 0, 0, 0};
    damaged.push_back(withTrailer(hugeChildren, hugeChildren.size()));

    auto second = create();
    ASSERT_NE(second, nullptr);
    juce::MemoryBlock fresh;
    second->getStateInformation(fresh);
    // A sound trailer is still read.
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_EQ(second->getBypassParameter()->getValue(), 1.0f);
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        second->setStateInformation(fresh.getData(), int(fresh.getSize()));
        ASSERT_EQ(second->getCurrentProgram(), 0);
        const juce::MemoryBlock state = Vst3Host::withComponentChunk(saved, damaged[i]);
        second->setStateInformation(state.getData(), int(state.getSize()));
        ASSERT_EQ(second->getCurrentProgram(), 39) << "case " << i;
        ASSERT_NEAR(second->getParameters()[11]->getValue(), 0.75f, 1.0f / 127.0f) << "case " << i;
    }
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
    juce::AudioBuffer<float> audio(channels, hostBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    auto run = [&](int blocks, size_t* allocations) {
        for (int b = 0; b < blocks; ++b)
        {
            audio.clear();
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1, 48 + b % 24, 0.8f), b % hostBlock);
            midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (b + 12) % 24), (b * 7) % hostBlock);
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
