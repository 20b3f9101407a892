/*
 * Builds the controls of a view whose two sets of macro widgets share one grid, then colours, lays
 * out and paints them. The constructor makes widgets and labels from the catalogue and leaves a
 * null pointer where a parameter does not exist, so later code tests the pointers before use.
 * Feedback and patch changes fan out through forEachWidget to both sets, hidden or shown. The page
 * shown is stored in the editor: toggleAlternate flips it there, and applyColourScheme reads it
 * back to set accent and visibility. resized must have stored a Layout before paint and
 * captionBoxes can place anything useful.
 */
#include "gui/views/PPESimpleViewComponent.h"

#include "PelkoImages.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEParamWidgets.h"
#include "gui/controls/PPEText.h"
#include "patch/catalogue.h"

#include <algorithm>

namespace {

constexpr uint8_t general = metapatch_section_general;
constexpr uint8_t headerParams[4] = {0, 2, 3, 6}; // Volume, Pitch (semitones), Pitch (fine), Tuning
// Maps a cell to its parameter in the main macro block. Number 11 is left out because Morph sits
// there, so cell 11 uses parameter 12 and cell 13 uses parameter 14.
constexpr uint8_t mainParams[PPESimpleViewComponent::cellCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14};
constexpr uint8_t morphParam = 11;

// Yields null when JUCE cannot parse the data, which is why the icons are tested before they are
// recoloured or drawn.
std::unique_ptr<juce::Drawable> loadIcon(const char* data, int size)
{
    return juce::Drawable::createFromImageData(data, size_t(size));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

std::unique_ptr<PPELabelComponent> PPESimpleViewComponent::createParamLabel(PPEEditor& editor,
                                                                             metapatch_param_coords_t coords)
{
    const auto* param = metapatch_param_of(editor.getPatch()->body, coords);
    if (param == nullptr)
        return nullptr;
    auto label = std::make_unique<PPELabelComponent>(editor);
    label->text = ppeText(param->name);
    label->justification = juce::Justification::centred;
    label->fontHeight = 0.0f; // three quarters of the label's height
    label->statusTitle = ppeText(param->name);
    label->statusText = ppeText(param->description);
    return label;
}

std::unique_ptr<PPEParamComponent> PPESimpleViewComponent::createParamWidget(PPEEditor& editor,
                                                                             metapatch_param_coords_t coords)
{
    const auto* param = metapatch_param_of(editor.getPatch()->body, coords);
    if (param == nullptr)
        return nullptr;
    auto widget = ppeMakeParamWidget(editor, coords, *param);
    // The cast gives null for a widget of another kind, so only knobs change style.
    if (auto* knob = dynamic_cast<PPEParamKnob*>(widget.get()))
        knob->setMatrixStyle(true);
    return widget;
}

// The look and feel starts with the scheme {0, 0} and keeps it until applyColourScheme brings the
// editor's. Main widgets start visible and alternate ones hidden, in step with showingAlternate
// starting as false.
PPESimpleViewComponent::PPESimpleViewComponent(PPEEditor& e)
    : lookAndFeel(makeLookAndFeel({0, 0})), editor(e), alternateButton(e)
{
    // JUCE does not draw what lies behind an opaque component, so paint has to cover the whole
    // area; its gradient fill does that first.
    setOpaque(true);
    icons[0] = loadIcon(PelkoImages::matrix_excite_svg, PelkoImages::matrix_excite_svgSize);
    icons[1] = loadIcon(PelkoImages::matrix_vibrate_svg, PelkoImages::matrix_vibrate_svgSize);
    icons[2] = loadIcon(PelkoImages::matrix_diffuse_svg, PelkoImages::matrix_diffuse_svgSize);
    icons[3] = loadIcon(PelkoImages::matrix_global_svg, PelkoImages::matrix_global_svgSize);

    // Ignores null parts, so a missing parameter leaves an empty cell. A part added without
    // ownLook inherits its look and feel through its parents and so keeps the patch's own accent.
    auto add = [this](juce::Component* c, bool visible, bool ownLook)
    {
        if (c == nullptr)
            return;
        if (ownLook)
            c->setLookAndFeel(lookAndFeel.get());
        if (visible)
            addAndMakeVisible(c);
        else
            addChildComponent(c);
    };
    for (size_t i = 0; i < 4; ++i)
    {
        const metapatch_param_coords_t c {general, metapatch_block_general, headerParams[i]};
        headerLabels[i] = createParamLabel(editor, c);
        add(headerLabels[i].get(), true, false);
        headerWidgets[i] = createParamWidget(editor, c);
        add(headerWidgets[i].get(), true, false);
    }
    for (size_t i = 0; i < cellCount; ++i)
    {
        const metapatch_param_coords_t c {general, metapatch_block_macros, mainParams[i]};
        cellLabels[i] = createParamLabel(editor, c);
        add(cellLabels[i].get(), true, false);
        mainWidgets[i] = createParamWidget(editor, c);
        add(mainWidgets[i].get(), true, false);
    }
    // No labels are made here: both pages share cellLabels, whose texts come from the main block's
    // parameters. The alternate block has no Morph among its macros, so the cell index is the
    // parameter number.
    for (size_t i = 0; i < cellCount; ++i)
    {
        alternateWidgets[i] = createParamWidget(editor, {general, metapatch_block_macros2, uint8_t(i)});
        add(alternateWidgets[i].get(), false, true);
    }
    // Morph belongs to both pages, so it is added visible and applyColourScheme never hides it,
    // but it takes the accent of the page shown.
    const metapatch_param_coords_t morph {general, metapatch_block_macros, morphParam};
    morphLabel = createParamLabel(editor, morph);
    add(morphLabel.get(), true, false);
    morphWidget = createParamWidget(editor, morph);
    add(morphWidget.get(), true, true);

    alternateButton.contentKind = PPEToolbarButton::textContent;
    alternateButton.text = "ALT MTX";
    alternateButton.textHeight = 0.0f; // half the button's height
    alternateButton.backgroundStyle = true;
    alternateButton.setTexts("Main/Alt. Matrix",
                             "Alternate between the main (Morph = 0%) and the alternate (Morph = 100%) version of the matrix");
    alternateButton.onClick = [this] { toggleAlternate(); };
    add(&alternateButton, true, true);
}

PPESimpleViewComponent::~PPESimpleViewComponent()
{
    // The children that draw with the view's own look and feel let go of it
    // before it goes.
    forEachWidget([](PPEParamComponent& w) { w.setLookAndFeel(nullptr); });
    alternateButton.setLookAndFeel(nullptr);
}

// Skips null widgets and does not reach the labels or the toggle, so the destructor has to release
// the toggle's look and feel separately. The definition can stay in this source file because the
// template is private and used only here.
template <typename F> void PPESimpleViewComponent::forEachWidget(F&& f)
{
    auto visit = [&f](auto& widgets)
    {
        for (auto& w : widgets)
            if (w != nullptr)
                f(*w);
    };
    visit(headerWidgets);
    visit(mainWidgets);
    visit(alternateWidgets);
    if (morphWidget != nullptr)
        f(*morphWidget);
}

// ---------------------------------------------------------------------------
// The editor's view interface

void PPESimpleViewComponent::updateFeedback(const synth_voice_feedback_t* snapshot)
{
    forEachWidget([snapshot](PPEParamComponent& w) { w.updateFeedback(snapshot); });
}

void PPESimpleViewComponent::flushFeedback()
{
    forEachWidget([](PPEParamComponent& w) { w.flushFeedback(); });
}

void PPESimpleViewComponent::refreshFromPatch(const char* changeMask)
{
    // Only the pointer type changes; the widgets read the same mask bytes.
    const auto* mask = reinterpret_cast<const uint8_t*>(changeMask);
    forEachWidget([mask](PPEParamComponent& w) { w.refreshFromPatch(mask); });
}

// ---------------------------------------------------------------------------
// Page and colours

void PPESimpleViewComponent::applyColourScheme(PPEColourScheme scheme)
{
    // The scheme is kept with the accent as it was given. Storing the mapped one would map it
    // again at the next switch to the alternate page: accent 0 would become 6 and then 3.
    colourScheme = scheme;
    const bool alternate = editor.isSimpleMatrixAlternate();
    // The accent indexes a table of nine entries, so it is taken from the checked scheme and not
    // from the argument. On the alternate page accent 2 becomes 7, for instance; no entry of the
    // table maps to itself.
    uint32_t accent = ppeCheckedScheme(scheme.theme, scheme.accent).accent;
    if (alternate)
        accent = alternateMatrixAccents[accent];
    lookAndFeel->setColourScheme({scheme.theme, accent});
    // Has to follow the new scheme, since the components re-read their colours now. It also
    // reaches this view's lookAndFeelChanged, which recolours the icons.
    sendLookAndFeelChange();

    if (alternateButton.isToggled != alternate)
    {
        alternateButton.isToggled = alternate;
        alternateButton.repaint();
    }
    showingAlternate = alternate;
    // The two widgets of a cell have the same bounds, so one is shown exactly when the other is
    // hidden.
    for (size_t i = 0; i < size_t(cellCount); ++i)
        for (auto [w, shown] : {std::pair {mainWidgets[i].get(), !alternate}, std::pair {alternateWidgets[i].get(), alternate}})
            if (w != nullptr)
                w->setVisible(shown);
}

void PPESimpleViewComponent::toggleAlternate()
{
    // The editor's value must change first, because applyColourScheme takes the page from the
    // editor.
    editor.setSimpleMatrixAlternate(!editor.isSimpleMatrixAlternate());
    applyColourScheme(colourScheme);
}

void PPESimpleViewComponent::refreshIconColour()
{
    // The icons are drawn in black; each change swaps the colour they have
    // now for the new one, so they keep following the scheme.
    const auto value = findColour(PPEColourId::valueColourId);
    // Fades to three fifths of the colour's own alpha: an opaque 255 becomes 153.
    const auto alpha = std::min(255, juce::roundToInt(float(value.getAlpha()) * 0.6f));
    auto colour = value.withAlpha(uint8_t(alpha));
    // The row captions are drawn in it too: faded only where that still reads.
    const auto bg = findColour(PPEColourId::backgroundColourId);
    // The contrast is measured on the blended result, since a translucent colour has no fixed
    // contrast of its own. If the faded colour falls short, the full value colour is used.
    if (ppeContrastRatio(bg.overlaidWith(colour), bg) < ppeMinimumTextContrast)
        colour = value;
    if (colour == iconColour)
        return;
    // The swap searches for the colour the icons have at present, so iconColour may be updated
    // only afterwards. Otherwise the next change would look for a colour that is not in the
    // drawings.
    for (auto& icon : icons)
        if (icon != nullptr)
            icon->replaceColour(iconColour, colour);
    iconColour = colour;
    repaint();
}

void PPESimpleViewComponent::lookAndFeelChanged()
{
    refreshIconColour();
}

void PPESimpleViewComponent::parentHierarchyChanged()
{
    // A new parent may bring another look and feel.
    refreshIconColour();
}

// ---------------------------------------------------------------------------
// Layout and drawing

PPESimpleViewComponent::Layout PPESimpleViewComponent::computeLayout(int width, int height)
{
    // The fractions are taken in whole numbers so no rounding of a binary
    // fraction moves a boundary by a pixel.
    Layout l;
    // A view of 1200 by 700 gets a content area of 720 by 595 at x0 240 and y0 52. In a view
    // smaller than the minimum the origin turns negative, so the content stays centred and
    // overhangs both sides equally.
    l.contentWidth = std::max(700, 6 * width / 10);
    l.contentHeight = std::max(260, 85 * height / 100);
    l.x0 = (width - l.contentWidth) / 2;
    l.y0 = (height - l.contentHeight) / 2;
    const int cw = l.contentWidth, ch = l.contentHeight;
    l.headerColumnWidth = std::max(96, 15 * cw / 100);
    l.headerWidgetHeight = std::max(32, ch / 10);
    l.margin = std::max(16, cw / 50);
    l.gap = std::max(4, 4 * l.margin / 10);
    l.headerLabelHeight = std::max(18, 3 * l.headerWidgetHeight / 10);
    l.headerBlockHeight = l.headerWidgetHeight + l.headerLabelHeight;
    l.leftColumnWidth = 3 * cw / 10;
    l.gridWidth = cw - l.leftColumnWidth;
    // The four gaps pay for the two spacers of one and a half gaps each and the single gap added
    // to gridTop. In the 1200 by 700 example the header block is 77 and the gap 6, which leaves
    // 595 - 77 - 24 = 494 for the grid and 123 for a row.
    l.gridHeight = ch - l.headerBlockHeight - 4 * l.gap;
    l.cellWidth = l.gridWidth / 4;
    l.rowHeight = l.gridHeight / 4;
    l.cellLabelHeight = std::max(16, l.gridHeight / 16);
    // Can drop below zero, because the gap grows with the width and the row does not: 4000 by 260
    // gives 33 - 16 - 19 = -2. resized therefore clamps the widget heights.
    l.cellWidgetHeight = l.rowHeight - l.cellLabelHeight - l.gap;

    // Two spacers below the header, each cut short where the content ends.
    const int spacer = 3 * l.gap / 2;
    int rest = ch - std::min(ch, l.headerBlockHeight);
    const int first = std::min(rest, spacer);
    rest -= first;
    const int second = std::min(rest, spacer);
    l.gridX = l.x0 + std::min(cw, l.leftColumnWidth);
    l.gridTop = l.y0 + std::min(ch, l.headerBlockHeight) + first + second + l.gap;
    return l;
}

void PPESimpleViewComponent::resized()
{
    // Stored before anything is placed, as paint and captionBoxes work from the same numbers
    // later.
    layout = computeLayout(getWidth(), getHeight());
    const auto& l = layout;
    const int hw = l.headerColumnWidth, hh = l.headerWidgetHeight;
    for (size_t i = 0; i < 4; ++i)
    {
        const int x = l.x0 + int(i) * hw;
        if (headerLabels[i] != nullptr)
            headerLabels[i]->setBounds(x, l.y0 + hh, hw, l.headerLabelHeight);
        if (headerWidgets[i] != nullptr)
            headerWidgets[i]->setBounds(x + l.margin, l.y0, std::max(0, hw - 2 * l.margin), std::max(0, hh));
    }
    // Aligned to the right edge of the content and one header column wide.
    alternateButton.setBounds(l.x0 + l.contentWidth - std::min(l.contentWidth, hw), l.y0, std::max(0, hw),
                              std::max(0, 3 * hh / 4));

    const int widgetHeight = std::max(0, l.cellWidgetHeight);
    for (size_t i = 0; i < size_t(cellCount); ++i)
    {
        // With gridX 456, gridTop 153, cells 126 wide and rows of 123, cell 11 at column 1, row 3
        // lands at x 582, y 522.
        const int x = l.gridX + cellPositions[i].first * l.cellWidth;
        const int y = l.gridTop + cellPositions[i].second * l.rowHeight;
        for (auto* w : {mainWidgets[i].get(), alternateWidgets[i].get()})
            if (w != nullptr)
                w->setBounds(x, y, l.cellWidth, widgetHeight);
        if (cellLabels[i] != nullptr)
            cellLabels[i]->setBounds(x, y + l.cellWidgetHeight, l.cellWidth, l.cellLabelHeight);
    }
    // Fills column 0 of the last row, which cellPositions leaves free. The label is cut to what
    // remains of the row below the widget.
    if (morphWidget != nullptr)
    {
        const int y = l.gridTop + 3 * l.rowHeight;
        const int h = std::min(l.rowHeight, l.cellWidgetHeight);
        morphWidget->setBounds(l.gridX, y, l.cellWidth, std::max(0, h));
        if (morphLabel != nullptr)
            morphLabel->setBounds(l.gridX, y + h, l.cellWidth, std::max(0, std::min(l.rowHeight - h, l.cellLabelHeight)));
    }
}

// Splits the left column into four rows as high as the grid's, with the icon at the right and the
// caption beside it. In the 1200 by 700 example 476 pixels remain, so three rows get 123 and the
// last one 107.
std::array<PPESimpleViewComponent::CaptionBoxes, 4> PPESimpleViewComponent::captionBoxes() const
{
    const auto& l = layout;
    const int cw = l.contentWidth, ch = l.contentHeight, m = l.margin;
    const float fh = captionFontHeight();
    const int top = l.y0 + std::min(ch, 2 * m + l.headerBlockHeight);
    const int columnWidth = std::max(0, std::min(cw, l.leftColumnWidth) - 10);
    int remaining = std::max(0, ch - std::min(ch, 2 * m + l.headerBlockHeight) - 10);
    int y = top + m + 5;
    std::array<CaptionBoxes, 4> boxes;
    for (auto& box : boxes)
    {
        const int h = std::min(remaining, l.rowHeight);
        const int iconBoxWidth = std::min(columnWidth, int(float(m) + fh));
        // A font height below 9 gives a side of 0, and paint skips such an empty icon box.
        const int side = std::max(8, int(fh)) - 8;
        box.icon = {l.x0 + columnWidth + 9 + m - iconBoxWidth, y + 4, side, side};
        box.caption = {l.x0 + 5, y, columnWidth - iconBoxWidth, h};
        y += h;
        remaining -= h;
    }
    return boxes;
}

void PPESimpleViewComponent::paint(juce::Graphics& g)
{
    const auto& l = layout;
    g.setGradientFill(juce::ColourGradient::vertical(findColour(PPEColourId::accentColourId), 0.0f,
                                                     findColour(PPEColourId::accentLightColourId), float(getHeight())));
    g.fillAll();

    // The panel reaches one margin beyond the content on each side, leaving the gradient visible
    // as a frame around it.
    g.setColour(findColour(PPEColourId::backgroundColourId));
    g.fillRoundedRectangle(juce::Rectangle<int>(l.x0 - l.margin, l.y0 - l.margin, l.contentWidth + 2 * l.margin,
                                                l.contentHeight + 2 * l.margin)
                               .toFloat(),
                           8.0f);

    g.setFont(PPEFonts::bold(captionFontHeight(), -0.05f));
    const auto boxes = captionBoxes();
    for (size_t row = 0; row < boxes.size(); ++row)
    {
        if (icons[row] != nullptr && !boxes[row].icon.isEmpty())
            icons[row]->drawWithin(g, boxes[row].icon.toFloat(), juce::RectanglePlacement::centred, 0.75f);
        g.setColour(iconColour);
        g.drawFittedText(rowCaptions[row], boxes[row].caption, juce::Justification::topRight, 1);
    }
}
