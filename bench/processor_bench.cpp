// Whole-processor speed at host rates of 44.1 and 48 kHz, rate conversion
// included: an idle instance (the start-up patch, no notes) and sixteen held
// notes of the start-up patch, 512-sample host blocks. Reports each case's
// cost in per cent of one core and its real-time ratio (seconds of audio per
// second of compute).
//
// The programs case measures what a patch change costs the audio thread:
// with sixteen notes held, every one of the 200 programs is selected in turn
// (MIDI program changes below 128, the host's program selection above) and
// each 64-sample host block of the change is timed: the old patch's fade,
// the rebuild and the first block of the new patch. The loads case does the
// same with a host restoring a state whose current patch is each program, and
// the undos case by selecting the next program and undoing that step. The
// blocks run on a thread of their own, as a host's audio thread; the calling
// thread plays the message thread, whose share of a change (taking the audio
// thread's records into the state, the undo step) is not counted. A player at
// a 64-sample buffer hears a dropout when one block takes longer than the
// buffer, so the figure is the worst block; each change is made three times
// and the fastest of its three worst blocks kept, so that a preemption of
// this process does not count as the patch's cost. Times are the audio
// thread's processor time. Beside it: the worst without the fade's blocks
// (which cost what the old patch costs playing), the worst extra a change
// costs over the dearer of the old and new patches' own worst blocks playing
// (250 ms of each, before and after), and the worst block of a patch playing.
//
//   processor_bench [idle|voices|programs|loads|undos] [44100|48000] [seconds]
//
// With arguments it runs only the cases named (for a profiler or a paired
// timing of two builds); without, all of them.
#include "processor/PelkoProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int block = 512;

struct Case
{
    bool voices;
    double rate;
};

// Runs one case and returns the seconds of compute per second of audio.
double run(const Case& c, double seconds)
{
    auto processor = std::make_unique<PelkoProcessor>();
    processor->setPlayConfigDetails(2, 2, c.rate, block);
    processor->prepareToPlay(c.rate, block);
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_poly;
    }

    juce::AudioBuffer<float> audio(2, block);
    juce::MidiBuffer midi;
    auto play = [&](int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            audio.clear();
            processor->processBlock(audio, midi);
            midi.clear();
        }
    };
    if (c.voices)
        for (int v = 0; v < 16; ++v)
            midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * v, 0.8f), v);
    play(100); // past the start fade, voices settled

    const int blocks = int(seconds * c.rate / block);
    const auto start = std::chrono::steady_clock::now();
    play(blocks);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double audioSeconds = blocks * block / c.rate;
    std::printf("processor at %.1f kHz, %s: %.1f s of audio in %.3f s, %.2f %% of a core, real-time ratio %.1fx\n",
                c.rate / 1000.0, c.voices ? "16 voices of the start-up patch" : "idle (start-up patch, no notes)",
                audioSeconds, elapsed, 100.0 * elapsed / audioSeconds, audioSeconds / elapsed);
    return elapsed / audioSeconds;
}

// This thread's processor time: on a busy machine the wall clock would count
// the time other processes had the core.
double threadMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A host's audio thread: runs the blocks the calling thread (the message
// thread here) hands it, one at a time, so that the time counted is what the
// audio thread pays and the message thread's share of a change (taking the
// audio thread's records into the state, the undo step) is done apart.
class AudioThread
{
public:
    AudioThread() : worker([this] { loop(); }) {}
    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
    }
    // Runs `job` on the audio thread and returns when it is done.
    void run(const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> lock(mutex);
        pending = &job;
        wake.notify_all();
        wake.wait(lock, [this] { return pending == nullptr; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return quit || pending != nullptr; });
            if (quit)
                return;
            (*pending)();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr;
    bool quit = false;
    std::thread worker;
};

// How each change of patch reaches the processor.
enum class Change
{
    program, // MIDI program changes below 128, the host's program selection above
    load,    // a host restoring a state whose current patch is the program
    undo,    // the program selected on the message thread, then that step undone
};

