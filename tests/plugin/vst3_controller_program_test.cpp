// A host that selects programs the way Ardour 7 does: it turns a MIDI program
// change on its track into the edit controller's program parameter, set on
// its processing thread just before the block (and queued into that block as
// well), and its own program list into the same parameter set from its user
// interface thread. JUCE's hosting code cannot make those calls, so this test
// talks to the built bundle through the VST3 interfaces themselves.

#include "vst3_host.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace vst3_controller_program {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Reference counting and queryInterface for the host's own objects, which
// live on the stack or in the fixture and outlive every call the plug-in
// makes into them.
template <typename Interface>
struct HostObject : Interface
{
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Interface::iid))
        {
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct HostApplication : HostObject<IHostApplication>
{
    tresult PLUGIN_API getName(String128 name) override
    {
        const char16_t text[] = u"program host";
        std::memcpy(name, text, sizeof(text));
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

// What the plug-in tells the host about its program parameter.
struct ComponentHandler : HostObject<IComponentHandler>
{
    std::mutex lock;
    std::vector<std::pair<ParamID, ParamValue>> edits;
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        const std::lock_guard<std::mutex> hold(lock);
        edits.emplace_back(id, value);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
};

struct Stream : HostObject<IBStream>
{
    std::vector<char> bytes;
    size_t at = 0;
    tresult PLUGIN_API read(void* buffer, int32 count, int32* done) override
    {
        const size_t n = std::min(size_t(std::max(count, 0)), bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        if (done != nullptr)
            *done = int32(n);
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 count, int32* done) override
    {
        const auto* from = static_cast<const char*>(buffer);
        if (at + size_t(count) > bytes.size())
            bytes.resize(at + size_t(count));
        std::memcpy(bytes.data() + at, from, size_t(count));
        at += size_t(count);
        if (done != nullptr)
            *done = count;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? int64(at) : int64(bytes.size());
        at = size_t(std::clamp<int64>(base + pos, 0, int64(bytes.size())));
        if (result != nullptr)
            *result = int64(at);
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        *pos = int64(at);
        return kResultOk;
    }
};

// One parameter's points in one block.
struct Queue : HostObject<IParamValueQueue>
{
    ParamID id = 0;
    std::vector<std::pair<int32, ParamValue>> points;
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
    {
        if (index < 0 || index >= int32(points.size()))
            return kResultFalse;
        offset = points[size_t(index)].first;
        value = points[size_t(index)].second;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override
    {
        index = int32(points.size());
        points.emplace_back(offset, value);
        return kResultTrue;
    }
};

struct Changes : HostObject<IParameterChanges>
{
    std::vector<Queue> queues;
    int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < int32(queues.size()) ? &queues[size_t(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
            {
                index = int32(i);
                return &queues[i];
            }
        index = int32(queues.size());
        queues.emplace_back();
        queues.back().id = id;
        return &queues.back();
    }
};

struct Events : HostObject<IEventList>
{
    std::vector<Event> events;
    int32 PLUGIN_API getEventCount() override { return int32(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= int32(events.size()))
            return kResultFalse;
        e = events[size_t(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }
};

// What a host block carries besides audio.
struct Block
{
    std::vector<Event> events;
    std::vector<std::pair<ParamID, ParamValue>> parameters; // at offset 0
    bool programFromMidi = false; // the controller's program set just before it, on this thread
    ParamValue program = 0.0;
};

class Vst3ControllerProgram : public ::testing::Test
{
protected:
    static constexpr int block = 512;
    static constexpr double rate = 48000.0;

    juce::ScopedJuceInitialiser_GUI juce;
    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    HostApplication application;
    ComponentHandler handler;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IMidiMapping* midiMapping = nullptr;
    IConnectionPoint* componentConnection = nullptr;
    IConnectionPoint* controllerConnection = nullptr;
    ParamID programId = kNoParamId;
    int32 programSteps = 0;
    std::vector<float> left;

    void SetUp() override
    {
        const auto binary = juce::File(PELKO_VST3_BUNDLE).getChildFile("Contents/x86_64-linux").getChildFile(
            juce::File(PELKO_VST3_BUNDLE).getFileNameWithoutExtension() + ".so");
        library = dlopen(binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        using Entry = bool (*)(void*);
        if (auto entry = reinterpret_cast<Entry>(dlsym(library, "ModuleEntry")))
        {
            ASSERT_TRUE(entry(library));
        }
        using GetFactory = IPluginFactory* (*)();
        auto getFactory = reinterpret_cast<GetFactory>(dlsym(library, "GetPluginFactory"));
        ASSERT_NE(getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE(factory, nullptr);

        TUID componentClass {};
        bool found = false;
        for (int32 i = 0; i < factory->countClasses() && !found; ++i)
        {
            PClassInfo info {};
            factory->getClassInfo(i, &info);
            if (std::strcmp(info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy(componentClass, info.cid, sizeof(TUID));
                found = true;
            }
        }
        ASSERT_TRUE(found);
        ASSERT_EQ(factory->createInstance(componentClass, IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
        ASSERT_EQ(component->initialize(&application), kResultOk);
        ASSERT_EQ(component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)), kResultOk);
        TUID controllerClass {};
        ASSERT_EQ(component->getControllerClassId(controllerClass), kResultOk);
        ASSERT_EQ(factory->createInstance(controllerClass, IEditController::iid, reinterpret_cast<void**>(&controller)),
                  kResultOk);
        ASSERT_EQ(controller->initialize(&application), kResultOk);
        controller->setComponentHandler(&handler);
        ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&midiMapping)), kResultOk);
        component->queryInterface(IConnectionPoint::iid, reinterpret_cast<void**>(&componentConnection));
        controller->queryInterface(IConnectionPoint::iid, reinterpret_cast<void**>(&controllerConnection));
        ASSERT_NE(componentConnection, nullptr);
        ASSERT_NE(controllerConnection, nullptr);
        componentConnection->connect(controllerConnection);
        controllerConnection->connect(componentConnection);
        Stream state;
        ASSERT_EQ(component->getState(&state), kResultOk);
        state.at = 0;
        controller->setComponentState(&state);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info {};
            controller->getParameterInfo(i, info);
            if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
            {
                programId = info.id;
                programSteps = info.stepCount;
            }
        }
        ASSERT_NE(programId, kNoParamId);
        ASSERT_EQ(programSteps, 199);

        ProcessSetup setup {kRealtime, kSample32, block, rate};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        for (int32 b = 0; b < component->getBusCount(kAudio, kInput); ++b)
            component->activateBus(kAudio, kInput, b, true);
        for (int32 b = 0; b < component->getBusCount(kAudio, kOutput); ++b)
            component->activateBus(kAudio, kOutput, b, true);
        component->activateBus(kEvent, kInput, 0, true);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true);
        // Past the plug-in's one-second guard after the state it was given.
        play({}, 1.2);
        pumpUntil([] { return false; }, 1100);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->setProcessing(false);
        if (component != nullptr)
            component->setActive(false);
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect(controllerConnection);
            controllerConnection->disconnect(componentConnection);
            componentConnection->release();
            controllerConnection->release();
        }
        if (midiMapping != nullptr)
            midiMapping->release();
        if (controller != nullptr)
        {
            controller->setComponentHandler(nullptr);
            controller->terminate();
            controller->release();
        }
        if (processor != nullptr)
            processor->release();
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (library != nullptr)
        {
            using Exit = bool (*)();
            if (auto exit = reinterpret_cast<Exit>(dlsym(library, "ModuleExit")))
                exit();
            dlclose(library);
        }
    }

    // Plays the blocks on a thread of their own, as a host's engine does;
    // the first block of `seconds` gets `first`, the rest nothing.
    void play(const Block& first, double seconds)
    {
        std::thread engine([&] {
            const int count = int(std::ceil(seconds * rate / block));
            std::vector<float> outL(block), outR(block), inL(block), inR(block);
            for (int b = 0; b < count; ++b)
            {
                Events events;
                Changes changes;
                if (b == 0)
                {
                    events.events = first.events;
                    if (first.programFromMidi)
                    {
                        controller->setParamNormalized(programId, first.program);
                        int32 index = 0;
                        changes.addParameterData(programId, index)->addPoint(0, first.program, index);
                    }
                    for (const auto& [id, value] : first.parameters)
                    {
                        int32 index = 0;
                        changes.addParameterData(id, index)->addPoint(0, value, index);
                    }
                }
                float* outs[2] = {outL.data(), outR.data()};
                float* ins[2] = {inL.data(), inR.data()};
                std::fill(inL.begin(), inL.end(), 0.0f);
                std::fill(inR.begin(), inR.end(), 0.0f);
                AudioBusBuffers input {}, output {};
                input.numChannels = 2;
                input.channelBuffers32 = ins;
                output.numChannels = 2;
                output.channelBuffers32 = outs;
                ProcessData data {};
                data.processMode = kRealtime;
                data.symbolicSampleSize = kSample32;
                data.numSamples = block;
                data.numInputs = component->getBusCount(kAudio, kInput) > 0 ? 1 : 0;
                data.numOutputs = 1;
                data.inputs = data.numInputs > 0 ? &input : nullptr;
                data.outputs = &output;
                data.inputEvents = &events;
                data.inputParameterChanges = &changes;
                processor->process(data);
                left.insert(left.end(), outL.begin(), outL.end());
            }
        });
        engine.join();
    }

    static Event note(bool on, int key)
    {
        Event e {};
        e.busIndex = 0;
        e.sampleOffset = 0;
        if (on)
        {
            e.type = Event::kNoteOnEvent;
            e.noteOn = {0, int16(key), 0.0f, 0.8f, 0, -1};
        }
        else
        {
            e.type = Event::kNoteOffEvent;
            e.noteOff = {0, int16(key), 0.0f, -1, 0.0f};
        }
        return e;
    }

    ParamValue programValue(int program) const { return double(program) / double(programSteps); }

    // A fresh instance, loaded by `host`, restored from this one's state.
    std::unique_ptr<juce::AudioPluginInstance> restoredCopy(Vst3Host& host)
    {
        Stream chunk;
        if (component->getState(&chunk) != kResultOk)
            return nullptr;
        host.load();
        auto copy = host.create();
        if (copy == nullptr)
            return nullptr;
        juce::MemoryBlock hostState;
        copy->getStateInformation(hostState);
        const auto withChunk = Vst3Host::withComponentChunk(hostState, juce::MemoryBlock(chunk.bytes.data(), chunk.bytes.size()));
        copy->setStateInformation(withChunk.getData(), int(withChunk.getSize()));
        return copy;
    }

    // The program the plug-in plays and saves, as a fresh instance restored
    // from its state shows it.
    int savedProgram()
    {
        Vst3Host host;
        const auto reader = restoredCopy(host);
        return reader != nullptr ? reader->getCurrentProgram() : -1;
    }

    // The level of key 60 held for 0.4 s, in dB, as this instance plays it
    // now, and as a fresh instance restored from this one's state plays it
    // (past its start fade).
    static double levelDb(const std::vector<float>& x, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            sum += double(x[i]) * x[i];
        return 10.0 * std::log10(sum / double(std::max<size_t>(x.size() - from, 1)) + 1e-12);
    }

    double noteLevelHere()
    {
        play({}, 1.0); // the previous notes fade
        const size_t from = left.size();
        play({{note(true, 60)}, {}, false, 0.0}, 0.4);
        const double level = levelDb(left, from);
        play({{note(false, 60)}, {}, false, 0.0}, 0.1);
        return level;
    }

    double noteLevelOfSavedState()
    {
        Vst3Host host;
        const auto fresh = restoredCopy(host);
        if (fresh == nullptr)
            return -200.0;
        Vst3Host::prepare(*fresh);
        juce::AudioBuffer<float> audio(2, block);
        std::vector<float> out;
        const int silent = int(1.2 * rate / block), held = int(std::ceil(0.4 * rate / block));
        for (int b = 0; b < silent + held; ++b)
        {
            juce::MidiBuffer midi;
            if (b == silent)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
            audio.clear();
            fresh->processBlock(audio, midi);
            if (b >= silent)
                out.insert(out.end(), audio.getReadPointer(0), audio.getReadPointer(0) + block);
        }
        fresh->releaseResources();
        return levelDb(out, 0);
    }

    bool announced(ParamValue value)
    {
        const std::lock_guard<std::mutex> hold(handler.lock);
        for (const auto& [id, v] : handler.edits)
            if (id == programId && std::fabs(v - value) < 1e-6)
                return true;
        return false;
    }
};

} // namespace vst3_controller_program

using vst3_controller_program::Block;
using vst3_controller_program::Vst3ControllerProgram;

// Program changes of a DAW track: a low program, one in the middle of a note,
// one after a program chosen from the host's list, and the highest. Each is
// the host's program parameter set on its engine thread just before a block
// and queued into that block, as Ardour 7 sends them.
TEST_F(Vst3ControllerProgram, ATrackProgramChangeSelectsTheProgramItNames)
{
    struct Step
    {
        const char* what;
        int program;
        bool fromList; // chosen from the host's list, on its interface thread
        bool midNote;
    };
    const Step steps[] = {
        {"a low program", 2, false, false},
        {"a program in the middle of a note", 20, false, true},
        {"the host's list", 40, true, false},
        {"a program after the list's", 7, false, false},
        {"the last program a track can name", 127, false, false},
        {"back to the first", 0, false, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.midNote)
            play({{note(true, 60)}, {}, false, 0.0}, 0.3);
        if (step.fromList)
        {
            controller->setParamNormalized(programId, programValue(step.program));
            play({{}, {{programId, programValue(step.program)}}, false, 0.0}, 0.1);
        }
        else
        {
            play({{}, {}, true, programValue(step.program)}, 0.1);
        }
        if (step.midNote)
            play({{note(false, 60)}, {}, false, 0.0}, 0.1);
        pumpUntil([] { return false; }, 200);
        EXPECT_EQ(savedProgram(), step.program);
        EXPECT_NEAR(controller->getParamNormalized(programId), programValue(step.program), 1e-9);
    }
}

// A program change the plug-in takes itself (a track's MIDI program change
// reaching it as MIDI, through the controller its channel maps to) is told to
// the host through the program parameter, so the host's program display
// follows.
TEST_F(Vst3ControllerProgram, AProgramChangeTheHostDidNotMakeIsToldToIt)
{
    Steinberg::Vst::ParamID perChannel = Steinberg::Vst::kNoParamId;
    ASSERT_EQ(midiMapping->getMidiControllerAssignment(0, 0, Steinberg::Vst::kCtrlProgramChange, perChannel),
              Steinberg::kResultTrue);
    for (const int program : {17, 3, 127})
    {
        play({{}, {{perChannel, double(program) / 127.0}}, false, 0.0}, 0.1);
        EXPECT_TRUE(pumpUntil([&] { return announced(programValue(program)); }, 3000)) << program;
        EXPECT_EQ(savedProgram(), program);
    }
}

// A host that selects programs through the processor only: the program
// parameter in a block's parameter changes, no call to the edit controller
// (automation of the program parameter playing back, or a host's program
// list that talks to the processor). The plug-in plays and saves the program,
// the controller's program parameter follows, and the host hears of it.
TEST_F(Vst3ControllerProgram, TheProgramParameterInABlockAloneSelectsTheProgram)
{
    struct Step
    {
        const char* what;
        int program;
        bool midNote;
    };
    const Step steps[] = {
        {"a low program", 5, false},
        {"a program in the middle of a note", 20, true},
        {"a program past the MIDI range", 150, false},
        {"the last program", 199, false},
        {"back to the first", 0, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.midNote)
            play({{note(true, 60)}, {}, false, 0.0}, 0.3);
        play({{}, {{programId, programValue(step.program)}}, false, 0.0}, 0.1);
        if (step.midNote)
            play({{note(false, 60)}, {}, false, 0.0}, 0.1);
        EXPECT_TRUE(pumpUntil([&] { return announced(programValue(step.program)); }, 3000));
        EXPECT_EQ(savedProgram(), step.program);
        EXPECT_NEAR(controller->getParamNormalized(programId), programValue(step.program), 1e-9);
        // What plays is the saved program: the programs here lie 5.5 dB or
        // more apart at this note (the two empty slots aside), the same
        // program played by both within 1.6 dB.
        const double here = noteLevelHere(), saved = noteLevelOfSavedState();
        EXPECT_NEAR(here, saved, 2.0);
    }
}

// A VST3 host hands the plug-in's program announcements back through the
// block's parameter changes some blocks later. A MIDI program change that
// comes in between is not undone by that late echo; the guard lasts only as
// long as a host takes to hand an announcement back.
TEST_F(Vst3ControllerProgram, ALateEchoOfAnAnnouncedProgramDoesNotUndoANewerOne)
{
    Steinberg::Vst::ParamID perChannel = Steinberg::Vst::kNoParamId;
    ASSERT_EQ(midiMapping->getMidiControllerAssignment(0, 0, Steinberg::Vst::kCtrlProgramChange, perChannel),
              Steinberg::kResultTrue);
    const auto midiProgram = [&](int program) { return Block {{}, {{perChannel, double(program) / 127.0}}, false, 0.0}; };
    const auto hostProgram = [&](int program) { return Block {{}, {{programId, programValue(program)}}, false, 0.0}; };
    const double oneBlock = double(block) / rate;

    play(midiProgram(17), oneBlock);
    ASSERT_TRUE(pumpUntil([&] { return announced(programValue(17)); }, 3000));
    play(midiProgram(3), oneBlock);
    ASSERT_TRUE(pumpUntil([&] { return announced(programValue(3)); }, 3000));
    play(hostProgram(17), oneBlock); // the echo of 17, after the change to 3 was announced
    play({}, 0.1);
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(savedProgram(), 3);
    EXPECT_NEAR(controller->getParamNormalized(programId), programValue(3), 1e-9);

    // The echo of 3 in its turn changes nothing; a later choice of 17 is the host's own.
    play(hostProgram(3), oneBlock);
    pumpUntil([] { return false; }, 600);
    play(hostProgram(17), oneBlock);
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(savedProgram(), 17);
    EXPECT_NEAR(controller->getParamNormalized(programId), programValue(17), 1e-9);
}
