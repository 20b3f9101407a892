/*
 * Turns BarelyML markup, or Markdown converted to it, into a scrolling column of child components,
 * one for each block of lines. Setting new markup deletes the old blocks, splits the text, builds
 * a component for each group and runs the layout, which asks each block for its height at the
 * current width and stacks them downwards. The blocks keep a pointer to the display and draw with
 * its fonts, colours and sizes, so it must outlive them. A click on a block or table cell that
 * carries a link goes to the link handler first and then to the system opener.
 */
#include "gui/controls/BarelyMLDisplay.h"

#include "gui/controls/BarelyMLSyntax.h"
#include "gui/controls/PPEDesktopOpener.h"

namespace
{

// Largest pointer movement, in pixels, between press and release that still counts as a click; at
// or beyond it the gesture is taken as a drag and no link opens.
constexpr float clickSlop = 20.0f;

// A run's height is relative to the base font: with a base of 16 and a scale of 1.5 it is drawn at
// 24. withStyle replaces the base font's style flags rather than adding to them, so run.style must
// already include them; parseInlineMarkup passes the font's flags to the parser for this.
juce::AttributedString toAttributed(const barelyml::InlineResult& parsed, const juce::Font& base,
                                    juce::Colour colour)
{
    juce::AttributedString text;
    for (const auto& run : parsed.runs)
        text.append(run.text, base.withHeight(base.getHeight() * run.heightScale).withStyle(run.style), colour);
    return text;
}

float layoutHeight(const juce::AttributedString& text, float width)
{
    juce::TextLayout layout;
    // Callers subtract indents and insets from the width, which can go below zero in a very narrow
    // window: a width of 10 less 40 of indent gives -30, laid out here as 0.
    layout.createLayout(text, juce::jmax(width, 0.0f));
    return layout.getHeight();
}

} // namespace

// Shared by every display in the process, so replacing it redirects links for all of them. An
// empty function switches system opening off, since openLink tests it before the call.
std::function<bool(const juce::String&)> BarelyMLDisplay::systemLinkOpener = ppeOpenWithDesktop;

BarelyMLDisplay::BarelyMLDisplay()
{
    const char* const colours[][2] = {
        {"black", "#000"},      {"blue", "#00A"},       {"green", "#0A0"},       {"cyan", "#0AA"},
        {"red", "#A00"},        {"magenta", "#A0A"},    {"brown", "#A50"},       {"lightgray", "#AAA"},
        {"darkgray", "#555"},   {"lightblue", "#55F"},  {"lightgreen", "#5F5"},  {"lightcyan", "#5FF"},
        {"lightred", "#F55"},   {"lightmagenta", "#F5F"}, {"yellow", "#FF5"},    {"white", "#FFF"},
        {"orange", "#FA5"},     {"pink", "#F5F"},       {"darkyellow", "#AA0"},  {"purple", "#A0F"},
        {"gray", "#777"},       {"linkcolour", "#00A"}};
    for (const auto& c : colours)
        namedColours.set(c[0], c[1]);
    // Must follow the loop above, because these two colours are looked up by name in the table it
    // fills.
    tableCellColour = parseColour(namedColours["lightgray"], juce::Colours::black);
    tableHeaderColour = parseColour(namedColours["lightcyan"], juce::Colours::black);

    addAndMakeVisible(viewport);
    // The false leaves ownership with this object: content is a member, so the viewport must not
    // delete it.
    viewport.setViewedComponent(&content, false);
    viewport.setScrollBarsShown(true, false, true, false);
    // Drag scrolling is left to pointers that cannot hover, such as touch; a mouse scrolls by
    // wheel or scroll bar.
    viewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::nonHover);
}

BarelyMLDisplay::~BarelyMLDisplay()
{
    // The blocks are children of content and point into this object, so they are deleted while its
    // other members still exist.
    blocks.clear();
}

juce::String BarelyMLDisplay::convertFromMarkdown(const juce::String& markdown)
{
    return barelyml::convertFromMarkdown(markdown);
}

