// Who changes the processor's state, and when: the audio thread plays what
// MIDI and the host change at once and hands it to the message thread, which
// alone writes the state the editor reads. Here the audio thread is a thread
// of its own and this test's thread is the message thread, as in a host.
#include "processor/PelkoProcessor.h"

#include "alloc_counter.h"
#include "key_tuning_change.h"
#include "patch_fixtures.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 48;

std::vector<uint8_t> bulkDump(int slot, const char* name, int key69)
{
    std::vector<uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x08, 0x01, uint8_t(slot)};
    for (const char* c = name; *c != '\0'; ++c)
        dump.push_back(uint8_t(*c));
    dump.resize(22, 0);
    for (int k = 0; k < 128; ++k)
        dump.insert(dump.end(), {uint8_t(k == 69 ? key69 : k), 0, 0});
    dump.insert(dump.end(), {0, 0xF7});
    return dump;
}

juce::MidiMessage sysex(const std::vector<uint8_t>& bytes)
{
    return juce::MidiMessage(bytes.data(), int(bytes.size()));
}

class ProcessorThreads : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<PelkoProcessor> processor = std::make_unique<PelkoProcessor>();

    void prepare(int blockSize = block)
    {
        processor->setPlayConfigDetails(2, 2, rate, blockSize);
        processor->prepareToPlay(rate, blockSize);
    }

    // Runs `work` on a thread of its own: the audio thread.
    static void onAudioThread(const std::function<void()>& work) { std::thread(work).join(); }

    // One block with these events, on the calling thread.
    void block1(std::vector<juce::MidiMessage> events, std::vector<float>* left = nullptr, int n = block)
    {
        juce::AudioBuffer<float> audio(2, n);
        audio.clear();
        juce::MidiBuffer midi;
        int at = 0;
        for (const auto& m : events)
            midi.addEvent(m, std::min(at++, n - 1));
        processor->processBlock(audio, midi);
        if (left != nullptr)
            left->insert(left->end(), audio.getReadPointer(0), audio.getReadPointer(0) + n);
    }

    // Plays `seconds` with a note at the start, here, and returns the left output.
    std::vector<float> playNote(double seconds, int key)
    {
        std::vector<float> left;
        block1({juce::MidiMessage::noteOn(1, key, 1.0f)}, &left);
        while (double(left.size()) < seconds * rate)
            block1({}, &left);
        return left;
    }

    // One sine oscillator, no reverb, Poly.
    void useSinePatch()
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        metapatch_t& p = processor->state.currentPatch;
        metapatch_init_empty(&p);
        test_patches::set(&p, metapatch_section_general, metapatch_block_reverb, 0, 1); // reverb bypassed
        processor->state.polyMode = synth_poly_mode_poly;
    }

    // A saved document: bank slot 7 as the current patch, identity tunings.
    static juce::MemoryBlock slotSevenDocument()
    {
        auto source = std::make_unique<PelkoProcessor>();
        {
            const juce::SpinLock::ScopedLockType lock(source->stateLock);
            source->state.bankIndex = 7;
            source->state.currentPatch = source->state.bank[7];
        }
        juce::MemoryBlock saved;
        source->getStateInformation(saved);
        return saved;
    }
};

} // namespace

// What the audio thread changed waits for the message thread, in order, each
// record whole: a single-note change of three keys, then a bulk dump, then a
// program change.
TEST_F(ProcessorThreads, AudioThreadChangesReachTheStateInOrderThroughTheMessageThread)
{
    prepare();
    onAudioThread([&] {
        block1({});
        block1({sysex(threeKeyChange), sysex(bulkDump(2, "Well", 70)), juce::MidiMessage::programChange(1, 6)});
    });
    EXPECT_EQ(processor->state.bankIndex, 0u); // the audio thread wrote nothing
    EXPECT_EQ(processor->undoRing.position, 0);

    processor->applyHandedOverChanges();
    expectThreeKeyChangeApplied(processor->state.tunings[3].table);
    const TuningSlot& dumped = processor->state.tunings[2];
    EXPECT_EQ(dumped.table.semitone[69], 70);
    EXPECT_EQ(dumped.table.semitone[68], 68);
    EXPECT_EQ(std::string(dumped.name, tuning_slot_name_length(dumped.name)), "Well");
    EXPECT_EQ(processor->state.bankIndex, 6u);
    EXPECT_STREQ(processor->state.currentPatch.name, processor->state.bank[6].name);
    EXPECT_EQ(processor->undoRing.position, 2); // the dump and the program; a single-note change is none
}

