/*
 * Paints JUCE's stock widgets, menus, alerts and tooltips in the colours of one scheme.
 * setColourScheme copies table entries into colour identifiers and the drawing methods look them
 * up again, so a scheme has to be set before anything is drawn; makeLookAndFeel sees to that.
 * Fonts take a similar detour: the methods ask for the default sans-serif font, and
 * getTypefaceForFont answers with an embedded face. Alerts and popup menus share one switch that
 * tells whether a window can blend with the desktop, and their opaque branches cover the whole
 * window.
 */
#include "gui/PPELookAndFeel.h"

#include "gui/PPEFonts.h"
#include "gui/controls/PPEIconFont.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <cmath>

namespace {

// The alpha of a colour multiplied by a factor, rounded, at most 255.
juce::Colour withAlphaTimes(juce::Colour c, float factor)
{
    // Without the cap a factor above 1 would wrap in the cast to a byte: 255 * 1.2 = 306 would
    // become 50. The lower end is not held, so the factor must not be negative. Half of 255 is
    // 127.5 and rounds to 128.
    const int a = std::min(255, int(std::lround(c.getAlpha() * factor)));
    return c.withAlpha(juce::uint8(a));
}

juce::Rectangle<float> box(float x, float y, float w, float h)
{
    // Callers subtract margins without looking at the component's size first. A button 1 pixel
    // wide less a margin of 2 would give -1; here it gives an empty rectangle. The position is
    // left as it is.
    return {x, y, std::max(w, 0.0f), std::max(h, 0.0f)};
}

// Strokes a rectangle's outline centred on its edges, as a path would be.
void strokeRect(juce::Graphics& g, juce::Rectangle<float> r, float thickness)
{
    juce::Path p;
    p.addRectangle(r);
    // Half the thickness falls on each side of the edge, so callers inset the rectangle by at
    // least that much. The mitred joints keep the corners square.
    g.strokePath(p, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered));
}

const char* const checkGlyph = "\xef\x80\x8c"; // U+F00C

// Empty means that the desktop is asked. One value serves every look and feel in the process and
// has no lock, so set it on the thread that paints.
std::optional<bool> translucencyOverride;

// The frame of a window drawn opaque: a colour that stands out from the
// background in every theme (dark grey on light, light grey on dark).
juce::Colour opaqueFrameColour(const juce::LookAndFeel& lf)
{
    return lf.findColour(PPEColourId::headerTextColourId);
}

} // namespace

bool ppeCanDrawTranslucentWindows()
{
    // The test is for a value being present, not for its being true, so an override of false is
    // honoured too.
    return translucencyOverride.has_value() ? *translucencyOverride : juce::Desktop::canUseSemiTransparentWindows();
}

// Passing an empty optional goes back to the desktop's own answer. A menu window that is already
// open keeps the opacity preparePopupMenuWindow gave it, while its painting follows the new
// answer, so change this while no menu is open.
void ppeSetTranslucentWindowsOverride(std::optional<bool> canDraw)
{
    translucencyOverride = canDraw;
}