juce::Colour BarelyMLDisplay::parseColour(const juce::String& text, juce::Colour fallback)
{
    return juce::Colour(barelyml::parseColourText(text, fallback.getARGB()));
}

// The handler has the first say, and returning true ends the matter. An address it declines, or
// one with no handler set, reaches the system only if isOpenableAddress accepts it.
void BarelyMLDisplay::openLink(LinkHandler* handler, const juce::String& address)
{
    if (handler != nullptr && handler->handleLink(address))
        return;
    if (barelyml::isOpenableAddress(address) && systemLinkOpener)
        systemLinkOpener(address);
}

void BarelyMLDisplay::setMarkdown(const juce::String& text)
{
    setMarkup(convertFromMarkdown(text));
}

void BarelyMLDisplay::setMarkup(const juce::String& text)
{
    markup = barelyml::wellFormed(text);
    // Deleting a component also removes it from its parent, so content is left with no children
    // from the previous text.
    blocks.clear();

    for (const auto& group : barelyml::splitIntoBlocks(markup))
    {
        std::unique_ptr<Block> block;
        // List items, admonitions, images and link lines are built from this line alone, while
        // tables and paragraphs take the whole group. A group must therefore hold at least one
        // line.
        const auto& first = group.lines[0];
        switch (group.kind)
        {
        // This block and the next two parse their line in the constructor, so they need no
        // setContent call.
        case barelyml::BlockKind::listItem: block = std::make_unique<ListItem>(*this, first); break;
        case barelyml::BlockKind::admonition: block = std::make_unique<AdmonitionBlock>(*this, first); break;
        case barelyml::BlockKind::image: block = std::make_unique<ImageBlock>(*this, first); break;
        case barelyml::BlockKind::table:
            block = std::make_unique<TableBlock>(*this);
            block->setContent(group.lines, font);
            break;
        case barelyml::BlockKind::linkLine:
        {
            auto textBlock = std::make_unique<TextBlock>(*this);
            textBlock->setNamedColours(&namedColours);
            // parseLink stores the address in the block's link, which mouseUp reads later, and
            // returns the text to show. The whole block is then clickable.
            textBlock->setContent(juce::StringArray(textBlock->parseLink(first)), font);
            block = std::move(textBlock);
            break;
        }
        case barelyml::BlockKind::paragraph:
            block = std::make_unique<TextBlock>(*this);
            block->setNamedColours(&namedColours);
            block->setContent(group.lines, font);
            break;
        }
        content.addAndMakeVisible(*block);
        // Ownership passes from the unique_ptr to the array; content only refers to its children.
        blocks.add(block.release());
    }
    // New blocks have no bounds until this runs, and the call is needed because setting markup
    // does not change the display's own size.
    resized();
}

void BarelyMLDisplay::paint(juce::Graphics& g)
{
    g.setColour(backgroundColour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f);
}

void BarelyMLDisplay::resized()
{
    // Both values are read before anything moves, as they describe the old layout that the scroll
    // position is scaled from.
    const int oldPosition = viewport.getViewPositionY();
    const int oldHeight = content.getHeight();

    const int width = getWidth();
    int y = margin;
    for (auto* block : blocks)
    {
        // The 5 pixels are spacing and the cast drops the fraction: a text height of 30.6 gives
        // 35. An inset block is then made 45 high, while the next one starts 35 below its top.
        const int h = int(block->heightForWidth(float(width - 2 * margin)) + 5.0f);
        if (block->isFullWidth())
            block->setBounds(0, y, width, h);
        else
            block->setBounds(margin, y, width - 2 * margin, h + 10);
        y += h;
    }
    viewport.setBounds(getLocalBounds());
    content.setBounds(0, 0, width, y + margin);

    // Keeps the reader at the same relative place when the height changes: position 200 in a
    // content height of 1000 becomes 100 when the new height is 500. On the first layout the old
    // height is 0, so the view starts at the top and the division is avoided.
    const int newPosition = oldHeight > 0 ? int(double(content.getHeight()) * oldPosition / oldHeight) : 0;
    viewport.setViewPosition(viewport.getViewPositionX(), newPosition);
}

