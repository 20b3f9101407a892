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
// the rebuild and the first block of the new patch. A player at a 64-sample
// buffer hears a dropout when one block takes longer than the buffer, so the
// figure is the worst block; each change is made three times and the fastest
// of its three worst blocks kept, so that a preemption of this process does
// not count as the patch's cost. Times are this thread's processor time. The
// worst without the fade's blocks (which cost what the old patch costs
// playing) and the worst block of the next 250 ms of the new patch playing
// on are reported beside it.
//
//   processor_bench [idle|voices|programs] [44100|48000] [seconds]
//
// With arguments it runs only the cases named (for a profiler or a paired
// timing of two builds); without, all six.
#include "processor/PelkoProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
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

// The worst 64-sample host block of every program change, in milliseconds.
void programChanges(double rate)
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
    juce::AudioBuffer<float> audio(2, programBlock);
    juce::MidiBuffer midi;
    auto play = [&]() {
        audio.clear();
        const double start = threadMilliseconds();
        processor->processBlock(audio, midi);
        const double ms = threadMilliseconds() - start;
        midi.clear();
        return ms;
    };
    const int settle = int(0.25 * rate / programBlock);
    for (int v = 0; v < 16; ++v)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * v, 0.8f), v);
    for (int b = 0; b < 4 * settle; ++b)
        play(); // past the start fade, voices sounding

    std::vector<double> worst(programs, 1e9), steadyWorst(programs, 1e9), rebuildWorst(programs, 1e9);
    for (int round = 0; round < rounds; ++round)
        for (int step = 1; step <= programs; ++step)
        {
            const int program = step % programs; // every program once a round, each after another
            if (program < 128)
                midi.addEvent(juce::MidiMessage::programChange(1, program), 0);
            else
                processor->setCurrentProgram(program);
            // The change's blocks: the old patch's fade, the rebuild, and the
            // first block of the new patch (a MIDI change takes effect in the
            // block after the one that carried it). Blocks that only render
            // the fade are told apart: they cost what the old patch costs
            // playing.
            const synth_engine_t& engine = processor->engineState();
            double blockWorst = 0.0, ownWorst = 0.0;
            bool started = false;
            for (int b = 0; b < 40 * settle; ++b)
            {
                const bool fading = engine.patch_reset && !engine.rebuilding;
                const double ms = play();
                const bool busy = engine.patch_reset || engine.rebuilding;
                blockWorst = std::max(blockWorst, ms);
                if (!(fading && engine.patch_reset && !engine.rebuilding))
                    ownWorst = std::max(ownWorst, ms);
                started = started || busy;
                if (started ? !busy : b >= 4)
                    break;
            }
            const double first = play();
            blockWorst = std::max(blockWorst, first);
            ownWorst = std::max(ownWorst, first);
            rebuildWorst[size_t(program)] = std::min(rebuildWorst[size_t(program)], ownWorst);
            // Then the new patch plays on; its own steady cost is reported
            // beside, since a block of it alone may be dearer than the change.
            double steady = 0.0;
            for (int b = 0; b < settle; ++b)
                steady = std::max(steady, play());
            steadyWorst[size_t(program)] = std::min(steadyWorst[size_t(program)], steady);
            worst[size_t(program)] = std::min(worst[size_t(program)], blockWorst);
        }
    std::vector<double> sorted = worst;
    std::sort(sorted.begin(), sorted.end());
    const auto heaviest = std::max_element(worst.begin(), worst.end()) - worst.begin();
    const auto steadiest = std::max_element(steadyWorst.begin(), steadyWorst.end()) - steadyWorst.begin();
    const auto rebuilt = std::max_element(rebuildWorst.begin(), rebuildWorst.end()) - rebuildWorst.begin();
    std::printf("program changes at %.1f kHz, 16 notes held, %d-sample blocks (%.3f ms): worst change block %.3f ms "
                "(program %d), median program %.3f ms, 90th percentile %.3f ms; without the old patch's fade "
                "%.3f ms (program %d); worst block of a patch playing on %.3f ms (program %d)\n",
                rate / 1000.0, programBlock, 1000.0 * programBlock / rate, sorted.back(), int(heaviest),
                sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], rebuildWorst[size_t(rebuilt)],
                int(rebuilt), steadyWorst[size_t(steadiest)], int(steadiest));
}

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    bool idle = argc < 2, voices = argc < 2, programs = argc < 2;
    double onlyRate = 0.0, seconds = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "idle") == 0)
            idle = true;
        else if (std::strcmp(argv[i], "voices") == 0)
            voices = true;
        else if (std::strcmp(argv[i], "programs") == 0)
            programs = true;
        else if (onlyRate == 0.0 && std::atof(argv[i]) >= 8000.0)
            onlyRate = std::atof(argv[i]);
        else if (std::atof(argv[i]) > 0.0)
            seconds = std::atof(argv[i]);
        else
        {
            std::fprintf(stderr, "usage: processor_bench [idle|voices|programs] [44100|48000] [seconds]\n");
            return 2;
        }
    }
    if (!idle && !voices && !programs)
        idle = voices = programs = true;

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
        if (programs && (onlyRate == 0.0 || onlyRate == rate))
            programChanges(rate);
    return 0;
}