void PPELookAndFeelBase::setColourScheme(PPEColourScheme s)
{
    // Checked before either table is indexed, as both row pointers below depend on it. The stored
    // scheme is the checked one, so it can differ from the one passed in.
    scheme = ppeCheckedScheme(s.theme, s.accent);
    const juce::uint32* T = colourSchemeThemes[scheme.theme];
    const juce::uint32* A = colourSchemeAccents[scheme.theme * ppeAccentCount + scheme.accent];
    // Gives one table value to a group of identifiers. It only stores them: components already on
    // screen need a look-and-feel change before they show the new colours. A later call for the
    // same identifier replaces the earlier one.
    auto set = [this](std::initializer_list<int> ids, juce::uint32 argb) {
        for (int id : ids)
            setColour(id, juce::Colour(argb));
    };
    using namespace juce;
    set({ResizableWindow::backgroundColourId, ComboBox::backgroundColourId, PopupMenu::backgroundColourId,
         Slider::textBoxBackgroundColourId, TooltipWindow::backgroundColourId, BubbleComponent::backgroundColourId,
         ListBox::backgroundColourId, TextEditor::backgroundColourId, TextEditor::shadowColourId,
         TextButton::buttonColourId, TextButton::buttonOnColourId},
        T[0]);
    // drawAlertBox does not read this identifier but the scheme's own background colour, so the
    // zero alpha here does not make the painted box clear.
    setColour(AlertWindow::backgroundColourId, Colour(T[0]).withAlpha(uint8(0)));
    set({ComboBox::outlineColourId, ComboBox::focusedOutlineColourId, BubbleComponent::outlineColourId,
         ListBox::outlineColourId, ToggleButton::tickDisabledColourId, TextEditor::outlineColourId},
        T[2]);
    set({ComboBox::arrowColourId, Slider::rotarySliderOutlineColourId, Slider::textBoxOutlineColourId,
         TooltipWindow::outlineColourId},
        T[3]);
    set({Label::textColourId, ComboBox::textColourId, PopupMenu::textColourId, Slider::textBoxTextColourId,
         TooltipWindow::textColourId, ListBox::textColourId, ToggleButton::tickColourId, TextEditor::textColourId,
         TextButton::textColourOffId, TextButton::textColourOnId, AlertWindow::textColourId},
        T[6]);
    set({PopupMenu::headerTextColourId}, T[7]);
    set({ScrollBar::thumbColourId}, T[10]);
    set({AlertWindow::outlineColourId, ProgressBar::backgroundColourId}, A[ppeAccent]);
    set({ProgressBar::foregroundColourId}, A[ppeAccentText]);
    set({PopupMenu::highlightedBackgroundColourId, TextEditor::highlightColourId,
         MidiKeyboardComponent::mouseOverKeyOverlayColourId, MidiKeyboardComponent::keyDownOverlayColourId},
        A[ppeAccentLight]);
    set({PopupMenu::highlightedTextColourId, TextEditor::highlightedTextColourId}, A[ppeAccentLightText]);
    set({KeyboardComponentBase::upDownButtonBackgroundColourId}, A[ppeBarBackground]);
    set({KeyboardComponentBase::upDownButtonArrowColourId}, A[ppeBarText]);
    set({Slider::thumbColourId}, A[ppeValue]);
    set({Slider::rotarySliderFillColourId, CaretComponent::caretColourId}, A[ppeValueLight]);
    // The frame of the field that takes the keys: the value colour, which
    // stands out from the background in every scheme (the light one does not).
    set({TextEditor::focusedOutlineColourId}, A[ppeValue]);

    // Stock components that the base colours from its own dark scheme (light
    // text) unless told otherwise: JUCE's file chooser (title, path box,
    // list, file-name box), property panels, group boxes and the like. Each
    // text gets the scheme's text colour on the scheme's background, and
    // highlighted rows the menu's highlight.
    set({Label::textWhenEditingColourId, ToggleButton::textColourId, DocumentWindow::textColourId,
         DirectoryContentsDisplayComponent::textColourId, FileBrowserComponent::currentPathBoxTextColourId,
         FileBrowserComponent::currentPathBoxArrowColourId, FileBrowserComponent::filenameBoxTextColourId,
         FileChooserDialogBox::titleTextColourId, PropertyComponent::labelTextColourId,
         TextPropertyComponent::textColourId, GroupComponent::textColourId, DrawableButton::textColourId,
         Toolbar::labelTextColourId, HyperlinkButton::textColourId, ColourSelector::labelTextColourId,
         KeyMappingEditorComponent::textColourId, SidePanel::titleTextColour},
        T[6]);
    set({Label::backgroundWhenEditingColourId, FileBrowserComponent::currentPathBoxBackgroundColourId,
         FileBrowserComponent::filenameBoxBackgroundColourId, FileSearchPathListComponent::backgroundColourId,
         TreeView::backgroundColourId, PropertyComponent::backgroundColourId,
         TextPropertyComponent::backgroundColourId, BooleanPropertyComponent::backgroundColourId,
         ColourSelector::backgroundColourId, KeyMappingEditorComponent::backgroundColourId,
         SidePanel::backgroundColour, Slider::backgroundColourId},
        T[0]);
    set({Label::outlineWhenEditingColourId, ComboBox::buttonColourId, TextPropertyComponent::outlineColourId,
         BooleanPropertyComponent::outlineColourId, GroupComponent::outlineColourId, TreeView::linesColourId},
        T[2]);
    set({DirectoryContentsDisplayComponent::highlightColourId, TreeView::selectedItemBackgroundColourId,
         DrawableButton::backgroundOnColourId, Slider::textBoxHighlightColourId},
        A[ppeAccentLight]);
    set({DirectoryContentsDisplayComponent::highlightedTextColourId}, A[ppeAccentLightText]);
    set({Slider::trackColourId}, A[ppeValueLight]);

    set({PPEColourId::accentColourId}, A[ppeAccent]);
    set({PPEColourId::accentTextColourId}, A[ppeAccentText]);
    set({PPEColourId::accentLightColourId}, A[ppeAccentLight]);
    set({PPEColourId::accentLightTextColourId}, A[ppeAccentLightText]);
    set({PPEColourId::barBackgroundColourId}, A[ppeBarBackground]);
    set({PPEColourId::barTextColourId}, A[ppeBarText]);
    set({PPEColourId::valueColourId}, A[ppeValue]);
    set({PPEColourId::valueLightColourId}, A[ppeValueLight]);
    set({PPEColourId::backgroundColourId}, T[0]);
    set({PPEColourId::backgroundAltColourId}, T[1]);
    set({PPEColourId::outlineColourId}, T[2]);
    set({PPEColourId::outlineSubtleColourId}, T[3]);
    set({PPEColourId::greyColourId}, 0xFF888888);
    set({PPEColourId::theme5ColourId}, T[5]);
    set({PPEColourId::textColourId}, T[6]);
    set({PPEColourId::headerTextColourId}, T[7]);
    set({PPEColourId::theme8ColourId}, T[8]);
    set({PPEColourId::theme9ColourId}, T[9]);
    set({PPEColourId::theme10ColourId}, T[10]);
    set({PPEColourId::complementColourId}, A[ppeComplement]);
    set({PPEColourId::complementLightColourId}, A[ppeComplementLight]);
}

