#include "processor/PelkoProcessor.h"

#include "engine/block_step.h"
#include "engine/midi.h"
#include "engine/osc/osc_exciters.h"
#include "engine/voice/audio_input.h"
#include "processor/state_document.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int program_count = metapatch_bank_size;

// Broadcasts the audio thread asks for; the message thread sends them, since
// posting a message takes the message queue's lock.
enum : uint32_t
{
    broadcast_patch = 1,
    broadcast_voice_mode = 2,
    broadcast_tunings = 4,
    broadcast_clock = 8,
};
constexpr int broadcast_interval_ms = 20;
constexpr double start_silence_ms = 250.0;
constexpr double start_fade_ms = 500.0;
// How long after a state load a host may hand back parameter values it was
// told before the load (Ardour does about a second later).
constexpr uint32_t stale_echo_window_ms = 5000;

// Settings file: "PelkoV.xml" in the folder "Pelko V" of the user's
// application data folder (a user cannot write the common one on Linux).
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "PelkoV";
    o.filenameSuffix = ".xml";
#if JUCE_LINUX || JUCE_BSD
    o.folderName = ".config/Pelko V";
#else
    o.folderName = "Pelko V";
#endif
    o.osxLibrarySubFolder = "Application Support/Pelko V";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

// Holds the state lock for a scope: waiting for it where waiting is allowed,
// only if it is free at once on the audio thread.
class StateHold
{
public:
    StateHold(juce::SpinLock& lock, bool mayWait) : lock_(lock)
    {
        if (mayWait)
            lock_.enter();
        held = mayWait || lock_.tryEnter();
    }
    ~StateHold()
    {
        if (held)
            lock_.exit();
    }
    StateHold(const StateHold&) = delete;
    StateHold& operator=(const StateHold&) = delete;

    bool held;

private:
    juce::SpinLock& lock_;
};

// A two-channel ring of converted input, consumed 48 samples at a time.
struct InputRing
{
    std::vector<float> left, right;
    size_t write = 0, read = 0;

    void reset(size_t capacity)
    {
        left.assign(capacity, 0.0f);
        right.assign(capacity, 0.0f);
        write = read = 0;
    }
    size_t capacity() const { return left.size(); }
    size_t fill() const { return capacity() == 0 ? 0 : (write + capacity() - read) % capacity(); }
    size_t space() const { return capacity() == 0 ? 0 : capacity() - 1 - fill(); }
};

} // namespace

struct PelkoProcessor::Resamplers
{
    PPEResampler toEngine, fromEngine;
    InputRing input;
    size_t outPos = 0, outLen = 0;
    bool inputHeard = false; // this host block's engine blocks get the converted input
};

// What the audio thread plays, copied from `state` when the lock is free.
struct PelkoProcessor::AudioCopy
{
    uint8_t body[metapatch_body_size] {};
    TuningSlot tunings[tuning_slot_count] {};
    MidiMappingSettings midiMapping;
    uint64_t globalTuningIndex = 0;
    uint16_t internalClockTempo = 120;
    uint8_t polyMode = 0;
    uint8_t polyphony = 16;
    uint8_t masterVolume = 160;
    uint8_t forceInternalClock = 0;
    KeyTuningTable standard = tuning_identity_table();
};

// State changes that MIDI asked for on the audio thread while the state lock
// was busy, as records in arrival order: each is applied, in order, by the
// next block that gets the lock. A program change is {kind, index}, a bulk
// dump {kind, slot, 16 name bytes, 384 data bytes}, a single-note change
// {kind, slot, key, semitone, fraction high, fraction low}. 64 KiB hold 163
// bulk dumps or 32,768 program changes: more than any host block carries
// while the lock is held for the few microseconds the message thread keeps
// it. Records beyond it are dropped (and counted). Records made before a
// state load are discarded with the load's generation.
struct PelkoProcessor::MidiRequests
{
    enum Kind : uint8_t
    {
        program = 1,
        dump = 2,
        noteChange = 3,
    };
    static constexpr size_t dumpSize = 2 + tuning_slot_name_size + 3 * tuning_key_count;
    static constexpr size_t capacity = 64 * 1024;
    uint8_t bytes[capacity] {};
    size_t used = 0;
    uint32_t generation = 0;
    uint64_t dropped = 0;
};

