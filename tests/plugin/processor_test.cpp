#include "processor/PelkoProcessor.h"

#include "host_parameter_names.h"
#include "key_tuning_change.h"
#include "patch/edit.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <random>
#include <thread>
#include <vector>

namespace {

class Processor : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PelkoProcessor> processor = std::make_unique<PelkoProcessor>();

    void prepare(double rate, int block)
    {
        processor->setPlayConfigDetails(2, 2, rate, block);
        processor->prepareToPlay(rate, block);
    }

    // Plays `samples` samples in blocks of `block` (or random sizes up to
    // `block` when random is set), with MIDI events placed at absolute sample
    // times, and returns the left and right output.
    std::pair<std::vector<float>, std::vector<float>> play(int samples, int block,
                                                           std::vector<std::pair<int, juce::MidiMessage>> events = {},
                                                           bool random = false, const std::vector<float>* input = nullptr)
    {
        std::vector<float> left, right;
        std::mt19937 rng(9);
        juce::AudioBuffer<float> audio(2, 4 * block + 1);
        for (int done = 0; done < samples;)
        {
            const int n = std::min(samples - done, random ? 1 + int(rng() % uint32_t(4 * block)) : block);
            audio.setSize(2, n, false, false, true);
            audio.clear();
            if (input != nullptr) // host input on both channels
                for (int ch = 0; ch < 2; ++ch)
                    audio.copyFrom(ch, 0, input->data() + done, n);
            juce::MidiBuffer midi;
            for (const auto& [time, message] : events)
                if (time >= done && time < done + n)
                    midi.addEvent(message, time - done);
            processor->processBlock(audio, midi);
            EXPECT_TRUE(midi.isEmpty());
            for (int i = 0; i < n; ++i)
            {
                left.push_back(audio.getSample(0, i));
                right.push_back(audio.getSample(1, i));
            }
            done += n;
        }
        return {left, right};
    }

    // Makes the current patch one sine oscillator without reverb.
    void use_sine_patch()
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        metapatch_t& p = processor->state.currentPatch;
        metapatch_init_empty(&p);
        uint8_t mask[metapatch_change_mask_size];
        metapatch_edit_t e {};
        e.kind = metapatch_edit_set_param;
        e.section = metapatch_section_general;
        e.slot = metapatch_block_reverb;
        e.parameter = 0;
        e.value = 1; // reverb bypassed
        metapatch_apply_edit(&p, e, mask);
    }

    // Makes the current patch play the host's input (left channel) in place
    // of its first oscillator, or play neither.
    void listen_to_input(bool on)
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        uint8_t* mix = metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_general,
                                            metapatch_block_mix_main);
        mix[0] = 0;             // oscillator 1 out of the Main bus
        mix[3] = on ? 127 : 0;  // input level
        mix[7] = on ? 1 : 0;    // the left input channel, or noise
    }
};

} // namespace

