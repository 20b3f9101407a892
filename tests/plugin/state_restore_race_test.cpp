// A host that writes parameters and then restores a state from a thread that
// is not the message thread, while the message thread takes what waits for
// it as often as it can: the restored state and the parameters hold the
// restored bytes every time, never a write made before the restore.

#include "processor/PelkoProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(StateRestoreRace, WritesMadeBeforeARestoreNeverLandOnIt)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PelkoProcessor processor;
    const auto& parameters = processor.getParameters();
    const int count = hostParameterCount;
    processor.loadProgram(5); // the saved state's program tells when a restore is under way
    for (int i = 0; i < count; ++i)
        parameters[i]->setValue(float((i * 29) % 128) / 127.0f);
    processor.applyHandedOverChanges();
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    std::vector<uint8_t> expected;
    {
        const juce::SpinLock::ScopedLockType lock(processor.stateLock);
        for (int i = 0; i < count; ++i)
        {
            const metapatch_param_coords_t c = hostParameterCoords[i];
            expected.push_back(metapatch_slot_bytes(processor.state.currentPatch.body, c.section, c.slot)[c.parameter]);
        }
    }

    juce::Random random(99);
    for (int round = 0; round < 300; ++round)
    {
        processor.loadProgram(0);
        processor.applyHandedOverChanges();
        std::vector<float> writes;
        for (int i = 0; i < count; ++i)
            writes.push_back(random.nextFloat());
        std::atomic<bool> started {false}, done {false};
        std::thread host([&] {
            for (int i = 0; i < count; ++i)
                parameters[i]->setValue(writes[size_t(i)]);
            started = true;
            processor.setStateInformation(saved.getData(), int(saved.getSize()));
            done = true;
        });
        // The message thread's timer comes while the restore is under way
        // (the host sees its program), with the writes still waiting.
        while (!started)
            std::this_thread::yield();
        while (!done && processor.getCurrentProgram() != 5)
            std::this_thread::yield();
        processor.applyHandedOverChanges();
        host.join();
        processor.applyHandedOverChanges();

        for (int i = 0; i < count; ++i)
        {
            const auto* p = dynamic_cast<const PPEAudioParameter*>(parameters[i]);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->byte(), expected[size_t(i)]) << "round " << round << ", parameter " << i;
        }
        const juce::SpinLock::ScopedLockType lock(processor.stateLock);
        for (int i = 0; i < count; ++i)
        {
            const metapatch_param_coords_t c = hostParameterCoords[i];
            ASSERT_EQ(metapatch_slot_bytes(processor.state.currentPatch.body, c.section, c.slot)[c.parameter],
                      expected[size_t(i)])
                << "round " << round << ", parameter " << i << " in the state";
        }
    }
}