PelkoProcessor::PelkoProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)),
      state(*stateStorage),
      undoRing(*undoStorage)
{
    engine.reset(new synth_engine_t());
    audio = std::make_unique<AudioCopy>();
    requests = std::make_unique<MidiRequests>();
    resampler = std::make_unique<Resamplers>();

    settingsStore.setStorageParameters(settingsOptions());
    processor_state_init_defaults(&state);
    synth_engine_init(engine.get(), &audio->midiMapping);
    feedbackSnapshot = engine->feedback_copy; // what the editor reads before the first block
    engine->poly_mode = state.polyMode;
    synth_dsp_install_builtin_sample_banks();
    installEngineCallbacks();

    onParameterChanged = [this](metapatch_param_coords_t c) {
        for (int row = 0; row < hostParameterCount; ++row)
        {
            const metapatch_param_coords_t& h = hostParameterCoords[row];
            if (c.section != 0 || h.slot != c.slot || h.parameter != c.parameter)
                continue;
            if (juce::MessageManager::existsAndIsCurrentThread())
                notifyParameterListener(row);
            else
            {
                // The posted call must not outlive the processor.
                juce::WeakReference<PelkoProcessor> self(this);
                juce::MessageManager::callAsync([self, row] {
                    if (PelkoProcessor* p = self.get())
                        p->notifyParameterListener(row);
                });
            }
            return;
        }
    };
    for (int row = 0; row < hostParameterCount; ++row)
    {
        auto parameter = std::make_unique<PPEAudioParameter>(hostParameterCoords[row], &onParameterChanged);
        hostParameters[row] = parameter.get();
        addParameter(parameter.release());
    }
    takeStateSnapshot();
    startTimer(broadcast_interval_ms);
}

void PelkoProcessor::timerCallback()
{
    const uint32_t pending = audioBroadcasts.exchange(0);
    if (pending & broadcast_patch)
        patchChanged.sendChangeMessage();
    if (pending & broadcast_tunings)
        tuningsChanged.sendChangeMessage();
    if (pending & broadcast_clock)
        clockChanged.sendChangeMessage();
    if (pending & broadcast_voice_mode)
        voiceModeChanged.sendChangeMessage();

    // A host that handed back a stale value (announced before a state load,
    // or overtaken by its own newer write) still shows it: show it the byte.
    for (PPEAudioParameter* parameter : hostParameters)
        if (parameter != nullptr && parameter->takeReannounce())
        {
            parameter->announce(parameter->byte());
            disarmEchoesAt = juce::Time::getMillisecondCounter() + stale_echo_window_ms;
        }
    // The window for such stale values closes some seconds after the load
    // or the announcement.
    const uint32_t disarmAt = disarmEchoesAt.load();
    if (disarmAt != 0 && juce::Time::getMillisecondCounter() - disarmAt < 0x80000000u)
    {
        disarmEchoesAt = 0;
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
                parameter->disarmStaleEcho();
    }
}

// Host parameter writes reach the patch here, and the parameters then mirror
// the patch. Called with the state lock held.
void PelkoProcessor::applyHostParameterWrites()
{
    for (PPEAudioParameter* parameter : hostParameters)
    {
        if (parameter == nullptr)
            continue;
        uint8_t* byte = metapatch_slot_bytes(state.currentPatch.body, parameter->coords.section, parameter->coords.slot) +
                        parameter->coords.parameter;
        const int written = parameter->takePendingByte();
        if (written >= 0)
            *byte = uint8_t(written);
        parameter->refreshFromPatch(*byte);
    }
}

// After the current patch was replaced on the message thread: the host
// parameters show the new bytes at once, and the host hears about them.
void PelkoProcessor::refreshHostParameters(bool stateLoaded)
{
    {
        const StateHold hold(stateLock, !onAudioThread());
        if (!hold.held)
            return; // the next block's snapshot refreshes them
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
            {
                parameter->takePendingByte(); // the new patch wins over an older host write
                parameter->refreshFromPatch(metapatch_slot_bytes(state.currentPatch.body, parameter->coords.section,
                                                                 parameter->coords.slot)[parameter->coords.parameter]);
                if (stateLoaded)
                    parameter->armStaleEcho();
            }
    }
    // Values handed back after the announcements below count as stale
    // echoes only for some seconds.
    disarmEchoesAt = juce::Time::getMillisecondCounter() + stale_echo_window_ms;
    if (stateLoaded)
        announceAfterLoad = true;
    for (PPEAudioParameter* parameter : hostParameters)
        if (parameter != nullptr)
            parameter->announce(parameter->byte());
}

void PelkoProcessor::notifyParameterListener(int row)
{
    if (!parameterListener)
        return;
    hostParamNotifying[row] = 1;
    parameterListener({0, hostParameterCoords[row].slot, hostParameterCoords[row].parameter});
    hostParamNotifying[row] = 0;
}

PelkoProcessor::~PelkoProcessor()
{
    stopTimer();
    masterReference.clear();
    onParameterChanged = nullptr;
    engine->onProgramChange = nullptr;
    engine->onTuningBulkDump = nullptr;
    engine->onTuningNoteChange = nullptr;
    engine->onPolyModeReport = nullptr;
}