// The caller owns the result and must keep it alive for as long as a component uses it, since
// components do not own their look and feel. It comes back with its colours set and is ready to
// draw with.
std::unique_ptr<PPELookAndFeel> makeLookAndFeel(PPEColourScheme scheme)
{
    auto lf = std::make_unique<PPELookAndFeel>();
    lf->setDefaultSansSerifTypeface(PPEFonts::latoRegular());
    lf->setColourScheme(scheme);
    return lf;
}

// ---- fonts ------------------------------------------------------------------

juce::Typeface::Ptr PPELookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // Only the default sans-serif name is taken over. A font that names another typeface, such as
    // an icon font, goes to the base class.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        const bool bold = font.isBold(), italic = font.isItalic();
        // Both flags are tested together first; either single test would also match a bold italic
        // font and lose the other style.
        if (bold && italic)
            return PPEFonts::latoBoldItalic();
        if (bold)
            return PPEFonts::latoBold();
        if (italic)
            return PPEFonts::latoItalic();
    }
    return LookAndFeel_V4::getTypefaceForFont(font);
}

juce::Font PPELookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // The text is 0.6 of the button's height, up to 15: a height of 20 gives 12, and from 25 on
    // the size stays at 15. Heights below 8 count as 8, so the font does not shrink below 4.8.
    return PPEFonts::bold(std::min(15.0f, 0.6f * float(std::max(buttonHeight, 8))), -0.04f);
}

