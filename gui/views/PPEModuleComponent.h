// One module slot of the patch in the advanced editor view: a 20-pixel title
// bar over the widgets of the slot's current module kind, built from the
// catalogue (a grid for most kinds, a fixed layout for mappings). It rebuilds
// when the slot's kind changes, passes feedback to its widgets, shows its
// selection, dims itself when the slot is empty and takes another panel of
// its section dropped on it to reorder the section.
#pragma once

#include "gui/controls/PPEParamComponent.h"
#include "gui/controls/PPESmallDisplays.h"
#include "gui/views/PPEViewInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// "OSC1".."OSC3", "FX1".."FX5", "Main (Pre-FX)", "Aux (Pre-FX)", "Reverb"; empty for 11 and beyond.
juce::String ppeMonitorPointName(int point);

class PPEModuleComponent : public juce::Component, public juce::DragAndDropTarget
{
public:
    PPEModuleComponent(PPEEditor& editor, metapatch_module_coords_t coords);
    ~PPEModuleComponent() override;

    // Brings the panel up to date for the change mask character of its area;
    // true when the widgets were rebuilt (the column then lays out again).
    virtual bool refreshFromPatch(uint8_t maskChar, PPETextButton* columnButton);
    virtual void setSelected(bool selected);
    virtual void flushFeedback();
    virtual void updateFeedback(const synth_voice_feedback_t* snapshot);

    bool isInterestedInDragSource(const SourceDetails&) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragMove(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails&) override;

    // The title texts, flags and monitor point from the slot's kind.
    virtual void refreshTitle();
    // The column button's dimming and hover texts.
    virtual void updateColumnButton(PPETextButton* button);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    // The module menu as built now: what it offers and remembers for its result.
    struct ModuleMenu
    {
        juce::PopupMenu menu;
        bool mappingEntries = false;
        uint8_t source = 0;
    };
    ModuleMenu buildModuleMenu(bool titleEnabled);
    void handleModuleMenuResult(int id, bool mappingEntries, uint8_t source);
    void showModulePopupMenu(const juce::MouseEvent& e, bool titleEnabled);

    void setContainer(PPEModuleComponentContainer* c) { container = c; }
    PPEModuleComponentContainer* getContainer() const { return container; }
    metapatch_module_coords_t getCoords() const { return coords; }
    bool isSelected() const { return selected; }
    bool isDimmed() const { return dimmed; }
    bool isDraggable() const { return draggable; }
    bool isDragging() const { return dragging; }
    void setDragging(bool d) { dragging = d; }
    bool isDropHighlighted() const { return dropHighlight; }
    bool isDropBefore() const { return dropBefore; }
    int getParamCount() const { return paramCount; }
    PPEParamComponent* widgetFor(int param) const { return param >= 0 && param < 32 ? widgetByParam[size_t(param)] : nullptr; }
    int getNumWidgets() const { return widgets.size(); }
    int getNumLabels() const { return labels.size(); }
    PPELabelComponent* getLabel(int i) const { return labels[i]; }
    PPEEditor& getEditor() { return editor; }

    class TitlebarActivityIndicator : public juce::Component
    {
    public:
        explicit TitlebarActivityIndicator(PPEEditor& e) : editor(e) { setInterceptsMouseClicks(false, false); }
        void paint(juce::Graphics&) override;
        void setSelected(bool s);

        PPEEditor& editor;
        float level = 0.0f;
        bool selected = false;
    };

    class Titlebar : public juce::Component
    {
    public:
        explicit Titlebar(PPEModuleComponent& owner);

        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;
        void resized() override;

        class IconPushButton : public juce::Component
        {
        public:
            explicit IconPushButton(PPEEditor& e) : editor(e) { setOpaque(true); }

            void mouseEnter(const juce::MouseEvent&) override;
            void mouseExit(const juce::MouseEvent&) override;
            void mouseDown(const juce::MouseEvent&) override;
            void mouseDrag(const juce::MouseEvent&) override;
            void mouseUp(const juce::MouseEvent&) override;
            void lookAndFeelChanged() override { repaint(); }
            void paint(juce::Graphics&) override;
            void setSelected(bool s);

            std::function<void()> onPress, onRelease;
            PPEEditor& editor;
            juce::String statusTitle, statusText;
            const char* glyph = nullptr;
            bool pressed = false, hovered = false, selected = false;
        };

        PPEModuleComponent& owner;
        TitlebarActivityIndicator activityIndicator;
        IconPushButton monitorButton;
        juce::String titleName, titlePrefix, statusTitle, statusText;
        int monitorPoint = ppeMonitorNone;
    };

    Titlebar& getTitlebar() { return titlebar; }

protected:
    PPEParamComponent* createParamWidget(const metapatch_param_t& param, int paramIndex);
    PPELabelComponent* createParamLabel(const metapatch_param_t& param);
    void addParamWidget(PPEParamComponent* widget, uint8_t paramIndex);
    void addLabel(PPELabelComponent* label);
    void clearWidgets();

private:
    const metapatch_module_t* currentKind() const;
    void rebuild(const metapatch_module_t& kind);
    void buildMappingLayout(const metapatch_module_t& kind);
    void readValues(const metapatch_module_t& kind);
    void updateDropPosition(juce::Point<int> position);

    PPEEditor& editor;
    Titlebar titlebar;
    juce::OwnedArray<PPEParamComponent> widgets;
    juce::OwnedArray<PPELabelComponent> labels;
    // Where each widget and label of a grid panel sits, so that a change of
    // the panel's width spreads them again.
    struct GridCell
    {
        juce::Component* component;
        int column, row;
        bool isLabel;
    };
    std::vector<GridCell> grid;
    void layoutGrid();
    std::array<PPEParamComponent*, 32> widgetByParam {};
    PPEModuleComponentContainer* container = nullptr;
    const metapatch_module_coords_t coords;
    bool selected = false, dropHighlight = false, dropBefore = false, draggable = false, dimmed = false;
    bool dragging = false, typed = false, empty = false, needsRebuild = true;
    int paramCount = 0;
    uint8_t cachedKind = 255;
};