namespace {

// MIDI Tuning Standard data: three 7-bit bytes per key, 7F 7F 7F for "no change".
void applyTuningTriples(KeyTuningTable& table, const uint8_t* data)
{
    for (int k = 0; k < tuning_key_count; ++k)
    {
        const uint8_t s = data[3 * k] & 0x7F;
        const int f = ((data[3 * k + 1] & 0x7F) << 7) | (data[3 * k + 2] & 0x7F);
        if (s == 127 && f == 16383)
            continue;
        table.semitone[k] = s;
        table.fraction[k] = int16_t(f);
    }
}

} // namespace

void PelkoProcessor::installEngineCallbacks()
{
    engine->onProgramChange = [this](uint64_t program) {
        if (program < uint64_t(program_count))
        {
            const uint8_t record[] = {MidiRequests::program, uint8_t(program)};
            requestStateChange(record, sizeof record);
        }
    };
    engine->onTuningBulkDump = [this](uint64_t slot, const char* name, const uint8_t* data) {
        if (slot >= uint64_t(tuning_slot_count))
            return;
        uint8_t record[MidiRequests::dumpSize] = {MidiRequests::dump, uint8_t(slot)};
        // The name is the dump's name bytes up to a NUL: all 16 when it fills the field.
        for (size_t i = 0; i < tuning_slot_name_size && name[i] != '\0'; ++i)
            record[2 + i] = uint8_t(name[i]);
        std::memcpy(record + 2 + tuning_slot_name_size, data, 3 * tuning_key_count);
        applyTuningTriples(audio->tunings[slot].table, data); // heard at once
        requestStateChange(record, sizeof record);
    };
    engine->onTuningNoteChange = [this](uint64_t slot, const uint8_t* data, uint64_t length) {
        if (slot < uint64_t(tuning_slot_count))
            for (uint64_t i = 1; i + 4 <= length; i += 4)
            {
                const uint8_t key = data[i] & 0x7F, semitone = data[i + 1] & 0x7F;
                const int fraction = ((data[i + 2] & 0x7F) << 7) | (data[i + 3] & 0x7F);
                if (semitone == 127 && fraction == 16383)
                    continue;
                audio->tunings[slot].table.semitone[key] = semitone;
                audio->tunings[slot].table.fraction[key] = int16_t(fraction);
                const uint8_t record[] = {MidiRequests::noteChange, uint8_t(slot), key, semitone,
                                          uint8_t(fraction >> 7), uint8_t(fraction & 0x7F)};
                requestStateChange(record, sizeof record);
            }
        audioBroadcasts |= broadcast_tunings;
    };
    engine->onPolyModeReport = [this](synth_poly_mode_t mode) {
        reportedPolyMode = uint8_t(mode);
        if (mode >= synth_poly_mode_none)
        {
            // Back to the saved mode, at once, like a reported one (the
            // engine applied those itself).
            engine->poly_mode = std::min<uint8_t>(audio->polyMode, synth_poly_mode_mpe);
            synth_engine_apply_voice_settings(engine.get());
        }
        audioBroadcasts |= broadcast_voice_mode;
    };
}

// Audio thread: applies a MIDI request now when the state is free (after any
// requests still waiting, so the order holds), else queues it.
void PelkoProcessor::requestStateChange(const uint8_t* record, size_t size)
{
    const juce::SpinLock::ScopedTryLockType lock(stateLock);
    if (lock.isLocked())
    {
        applyQueuedRequests();
        applyRequest(record);
        return;
    }
    MidiRequests& r = *requests;
    const uint32_t generation = stateGeneration.load();
    if (r.used > 0 && r.generation != generation)
        r.used = 0; // made before a state load that has happened since
    if (r.used == 0)
        r.generation = generation;
    if (r.used + size > MidiRequests::capacity)
    {
        ++r.dropped;
        return;
    }
    std::memcpy(r.bytes + r.used, record, size);
    r.used += size;
}

// With the state lock held, on the audio thread.
void PelkoProcessor::applyQueuedRequests()
{
    MidiRequests& r = *requests;
    if (r.generation == stateGeneration.load())
        for (size_t at = 0; at < r.used;)
        {
            const uint8_t kind = r.bytes[at];
            applyRequest(r.bytes + at);
            at += kind == MidiRequests::program ? 2 : kind == MidiRequests::dump ? MidiRequests::dumpSize : 6;
        }
    r.used = 0;
}