const char* changeName(Change c)
{
    return c == Change::program ? "program changes" : c == Change::load ? "state loads" : "undos";
}

// The worst 64-sample host block of every change to each of the programs, in
// milliseconds.
void programChanges(double rate, Change change)
{
    constexpr int programBlock = 64;
    constexpr int programs = 200, rounds = 3;
    auto processor = std::make_unique<PelkoProcessor>();
    processor->setPlayConfigDetails(2, 2, rate, programBlock);
    processor->prepareToPlay(rate, programBlock);
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_poly;
    }
    // A state document for each program, saved by another instance.
    std::vector<juce::MemoryBlock> documents;
    if (change == Change::load)
    {
        PelkoProcessor source;
        {
            const juce::SpinLock::ScopedLockType lock(source.stateLock);
            source.state.polyMode = synth_poly_mode_poly;
        }
        for (int program = 0; program < programs; ++program)
        {
            source.loadProgram(uint64_t(program));
            documents.emplace_back();
            source.getStateInformation(documents.back());
        }
    }

    AudioThread audioThread;
    juce::AudioBuffer<float> audio(2, programBlock);
    juce::MidiBuffer midi;
    double ms = 0.0;
    const std::function<void()> block = [&] {
        audio.clear();
        const double start = threadMilliseconds();
        processor->processBlock(audio, midi);
        ms = threadMilliseconds() - start;
        midi.clear();
    };
    auto play = [&]() {
        audioThread.run(block);
        processor->applyHandedOverChanges(); // the message thread's timer, untimed
        return ms;
    };
    const synth_engine_t& engine = processor->engineState();
    auto busy = [&engine] { return engine.patch_reset || engine.rebuilding; };
    const int settle = int(0.25 * rate / programBlock);
    for (int v = 0; v < 16; ++v)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * v, 0.8f), v);
    double playing = 0.0; // the worst block of the patch playing before a change
    for (int b = 0; b < 4 * settle; ++b)
    {
        const double t = play(); // past the start fade, voices sounding
        playing = b < 3 * settle ? 0.0 : std::max(playing, t);
    }

    // The worst block of each change; without the blocks that only render
    // the old patch's fade; and the worst block of the same patch playing
    // before the change and after it, so that a change's cost can be told
    // from the patch's own.
    std::vector<double> worst(programs, 1e9), ownWorst(programs, 1e9), before(programs, 1e9),
        after(programs, 1e9);
    for (int round = 0; round < rounds; ++round)
        for (int step = 1; step <= programs; ++step)
        {
            const int program = step % programs; // every program once a round, each after another
            if (change == Change::program && program < 128)
                midi.addEvent(juce::MidiMessage::programChange(1, program), 0);
            else if (change == Change::program)
                processor->setCurrentProgram(program);
            else if (change == Change::load)
                processor->setStateInformation(documents[size_t(program)].getData(),
                                               int(documents[size_t(program)].getSize()));
            else
            {
                // Select this one and the one after, each played in, then
                // undo back to this one.
                for (const int selected : {program, (program + 1) % programs})
                {
                    processor->loadProgram(uint64_t(selected));
                    for (int b = 0; b < 40 * settle && (b < 4 || busy()); ++b)
                        play();
                }
                playing = 0.0;
                for (int b = 0; b < settle; ++b)
                    playing = std::max(playing, play());
                processor->undo();
            }
            // The change's blocks: the old patch's fade, the rebuild, and the
            // first block of the new patch (a MIDI change takes effect in the
            // block after the one that carried it). Blocks that only render
            // the fade are told apart: they cost what the old patch costs
            // playing.
            double blockWorst = 0.0, own = 0.0;
            bool started = false;
            for (int b = 0; b < 40 * settle; ++b)
            {
                const bool fading = engine.patch_reset && !engine.rebuilding;
                const double t = play();
                blockWorst = std::max(blockWorst, t);
                if (!(fading && engine.patch_reset && !engine.rebuilding))
                    own = std::max(own, t);
                started = started || busy();
                if (started ? !busy() : b >= 4)
                    break;
            }
            const double first = play();
            blockWorst = std::max(blockWorst, first);
            own = std::max(own, first);
            // Then the new patch plays on.
            double steady = 0.0;
            for (int b = 0; b < settle; ++b)
                steady = std::max(steady, play());
            const size_t i = size_t(program);
            worst[i] = std::min(worst[i], blockWorst);
            ownWorst[i] = std::min(ownWorst[i], own);
            after[i] = std::min(after[i], steady);
            before[i] = std::min(before[i], playing);
            playing = steady;
        }
    // A change's extra cost: its worst block beyond the dearer of the two
    // patches playing.
    std::vector<double> extra(programs);
    for (size_t i = 0; i < size_t(programs); ++i)
        extra[i] = worst[i] - std::max(before[i], after[i]);
    std::vector<double> sorted = worst;
    std::sort(sorted.begin(), sorted.end());
    const auto heaviest = std::max_element(worst.begin(), worst.end()) - worst.begin();
    const auto own = std::max_element(ownWorst.begin(), ownWorst.end()) - ownWorst.begin();
    const auto dearest = std::max_element(extra.begin(), extra.end()) - extra.begin();
    const auto steadiest = std::max_element(after.begin(), after.end()) - after.begin();
    std::printf("%s at %.1f kHz, 16 notes held, %d-sample blocks (%.3f ms), audio thread: worst change block "
                "%.3f ms (program %d), median program %.3f ms, 90th percentile %.3f ms; without the old patch's "
                "fade %.3f ms (program %d); worst extra over the patches playing %.3f ms (program %d); worst "
                "block of a patch playing on %.3f ms (program %d)\n",
                changeName(change), rate / 1000.0, programBlock, 1000.0 * programBlock / rate, sorted.back(),
                int(heaviest), sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], ownWorst[size_t(own)],
                int(own), extra[size_t(dearest)], int(dearest), after[size_t(steadiest)], int(steadiest));
}

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    bool idle = argc < 2, voices = argc < 2, programs = argc < 2, loads = argc < 2, undos = argc < 2;
    double onlyRate = 0.0, seconds = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "idle") == 0)
            idle = true;
        else if (std::strcmp(argv[i], "voices") == 0)
            voices = true;
        else if (std::strcmp(argv[i], "programs") == 0)
            programs = true;
        else if (std::strcmp(argv[i], "loads") == 0)
            loads = true;
        else if (std::strcmp(argv[i], "undos") == 0)
            undos = true;
        else if (onlyRate == 0.0 && std::atof(argv[i]) >= 8000.0)
            onlyRate = std::atof(argv[i]);
        else if (std::atof(argv[i]) > 0.0)
            seconds = std::atof(argv[i]);
        else
        {
            std::fprintf(stderr, "usage: processor_bench [idle|voices|programs|loads|undos] [44100|48000] [seconds]\n");
            return 2;
        }
    }
    if (!idle && !voices && !programs && !loads && !undos)
        idle = voices = programs = loads = undos = true;

    double cost[2][2] = {}; // [voices][48 kHz]
    for (const bool v : {false, true})
        for (const double rate : {44100.0, 48000.0})
            if ((v ? voices : idle) && (onlyRate == 0.0 || onlyRate == rate))
                cost[v][rate == 48000.0] = run({v, rate}, seconds > 0.0 ? seconds : (v ? 20.0 : 60.0));

    for (const bool v : {false, true})
        if (cost[v][0] > 0.0 && cost[v][1] > 0.0)
            std::printf("%s: 44.1 kHz costs %.2fx what 48 kHz costs\n", v ? "16 voices" : "idle",
                        cost[v][0] / cost[v][1]);
    for (const double rate : {44100.0, 48000.0})
        if (onlyRate == 0.0 || onlyRate == rate)
            for (const auto& [wanted, change] : {std::pair {programs, Change::program},
                                                 std::pair {loads, Change::load}, std::pair {undos, Change::undo}})
                if (wanted)
                    programChanges(rate, change);
    return 0;
}
