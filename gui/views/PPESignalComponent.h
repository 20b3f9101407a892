// The small signal-flow diagram of the current patch: three oscillators, the
// Main and Aux buses, five effects, Pan, Reverb and Out, over a background
// whose connections brighten with the engine's reported activity. Hover shows
// a box's texts, a short click selects its module, and holding the left
// button for 200 ms monitors the signal at that box until release.
#pragma once

#include "engine/engine.h"
#include "gui/controls/PPEEditor.h"
#include "gui/controls/PPEParamComponent.h"

#include <array>
#include <memory>

class PPESignalComponent : public juce::Component
{
public:
    static constexpr int wireCount = 27;
    static constexpr uint32_t noMonitorPoint = 11;

    class ModuleComponent : public juce::Component
    {
    public:
        ModuleComponent(PPEEditor& editor, metapatch_module_coords_t coords, uint32_t point);
        ~ModuleComponent() override;

        // The description gains a hint when the box can be monitored.
        void setTexts(const juce::String& title, const juce::String& description);

        void paint(juce::Graphics& g) override;
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;

        PPEEditor& editor;
        PPETimer longPressTimer;
        juce::String text, statusTitle, statusDescription;
        const metapatch_module_coords_t coords;
        const uint32_t point;
        bool active = false, selected = false, monitored = false;
    };

    class BackgroundComponent : public juce::Component
    {
    public:
        explicit BackgroundComponent(PPESignalComponent& view) : view(&view) {}
        void paint(juce::Graphics& g) override;
        void resized() override;
        void parentSizeChanged() override;

    private:
        void updateOscillatorRegion();
        PPESignalComponent* view;
    };

    explicit PPESignalComponent(PPEEditor& editor);
    ~PPESignalComponent() override;

    void resized() override;

    void setMonitorPoint(uint32_t point);
    void setSelectedModule(metapatch_module_coords_t module);
    // Re-reads the oscillator and effect boxes (texts, placement) and, while
    // no feedback arrives, the oscillator wires from the mix levels, for the
    // areas of a change mask (64 '!' reads everything).
    void refreshFromPatch(const metapatch_t& patch, const uint8_t* changeMask);
    // One feedback delivery: levels move only in steps of two tenths or more.
    void updateFeedbackLevels(const float* activity);
    // Feedback ended: the wires fall back to the patch's mix levels.
    void endFeedback(const metapatch_t& patch);

    ModuleComponent* oscillatorBox(int i) { return oscillatorBoxes[size_t(i)].get(); }
    ModuleComponent* effectBox(int k) { return effectBoxes[size_t(k)].get(); }

    std::array<std::unique_ptr<ModuleComponent>, 3> oscillatorBoxes;
    std::array<std::unique_ptr<ModuleComponent>, 5> effectBoxes;
    BackgroundComponent background;
    ModuleComponent mainBox, auxBox, reverbBox, panBox, outBox;
    juce::Rectangle<int> oscillatorRegion;
    std::array<float, wireCount> wireLevels{};
    std::array<uint8_t, 5> effectPlacement{3, 3, 3, 3, 3};
    bool levelsFromFeedback = false;

private:
    template <typename Visit> void forEachBox(Visit&& visit);
    bool readMixLevels(const metapatch_t& patch);

    PPEEditor& editor;
};