// One request, with the state lock held, on the audio thread: a program
// change or a bulk dump is one undo step each.
void PelkoProcessor::applyRequest(const uint8_t* record)
{
    switch (record[0])
    {
    case MidiRequests::program:
        applyProgram(record[1]);
        break;
    case MidiRequests::dump:
    {
        TuningSlot& slot = state.tunings[record[1]];
        undoRing.push(state);
        applyTuningTriples(slot.table, record + 2 + tuning_slot_name_size);
        std::memcpy(slot.name, record + 2, tuning_slot_name_size);
        audio->tunings[record[1]] = slot;
        audioBroadcasts |= broadcast_tunings;
        break;
    }
    case MidiRequests::noteChange:
    {
        TuningSlot& slot = state.tunings[record[1]];
        slot.table.semitone[record[2]] = record[3];
        slot.table.fraction[record[2]] = int16_t((record[4] << 7) | record[5]);
        audio->tunings[record[1]].table = slot.table;
        break;
    }
    default:
        break;
    }
}

void PelkoProcessor::applyProgram(uint64_t index)
{
    undoRing.push(state);
    state.currentPatch = state.bank[index];
    state.bankIndex = index;
    std::memcpy(audio->body, state.currentPatch.body, metapatch_body_size);
    engine->patch_reset = 1;
    audioBroadcasts |= broadcast_patch;
}

// A program the host selected on the audio thread while the state was busy:
// dropped when a state load came after it or its one-second mute still runs.
// With the state lock held.
int PelkoProcessor::takeHostProgramRequest()
{
    const int64_t request = hostProgramRequest.exchange(-1);
    if (request < 0)
        return -1;
    const int index = int(request & 0xFF);
    if (uint32_t(request >> 8) != stateGeneration.load() || programMuted() || uint64_t(index) == state.bankIndex)
        return -1;
    return index;
}

bool PelkoProcessor::programMuted() const
{
    return stateLoadedOnce && juce::Time::getMillisecondCounter() - lastStateLoadTime.load() <= 999u;
}

// Audio thread: apply what MIDI asked for and copy what the engine plays.
bool PelkoProcessor::takeStateSnapshot()
{
    const juce::SpinLock::ScopedTryLockType lock(stateLock);
    if (!lock.isLocked())
        return false;
    applyQueuedRequests();
    const int hostProgram = takeHostProgramRequest();
    if (hostProgram >= 0)
        applyProgram(uint64_t(hostProgram));

    applyHostParameterWrites();

    AudioCopy& a = *audio;
    std::memcpy(a.body, state.currentPatch.body, metapatch_body_size);
    std::memcpy(a.tunings, state.tunings, sizeof a.tunings);
    a.midiMapping = state.midiMapping;
    a.globalTuningIndex = state.globalTuningIndex;
    a.internalClockTempo = state.internalClockTempo;
    a.polyMode = state.polyMode;
    a.polyphony = state.polyphony;
    a.masterVolume = state.masterVolume;
    a.forceInternalClock = state.forceInternalClock;
    return true;
}

void PelkoProcessor::resolveActiveTuning()
{
    AudioCopy& a = *audio;
    const uint8_t choice = a.body[metapatch_general_tuning];
    int64_t index = 8;
    if (choice == 0)
        index = int64_t(a.globalTuningIndex < uint64_t(tuning_slot_count) ? a.globalTuningIndex : 0);
    else if (choice >= 1 && choice <= 8)
        index = choice - 1;
    engine->tuning = index < 8 ? &a.tunings[index].table : &a.standard;
    activeTuningIndex = index;
    activeTuningName = index < 8 ? a.tunings[index].name : nullptr;
}

void PelkoProcessor::resetAllKeys()
{
    synth_engine_clear_key_state(engine.get(), true);
}

bool PelkoProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const juce::AudioChannelSet out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void PelkoProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = std::max(1, maximumExpectedSamplesPerBlock);
    hostSampleRate = float(sampleRate);
    maxBlock = n;
    pendingMidi.clear();
    hostWasPlaying = false;
    engine->hold = 0;
    resetAllKeys();
    engineClockMs = 0.0;
    startRampGain = 0.0f;

    // Build the voices from the current patch now, and spend their silent
    // start blocks here rather than on the first notes played.
    if (takeStateSnapshot())
        pendingProgramFade = false; // the voices are built from the current patch
    const uint8_t reported = reportedPolyMode;
    engine->poly_mode = reported < 3 ? reported : std::min<uint8_t>(audio->polyMode, synth_poly_mode_mpe);
    engine->polyphony = std::clamp<uint8_t>(audio->polyphony, 1, synth_voice_count);
    engine->volume = audio->masterVolume / 255.0f;
    resolveActiveTuning();
    synth_engine_prepare(engine.get(), audio->body);

    Resamplers& r = *resampler;
    const double rIn = r.toEngine.setRates(sampleRate, synth_sample_rate, size_t(n));
    const double rOut = r.fromEngine.setRates(synth_sample_rate, sampleRate, synth_block_size);
    const double widest = std::isfinite(rIn) && std::isfinite(rOut) ? std::min(256.0, std::max(rIn, rOut)) : 1.0;
    r.input.reset(size_t(10.0 * std::ceil(double(n) * widest)) + 2 * synth_block_size);
    r.outPos = r.outLen = 0;
    engine->limiter_on = wrapperType == wrapperType_Standalone ? 1 : 0;
    prepared = r.toEngine.valid() && r.fromEngine.valid();
}

