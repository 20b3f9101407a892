// The markup display: line tests, inline markup, tables, links, colours, the
// Markdown conversion, block layout and clicks, and the About box built on it.
#include "gui/PPEColourScheme.h"
#include "gui/PPELookAndFeel.h"
#include "gui/controls/BarelyMLDisplay.h"
#include "gui/controls/BarelyMLSyntax.h"
#include "gui/editor/PPEAboutBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace barelyml;

namespace
{

// The bytes are the UTF-8 form of U+2022. They go through CharPointer_UTF8 because juce::String's
// plain char constructor is meant for ASCII text only.
juce::String bullet() { return juce::String(juce::CharPointer_UTF8("\xe2\x80\xa2")); }

// Builds an event local to c with p as its position and down as the place the button went down.
// The dragged flag stays false even when the two differ, so a handler can tell a drag from a click
// here only by the distance between the points.
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> p, juce::Point<float> down)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), 1, false);
}

// Calls the mouse handlers directly, so no message loop is needed and the effect is complete on
// return. The release event keeps press as its down position, which is how the travelled distance
// reaches mouseUp.
void click(juce::Component& c, juce::Point<float> press, juce::Point<float> release)
{
    c.mouseDown(mouseAt(c, press, press));
    c.mouseUp(mouseAt(c, release, press));
}

// Notes each address it is offered and answers with accept. A false answer means the link was not
// handled, and the display then goes on to the system opener.
struct RecordingLinks : BarelyMLDisplay::LinkHandler
{
    bool accept = true;
    juce::StringArray seen;
    bool handleLink(const juce::String& address) override
    {
        seen.add(address);
        return accept;
    }
};

// Replaces the system opener for one test.
struct OpenerSpy
{
    juce::StringArray opened;
    // This member initialiser runs before the constructor body replaces the opener, so it captures
    // the previous one. The destructor puts it back even when an ASSERT leaves the test early.
    std::function<bool(const juce::String&)> saved = BarelyMLDisplay::systemLinkOpener;
    OpenerSpy()
    {
        // The lambda holds this, so the spy has to stay at one address for as long as it is
        // installed.
        BarelyMLDisplay::systemLinkOpener = [this](const juce::String& a)
        {
            opened.add(a);
            return true;
        };
    }
    ~OpenerSpy() { BarelyMLDisplay::systemLinkOpener = saved; }
};

// Flattens the runs into one comparable string, each as text, style bits and height scale with two
// decimals. A bold heading run reads "[Title |1|2.10]"; italic shows as style 2.
std::string runsOf(const InlineResult& r)
{
    std::string out;
    for (const auto& run : r.runs)
        out += "[" + run.text.toStdString() + "|" + std::to_string(run.style) + "|"
               + juce::String(run.heightScale, 2).toStdString() + "]";
    return out;
}

} // namespace

TEST(MarkupSyntax, ColourTexts)
{
    // Three digits are doubled and made opaque, so #5FF becomes FF55FFFF; with four, the first is
    // the alpha, so #8F00 becomes 88FF0000. Of ten digits the last eight count, and characters
    // that are no hex digits are skipped, which leaves 12 from "x1y2". Text without a digit yields
    // the fallback.
    const struct
    {
        const char* text;
        uint32_t expected;
    } cases[] = {{"#5FF", 0xFF55FFFF}, {"#8F00", 0x88FF0000}, {"#AB12CD", 0xFFAB12CD}, {"80FF0000", 0x80FF0000},
                 {"#F00", 0xFFFF0000}, {"#FF0000", 0xFFFF0000}, {"", 0x12345678},       {"#", 0x12345678},
                 {"#123456789A", 0x3456789A}, {"x1y2", 0x12}};
    for (const auto& c : cases)
        EXPECT_EQ(parseColourText(c.text, 0x12345678), c.expected) << c.text;

    BarelyMLDisplay display;
    // The named colours hold text rather than parsed values, so each lookup still has to go
    // through parseColour. An unknown name ends in the fallback passed to it, blue in the last
    // check.
    EXPECT_EQ(display.namedColours["LightGray"], "#AAA");
    EXPECT_EQ(display.namedColours.size(), 22);
    EXPECT_EQ(display.tableCellColour.getARGB(), 0xFFAAAAAAu);
    EXPECT_EQ(display.tableHeaderColour.getARGB(), 0xFF55FFFFu);
    EXPECT_EQ(BarelyMLDisplay::parseColour(display.namedColours["no such"], juce::Colours::blue), juce::Colours::blue);
}

