// Whole-processor speed at host rates of 44.1 and 48 kHz, rate conversion
// included: an idle instance (the start-up patch, no notes) and sixteen held
// notes of the start-up patch, 512-sample host blocks. Reports each case's
// cost in per cent of one core and its real-time ratio (seconds of audio per
// second of compute).
//
//   processor_bench [idle|voices] [44100|48000] [seconds]
//
// With arguments it runs only the cases named (for a profiler or a paired
// timing of two builds); without, all four.
#include "processor/PelkoProcessor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    bool idle = argc < 2, voices = argc < 2;
    double onlyRate = 0.0, seconds = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "idle") == 0)
            idle = true;
        else if (std::strcmp(argv[i], "voices") == 0)
            voices = true;
        else if (onlyRate == 0.0 && std::atof(argv[i]) >= 8000.0)
            onlyRate = std::atof(argv[i]);
        else if (std::atof(argv[i]) > 0.0)
            seconds = std::atof(argv[i]);
        else
        {
            std::fprintf(stderr, "usage: processor_bench [idle|voices] [44100|48000] [seconds]\n");
            return 2;
        }
    }
    if (!idle && !voices)
        idle = voices = true;

    double cost[2][2] = {}; // [voices][48 kHz]
    for (const bool v : {false, true})
        for (const double rate : {44100.0, 48000.0})
            if ((v ? voices : idle) && (onlyRate == 0.0 || onlyRate == rate))
                cost[v][rate == 48000.0] = run({v, rate}, seconds > 0.0 ? seconds : (v ? 20.0 : 60.0));

    for (const bool v : {false, true})
        if (cost[v][0] > 0.0 && cost[v][1] > 0.0)
            std::printf("%s: 44.1 kHz costs %.2fx what 48 kHz costs\n", v ? "16 voices" : "idle",
                        cost[v][0] / cost[v][1]);
    return 0;
}