TEST_F(Processor, IdentityBusesAndPrograms)
{
    EXPECT_EQ(processor->getName(), "Pelko V");
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_TRUE(processor->supportsMPE());
    EXPECT_EQ(processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor->getNumPrograms(), 200);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_EQ(processor->getProgramName(0), "First Light");
    EXPECT_TRUE(processor->getProgramName(200).isEmpty());
    EXPECT_TRUE(processor->getProgramName(-1).isEmpty());
    EXPECT_EQ(processor->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");

    auto layout = processor->getBusesLayout();
    layout.getChannelSet(false, 0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE(processor->checkBusesLayoutSupported(layout));
    layout.getChannelSet(false, 0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE(processor->checkBusesLayoutSupported(layout));
}

TEST_F(Processor, SilentBeforePrepareAndDuringTheStartFade)
{
    juce::AudioBuffer<float> audio(2, 64);
    audio.clear();
    audio.setSample(0, 3, 0.7f);
    juce::MidiBuffer midi;
    processor->processBlock(audio, midi); // not prepared: silence
    EXPECT_EQ(audio.getMagnitude(0, 64), 0.0f);

    prepare(48000.0, 48);
    const auto [l, r] = play(48000, 48, {{0, juce::MidiMessage::noteOn(1, 60, 1.0f)}});
    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ(l[size_t(i)], 0.0f) << i;
    float late = 0.0f;
    for (size_t i = 24000; i < l.size(); ++i)
        late = std::max(late, std::fabs(l[i]));
    EXPECT_GT(late, 0.01f);
}

TEST_F(Processor, NotePlaysInTuneAtHostRates)
{
    for (const auto& [rate, block, random] : {std::tuple {44100.0, 512, false}, std::tuple {48000.0, 48, false},
                                             std::tuple {96000.0, 256, true}})
    {
        processor = std::make_unique<PelkoProcessor>();
        use_sine_patch();
        prepare(rate, block);
        const int samples = int(rate * 1.5);
        // Random sizes go up to four times the prepared block.
        const auto [l, r] = play(samples, block, {{int(rate * 0.3), juce::MidiMessage::noteOn(1, 69, 1.0f)}}, random);
        ASSERT_EQ(int(l.size()), samples);
        for (float x : l)
            ASSERT_TRUE(std::isfinite(x));
        const double f = signal_measure::frequency(l, size_t(rate * 0.8), rate);
        EXPECT_NEAR(1200.0 * std::log2(f / 440.0), 0.0, 1.0) << rate;
        double sum = 0.0;
        for (size_t i = size_t(rate * 0.8); i < l.size(); ++i)
            sum += double(l[i]) * l[i];
        // Centre pan, full level; master volume 160/255 through the render gain curve.
        EXPECT_GT(std::sqrt(sum / (l.size() - rate * 0.8)), 0.05) << rate;
    }
}

// The input bus is converted only while the patch listens to it; a patch
// that starts listening again hears the input at once, in tune and at its
// level, with nothing stale from before.
TEST_F(Processor, AudioInputIsHeardWheneverThePatchListens)
{
    constexpr double rate = 44100.0;
    use_sine_patch();
    auto listen = [&](bool on) { listen_to_input(on); };
    listen(true);
    prepare(rate, 512);
    const auto input = signal_measure::sine(size_t(rate * 6), 1000.0, 0.25, rate);
    // A second each; the note holds the voice open throughout.
    const int part = int(rate);
    std::vector<std::pair<int, juce::MidiMessage>> note = {{0, juce::MidiMessage::noteOn(1, 60, 1.0f)}};
    const std::vector<float> heard = play(part, 512, note, false, &input).first;
    listen(false);
    const std::vector<float> rest = play(part, 512, {}, false, &input).first;
    listen(true);
    const std::vector<float> again = play(part, 512, {}, false, &input).first;

    const double level = signal_measure::rms(heard, size_t(rate * 0.6)); // past the start fade
    EXPECT_GT(level, 0.01);
    EXPECT_NEAR(signal_measure::frequency(heard, size_t(rate * 0.6), rate), 1000.0, 2.0);
    EXPECT_LT(signal_measure::rms(rest, size_t(rate * 0.2)), level * 1e-3); // the input level's ramp has closed
    EXPECT_NEAR(signal_measure::frequency(again, size_t(rate * 0.2), rate), 1000.0, 2.0);
    EXPECT_NEAR(signal_measure::db(signal_measure::rms(again, size_t(rate * 0.2)) / level), 0.0, 0.5);
}

// A steady tone on the input comes out as that tone, with no gap and no
// repeated stretch, at every host rate and block size: the input's
// hand-over to the engine's fixed blocks never runs dry or over. The host
// prepares for the largest block and hands that, a smaller fixed size, or
// sizes that vary from block to block.
TEST_F(Processor, InputToneHasNoGapOrRepeatAtAnyRateOrBlockSize)
{
    constexpr double tone = 437.0; // no whole number of cycles in an engine block
    constexpr double seconds = 1.3, steadyFrom = 0.55; // past the start fade
    struct Case
    {
        double rate;
        int prepared, block; // block 0: sizes varying from 1 to prepared
    };
    std::vector<Case> cases;
    for (const double rate : {8000.0, 22050.0, 44100.0, 44101.0, 48000.0, 48001.0, 62500.0, 88200.0, 96000.0,
                              96001.0, 176400.0, 192000.0, 191999.0})
    {
        for (const int block : {1, 17, 48, 64, 512, 4096})
            cases.push_back({rate, block, block});
        cases.push_back({rate, 4096, 1});
        cases.push_back({rate, 4096, 64});
        cases.push_back({rate, 512, 0});
        cases.push_back({rate, 4096, 0});
    }
    double worst = 0.0;
    use_sine_patch();
    listen_to_input(true);
    for (const Case& c : cases)
    {
        prepare(c.rate, c.prepared); // the host prepares again for each case
        const size_t total = size_t(c.rate * seconds);
        const std::vector<float> input = signal_measure::sine(total, tone, 0.25, c.rate);
        std::vector<float> out;
        out.reserve(total);
        std::mt19937 rng(uint32_t(c.rate) + uint32_t(c.prepared));
        juce::AudioBuffer<float> audio(2, c.prepared);
        for (size_t done = 0; done < total;)
        {
            const int wanted = c.block > 0 ? c.block : 1 + int(rng() % uint32_t(c.prepared));
            const int n = int(std::min<size_t>(total - done, size_t(wanted)));
            audio.setSize(2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                audio.copyFrom(ch, 0, input.data() + done, n);
            juce::MidiBuffer midi;
            if (done == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0); // holds the voice open
            processor->processBlock(audio, midi);
            out.insert(out.end(), audio.getReadPointer(0), audio.getReadPointer(0) + n);
            done += size_t(n);
        }

        // The best-fitting steady tone, and how far the output strays from it.
        const size_t from = size_t(c.rate * steadyFrom);
        double ss = 0.0, sc = 0.0;
        for (size_t i = from; i < total; ++i)
        {
            const double w = juce::MathConstants<double>::twoPi * tone * double(i) / c.rate;
            ss += out[i] * std::sin(w);
            sc += out[i] * std::cos(w);
        }
        const double a = 2.0 * ss / double(total - from), b = 2.0 * sc / double(total - from);
        const double amplitude = std::hypot(a, b);
        double stray = 0.0;
        size_t where = from;
        for (size_t i = from; i < total; ++i)
        {
            const double w = juce::MathConstants<double>::twoPi * tone * double(i) / c.rate;
            const double e = std::fabs(out[i] - (a * std::sin(w) + b * std::cos(w)));
            if (e > stray)
                stray = e, where = i;
        }
        const double relative = amplitude > 0.0 ? stray / amplitude : 1.0;
        worst = std::max(worst, relative);
        EXPECT_GT(amplitude, 0.02) << c.rate << " Hz, blocks " << c.block << " of " << c.prepared;
        EXPECT_LT(relative, 0.01) << c.rate << " Hz, blocks " << c.block << " of " << c.prepared << ": at "
                                  << double(where) / c.rate << " s";
    }
    std::printf("largest departure from the steady tone: %.2g of its amplitude\n", worst);
}

TEST_F(Processor, MidiProgramChangeAndTuningDumpReachTheState)
{
    prepare(48000.0, 48);
    std::vector<uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, 0x02, 'W', 'e', 'l', 'l'};
    dump.resize(22, 0);
    for (int k = 0; k < 128; ++k)
        dump.insert(dump.end(), {uint8_t(k == 69 ? 70 : k), 0, 0});
    dump.push_back(0);
    dump.push_back(0xF7);
    play(4800, 48, {{480, juce::MidiMessage::programChange(1, 5)},
                    {960, juce::MidiMessage(dump.data(), int(dump.size()))}});
    const juce::SpinLock::ScopedLockType lock(processor->stateLock);
    EXPECT_EQ(processor->state.bankIndex, 5u);
    EXPECT_STREQ(processor->state.currentPatch.name, processor->state.bank[5].name);
    EXPECT_EQ(processor->state.tunings[2].table.semitone[69], 70);
    EXPECT_STREQ(processor->state.tunings[2].name, "Well");
    EXPECT_EQ(processor->undoRing.position, 2);
}

TEST_F(Processor, ModeReportsAndHostProgramSelection)
{
    prepare(48000.0, 48);
    play(4800, 48, {{100, juce::MidiMessage::controllerEvent(1, 127, 0)}});
    EXPECT_EQ(processor->reportedPolyMode.load(), synth_poly_mode_poly);
    EXPECT_EQ(processor->engineState().poly_mode, synth_poly_mode_poly);

    processor->setCurrentProgram(3);
    EXPECT_EQ(processor->getCurrentProgram(), 3);
    processor->setCurrentProgram(500);
    EXPECT_EQ(processor->getCurrentProgram(), 3);
    processor->changeProgramName(3, "  <Fresh> Name That Is Long");
    EXPECT_EQ(processor->getProgramName(3), "  Fresh Name Tha");
}

// Whatever state the processor accepts, from the host or by MIDI, reloads to
// itself: a second instance given its saved state holds the same state.
TEST_F(Processor, StateRoundTripsIntoASecondInstance)
{
    processor->changeProgramName(7, "Kept");
    // Bulk dumps name their tunings with any 7-bit bytes: control characters,
    // '<', spaces, a NUL, none at all in a full field. Slots 4 to 7 get
    // random names, as random MIDI traffic would give them.
    prepare(48000.0, 48);
    std::mt19937 rng(44);
    std::vector<std::pair<int, juce::MidiMessage>> dumps;
    const std::string names[4] = {"A\001B\nC", "<Well> & \"Co\"", "  Spaced  ", "ABCDEFGHIJKLMNOP"};
    for (int slot = 0; slot < tuning_slot_count; ++slot)
    {
        std::vector<uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, uint8_t(slot)};
        for (size_t i = 0; i < tuning_slot_name_size; ++i)
            dump.push_back(slot < 4 ? uint8_t(i < names[slot].size() ? names[slot][i] : 0) : uint8_t(rng() % 128));
        for (int k = 0; k < 128; ++k)
            dump.insert(dump.end(), {uint8_t(k == 60 ? 61 : k), 0, uint8_t(slot)});
        dump.insert(dump.end(), {0, 0xF7});
        dumps.push_back({100 + 48 * slot, juce::MidiMessage(dump.data(), int(dump.size()))});
    }
    play(4800, 48, dumps);
    auto nameOf = [](const PelkoProcessor& p, int slot) {
        const char* name = p.state.tunings[slot].name;
        return std::string(name, tuning_slot_name_length(name));
    };
    EXPECT_EQ(nameOf(*processor, 0), "ABC");
    EXPECT_EQ(nameOf(*processor, 1), "Well & \"Co\"");
    EXPECT_EQ(nameOf(*processor, 2), "Spaced");
    EXPECT_EQ(nameOf(*processor, 3), "ABCDEFGHIJKLMNOP");

    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    auto second = std::make_unique<PelkoProcessor>();
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_EQ(second->getProgramName(7), "Kept");
    for (int slot = 0; slot < tuning_slot_count; ++slot)
    {
        EXPECT_EQ(
            std::memcmp(processor->state.tunings[slot].name, second->state.tunings[slot].name, tuning_slot_name_size),
            0)
            << slot << ": " << nameOf(*processor, slot) << " reloads as " << nameOf(*second, slot);
        EXPECT_EQ(std::memcmp(&processor->state.tunings[slot].table, &second->state.tunings[slot].table,
                              sizeof(KeyTuningTable)),
                  0)
            << slot;
        EXPECT_EQ(second->state.tunings[slot].table.fraction[3], slot) << slot;
    }

    // A rejected document changes nothing.
    const char junk[] = "not a state";
    second->setStateInformation(junk, sizeof junk);
    EXPECT_EQ(second->getProgramName(7), "Kept");
}

TEST_F(Processor, HostParameters)
{
    const auto& params = processor->getParameters();
    static_assert(std::size(host_parameter_names) == hostParameterCount);
    ASSERT_EQ(params.size(), hostParameterCount);
    const juce::StringArray names(host_parameter_names, hostParameterCount);
    for (int i = 0; i < hostParameterCount; ++i)
    {
        EXPECT_EQ(params[i]->getName(100), names[i]) << i;
        EXPECT_EQ(params[i]->getNumSteps(), i == 32 ? 10 : 128) << i;
        EXPECT_EQ(params[i]->isDiscrete(), i == 32) << i;
        EXPECT_FALSE(params[i]->isBoolean());
    }
    EXPECT_EQ(params[19]->getName(8), "Position");
    EXPECT_EQ(params[16]->getName(8), "Timbre");
    EXPECT_EQ(params[7]->getName(8), "Pitch (s");
    EXPECT_EQ(params[28]->getDefaultValue(), 1.0f); // "Volume" 127, not silence
    EXPECT_NEAR(params[7]->getDefaultValue(), 64.0f / 127.0f, 1e-6);

    // A host's reset to defaults gives every byte a fresh patch holds.
    metapatch_t fresh {};
    metapatch_init_defaults(&fresh);
    prepare(48000.0, 48);
    play(48, 48); // the parameters mirror the factory patch
    for (int i = 0; i < hostParameterCount; ++i)
        params[i]->setValue(params[i]->getDefaultValue());
    play(48, 48); // host writes reach the patch at the next block
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        for (int i = 0; i < hostParameterCount; ++i)
        {
            const metapatch_param_coords_t c = hostParameterCoords[i];
            EXPECT_EQ(metapatch_slot_bytes(processor->state.currentPatch.body, c.section, c.slot)[c.parameter],
                      metapatch_slot_bytes(fresh.body, c.section, c.slot)[c.parameter])
                << names[i];
        }
    }

    juce::AudioProcessorParameter* tuning = params[32];
    tuning->setValue(0.5f);
    EXPECT_EQ(tuning->getText(tuning->getValue(), 128), "Tuning 4");
    EXPECT_EQ(tuning->getValueForText("None"), 1.0f);
    EXPECT_EQ(tuning->getText(1.0f, 128), "None");

    // Every byte survives setValue(getValue()).
    int notifications = 0;
    processor->parameterListener = [&](metapatch_param_coords_t) { ++notifications; };
    for (int b = 0; b < 128; ++b)
    {
        params[0]->setValue(float(b) / 127.0f);
        const float v = params[0]->getValue();
        params[0]->setValue(v);
        EXPECT_EQ(params[0]->getValue(), v) << b;
    }
    const int before = notifications;
    params[0]->setValue(params[0]->getValue()); // no change, no notification
    EXPECT_EQ(notifications, before);
    EXPECT_GE(notifications, 127);

    // A host write reaches the saved state.
    params[28]->setValue(0.0f);
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    auto second = std::make_unique<PelkoProcessor>();
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_EQ(second->state.currentPatch.body[metapatch_general_volume], 0);
}

namespace {

// A host transport the test drives.
struct TestPlayHead final : juce::AudioPlayHead
{
    bool playing = false;
    double bpm = 100.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setBpm(bpm);
        info.setPpqPosition(0.0);
        return info;
    }
};

} // namespace