// A state load voids every change MIDI asked for before it, whether the load
// comes on the message thread or on a host's own thread.
TEST_F(ProcessorThreads, ChangesHandedOverBeforeAStateLoadAreDiscarded)
{
    const juce::MemoryBlock document = slotSevenDocument();
    for (bool loadElsewhere : {false, true})
    {
        SCOPED_TRACE(loadElsewhere ? "loaded on another thread" : "loaded on the message thread");
        processor = std::make_unique<PelkoProcessor>();
        prepare();
        onAudioThread([&] {
            block1({});
            block1({juce::MidiMessage::programChange(1, 5), sysex(bulkDump(1, "Gone", 75)),
                    sysex(threeKeyChange)});
        });
        auto load = [&] { processor->setStateInformation(document.getData(), int(document.getSize())); };
        if (loadElsewhere)
            std::thread(load).join();
        else
            load();
        processor->applyHandedOverChanges();
        EXPECT_EQ(processor->state.bankIndex, 7u);
        EXPECT_STREQ(processor->state.currentPatch.name, processor->state.bank[7].name);
        EXPECT_EQ(processor->state.tunings[1].table.semitone[69], 69);
        EXPECT_EQ(processor->state.tunings[1].name[0], '\0');
        EXPECT_EQ(processor->state.tunings[3].table.semitone[60], 60);
        EXPECT_EQ(processor->undoRing.position, 0);
    }
}

// A state loaded on a host's thread is what the host sees at once, and the
// state the editor reads once the message thread takes it.
TEST_F(ProcessorThreads, StateLoadedOnAnotherThreadReachesTheEditorsStateOnTheMessageThread)
{
    const juce::MemoryBlock document = slotSevenDocument();
    juce::MemoryBlock savedThere;
    int programThere = -1;
    std::thread([&] {
        processor->setStateInformation(document.getData(), int(document.getSize()));
        programThere = processor->getCurrentProgram();
        processor->getStateInformation(savedThere);
    }).join();
    EXPECT_EQ(programThere, 7);
    EXPECT_EQ(processor->state.bankIndex, 0u); // not yet: the message thread owns it
    auto check = std::make_unique<PelkoProcessor>();
    check->setStateInformation(savedThere.getData(), int(savedThere.getSize()));
    EXPECT_EQ(check->state.bankIndex, 7u);

    processor->applyHandedOverChanges();
    EXPECT_EQ(processor->state.bankIndex, 7u);
}

