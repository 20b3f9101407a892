// A column of module panels of one section: a coloured title strip, a row of
// small buttons (one per panel, each focusing its module) and a scrolling
// viewport with the panels stacked along the column's axis. It is the
// container panels are dragged in to reorder them, and a drag on its
// background (or on a panel outside its widgets) scrolls it like a touch
// surface.
#pragma once

#include "gui/controls/PPESmallDisplays.h"
#include "gui/views/PPEModuleComponent.h"
#include "gui/views/PPEViewInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PPEModuleColumnComponent : public juce::Component,
                                 public juce::ComponentListener,
                                 public PPEModuleComponentContainer,
                                 public juce::DragAndDropContainer
{
public:
    PPEModuleColumnComponent(PPEEditor& editor, const char* title, bool horizontal, bool forwardMouseToParent);
    ~PPEModuleColumnComponent() override;

    // Takes ownership of a panel and adds its button.
    void addModule(PPEModuleComponent* module);
    void setSelectedModule(metapatch_module_coords_t module);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged(juce::Component&) override;

    bool isHorizontal() override { return horizontal; }
    void dragAutoScroll(const juce::MouseEvent& event) override;
    void moduleMouseDown(const juce::MouseEvent& event) override;
    void moduleMouseDrag(const juce::MouseEvent& event) override;
    void moduleMouseUp(const juce::MouseEvent& event) override;

    // Stacks the visible panels and sizes the contents to them.
    void layoutModules();

    int getNumModules() const { return modules.size(); }
    PPEModuleComponent* getModule(int i) const { return modules[i]; }
    PPETextButton* getButton(int i) const { return buttons[i]; }
    juce::Viewport& getViewport() { return viewport; }
    juce::Component& getContents() { return contents; }

    class ColumnScrollBar : public juce::ScrollBar
    {
    public:
        using juce::ScrollBar::ScrollBar;
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    };

    class ColumnViewport : public juce::Viewport
    {
    public:
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint(juce::Graphics&) override;
        juce::ScrollBar* createScrollBarComponent(bool isVertical) override;

        bool horizontal = false;
    };

    class ColumnViewportContents : public juce::Component
    {
    public:
        explicit ColumnViewportContents(PPEModuleColumnComponent& o) : owner(o) {}
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;

        PPEModuleColumnComponent& owner;
        int lastDragX = 0, lastDragY = 0;
    };

private:
    PPEEditor& editor;
    ColumnViewport viewport;
    ColumnViewportContents contents {*this};
    juce::OwnedArray<PPETextButton> buttons;
    juce::OwnedArray<PPEModuleComponent> modules;
    juce::String title;
    bool horizontal;
    bool forwardMouseToParent;
    bool inLayout = false;
};
