// Colour schemes, fonts and the look and feel's drawing of stock controls.
#include "gui/PPEFonts.h"
#include "gui/PPELookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace {

// The look and feel's colour as one 0xAARRGGBB number, so it compares directly with the table
// cells and literals below.
juce::uint32 argb(const PPELookAndFeel& lf, int id) { return lf.findColour(id).getARGB(); }

TEST(ColourScheme, EverySchemeFillsBothIdentifierSetsFromItsRows)
{
    // Which table column each identifier takes; the two tables themselves are
    // checked against known rows below.
    struct Id
    {
        // The colour identifier that is looked up, from either JUCE's stock controls or the PPE
        // set.
        int id;
        // True takes the expected value from the theme table, false from the accent table.
        bool theme;
        // Column within that table's row. For example {Label::textColourId, true, 6} under theme 2
        // expects colourSchemeThemes[2][6], whatever the accent.
        int column;
    };
    using namespace juce;
    const Id ids[] = {
        {ResizableWindow::backgroundColourId, true, 0}, {PopupMenu::backgroundColourId, true, 0},
        {TextEditor::shadowColourId, true, 0}, {TextButton::buttonOnColourId, true, 0},
        {ComboBox::outlineColourId, true, 2}, {ToggleButton::tickDisabledColourId, true, 2},
        {ComboBox::arrowColourId, true, 3}, {TooltipWindow::outlineColourId, true, 3},
        {Label::textColourId, true, 6}, {AlertWindow::textColourId, true, 6},
        {PopupMenu::headerTextColourId, true, 7}, {ScrollBar::thumbColourId, true, 10},
        {AlertWindow::outlineColourId, false, 0}, {ProgressBar::foregroundColourId, false, 1},
        {PopupMenu::highlightedBackgroundColourId, false, 2}, {MidiKeyboardComponent::keyDownOverlayColourId, false, 2},
        {TextEditor::highlightedTextColourId, false, 3}, {KeyboardComponentBase::upDownButtonBackgroundColourId, false, 4},
        {KeyboardComponentBase::upDownButtonArrowColourId, false, 5}, {Slider::thumbColourId, false, 6},
        {CaretComponent::caretColourId, false, 7},
        {PPEColourId::accentColourId, false, 0}, {PPEColourId::accentTextColourId, false, 1},
        {PPEColourId::accentLightColourId, false, 2}, {PPEColourId::accentLightTextColourId, false, 3},
        {PPEColourId::barBackgroundColourId, false, 4}, {PPEColourId::barTextColourId, false, 5},
        {PPEColourId::valueColourId, false, 6}, {PPEColourId::valueLightColourId, false, 7},
        {PPEColourId::complementColourId, false, 8}, {PPEColourId::complementLightColourId, false, 9},
        {PPEColourId::backgroundColourId, true, 0}, {PPEColourId::backgroundAltColourId, true, 1},
        {PPEColourId::outlineColourId, true, 2}, {PPEColourId::outlineSubtleColourId, true, 3},
        {PPEColourId::theme5ColourId, true, 5}, {PPEColourId::textColourId, true, 6},
        {PPEColourId::headerTextColourId, true, 7}, {PPEColourId::theme8ColourId, true, 8},
        {PPEColourId::theme9ColourId, true, 9}, {PPEColourId::theme10ColourId, true, 10},
    };
    // Four themes with nine accents each, so every identifier is looked up in 36 schemes.
    for (uint32_t theme = 0; theme < 4; ++theme)
        for (uint32_t accent = 0; accent < 9; ++accent)
        {
            auto lf = makeLookAndFeel({theme, accent});
            EXPECT_EQ(lf->getColourScheme(), (PPEColourScheme {theme, accent}));
            for (const auto& id : ids)
            {
                // The theme table has one row per theme. The accent table keeps nine rows per
                // theme, one block after another: theme 2 with accent 5 is row 2 * 9 + 5 = 23. A
                // different number of accents must change this 9 too, or the later themes read the
                // wrong block.
                const auto expected = id.theme ? colourSchemeThemes[theme][id.column]
                                               : colourSchemeAccents[theme * 9 + accent][id.column];
                // std::hex stays on for the rest of the message, but theme and accent are below 10
                // and print the same either way.
                EXPECT_EQ(argb(*lf, id.id), expected) << std::hex << id.id << " theme " << theme << " accent " << accent;
            }
            // Grey is the same in every scheme, so it is compared with a literal and not with a
            // table cell.
            EXPECT_EQ(argb(*lf, PPEColourId::greyColourId), 0xFF888888u);
            EXPECT_EQ(lf->findColour(juce::AlertWindow::backgroundColourId).getAlpha(), 0);
            // Applying a scheme again changes nothing.
            lf->setColourScheme({theme, accent});
            // One accent column serves as a spot check; the identifiers were compared in full
            // before the second call.
            EXPECT_EQ(argb(*lf, PPEColourId::valueColourId), colourSchemeAccents[theme * 9 + accent][6]);
        }
}