void PelkoProcessor::releaseResources()
{
    prepared = false;
}

void PelkoProcessor::handToEngine(const juce::MidiMessage& message, double timeMs)
{
    const uint32_t stamp = uint32_t(std::max(0.0, timeMs));
    synth_midi_input(engine.get(), message.getRawData(), uint64_t(message.getRawDataSize()), stamp);
}

void PelkoProcessor::runEngineBlock(int k, int n, juce::MidiBuffer& midi, int& handedCount, int& handOverBound)
{
    Resamplers& r = *resampler;
    float inLeft[synth_block_size] = {}, inRight[synth_block_size] = {};
    if (r.inputHeard && r.input.fill() >= size_t(synth_block_size))
        for (int i = 0; i < synth_block_size; ++i)
        {
            inLeft[i] = r.input.left[r.input.read];
            inRight[i] = r.input.right[r.input.read];
            r.input.read = (r.input.read + 1) % r.input.capacity();
        }

    // Hand over the events this block plays: those before the bound, in order.
    const int bound = std::min(k + int(r.outLen), n);
    int index = 0;
    for (const juce::MidiMessageMetadata m : midi)
    {
        if (index++ < handedCount)
            continue;
        if (m.samplePosition >= bound)
            break;
        handToEngine(m.getMessage(), engineClockMs + m.samplePosition * 1000.0 / hostSampleRate);
        ++handedCount;
    }
    handOverBound = std::max(handOverBound, bound);

    const double offset = k * 1000.0 / hostSampleRate;
    synth_block_context_t c {};
    c.current_body = audio->body;
    c.input_left = r.inputHeard ? inLeft : nullptr; // null: silence
    c.input_right = r.inputHeard ? inRight : nullptr;
    c.block_time = engineClockMs + offset;
    c.host_ticks_valid = hostTicksValid;
    c.host_ticks = (hostPosition + hostTempo * offset / 60000.0) * 24.0;
    float outLeft[synth_block_size], outRight[synth_block_size];
    synth_engine_block(engine.get(), c, outLeft, outRight);

    r.outLen = r.fromEngine.process(outLeft, outRight, synth_block_size);
    r.outPos = 0;
}

bool PelkoProcessor::onAudioThread() const
{
    return audioThread.load() == juce::Thread::getCurrentThreadId();
}