TEST_F(Processor, TransportStopReleasesKeysAndHostTempoDrivesTheClock)
{
    TestPlayHead head;
    processor->setPlayHead(&head);
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_poly;
    }
    prepare(48000.0, 48);
    head.playing = true;
    play(4800, 48, {{480, juce::MidiMessage::noteOn(1, 60, 1.0f)}, {480, juce::MidiMessage::noteOn(1, 64, 1.0f)}});
    EXPECT_EQ(processor->clockSource.load(), 3);
    int held = 0;
    for (int s = 0; s < synth_voice_count; ++s)
        held += processor->engineState().notes[s].key_count;
    EXPECT_EQ(held, 2);

    head.playing = false;
    play(480, 48);
    for (int s = 0; s < synth_voice_count; ++s)
        EXPECT_EQ(processor->engineState().notes[s].key_count, 0) << s;
    EXPECT_EQ(processor->clockSource.load(), 1);
    processor->setPlayHead(nullptr);
}

TEST_F(Processor, PolyphonyAndModeChangesApplyAtTheNextBlock)
{
    prepare(48000.0, 48);
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_mpe;
        processor->state.polyphony = 4;
    }
    play(480, 48, {{48, juce::MidiMessage::noteOn(2, 60, 1.0f)}, {48, juce::MidiMessage::noteOn(3, 64, 1.0f)}});
    synth_engine_t& e = processor->engineState();
    EXPECT_EQ(e.poly_mode, synth_poly_mode_mpe);
    EXPECT_EQ(e.slot_count, 4u);
    int mpeVoices = 0;
    for (int s = 0; s < 4; ++s)
        mpeVoices += e.slot_channel[s] == 1 || e.slot_channel[s] == 2;
    EXPECT_EQ(mpeVoices, 2);
    EXPECT_EQ(processor->activeTuningIndex.load(), 0); // the factory patch asks for the global tuning
}