// The test above takes its expected values from the tables themselves, so a mistyped cell would
// pass there. Literals catch it here.
TEST(ColourScheme, KnownRowsOfBothTables)
{
    struct Row
    {
        uint32_t theme, accent;
        // Columns 0, 4, 6 and 9 of the accent row, in the order of the identifiers checked in the
        // loop.
        juce::uint32 accentColour, bar, value, complementLight;
    };
    // These are accent table rows 3, 14, 18, 27 and 35, so every theme is met at least once and
    // the very last row is reached.
    const Row rows[] = {
        {0, 3, 0xFFFFCC00, 0xFF7A4400, 0xFFAB6000, 0xFF00B1FF},
        {1, 5, 0xFF016F77, 0xFF00393D, 0xFF45EBF6, 0xFFD33AA4},
        {2, 0, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF444444},
        {3, 0, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFAAAAAA},
        {3, 8, 0xFFFFFFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFFFFFF00},
    };
    for (const auto& r : rows)
    {
        auto lf = makeLookAndFeel({r.theme, r.accent});
        EXPECT_EQ(argb(*lf, PPEColourId::accentColourId), r.accentColour);
        EXPECT_EQ(argb(*lf, PPEColourId::barBackgroundColourId), r.bar);
        EXPECT_EQ(argb(*lf, PPEColourId::valueColourId), r.value);
        EXPECT_EQ(argb(*lf, PPEColourId::complementLightColourId), r.complementLight);
    }
    const juce::uint32 themeText[4] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
    const juce::uint32 themeBackground[4] = {0xFFFFFFFF, 0xFF3A3A3A, 0xFFFFFFFF, 0xFF000000};
    for (uint32_t t = 0; t < 4; ++t)
    {
        // Text and background are theme columns 6 and 0, so the accent has no say in them and any
        // valid one would do.
        auto lf = makeLookAndFeel({t, 4});
        EXPECT_EQ(argb(*lf, PPEColourId::textColourId), themeText[t]);
        EXPECT_EQ(argb(*lf, PPEColourId::backgroundColourId), themeBackground[t]);
    }
    // Pins the identifier's number itself, so a renumbering that moves it shows up here.
    EXPECT_EQ(int(PPEColourId::complementLightColourId), 0x0FEF2134);
}

