// Every text the interface draws stands out from what lies under it by a
// contrast ratio of at least 3:1, in every theme and accent: each pair of
// text colour and fill that the drawing code uses, from the scheme tables,
// and the meters and scope drawn for real where one caption sits on two fills.
#include "gui/PPELookAndFeel.h"
#include "gui/controls/PPESmallDisplays.h"
#include "gui/controls/PPEToolbarButton.h"
#include "gui/views/PPEScopeComponent.h"
#include "gui/views/PPESimpleViewComponent.h"
#include "recording_editor.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace {

using widget_test::bestContrast;

using Id = int;

struct Pair
{
    const char* where;
    Id text, fill;
    float textAlpha = 1.0f; // drawn with its alpha multiplied, over the fill
};

juce::Colour over(juce::Colour text, float alpha, juce::Colour fill)
{
    return fill.overlaidWith(text.withMultipliedAlpha(alpha));
}

// Faded texts of empty slots and invalid values are inactive controls and
// are left out, as accessibility guidelines leave them out.
const Pair pairs[] = {
    {"text on the background (labels, selectors, knobs, bank rows, menus, dialogs)", PPEColourId::textColourId,
     PPEColourId::backgroundColourId},
    {"text on the alternate background", PPEColourId::textColourId, PPEColourId::backgroundAltColourId},
    {"menu section headers", juce::PopupMenu::headerTextColourId, juce::PopupMenu::backgroundColourId, 0.8f},
    {"menu items", juce::PopupMenu::textColourId, juce::PopupMenu::backgroundColourId},
    {"highlighted menu items", juce::PopupMenu::highlightedTextColourId,
     juce::PopupMenu::highlightedBackgroundColourId},
    {"inactive menu items", juce::PopupMenu::textColourId, juce::PopupMenu::backgroundColourId, 0.5f},
    {"toolbar, status bar and menu bar", PPEColourId::barTextColourId, PPEColourId::barBackgroundColourId},
    {"toggled toolbar buttons", PPEColourId::barBackgroundColourId, PPEColourId::barTextColourId},
    {"column titles, hovered buttons, selected title bars, pressed controls, selected module tabs, meter and "
     "load captions over the unlit part, scope titles",
     PPEColourId::accentTextColourId, PPEColourId::accentColourId},
    {"column buttons, module tabs, title bars, bank rows, signal boxes, the open menu-bar item, captions over the lit "
     "bar",
     PPEColourId::accentLightTextColourId, PPEColourId::accentLightColourId},
    {"tooltips", juce::TooltipWindow::textColourId, juce::TooltipWindow::backgroundColourId},
    {"text fields", juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId},
    {"selected text in fields", juce::TextEditor::highlightedTextColourId, juce::TextEditor::highlightColourId},
    {"combo boxes", juce::ComboBox::textColourId, juce::ComboBox::backgroundColourId},
    {"list boxes", juce::ListBox::textColourId, juce::ListBox::backgroundColourId},
    {"alert windows", juce::AlertWindow::textColourId, PPEColourId::backgroundColourId},
    {"text buttons", juce::TextButton::textColourOffId, juce::TextButton::buttonColourId},
    {"file chooser title", juce::FileChooserDialogBox::titleTextColourId, juce::ResizableWindow::backgroundColourId},
    {"file names", juce::DirectoryContentsDisplayComponent::textColourId, juce::ListBox::backgroundColourId},
    {"selected file names", juce::DirectoryContentsDisplayComponent::highlightedTextColourId,
     juce::DirectoryContentsDisplayComponent::highlightColourId},
    {"file chooser path box", juce::FileBrowserComponent::currentPathBoxTextColourId,
     juce::FileBrowserComponent::currentPathBoxBackgroundColourId},
    {"file chooser path box arrow", juce::FileBrowserComponent::currentPathBoxArrowColourId,
     juce::FileBrowserComponent::currentPathBoxBackgroundColourId},
    {"file chooser file-name box", juce::FileBrowserComponent::filenameBoxTextColourId,
     juce::FileBrowserComponent::filenameBoxBackgroundColourId},
    {"labels being edited", juce::Label::textWhenEditingColourId, juce::Label::backgroundWhenEditingColourId},
    {"file search paths", juce::ListBox::textColourId, juce::FileSearchPathListComponent::backgroundColourId},
    {"property panels", juce::PropertyComponent::labelTextColourId, juce::PropertyComponent::backgroundColourId},
};

template <typename F>
void forEveryScheme(F&& f)
{
    for (uint32_t theme = 0; theme < uint32_t(ppeThemeCount); ++theme)
        for (uint32_t accent = 0; accent < uint32_t(ppeAccentCount); ++accent)
            f(PPEColourScheme {theme, accent});
}

TEST(TextContrast, ContrastRatioFollowsRelativeLuminance)
{
    EXPECT_NEAR(ppeContrastRatio(juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
    EXPECT_NEAR(ppeContrastRatio(juce::Colours::white, juce::Colours::white), 1.0, 1e-9);
    // Mid grey: luminance 0.2158605 against white.
    EXPECT_NEAR(ppeContrastRatio(juce::Colour(0xFF808080), juce::Colours::white), 3.949, 1e-3);
    EXPECT_EQ(ppeReadableTextOn(juce::Colours::black, juce::Colours::black, juce::Colours::white),
              juce::Colours::white);
    EXPECT_EQ(ppeReadableTextOn(juce::Colours::white, juce::Colours::black, juce::Colours::white),
              juce::Colours::black);
}

TEST(TextContrast, EveryTextAndFillPairOfEverySchemeReads)
{
    forEveryScheme([](PPEColourScheme scheme) {
        auto lf = makeLookAndFeel(scheme);
        for (const auto& p : pairs)
        {
            const auto fill = lf->findColour(p.fill);
            const auto text = over(lf->findColour(p.text), p.textAlpha, fill);
            EXPECT_GE(ppeContrastRatio(text, fill), ppeMinimumTextContrast)
                << p.where << ", theme " << scheme.theme << " accent " << scheme.accent << ": "
                << text.toDisplayString(false) << " on " << fill.toDisplayString(false);
        }
    });
}

juce::Image paintComponent(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), false, 1.0f);
}