TEST_F(Processor, UndoRedoAndBankEditsThroughTheProcessor)
{
    const juce::String first = processor->getProgramName(0), second = processor->getProgramName(1);
    EXPECT_TRUE(processor->movePatch(0, 1));
    EXPECT_EQ(processor->getProgramName(1), first);
    EXPECT_EQ(processor->getCurrentProgram(), 1); // the current patch follows its slot
    EXPECT_FALSE(processor->movePatch(3, 3));
    EXPECT_FALSE(processor->movePatch(-1, 3));
    EXPECT_FALSE(processor->movePatch(3, 200));

    metapatch_t empty;
    metapatch_init_empty(&empty);
    processor->replaceCurrentPatch(empty);
    EXPECT_EQ(processor->getProgramName(1), "(empty)");

    processor->undo();
    EXPECT_EQ(processor->getProgramName(1), first);
    processor->undo();
    EXPECT_EQ(processor->getProgramName(0), first);
    EXPECT_EQ(processor->getProgramName(1), second);
    processor->undo(); // nothing left: no change
    processor->redo();
    processor->redo();
    EXPECT_EQ(processor->getProgramName(1), "(empty)");
}

// An undo or redo that swaps module kinds is a patch change: the voices fade
// over and rebuild over several blocks, as after a program change, instead of
// rebuilding every module in one block. A parameter's undo plays on.
TEST_F(Processor, UndoThatSwapsModuleKindsFadesOverLikeAProgramChange)
{
    prepare(48000.0, 48);
    uint64_t other = 0;
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_poly;
        const uint8_t* now = processor->state.currentPatch.body;
        for (other = 0; other < uint64_t(metapatch_bank_size); ++other)
            if (metapatch_slot_bytes(processor->state.bank[other].body, metapatch_section_osc, 0)[0] !=
                metapatch_slot_bytes(now, metapatch_section_osc, 0)[0])
                break;
    }
    ASSERT_LT(other, uint64_t(metapatch_bank_size));
    const synth_engine_t& e = processor->engineState();
    auto settled = [&] {
        for (int b = 0; b < 2000 && (b < 4 || e.patch_reset || e.rebuilding); ++b)
            play(48, 48);
        return !e.patch_reset && !e.rebuilding;
    };
    play(480, 48, {{0, juce::MidiMessage::noteOn(1, 60, 1.0f)}});
    processor->loadProgram(other);
    ASSERT_TRUE(settled());

    processor->undo();
    play(48, 48);
    EXPECT_TRUE(e.patch_reset || e.rebuilding);
    ASSERT_TRUE(settled());
    processor->redo();
    play(48, 48);
    EXPECT_TRUE(e.patch_reset || e.rebuilding);
    ASSERT_TRUE(settled());

    processor->pushUndoSnapshot();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        metapatch_slot_bytes(processor->state.currentPatch.body, metapatch_section_general,
                             metapatch_block_general)[metapatch_general_volume] ^= 1;
    }
    play(48, 48);
    processor->undo();
    play(48, 48);
    EXPECT_FALSE(e.patch_reset || e.rebuilding);
}

