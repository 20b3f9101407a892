#pragma once

#include "patch/catalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The patch bytes the host automates: coordinates in host-index order. The
// count is part of every saved host project (automation is stored by index).
constexpr int hostParameterCount = 33;
extern const metapatch_param_coords_t hostParameterCoords[hostParameterCount];

// One host parameter: one byte of the current patch's general section,
// mapped to the host's 0..1 range with its name, steps and value texts from
// the catalogue.
//
// The host may call it from any thread, so the parameter keeps its own atomic
// copy of the byte. A host write is stored there and handed to the processor,
// which applies it to the current patch at its next block; the processor
// refreshes the copy from the patch whenever it takes its snapshot.
class PPEAudioParameter final : public juce::AudioProcessorParameter
{
public:
    PPEAudioParameter(metapatch_param_coords_t coords, std::function<void(metapatch_param_coords_t)>* notifier);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText(float value, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;

    // The byte as the host last saw or set it.
    uint8_t byte() const { return current.load(); }
    // A byte the host wrote that the patch has not taken yet, or -1.
    int takePendingByte()
    {
        const int64_t w = pending.exchange(-1);
        return w < 0 ? -1 : int(w & 0xFF);
    }
    // The same with the write's number (each write counts one up) above the
    // byte's 8 bits: the audio and the message thread both take writes, and
    // the number keeps an older one from landing after a newer.
    int64_t takePendingWrite() { return pending.exchange(-1); }
    // The pending byte without taking it, or -1.
    int peekPendingByte() const
    {
        const int64_t w = pending.load();
        return w < 0 ? -1 : int(w & 0xFF);
    }
    // The processor's copy of the patch byte, when no host write is pending.
    void refreshFromPatch(uint8_t b);

    // Tells the host the byte changed (a program, an undo, a state load).
    // Hosts take such a notification for an edit and may hand the value back
    // through their processing call later, even after a newer write of their
    // own: a write that overtakes an announcement not yet handed back arms
    // the announced value as a stale echo.
    void announce(uint8_t b);
    // At a state load: the value announced before it, should the host hand
    // it back after the load, is stale and must not overwrite the restored
    // byte. Cleared by the first host write that differs from the byte, or
    // by disarmStaleEcho(), which also forgets an announcement the host has
    // not handed back.
    void armStaleEcho();
    void disarmStaleEcho()
    {
        staleEcho = -1;
        unconfirmed = -1;
    }
    // True once after a stale value was refused: the host still shows it,
    // so the byte is to be announced again (on the message thread).
    bool takeReannounce() { return reannounce.exchange(false); }

    const metapatch_param_coords_t coords;

private:
    float valueOfByte(uint8_t b) const;
    uint8_t byteOfValue(float x) const;

    juce::String name, plainName;
    const metapatch_param_t* descriptor = nullptr;
    const metapatch_type_t* valueType = nullptr;
    std::function<void(metapatch_param_coords_t)>* notifier;
    int numSteps = 128;
    bool discrete = false, boolean = false;
    std::atomic<uint8_t> current {0};
    std::atomic<int64_t> pending {-1};
    std::atomic<int64_t> writeCount {0};
    std::atomic<int> announced {-1};
    std::atomic<int> unconfirmed {-1}; // announced, not yet handed back by the host
    std::atomic<int> staleEcho {-1};
    std::atomic<bool> reannounce {false};
};