int PPELookAndFeel::getTextButtonWidthToFitText(juce::TextButton& b, int h)
{
    // Measures with the font the button is drawn in, so the two must change together. The padding
    // is the height itself from 14 up and 10 below that: a button 20 high gets its text's width
    // plus 20, one 12 high plus 10.
    return PPEFonts::textWidth(getTextButtonFont(b, h), b.getButtonText()) + (h >= 14 ? h : 10);
}

juce::Font PPELookAndFeel::getAlertWindowTitleFont() { return PPEFonts::bold(16.0f, -0.03f); }
juce::Font PPELookAndFeel::getAlertWindowMessageFont() { return PPEFonts::plain(15.0f, -0.02f); }
juce::Font PPELookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // The size reaches its cap of 16 from a height of 27 on. positionComboBoxText gives this font
    // to the box's label.
    return PPEFonts::bold(std::min(16.0f, 0.6f * float(box.getHeight())), -0.02f);
}
juce::Font PPELookAndFeel::getSliderPopupFont(juce::Slider&) { return PPEFonts::bold(14.0f, -0.02f); }
// drawPopupMenuItem takes the widths of its tick and arrow columns from this font's ascent, so a
// new size here moves those columns as well.
juce::Font PPELookAndFeel::getPopupMenuFont() { return PPEFonts::bold(14.0f, -0.03f); }

// ---- stock controls ---------------------------------------------------------

void PPELookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                          bool highlighted, bool down)
{
    // Focus shows as stronger colour: saturation is raised to 1.3 with the keyboard focus and
    // lowered to 0.9 without. A pure grey has no saturation, so on grey buttons the two look the
    // same.
    auto base = background.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f);
    if (!button.isEnabled())
        base = withAlphaTimes(base, 0.5f);
    // A pressed button usually has the mouse over it too, so the press is tested first; otherwise
    // the weaker highlight would hide it.
    if (down)
        base = base.contrasting(0.2f);
    else if (highlighted)
        base = base.contrasting(0.05f);

    // The outline is 2 pixels thick and centred on this rectangle's edge, so an inset of 1 puts it
    // on pixels 0 to 2 and nothing is clipped.
    const auto r = box(1.0f, 1.0f, float(button.getWidth()) - 2.0f, float(button.getHeight()) - 2.0f);
    // Asked of the button and not of the look and feel, so an outline colour set on one button
    // takes precedence over the scheme's.
    const auto outline = button.findColour(juce::ComboBox::outlineColourId);
    if (button.isConnectedOnLeft() || button.isConnectedOnRight() || button.isConnectedOnTop()
        || button.isConnectedOnBottom())
    {
        const bool l = button.isConnectedOnLeft(), rt = button.isConnectedOnRight();
        const bool t = button.isConnectedOnTop(), b = button.isConnectedOnBottom();
        juce::Path path;
        // The flags run top left, top right, bottom left, bottom right. A corner is rounded only
        // when neither of its two sides touches a neighbour: with a button joined on its left,
        // both left corners are square, so a row of buttons reads as one bar.
        path.addRoundedRectangle(r.getX(), r.getY(), r.getWidth(), r.getHeight(), 4.0f, 4.0f, !(l || t), !(rt || t),
                                 !(l || b), !(rt || b));
        g.setColour(base);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
    {
        g.setColour(base);
        g.fillRoundedRectangle(r, 4.0f);
        g.setColour(outline);
        g.drawRoundedRectangle(r, 4.0f, 2.0f);
    }
}

void PPELookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                  juce::TextLayout& layout)
{
    const int W = window.getWidth(), H = window.getHeight();
    const auto bg = findColour(PPEColourId::backgroundColourId);
    if (ppeCanDrawTranslucentWindows())
    {
        // The 4-pixel border is centred on this edge and so covers pixels 2 to 6, leaving a clear
        // rim of 2 around the box. The inside is filled at 0.7 of the background's alpha and lets
        // the desktop show through.
        const auto b = box(4.0f, 4.0f, float(W - 8), float(H - 8));
        g.setColour(withAlphaTimes(bg, 0.7f));
        g.fillRect(b);
        g.setColour(bg);
        strokeRect(g, b, 4.0f);
    }
    else
    {
        // Where the desktop cannot blend windows, anything left unpainted
        // shows black: cover the whole window and frame it visibly.
        g.fillAll(bg.withAlpha(1.0f));
        g.setColour(opaqueFrameColour(*this));
        g.drawRect(0, 0, W, H, 2);
    }
    g.setColour(findColour(PPEColourId::textColourId));
    // The two offsets of 20 cancel out, which centres the text in the window. With W = 400 and a
    // text area 300 wide, x is (380 - 300) / 2 + 20 = 60 and the drawn width 280, so 60 pixels are
    // left on either side.
    const int x = (std::max(0, W - 20) - textArea.getWidth()) / 2 + 20;
    layout.draw(g, box(float(x), 20.0f, float(std::max(0, textArea.getWidth() - 20)),
                       float(std::max(0, textArea.getHeight() - 20))));
}

void PPELookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File&,
                                        const juce::String& filename, juce::Image* icon,
                                        const juce::String& fileSizeDescription,
                                        const juce::String& fileTimeDescription, bool isDirectory,
                                        bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    using D = juce::DirectoryContentsDisplayComponent;
    // The display interface is not itself a component, so the cast looks for the component behind
    // it. With one, colours set on that list are respected; without one, the look and feel's own
    // are used.
    auto* list = dynamic_cast<juce::Component*>(&dcc);
    auto colour = [&](int id) { return list != nullptr ? list->findColour(id) : findColour(id); };
    if (isItemSelected)
        g.fillAll(colour(D::highlightColourId));

    // The name starts here whether or not an icon is drawn, so names line up down the list.
    const int x = 32;
    // The file's own icon comes first, then the stock folder or document image. If that is missing
    // as well, the icon's place stays empty. Icons are only ever shrunk to fit, not enlarged.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin(*icon, 2, 2, x - 4, height - 4,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    else if (auto* d = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        d->drawWithin(g, box(2.0f, 2.0f, float(x - 4), float(height - 4)),
                      juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour(colour(isItemSelected ? D::highlightedTextColourId : D::textColourId));
    g.setFont(float(height) * 0.7f);
    // Size and date are shown for files in rows wider than 450; folders and narrow rows give the
    // name all the room.
    if (width > 450 && !isDirectory)
    {
        // For a width of 500 the size column starts at 350 and the date column at 400. The name
        // then has 318 pixels, the size 42 and the date 92, with a gap of 8 after each of the last
        // two.
        const int sizeX = juce::roundToInt(float(width) * 0.7f), dateX = juce::roundToInt(float(width) * 0.8f);
        g.drawFittedText(filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);
        g.setFont(float(height) * 0.5f);
        g.drawFittedText(fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText(fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }
    else
        g.drawFittedText(filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
}

void PPELookAndFeel::fillTextEditorBackground(juce::Graphics& g, int w, int h, juce::TextEditor&)
{
    // Read from the look and feel, so a background colour set on a single editor has no effect
    // here.
    g.setColour(findColour(PPEColourId::backgroundColourId));
    g.fillRoundedRectangle(box(1.0f, 1.0f, float(w - 2), float(h - 2)), 4.0f);
}

void PPELookAndFeel::drawTextEditorOutline(juce::Graphics& g, int w, int h, juce::TextEditor& editor)
{
    if (!editor.isEnabled() || editor.isReadOnly())
        return;
    // A thin frame marks a field as one, so it never reads as a label; the
    // field that takes the keys has a thick one in a colour that stands out.
    const bool focused = editor.hasKeyboardFocus(true);
    g.setColour(findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    const float thickness = focused ? 2.0f : 1.0f;
    // A stroke is centred on its path, so half its thickness as inset keeps it inside the editor:
    // 2 thick with an inset of 1 covers pixels 0 to 2.
    const float inset = thickness / 2.0f;
    g.drawRoundedRectangle(box(inset, inset, float(w) - thickness, float(h) - thickness), 4.0f, thickness);
}

void PPELookAndFeel::drawComboBox(juce::Graphics& g, int w, int h, bool isButtonDown, int, int, int, int,
                                  juce::ComboBox& cb)
{
    // The two identifiers belong to different enums, hence the casts to a common int. Both are
    // looked up through the box, so a colour set on it takes precedence.
    g.setColour(cb.findColour(isButtonDown ? int(PPEColourId::backgroundAltColourId)
                                           : int(juce::ComboBox::backgroundColourId)));
    g.fillRoundedRectangle(box(0.0f, 0.0f, float(w), float(h)), 3.0f);
    g.setColour(cb.findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(box(1.0f, 1.0f, float(w - 2), float(h - 2)), 3.0f, 2.0f);

    // The integer division keeps the arrow on whole pixels: a height of 25 gives 12. The arrow is
    // 8 wide and 5 high and ends 9 pixels from the right edge.
    const float c = float(h / 2);
    juce::Path arrow;
    arrow.addTriangle(float(w - 17), c - 2.0f, float(w - 13), c + 3.0f, float(w - 9), c - 2.0f);
    // The alpha is replaced, not scaled: about 90 % for an enabled box and 20 % for a disabled
    // one, whatever alpha the colour had.
    g.setColour(cb.findColour(juce::ComboBox::arrowColourId).withAlpha(juce::uint8(cb.isEnabled() ? 0xE6 : 0x33)));
    g.fillPath(arrow);
}

void PPELookAndFeel::positionComboBoxText(juce::ComboBox& cb, juce::Label& label)
{
    label.setFont(getComboBoxFont(cb));
    // The label ends 24 pixels short of the right edge and drawComboBox starts its arrow at 17, so
    // long text stops 7 pixels before the arrow. Changing one of the two means checking the other.
    label.setBounds(1, 1, std::max(0, cb.getWidth() - 25), std::max(0, cb.getHeight() - 2));
}

void PPELookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int w, int h)
{
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    g.fillRect(0, 0, w, h);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    // The half-pixel inset puts the 1-pixel stroke exactly on the outermost pixels instead of
    // blurring it over two.
    strokeRect(g, box(0.5f, 0.5f, float(w - 1), float(h - 1)), 1.0f);

    juce::AttributedString s;
    s.setJustification(juce::Justification::centred);
    s.append(text, PPEFonts::bold(14.0f, 0.0f),
             findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Lines break at 400 whatever w is, so the tooltip's window has to be sized for the same
    // limit. Balancing evens out the lines, so a long text does not end in a single stray word.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    layout.draw(g, box(0.0f, 0.0f, float(w), float(h)));
}

// The caller takes ownership of the returned button.
juce::Button* PPELookAndFeel::createFileBrowserGoUpButton()
{
    auto* button = new juce::DrawableButton("up", juce::DrawableButton::ImageOnButtonBackground);
    juce::Path arrow;
    // Runs from y = 100 to y = 0, and y grows downwards, so the arrow points up. Its shaft is 40
    // wide, its head 100 wide and 50 long; the button scales the image, so only the proportions
    // matter.
    arrow.addArrow({50.0f, 100.0f, 50.0f, 0.0f}, 40.0f, 100.0f, 50.0f);
    juce::DrawablePath image;
    // The colour is fixed when the button is made; a later scheme change does not recolour this
    // arrow.
    image.setFill(findColour(PPEColourId::textColourId));
    image.setPath(arrow);
    // setImages makes its own copies, so the local image may go out of scope.
    button->setImages(&image);
    return button;
}

// ---- popup menus and menu bar ----------------------------------------------

void PPELookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int w, int h)
{
    g.setColour(findColour(juce::PopupMenu::backgroundColourId));
    // The corners outside the rounded shape stay unpainted, which works only because
    // preparePopupMenuWindow asks the same question and has made the window non-opaque.
    if (ppeCanDrawTranslucentWindows())
    {
        g.fillRoundedRectangle(box(0.0f, 0.0f, float(w), float(h)), 4.0f);
        return;
    }
    // Square and framed: rounded corners would show black, and a menu of the
    // panels' own colour would melt into them.
    g.fillRect(0, 0, w, h);
    g.setColour(opaqueFrameColour(*this));
    g.drawRect(0, 0, w, h, 1);
}

void PPELookAndFeel::preparePopupMenuWindow(juce::Component& window)
{
    // An opaque component promises to paint all of its area. drawPopupMenuBackground keeps that
    // promise in its square branch, so the two conditions must stay the same.
    window.setOpaque(!ppeCanDrawTranslucentWindows());
}

void PPELookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                               int& idealWidth, int& idealHeight)
{
    // The base class measures first and the row is then padded. drawPopupMenuItem takes 2 pixels
    // of the height back for the gap between rows.
    LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardHeight, idealWidth, idealHeight);
    idealWidth += 1;
    idealHeight += isSeparator ? 1 : 4;
}

void PPELookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable*, const juce::Colour* textColour)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        // A faint dark line with a faint light one under it looks engraved. The two colours are
        // fixed and translucent, so at least one shows on a light or a dark menu. In a row 10 high
        // they lie at y + 4 and y + 5.
        const int lineWidth = std::max(0, w - 10);
        g.setColour(juce::Colour(0x33000000));
        g.fillRect(x + 5, y + h / 2 - 1, lineWidth, 1);
        g.setColour(juce::Colour(0x66FFFFFF));
        g.fillRect(x + 5, y + h / 2, lineWidth, 1);
        return;
    }

    // One pixel is left free above and below, so the highlights of neighbouring rows do not touch.
    const int W = std::max(0, w - 4), H = std::max(0, h - 2), top = y + 1;
    auto colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    // The highlight's text colour replaces even a colour given for the item, since that one was
    // not chosen to be read on the highlight.
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle(box(float(x) + 2.5f, float(top), float(W - 1), float(H)), 4.0f);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }

    const auto menuFont = getPopupMenuFont();
    auto font = menuFont;
    // The text may be at most h / 1.3 high, and 0.7692308 is 1 / 1.3. A row 16 high brings the
    // font from 14 down to about 12.3; from 19 up it is left alone.
    if (font.getHeight() > float(h) / 1.3f)
        font.setHeight(float(h) * 0.7692308f);
    g.setFont(font);
    // Taken from the font before it was shrunk, so the tick and arrow columns line up between rows
    // of different heights.
    const float A = menuFont.getAscent();

    // Done after the highlight has chosen its colour, so an inactive row is dimmed whether
    // highlighted or not.
    if (!isActive)
        colour = withAlphaTimes(colour, 0.5f);
    g.setColour(colour);

    // Columns from the left; each takes at most what is left.
    int R = W;
    // R is the width still free. Each column takes at most R, so R does not fall below 0 in a
    // narrow menu. With W = 100 and an ascent of 10, the margin leaves 94 and the tick column of
    // 12 leaves 82, and the text starts at x + 20.
    const int m = std::min(6, R);
    R -= m;
    const int x1 = x + 2 + m;
    const int tw = std::min(R, int(6.0f + 0.6f * A));
    R -= tw;
    const int tx = x1 + tw;

    if (hasSubMenu)
    {
        // The arrow's room is taken off before the text is drawn, so the text cannot run under it.
        // Going on with 82 free, the gap leaves 78 and the arrow 72; it starts at tx + 72 and is
        // 3.6 wide and 6 high.
        R -= std::min(R, 4);
        const int aw = std::min(R, int(0.6f * A));
        const int ax = tx + R - aw;
        R -= aw;
        const float cy = float(top + H / 2);
        juce::Path arrow;
        arrow.addTriangle(float(ax), cy - 0.3f * A, float(ax), cy + 0.3f * A, float(ax) + 0.36f * A, cy);
        g.fillPath(arrow);
    }

    // The tick goes into the column left of tx, which is reserved in every row, so ticked and
    // unticked texts start at the same place.
    if (isTicked)
        PPEIconFont::drawCentred(g, checkGlyph, float(H) * 0.5f, colour,
                                 {x1, y + 3, std::max(0, int(0.6f * A)), std::max(0, h - 4)},
                                 2.0f * juce::Desktop::getInstance().getGlobalScaleFactor());

    R -= std::min(R, 3);
    // Set again so that the text does not depend on what drawing the tick left in the graphics
    // context.
    g.setColour(colour);
    g.setFont(font);
    g.drawFittedText(text, tx, top, R, H, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut is set smaller and slightly narrowed, and right-aligned in the text's own
        // rectangle moved 4 to the left. Nothing here keeps the two apart, so the row must be wide
        // enough for both.
        g.setFont(font.withHeight(font.getHeight() * 0.75f).withHorizontalScale(0.95f));
        g.drawText(shortcutKeyText, tx - 4, top, R, H, juce::Justification::centredRight, true);
    }
}

void PPELookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& name)
{
    const auto font = getPopupMenuFont();
    g.setFont(font.boldened());
    g.setColour(withAlphaTimes(findColour(juce::PopupMenu::headerTextColourId), 0.8f));
    g.drawFittedText(name, area.getX() + 3, area.getY(), area.getWidth(), area.getHeight(),
                     juce::Justification::centredLeft, 1);
    // Measured without boldened(), which makes no difference while getPopupMenuFont returns a bold
    // font. If that font becomes plain, measure the bold one, or the line will start too early.
    const int tw = PPEFonts::textWidth(font, name);
    const float ly = float(area.getY() + area.getHeight() / 2 + 1);
    // The rule fills the rest of the row: it starts 8 pixels after the name, which is itself inset
    // by 3, and stops 6 before the right edge. A name 50 wide in an area of 150 gives a line from
    // 61 to 144.
    g.drawLine(float(area.getX() + tw + 11), ly, float(area.getRight() - 6), ly, 1.0f);
}

void PPELookAndFeel::drawMenuBarBackground(juce::Graphics& g, int w, int h, bool, juce::MenuBarComponent&)
{
    g.setColour(findColour(PPEColourId::barBackgroundColourId));
    g.fillRect(0, 0, w, h);
}

void PPELookAndFeel::drawMenuBarItem(juce::Graphics& g, int w, int h, int, const juce::String& text,
                                     bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent&)
{
    // Fill and text colour are switched as a pair, because each text colour is meant for its own
    // fill. An open menu comes before the mouse being over it, since both are usually true at
    // once.
    int background = PPEColourId::barBackgroundColourId, foreground = PPEColourId::barTextColourId;
    if (isMenuOpen)
        background = PPEColourId::accentLightColourId, foreground = PPEColourId::accentLightTextColourId;
    else if (isMouseOverItem)
        background = PPEColourId::accentColourId, foreground = PPEColourId::accentTextColourId;
    g.setColour(findColour(background));
    // An idle item is filled in the bar's own colour, so its rounded shape shows only once it is
    // open or under the mouse.
    g.fillRoundedRectangle(box(2.0f, 2.0f, float(w - 4), float(h - 4)), 4.0f);
    g.setColour(findColour(foreground));
    g.setFont(PPEFonts::bold(13.0f, -0.03f));
    g.drawFittedText(text, 2, 2, std::max(0, w - 4), std::max(0, h - 4), juce::Justification::centred, 1);
}