TEST_F(Processor, AnUnusableSampleRateGivesSilenceWithoutHanging)
{
    prepare(10.0, 64); // far outside the converter's ratio limits
    const auto [l, r] = play(640, 64, {{0, juce::MidiMessage::noteOn(1, 60, 1.0f)}});
    for (float x : l)
        ASSERT_EQ(x, 0.0f);
}

#include "alloc_counter.h"

TEST_F(Processor, AudioCallbackAllocatesNothing)
{
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_poly;
    }
    prepare(44100.0, 512);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    size_t allocations = 0;
    // The keys go round every 40 blocks, more held than there are voices, so
    // voices are taken and stolen all along; every controller value comes
    // within 128 blocks and every note-on position within 300. Each of the
    // three program changes is followed by at least 100 blocks, two and a
    // half rounds of the keys: every voice plays the new program.
    for (int block = 0; block < 600; ++block)
    {
        audio.clear();
        midi.clear();
        const int key = 40 + block % 40;
        midi.addEvent(juce::MidiMessage::noteOn(1, key, 0.9f), block % 300);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, block % 128), 100);
        midi.addEvent(juce::MidiMessage::pitchWheel(1, (block * 97) % 16384), 200);
        midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (block + 20) % 40), 400);
        if (block % 200 == 100)
            midi.addEvent(juce::MidiMessage::programChange(1, block / 200), 10);
        alloc_counter::Scope scope;
        processor->processBlock(audio, midi);
        allocations += scope.count();
    }
    EXPECT_EQ(allocations, 0u);
}

