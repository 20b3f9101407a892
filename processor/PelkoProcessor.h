#pragma once

#include "engine/engine.h"
#include "engine/resampler.h"
#include "processor/PPEAudioParameter.h"
#include "processor/processor_state.h"
#include "processor/undo_ring.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

// The host-facing synthesizer: owns the saved state, the undo ring, the
// engine with its voices and work memory, the settings store and the
// resamplers, and runs the engine inside the host's audio callback.
//
// Threads. `state` and `undoRing` belong to the message thread: only it
// changes them, under `stateLock`, so the editor reads them there without
// the lock. The audio thread never waits and never writes them: at the start
// of each host block it tries the lock and, when it gets it, copies what it
// plays (the current patch body, the tunings and the settings) into its own
// record; when the lock is busy it plays its previous copy and retries next
// block. What MIDI and the host change on the audio thread (program changes,
// tuning dumps, host parameter writes) it plays at once from its copy and
// hands to the message thread through a lock-free queue; the message thread
// applies the queue to `state` in order (its timer, or the end of a block run
// on the message thread), and the audio thread takes no new copy while any of
// it waits. A host's calls from other threads reach `state` the same way: a
// state load there is held aside (the audio thread and a save already see
// it) until the message thread makes it the state. The editor's feedback
// comes through a lock-free triple buffer. Every index taken from the copy is
// range-checked where it is used.
// The two large records live on the heap (a host thread's stack is small) and
// exist before any member that refers to them.
struct PelkoProcessorStorage
{
    std::unique_ptr<ProcessorState> stateStorage = std::make_unique<ProcessorState>();
    std::unique_ptr<UndoRing> undoStorage = std::make_unique<UndoRing>();
};