// Text enters as well-formed UTF-8: each byte of a malformed sequence
// (overlong forms, surrogates, values past U+10FFFF, cut-off or stray
// continuation bytes) becomes U+FFFD and a NUL byte a space; well-formed
// text is kept as it is.
TEST(MarkupSyntax, MalformedUtf8EntersAsReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // The literal "a\xC0\x80" is kept apart from "b" because a hex escape takes in every hex digit
    // that follows, and b is one. The last case gives its length explicitly, since a string built
    // from the bare literal would stop at the NUL.
    const struct
    {
        std::string bytes, expected;
    } cases[] = {{"plain **bold** \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9", "plain **bold** \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9"},
                 {"a\xC0\x80" "b", "a" + fffd + fffd + "b"},
                 {"\xF0\x8B\x93\x9A", fffd + fffd + fffd + fffd},
                 {"\xED\xA0\x80", fffd + fffd + fffd},
                 {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
                 {"x\xE2\x82", "x" + fffd + fffd},
                 {"\x80y", fffd + "y"},
                 {std::string("a\0b", 3), "a b"}};
    for (const auto& c : cases)
    {
        // Both ways in are checked against the same expectation: textFromBytes starts from raw
        // bytes and a length, while wellFormed repairs a juce::String that already holds the
        // malformed bytes.
        const juce::String text = barelyml::textFromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(std::string(text.toRawUTF8()), c.expected) << c.bytes;
        const juce::String raw = juce::String::fromUTF8(c.bytes.data(), int(c.bytes.size()));
        // A juce::String ends at its first NUL, so the case with an embedded NUL can only be tried
        // through textFromBytes.
        if (c.bytes.find('\0') == std::string::npos)
            EXPECT_EQ(std::string(barelyml::wellFormed(raw).toRawUTF8()), c.expected) << c.bytes;
    }
    // JUCE strings share their storage when copied, so equal pointers show that well-formed text
    // was passed through untouched. The check compares addresses, not characters; comparing
    // contents would no longer notice an extra copy.
    const juce::String good = juce::String::fromUTF8("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(barelyml::wellFormed(good).toRawUTF8(), good.toRawUTF8()); // the same string, not a copy
}

TEST(MarkupSyntax, LineTests)
{
    // The space after the marker decides a list item: "12. Twelve" is one, "1.5 litres" and
    // "-item" are not. Admonition words must be in capitals and start the line. An image has to
    // fill the line, yet one wrapped in a link counts as both image and link. Link brackets count
    // only in the right order, so "]] [[" is none.
    const struct
    {
        const char* line;
        bool list, admonition, image, link;
    } cases[] = {
        {"- item", true, false, false, false},          {"  - item", true, false, false, false},
        {"a - b", false, false, false, false},          {"-item", false, false, false, false},
        {"12. Twelve", true, false, false, false},      {"   . x", true, false, false, false},
        {"1.5 litres", false, false, false, false},     {"INFO: Read this", false, true, false, false},
        {"Info: Read this", false, false, false, false}, {" WARNING: x", false, false, false, false},
        {"{{logo.svg?120}}", false, false, true, false}, {"{{logo.svg}} text", false, false, false, false},
        {"[[home|{{logo.svg}}]]", false, false, true, true}, {"[[target|Home]] and more", false, false, false, true},
        {"[[ open", false, false, false, false},        {"]] [[", false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(isListItem(c.line), c.list);
        EXPECT_EQ(isAdmonition(c.line), c.admonition);
        EXPECT_EQ(isImage(c.line), c.image);
        EXPECT_EQ(containsLink(c.line), c.link);
    }
}

TEST(MarkupSyntax, ListItemsAdmonitionsAndImages)
{
    // The split is at the first space after the indent, so "- a - b" keeps its second dash in the
    // text. A marker ending in a dot is kept as written; otherwise the bullet stands in, which is
    // why "1 . x" gives a bullet and the text ". x".
    const struct
    {
        const char* line;
        juce::String marker;
        int indent;
        const char* text;
    } items[] = {{"- item", bullet(), 0, "item"},          {"  - item", bullet(), 2, "item"},
                 {"12. Twelve", "12.", 0, "Twelve"},       {"   . x", ".", 3, "x"},
                 {"- a - b", bullet(), 0, "a - b"},        {"1 . x", bullet(), 0, ". x"}};
    for (const auto& c : items)
    {
        const auto parts = parseListItem(c.line);
        EXPECT_EQ(parts.marker, c.marker) << c.line;
        EXPECT_EQ(parts.indentCharacters, c.indent) << c.line;
        EXPECT_EQ(parts.text, c.text) << c.line;
    }

    // Only the first colon ends the keyword, so a later one stays part of the text. The number 4
    // is the same kind that the display's AdmonitionBlock carries for a warning.
    EXPECT_EQ(admonitionKind("WARNING: x"), 4);
    EXPECT_EQ(admonitionText("INFO: Read: this"), "Read: this");

    // A width of -1 means that no "?" was given, which differs from 0 for a "?" followed by no
    // number. Too large a number stops at INT_MAX, a negative one is passed on, and for "? 7px"
    // the leading space and the trailing letters are ignored, giving 7.
    const struct
    {
        const char* text;
        const char* file;
        int width;
    } images[] = {{"{{logo.svg?120}}", "logo.svg", 120}, {"{{logo.svg?wide}}", "logo.svg", 0},
                  {"{{logo.svg}}", "logo.svg", -1},      {"{{x?99999999999999}}", "x", INT_MAX},
                  {"{{x?-5}}", "x", -5},                 {"{{x? 7px}}", "x", 7}};
    for (const auto& c : images)
    {
        const auto ref = parseImageReference(c.text);
        EXPECT_EQ(ref.fileName, c.file) << c.text;
        EXPECT_EQ(ref.maxWidth, c.width) << c.text;
    }
}

TEST(MarkupSyntax, LinksAndTableCells)
{
    juce::String target;
    // Only the first link of a line is turned into coloured bold markup and reported through
    // target; a second one such as [[b]] stays in the text as written. Without a label the address
    // itself is shown.
    EXPECT_EQ(parseLink("[[target|Home]] and [[b]]", target), "<c:linkcolour>*Home*</c> and [[b]]");
    EXPECT_EQ(target, "target");
    EXPECT_EQ(parseLink("see [[https://x.org]]", target), "see <c:linkcolour>*https://x.org*</c>");
    EXPECT_EQ(target, "https://x.org");
    // A link around an image returns the bare image markup, without the colour tag and the stars,
    // so that it can still be read as an image.
    EXPECT_EQ(parseLink("[[home|{{logo.svg}}]]", target), "{{logo.svg}}");
    EXPECT_EQ(target, "home");
    // The target is cleared when no complete link is found. Callers can therefore reuse one string
    // without an old address surviving.
    EXPECT_EQ(parseLink("no [[ link", target), "no [[ link");
    EXPECT_TRUE(target.isEmpty());

    // The leading ^ or | of each result comes from the isHeader flag, not from the cell text, so
    // "| a " stands for a plain cell holding " a " with its spaces kept.
    auto cells = [](const char* row)
    {
        std::vector<std::string> out;
        for (const auto& c : splitTableRow(row))
            out.push_back((c.isHeader ? "^" : "|") + c.text.toStdString());
        return out;
    };
    using V = std::vector<std::string>;
    // A cell counts once a delimiter closes it, so the open " b" of the next row is dropped. A bar
    // inside [[x|y]] belongs to the link and does not split the cell.
    EXPECT_EQ(cells("| a | b |"), (V{"| a ", "| b "}));
    EXPECT_EQ(cells("| a | b"), (V{"| a "}));
    EXPECT_EQ(cells("^ A ^ B ^"), (V{"^ A ", "^ B "}));
    EXPECT_EQ(cells("| [[x|y]] | c |"), (V{"| [[x|y]] ", "| c "}));
    EXPECT_EQ(cells("| [[x|y]]"), (V{"| [[x|y"}));
    EXPECT_EQ(cells("| [[x|y"), (V{"| [[x"}));
    EXPECT_EQ(cells("|"), V{});
}

TEST(MarkupSyntax, InlineMarkup)
{
    const auto b = boldRun, i = italicRun;
    (void)i;
    // Each line ends in its own " \n" run at scale 1.00, even after a heading. One to five hashes
    // followed by a space make a heading; six, or a missing space, stay text. A closing star ends
    // bold even where the heading or the block's style had set it, so " y" in the first case has
    // style 0. Two backslashes break the line inside a run, and an unknown tag stays visible, with
    // its "<" as a run of its own.
    const struct
    {
        const char* line;
        int style;
        std::string runs;
    } cases[] = {
        {"# Title *x* y", 0, "[Title |1|2.10][x|1|2.10][ y|0|2.10][ \n|0|1.00]"},
        {"##### small", 0, "[small|1|1.10][ \n|0|1.00]"},
        {"#Title", 0, "[#Title|0|1.00][ \n|0|1.00]"},
        {"###### six", 0, "[###### six|0|1.00][ \n|0|1.00]"},
        {"Price 2*3", 0, "[Price 2|0|1.00][3|1|1.00][ \n|1|1.00]"},
        {"a_b_c", 0, "[a|0|1.00][b|2|1.00][c|0|1.00][ \n|0|1.00]"},
        {"<c:red>red</c> <b> x", 0, "[red|0|1.00][ <|0|1.00][b> x|0|1.00][ \n|0|1.00]"},
        {"<c#F00 unclosed", 0, "[<|0|1.00][c#F00 unclosed|0|1.00][ \n|0|1.00]"},
        {"one\\\\two", 0, "[one\ntwo|0|1.00][ \n|0|1.00]"},
        {"Head", b, "[Head|1|1.00][ \n|1|1.00]"},
        {"*Head*", b, "[Head|1|1.00][ \n|0|1.00]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsOf(parseInlineRuns(juce::StringArray(c.line), c.style)), c.runs) << c.line;

    // Switches stay in force across the lines of a block.
    juce::StringArray lines;
    lines.add("*a");
    lines.add("b");
    EXPECT_EQ(runsOf(parseInlineRuns(lines, 0)), "[a|1|1.00][ \n|1|1.00][b|1|1.00][ \n|1|1.00]");
    // The colour tag is reported without its angle brackets, and also when nothing closes it.
    EXPECT_EQ(parseInlineRuns(juce::StringArray("<c:red>x"), 0).lastColourTag, "c:red");
}

TEST(MarkupSyntax, MarkdownConversion)
{
    // Double stars become single ones and single stars become underscores, so the two must not be
    // confused on the way. A row of dashes turns the row above into a ^ header only right after
    // the first row; further down it is just dropped, and a row with colons is left alone. Link
    // text begins at the first open bracket, hence "note] see [x". Of the bracketed addresses here
    // only the mailto one becomes a link.
    const struct
    {
        const char* markdown;
        const char* markup;
    } cases[] = {
        {"* item\n+ item\n- item\n  * sub", "- item\n- item\n- item\n  - sub"},
        {"![Logo](logo.svg) text", "{{logo.svg}} text"},
        {"See [the manual](manual.pdf).", "See [[manual.pdf|the manual]]."},
        {"[a](b) and [c](d)", "[[b|a]] and [[d|c]]"},
        {"[![Logo](logo.svg)](home)", "[[home|{{logo.svg}}]]"},
        {"[note] see [x](y)", "[[y|note] see [x]]"},
        {"<mailto:support>", "[[mailto:support]]"},
        {"<b> <https://x>", "<b> <https://x>"},
        {"<ftp://x>", "<ftp://x>"},
        {"https://bare.org", "https://bare.org"},
        {"| A | B |\n|---|---|\n| 1 | 2 |", "^ A ^ B ^\n| 1 | 2 |"},
        {"| A | B |\n|:--|--:|\n| 1 | 2 |", "| A | B |\n|:--|--:|\n| 1 | 2 |"},
        {"| A |\n|---|\n| 1 |\n| - |\n| 2 |", "^ A ^\n| 1 |\n| 2 |"},
        {"**bold** and *italic* and __bold__ and _italic_", "*bold* and _italic_ and *bold* and _italic_"},
        {"snake_case a*b %%%BarelyML%%%Bold%%%", "snake_case a_b *"},
        {"###### six\nTitle\n===\n> quote\n`code`", "###### six\nTitle\n===\n> quote\n`code`"},
        {"", ""},
        {"line\n", "line\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertFromMarkdown(c.markdown), c.markup) << c.markdown;
}

TEST(MarkupSyntax, LinesGroupIntoBlocks)
{
    // Writes each block as a kind letter and its number of lines, so "T3P1" is a three-line table
    // followed by one plain line. The letters are indexed by the numeric value of kind: reordering
    // that enum means reordering "LAITKP" as well.
    auto kinds = [](const char* markup)
    {
        std::string out;
        for (const auto& b : splitIntoBlocks(markup))
            out += "LAITKP"[int(b.kind)] + std::to_string(b.lines.size());
        return out;
    };
    EXPECT_EQ(kinds("one\ntwo\nthree"), "P3");
    // The blank line closes the paragraph but is still counted as one of its lines, which gives 2
    // and then 1.
    EXPECT_EQ(kinds("a\n\nb"), "P2P1");
    EXPECT_EQ(kinds("a\n- x\nb"), "P1L1P1");
    EXPECT_EQ(kinds("^ A ^\n| 1 |\n| 2 |\nafter"), "T3P1");
    // A line containing a link gets a block of its own, so the plain line after it starts a new
    // one instead of joining it.
    EXPECT_EQ(kinds("text [[x]] more\nplain"), "K1P1");
    EXPECT_EQ(kinds("INFO: x\n{{a.svg}}"), "A1I1");
    EXPECT_EQ(kinds(""), "");
}

TEST(MarkupSyntax, OnlyWebAndMailAddressesOpen)
{
    const struct
    {
        const char* address;
        bool opens;
    } cases[] = {{"https://example.org/a?b=c", true}, {"http://x", true}, {"mailto:someone@example.org", true},
                 {"HTTPS://X.ORG", true},             {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                 {"manual.pdf", false},               {"https://", false},           {"https://x\"; rm -rf ~", false},
                 {"https://x/`id`", false},           {"https://x\n", false},        {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isOpenableAddress(c.address), c.opens) << c.address;
}

// ---------------------------------------------------------------------------

TEST(MarkupDisplay, EmptyMarkupLeavesOnlyTheMargins)
{
    BarelyMLDisplay display;
    display.setSize(400, 220);
    display.setMarkup({});
    EXPECT_EQ(display.getNumBlocks(), 0);
    // With no blocks, the content is just the 20 pixels above and the 20 below, well short of the
    // 220 that would call for a scroll bar.
    EXPECT_EQ(display.getContent().getHeight(), 40);
    EXPECT_FALSE(display.getViewport().getVerticalScrollBar().isVisible());
}

TEST(MarkupDisplay, BlocksAreStackedWithTheirHeights)
{
    BarelyMLDisplay display;
    display.setSize(400, 1000);
    // Eight lines make five blocks: the three plain lines share one, the item, the warning and the
    // image have one each, and the two table rows share the last.
    display.setMarkup("one\ntwo\nthree\n  - item\nWARNING: careful\n{{a.svg}}\n^ A ^ B ^\n| a | b |");
    ASSERT_EQ(display.getNumBlocks(), 5);

    auto* text = dynamic_cast<BarelyMLDisplay::TextBlock*>(display.getBlock(0));
    ASSERT_NE(text, nullptr);
    // Spaces are taken out because each line ends in a space and a newline. What remains is 11
    // letters and 3 newlines, so 14 characters.
    EXPECT_EQ(text->text.getText().removeCharacters(" ").length(), juce::String("onetwothree\n\n\n").length());
    juce::TextLayout layout;
    layout.createLayout(text->text, 360.0f);
    // The width is the display's 400 less a margin of 20 on either side. The text height plus 5 is
    // cut to a whole number before the last 10 are added, so the order of the cast matters.
    EXPECT_EQ(text->getBounds(), juce::Rectangle<int>(20, 20, 360, int(layout.getHeight() + 5.0f) + 10));

    auto* item = dynamic_cast<BarelyMLDisplay::ListItem*>(display.getBlock(1));
    ASSERT_NE(item, nullptr);
    // Two leading spaces give an indent of 30 pixels, and the marker column takes another 30, so
    // the item's text starts at 60.
    EXPECT_EQ(item->indent, 30);
    EXPECT_EQ(item->indent + item->markerWidth, 60);
    // The next block starts 10 pixels above the bottom of this one: the 10 added to the
    // component's height do not push its neighbours down.
    EXPECT_EQ(item->getY(), text->getBottom() - 10);

    auto* warning = dynamic_cast<BarelyMLDisplay::AdmonitionBlock*>(display.getBlock(2));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->kind, 4);
    EXPECT_GE(warning->heightForWidth(360.0f), 20.0f);

    auto* image = dynamic_cast<BarelyMLDisplay::ImageBlock*>(display.getBlock(3));
    ASSERT_NE(image, nullptr);
    // No file source was set on the display, so the block shows a message in place of the picture
    // and keeps a height of 20.
    EXPECT_EQ(image->message.getText(), "no file source. ");
    EXPECT_EQ(image->heightForWidth(300.0f), 20.0f);

    auto* table = dynamic_cast<BarelyMLDisplay::TableBlock*>(display.getBlock(4));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isFullWidth());
    // A full-width block ignores the side margins and spans the whole 400 pixels; the table puts
    // its own 20 pixels in front of the first column instead.
    EXPECT_EQ(table->getX(), 0);
    EXPECT_EQ(table->getWidth(), 400);
    const auto& widths = table->table.columnWidths;
    ASSERT_EQ(widths.size(), 2);
    EXPECT_EQ(table->table.getWidth(), int(20 + widths[0] + 22 + widths[1] + 22));
    const auto& heights = table->table.rowHeights;
    // Each of the two rows adds 20 to its text height, and 2 more come on top. The result follows
    // from the rows, so even a width of 0 gives the full height.
    EXPECT_FLOAT_EQ(table->heightForWidth(0), heights[0] + heights[1] + 2 * 20 + 2);
    EXPECT_TRUE(table->table.rows[0]->getFirst()->isHeader);
    EXPECT_TRUE(table->table.rows[0]->getFirst()->text.getAttribute(0).font.isBold());
    EXPECT_FALSE(table->table.rows[1]->getFirst()->text.getAttribute(0).font.isBold());

    const int bottom = display.getBlock(4)->getBottom();
    EXPECT_EQ(display.getContent().getHeight(), bottom + 20);
}

TEST(MarkupDisplay, AdmonitionAndBackgroundArePaintedWhereTheySay)
{
    BarelyMLDisplay display;
    display.setSize(300, 100);
    display.backgroundColour = juce::Colours::white;
    display.setMarkup("WARNING: careful");
    auto* block = display.getBlock(0);
    juce::Image image(juce::Image::ARGB, block->getWidth(), block->getHeight(), true);
    {
        juce::Graphics g(image);
        block->paintEntireComponent(g, false);
    }
    const juce::Colour orange(0xFFFFAA55);
    // The samples fall on the square at the left, near the bottom edge and on the right edge. The
    // later ones, just below the square and just to the right of it, catch a shape drawn too
    // large.
    EXPECT_EQ(image.getPixelAt(10, 10), orange);
    EXPECT_EQ(image.getPixelAt(20, block->getHeight() - 3), orange);
    EXPECT_EQ(image.getPixelAt(block->getWidth() - 1, block->getHeight() / 2), orange);
    EXPECT_NE(image.getPixelAt(10, 22).getAlpha(), 255); // below the square: nothing
    EXPECT_NE(image.getPixelAt(23, 2), orange);

    const auto snapshot = display.createComponentSnapshot(display.getLocalBounds());
    EXPECT_EQ(snapshot.getPixelAt(0, 0).getAlpha(), 0); // rounded corner
    EXPECT_EQ(snapshot.getPixelAt(150, 5), juce::Colours::white);
}

TEST(MarkupDisplay, ClicksOpenLinksThroughTheHandlerThenTheSystem)
{
    OpenerSpy spy;
    // The display keeps a plain pointer to the handler, so the handler is declared first and
    // destroyed after it.
    RecordingLinks handler;
    BarelyMLDisplay display;
    display.linkHandler = &handler;
    display.setSize(400, 300);
    display.setMarkup("Go [[https://example.org|home]] now\n| [[mailto:a@b.org|mail]] | x |");
    auto* block = display.getBlock(0);
    ASSERT_EQ(block->link, "https://example.org");

    // A release 10 pixels from the press still counts as a click, while the 30 pixels of the next
    // one do not.
    click(*block, {5, 5}, {15, 5});
    EXPECT_EQ(handler.seen, juce::StringArray("https://example.org"));
    click(*block, {5, 5}, {35, 5}); // a drag, not a click
    EXPECT_EQ(handler.seen.size(), 1);
    EXPECT_TRUE(spy.opened.isEmpty());

    // A refused link goes on to the system opener, which the spy stands in for. Until here the
    // handler had accepted, so the spy's list was empty.
    handler.accept = false;
    click(*block, {5, 5}, {5, 5});
    EXPECT_EQ(spy.opened, juce::StringArray("https://example.org"));

    // Without a handler the system opener is asked straight away.
    display.linkHandler = nullptr;
    auto& table = dynamic_cast<BarelyMLDisplay::TableBlock*>(display.getBlock(1))->table;
    // The first cell begins after the table's left margin of 20, so x = 25 falls inside it. The
    // later clicks at 5 and 1000 lie before the first and beyond the last column and open nothing.
    click(table, {25, 5}, {25, 5});
    EXPECT_EQ(spy.opened[1], "mailto:a@b.org");
    click(table, {5, 5}, {5, 5}); // left of the first cell
    click(table, {1000, 5}, {1000, 5});
    EXPECT_EQ(spy.opened.size(), 2);

    // What is no web or mail address never reaches the system.
    display.setMarkup("[[file:///etc/passwd|x]]");
    // The handler is null by now, so it cannot be what stopped the address; the count stays at 2
    // because the address check refused it.
    click(*display.getBlock(0), {5, 5}, {5, 5});
    EXPECT_EQ(spy.opened.size(), 2);
}

TEST(MarkupDisplay, ScrollPositionIsKeptRelativeAcrossNewMarkup)
{
    BarelyMLDisplay display;
    display.setSize(300, 200);
    juce::String text;
    for (int i = 0; i < 60; ++i)
        text << "- line " << i << "\n";
    display.setMarkup(text);
    EXPECT_TRUE(display.getViewport().getVerticalScrollBar().isVisible());
    EXPECT_FALSE(display.getViewport().getHorizontalScrollBar().isVisible());
    const int oldHeight = display.getContent().getHeight();
    display.getViewport().setViewPosition(0, oldHeight / 2);
    // Read back instead of reusing oldHeight / 2, since a viewport limits the position to what its
    // content allows.
    const int oldPosition = display.getViewport().getViewPositionY();

    display.setMarkup(text + text);
    const int newHeight = display.getContent().getHeight();
    // The position keeps its share of the whole height: if the content doubles, a view that began
    // halfway down the old text begins halfway down the new one. The tolerance of 1 allows for
    // rounding.
    const int expected = int(double(newHeight) * oldPosition / oldHeight);
    EXPECT_NEAR(display.getViewport().getViewPositionY(), expected, 1);
}

// ---------------------------------------------------------------------------

TEST(AboutBox, HoldsLogosTextAndOk)
{
    auto box = createAboutBox(nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getNumCustomComponents(), 2);
    auto* logo = box->getCustomComponent(0);
    auto* text = dynamic_cast<BarelyMLDisplay*>(box->getCustomComponent(1));
    ASSERT_NE(text, nullptr);
    // 71 by 24 keeps the proportions of the 531 by 179 picture that the logo is drawn into below:
    // 24 * 531 / 179 is about 71.2.
    EXPECT_EQ(logo->getWidth(), 71);
    EXPECT_EQ(logo->getHeight(), 24);
    EXPECT_EQ(text->getWidth(), 400);
    EXPECT_EQ(text->getHeight(), 220);
    EXPECT_GT(text->getY(), logo->getY());
    // The text is compared in full, version included, so a new version number has to be entered
    // here too.
    EXPECT_EQ(text->getMarkup(), "Version 1.2.2\n\nThe acknowledgements and licenses of the third-party code used in "
                                 "this software can be found in the user manual.");
    // The blank line belongs to the block of the version line, so the three lines make two blocks,
    // not three.
    EXPECT_EQ(text->getNumBlocks(), 2);
    EXPECT_EQ(box->getNumButtons(), 1);
    juce::StringArray buttons;
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            buttons.add(button->getButtonText());
    EXPECT_EQ(buttons, juce::StringArray("OK"));

    // Every child, the hand-placed wordmark too, lies inside the window.
    for (auto* child : box->getChildren())
        EXPECT_TRUE(box->getLocalBounds().contains(child->getBounds().withWidth(juce::jmin(child->getWidth(), 200))))
            << child->getBounds().toString();

    // The logos take the scheme's text colour in place of pure black.
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto colour = lf.findColour(PPEColourId::textColourId);
    // Stretches the drawable over the whole 531 by 179 image, so that a sampled pixel always means
    // the same spot of the picture. The image starts out transparent, so a pixel has colour only
    // where something was drawn.
    auto drawn = [](std::unique_ptr<juce::Drawable> d)
    {
        juce::Image image(juce::Image::ARGB, 531, 179, true);
        juce::Graphics g(image);
        d->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
        return image;
    };
    const auto logoImage = drawn(createAboutLogo(colour));
    EXPECT_EQ(logoImage.getPixelAt(5, 90), colour); // the frame
    const auto wordmark = createAboutWordmark(colour);
    ASSERT_NE(wordmark, nullptr);
    EXPECT_EQ(wordmark->getDrawableBounds().getWidth(), 433.0f);
}

TEST(AboutBox, MatchesItsReferencePicture)
{
    // As a desktop without translucent windows draws it (opaque, framed),
    // whatever the desktop the test runs on.
    ppeSetTranslucentWindowsOverride(false);
    auto box = createAboutBox(nullptr);
    const auto actual = box->createComponentSnapshot(box->getLocalBounds());
    // Cleared before the first ASSERT, because a failing one returns at once and would leave the
    // override on for the tests that follow.
    ppeSetTranslucentWindowsOverride(std::nullopt);
    const juce::File out(PELKO_GUI_OUTPUT_DIR);
    out.createDirectory();
    const auto actualFile = out.getChildFile("about_box.png");
    // A JUCE file stream appends to an existing file, so without the delete the new picture would
    // land behind the one from the previous run and readers would still see the old one.
    actualFile.deleteFile();
    {
        juce::FileOutputStream stream(actualFile);
        juce::PNGImageFormat().writeImageToStream(actual, stream);
    }
    const auto reference
        = juce::ImageFileFormat::loadFrom(juce::File(PELKO_GUI_REFERENCE_DIR).getChildFile("about_box.png"));
    ASSERT_TRUE(reference.isValid());
    ASSERT_EQ(reference.getBounds(), actual.getBounds()) << "see " << actualFile.getFullPathName();
    // A pixel counts once, however many of its channels are off. A channel may differ by up to 24,
    // so a difference of 24 passes and 25 counts, which leaves room for small differences in edge
    // smoothing.
    int differing = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt(x, y), r = reference.getPixelAt(x, y);
            if (std::abs(a.getRed() - r.getRed()) > 24 || std::abs(a.getGreen() - r.getGreen()) > 24
                || std::abs(a.getBlue() - r.getBlue()) > 24 || std::abs(a.getAlpha() - r.getAlpha()) > 24)
                ++differing;
        }
    EXPECT_LE(differing, 8) << "see " << actualFile.getFullPathName(); // a changed letter fails
}