TEST_F(Processor, ProgramSelectedOnTheAudioThreadNeverWaits)
{
    prepare(48000.0, 48);
    play(48, 48); // this thread is now the audio thread

    // Another thread holds the state while the host selects a program here.
    std::atomic<bool> held {false}, release {false};
    std::thread other([&] {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    processor->setCurrentProgram(9); // returns at once: the next block loads it
    release = true;
    other.join();

    EXPECT_EQ(processor->getCurrentProgram(), 0);
    play(96, 48);
    EXPECT_EQ(processor->getCurrentProgram(), 9);
}

// A VST3 host may select a program twice over: through its processing call
// (the program parameter in the block, taken on the audio thread) and
// through the edit controller on the message thread, in either order; and
// it hands back the plug-in's own announcement of a MIDI program change both
// ways. The program loads once (each load is an undo step).
TEST_F(Processor, AProgramTheHostSelectsTwiceOverLoadsOnce)
{
    enum Order
    {
        blockFirst,       // the audio thread has played it before the controller's call
        requestWaiting,   // the block's selection waits for the next block meanwhile
        controllerFirst,
        echoOfMidi,       // the host hands back a MIDI program change's announcement
        blockRepeats,     // blocks repeat it before the message thread has taken it in
    };
    const std::pair<Order, const char*> orders[] = {
        {blockFirst, "the block first"},
        {requestWaiting, "the block's selection still waiting"},
        {controllerFirst, "the controller first"},
        {echoOfMidi, "the echo of a MIDI program change"},
        {blockRepeats, "the block's selection repeated"},
    };
    for (const auto& [order, what] : orders)
    {
        SCOPED_TRACE(what);
        processor = std::make_unique<PelkoProcessor>();
        prepare(48000.0, 48);
        juce::AudioBuffer<float> audio(2, 48);
        const auto onAudioThread = [&](bool select, bool midiProgramChange = false) {
            std::thread thread([&] {
                if (select)
                    processor->setCurrentProgram(12); // what the wrapper does with the block's value
                for (int b = 0; b < 4; ++b)
                {
                    juce::MidiBuffer midi;
                    if (midiProgramChange && b == 0)
                        midi.addEvent(juce::MidiMessage::programChange(1, 12), 3);
                    audio.clear();
                    processor->processBlock(audio, midi);
                }
            });
            thread.join();
        };
        onAudioThread(false);
        const int64_t stepsBefore = processor->undoRing.position;

        if (order == echoOfMidi)
        {
            onAudioThread(false, true);
            processor->applyHandedOverChanges(); // announces it
            ASSERT_EQ(processor->undoRing.position - stepsBefore, 1);
            onAudioThread(true);
        }
        if (order == blockFirst)
            onAudioThread(true);
        if (order == blockRepeats)
        {
            onAudioThread(true);
            onAudioThread(true);
        }
        if (order == requestWaiting)
            std::thread([&] { processor->setCurrentProgram(12); }).join();
        processor->setCurrentProgram(12); // the controller, on the message thread
        if (order == controllerFirst)
            onAudioThread(true);
        onAudioThread(false);
        processor->applyHandedOverChanges();
        onAudioThread(false);

        EXPECT_EQ(processor->getCurrentProgram(), 12);
        EXPECT_EQ(processor->undoRing.position - stepsBefore, 1);
    }
}

namespace {

// Holds the processor's state lock on another thread while it lives, as an
// editor edit or a host's state call does.
class StateLockHeldElsewhere
{
public:
    explicit StateLockHeldElsewhere(PelkoProcessor& p)
        : thread([this, &p] {
              const juce::SpinLock::ScopedLockType lock(p.stateLock);
              held = true;
              while (!release)
                  std::this_thread::yield();
          })
    {
        while (!held)
            std::this_thread::yield();
    }
    ~StateLockHeldElsewhere()
    {
        release = true;
        thread.join();
    }

private:
    std::atomic<bool> held {false}, release {false};
    std::thread thread;
};

double rms(const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += double(x[i]) * x[i];
    return x.size() > from ? std::sqrt(sum / double(x.size() - from)) : 0.0;
}

} // namespace

TEST_F(Processor, NotesInTheBlockOfAModeOrPolyphonyChangeSound)
{
    prepare(48000.0, 512);
    play(48000 / 2, 512); // past the start fade
    // Mono to Poly by CC 127, a chord right behind it in the same block.
    auto [l, r] = play(48000 / 4, 512, {{100, juce::MidiMessage::controllerEvent(1, 127, 0)},
                                        {110, juce::MidiMessage::noteOn(1, 48, 1.0f)},
                                        {120, juce::MidiMessage::noteOn(1, 55, 1.0f)},
                                        {130, juce::MidiMessage::noteOn(1, 60, 1.0f)}});
    EXPECT_GT(rms(l, 48000 / 8), 0.01);
    synth_engine_t& e = processor->engineState();
    int holding = 0;
    for (int s = 0; s < synth_voice_count; ++s)
        holding += e.notes[s].key_count;
    EXPECT_EQ(holding, 3);

    // A polyphony change made between host blocks comes before the block's notes.
    play(48000 / 4, 512, {{0, juce::MidiMessage::allNotesOff(1)}});
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyphony = 4;
    }
    std::tie(l, r) = play(48000 / 4, 512, {{0, juce::MidiMessage::noteOn(1, 50, 1.0f)},
                                           {0, juce::MidiMessage::noteOn(1, 57, 1.0f)}});
    EXPECT_EQ(e.slot_count, 4u);
    holding = 0;
    for (int s = 0; s < synth_voice_count; ++s)
        holding += e.notes[s].key_count;
    EXPECT_EQ(holding, 2);
    EXPECT_GT(rms(l, 48000 / 8), 0.01);
}

TEST_F(Processor, EveryProgramChangeAndDumpOfABlockIsItsOwnUndoStep)
{
    for (bool lockBusy : {false, true})
    {
        SCOPED_TRACE(lockBusy ? "state lock busy" : "state lock free");
        processor = std::make_unique<PelkoProcessor>();
        prepare(48000.0, 480);
        play(480, 480);
        juce::MidiBuffer midi;
        for (int p = 1; p <= 6; ++p)
            midi.addEvent(juce::MidiMessage::programChange(1, p), p);
        const char* const names[6] = {"ABCDEFGHIJKLMNOP", "Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5"};
        for (int slot = 0; slot < 6; ++slot)
        {
            std::vector<uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, uint8_t(slot)};
            dump.insert(dump.end(), names[slot], names[slot] + std::strlen(names[slot]));
            dump.resize(22, 0);
            for (int k = 0; k < 128; ++k)
                dump.insert(dump.end(), {uint8_t(k == 69 ? 70 + slot : k), 0, 0});
            dump.insert(dump.end(), {0, 0xF7});
            midi.addEvent(juce::MidiMessage(dump.data(), int(dump.size())), 10 + slot);
        }
        juce::AudioBuffer<float> audio(2, 480);
        {
            std::unique_ptr<StateLockHeldElsewhere> busy;
            if (lockBusy)
                busy = std::make_unique<StateLockHeldElsewhere>(*processor);
            processor->processBlock(audio, midi);
        }
        play(960, 480); // the next blocks apply what waited for the lock

        {
            const juce::SpinLock::ScopedLockType lock(processor->stateLock);
            EXPECT_EQ(processor->state.bankIndex, 6u);
            for (int slot = 0; slot < 6; ++slot)
            {
                const TuningSlot& t = processor->state.tunings[slot];
                EXPECT_EQ(t.table.semitone[69], 70 + slot) << slot;
                EXPECT_EQ(std::string(t.name, tuning_slot_name_length(t.name)), names[slot]) << slot;
            }
            EXPECT_EQ(processor->undoRing.position, 12);
        }
        // Undo walks back one dump, then one program, at a time.
        for (int slot = 5; slot >= 0; --slot)
        {
            processor->undo();
            EXPECT_EQ(processor->state.tunings[slot].table.semitone[69], 69) << slot;
            if (slot > 0)
            {
                EXPECT_EQ(processor->state.tunings[slot - 1].table.semitone[69], 70 + slot - 1) << slot;
            }
        }
        for (int p = 5; p >= 0; --p)
        {
            processor->undo();
            EXPECT_EQ(processor->getCurrentProgram(), p);
        }
    }
}

