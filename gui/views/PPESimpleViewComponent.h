// The simple view of the current patch: four patch controls across the top
// and the fourteen macros of the matrix in four captioned rows, with Morph.
// The patch holds the macros twice (main and alternate matrix); the view
// shows one page at a time, switched by its "ALT MTX" toggle, and draws the
// alternate page, Morph and the toggle with a look and feel of its own whose
// accent differs from the patch's, so the two pages never look alike.
#pragma once

#include "gui/PPELookAndFeel.h"
#include "gui/controls/PPEParamComponent.h"
#include "gui/controls/PPESmallDisplays.h"
#include "gui/controls/PPEToolbarButton.h"
#include "gui/views/PPEViewInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class PPESimpleViewComponent : public juce::Component, public PPEEditorView
{
public:
    explicit PPESimpleViewComponent(PPEEditor& editor);
    ~PPESimpleViewComponent() override;

    // PPEEditorView: every widget of both pages takes part, shown or not.
    void updateFeedback(const synth_voice_feedback_t* snapshot) override;
    void flushFeedback() override;
    void refreshFromPatch(const char* changeMask) override;
    void selectModule(PPEModuleWord) override {}

    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Takes the editor's scheme and shows the page the editor has stored:
    // the view's own look and feel gets the alternate accent on the
    // alternate page, the toggle and the two pages follow.
    void applyColourScheme(PPEColourScheme scheme);
    // The toggle's action: flips the stored page and shows it.
    void toggleAlternate();
    bool isShowingAlternate() const { return showingAlternate; }

    // The accent the alternate page is drawn in, by the patch's accent.
    static constexpr uint8_t alternateMatrixAccents[9] = {6, 4, 7, 6, 1, 8, 3, 2, 5};
    static constexpr int cellCount = 14;
    // Grid column and row of each cell; Morph takes column 0 of the last row.
    static constexpr std::array<std::pair<int, int>, cellCount> cellPositions {{
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}};
    static constexpr const char* rowCaptions[4] = {"EXCITE", "VIBRATE", "DIFFUSE", "GLOBAL"};

    // A label with the parameter's full name, or null when the coordinates
    // name no parameter of the catalogue.
    static std::unique_ptr<PPELabelComponent> createParamLabel(PPEEditor& editor, metapatch_param_coords_t coords);
    // The widget the value type calls for, knobs in the matrix style; null
    // when the coordinates name no parameter.
    static std::unique_ptr<PPEParamComponent> createParamWidget(PPEEditor& editor, metapatch_param_coords_t coords);

    // The numbers resized() works out and paint() uses.
    struct Layout
    {
        int contentWidth = 0, contentHeight = 0, x0 = 0, y0 = 0;
        int headerColumnWidth = 0, headerWidgetHeight = 0, headerLabelHeight = 0, headerBlockHeight = 0;
        int leftColumnWidth = 0, gridWidth = 0, gridHeight = 0, cellWidth = 0, rowHeight = 0;
        int cellLabelHeight = 0, cellWidgetHeight = 0, margin = 0, gap = 0, gridX = 0, gridTop = 0;
    };
    static Layout computeLayout(int width, int height);
    const Layout& getLayout() const { return layout; }

    // Where paint() puts the caption and the icon of a row.
    struct CaptionBoxes
    {
        juce::Rectangle<int> caption, icon;
    };
    std::array<CaptionBoxes, 4> captionBoxes() const;
    float captionFontHeight() const { return 0.35f * float(layout.rowHeight); }

    // Parts, for the editor and the tests (null where the catalogue had no parameter).
    PPEToolbarButton& getAlternateButton() { return alternateButton; }
    PPEParamComponent* getHeaderWidget(int i) { return headerWidgets[size_t(i)].get(); }
    PPELabelComponent* getHeaderLabel(int i) { return headerLabels[size_t(i)].get(); }
    PPEParamComponent* getMainWidget(int i) { return mainWidgets[size_t(i)].get(); }
    PPEParamComponent* getAlternateWidget(int i) { return alternateWidgets[size_t(i)].get(); }
    PPELabelComponent* getCellLabel(int i) { return cellLabels[size_t(i)].get(); }
    PPEParamComponent* getMorphWidget() { return morphWidget.get(); }
    PPELabelComponent* getMorphLabel() { return morphLabel.get(); }
    PPELookAndFeel& getMatrixLookAndFeel() { return *lookAndFeel; }
    const juce::Drawable* getIcon(int i) const { return icons[size_t(i)].get(); }
    juce::Colour getIconColour() const { return iconColour; }

private:
    template <typename F> void forEachWidget(F&& f);
    void refreshIconColour();

    std::unique_ptr<PPELookAndFeel> lookAndFeel;
    std::array<std::unique_ptr<juce::Drawable>, 4> icons;
    juce::Colour iconColour {juce::Colours::black};
    PPEEditor& editor;
    PPEToolbarButton alternateButton;
    std::array<std::unique_ptr<PPEParamComponent>, 4> headerWidgets;
    std::array<std::unique_ptr<PPELabelComponent>, 4> headerLabels;
    std::array<std::unique_ptr<PPELabelComponent>, cellCount> cellLabels;
    std::array<std::unique_ptr<PPEParamComponent>, cellCount> mainWidgets;
    std::array<std::unique_ptr<PPEParamComponent>, cellCount> alternateWidgets;
    std::unique_ptr<PPEParamComponent> morphWidget;
    std::unique_ptr<PPELabelComponent> morphLabel;
    PPEColourScheme colourScheme;
    Layout layout;
    bool showingAlternate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PPESimpleViewComponent)
};