TEST(ColourScheme, OutOfRangeThemeAndAccentFallBackToTheFirstRow)
{
    // Both numbers are too high, and each becomes 0; they are not clamped to the last theme 3 and
    // accent 8.
    auto lf = makeLookAndFeel({7, 200});
    EXPECT_EQ(lf->getColourScheme(), (PPEColourScheme {0, 0}));
    EXPECT_EQ(argb(*lf, PPEColourId::accentColourId), 0xFF666666u);
    // 9 is one past the last accent and -1 lies below the first: both give accent 0, while a valid
    // 6 passes through unchanged.
    EXPECT_EQ(ppeAccentForPatchColour(9), 0u);
    EXPECT_EQ(ppeAccentForPatchColour(-1), 0u);
    EXPECT_EQ(ppeAccentForPatchColour(6), 6u);
    // The free function falls back in the same way without a look and feel: accent 99 of theme 0
    // gives the first accent's colour, as above.
    EXPECT_EQ(ppeAccentColour(0, 99, ppeAccent).getARGB(), 0xFF666666u);
}

TEST(LookAndFeelFonts, TypefacesFollowTheStyleOfTheDefaultFont)
{
    auto lf = makeLookAndFeel({0, 0});
    // A font made from only a height and style flags names JUCE's default sans-serif face. The
    // look and feel has to turn that placeholder into a real typeface, whose style name tells
    // which one it chose.
    auto name = [&](int style) { return lf->getTypefaceForFont(juce::Font(12.0f, style))->getStyle(); };
    EXPECT_EQ(name(juce::Font::plain), "Regular");
    EXPECT_EQ(name(juce::Font::bold), "Bold");
    EXPECT_EQ(name(juce::Font::italic), "Italic");
    EXPECT_EQ(name(juce::Font::bold | juce::Font::italic), "Bold Italic");
    // Style flags cannot express "Oblique", so this font gives its style by name; it must land on
    // the same typeface as italic.
    juce::Font oblique(juce::Font::getDefaultSansSerifFontName(), "Oblique", 12.0f);
    EXPECT_EQ(lf->getTypefaceForFont(oblique)->getStyle(), "Italic");
    EXPECT_EQ(PPEFonts::latoRegular()->getName(), "Lato");
}