// ---------------------------------------------------------------------------

void BarelyMLDisplay::Block::setContent(const juce::StringArray&, const juce::Font&) {}

void BarelyMLDisplay::Block::mouseDown(const juce::MouseEvent& e)
{
    mouseDownPosition = e.position;
}

void BarelyMLDisplay::Block::mouseUp(const juce::MouseEvent& e)
{
    // Tells a click from a drag that scrolls the page. A press at (10, 10) released at (22, 26)
    // has moved exactly 20 pixels, so it opens nothing.
    if (link.isNotEmpty() && e.position.getDistanceFrom(mouseDownPosition) < clickSlop)
        openLink(display->linkHandler, link);
}

// The array is kept by pointer, not copied, so it must outlive the block. The current default
// colour is passed as the fallback for the "default" entry.
void BarelyMLDisplay::Block::setNamedColours(const juce::StringPairArray* colours)
{
    namedColours = colours;
    defaultColour = parseColour((*colours)["default"], defaultColour);
}

juce::String BarelyMLDisplay::Block::parseLink(const juce::String& line)
{
    return barelyml::parseLink(line, link);
}

juce::AttributedString BarelyMLDisplay::Block::parseInlineMarkup(const juce::StringArray& lines, juce::Font font)
{
    currentColour = defaultColour;
    const auto parsed = barelyml::parseInlineRuns(lines, font.getStyleFlags());
    const auto& tag = parsed.lastColourTag;
    if (tag.startsWith("c#"))
        currentColour = parseColour(tag.substring(2), currentColour);
    else if (tag.startsWith("c:") && namedColours != nullptr)
        currentColour = parseColour((*namedColours)[tag.substring(2)], currentColour);

    // Text takes the label colour: the display's own when it sets one,
    // otherwise the default look and feel's.
    const auto colour = display->isColourSpecified(juce::Label::textColourId)
                            ? display->findColour(juce::Label::textColourId)
                            : findColour(juce::Label::textColourId, false);
    return toAttributed(parsed, font, colour);
}

// ---------------------------------------------------------------------------

void BarelyMLDisplay::TextBlock::setContent(const juce::StringArray& lines, const juce::Font& f)
{
    text = parseInlineMarkup(lines, f);
}

float BarelyMLDisplay::TextBlock::heightForWidth(float width)
{
    return layoutHeight(text, width);
}

void BarelyMLDisplay::TextBlock::paint(juce::Graphics& g)
{
    text.draw(g, getLocalBounds().toFloat());
}

BarelyMLDisplay::ListItem::ListItem(BarelyMLDisplay& owner, const juce::String& source) : Block(owner)
{
    // Comes first because the marker below is drawn in defaultColour, which this call may replace.
    setNamedColours(&owner.namedColours);
    const auto line = barelyml::containsLink(source) ? parseLink(source) : source;
    const auto parts = barelyml::parseListItem(line);
    markerWidth = owner.bulletColumnWidth;
    marker.append(parts.marker, owner.font, defaultColour);
    // Nesting follows the leading characters of the source line: with 2 characters and 8 pixels
    // for each, the item moves 16 pixels right.
    indent = parts.indentCharacters * owner.listIndentPerCharacter;
    text = parseInlineMarkup(juce::StringArray(parts.text), owner.font);
}

float BarelyMLDisplay::ListItem::heightForWidth(float width)
{
    // Must subtract the same amounts as paint does, or the text would wrap differently from the
    // height reserved for it.
    return layoutHeight(text, width - float(indent + markerWidth));
}

void BarelyMLDisplay::ListItem::paint(juce::Graphics& g)
{
    const int h = getHeight();
    // The marker may use all the width right of the indent, so a long one is not wrapped at its
    // column; only the text's start is fixed by markerWidth.
    marker.draw(g, juce::Rectangle<int>(indent, 0, juce::jmax(getWidth() - indent, 0), h).toFloat());
    text.draw(g, juce::Rectangle<int>(indent + markerWidth, 0, juce::jmax(getWidth() - indent - markerWidth, 0), h)
                     .toFloat());
}

