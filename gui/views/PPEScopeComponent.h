// A scrolling trace of one value source, one sample per pixel column, fed by
// the editor's real-time feedback. A click chooses the source, or a follow
// mode that shows whichever modulator was selected last. The ring is fixed
// storage: pushing a sample never allocates.
#pragma once

#include "gui/controls/PPEEditor.h"

#include <array>

class PPEScopeComponent : public juce::Component
{
public:
    static constexpr int ringCapacity = 2049; // holds at most 2048
    static constexpr uint8_t noSource = 47;
    static constexpr uint8_t velocityEnvelopeSource = 11;
    static constexpr uint8_t pitchBendSource = 7;
    static constexpr const char* followTitle = "Last focused modulator";
    static constexpr const char* clickHint = "Click to choose a source";

    explicit PPEScopeComponent(PPEEditor& editor);

    // The feedback record's 47 source values.
    void pushFeedback(const float* sources);
    void refreshSourceName();
    void followModule(metapatch_module_coords_t module);
    void clear();

    // The value-source menu, and what its result does (ids 0x100 + value;
    // 0x100 is the follow mode; 0 or less is a dismissal).
    juce::PopupMenu buildMenu();
    void handleMenuResult(int result);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    juce::String title, statusTitle, statusDescription;
    metapatch_module_coords_t followedModule{0, 0};
    uint8_t source = noSource;
    bool followMode = false;
    bool bipolar = false;
    bool flat = false;

    int sampleCount() const { return (head - tail + ringCapacity) % ringCapacity; }
    // Sample i, 0 the oldest.
    float sample(int i) const { return samples[size_t((tail + i) % ringCapacity)]; }

private:
    void paintTrace(juce::Graphics& g);
    uint8_t sourceFollowing(metapatch_module_coords_t module) const;
    void emptyRing();

    PPEEditor& editor;
    std::array<float, ringCapacity> samples{};
    int head = 0, tail = 0;
    int laidOutWidth = 0;
    float flatThreshold = 0.001f;
};
