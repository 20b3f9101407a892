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
    broadcast_program = 16, // the host's program display follows
};
constexpr int broadcast_interval_ms = 20;
// While an editor's frames run the hand-over, the timer only checks that they
// still come.
constexpr int frames_standby_interval_ms = 100;
constexpr double start_silence_ms = 250.0;
constexpr double start_fade_ms = 500.0;
// How far the frames the input and output converters hand out in a call
// may stray from their rate's share, together, at the engine's rate (under
// a frame each; the rest is room to spare).
constexpr size_t input_jitter_frames = 4;
// How long after a state load a host may hand back parameter values it was
// told before the load (Ardour does about a second later).
constexpr uint32_t stale_echo_window_ms = 5000;
// How long a host may take to hand back a program announcement (with its
// next processing calls).
constexpr uint32_t stale_program_echo_ms = 500;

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

// True when two patches differ in the kind of any oscillator, effect or
// modulator slot. Replacing those modules in place would rebuild them all in
// one block; such a change fades over and rebuilds over several blocks, as a
// program change does.
bool moduleKindsDiffer(const metapatch_t& a, const metapatch_t& b)
{
    for (const uint8_t section : {metapatch_section_osc, metapatch_section_fx, metapatch_section_mod})
        for (uint8_t slot = 0; slot < metapatch_section_slot_counts[section]; ++slot)
            if (metapatch_slot_bytes(a.body, section, slot)[0] != metapatch_slot_bytes(b.body, section, slot)[0])
                return true;
    return false;
}

// A two-channel ring of converted input, consumed 48 samples at a time:
// the host's input at the engine's rate, on its way from the host's blocks
// to the engine's. Reading starts only once the ring holds `margin` frames:
// an engine block may run at any point of a host block, while the host's
// whole block arrives at its start and the converters hand out a frame or
// two more or less from call to call, so reading at the first whole engine
// block would run dry later (a gap, and the input late from then on).
struct InputRing
{
    std::vector<float> left, right;
    size_t write = 0, read = 0;
    size_t margin = 0;
    bool reading = false;

    void reset(size_t capacity, size_t startMargin)
    {
        left.assign(capacity, 0.0f);
        right.assign(capacity, 0.0f);
        margin = startMargin;
        clear();
    }
    void clear()
    {
        write = read = 0;
        reading = false;
    }
    // Whether the next engine block reads the ring; one that ran dry
    // waits for the margin again.
    bool readable(size_t frames)
    {
        if (!reading)
            reading = fill() >= std::max(margin, frames);
        else if (fill() < frames)
            reading = false;
        return reading;
    }
    size_t capacity() const { return left.size(); }
    size_t fill() const { return capacity() == 0 ? 0 : (write + capacity() - read) % capacity(); }
    size_t space() const { return capacity() == 0 ? 0 : capacity() - 1 - fill(); }
};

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

// A single-producer single-consumer ring of short MIDI messages (up to three
// bytes, packed into a word); a message that finds it full is dropped.
class ShortMessageRing
{
public:
    bool push(const uint8_t* bytes, int size)
    {
        const uint64_t at = head.load(std::memory_order_relaxed);
        if (size < 1 || size > 3 || at - tail.load(std::memory_order_acquire) >= capacity)
            return false;
        uint32_t word = uint32_t(size) << 24;
        for (int i = 0; i < size; ++i)
            word |= uint32_t(bytes[i]) << (8 * i);
        words[at & (capacity - 1)] = word;
        head.store(at + 1, std::memory_order_release);
        return true;
    }
    // The next message into `bytes`, its size as the result (0: none).
    int pop(uint8_t (&bytes)[3])
    {
        const uint64_t at = tail.load(std::memory_order_relaxed);
        if (at == head.load(std::memory_order_acquire))
            return 0;
        const uint32_t word = words[at & (capacity - 1)];
        tail.store(at + 1, std::memory_order_release);
        for (int i = 0; i < 3; ++i)
            bytes[i] = uint8_t(word >> (8 * i));
        return int(word >> 24);
    }

private:
    static constexpr uint64_t capacity = 1024;
    uint32_t words[capacity] {};
    std::atomic<uint64_t> head {0}, tail {0};
};

// How long a bypass takes to fade in or out.
constexpr double bypass_fade_ms = 10.0;

} // namespace

// Events of a host block beyond the engine's last hand-over, copied out of
// the host's buffer as {size (4 bytes), bytes}. They all play at the start of
// the next block, so their positions are not kept. 64 KiB hold far more than
// the one engine block's worth of events that can be left over; beyond that
// they are dropped (and counted) rather than the audio thread allocating.
struct PelkoProcessor::PendingEvents
{
    static constexpr size_t capacity = 64 * 1024;
    uint8_t bytes[capacity];
    size_t used = 0;
    uint64_t dropped = 0;

    void keep(const uint8_t* data, int size)
    {
        const size_t need = sizeof(uint32_t) + size_t(std::max(size, 0));
        if (size <= 0 || used + need > capacity)
        {
            ++dropped;
            return;
        }
        const uint32_t n = uint32_t(size);
        std::memcpy(bytes + used, &n, sizeof n);
        std::memcpy(bytes + used + sizeof n, data, size_t(size));
        used += need;
    }
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (size_t at = 0; at + sizeof(uint32_t) <= used;)
        {
            uint32_t n;
            std::memcpy(&n, bytes + at, sizeof n);
            visit(bytes + at + sizeof n, int(n));
            at += sizeof n + n;
        }
    }
};

// The on-screen keyboard and the audio thread never share a lock: the
// keyboard's notes reach the engine through one ring, the host's notes reach
// the keyboard's display through another, which the message thread applies.
struct PelkoProcessor::KeyboardExchange
{
    ShortMessageRing toEngine;  // written under the keyboard state's lock, read by the audio thread
    ShortMessageRing toDisplay; // written by the audio thread, read by the message thread
    std::atomic<bool> resetDisplay {false};
    bool showingHostNotes = false; // message thread: the keyboard state is being told the host's notes
};