BarelyMLDisplay::AdmonitionBlock::AdmonitionBlock(BarelyMLDisplay& owner, const juce::String& source)
    : Block(owner)
{
    setNamedColours(&owner.namedColours);
    const auto line = barelyml::containsLink(source) ? parseLink(source) : source;
    // A negative result from admonitionKind becomes kind 0, which paint shows in blue.
    kind = juce::jmax(0, barelyml::admonitionKind(line));
    text = parseInlineMarkup(juce::StringArray(barelyml::admonitionText(line)), owner.font);
    markerSize = owner.admonitionMarkerSize;
    textInset = owner.admonitionTextInset;
    lineWidth = owner.admonitionLineWidth;
}

float BarelyMLDisplay::AdmonitionBlock::heightForWidth(float width)
{
    // Short text still leaves room for the whole marker square at the top left.
    return juce::jmax(float(markerSize), layoutHeight(text, width - float(textWidthLoss())));
}

void BarelyMLDisplay::AdmonitionBlock::paint(juce::Graphics& g)
{
    static const char* const kindColours[] = {"blue", "green", "red", "yellow", "orange"};
    const auto& names = namedColours != nullptr ? *namedColours : display->namedColours;
    // The kind is clamped to 0 to 4 because it indexes the five colour names above.
    g.setColour(parseColour(names[kindColours[juce::jlimit(0, 4, kind)]], defaultColour));
    g.fillRect(0, 0, markerSize, markerSize);
    // The two vertical lines frame the text: one right of the marker square, the other at the
    // block's right edge.
    g.fillRect(markerSize, 0, lineWidth, getHeight());
    g.fillRect(getWidth() - lineWidth, 0, lineWidth, getHeight());
    text.draw(g, juce::Rectangle<int>(markerSize + lineWidth + textInset, 0, getWidth() - textWidthLoss(),
                                      getHeight())
                     .toFloat());
}

BarelyMLDisplay::ImageBlock::ImageBlock(BarelyMLDisplay& owner, const juce::String& source) : Block(owner)
{
    const auto line = barelyml::containsLink(source) ? parseLink(source) : source;
    const auto reference = barelyml::parseImageReference(line);
    maxWidth = reference.maxWidth;
    const juce::Font messageFont(14.0f);
    // One of three outcomes: no source, a drawable, or a lookup that gives null. The assignment
    // inside the condition keeps the drawable, and a message is written only when there is none.
    if (owner.fileSource == nullptr)
        message.append("no file source. ", messageFont, defaultColour);
    else if ((drawable = owner.fileSource->getDrawable(reference.fileName)) == nullptr)
        message.append(reference.fileName + " not found.", messageFont, defaultColour);
}

float BarelyMLDisplay::ImageBlock::heightForWidth(float width)
{
    // Without a picture this reserves a fixed height for the message. The width test also keeps
    // the division below from dividing by zero.
    if (drawable == nullptr || drawable->getDrawableBounds().getWidth() <= 0)
        return 20.0f;
    const auto bounds = drawable->getDrawableBounds();
    // Scales the height with the drawn width: a 400 by 100 picture drawn 200 wide needs 50.
    return drawnWidth(width) * bounds.getHeight() / bounds.getWidth();
}

