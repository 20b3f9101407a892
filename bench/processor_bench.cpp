// Whole-processor speed at a host rate of 44.1 kHz, resampling included:
// sixteen held notes of the start-up patch, 512-sample host blocks. Reports
// the real-time ratio (seconds of audio per second of compute).
#include "processor/PelkoProcessor.h"

#include <chrono>
#include <cstdio>
#include <memory>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    auto processor = std::make_unique<PelkoProcessor>();
    processor->setPlayConfigDetails(2, 2, rate, block);
    processor->prepareToPlay(rate, block);

    juce::AudioBuffer<float> audio(2, block);
    juce::MidiBuffer midi;
    auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            audio.clear();
            processor->processBlock(audio, midi);
            midi.clear();
        }
    };
    for (int v = 0; v < 16; ++v)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * v, 0.8f), v);
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyMode = synth_poly_mode_poly;
    }
    run(100);

    constexpr double seconds = 20.0;
    const int blocks = int(seconds * rate / block);
    const auto start = std::chrono::steady_clock::now();
    run(blocks);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double audioSeconds = blocks * block / rate;
    std::printf("processor at 44.1 kHz, 16 voices of the start-up patch: %.1f s of audio in %.3f s, real-time ratio %.1fx\n",
                audioSeconds, elapsed, audioSeconds / elapsed);
    return 0;
}