TEST(LookAndFeelFonts, ButtonAndMenuFontSizes)
{
    auto lf = makeLookAndFeel({0, 0});
    juce::TextButton button("Save");
    // The font is no fixed share of the button's height: 20 gives 0.6 of it, 30 gives half and 5
    // gives 0.96.
    EXPECT_FLOAT_EQ(lf->getTextButtonFont(button, 20).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(lf->getTextButtonFont(button, 30).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ(lf->getTextButtonFont(button, 5).getHeight(), 4.8f);
    EXPECT_TRUE(lf->getTextButtonFont(button, 20).isBold());
    // The text is measured in the very font the button uses at that height, so what remains of the
    // fitted width is the padding alone: 10 pixels at height 13 and 14 at height 14, the two sides
    // of a step.
    const int textWidth13 = PPEFonts::textWidth(lf->getTextButtonFont(button, 13), "Save");
    const int textWidth14 = PPEFonts::textWidth(lf->getTextButtonFont(button, 14), "Save");
    EXPECT_EQ(lf->getTextButtonWidthToFitText(button, 13), textWidth13 + 10);
    EXPECT_EQ(lf->getTextButtonWidthToFitText(button, 14), textWidth14 + 14);
    EXPECT_FLOAT_EQ(lf->getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ(lf->getPopupMenuFont().getExtraKerningFactor(), -0.03f);
    EXPECT_FLOAT_EQ(lf->getAlertWindowTitleFont().getHeight(), 16.0f);
    EXPECT_FALSE(lf->getAlertWindowMessageFont().isBold());
    juce::ComboBox box;
    box.setSize(100, 20);
    EXPECT_FLOAT_EQ(lf->getComboBoxFont(box).getHeight(), 12.0f);
    EXPECT_EQ(lf->getDefaultMenuBarHeight(), 24);
    EXPECT_EQ(lf->getPopupMenuBorderSize(), 2);
    EXPECT_EQ(lf->getAlertWindowButtonHeight(), 32);
}

} // namespace

namespace {

// Paints into a transparent ARGB image through a function.
template <typename F> juce::Image paintImage(int w, int h, F&& f)
{
    // The last argument clears the image. Without it the pixels may start with arbitrary contents,
    // and the checks for transparent corners and blank images would mean nothing.
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    f(g);
    return image;
}

// Looks at alpha only: one faintly painted pixel is enough to make an image not blank.
bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

// Forces the desktop's answer about translucent windows while it lives.
struct Translucency
{
    // The override is global, so it is tied to a scope: the destructor also runs when an ASSERT
    // leaves the test early, and later tests do not inherit it. It resets to no override, not to
    // an earlier one, so two of these must not be nested.
    explicit Translucency(bool canDraw) { ppeSetTranslucentWindowsOverride(canDraw); }
    ~Translucency() { ppeSetTranslucentWindowsOverride(std::nullopt); }
};

TEST(LookAndFeelDrawing, PopupMenuWindowsShowTheirRoundedCorners)
{
    Translucency translucency(true);
    auto lf = makeLookAndFeel({1, 2});
    juce::Component window;
    // A new component is not opaque by default; setting it first proves that
    // preparePopupMenuWindow clears the flag.
    window.setOpaque(true);
    lf->preparePopupMenuWindow(window);
    EXPECT_FALSE(window.isOpaque());
    const auto image = paintImage(40, 40, [&](juce::Graphics& g) { lf->drawPopupMenuBackground(g, 40, 40); });
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0); // the corner is cut
    EXPECT_EQ(image.getPixelAt(20, 20).getARGB(), 0xFF3A3A3Au);
}

// Without translucent windows, nothing of a menu or a dialog may be left
// unpainted (it shows black), and a frame sets them apart from the panels of
// the same colour under them.
TEST(LookAndFeelDrawing, WithoutTranslucencyMenusAndDialogsAreOpaqueAndFramed)
{
    Translucency translucency(false);
    for (uint32_t theme = 0; theme < 4; ++theme)
    {
        SCOPED_TRACE(theme);
        auto lf = makeLookAndFeel({theme, 3});
        const auto bg = lf->findColour(PPEColourId::backgroundColourId);
        juce::Component window;
        lf->preparePopupMenuWindow(window);
        EXPECT_TRUE(window.isOpaque());
        const auto menu = paintImage(60, 40, [&](juce::Graphics& g) { lf->drawPopupMenuBackground(g, 60, 40); });
        // ASSERT stops at the first transparent pixel, where EXPECT could report all 2400 of them.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(menu.getPixelAt(x, y).getAlpha(), 255) << x << "," << y;
        EXPECT_EQ(menu.getPixelAt(30, 20), bg);
        // The four corners, which a rounded shape would leave out, and a point on the top and left
        // edges.
        for (auto corner : {juce::Point<int>(0, 0), {59, 0}, {0, 39}, {59, 39}, {30, 0}, {0, 20}})
            EXPECT_GE(ppeContrastRatio(menu.getPixelAt(corner.x, corner.y), bg), ppeMinimumTextContrast)
                << corner.toString();

        juce::AlertWindow alert("Tempo", "", juce::MessageBoxIconType::NoIcon);
        alert.setLookAndFeel(lf.get());
        // Even with the window not flagged as opaque, the box must fill all of its 200 x 120
        // pixels.
        alert.setOpaque(false);
        alert.setSize(200, 120);
        // Left empty, so no message text covers the background sampled at the centre.
        juce::TextLayout layout;
        const auto dialog = paintImage(200, 120, [&](juce::Graphics& g) {
            lf->drawAlertBox(g, alert, {20, 20, 160, 40}, layout);
        });
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(dialog.getPixelAt(x, y).getAlpha(), 255) << x << "," << y;
        EXPECT_EQ(dialog.getPixelAt(100, 60), bg);
        // (1, 1) lies inside the outermost ring of pixels, so a frame one pixel wide would fail
        // here.
        for (auto edge : {juce::Point<int>(0, 0), {199, 60}, {100, 119}, {1, 1}})
            EXPECT_GE(ppeContrastRatio(dialog.getPixelAt(edge.x, edge.y), bg), ppeMinimumTextContrast)
                << edge.toString();
        alert.setLookAndFeel(nullptr);
    }
}

// A real popup menu opened inside a component, as JUCE lays it out and
// draws it: square, framed and with no pixel left transparent.
TEST(LookAndFeelDrawing, OpenedMenuWithoutTranslucencyCoversItsWholeWindow)
{
    Translucency translucency(false);
    auto lf = makeLookAndFeel({0, 6});
    juce::Component parent;
    parent.setLookAndFeel(lf.get());
    parent.setSize(300, 200);
    juce::PopupMenu menu;
    menu.setLookAndFeel(lf.get());
    menu.addItem(1, "Reset");
    menu.addItem(2, "Copy module");
    // With a parent component the menu's window becomes a child of it and not a desktop window. It
    // is created during this call, so it can be looked for before any message is dispatched.
    menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(&parent).withTargetScreenArea({20, 20, 1, 1}));
    juce::Component* window = nullptr;
    // The parent had no children of its own, so the one found is the menu's window.
    for (auto* child : parent.getChildren())
        window = child;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOpaque());
    const auto image = window->createComponentSnapshot(window->getLocalBounds(), false);
    const auto bg = lf->findColour(juce::PopupMenu::backgroundColourId);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 255);
    EXPECT_GE(ppeContrastRatio(image.getPixelAt(0, 0), bg), ppeMinimumTextContrast);
    EXPECT_GE(ppeContrastRatio(image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1), bg),
              ppeMinimumTextContrast);
    // The dismissed menu is cleaned up through the message loop, which therefore runs briefly
    // while the parent and the look and feel still exist.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    parent.setLookAndFeel(nullptr);
}