class PelkoProcessor::KeyboardListener final : public juce::MidiKeyboardState::Listener
{
public:
    explicit KeyboardListener(KeyboardExchange& k) : keys(k) {}
    void handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        send(juce::MidiMessage::noteOn(channel, note, velocity));
    }
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        send(juce::MidiMessage::noteOff(channel, note, velocity));
    }

private:
    void send(const juce::MidiMessage& m)
    {
        if (!keys.showingHostNotes) // the host's own notes are played already
            keys.toEngine.push(m.getRawData(), m.getRawDataSize());
    }
    KeyboardExchange& keys;
};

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

// Changes made on the audio thread, on their way to the message thread: a
// single-producer single-consumer byte ring of records in the order they
// were made. Each is {kind, state generation (4 bytes), patch epoch (4),
// payload}: a program change's payload is {index}, a bulk dump's {slot, 16
// name bytes, 384 data bytes}, a single-note change's {slot, key, semitone,
// fraction high, fraction low}, a host write's {row, byte, write number (8)}
// (host writes wait in a slot per row, and enter the ring only ahead of a
// program change).
// The message thread reads it holding the state lock, so a save on another
// thread may look at the waiting records too. 64 KiB hold 159 bulk dumps or
// 6,553 program changes: far more than one timer period carries. Records
// beyond it are dropped; those made before a state load are discarded with
// the load's generation.
struct PelkoProcessor::Handover
{
    enum Kind : uint8_t
    {
        program = 1,
        dump = 2,
        noteChange = 3,
        hostWrite = 4,
    };
    static constexpr size_t headerSize = 9;
    static constexpr size_t dumpPayload = 1 + tuning_slot_name_size + 3 * tuning_key_count;
    static constexpr size_t largest = headerSize + dumpPayload;
    static constexpr size_t capacity = 64 * 1024;
    static_assert((capacity & (capacity - 1)) == 0);

    static size_t payloadSize(uint8_t kind)
    {
        switch (kind)
        {
        case program: return 1;
        case dump: return dumpPayload;
        case noteChange: return 5;
        case hostWrite: return 10;
        default: return 0;
        }
    }
    void put(uint64_t at, const uint8_t* from, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            bytes[(at + i) & (capacity - 1)] = from[i];
    }
    void get(uint64_t at, uint8_t* to, size_t n) const
    {
        for (size_t i = 0; i < n; ++i)
            to[i] = bytes[(at + i) & (capacity - 1)];
    }

    // A host write packed as write number << 24 | patch epoch (16 bits) << 8 | byte.
    static int64_t packWrite(int64_t number, uint32_t epoch, uint8_t byte)
    {
        return number << 24 | int64_t(epoch & 0xFFFF) << 8 | byte;
    }

    uint8_t bytes[capacity] {};
    std::atomic<uint64_t> head {0}; // written by the audio thread
    std::atomic<uint64_t> tail {0}; // written by the message thread
    // Each row's newest host write the audio thread took (a newer one
    // replaces it), or -1: automation needs no room in the ring. They move
    // into the ring before a program change, to keep their order with it.
    std::atomic<int64_t> writes[hostParameterCount];
    Handover()
    {
        for (auto& w : writes)
            w.store(-1);
    }
};

// The displayed voice's feedback from the audio thread to the editor, as a
// triple buffer: the audio thread fills its back frame and swaps it with the
// middle one; the message thread swaps the middle one with its front frame
// when a fresh one is there. No frame is ever read and written at once.
struct PelkoProcessor::FeedbackExchange
{
    struct Frame
    {
        synth_voice_feedback_t head {};
        float activity[sizeof(synth_engine_t::activity_feedback) / sizeof(float)] {};
        float mapping[sizeof(synth_engine_t::mapping_feedback) / sizeof(float)] {};
    };
    static constexpr uint32_t fresh = 4;

    Frame frames[3];
    std::atomic<uint32_t> middle {1};
    uint32_t back = 0;  // audio thread
    uint32_t front = 2; // message thread
    // The message thread's copies, where feedbackSnapshot's pointers point.
    float activity[sizeof(Frame::activity) / sizeof(float)] {};
    float mapping[sizeof(Frame::mapping) / sizeof(float)] {};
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
    handover = std::make_unique<Handover>();
    feedback = std::make_unique<FeedbackExchange>();
    resampler = std::make_unique<Resamplers>();
    pendingMidi = std::make_unique<PendingEvents>();
    keys = std::make_unique<KeyboardExchange>();
    keyboardListener = std::make_unique<KeyboardListener>(*keys);
    keyboardState.addListener(keyboardListener.get());
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread = juce::Thread::getCurrentThreadId();

    settingsStore.setStorageParameters(settingsOptions());
    processor_state_init_defaults(&state);
    synth_engine_init(engine.get(), &audio->midiMapping);
    feedbackSnapshot = engine->feedback_copy; // what the editor reads before the first block
    engine->poly_mode = state.polyMode;
    synth_dsp_install_builtin_sample_banks();
    installEngineCallbacks();