// Host automation written on the audio thread plays and is handed over
// without a message posted; the editor hears of it from the message thread.
TEST_F(ProcessorThreads, HostWritesOnTheAudioThreadReachTheEditorFromTheMessageThread)
{
    prepare();
    std::vector<metapatch_param_coords_t> heard;
    const auto messageThread = std::this_thread::get_id();
    bool heardElsewhere = false;
    processor->parameterListener = [&](metapatch_param_coords_t c) {
        heard.push_back(c);
        heardElsewhere = heardElsewhere || std::this_thread::get_id() != messageThread;
    };
    auto* volume = processor->getParameters()[28];
    onAudioThread([&] {
        volume->setValue(0.5f);
        block1({});
    });
    EXPECT_TRUE(heard.empty());
    EXPECT_NE(processor->state.currentPatch.body[metapatch_general_volume], 63);

    processor->applyHandedOverChanges();
    EXPECT_EQ(processor->state.currentPatch.body[metapatch_general_volume], 63);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].slot, hostParameterCoords[28].slot);
    EXPECT_EQ(heard[0].parameter, hostParameterCoords[28].parameter);
    EXPECT_FALSE(heardElsewhere);

    // A newer write the message thread takes first is not undone by an
    // older one the audio thread handed over.
    onAudioThread([&] {
        volume->setValue(0.25f); // byte 31, handed over by the block
        block1({});
        volume->setValue(1.0f); // byte 127, still in the parameter
    });
    processor->applyHandedOverChanges();
    EXPECT_EQ(processor->state.currentPatch.body[metapatch_general_volume], 127);

    // Automation waiting for the message thread holds back no edit: the
    // audio thread's next copy has both (the parameters mirror that copy).
    auto* timbre = processor->getParameters()[0];
    const metapatch_param_coords_t t = hostParameterCoords[0];
    onAudioThread([&] {
        volume->setValue(0.5f);
        block1({});
    });
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        metapatch_slot_bytes(processor->state.currentPatch.body, t.section, t.slot)[t.parameter] = 100;
    }
    onAudioThread([&] { block1({}); });
    EXPECT_EQ(std::lround(timbre->getValue() * 127.0f), 100);
    EXPECT_EQ(std::lround(volume->getValue() * 127.0f), 63);
}

// The hand-over's orders, with the blocks on an audio thread of their own
// and the message thread's timer held back, as a host runs them: what waits
// for the message thread meets saves, copies and program changes.
namespace {

constexpr int volumeRow = 28; // the patch's volume byte

uint8_t& volumeOf(metapatch_t& patch)
{
    return patch.body[metapatch_general_volume];
}

// Bank slot 6 at volume 20; the volume's host parameter, which mirrors what
// plays.
juce::AudioProcessorParameter* slotSixAtVolume20(PelkoProcessor& processor)
{
    const juce::SpinLock::ScopedLockType lock(processor.stateLock);
    volumeOf(processor.state.bank[6]) = 20;
    return processor.getParameters()[volumeRow];
}

long playedVolume(const juce::AudioProcessorParameter* volume)
{
    return std::lround(volume->getValue() * 127.0f);
}

} // namespace

// A save on another thread only looks at what waits: the message thread
// still applies a MIDI program change and a host write made after it, and
// the saved document holds them too.
TEST_F(ProcessorThreads, ASaveOnAnotherThreadLeavesTheWaitingRecordsToTheMessageThread)
{
    prepare();
    auto* volume = processor->getParameters()[volumeRow];
    onAudioThread([&] {
        block1({});
        block1({juce::MidiMessage::programChange(1, 6)});
        volume->setValue(0.5f); // byte 63
        block1({});
    });
    juce::MemoryBlock saved;
    std::thread([&] { processor->getStateInformation(saved); }).join();
    auto reopened = std::make_unique<PelkoProcessor>();
    reopened->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_EQ(reopened->state.bankIndex, 6u);
    EXPECT_EQ(volumeOf(reopened->state.currentPatch), 63);

    processor->applyHandedOverChanges();
    EXPECT_EQ(processor->state.bankIndex, 6u);
    EXPECT_STREQ(processor->state.currentPatch.name, processor->state.bank[6].name);
    EXPECT_EQ(volumeOf(processor->state.currentPatch), 63);
    EXPECT_EQ(processor->undoRing.position, 1);
}

// A program change plays from its block on: the blocks after it, while it
// waits for the message thread, go on playing the new program, not a fresh
// copy of the state that still lacks it. (The host parameters mirror what
// plays.)
TEST_F(ProcessorThreads, BlocksAfterAProgramChangePlayItWhileItWaits)
{
    prepare();
    auto* volume = slotSixAtVolume20(*processor);
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        volumeOf(processor->state.currentPatch) = 100;
    }
    std::vector<long> played;
    onAudioThread([&] {
        block1({});
        block1({juce::MidiMessage::programChange(1, 6)});
        for (int b = 0; b < 3; ++b)
        {
            block1({});
            played.push_back(playedVolume(volume));
        }
    });
    EXPECT_EQ(played, (std::vector<long> {20, 20, 20}));
    processor->applyHandedOverChanges();
    onAudioThread([&] { block1({}); });
    EXPECT_EQ(playedVolume(volume), 20);
    EXPECT_EQ(volumeOf(processor->state.currentPatch), 20);
}