TEST(LookAndFeelDrawing, MenuItemColumnsAndSeparators)
{
    auto lf = makeLookAndFeel({0, 1});
    // A separator 10 pixels wide or less has lines of width 0.
    const auto narrow = paintImage(10, 8, [&](juce::Graphics& g) {
        // The flags after the area are separator, active, highlighted, ticked and has sub-menu.
        lf->drawPopupMenuItem(g, {0, 0, 10, 8}, true, true, false, false, false, "", "", nullptr, nullptr);
    });
    EXPECT_TRUE(isBlank(narrow));
    const auto wide = paintImage(40, 8, [&](juce::Graphics& g) {
        lf->drawPopupMenuItem(g, {0, 0, 40, 8}, true, true, false, false, false, "", "", nullptr, nullptr);
    });
    // The separator is a pair of lines in the middle of the 8 pixels: black at alpha 0x33 over
    // white at alpha 0x66. The clear pixel at x 4 shows that they start in from the edge.
    EXPECT_EQ(wide.getPixelAt(20, 3).getARGB(), 0x33000000u);
    EXPECT_EQ(wide.getPixelAt(20, 4).getARGB(), 0x66FFFFFFu);
    EXPECT_EQ(wide.getPixelAt(4, 3).getAlpha(), 0);

    // An inactive, highlighted item still gets its highlight box.
    const auto item = paintImage(120, 24, [&](juce::Graphics& g) {
        lf->drawPopupMenuItem(g, {0, 0, 120, 24}, false, false, true, false, false, "Item", "", nullptr, nullptr);
    });
    // x 100 is well to the right of the short text, so this pixel is the bare box. Row 1 of the
    // accent table is theme 0 with accent 1.
    EXPECT_EQ(item.getPixelAt(100, 12).getARGB(), colourSchemeAccents[1][ppeAccentLight]);

    int w = 0, h = 0, baseW = 0, baseH = 0;
    lf->getIdealPopupMenuItemSize("Item", false, 16, w, h);
    // The base class version, called on the same object with the same arguments, leaves only what
    // the override adds: 1 pixel of width and 4 of height for an item, and 1 of height for a
    // separator.
    lf->juce::LookAndFeel_V4::getIdealPopupMenuItemSize("Item", false, 16, baseW, baseH);
    EXPECT_EQ(w, baseW + 1);
    EXPECT_EQ(h, baseH + 4);
    lf->getIdealPopupMenuItemSize("", true, 16, w, h);
    lf->juce::LookAndFeel_V4::getIdealPopupMenuItemSize("", true, 16, baseW, baseH);
    EXPECT_EQ(h, baseH + 1);
}