// One host block: the transport, what the engine plays, the events left over,
// the input, the engine's output and the start fade, in that order.
void PelkoProcessor::processBlock(juce::AudioBuffer<float>& audioBuffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    audioThread = juce::Thread::getCurrentThreadId();
    const int n = audioBuffer.getNumSamples();
    if (!prepared)
    {
        audioBuffer.clear();
        midi.clear();
        return;
    }

    const uint32_t tempoNow = readTransport();
    takeBlockSettings();

    // The on-screen keyboard's notes join the host's; events the last block
    // did not reach play first, at the block's start.
    keyboardState.processNextMidiBuffer(midi, 0, n, true);
    for (const juce::MidiMessageMetadata m : pendingMidi)
        handToEngine(m.getMessage(), engineClockMs);

    convertInput(audioBuffer);
    const int handOverBound = renderOutput(audioBuffer, midi);
    applyStartFade(audioBuffer);

    // Events beyond the last hand-over wait for the next host block.
    pendingMidi.clear();
    pendingMidi.swapWith(midi);
    if (handOverBound > 0)
        pendingMidi.clear(0, handOverBound);

    tempoWord = tempoNow;
    feedbackSnapshot = engine->feedback_copy;

    // After a state load: the host hears the restored values from the
    // processing side too, where a wrapper may still hold values announced
    // before the load to pass on (a plug-in wrapper's usual path, once).
    if (announceAfterLoad.exchange(false))
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
                parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

// The clock source, tempo and play position the host reports. A stopped
// transport releases every key, since a host sends no note-offs for notes it
// cut off. Returns this block's tempo word, which the engine is handed one
// block later.
uint32_t PelkoProcessor::readTransport()
{
    const AudioCopy& a = *audio;
    uint8_t source = engine->clock_received ? 2 : 1;
    double tempo = a.internalClockTempo;
    bool positionValid = false;
    hostTicksValid = false;
    if (juce::AudioPlayHead* head = getPlayHead())
        if (const juce::Optional<juce::AudioPlayHead::PositionInfo> position = head->getPosition())
        {
            positionValid = true;
            const bool playing = position->getIsPlaying() || position->getIsRecording();
            if (hostWasPlaying && !position->getIsPlaying())
            {
                resetAllKeys();
                keyboardState.reset();
            }
            hostWasPlaying = position->getIsPlaying();
            if (!a.forceInternalClock)
            {
                const double bpm = position->getBpm().orFallback(0.0);
                if (std::isfinite(bpm) && bpm >= 1.0 && bpm < 65536.0)
                    tempo = double(int(bpm));
                hostTempo = tempo;
                if (playing)
                {
                    source = 3;
                    const double ppq = position->getPpqPosition().orFallback(0.0);
                    hostPosition = std::isfinite(ppq) ? ppq : 0.0;
                    hostTicksValid = true;
                }
            }
        }
    const uint32_t tempoNow = uint32_t(tempo) & 0xFFFF;
    if (source != clockSource || positionValid != hostPositionValid || tempoNow != tempoWord)
        audioBroadcasts |= broadcast_clock;
    clockSource = source;
    hostPositionValid = positionValid;
    currentTempo = int(tempoNow);
    hostPositionReported = positionValid ? 1 : 0;
    return tempoNow;
}

// What the engine plays in this host block. A changed mode or polyphony
// applies before any of the block's events, so notes that follow the change
// keep their keys.
void PelkoProcessor::takeBlockSettings()
{
    takeStateSnapshot();
    if (pendingProgramFade.exchange(false))
        engine->patch_reset = 1;
    resolveActiveTuning();
    const AudioCopy& a = *audio;
    const uint8_t reported = reportedPolyMode;
    engine->poly_mode = reported < 3 ? reported : std::min<uint8_t>(a.polyMode, synth_poly_mode_mpe);
    engine->last_reported_mode = reported;
    engine->clock_word = tempoWord;
    engine->volume = a.masterVolume / 255.0f;
    engine->polyphony = std::clamp<uint8_t>(a.polyphony, 1, synth_voice_count);
    synth_engine_apply_voice_settings(engine.get());
}

// The input bus, converted to the engine's rate into the input ring, in
// chunks no longer than the converter was prepared for (a host may hand a
// larger block than it announced). Only while the playing or the current
// patch listens to the input: otherwise the converter runs on silence until
// its memory is clear, then not at all, and the engine hears silence. The
// input ring is read only while the input is heard.
void PelkoProcessor::convertInput(const juce::AudioBuffer<float>& audioBuffer)
{
    Resamplers& r = *resampler;
    r.inputHeard = synth_body_reads_audio_input(audio->body) || synth_body_reads_audio_input(engine->playing_body);
    if (!r.inputHeard && r.toEngine.quiet())
    {
        r.input.write = r.input.read = 0; // nothing stale plays once the input is heard again
        return;
    }
    const int n = audioBuffer.getNumSamples();
    const bool live = r.inputHeard && getMainBusNumInputChannels() > 0;
    const float* inLeft = live ? audioBuffer.getReadPointer(0) : nullptr;
    const float* inRight = live && getMainBusNumInputChannels() > 1 ? audioBuffer.getReadPointer(1) : inLeft;
    for (int start = 0; start < n; start += maxBlock)
    {
        const int len = std::min(maxBlock, n - start);
        const size_t m = r.toEngine.process(inLeft != nullptr ? inLeft + start : nullptr,
                                            inRight != nullptr ? inRight + start : nullptr, size_t(len));
        const size_t push = std::min(m, r.input.space());
        for (size_t i = 0; i < push; ++i)
        {
            r.input.left[r.input.write] = r.toEngine.leftOutput()[i];
            r.input.right[r.input.write] = r.toEngine.rightOutput()[i];
            r.input.write = (r.input.write + 1) % r.input.capacity();
        }
    }
}

// Fills the host's output from the converted engine output, running one
// engine block whenever it runs dry; each engine block takes the events due
// before the output it adds ends. Returns the sample position up to which
// events were handed over.
int PelkoProcessor::renderOutput(juce::AudioBuffer<float>& audioBuffer, juce::MidiBuffer& midi)
{
    Resamplers& r = *resampler;
    const int n = audioBuffer.getNumSamples();
    const int outputs = getMainBusNumOutputChannels();
    float* outLeft = outputs > 0 ? audioBuffer.getWritePointer(0) : nullptr;
    float* outRight = outputs > 1 ? audioBuffer.getWritePointer(1) : nullptr;
    int handedCount = 0, handOverBound = 0;
    for (int k = 0; k < n; ++k)
    {
        // A converter that yields nothing for a few blocks must not hang the callback.
        int guard = 0;
        while (r.outPos >= r.outLen && guard++ < 4)
            runEngineBlock(k, n, midi, handedCount, handOverBound);
        const bool have = r.outPos < r.outLen;
        const float left = have ? r.fromEngine.leftOutput()[r.outPos] : 0.0f;
        const float right = have ? r.fromEngine.rightOutput()[r.outPos] : 0.0f;
        if (have)
            ++r.outPos;
        if (outLeft != nullptr)
            outLeft[k] = left;
        if (outRight != nullptr)
            outRight[k] = right;
    }
    for (int ch = 2; ch < audioBuffer.getNumChannels(); ++ch)
        audioBuffer.clear(ch, 0, n);
    return handOverBound;
}

// Advances the engine clock and keeps the output silent for the first
// moments after preparation, then fades it in along a square-law curve, so
// a host that starts processing mid-phrase hears no click.
void PelkoProcessor::applyStartFade(juce::AudioBuffer<float>& audioBuffer)
{
    const int n = audioBuffer.getNumSamples();
    const int outputs = std::min(getMainBusNumOutputChannels(), 2);
    engineClockMs += n * 1000.0 / hostSampleRate;
    const double T = engineClockMs;
    if (T < start_silence_ms)
    {
        for (int ch = 0; ch < outputs; ++ch)
            audioBuffer.clear(ch, 0, n);
        startRampGain = 0.0f;
    }
    else if (T < start_fade_ms && n > 0)
    {
        const float target = float(std::pow((T - start_silence_ms) * 0.004, 2.0));
        const float step = (target - startRampGain) / float(n);
        for (int ch = 0; ch < outputs; ++ch)
        {
            float* x = audioBuffer.getWritePointer(ch);
            for (int k = 0; k < n; ++k)
                x[k] *= startRampGain + float(k + 1) * step;
        }
        startRampGain = target;
    }
}

// createEditor lives with the editor (gui/editor).
bool PelkoProcessor::hasEditor() const { return true; }
const juce::String PelkoProcessor::getName() const { return "Pelko V"; }
bool PelkoProcessor::acceptsMidi() const { return true; }
bool PelkoProcessor::producesMidi() const { return false; }
bool PelkoProcessor::isMidiEffect() const { return false; }
bool PelkoProcessor::supportsMPE() const { return true; }
double PelkoProcessor::getTailLengthSeconds() const { return 0.0; }

int PelkoProcessor::getNumPrograms() { return program_count; }

int PelkoProcessor::getCurrentProgram()
{
    const juce::SpinLock::ScopedLockType lock(stateLock);
    return int(std::min<uint64_t>(state.bankIndex, program_count - 1));
}

void PelkoProcessor::setEngineMonitorPoint(int point)
{
    const uint32_t value = point >= 0 && point <= 10 ? uint32_t(point) : uint32_t(synth_monitor_off);
    std::atomic_ref<uint32_t>(engine->monitor_point).store(value, std::memory_order_relaxed);
}

void PelkoProcessor::setGlobalTuning(uint64_t slot)
{
    if (slot > 7)
        return;
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        state.globalTuningIndex = slot; // the next block's copy plays it
    }
    tuningsChanged.sendChangeMessage();
}