class PelkoProcessor final : private PelkoProcessorStorage, public juce::AudioProcessor, private juce::Timer
{
public:
    PelkoProcessor();
    ~PelkoProcessor() override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // A host's bypass: the engine still hears the MIDI (so no note sticks and
    // no program change is lost) while the output fades to silence, or to the
    // input for a patch that listens to it.
    void processBlockBypassed(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool supportsMPE() const override;
    double getTailLengthSeconds() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Makes bank slot `index` the current patch (one undo step) and fades the
    // voices over to it. Message thread.
    void loadProgram(uint64_t index);

    // The signal point the engine's monitor tap listens at (11: none).
    void setEngineMonitorPoint(int point);
    // Makes a tuning slot the global one (the audio thread re-picks what the
    // patch plays from its next copy); the caller takes the undo snapshot.
    void setGlobalTuning(uint64_t slot);

    // Undoable state changes of the editor (message thread).
    void pushUndoSnapshot();
    void undo();
    void redo();
    void replaceCurrentPatch(const metapatch_t& patch);
    bool movePatch(int64_t from, int64_t to);
    // Every bank slot becomes the empty patch, or the factory bank returns;
    // the current patch is slot 0's. One undo step.
    void resetBank(bool toFactory);
    // The bank becomes the 200 given patches and slot 0 the current patch, as
    // one undo step.
    void replaceBank(const metapatch_t* bank200);

    std::function<void(metapatch_param_coords_t)> parameterListener;
    juce::ChangeBroadcaster patchChanged, bankChanged, voiceModeChanged, tuningsChanged, clockChanged, globalsChanged;

    juce::SpinLock stateLock;
    ProcessorState& state;
    UndoRing& undoRing;
    juce::ApplicationProperties settingsStore;
    juce::MidiKeyboardState keyboardState;
    // The displayed voice's feedback as the message thread last took it
    // (takeFeedback); its two feedback pointers, when set, point into the
    // processor's own copies of the engine's arrays.
    synth_voice_feedback_t feedbackSnapshot {};
    // Message thread: takes the newest feedback the audio thread published,
    // if any came since the last call; true if it did.
    bool takeFeedback();
    // Message thread: applies what the audio thread and other threads handed
    // over (the timer does this every few milliseconds).
    void applyHandedOverChanges();

    // Display values written by the audio thread.
    std::atomic<int64_t> activeTuningIndex {8};
    std::atomic<uint8_t> clockSource {0};
    std::atomic<int> currentTempo {120};          // whole BPM of the last host block
    std::atomic<uint8_t> hostPositionReported {0}; // the host gave a play position in the last block
    std::atomic<uint8_t> reportedPolyMode {3};

    // The host parameters in host-index order (owned by the JUCE base).
    PPEAudioParameter* hostParameters[hostParameterCount] {};
    uint8_t hostParamNotifying[hostParameterCount] {};
    uint8_t hostParamGestureActive[hostParameterCount] {};
    // Hands a host-made change of a parameter byte on towards the editor.
    std::function<void(metapatch_param_coords_t)> onParameterChanged;

    // The engine, for tests and the editor's feedback.
    synth_engine_t& engineState() { return *engine; }

    // The hand-over to the message thread runs on the processor's own timer,
    // or, while an editor shows, on that editor's window frames (a timer JUCE
    // runs for every window anyway), so an idle program wakes once a frame
    // and not also for a timer of its own. The processor's timer stands by
    // meanwhile and takes over again if the frames stop.
    void handOverOnFrame();
    void stopHandOverOnFrames();
    bool handOverRunsOnFrames() const { return handOverOnFrames; }

private:
    struct Resamplers;
    struct AudioCopy;
    struct Handover;
    struct FeedbackExchange;
    struct PendingEvents;
    struct KeyboardExchange;
    class KeyboardListener;

    void installEngineCallbacks();
    void timerCallback() override;
    void runHandOver();
    bool onAudioThread() const;
    bool onMessageThread() const;
    void process(juce::AudioBuffer<float>& audioBuffer, juce::MidiBuffer& midi, bool bypassed);
    void applyBypassFade(juce::AudioBuffer<float>& audioBuffer, bool bypassed, bool passInput);
    void takeKeyboardEvents(const juce::MidiBuffer& midi, int n);
    void applyKeyboardDisplay();
    void announceProgram();
    void programOvertakesAnnouncement(int program);
    bool isStaleProgramEcho(int index);
    bool takeStateSnapshot(bool mayWait = false);
    void handOver(uint8_t kind, const uint8_t* payload, size_t size, int64_t epochOfWrite = -1);
    void handOverWritesInOrder();
    bool handOverPending() const;
    void applyHostWrite(ProcessorState& target, int row, uint8_t byte, int64_t number, uint32_t epoch, bool commit);
    void applyHandover(ProcessorState& target, bool commit, uint8_t& broadcasts);
    void applyRecord(ProcessorState& target, const uint8_t* record, bool commit, uint8_t& broadcasts);
    bool applyHandedOver(bool mayWait, bool sendNow);
    void playProgram(uint64_t index);
    void takeHostWritesForPlaying();
    void commitHostWrites(uint64_t& notify);
    void notifyRows(uint64_t rows);
    void publishFeedback();
    const ProcessorState& hostView() const;
    int takeHostProgramRequest();
    uint64_t programAfterHandover() const;
    bool programMuted() const;
    void resolveActiveTuning();
    void resetAllKeys();
    uint32_t readTransport();
    void takeBlockSettings();
    void convertInput(const juce::AudioBuffer<float>& audioBuffer);
    int renderOutput(juce::AudioBuffer<float>& audioBuffer, juce::MidiBuffer& midi);
    void applyStartFade(juce::AudioBuffer<float>& audioBuffer);
    void runEngineBlock(int hostSample, int hostBlockSize, juce::MidiBuffer& midi, int& handedCount, int& handOverBound);
    void handToEngine(const uint8_t* bytes, int size, double timeMs);
    void postChanges(const StateChanges& changes);
    void notifyParameterListener(int row);
    void refreshHostParameters(bool stateLoaded = false, const ProcessorState* loaded = nullptr);
    void rebuildBank(const std::function<void(metapatch_t* bank200)>& fill);

    std::unique_ptr<synth_engine_t> engine;
    std::unique_ptr<AudioCopy> audio;
    std::unique_ptr<Handover> handover;
    std::unique_ptr<FeedbackExchange> feedback;
    // A state a host loaded off the message thread, until the message thread
    // makes it the state (held under the state lock).
    std::unique_ptr<ProcessorState> pendingLoad = std::make_unique<ProcessorState>();
    std::atomic<bool> pendingLoadSet {false};
    // Host parameter rows whose change the timer tells the editor about.
    std::atomic<uint64_t> rowsToNotify {0};
    // Under the state lock: the newest host write number each row applied.
    int64_t appliedWrite[hostParameterCount] {};
    // Counts replacements of the current patch on the message thread: a host
    // write handed over before one is older than the new patch and dropped.
    std::atomic<uint32_t> patchEpoch {0};
    // Audio thread: a program its copy still has to take from the bank (the
    // lock was busy), as generation << 8 | index, or -1.
    int64_t programToPlay = -1;
    std::unique_ptr<Resamplers> resampler;
    // Events of the last host block the engine has not reached yet, copied
    // out of the host's buffer (its storage stays the host's).
    std::unique_ptr<PendingEvents> pendingMidi;
    // The on-screen keyboard's notes on their way to the engine, and the
    // host's notes on their way to the keyboard's display.
    std::unique_ptr<KeyboardExchange> keys;
    std::unique_ptr<KeyboardListener> keyboardListener;
    // The input of the block, kept for a bypass that passes it on.
    juce::AudioBuffer<float> dryInput;
    float bypassGain = 0.0f; // 0 playing, 1 bypassed

    bool prepared = false;
    float hostSampleRate = 1.0f;
    int maxBlock = 0;
    double engineClockMs = 0.0;
    float startRampGain = 0.0f;
    uint32_t tempoWord = 120;
    bool hostWasPlaying = false;
    bool hostPositionValid = false;
    bool hostTicksValid = false;
    double hostPosition = 0.0;
    double hostTempo = 0.0;
    std::atomic<uint32_t> lastStateLoadTime {0};
    // Host samples processed since the last state load, and in a second.
    std::atomic<int64_t> samplesSinceLoad {0};
    std::atomic<int64_t> samplesPerSecond {48000};
    std::atomic<int64_t> lastStateSaveTime {0};
    std::atomic<bool> pendingProgramFade {false};
    // A put-off host program selection: the state generation << 8 | index, or -1.
    std::atomic<int64_t> hostProgramRequest {-1};
    // Counts state loads; requests carry the count they were made under.
    std::atomic<uint32_t> stateGeneration {0};
    // The generation whose load has armed its stale echoes.
    std::atomic<uint32_t> armedGeneration {0};
    std::atomic<bool> announceAfterLoad {false};
    bool handOverOnFrames = false; // message thread
    uint32_t lastFrameHandOverMs = 0;
    std::atomic<uint32_t> disarmEchoesAt {0}; // millisecond counter at which stale host values stop being refused, 0 for none
    std::atomic<juce::Thread::ThreadID> audioThread {nullptr};
    // The message thread as last seen there, for the audio thread's checks
    // (the message manager's own check takes a lock).
    std::atomic<juce::Thread::ThreadID> messageThread {nullptr};
    std::atomic<uint32_t> audioBroadcasts {0};
    std::atomic<bool> stateLoadedOnce {false};
    std::atomic<int> programShown {0}; // the program getCurrentProgram last answered
    // The program last announced to the host until the host hands it back,
    // or -1; and one that a change of the plug-in's own overtook before the
    // host handed it back, as the millisecond counter then << 8 | program.
    std::atomic<int> unconfirmedProgram {-1};
    std::atomic<int64_t> staleProgramEcho {-1};

    JUCE_DECLARE_WEAK_REFERENCEABLE(PelkoProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PelkoProcessor)
};
