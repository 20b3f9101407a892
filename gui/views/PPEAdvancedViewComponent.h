// The editor view that shows every module slot at once: four vertical module
// columns side by side in a horizontally scrolling area and the 32 mappings
// in a strip along the bottom. It hands feedback, refreshes and module focus
// on to its 61 panels.
#pragma once

#include "gui/views/PPEModuleColumnComponent.h"
#include "gui/views/PPEViewInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PPEAdvancedViewComponent : public juce::Component, public PPEEditorView, public juce::ComponentListener
{
public:
    explicit PPEAdvancedViewComponent(PPEEditor& editor);
    ~PPEAdvancedViewComponent() override;

    void updateFeedback(const synth_voice_feedback_t* snapshot) override;
    void flushFeedback() override;
    void refreshFromPatch(const char* changeMask) override;
    void selectModule(PPEModuleWord module) override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged(juce::Component&) override;

    void layoutColumns();

    // The four columns share the view's width equally, each at least this
    // wide (narrower views scroll sideways): 264 at the default window size,
    // 245 at the smallest.
    static constexpr int minColumnWidth = 240;
    int getColumnWidth() const;
    static constexpr int mappingsStripHeight = 146;

    juce::Viewport& getViewport() { return viewport; }
    juce::Component& getContents() { return contents; }
    PPEModuleColumnComponent& getColumn(int i) { return *columns[i]; }
    PPEModuleColumnComponent& getMappingsColumn() { return mappingsColumn; }

    class AdvancedViewViewport : public juce::Viewport
    {
    public:
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;
    };

    class AdvancedViewViewportContents : public juce::Component
    {
    public:
        explicit AdvancedViewViewportContents(PPEAdvancedViewComponent& o) : owner(o) {}
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;

        PPEAdvancedViewComponent& owner;
    };

private:
    void forEachPanel(const std::function<void(PPEModuleComponent&)>& f);

    PPEEditor& editor;
    AdvancedViewViewport viewport;
    AdvancedViewViewportContents contents {*this};
    PPEModuleColumnComponent generalColumn, oscillatorsColumn, effectsColumn, modulatorsColumn, mappingsColumn;
    juce::Array<PPEModuleColumnComponent*> columns;
    int lastDragX = 0;
    bool inLayout = false;
};