void PelkoProcessor::loadProgram(uint64_t index)
{
    if (index >= uint64_t(program_count))
        return;
    {
        // Only the audio thread must never wait: there a busy lock hands the
        // load to the next block. Other threads take the lock.
        const StateHold hold(stateLock, !onAudioThread());
        if (!hold.held)
        {
            hostProgramRequest = int(index);
            return;
        }
        undoRing.push(state);
        state.currentPatch = state.bank[index];
        state.bankIndex = index;
    }
    pendingProgramFade = true; // the audio thread fades the voices over at its next block
    refreshHostParameters();
    patchChanged.sendChangeMessage();
}

void PelkoProcessor::pushUndoSnapshot()
{
    const juce::SpinLock::ScopedLockType lock(stateLock);
    undoRing.push(state);
}

void PelkoProcessor::undo()
{
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        if (!undoRing.undo(state))
            return;
    }
    refreshHostParameters();
    postChanges(stateChangesWholeState);
}

void PelkoProcessor::redo()
{
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        if (!undoRing.redo(state))
            return;
    }
    refreshHostParameters();
    postChanges(stateChangesWholeState);
}

void PelkoProcessor::replaceCurrentPatch(const metapatch_t& patch)
{
    StateChanges changes;
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        changes = ::replaceCurrentPatch(state, undoRing, patch);
    }
    refreshHostParameters();
    postChanges(changes);
}

void PelkoProcessor::resetBank(bool toFactory)
{
    rebuildBank(
        [toFactory](metapatch_t* bank)
        {
            if (toFactory)
                metapatch_bank_load_factory(bank);
            else
                for (size_t i = 0; i < metapatch_bank_size; ++i)
                    metapatch_init_empty(&bank[i]);
        });
}