    // A host write made on the message thread reaches the patch and the
    // editor at once when the state is free; elsewhere it waits in its
    // parameter for the next block or the timer, which post nothing.
    onParameterChanged = [this](metapatch_param_coords_t) {
        if (onMessageThread() && applyHandedOver(false, false))
            notifyRows(rowsToNotify.exchange(0));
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
    if (handOverOnFrames)
    {
        if (juce::Time::getMillisecondCounter() - lastFrameHandOverMs < uint32_t(frames_standby_interval_ms))
            return;
        stopHandOverOnFrames(); // the window stopped drawing its frames
    }
    runHandOver();
}

void PelkoProcessor::handOverOnFrame()
{
    lastFrameHandOverMs = juce::Time::getMillisecondCounter();
    if (!handOverOnFrames)
    {
        handOverOnFrames = true;
        startTimer(frames_standby_interval_ms);
    }
    runHandOver();
}

void PelkoProcessor::stopHandOverOnFrames()
{
    if (!handOverOnFrames)
        return;
    handOverOnFrames = false;
    startTimer(broadcast_interval_ms);
}

void PelkoProcessor::runHandOver()
{
    messageThread = juce::Thread::getCurrentThreadId();
    applyHandedOver(!onAudioThread(), true);
    applyKeyboardDisplay();

    // Announcements from here may reach the host while it loads a state on
    // its own thread, and a host may hand any of them back later as its own
    // edit (JUCE's host does, from a queue it empties before its next state
    // call). Each is recorded as announced, so a load arms it as a stale echo;
    // one made while a load came in (or was still arming) is armed here, as
    // the load may have looked before it was recorded.
    const uint32_t generation = stateGeneration.load();
    const bool loadUnderWay = armedGeneration.load() != generation;
    bool announced = false;

    // After a state load the host hears the restored values once more, from
    // here: a wrapper may still hold values announced before the load.
    if (announceAfterLoad.exchange(false))
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
            {
                parameter->announce(parameter->byte());
                announced = true;
            }

    // A host that handed back a stale value (announced before a state load,
    // or overtaken by its own newer write) still shows it: show it the byte.
    for (PPEAudioParameter* parameter : hostParameters)
        if (parameter != nullptr && parameter->takeReannounce())
        {
            parameter->announce(parameter->byte());
            announced = true;
            disarmEchoesAt = juce::Time::getMillisecondCounter() + stale_echo_window_ms;
        }
    // Whichever of this and the load's own arming comes later sees the
    // other's work: the load reads what was recorded, or this the loaded byte.
    if (announced && (loadUnderWay || stateGeneration.load() != generation))
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
                parameter->armStaleEcho();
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

void PelkoProcessor::applyHandedOverChanges()
{
    applyHandedOver(!onAudioThread(), true);
}

// Message thread: makes a state a host loaded elsewhere the state, then
// applies the audio thread's records and the host's writes, in that order.
// From a block run on the message thread (sendNow false) only the records and
// the writes, and what the editor is to hear waits for the timer. False if
// the lock was busy.
bool PelkoProcessor::applyHandedOver(bool mayWait, bool sendNow)
{
    bool loaded = false, programLoaded = false;
    uint8_t broadcasts = 0;
    uint64_t notify = 0;
    {
        const StateHold hold(stateLock, mayWait);
        if (!hold.held)
            return false;
        if (sendNow && pendingLoadSet.load())
        {
            state = *pendingLoad;
            pendingLoadSet = false;
            loaded = true;
        }
        applyHandover(state, true, broadcasts);
        const int program = sendNow ? takeHostProgramRequest() : -1;
        if (program >= 0)
        {
            undoRing.push(state);
            state.currentPatch = state.bank[program];
            state.bankIndex = uint64_t(program);
            pendingProgramFade = true;
            programLoaded = true;
        }
        commitHostWrites(notify);
    }
    audioBroadcasts |= broadcasts;
    rowsToNotify |= notify;
    if (!sendNow)
        return true;
    if (programLoaded)
        refreshHostParameters();
    if (loaded)
        postChanges(stateChangesWholeState);
    else if (programLoaded)
        audioBroadcasts |= broadcast_patch;
    if (programLoaded)
        audioBroadcasts |= broadcast_program;

    const uint32_t pending = audioBroadcasts.exchange(0);
    if (pending & broadcast_patch)
        patchChanged.sendChangeMessage();
    if (pending & broadcast_tunings)
        tuningsChanged.sendChangeMessage();
    if (pending & broadcast_clock)
        clockChanged.sendChangeMessage();
    if (pending & broadcast_voice_mode)
        voiceModeChanged.sendChangeMessage();
    if (pending & broadcast_program)
        announceProgram();
    notifyRows(rowsToNotify.exchange(0));
    return true;
}

// With the state lock held: the records waiting in the hand-over, applied to
// `target` in order. Committing (the message thread) takes them out, with an
// undo step for each program change and bulk dump; otherwise (a save on
// another thread) they are only looked at.
void PelkoProcessor::applyHandover(ProcessorState& target, bool commit, uint8_t& broadcasts)
{
    Handover& h = *handover;
    const uint64_t end = h.head.load(std::memory_order_acquire);
    uint64_t at = h.tail.load(std::memory_order_relaxed);
    uint8_t record[Handover::largest];
    while (at < end)
    {
        h.get(at, record, 1);
        const size_t size = Handover::headerSize + Handover::payloadSize(record[0]);
        h.get(at, record, size);
        applyRecord(target, record, commit, broadcasts);
        at += size;
    }
    if (commit)
        h.tail.store(at, std::memory_order_release);
    for (int row = 0; row < hostParameterCount; ++row)
    {
        const int64_t w = commit ? h.writes[row].exchange(-1) : h.writes[row].load();
        if (w >= 0)
            applyHostWrite(target, row, uint8_t(w & 0xFF), w >> 24, uint32_t(w >> 8) & 0xFFFF, commit);
    }
}

void PelkoProcessor::applyRecord(ProcessorState& target, const uint8_t* record, bool commit, uint8_t& broadcasts)
{
    uint32_t generation, epoch;
    std::memcpy(&generation, record + 1, 4);
    std::memcpy(&epoch, record + 5, 4);
    if (generation != stateGeneration.load())
        return; // made before a state load that has happened since
    const uint8_t* p = record + Handover::headerSize;
    // The callbacks pass only programs and tuning slots that exist; checked
    // again where they index the state.
    const bool inRange = record[0] == Handover::program      ? p[0] < program_count
                         : record[0] == Handover::dump       ? p[0] < tuning_slot_count
                         : record[0] == Handover::noteChange ? p[0] < tuning_slot_count && p[1] < tuning_key_count
                                                             : true;
    if (!inRange)
        return;
    switch (record[0])
    {
    case Handover::program:
        if (commit)
            undoRing.push(target);
        target.currentPatch = target.bank[p[0]];
        target.bankIndex = p[0];
        broadcasts |= broadcast_patch | broadcast_program;
        break;
    case Handover::dump:
    {
        if (commit)
            undoRing.push(target);
        TuningSlot& slot = target.tunings[p[0]];
        applyTuningTriples(slot.table, p + 1 + tuning_slot_name_size);
        // Filtered as every other way of filling a slot, so the state reloads
        // to itself.
        storeTuningName(slot.name, reinterpret_cast<const char*>(p + 1), tuning_slot_name_size);
        broadcasts |= broadcast_tunings;
        break;
    }
    case Handover::noteChange:
    {
        KeyTuningTable& table = target.tunings[p[0]].table;
        table.semitone[p[1]] = p[2];
        table.fraction[p[1]] = int16_t((p[3] << 7) | p[4]);
        broadcasts |= broadcast_tunings;
        break;
    }
    case Handover::hostWrite:
    {
        int64_t number;
        std::memcpy(&number, p + 2, 8);
        applyHostWrite(target, p[0], p[1], number, epoch, commit);
        break;
    }
    default:
        break;
    }
}

// A host write the audio thread took. An older write than one applied
// already, or one made before the current patch replaced the one it was
// written to, is dropped.
void PelkoProcessor::applyHostWrite(ProcessorState& target, int row, uint8_t byte, int64_t number, uint32_t epoch,
                                    bool commit)
{
    if (row >= hostParameterCount || (epoch & 0xFFFF) != (patchEpoch.load() & 0xFFFF) || number <= appliedWrite[row])
        return;
    const metapatch_param_coords_t c = hostParameterCoords[row];
    metapatch_slot_bytes(target.currentPatch.body, c.section, c.slot)[c.parameter] = byte;
    if (commit)
    {
        appliedWrite[row] = number;
        rowsToNotify |= uint64_t(1) << row;
    }
}

// With the state lock held, on the message thread: host writes the audio
// thread has not taken yet go straight into the patch.
void PelkoProcessor::commitHostWrites(uint64_t& notify)
{
    for (int row = 0; row < hostParameterCount; ++row)
    {
        PPEAudioParameter* parameter = hostParameters[row];
        if (parameter == nullptr)
            continue;
        const int64_t written = parameter->takePendingWrite();
        if (written < 0 || (written >> 8) <= appliedWrite[row])
            continue;
        appliedWrite[row] = written >> 8;
        const metapatch_param_coords_t c = parameter->coords;
        metapatch_slot_bytes(state.currentPatch.body, c.section, c.slot)[c.parameter] = uint8_t(written & 0xFF);
        notify |= uint64_t(1) << row;
    }
}

void PelkoProcessor::notifyRows(uint64_t rows)
{
    for (int row = 0; row < hostParameterCount; ++row)
        if (rows & (uint64_t(1) << row))
            notifyParameterListener(row);
}

// Audio thread: a record for the message thread; dropped when the ring is
// full.
void PelkoProcessor::handOver(uint8_t kind, const uint8_t* payload, size_t size, int64_t epochOfWrite)
{
    Handover& h = *handover;
    const uint64_t at = h.head.load(std::memory_order_relaxed);
    if (at + Handover::headerSize + size - h.tail.load(std::memory_order_acquire) > Handover::capacity)
        return;
    uint8_t header[Handover::headerSize] = {kind};
    const uint32_t generation = stateGeneration.load();
    const uint32_t epoch = epochOfWrite >= 0 ? uint32_t(epochOfWrite) : patchEpoch.load();
    std::memcpy(header + 1, &generation, 4);
    std::memcpy(header + 5, &epoch, 4);
    h.put(at, header, sizeof header);
    h.put(at + sizeof header, payload, size);
    h.head.store(at + sizeof header + size, std::memory_order_release);
}

// Audio thread: records the message thread has still to apply. Until it has,
// the state lacks what the audio thread already plays. (Host writes waiting
// in their slots are laid over each copy instead, so automation never holds
// back the editor's edits.)
bool PelkoProcessor::handOverPending() const
{
    return handover->head.load(std::memory_order_relaxed) != handover->tail.load(std::memory_order_acquire);
}

// Audio thread, before a program change enters the ring: the host writes
// waiting in their slots go first, so that none lands on the new patch.
void PelkoProcessor::handOverWritesInOrder()
{
    for (int row = 0; row < hostParameterCount; ++row)
    {
        const int64_t w = handover->writes[row].exchange(-1);
        if (w < 0)
            continue;
        uint8_t payload[10] = {uint8_t(row), uint8_t(w & 0xFF)};
        const int64_t number = w >> 24;
        std::memcpy(payload + 2, &number, 8);
        handOver(Handover::hostWrite, payload, sizeof payload, (w >> 8) & 0xFFFF);
    }
}

// Audio thread, with the state lock held: the copy plays bank slot `index`.
void PelkoProcessor::playProgram(uint64_t index)
{
    std::memcpy(audio->body, hostView().bank[index].body, metapatch_body_size);
    engine->patch_reset = 1;
}

// Audio thread: host writes play at once and go on to the message thread;
// the parameters then mirror what plays.
void PelkoProcessor::takeHostWritesForPlaying()
{
    for (int row = 0; row < hostParameterCount; ++row)
    {
        PPEAudioParameter* parameter = hostParameters[row];
        if (parameter == nullptr)
            continue;
        const metapatch_param_coords_t c = parameter->coords;
        uint8_t* byte = metapatch_slot_bytes(audio->body, c.section, c.slot) + c.parameter;
        // The patch a write was made to is known before the write is taken: a
        // write taken across a state load is tagged with the patch before it.
        const uint32_t epoch = patchEpoch.load();
        const int64_t written = parameter->takePendingWrite();
        if (written >= 0)
        {
            *byte = uint8_t(written & 0xFF);
            handover->writes[row].store(Handover::packWrite(written >> 8, epoch, *byte), std::memory_order_release);
        }
        parameter->refreshFromPatch(*byte);
    }
}

// With the state lock held: what a host sees of the state, a load made off
// the message thread included.
const ProcessorState& PelkoProcessor::hostView() const
{
    return pendingLoadSet.load() ? *pendingLoad : state;
}

// Audio thread, at the end of a block: the displayed voice's feedback for
// the editor.
void PelkoProcessor::publishFeedback()
{
    FeedbackExchange& f = *feedback;
    FeedbackExchange::Frame& frame = f.frames[f.back];
    frame.head = engine->feedback_copy;
    if (frame.head.activity_feedback != nullptr)
        std::memcpy(frame.activity, frame.head.activity_feedback, sizeof frame.activity);
    if (frame.head.mapping_feedback != nullptr)
        std::memcpy(frame.mapping, frame.head.mapping_feedback, sizeof frame.mapping);
    f.back = f.middle.exchange(f.back | FeedbackExchange::fresh, std::memory_order_acq_rel) & 3;
}

bool PelkoProcessor::takeFeedback()
{
    FeedbackExchange& f = *feedback;
    if ((f.middle.load(std::memory_order_relaxed) & FeedbackExchange::fresh) == 0)
        return false;
    f.front = f.middle.exchange(f.front, std::memory_order_acq_rel) & 3;
    const FeedbackExchange::Frame& frame = f.frames[f.front];
    feedbackSnapshot = frame.head;
    if (frame.head.activity_feedback != nullptr)
    {
        std::memcpy(f.activity, frame.activity, sizeof f.activity);
        feedbackSnapshot.activity_feedback = f.activity;
    }
    if (frame.head.mapping_feedback != nullptr)
    {
        std::memcpy(f.mapping, frame.mapping, sizeof f.mapping);
        feedbackSnapshot.mapping_feedback = f.mapping;
    }
    return true;
}

// After the current patch was replaced on the message thread: the host
// parameters show the new bytes at once, and the host hears about them.
void PelkoProcessor::refreshHostParameters(bool stateLoaded, const ProcessorState* loaded)
{
    ++patchEpoch; // host writes handed over before are older than the new patch
    {
        const StateHold hold(stateLock, !onAudioThread());
        if (!hold.held)
            return; // the next block's snapshot refreshes them
        const metapatch_t& patch = loaded != nullptr ? loaded->currentPatch : state.currentPatch;
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
            {
                parameter->takePendingByte(); // the new patch wins over an older host write
                parameter->refreshFromPatch(metapatch_slot_bytes(patch.body, parameter->coords.section,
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
    keyboardState.removeListener(keyboardListener.get());
    masterReference.clear();
    onParameterChanged = nullptr;
    engine->onProgramChange = nullptr;
    engine->onTuningBulkDump = nullptr;
    engine->onTuningNoteChange = nullptr;
    engine->onPolyModeReport = nullptr;
}


void PelkoProcessor::installEngineCallbacks()
{
    engine->onProgramChange = [this](uint64_t program) {
        if (program >= uint64_t(program_count))
            return;
        const uint8_t index = uint8_t(program);
        programOvertakesAnnouncement(index);
        handOverWritesInOrder();
        handOver(Handover::program, &index, 1);
        // The copy takes the bank slot now, or at the first block that gets the lock.
        const juce::SpinLock::ScopedTryLockType lock(stateLock);
        if (lock.isLocked())
        {
            playProgram(index);
            programToPlay = -1;
        }
        else
            programToPlay = int64_t(stateGeneration.load()) << 8 | index;
    };
    engine->onTuningBulkDump = [this](uint64_t slot, const char* name, const uint8_t* data) {
        if (slot >= uint64_t(tuning_slot_count))
            return;
        uint8_t payload[Handover::dumpPayload] = {uint8_t(slot)};
        // The name is the dump's name bytes up to a NUL: all 16 when it fills the field.
        for (size_t i = 0; i < tuning_slot_name_size && name[i] != '\0'; ++i)
            payload[1 + i] = uint8_t(name[i]);
        std::memcpy(payload + 1 + tuning_slot_name_size, data, 3 * tuning_key_count);
        applyTuningTriples(audio->tunings[slot].table, data); // heard at once
        handOver(Handover::dump, payload, sizeof payload);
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
                const uint8_t payload[] = {uint8_t(slot), key, semitone, uint8_t(fraction >> 7), uint8_t(fraction & 0x7F)};
                handOver(Handover::noteChange, payload, sizeof payload);
            }
        audioBroadcasts |= broadcast_tunings; // even for a change of no key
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

// A program the host selected off the message thread, or while the state was
// busy: dropped when a state load came after it or its one-second mute still
// runs. With the state lock held.
int PelkoProcessor::takeHostProgramRequest()
{
    const int64_t request = hostProgramRequest.exchange(-1);
    if (request < 0)
        return -1;
    const int index = int(request & 0xFF);
    if (uint32_t(request >> 8) != stateGeneration.load() || programMuted() || uint64_t(index) == programAfterHandover())
        return -1;
    return index;
}

// With the state lock held: the program the state holds once the message
// thread has applied the records waiting for it. The audio thread plays that
// one already: a host handing back the program it took on the audio thread
// (a VST3 host's processing call repeats it) must not load it over again.
uint64_t PelkoProcessor::programAfterHandover() const
{
    const Handover& h = *handover;
    const uint64_t end = h.head.load(std::memory_order_acquire);
    const uint32_t generation = stateGeneration.load();
    uint64_t program = hostView().bankIndex;
    uint8_t record[Handover::headerSize + 1];
    for (uint64_t at = h.tail.load(std::memory_order_acquire); at < end;
         at += Handover::headerSize + Handover::payloadSize(record[0]))
    {
        h.get(at, record, sizeof record);
        uint32_t made;
        std::memcpy(&made, record + 1, 4);
        if (record[0] == Handover::program && made == generation && record[Handover::headerSize] < program_count)
            program = record[Handover::headerSize];
    }
    return program;
}

// A host restoring its project selects a program right after the state; a
// second counts in wall-clock time and in audio, whichever ends first, so an
// export faster than real time hears its program changes after the first
// second of audio, and a host that does not process still gets its choice.
bool PelkoProcessor::programMuted() const
{
    if (!stateLoadedOnce || juce::Time::getMillisecondCounter() - lastStateLoadTime.load() > 999u)
        return false;
    return samplesSinceLoad.load() < samplesPerSecond.load();
}

// Audio thread: play what the host and MIDI changed, and copy what the
// engine plays from the state while nothing handed over waits for the
// message thread (until then the state lacks it). Only off the audio thread
// may it wait for the state.
bool PelkoProcessor::takeStateSnapshot(bool mayWait)
{
    bool copied = false;
    {
        const StateHold hold(stateLock, mayWait);
        if (hold.held)
        {
            if (programToPlay >= 0 && uint32_t(programToPlay >> 8) == stateGeneration.load())
                playProgram(uint64_t(programToPlay & 0xFF));
            programToPlay = -1;
            const int hostProgram = takeHostProgramRequest();
            if (hostProgram >= 0)
            {
                const uint8_t index = uint8_t(hostProgram);
                handOverWritesInOrder();
                handOver(Handover::program, &index, 1);
                playProgram(index);
            }
            if (!handOverPending())
            {
                const ProcessorState& from = hostView();
                AudioCopy& a = *audio;
                std::memcpy(a.body, from.currentPatch.body, metapatch_body_size);
                std::memcpy(a.tunings, from.tunings, sizeof a.tunings);
                a.midiMapping = from.midiMapping;
                a.globalTuningIndex = from.globalTuningIndex;
                a.internalClockTempo = from.internalClockTempo;
                a.polyMode = from.polyMode;
                a.polyphony = from.polyphony;
                a.masterVolume = from.masterVolume;
                a.forceInternalClock = from.forceInternalClock;
                // The message thread drains the slots only under the lock:
                // they hold exactly what the state still lacks.
                const uint32_t epoch = patchEpoch.load() & 0xFFFF;
                for (int row = 0; row < hostParameterCount; ++row)
                {
                    const int64_t w = handover->writes[row].load(std::memory_order_relaxed);
                    const metapatch_param_coords_t c = hostParameterCoords[row];
                    if (w >= 0 && (uint32_t(w >> 8) & 0xFFFF) == epoch)
                        metapatch_slot_bytes(a.body, c.section, c.slot)[c.parameter] = uint8_t(w & 0xFF);
                }
                copied = true;
            }
        }
    }
    takeHostWritesForPlaying();
    return copied;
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
    samplesPerSecond = std::isfinite(sampleRate) && sampleRate >= 1.0 ? int64_t(std::min(sampleRate, 1e7)) : 48000;
    maxBlock = n;
    pendingMidi->used = 0;
    dryInput.setSize(2, n);
    bypassGain = 0.0f;
    hostWasPlaying = false;
    engine->hold = 0;
    resetAllKeys();
    engineClockMs = 0.0;
    startRampGain = 0.0f;

    // Build the voices from the current patch now, and spend their silent
    // start blocks here rather than on the first notes played. The state may
    // be busy on the message thread just now: a copy made in the first block
    // instead would start the voices over there, later than in a host that
    // found it free.
    if (takeStateSnapshot(!onAudioThread()))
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
    // The margin: an engine block's worth, the input of a whole host block
    // (which arrives before the engine blocks that run during it), and the
    // converters' variation from call to call.
    const double inPerBlock = std::isfinite(rIn) ? std::ceil(double(n) * std::min(256.0, rIn)) : 0.0;
    r.input.reset(size_t(10.0 * std::ceil(double(n) * widest)) + 2 * synth_block_size,
                  size_t(inPerBlock) + synth_block_size + input_jitter_frames);
    r.outPos = r.outLen = 0;
    engine->limiter_on = wrapperType == wrapperType_Standalone ? 1 : 0;
    prepared = r.toEngine.valid() && r.fromEngine.valid();
}

void PelkoProcessor::releaseResources()
{
    prepared = false;
}

// The event's bytes where they lie: a long one (a tuning dump) is not copied.
void PelkoProcessor::handToEngine(const uint8_t* bytes, int size, double timeMs)
{
    if (size <= 0)
        return;
    const uint32_t stamp = uint32_t(std::max(0.0, timeMs));
    synth_midi_input(engine.get(), bytes, uint64_t(size), stamp);
}

void PelkoProcessor::runEngineBlock(int k, int n, juce::MidiBuffer& midi, int& handedCount, int& handOverBound)
{
    Resamplers& r = *resampler;
    float inLeft[synth_block_size] = {}, inRight[synth_block_size] = {};
    if (r.inputHeard && r.input.readable(size_t(synth_block_size)))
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
        handToEngine(m.data, m.numBytes, engineClockMs + m.samplePosition * 1000.0 / hostSampleRate);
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

// Off the audio thread the message manager answers; on it, the thread the
// timer last ran on does, since the manager's own check takes a lock.
bool PelkoProcessor::onMessageThread() const
{
    if (onAudioThread())
        return messageThread.load() == juce::Thread::getCurrentThreadId();
    return juce::MessageManager::existsAndIsCurrentThread();
}

void PelkoProcessor::processBlock(juce::AudioBuffer<float>& audioBuffer, juce::MidiBuffer& midi)
{
    process(audioBuffer, midi, false);
}

void PelkoProcessor::processBlockBypassed(juce::AudioBuffer<float>& audioBuffer, juce::MidiBuffer& midi)
{
    process(audioBuffer, midi, true);
}

// One host block: the transport, what the engine plays, the events left over
// and the on-screen keyboard's, the input, the engine's output, the start fade
// and the bypass fade, in that order. Bypassed, the engine runs on as usual.
void PelkoProcessor::process(juce::AudioBuffer<float>& audioBuffer, juce::MidiBuffer& midi, bool bypassed)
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

    samplesSinceLoad.fetch_add(n, std::memory_order_relaxed);
    const uint32_t tempoNow = readTransport();
    takeBlockSettings();

    // Events the last block did not reach play first, at the block's start,
    // then the notes played on the on-screen keyboard since.
    pendingMidi->forEach([this](const uint8_t* bytes, int size) { handToEngine(bytes, size, engineClockMs); });
    pendingMidi->used = 0;
    takeKeyboardEvents(midi, n);

    // A bypass that passes the input on needs it after the engine has
    // written its output over it.
    const bool passInput = synth_body_reads_audio_input(audio->body) && getMainBusNumInputChannels() > 0;
    const bool fading = bypassed || bypassGain > 0.0f;
    if (fading && passInput)
    {
        const int kept = std::min(n, dryInput.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            dryInput.copyFrom(ch, 0, audioBuffer, std::min(ch, getMainBusNumInputChannels() - 1), 0, kept);
    }

    convertInput(audioBuffer);
    const int handOverBound = renderOutput(audioBuffer, midi);
    applyStartFade(audioBuffer);
    if (fading)
        applyBypassFade(audioBuffer, bypassed, passInput);

    // Events beyond the last hand-over wait for the next host block. They
    // are copied out: the host's buffer keeps its storage, and leaves empty.
    for (const juce::MidiMessageMetadata m : midi)
        if (m.samplePosition >= handOverBound)
            pendingMidi->keep(m.data, m.numBytes);
    midi.clear();

    tempoWord = tempoNow;
    publishFeedback();
    // A host (or a test) running blocks on the message thread: the state
    // takes this block's changes at once, if it is free.
    if (onMessageThread())
        applyHandedOver(false, false);
}

// Audio thread: the host's notes go to the on-screen keyboard's display, and
// the keyboard's own notes to the engine, at the block's start.
void PelkoProcessor::takeKeyboardEvents(const juce::MidiBuffer& midi, int n)
{
    KeyboardExchange& k = *keys;
    for (const juce::MidiMessageMetadata m : midi)
    {
        if (m.samplePosition >= n)
            break;
        const uint8_t status = m.numBytes == 3 ? uint8_t(m.data[0] & 0xF0) : 0;
        if (status == 0x80 || status == 0x90 || (status == 0xB0 && m.data[1] == 123))
            k.toDisplay.push(m.data, m.numBytes);
    }
    uint8_t bytes[3];
    while (const int size = k.toEngine.pop(bytes))
        handToEngine(bytes, size, engineClockMs);
}

// Message thread: the keyboard's display takes the host's notes (its
// listeners hear them; the engine has them already).
void PelkoProcessor::applyKeyboardDisplay()
{
    KeyboardExchange& k = *keys;
    if (k.resetDisplay.exchange(false))
        keyboardState.reset();
    k.showingHostNotes = true;
    uint8_t bytes[3];
    while (k.toDisplay.pop(bytes) == 3)
        keyboardState.processNextMidiEvent(juce::MidiMessage(bytes[0], bytes[1], bytes[2]));
    k.showingHostNotes = false;
}

// Fades the output between what the engine plays and the bypass's output
// (the input for a patch that listens to it, else silence), one sample step
// at a time, so that neither edge of a bypass clicks.
void PelkoProcessor::applyBypassFade(juce::AudioBuffer<float>& audioBuffer, bool bypassed, bool passInput)
{
    const int n = audioBuffer.getNumSamples();
    const int outputs = std::min(getMainBusNumOutputChannels(), 2);
    const float target = bypassed ? 1.0f : 0.0f;
    const float step = 1.0f / float(std::max(1.0, std::round(hostSampleRate * bypass_fade_ms / 1000.0)));
    float* out[2] = {outputs > 0 ? audioBuffer.getWritePointer(0) : nullptr,
                     outputs > 1 ? audioBuffer.getWritePointer(1) : nullptr};
    const int dryLength = passInput ? std::min(n, dryInput.getNumSamples()) : 0;
    for (int k = 0; k < n; ++k)
    {
        bypassGain = bypassGain < target ? std::min(target, bypassGain + step) : std::max(target, bypassGain - step);
        for (int ch = 0; ch < 2; ++ch)
            if (out[ch] != nullptr)
            {
                const float dry = k < dryLength ? dryInput.getSample(ch, k) : 0.0f;
                out[ch][k] += (dry - out[ch][k]) * bypassGain;
            }
    }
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
                keys->resetDisplay = true; // the message thread clears the keyboard's display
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
        r.input.clear(); // nothing stale plays once the input is heard again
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
    // The audio thread never waits for the state: while it is busy, the
    // answer is the one given last.
    const StateHold hold(stateLock, !onAudioThread());
    if (hold.held)
        programShown = int(std::min<uint64_t>(hostView().bankIndex, program_count - 1));
    return programShown;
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
    programOvertakesAnnouncement(int(index));
    {
        // Only the audio thread must never wait: there a busy lock hands the
        // load to the next block. Other threads take the lock.
        const StateHold hold(stateLock, !onAudioThread());
        if (!hold.held)
        {
            hostProgramRequest = int64_t(stateGeneration.load()) << 8 | int64_t(index);
            return;
        }
        undoRing.push(state);
        state.currentPatch = state.bank[index];
        state.bankIndex = index;
    }
    pendingProgramFade = true; // the audio thread fades the voices over at its next block
    refreshHostParameters();
    patchChanged.sendChangeMessage();
    announceProgram();
}

// The host's program display follows every change of the current program.
// Message thread only: hosts hear of it under JUCE's listener lock.
void PelkoProcessor::announceProgram()
{
    if (!onMessageThread())
        return;
    unconfirmedProgram = getCurrentProgram();
    // A stale echo may come until the host has had time to hand back this
    // announcement too.
    int64_t stale = staleProgramEcho.load();
    if (stale >= 0)
        staleProgramEcho.compare_exchange_strong(stale, int64_t(juce::Time::getMillisecondCounter()) << 8 | (stale & 0xFF));
    updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withProgramChanged(true));
}

// A VST3 host takes an announcement for an edit and hands the program back
// to the processor, some blocks later. A program change of the plug-in's own
// (MIDI, the editor) made before that must not be undone by it: the
// announced program is then held as a stale echo for a short while (from
// the overtaking change, or from its announcement).
void PelkoProcessor::programOvertakesAnnouncement(int program)
{
    const int overtaken = unconfirmedProgram.exchange(-1);
    if (overtaken >= 0 && overtaken != program)
        staleProgramEcho = int64_t(juce::Time::getMillisecondCounter()) << 8 | overtaken;
}

// Whether a host's selection of `index` is such a stale echo. Any other
// selection, or the end of the window, ends it. Lock-free: the audio thread
// asks too.
bool PelkoProcessor::isStaleProgramEcho(int index)
{
    int handedBack = index;
    unconfirmedProgram.compare_exchange_strong(handedBack, -1);
    int64_t stale = staleProgramEcho.load();
    if (stale < 0)
        return false;
    const uint32_t since = juce::Time::getMillisecondCounter() - uint32_t(stale >> 8);
    if (int(stale & 0xFF) == index && since <= stale_program_echo_ms)
        return true;
    staleProgramEcho.compare_exchange_strong(stale, -1);
    return false;
}

void PelkoProcessor::pushUndoSnapshot()
{
    const juce::SpinLock::ScopedLockType lock(stateLock);
    undoRing.push(state);
}

void PelkoProcessor::undo()
{
    uint64_t programWas = 0;
    bool programMoved = false;
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        const metapatch_t was = state.currentPatch;
        programWas = state.bankIndex;
        if (!undoRing.undo(state))
            return;
        if (moduleKindsDiffer(was, state.currentPatch))
            pendingProgramFade = true;
        programMoved = state.bankIndex != programWas;
    }
    refreshHostParameters();
    postChanges(stateChangesWholeState);
    if (programMoved)
        announceProgram();
}

void PelkoProcessor::redo()
{
    uint64_t programWas = 0;
    bool programMoved = false;
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        const metapatch_t was = state.currentPatch;
        programWas = state.bankIndex;
        if (!undoRing.redo(state))
            return;
        if (moduleKindsDiffer(was, state.currentPatch))
            pendingProgramFade = true;
        programMoved = state.bankIndex != programWas;
    }
    refreshHostParameters();
    postChanges(stateChangesWholeState);
    if (programMoved)
        announceProgram();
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
    announceProgram();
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
    if (isStaleProgramEcho(index))
        return;
    if (!onMessageThread())
    {
        // Only the message thread changes the state: the audio thread's next
        // block or the message thread's timer loads it, unless it is current
        // by then or a state load came in between.
        hostProgramRequest = int64_t(stateGeneration.load()) << 8 | index;
        return;
    }
    for (int pass = 0; pass < 2; ++pass)
    {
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
        // A host may select the same program through its processing call
        // (which the audio thread takes) and through this call: what the
        // audio thread took or has waiting becomes the state first, so it
        // loads only once.
        if (pass == 0)
            applyHandedOver(!onAudioThread(), true);
    }
    unconfirmedProgram = -1; // the host's own choice is no echo to guard against
    loadProgram(uint64_t(index));
}

const juce::String PelkoProcessor::getProgramName(int index)
{
    if (index < 0 || index >= program_count)
        return {};
    const juce::SpinLock::ScopedLockType lock(stateLock);
    const ProcessorState& s = hostView();
    const metapatch_t& p = uint64_t(index) == s.bankIndex ? s.currentPatch : s.bank[index];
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
    if (!onMessageThread())
    {
        // Only the message thread changes the state; the call must not
        // outlive the processor.
        juce::WeakReference<PelkoProcessor> self(this);
        const juce::String name = juce::String::fromUTF8(field, int(strnlen(field, sizeof field)));
        juce::MessageManager::callAsync([self, index, name] {
            if (PelkoProcessor* p = self.get())
                p->changeProgramName(index, name);
        });
        return;
    }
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
    const int64_t now = juce::Time::currentTimeMillis();
    if (onMessageThread())
    {
        // Everything handed over is part of what the host saves.
        applyHandedOver(!onAudioThread(), true);
        const juce::SpinLock::ScopedLockType lock(stateLock);
        int64_t lastSave = lastStateSaveTime.load();
        advanceInternalClock(state, lastSave, now);
        lastStateSaveTime = lastSave;
        *copy = state;
    }
    else
    {
        // Another thread only looks: the state is the message thread's. The
        // copy gets what waits for it, and the clock runs on in the copy.
        const juce::SpinLock::ScopedLockType lock(stateLock);
        *copy = hostView();
        uint8_t ignored = 0;
        applyHandover(*copy, false, ignored);
        const int64_t request = hostProgramRequest.load();
        const int program = int(request & 0xFF);
        if (request >= 0 && uint32_t(request >> 8) == stateGeneration.load() && !programMuted() &&
            uint64_t(program) != copy->bankIndex)
        {
            copy->currentPatch = copy->bank[program];
            copy->bankIndex = uint64_t(program);
        }
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
                if (const int written = parameter->peekPendingByte(); written >= 0)
                    metapatch_slot_bytes(copy->currentPatch.body, parameter->coords.section,
                                         parameter->coords.slot)[parameter->coords.parameter] = uint8_t(written);
        int64_t lastSave = lastStateSaveTime.load();
        advanceInternalClock(*copy, lastSave, now);
    }
    writeStateDocument(*copy, destData);
}

void PelkoProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Parsed into a heap record; the state changes only if the whole document
    // was read. Off the message thread the load waits beside the state, where
    // the audio thread and a save see it, until the message thread takes it.
    const bool fromMessageThread = onMessageThread();
    auto loaded = std::make_unique<ProcessorState>();
    const bool accepted = readStateDocument(data, sizeInBytes, *loaded);
    if (accepted)
    {
        const juce::SpinLock::ScopedLockType lock(stateLock);
        if (fromMessageThread)
        {
            state = *loaded;
            pendingLoadSet = false;
        }
        else
        {
            *pendingLoad = *loaded;
            pendingLoadSet = true;
        }
        ++stateGeneration; // requests made before the load are void
        pendingProgramFade = true;
        // Host writes made before the load are older than it. Dropped here,
        // with the load, none can land on the loaded patch: the message
        // thread may take the load the moment the lock is free.
        ++patchEpoch;
        for (PPEAudioParameter* parameter : hostParameters)
            if (parameter != nullptr)
            {
                parameter->takePendingWrite();
                parameter->refreshFromPatch(metapatch_slot_bytes(loaded->currentPatch.body, parameter->coords.section,
                                                                 parameter->coords.slot)[parameter->coords.parameter]);
            }
    }
    lastStateLoadTime = juce::Time::getMillisecondCounter();
    samplesSinceLoad = 0;
    stateLoadedOnce = true;
    // The host parameters show the loaded bytes at once, on any thread. A
    // host may still hold values announced before the load (a program it
    // selected first, say) and hand them back with its next processing call:
    // those must not overwrite the restored patch.
    refreshHostParameters(true, accepted && !fromMessageThread ? loaded.get() : nullptr);
    armedGeneration = stateGeneration.load();
    // Off the message thread, the views hear of it when the message thread
    // takes the load.
    if (fromMessageThread)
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
