// The text side of the markup display: which line starts which block, list
// markers, admonitions, image references, table cells, links, inline runs and
// the Markdown conversion. Pure functions of their text (juce_core only), so
// they are tested and fuzzed without any component; BarelyMLDisplay turns
// their results into blocks.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace barelyml
{

// Text enters the reader through these. JUCE's string code sizes its copies
// by each character's shortest UTF-8 form, so a string holding overlong
// forms, surrogates or values past U+10FFFF (which JUCE's own validity check
// lets through) overruns its copies. Every malformed sequence becomes
// U+FFFD, and a NUL byte a space; well-formed text comes back unchanged.
juce::String textFromBytes(const void* data, size_t size);
juce::String wellFormed(const juce::String& text);

// Line tests, applied in this order to the line that begins a block.
bool isListItem(const juce::String& line);
bool isAdmonition(const juce::String& line);
bool isImage(const juce::String& line);
bool isTableRow(const juce::String& line);
bool containsLink(const juce::String& line);

// Rewrites the line's first link into its shown form (bold, in the link colour
// tag) and stores its address in linkTarget (empty when there is none). A link
// whose shown text is an image keeps the image's form.
juce::String parseLink(const juce::String& line, juce::String& linkTarget);

struct ListItemParts
{
    juce::String marker;  // "•", digits followed by ".", or empty
    int indentCharacters; // whitespace before the marker
    juce::String text;
};
ListItemParts parseListItem(const juce::String& line);

// 0 INFO, 1 HINT, 2 IMPORTANT, 3 CAUTION, 4 WARNING; -1 for none.
int admonitionKind(const juce::String& line);
// The text after the first ": ", not trimmed.
juce::String admonitionText(const juce::String& line);

struct ImageReference
{
    juce::String fileName;
    int maxWidth; // -1 without "?"; only a positive width limits the image
};
// The reference is the text after the first "{{" up to the next "}}".
ImageReference parseImageReference(const juce::String& text);

// atoi's reading of a decimal integer (leading blanks and a sign, then
// digits), saturating instead of overflowing.
int leadingInteger(const juce::String& text);

struct TableCellText
{
    juce::String text; // untrimmed
    bool isHeader;
};
// A row's cells: each starts at "^" (header) or "|" and ends before the next;
// text after the last separator is dropped; a cell with an open "[[" reaches
// past separators to the next "]]" so that a link may hold "|".
std::vector<TableCellText> splitTableRow(const juce::String& line);

// Inline markup of a block's lines as runs of one style each.
enum RunStyle : int
{
    plainRun = 0,
    boldRun = 1,  // juce::Font::bold
    italicRun = 2 // juce::Font::italic
};
struct InlineRun
{
    juce::String text;
    int style;         // RunStyle bits
    float heightScale; // 1, or a heading's factor
};
struct InlineResult
{
    std::vector<InlineRun> runs;
    // The text of the last colour tag met ("c#...", "c:..." or "/c"): kept,
    // never drawn.
    juce::String lastColourTag;
};
// initialStyle is the style of the caller's font (bold for table header cells).
// Bold and italic switches stay in force across the lines.
InlineResult parseInlineRuns(const juce::StringArray& lines, int initialStyle);

// A colour text: "#RGB", "#ARGB", "#RRGGBB", or hex digits read as ARGB;
// empty gives fallback.
uint32_t parseColourText(const juce::String& text, uint32_t fallback);

// Both take any text (through wellFormed).
juce::String convertFromMarkdown(const juce::String& markdown);

// Opening a link never goes through a shell: only web and mail addresses are
// handed to the system; anything else is text.
bool isOpenableAddress(const juce::String& address);

// How setMarkup groups lines into blocks.
enum class BlockKind
{
    listItem,
    admonition,
    image,
    table,
    linkLine,
    paragraph
};
struct BlockLines
{
    BlockKind kind;
    juce::StringArray lines;
};
std::vector<BlockLines> splitIntoBlocks(const juce::String& markup);

} // namespace barelyml