void PelkoProcessor::replaceBank(const metapatch_t* incoming)
{
    rebuildBank(
        [incoming](metapatch_t* bank)
        {
            for (size_t i = 0; i < metapatch_bank_size; ++i)
            {
                bank[i] = incoming[i];
                bank[i].reserved = 0;
                bank[i].name[metapatch_name_size - 1] = '\0';
            }
        });
}

void PelkoProcessor::rebuildBank(const std::function<void(metapatch_t*)>& fill)
{
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        undoRing.push(state);
        fill(state.bank);
        state.bankIndex = 0;
        state.currentPatch = state.bank[0];
    }
    pendingProgramFade = true; // the voices fade over as after a program change
    refreshHostParameters();
    bankChanged.sendChangeMessage();
    patchChanged.sendChangeMessage();
}

bool PelkoProcessor::movePatch(int64_t from, int64_t to)
{
    MovePatchResult result;
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        result = ::movePatch(state, undoRing, from, to);
    }
    if (!result.moved)
        return false;
    if (result.changes.resetEnginePatch)
        pendingProgramFade = true;
    postChanges(result.changes);
    return true;
}

void PelkoProcessor::setCurrentProgram(int index)
{
    if (index < 0 || index >= program_count)
        return;
    if (programMuted())
        return; // a host restoring its project selects a program right after the state
    {
        const StateHold hold(stateLock, !onAudioThread());
        if (!hold.held)
        {
            // The next block loads it, unless it is current by then or a
            // state load came in between.
            hostProgramRequest = int64_t(stateGeneration.load()) << 8 | index;
            return;
        }
        if (uint64_t(index) == state.bankIndex)
            return;
    }
    loadProgram(uint64_t(index));
}

const juce::String PelkoProcessor::getProgramName(int index)
{
    if (index < 0 || index >= program_count)
        return {};
    const juce::SpinLock::ScopedLockType lock(stateLock);
    const metapatch_t& p = uint64_t(index) == state.bankIndex ? state.currentPatch : state.bank[index];
    return juce::String::fromUTF8(p.name, int(strnlen(p.name, metapatch_name_max_chars)));
}

void PelkoProcessor::changeProgramName(int index, const juce::String& newName)
{
    if (index < 0 || index >= program_count || newName.trim().isEmpty())
        return;
    const juce::String utf8 = newName;
    char field[metapatch_name_size] = {};
    const size_t written = copyFilteredName(utf8.toRawUTF8(), strlen(utf8.toRawUTF8()), field, sizeof field);
    if (written == 0 || juce::String::fromUTF8(field).trim().isEmpty())
        return;
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        std::memcpy(state.bank[index].name, field, sizeof field);
        if (uint64_t(index) == state.bankIndex)
            std::memcpy(state.currentPatch.name, field, sizeof field);
    }
    bankChanged.sendChangeMessage();
}

void PelkoProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto copy = std::make_unique<ProcessorState>();
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        applyHostParameterWrites();
        const int program = takeHostProgramRequest();
        if (program >= 0)
        {
            // A program the host selected while the state was busy is part of what it saves.
            undoRing.push(state);
            state.currentPatch = state.bank[program];
            state.bankIndex = uint64_t(program);
            pendingProgramFade = true;
        }
        advanceInternalClock(state, lastStateSaveTime, juce::Time::currentTimeMillis());
        *copy = state;
    }
    writeStateDocument(*copy, destData);
}

void PelkoProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Parsed into a heap record; the live state changes only if the whole
    // document was read.
    auto loaded = std::make_unique<ProcessorState>();
    if (readStateDocument(data, sizeInBytes, *loaded))
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        state = *loaded;
        ++stateGeneration; // program requests made before the load are void
        pendingProgramFade = true;
    }
    lastStateLoadTime = juce::Time::getMillisecondCounter();
    stateLoadedOnce = true;
    // A host may still hold values announced before the load (a program it
    // selected first, say) and hand them back with its next processing call:
    // those must not overwrite the restored patch.
    refreshHostParameters(true);
    postChanges(stateChangesWholeState);
}

void PelkoProcessor::postChanges(const StateChanges& c)
{
    if (c.patchChanged)
        patchChanged.sendChangeMessage();
    if (c.bankChanged)
        bankChanged.sendChangeMessage();
    if (c.tuningsChanged)
        tuningsChanged.sendChangeMessage();
    if (c.clockChanged)
        clockChanged.sendChangeMessage();
    if (c.voiceModeChanged)
        voiceModeChanged.sendChangeMessage();
    if (c.globalsChanged)
        globalsChanged.sendChangeMessage();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PelkoProcessor();
}