TEST(LookAndFeelDrawing, TextEditorFramedOnlyWhileEditable)
{
    auto lf = makeLookAndFeel({0, 0});
    juce::TextEditor editor;
    editor.setSize(80, 20);
    editor.setReadOnly(true);
    EXPECT_TRUE(isBlank(paintImage(80, 20, [&](juce::Graphics& g) { lf->drawTextEditorOutline(g, 80, 20, editor); })));
    editor.setReadOnly(false);
    // An editable field is framed even without the keyboard focus, so it
    // never reads as a label (the focused frame: editor_dialogs_test).
    EXPECT_FALSE(isBlank(paintImage(80, 20, [&](juce::Graphics& g) { lf->drawTextEditorOutline(g, 80, 20, editor); })));
    // The editor is still not read-only, so this shows that disabling alone takes the frame away.
    editor.setEnabled(false);
    EXPECT_TRUE(isBlank(paintImage(80, 20, [&](juce::Graphics& g) { lf->drawTextEditorOutline(g, 80, 20, editor); })));
}

TEST(LookAndFeelDrawing, DisabledComboBoxKeepsItsColoursButFadesItsArrow)
{
    auto lf = makeLookAndFeel({3, 0}); // black background, white arrow
    juce::ComboBox box;
    box.setSize(100, 24);
    // Makes the box look its colours up in this look and feel; otherwise it would ask JUCE's
    // default one.
    box.setLookAndFeel(lf.get());
    auto arrowAlpha = [&] {
        // The ComboBox's own colours are the look and feel's.
        const auto image = paintImage(100, 24, [&](juce::Graphics& g) {
            // The button rectangle is passed as zeros, so the arrow's place cannot come from it.
            lf->drawComboBox(g, 100, 24, false, 0, 0, 0, 0, box);
        });
        // White over black: the red channel is the arrow's alpha.
        return int(image.getPixelAt(87, 11).getRed());
    };
    // 0xE6 is 230 of 255, about 90 % alpha, and the disabled 0x33 is 51, or 20 %. The tolerance of
    // 3 allows for rounding in the blend.
    EXPECT_NEAR(arrowAlpha(), 0xE6, 3);
    box.setEnabled(false);
    EXPECT_NEAR(arrowAlpha(), 0x33, 3);
    box.setLookAndFeel(nullptr);
}

TEST(LookAndFeelDrawing, DisabledButtonsDrawAtHalfAlpha)
{
    auto lf = makeLookAndFeel({0, 0});
    juce::TextButton button("B");
    button.setSize(40, 20);
    // Draws the button in its current enabled state and reads the middle pixel, away from the
    // edges and their smoothing.
    auto centre = [&](bool down) {
        return paintImage(40, 20, [&](juce::Graphics& g) {
                   lf->drawButtonBackground(g, button, juce::Colour(0xFF336699), false, down);
               })
            .getPixelAt(20, 10);
    };
    EXPECT_EQ(centre(false).getAlpha(), 255);
    const auto downColour = centre(true);
    button.setEnabled(false);
    // The colour passed in is opaque, so half of 255, rounded up to 128, comes from the disabled
    // state alone.
    EXPECT_EQ(centre(false).getAlpha(), 128);
    EXPECT_NE(downColour, centre(false));
}

} // namespace