// Automation the audio thread took before a MIDI program change belongs to
// the patch it was written to: it reaches that patch (and the undo step the
// change leaves), and the new program arrives as the bank holds it.
TEST_F(ProcessorThreads, HostWritesBeforeAProgramChangeStayOnThePatchTheyWereWrittenTo)
{
    prepare();
    auto* volume = slotSixAtVolume20(*processor);
    onAudioThread([&] {
        block1({});
        volume->setValue(0.5f); // byte 63, taken by the next block
        block1({});
        volume->setValue(0.25f); // byte 31, taken by the block of the program change
        block1({juce::MidiMessage::programChange(1, 6)});
    });
    processor->applyHandedOverChanges();
    EXPECT_EQ(processor->state.bankIndex, 6u);
    EXPECT_EQ(std::memcmp(processor->state.currentPatch.body, processor->state.bank[6].body, metapatch_body_size), 0);
    EXPECT_EQ(volumeOf(processor->state.currentPatch), 20);
    processor->undo();
    EXPECT_EQ(volumeOf(processor->state.currentPatch), 31);
}

// Automation the audio thread took for a patch the message thread has since
// replaced (the host chose another program) stays off the new patch: in the
// audio thread's next copy and in the state.
TEST_F(ProcessorThreads, HostWritesForAReplacedPatchStayOffTheNewOne)
{
    prepare();
    auto* volume = slotSixAtVolume20(*processor);
    onAudioThread([&] {
        block1({});
        volume->setValue(0.5f); // byte 63, taken by the next block
        block1({});
    });
    processor->setCurrentProgram(6);
    onAudioThread([&] { block1({}); });
    EXPECT_EQ(playedVolume(volume), 20);
    processor->applyHandedOverChanges();
    EXPECT_EQ(processor->state.bankIndex, 6u);
    EXPECT_EQ(volumeOf(processor->state.currentPatch), 20);
    onAudioThread([&] { block1({}); });
    EXPECT_EQ(playedVolume(volume), 20);
}

// The audio callback allocates nothing on its own thread in blocks that carry
// host automation, program changes, bulk dumps and single-note changes, while
// the message thread applies what it hands over.
TEST_F(ProcessorThreads, AudioCallbackAllocatesNothingUnderAutomationProgramsAndDumps)
{
    prepare(256);
    const auto& parameters = processor->getParameters();
    std::atomic<bool> done {false};
    size_t allocations = 0;
    int programsPlayed = 0;
    std::thread audioThread([&] {
        std::mt19937 rng(5);
        juce::AudioBuffer<float> audio(2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize(8192);
        const auto dump = bulkDump(4, "Dump", 71);
        for (int b = 0; b < 400; ++b)
        {
            audio.clear();
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1, 40 + b % 40, 0.9f), b % 256);
            midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (b + 20) % 40), 100);
            if (b % 50 == 25)
            {
                midi.addEvent(juce::MidiMessage::programChange(1, b / 50), 10);
                ++programsPlayed;
            }
            if (b % 70 == 35)
                midi.addEvent(juce::MidiMessage(dump.data(), int(dump.size())), 20);
            if (b % 30 == 15)
                midi.addEvent(juce::MidiMessage(threeKeyChange.data(), int(threeKeyChange.size())), 30);
            alloc_counter::Scope scope;
            for (int w = 0; w < 3; ++w)
                parameters[int(rng() % uint32_t(parameters.size()))]->setValue(float(rng() % 128) / 127.0f);
            processor->processBlock(audio, midi);
            allocations += scope.count();
        }
        done = true;
    });
    while (!done)
        processor->applyHandedOverChanges();
    audioThread.join();
    processor->applyHandedOverChanges();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(processor->undoRing.position, programsPlayed + 6); // every program and dump arrived
    EXPECT_EQ(processor->state.bankIndex, 7u);
    EXPECT_EQ(processor->state.tunings[4].table.semitone[69], 71);
}