TEST_F(Processor, StateLoadDiscardsProgramRequestsMadeBeforeIt)
{
    // A document naming bank slot 7 with an edited current patch.
    juce::MemoryBlock saved;
    {
        auto source = std::make_unique<PelkoProcessor>();
        {
            const juce::SpinLock::ScopedLockType lock(source->stateLock);
            source->state.bankIndex = 7;
            source->state.currentPatch = source->state.bank[7];
            std::memcpy(source->state.currentPatch.name, "Edited", 7);
            source->state.currentPatch.body[metapatch_general_tuning] = 3;
        }
        source->getStateInformation(saved);
    }
    auto expectLoaded = [this](const char* what) {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        EXPECT_EQ(processor->state.bankIndex, 7u) << what;
        EXPECT_STREQ(processor->state.currentPatch.name, "Edited") << what;
        EXPECT_EQ(processor->state.currentPatch.body[metapatch_general_tuning], 3) << what;
    };

    // A MIDI program change put off by a busy lock, then the load.
    prepare(48000.0, 48);
    play(48, 48);
    {
        StateLockHeldElsewhere busy(*processor);
        play(48, 48, {{0, juce::MidiMessage::programChange(1, 5)}});
    }
    processor->setStateInformation(saved.getData(), int(saved.getSize()));
    play(480, 48);
    expectLoaded("MIDI program change");

    // A host selection on the audio thread put off by a busy lock, then the
    // load; the request stays void after the load's one-second mute.
    processor = std::make_unique<PelkoProcessor>();
    prepare(48000.0, 48);
    play(48, 48);
    {
        StateLockHeldElsewhere busy(*processor);
        processor->setCurrentProgram(9);
    }
    processor->setStateInformation(saved.getData(), int(saved.getSize()));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    play(480, 48);
    expectLoaded("host program selection");
    juce::MemoryBlock again;
    processor->getStateInformation(again);
    expectLoaded("host program selection, saved");
}

// A host selects a program right after restoring its project, and that one
// selection is ignored; the mute lasts a second of audio or of time, so an
// export running faster than real time after a load takes the program
// changes that follow its first second.
TEST_F(Processor, ProgramMuteAfterALoadEndsAfterASecondOfAudio)
{
    juce::MemoryBlock saved;
    {
        auto source = std::make_unique<PelkoProcessor>();
        source->loadProgram(7);
        source->getStateInformation(saved);
    }
    auto program = [this] {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        return int(processor->state.bankIndex);
    };
    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const int block : {64, 512, 4096})
        {
            processor = std::make_unique<PelkoProcessor>();
            prepare(rate, block);
            processor->setStateInformation(saved.getData(), int(saved.getSize()));
            processor->applyHandedOverChanges();
            processor->setCurrentProgram(9); // the host's selection as it restores
            EXPECT_EQ(program(), 7) << rate << " Hz, blocks of " << block;
            play(int(rate * 1.01), block); // far faster than real time
            processor->setCurrentProgram(12);
            EXPECT_EQ(program(), 12) << rate << " Hz, blocks of " << block;
        }
}