// A meter's caption and the load display's percentage sit over the unlit
// accent and over the lit bar: unlit and full, some of their pixels stand
// out from the fill under them.
TEST(TextContrast, MeterAndLoadCaptionsReadOverTheBarAndBesideIt)
{
    RecordingEditor editor;
    forEveryScheme([&](PPEColourScheme scheme) {
        auto lf = makeLookAndFeel(scheme);
        PPEValueMeterComponent meter(editor);
        PPECPULoadComponent load(editor);
        meter.text = "PB";
        meter.setLookAndFeel(lf.get());
        load.setLookAndFeel(lf.get());
        meter.setSize(24, 20);
        load.setSize(40, 20);
        for (bool lit : {false, true})
        {
            meter.level = lit ? 1.0f : 0.0f;
            load.setLoad(lit ? 100 : 0);
            const auto fill = lf->findColour(lit ? PPEColourId::accentLightColourId : PPEColourId::accentColourId);
            EXPECT_GE(bestContrast(paintComponent(meter), {1, 2, 22, 16}, fill), ppeMinimumTextContrast)
                << "meter, theme " << scheme.theme << " accent " << scheme.accent << " lit " << lit;
            EXPECT_GE(bestContrast(paintComponent(load), {4, 2, 32, 16}, fill), ppeMinimumTextContrast)
                << "load, theme " << scheme.theme << " accent " << scheme.accent << " lit " << lit;
        }
        meter.setLookAndFeel(nullptr);
        load.setLookAndFeel(nullptr);
    });
}

// The matrix view's row captions (and icons) are the value colour, faded
// where the fade still reads.
TEST(TextContrast, MatrixRowCaptionsRead)
{
    RecordingEditor editor;
    forEveryScheme([&](PPEColourScheme scheme) {
        PPESimpleViewComponent view(editor);
        view.applyColourScheme(scheme);
        const auto bg = view.findColour(PPEColourId::backgroundColourId);
        EXPECT_GE(ppeContrastRatio(bg.overlaidWith(view.getIconColour()), bg), ppeMinimumTextContrast)
            << "theme " << scheme.theme << " accent " << scheme.accent;
    });
}

// A dimmed toolbar button (the tempo while the host leads) still shows a
// value: every state of its text reads on its box.
TEST(TextContrast, DimmedToolbarTextReads)
{
    RecordingEditor editor;
    forEveryScheme([&](PPEColourScheme scheme) {
        auto lf = makeLookAndFeel(scheme);
        PPEToolbarButton button(editor);
        button.setLookAndFeel(lf.get());
        button.isDimmed = true;
        for (bool background : {false, true})
            for (bool toggled : {false, true})
            {
                button.backgroundStyle = background;
                button.isToggled = toggled;
                EXPECT_GE(ppeContrastRatio(button.contentColour(), button.boxColour()), ppeMinimumTextContrast)
                    << "theme " << scheme.theme << " accent " << scheme.accent << " background " << background
                    << " toggled " << toggled;
            }
        button.setLookAndFeel(nullptr);
    });
}

// The scope's title is drawn over the trace, in the accent's text colour.
TEST(TextContrast, ScopeTitleReadsAndNoTraceCrossesIt)
{
    RecordingEditor editor;
    forEveryScheme([&](PPEColourScheme scheme) {
        auto lf = makeLookAndFeel(scheme);
        PPEScopeComponent scope(editor);
        scope.setLookAndFeel(lf.get());
        scope.setSize(200, 40);
        scope.handleMenuResult(0x100 + 12); // MOD1
        // A trace along the top, right through the title's rows.
        float values[47] = {};
        for (int i = 0; i < 200; ++i)
        {
            values[12] = i % 2 == 0 ? 0.95f : 0.6f;
            scope.pushFeedback(values);
        }
        const auto image = paintComponent(scope);
        const auto accent = lf->findColour(PPEColourId::accentColourId);
        const auto textColour = lf->findColour(PPEColourId::accentTextColourId);
        EXPECT_GE(ppeContrastRatio(textColour, accent), ppeMinimumTextContrast);
        // Where the title's patch lies, the picture is the same as with no
        // trace at all.
        const int titleWidth = int(std::ceil(juce::Font(11.0f, juce::Font::bold).withExtraKerningFactor(-0.02f)
                                                 .getStringWidthFloat(scope.title)));
        ASSERT_GT(titleWidth, 10);
        scope.clear();
        const auto titleOnly = paintComponent(scope);
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 2 + titleWidth + 4; ++x)
                ASSERT_EQ(image.getPixelAt(x, y), titleOnly.getPixelAt(x, y)) << x << "," << y;
        // And the trace does run through those rows right of the title.
        bool traced = false;
        for (int x = titleWidth + 10; x < 200; ++x)
            for (int y = 2; y < 18; ++y)
                traced = traced || image.getPixelAt(x, y) != titleOnly.getPixelAt(x, y);
        EXPECT_TRUE(traced);
        EXPECT_GE(bestContrast(image, {2, 2, titleWidth, 16}, accent), ppeMinimumTextContrast);
        scope.setLookAndFeel(nullptr);
    });
}

} // namespace