// The editor's copy of the displayed voice's feedback is its own: taken once
// per publication, its arrays apart from the engine's.
TEST_F(ProcessorThreads, FeedbackReachesTheMessageThreadAsACopy)
{
    prepare();
    onAudioThread([&] {
        block1({juce::MidiMessage::noteOn(1, 60, 1.0f)});
        for (int b = 0; b < 40; ++b)
            block1({});
    });
    ASSERT_TRUE(processor->takeFeedback());
    EXPECT_FALSE(processor->takeFeedback()); // nothing new since
    const synth_voice_feedback_t& fb = processor->feedbackSnapshot;
    synth_engine_t& e = processor->engineState();
    EXPECT_EQ(std::memcmp(fb.sources, e.feedback_copy.sources, sizeof fb.sources), 0);
    ASSERT_NE(fb.activity_feedback, nullptr);
    EXPECT_NE(fb.activity_feedback, e.activity_feedback);
    EXPECT_EQ(std::memcmp(fb.activity_feedback, e.activity_feedback, sizeof e.activity_feedback), 0);
    ASSERT_NE(fb.mapping_feedback, nullptr);
    EXPECT_NE(fb.mapping_feedback, e.mapping_feedback);
    EXPECT_EQ(std::memcmp(fb.mapping_feedback, e.mapping_feedback, sizeof e.mapping_feedback), 0);
}

// After the start silence the output fades in along its square-law curve,
// reaching full level at its end and not before.
TEST_F(ProcessorThreads, StartFadeRisesAlongItsCurveToFullLevel)
{
    useSinePatch();
    prepare();
    const std::vector<float> left = playNote(0.9, 69);
    auto peak = [&](double ms) {
        const size_t centre = size_t(ms * rate / 1000.0), half = 55; // about one period of 440 Hz
        float p = 0.0f;
        for (size_t i = centre - half; i < centre + half; ++i)
            p = std::max(p, std::fabs(left[i]));
        return double(p);
    };
    const double full = peak(700.0);
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(peak(800.0) / full, 1.0, 0.02); // the note itself holds its level
    for (double ms : {280.0, 320.0, 375.0, 430.0, 470.0, 495.0, 560.0})
    {
        const double x = std::clamp((ms - 250.0) / 250.0, 0.0, 1.0);
        EXPECT_NEAR(peak(ms) / full, x * x, 0.02 + 0.03 * x * x) << ms << " ms";
    }
}

// Each tuning choice 1..8 of a patch plays its own tuning slot.
TEST_F(ProcessorThreads, PatchTuningChoicePlaysItsOwnSlot)
{
    for (uint8_t choice = 1; choice <= 8; ++choice)
    {
        processor = std::make_unique<PelkoProcessor>();
        useSinePatch();
        {
            const juce::SpinLock::ScopedLockType lock(processor->stateLock);
            // Slot s plays A4 s + 1 semitones up; "Global" would mean slot 0.
            for (int s = 0; s < tuning_slot_count; ++s)
                processor->state.tunings[s].table.semitone[69] = uint8_t(70 + s);
            processor->state.globalTuningIndex = 0;
            processor->state.currentPatch.body[metapatch_general_tuning] = choice;
        }
        prepare();
        const std::vector<float> left = playNote(0.8, 69);
        const double f = signal_measure::frequency(left, size_t(rate * 0.5), rate);
        EXPECT_NEAR(signal_measure::cents(f, signal_measure::note_hz(69 + choice)), 0.0, 2.0) << int(choice);
    }
}