TEST_F(Processor, FirstChordAfterStartSoundsAtOnce)
{
    use_sine_patch();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_poly;
    }
    prepare(48000.0, 48);
    play(48 * 300, 48); // the start silence
    play(48 * 2, 48, {{1, juce::MidiMessage::noteOn(1, 48, 1.0f)},
                      {1, juce::MidiMessage::noteOn(1, 52, 1.0f)},
                      {1, juce::MidiMessage::noteOn(1, 55, 1.0f)},
                      {1, juce::MidiMessage::noteOn(1, 59, 1.0f)}});
    play(48 * 3, 48);
    synth_engine_t& e = processor->engineState();
    for (int s = 0; s < 4; ++s)
    {
        ASSERT_EQ(e.notes[s].key_count, 1) << s;
        EXPECT_TRUE(e.voice_audible[s]) << "slot " << s;
    }
}

TEST_F(Processor, RealTimeSingleNoteChangeRetunesEveryListedKey)
{
    prepare(48000.0, 48);
    play(480, 48, {{10, juce::MidiMessage(threeKeyChange.data(), int(threeKeyChange.size()))}});
    const juce::SpinLock::ScopedLockType lock(processor->stateLock);
    expectThreeKeyChangeApplied(processor->state.tunings[3].table);
    EXPECT_EQ(processor->undoRing.position, 0); // no undo step
}

TEST_F(Processor, RestoredStateWinsOverValuesAnnouncedBeforeTheLoad)
{
    // A session that chose program 5, then edited Timbre and Volume.
    juce::MemoryBlock saved;
    {
        auto source = std::make_unique<PelkoProcessor>();
        {
            const juce::SpinLock::ScopedLockType lock(source->stateLock);
            source->state.bankIndex = 5;
            source->state.currentPatch = source->state.bank[5];
            source->state.currentPatch.body[metapatch_general_volume] = 63;
            metapatch_slot_bytes(source->state.currentPatch.body, 0, 6)[0] = 92;
        }
        source->getStateInformation(saved);
    }
    prepare(48000.0, 48);
    play(48, 48);
    // Reopening: the host selects the program first, and the processor
    // announces that program's values; then the host restores the state and
    // hands those announced values back with its next processing call.
    processor->setCurrentProgram(5);
    const auto& params = processor->getParameters();
    const float programTimbre = params[0]->getValue(), programVolume = params[28]->getValue();
    ASSERT_NE(programTimbre, 92.0f / 127.0f);
    ASSERT_NE(programVolume, 63.0f / 127.0f);
    processor->setStateInformation(saved.getData(), int(saved.getSize()));
    params[0]->setValue(programTimbre);
    params[28]->setValue(programVolume);
    play(480, 48);
    auto bytes = [this] {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        const uint8_t* body = processor->state.currentPatch.body;
        return std::make_pair(metapatch_slot_bytes(body, 0, 6)[0], body[metapatch_general_volume]);
    };
    EXPECT_EQ(bytes(), std::make_pair(uint8_t(92), uint8_t(63)));
    EXPECT_EQ(processor->getCurrentProgram(), 5);

    // A later change from the host, even back to the program's value, is taken.
    params[0]->setValue(programTimbre);
    play(48, 48);
    EXPECT_EQ(bytes().first, uint8_t(std::lround(programTimbre * 127.0f)));
}

TEST_F(Processor, HostWriteAfterAProgramOutlivesTheProgramsLateEcho)
{
    // The host selects a program, which announces its Timbre, and then sets
    // Timbre itself; the announcement reaches the processor again after the
    // host's write (a VST3 host hands it back with a later processing call).
    // What the host set is what plays and what a saved state holds.
    prepare(48000.0, 48);
    play(48, 48);
    processor->setCurrentProgram(39);
    auto* timbre = dynamic_cast<PPEAudioParameter*>(processor->getParameters()[0]);
    ASSERT_NE(timbre, nullptr);
    const float programTimbre = timbre->getValue();
    ASSERT_NE(std::lround(programTimbre * 127.0f), 31);
    timbre->setValue(0.25f); // byte 31
    play(48, 48);
    timbre->setValue(programTimbre);
    play(96, 48);
    auto byte = [this] {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        return metapatch_slot_bytes(processor->state.currentPatch.body, 0, 6)[0];
    };
    EXPECT_EQ(byte(), 31);
    EXPECT_EQ(timbre->byte(), 31);
    EXPECT_TRUE(timbre->takeReannounce()); // the host is shown its own value again

    // A later write of the program's value is the host's own: it is taken.
    timbre->setValue(programTimbre);
    play(48, 48);
    EXPECT_EQ(byte(), uint8_t(std::lround(programTimbre * 127.0f)));
}
