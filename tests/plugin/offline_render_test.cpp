// The offline renderer plays a design as the plug-in does: the same master
// volume, voices prepared the same way, so its render of some MIDI is what
// the plug-in plays for that MIDI.
#include "processor/PelkoProcessor.h"

#include "engine/random.h"
#include "patch_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using patch_render::note;

// Past the processor's start silence and fade-in.
constexpr uint32_t lead_in_ms = EngineHarness::start_silence_ms;

const metapatch_t& design(const char* name)
{
    static std::unique_ptr<metapatch_t[]> bank = [] {
        std::unique_ptr<metapatch_t[]> b(new metapatch_t[metapatch_bank_size]);
        metapatch_bank_load_factory(b.get());
        return b;
    }();
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        if (std::strcmp(bank[i].name, name) == 0)
            return bank[i];
    ADD_FAILURE() << "no design " << name;
    return bank[0];
}

// A chord struck over three milliseconds, held, then let go.
std::vector<note> chord()
{
    return {{0, 60, 110, 400}, {1, 64, 90, 400}, {2, 67, 127, 400}};
}

// The plug-in at 48 kHz in blocks of 48 samples, a fresh processor playing
// `patch` in poly mode: silence until the lead-in is over, then the notes.
std::vector<float> plugin_plays(const metapatch_t& patch, const std::vector<note>& notes, uint32_t ms)
{
    auto processor = std::make_unique<PelkoProcessor>();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.currentPatch = patch;
        processor->state.polyMode = synth_poly_mode_poly;
    }
    synth_random_seed(1);
    processor->setPlayConfigDetails(2, 2, 48000.0, synth_block_size);
    processor->prepareToPlay(48000.0, synth_block_size);
    std::vector<float> out;
    juce::AudioBuffer<float> audio(2, synth_block_size);
    for (uint32_t block = 0; block < lead_in_ms + ms; ++block)
    {
        audio.clear();
        juce::MidiBuffer midi;
        for (const note& n : notes)
        {
            if (lead_in_ms + n.time == block)
                midi.addEvent(juce::MidiMessage::noteOn(1, int(n.key), uint8_t(n.velocity)), 0);
            if (lead_in_ms + n.time + n.length == block)
                midi.addEvent(juce::MidiMessage::noteOff(1, int(n.key), uint8_t(0)), 0);
        }
        processor->processBlock(audio, midi);
        if (block >= lead_in_ms)
            for (int i = 0; i < synth_block_size; ++i)
                out.push_back(audio.getSample(0, i));
    }
    return out;
}

// What render_patch does.
std::vector<float> offline_render(const metapatch_t& patch, const std::vector<note>& notes, uint32_t ms)
{
    EngineHarness h;
    h.patch = patch;
    h.volume = patch_render::default_master_volume;
    synth_random_seed(1);
    h.prepare_for_playing();
    return h.play(notes, ms).first;
}

} // namespace

TEST(OfflineRender, PlaysWhatThePluginPlaysForTheSameMidi)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The start-up design, a struck one whose attack a muted voice would
    // cut, and one with delays and tempo-synced modulation.
    for (const char* name : {"First Light", "Music Box", "Beat Box"})
    {
        const metapatch_t& p = design(name);
        const std::vector<note> notes = chord();
        const uint32_t ms = patch_render::last_release(notes) + 500;
        const std::vector<float> plugin = plugin_plays(p, notes, ms);
        const std::vector<float> render = offline_render(p, notes, ms);
        ASSERT_EQ(plugin.size(), render.size());
        float peak = 0.0f, error = 0.0f;
        for (size_t i = 0; i < plugin.size(); ++i)
        {
            peak = std::max(peak, std::fabs(plugin[i]));
            error = std::max(error, std::fabs(plugin[i] - render[i]));
        }
        EXPECT_GT(peak, 0.01f) << name;
        EXPECT_LE(error, 1e-6f * peak) << name;
    }
}