void BarelyMLDisplay::ImageBlock::paint(juce::Graphics& g)
{
    if (drawable != nullptr)
    {
        drawable->drawWithin(g, {0.0f, 0.0f, drawnWidth(float(getWidth())), float(getHeight())},
                             juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    const auto w = float(getWidth()), h = float(getHeight());
    g.setColour(defaultColour);
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
    g.drawLine(0, 0, w, h);
    g.drawLine(w, 0, 0, h);
    message.draw(g, juce::Rectangle<int>(5, 5, juce::jmax(getWidth() - 10, 0), juce::jmax(getHeight() - 10, 0))
                        .toFloat());
}

// ---------------------------------------------------------------------------

BarelyMLDisplay::TableBlock::TableBlock(BarelyMLDisplay& owner) : Block(owner)
{
    addAndMakeVisible(viewport);
    viewport.setViewedComponent(&table, false);
    // Shows no scroll bars but still allows sideways scrolling, so a wide table can be moved while
    // vertical scrolling stays with the display.
    viewport.setScrollBarsShown(false, false, false, true);
    viewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::nonHover);
    fileSource = owner.fileSource;
    table.display = &owner;
    table.cellColour = owner.tableCellColour;
    table.headerColour = owner.tableHeaderColour;
    table.cellInset = owner.tableCellInset;
    table.gap = owner.tableCellGap;
    table.left = owner.margin;
    setNamedColours(&owner.namedColours);
}

BarelyMLDisplay::TableBlock::~TableBlock()
{
    // Detaches the table first, so the viewport holds no pointer to it whichever of the two
    // members is destroyed first.
    viewport.setViewedComponent(nullptr, false);
}

void BarelyMLDisplay::TableBlock::setContent(const juce::StringArray& lines, const juce::Font& font)
{
    table.rows.clear();
    table.columnWidths.clear();
    table.rowHeights.clear();
    for (const auto& line : lines)
    {
        auto* row = table.rows.add(new juce::OwnedArray<Cell>());
        float rowHeight = 0;
        for (const auto& found : barelyml::splitTableRow(line))
        {
            auto* cell = row->add(new Cell());
            cell->isHeader = found.isHeader;
            // Each cell keeps its own link, so a table can hold many targets where other blocks
            // have one.
            auto text = barelyml::parseLink(found.text.trim(), cell->link);
            int imageWidth = -1;
            if (text.startsWith("{{") && text.endsWith("}}"))
            {
                const auto reference = barelyml::parseImageReference(text);
                imageWidth = reference.maxWidth;
                if (fileSource == nullptr)
                    text << " No file source.";
                else if ((cell->image = fileSource->getDrawable(reference.fileName)) == nullptr)
                    text << " File not found.";
            }
            cell->text = parseInlineMarkup(juce::StringArray(text), found.isHeader ? font.boldened() : font);
            const auto bounds = cell->image != nullptr ? cell->image->getDrawableBounds() : juce::Rectangle<float>();
            // An explicit width of at least 1 fixes the cell's size and the height follows the
            // picture's shape: width 120 for a 240 by 80 picture gives 40.
            if (imageWidth >= 1 && cell->image != nullptr && bounds.getWidth() > 0)
            {
                cell->width = float(imageWidth);
                cell->height = float(imageWidth) * bounds.getHeight() / bounds.getWidth();
            }
            else
            {
                juce::TextLayout layout;
                // A width this large means the text is not wrapped to fit, so the layout reports
                // its natural width and the column can be sized to it.
                layout.createLayout(cell->text, 1.0e7f);
                cell->width = layout.getWidth();
                cell->height = layout.getHeight();
            }
            const int column = row->size() - 1;
            // Rows may differ in length, so a column is added when a row first reaches it and
            // otherwise grows to its widest cell. Rows of widths 40, 60 and then 50, 30, 20 give
            // columns of 50, 60 and 20.
            if (column >= table.columnWidths.size())
                table.columnWidths.add(cell->width);
            else
                table.columnWidths.set(column, juce::jmax(table.columnWidths[column], cell->width));
            rowHeight = juce::jmax(rowHeight, cell->height);
        }
        table.rowHeights.add(rowHeight);
    }
    // With left 10, inset 5, gap 2 and columns of 50, 60 and 20, the table is 10 + 62 + 72 + 32 =
    // 176 wide.
    float width = float(table.left);
    for (auto w : table.columnWidths)
        width += w + float(2 * table.cellInset + table.gap);
    table.setBounds(0, 0, int(width), int(heightForWidth(0)));
}

// Cells do not wrap, so the width is ignored. Rows of 20 and 30 with inset 5 and gap 2 give 32 +
// 42, less the gap after the last row, so 72.
float BarelyMLDisplay::TableBlock::heightForWidth(float)
{
    float h = 0;
    for (auto rh : table.rowHeights)
        h += rh + float(2 * table.cellInset + table.gap);
    return h - float(table.gap);
}

void BarelyMLDisplay::TableBlock::resized()
{
    // Only the viewport follows the block's size; the table keeps the size setContent gave it and
    // scrolls inside.
    viewport.setBounds(getLocalBounds());
}

// The single source of cell geometry, so painting and hit testing agree. It goes row by row and
// stops as soon as the visitor returns true.
template <typename Visit> void BarelyMLDisplay::TableBlock::Table::forEachCell(Visit&& visit)
{
    float y = 0;
    const float inset2 = float(2 * cellInset);
    for (int i = 0; i < rows.size(); ++i)
    {
        float x = float(left);
        for (int j = 0; j < rows[i]->size(); ++j)
        {
            const juce::Rectangle<float> box(x, y, columnWidths[j] + inset2, rowHeights[i] + inset2);
            if (visit(*(*rows[i])[j], box))
                return;
            x += columnWidths[j] + inset2 + float(gap);
        }
        y += rowHeights[i] + inset2 + float(gap);
    }
}

void BarelyMLDisplay::TableBlock::Table::paint(juce::Graphics& g)
{
    forEachCell(
        [&](Cell& cell, juce::Rectangle<float> box)
        {
            g.setColour(cell.isHeader ? headerColour : cellColour);
            g.fillRect(box);
            const auto area = box.reduced(float(cellInset));
            if (cell.image != nullptr)
                cell.image->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
            else
                cell.text.draw(g, area);
            return false;
        });
}

BarelyMLDisplay::TableBlock::Cell* BarelyMLDisplay::TableBlock::Table::cellAt(juce::Point<float> p)
{
    Cell* hit = nullptr;
    forEachCell(
        [&](Cell& cell, juce::Rectangle<float> box)
        {
            if (box.contains(p))
                hit = &cell;
            // Ends the walk at the first match. A point in the gap between cells lies in no box
            // and gives null.
            return hit != nullptr;
        });
    return hit;
}

void BarelyMLDisplay::TableBlock::Table::mouseDown(const juce::MouseEvent& e)
{
    mouseDownPosition = e.position;
}

void BarelyMLDisplay::TableBlock::Table::mouseUp(const juce::MouseEvent& e)
{
    // The cell is chosen by where the press began, so a small slip over a border still opens the
    // link that was pressed.
    auto* cell = cellAt(mouseDownPosition);
    if (cell != nullptr && cell->link.isNotEmpty() && e.position.getDistanceFrom(mouseDownPosition) < clickSlop)
        openLink(display->linkHandler, cell->link);
}

// Gives the nearest viewport above the table's block, which is the display's own scrolling view,
// or null while detached.
juce::Viewport* BarelyMLDisplay::TableBlock::InnerViewport::outer()
{
    return getParentComponent() != nullptr ? getParentComponent()->findParentComponentOfClass<juce::Viewport>()
                                           : nullptr;
}

void BarelyMLDisplay::TableBlock::InnerViewport::mouseDown(const juce::MouseEvent& e)
{
    if (auto* v = outer())
        v->mouseDown(e.getEventRelativeTo(v));
}

void BarelyMLDisplay::TableBlock::InnerViewport::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* v = outer())
        v->mouseDrag(e.getEventRelativeTo(v));
}

void BarelyMLDisplay::TableBlock::InnerViewport::mouseUp(const juce::MouseEvent& e)
{
    if (auto* v = outer())
        v->mouseUp(e.getEventRelativeTo(v));
}

void BarelyMLDisplay::TableBlock::InnerViewport::mouseWheelMove(const juce::MouseEvent& e,
                                                                const juce::MouseWheelDetails& wheel)
{
    if (auto* v = outer())
        v->mouseWheelMove(e.getEventRelativeTo(v), wheel);
    // The wheel goes to both viewports: the outer one scrolls the page vertically and this one
    // moves the table sideways.
    juce::Viewport::mouseWheelMove(e, wheel);
}
