/*
 * Turns markup text into plain data for a display to draw, and rewrites Markdown into that markup.
 * Text passes through the UTF-8 repair first, both in the converter and in the block splitter,
 * because the string calls after it rely on well-formed bytes. The splitter then classifies lines
 * with the same predicates that paragraphs use to know where to stop; the cell, list, image, link
 * and inline parsers take apart the lines of a block. No state is kept between calls: results are
 * returned by value or through a reference argument. The tests on a line depend on their order,
 * since one line can satisfy several.
 */
#include "gui/controls/BarelyMLSyntax.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace barelyml
{

namespace
{

// The index in this table is the number admonitionKind returns, so reordering the entries changes
// the meaning of stored kinds. The loop there has the count 5 written out and must follow any
// change of length.
const char* const admonitionPrefixes[] = {"INFO: ", "HINT: ", "IMPORTANT: ", "CAUTION: ", "WARNING: "};

bool onlyDigits(const juce::String& s) { return s.containsOnly("0123456789"); }

bool onlyWhitespace(const juce::String& s) { return s.trimStart().isEmpty(); }

// Index of the first "]]" that follows the "[[" at a, or -1.
int closingBrackets(const juce::String& s, int a) { return a < 0 ? -1 : s.indexOf(a + 2, "]]"); }

int firstSeparator(const juce::String& s, int from)
{
    for (int i = from; i < s.length(); ++i)
        if (s[i] == '|' || s[i] == '^')
            return i;
    return -1;
}

// The length of the well-formed UTF-8 sequence at s (n bytes left), or 0.
size_t sequenceLength(const uint8_t* s, size_t n)
{
    // Reads s[0] without a check, so n must be at least 1; both callers loop while bytes remain.
    const uint8_t b = s[0];
    if (b < 0x80)
        return 1;
    // Stays 0 for lead bytes that can start nothing: continuation bytes 80 to BF, C0 and C1, and
    // F5 upwards.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF; // the second byte's range
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF)
    {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = b == 0xED ? 0x9F : 0xBF; // no surrogate
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;  // no overlong form
        high = b == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    }
    // The test against n comes before s[1] is read, so a sequence cut off by the end of the data
    // is refused without reading past it.
    if (length == 0 || length > n || s[1] < low || s[1] > high)
        return 0;
    // The second byte had its own range above; the third and fourth just need to be continuation
    // bytes, 80 to BF.
    for (size_t i = 2; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// The bytes as well-formed UTF-8, or nothing when they are that already.
bool repairUTF8(const uint8_t* s, size_t n, std::string& repaired)
{
    // The first pass looks for the first malformed sequence or NUL, so text that needs no change
    // is not copied.
    size_t at = 0;
    while (at < n)
    {
        const size_t length = sequenceLength(s + at, n - at);
        if (length == 0 || s[at] == 0)
            break;
        at += length;
    }
    // False leaves repaired untouched, and the caller must go on with its original bytes.
    if (at == n)
        return false;
    // The good prefix is taken over whole and the second loop continues from there. For the bytes
    // 41 C0 80 the prefix is "A"; C0 and 80 then become one U+FFFD each, so three bytes grow to
    // seven.
    repaired.assign(reinterpret_cast<const char*>(s), at);
    while (at < n)
    {
        const size_t length = sequenceLength(s + at, n - at);
        if (length == 0)
        {
            repaired += "\xEF\xBF\xBD"; // U+FFFD, for one byte at a time
            ++at;
        }
        else
        {
            // A NUL is a valid one-byte sequence, but a juce::String would end at it and lose the
            // text behind, so it becomes a space.
            if (s[at] == 0)
                repaired += ' ';
            else
                repaired.append(reinterpret_cast<const char*>(s + at), length);
            at += length;
        }
    }
    return true;
}

} // namespace

juce::String textFromBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    // One bad byte grows to three, so a quarter of INT_MAX (536870911) becomes at most 1610612733
    // bytes, which still fits the int length passed to fromUTF8. Input beyond the limit is
    // dropped.
    size = std::min<size_t>(size, INT_MAX / 4); // room for every byte to become U+FFFD
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string repaired;
    if (repairUTF8(bytes, size, repaired))
        return juce::String::fromUTF8(repaired.data(), int(repaired.size()));
    return juce::String::fromUTF8(static_cast<const char*>(data), int(size));
}

juce::String wellFormed(const juce::String& text)
{
    // A juce::String keeps UTF-8 bytes: these are read as they lie, not decoded.
    const char* raw = text.toRawUTF8();
    // The length runs to the terminator, so the NUL replacement in repairUTF8 never comes into
    // play here.
    const size_t size = std::strlen(raw);
    std::string repaired;
    if (repairUTF8(reinterpret_cast<const uint8_t*>(raw), size, repaired))
        return juce::String::fromUTF8(repaired.data(), int(repaired.size()));
    return text;
}

bool isListItem(const juce::String& line)
{
    // A failed number test doesn't settle the matter: in "- one. two" the text before ". " is "-
    // one", which is no number, yet the dash test below accepts the line.
    const int n = line.indexOf(". ");
    if (n >= 1 && onlyDigits(line.substring(0, n).trim()))
        return true;
    const int m = line.indexOf("- ");
    return m >= 0 && onlyWhitespace(line.substring(0, m));
}

bool isAdmonition(const juce::String& line) { return admonitionKind(line) >= 0; }

bool isImage(const juce::String& line)
{
    // Blanks after the closing brackets are tolerated, but the opening ones must stand in the
    // first column.
    const auto trimmed = line.trim();
    if (line.startsWith("{{") && trimmed.endsWith("}}"))
        return true;
    if (!line.startsWith("[[") || !trimmed.endsWith("]]"))
        return false;
    // A link that shows an image counts as an image line: "[[page|{{a.png}}]]" passes, while
    // "[[page|text]]" is left to containsLink.
    const int open = line.indexOf("{{");
    return open >= 0 && line.indexOf(open + 2, "}}") >= 0;
}

bool isTableRow(const juce::String& line) { return line.startsWith("^") || line.startsWith("|"); }

// Without "[[" the index is -1, which closingBrackets passes through as -1, so no separate check
// is needed.
bool containsLink(const juce::String& line) { return closingBrackets(line, line.indexOf("[[")) >= 0; }

// For "see [[a|b]] now" the brackets are found at 4 and 9, the target becomes "a" and the result
// is "see <c:linkcolour>*b*</c> now". Later links in the line stay as written.
juce::String parseLink(const juce::String& line, juce::String& linkTarget)
{
    const int a = line.indexOf("[[");
    const int b = closingBrackets(line, a);
    if (a < 0 || b < 0)
    {
        linkTarget = {};
        return line;
    }
    const auto inner = line.substring(a + 2, b);
    const int bar = inner.indexOf("|");
    // Without a bar the address serves as its own shown text.
    const auto shown = bar >= 0 ? inner.substring(bar + 1) : inner;
    linkTarget = bar >= 0 ? inner.substring(0, bar) : inner;

    const auto before = line.substring(0, a);
    const auto after = line.substring(b + 2);
    const int imageOpen = shown.indexOf("{{");
    // An image keeps its braces bare so that parseImageReference can still find them. This needs a
    // bar: without one the braces are part of the address.
    if (bar >= 0 && imageOpen >= 0 && shown.indexOf(imageOpen + 2, "}}") >= 0)
        return before + shown + after;
    // The asterisks and tags are markup for parseInlineRuns, which switches bold at each asterisk
    // and removes the tags from the drawn text.
    return before + "<c:linkcolour>*" + shown + "*</c>" + after;
}

ListItemParts parseListItem(const juce::String& line)
{
    const int n = line.indexOf(". ");
    if (n > 0)
    {
        // "  12. abc" has its dot at 4: the head is "  12", the marker "12.", the indent 2 and the
        // text "abc".
        const auto head = line.substring(0, n);
        const auto digits = head.trimStart();
        if (onlyDigits(digits))
            return {digits + ".", head.length() - digits.length(), line.substring(n + 2).trimStart()};
    }
    const int m = line.indexOf("- ");
    const auto before = line.substring(0, juce::jmax(m, 0));
    // The bullet is spelled as UTF-8 bytes and decoded explicitly, because juce::String's plain
    // char constructor expects ASCII. "    - x" gives an indent of 4 and the text "x".
    if (onlyWhitespace(before))
        return {juce::String(juce::CharPointer_UTF8("\xe2\x80\xa2")), m < 0 ? 0 : m,
                line.substring(m + 2).trimStart()};
    return {{}, 0, line};
}

// The match is case-sensitive and starts at the first column, so "info: x" or an indented prefix
// gives -1.
int admonitionKind(const juce::String& line)
{
    for (int k = 0; k < 5; ++k)
        if (line.startsWith(admonitionPrefixes[k]))
            return k;
    return -1;
}

// In an admonition line the first ": " is the one that ends the prefix, so later colons survive:
// "HINT: a: b" gives "a: b". A line without ": " gives an empty string.
juce::String admonitionText(const juce::String& line) { return line.fromFirstOccurrenceOf(": ", false, false); }

int leadingInteger(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    // One more than INT_MAX, so that a negative number can still reach INT_MIN. Clamping at each
    // digit keeps the product far inside long long however many digits follow: "-3000000000" is
    // held at 2147483648 and returned as INT_MIN.
    constexpr long long ceiling = (long long)INT_MAX + 1;
    long long value = 0;
    while (juce::CharacterFunctions::isDigit(*p))
        value = juce::jmin<long long>(value * 10 + (p.getAndAdvance() - '0'), ceiling);
    value = negative ? -value : value;
    // A positive value held at the ceiling comes down to INT_MAX here; text without digits gives
    // 0.
    return int(juce::jlimit<long long>(INT_MIN, INT_MAX, value));
}

ImageReference parseImageReference(const juce::String& text)
{
    // A missing "{{" gives an empty file name; a missing "}}" takes the rest of the text.
    const auto reference = text.fromFirstOccurrenceOf("{{", false, false).upToFirstOccurrenceOf("}}", false, false);
    const int q = reference.indexOf("?");
    if (q < 0)
        return {reference, -1};
    // "{{pic.png?200}}" gives "pic.png" and 200. Nothing numeric after the question mark gives 0,
    // which sets no limit.
    return {reference.substring(0, q), leadingInteger(reference.substring(q + 1))};
}

std::vector<TableCellText> splitTableRow(const juce::String& line)
{
    std::vector<TableCellText> cells;
    // Text before the first separator belongs to no cell and is skipped.
    int pos = firstSeparator(line, 0);
    while (pos >= 0)
    {
        // The separator on a cell's left decides its kind, so "^A|b|" gives the header "A" and the
        // plain cell "b"; the last bar opens a cell that never closes.
        const bool header = line[pos] == '^';
        const int next = firstSeparator(line, pos + 1);
        if (next < 0)
            break; // no closing separator: the rest is dropped
        auto text = line.substring(pos + 1, next);
        int end = next;
        const int open = text.indexOf("[[");
        if (open >= 0 && !text.contains("]]"))
        {
            // The bar inside a link has cut the cell short. In "|[[a|b]]|" the first cut gives
            // "[[a"; the search finds "]]" at 6 and the next separator at 8, so the cell becomes
            // "[[a|b]]".
            const int close = line.indexOf(pos + 1 + open + 2, "]]");
            if (close >= 0)
            {
                const int after = firstSeparator(line, close);
                if (after < 0)
                {
                    cells.push_back({line.substring(pos + 1, close), header});
                    break;
                }
                end = after;
                text = line.substring(pos + 1, end);
            }
        }
        cells.push_back({text, header});
        // The closing separator also opens the next cell, so the scan resumes on it, not behind
        // it.
        pos = end;
    }
    return cells;
}

InlineResult parseInlineRuns(const juce::StringArray& lines, int initialStyle)
{
    struct Parser
    {
        InlineResult result;

        void append(const juce::String& text, int style, float scale)
        {
            // Adjacent markers would otherwise leave empty runs, as before the first asterisk of
            // "*a*".
            if (text.isNotEmpty())
                result.runs.push_back({text, style, scale});
        }

        void parse(const juce::StringArray& input, int style, float scale, bool endLines)
        {
            static const struct
            {
                const char* marker;
                // Each marker includes its space, so "## x" cannot match "# ", and six hashes
                // match none and stay text.
                float factor;
            } headings[] = {{"##### ", 1.1f}, {"#### ", 1.25f}, {"### ", 1.42f}, {"## ", 1.7f}, {"# ", 2.1f}};

            // Text keeps the style passed in until the first marker; from then on the style is
            // rebuilt from these two switches. They are declared outside the loop so that bold
            // opened on one line lasts into the next.
            bool bold = false, italic = false;
            for (auto line : input)
            {
                // Two backslashes become a line break inside the line. This happens before the
                // heading test, so both halves of a heading keep its size.
                line = line.replace("\\\\", "\n");
                bool heading = false;
                for (const auto& h : headings)
                    if (line.startsWith(h.marker))
                    {
                        // The heading's own switches start from its bold font;
                        // the block's style is left as it was.
                        parse(juce::StringArray(line.substring(int(strlen(h.marker)))), style | boldRun,
                              scale * h.factor, false);
                        heading = true;
                        break;
                    }
                if (!heading)
                    scanLine(line, style, bold, italic, scale);
                // The recursive call for a heading passes false, so the line end is added once,
                // here, at the block's own scale. An empty line still yields this run.
                if (endLines)
                    append(" \n", style, scale);
            }
        }

        void scanLine(juce::String rest, int& style, bool& bold, bool& italic, float scale)
        {
            // Whichever marker comes first is handled, then the search restarts on what is left.
            // Each pass drops at least one character or returns, so the loop ends. "a*b*c" gives
            // "a" plain, "b" bold, "c" plain.
            while (rest.isNotEmpty())
            {
                const int star = rest.indexOf("*");
                const int under = rest.indexOf("_");
                const int angle = rest.indexOf("<");
                auto before = [](int a, int b) { return a >= 0 && (b < 0 || a < b); };
                if (before(star, under) && before(star, angle))
                {
                    append(rest.substring(0, star), style, scale);
                    rest = rest.substring(star + 1);
                    bold = !bold;
                    style = (bold ? boldRun : 0) | (italic ? italicRun : 0);
                }
                else if (before(under, star) && before(under, angle))
                {
                    append(rest.substring(0, under), style, scale);
                    rest = rest.substring(under + 1);
                    italic = !italic;
                    style = (bold ? boldRun : 0) | (italic ? italicRun : 0);
                }
                else if (angle < 0)
                {
                    append(rest, style, scale);
                    return;
                }
                else
                {
                    const int close = rest.indexOf(angle + 1, ">");
                    // An unclosed "<" gives an empty tag, which matches none of the prefixes; the
                    // colour branch can therefore rely on close being valid.
                    const auto tag = close >= 0 ? rest.substring(angle + 1, close) : juce::String();
                    if (tag.startsWith("c#") || tag.startsWith("c:") || tag.startsWith("/c"))
                    {
                        append(rest.substring(0, angle), style, scale);
                        result.lastColourTag = tag;
                        rest = rest.substring(close + 1);
                    }
                    else
                    {
                        // Any other "<" is ordinary text. It goes out with what precedes it, and
                        // scanning resumes right behind it so that later markers still work.
                        append(rest.substring(0, angle + 1), style, scale);
                        rest = rest.substring(angle + 1);
                    }
                }
            }
        }
    } parser;

    // Other font bits, such as underline, are masked off; the runs carry bold and italic alone.
    int style = initialStyle & (boldRun | italicRun);
    parser.parse(lines, style, 1.0f, true);
    // A member of a local is not moved implicitly on return; without std::move the runs would be
    // copied.
    return std::move(parser.result);
}

uint32_t parseColourText(const juce::String& text, uint32_t fallback)
{
    // Read from the text's own characters, never from a copy: JUCE sizes a
    // copy by the shortest form of each character, so a copy of text in a
    // longer (overlong) UTF-8 form is cut short and loses its terminator.
    auto rest = text.getCharPointer();
    const bool hash = *rest == '#';
    if (hash)
        ++rest;
    // Counts all characters after the hash, hex or not, and this count selects the short and
    // opaque forms. A lone "#" gives the fallback.
    const size_t count = rest.length();
    if (count == 0)
        return fallback;
    uint32_t value = 0;
    const auto add = [&value](juce::juce_wchar c) {
        const int digit = juce::CharacterFunctions::getHexDigitValue(c);
        // Characters that are no hex digits are skipped. Beyond eight digits the earliest are
        // shifted out, so the last eight remain.
        if (digit >= 0)
            value = (value << 4) + uint32_t(digit);
    };
    // "#rgb" and "#argb" double each digit; "#rgb" and "#rrggbb" are opaque.
    const bool doubled = hash && (count == 3 || count == 4);
    // The two digits must go in first to end up in the alpha byte: "#f80" becomes FF, then FF 88
    // 00, so 0xFFFF8800. Without a hash nothing is added, and "ff0000" has alpha 0.
    if (hash && (count == 3 || count == 6))
    {
        add('F');
        add('F');
    }
    for (juce::juce_wchar c = rest.getAndAdvance(); c != 0; c = rest.getAndAdvance())
    {
        add(c);
        if (doubled)
            add(c);
    }
    return value;
}

namespace
{

// A row of bars and blanks passes as well, which is why the look-ahead for a header also asks for
// a "-".
bool onlyTableRuleCharacters(const juce::String& s) { return s.isNotEmpty() && s.containsOnly("| -\t"); }

juce::String convertImages(juce::String line)
{
    for (;;)
    {
        const int p = line.indexOf("![");
        if (p < 0)
            return line;
        const int q = line.indexOf(p + 2, "](");
        const int last = line.lastIndexOf("](");
        // A ")" behind the last "](" also lies behind this earlier one, so the search for r below
        // cannot fail.
        if (q < 0 || line.indexOf(last + 2, ")") < 0)
            return line;
        // Each pass removes one ")", so this ends.
        const int r = line.indexOf(q + 2, ")");
        // The alternative text is dropped: "![alt](p.png)" becomes "{{p.png}}".
        line = line.substring(0, p) + "{{" + line.substring(q + 2, r) + "}}" + line.substring(r + 1);
    }
}

juce::String convertLinks(juce::String line)
{
    int from = 0;
    for (;;)
    {
        const int a = line.indexOf(from, "[");
        if (a < 0)
            return line;
        const int q = line.indexOf(a + 1, "](");
        const int last = line.lastIndexOf("](");
        if (q < 0 || line.indexOf(last + 2, ")") < 0)
            return line;
        const int r = line.indexOf(q + 2, ")");
        // Address and text change places: "[x](u)" becomes "[[u|x]]".
        const auto link = "[[" + line.substring(q + 2, r) + "|" + line.substring(a + 1, q) + "]]";
        line = line.substring(0, a) + link + line.substring(r + 1);
        // Continues behind the new link; otherwise its own "[[" would be taken for the start of
        // another.
        from = a + link.length();
    }
}

juce::String convertAutolinks(juce::String line)
{
    for (;;)
    {
        const int open = line.indexOf("<");
        const int close = open < 0 ? -1 : line.indexOf(open + 1, ">");
        if (close < 0)
            return line;
        const auto address = line.substring(open + 1, close);
        if (!address.startsWith("http://") && !address.startsWith("https://") && !address.startsWith("mailto:"))
            return line;
        // Each pass takes away one "<", so the loop ends.
        line = line.substring(0, open) + "[[" + address + "]]" + line.substring(close + 1);
    }
}

juce::String replaceFirst(const juce::String& line, const char* from, const char* to)
{
    const int i = line.indexOf(from);
    return i < 0 ? line : line.substring(0, i) + to + line.substring(i + int(strlen(from)));
}

} // namespace

juce::String convertFromMarkdown(const juce::String& markdown)
{
    juce::StringArray lines;
    lines.addLines(wellFormed(markdown));
    juce::String result;
    bool inTable = false;
    for (int i = 0; i < lines.size(); ++i)
    {
        auto line = lines[i];
        // Bullets are rewritten before the emphasis replacement at the end, which would turn their
        // "*" into "_". The markup's list test knows just "- ".
        if (line.trimStart().startsWith("* "))
            line = replaceFirst(line, "* ", "- ");
        if (line.trimStart().startsWith("+ "))
            line = replaceFirst(line, "+ ", "- ");
        // Images go first, since "![a](b)" also contains the form of a link. Thus "[![a](b)](c)"
        // becomes "[{{b}}](c)" and then "[[c|{{b}}]]", which isImage recognises.
        line = convertAutolinks(convertLinks(convertImages(line)));

        // Inside a table the rule line has done its work in marking the header, so it is dropped
        // along with its line break.
        if (inTable && onlyTableRuleCharacters(line))
            continue;
        const bool startsRow = line.trim().startsWith("|");
        if (!startsRow)
            inTable = false;
        if (!inTable && startsRow && i + 1 < lines.size() && onlyTableRuleCharacters(lines[i + 1])
            && lines[i + 1].contains("-"))
        {
            // A row followed by a rule line is the header: "|a|b|" becomes "^a^b^".
            line = line.replace("|", "^");
            inTable = true;
        }
        result << line;
        if (i + 1 < lines.size())
            result << "\n";
    }
    const juce::String placeholder("%%%BarelyML%%%Bold%%%");
    // The order matters: double markers are parked in the placeholder so that the single "*"
    // replacement cannot touch them. "**b** and *i*" becomes "*b* and _i_".
    return result.replace("**", placeholder).replace("__", placeholder).replace("*", "_").replace(placeholder, "*");
}

bool isOpenableAddress(const juce::String& address)
{
    // One blank, control character, quote, backquote or backslash anywhere refuses the whole
    // address.
    for (auto c : address)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '`' || c == '\\')
            return false;
    const auto a = address.toLowerCase();
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (a.startsWith(scheme) && a.length() > int(strlen(scheme)))
            return true;
    return false;
}

std::vector<BlockLines> splitIntoBlocks(const juce::String& markup)
{
    juce::StringArray lines;
    lines.addLines(wellFormed(markup));
    std::vector<BlockLines> blocks;
    // Must name the same tests as the chain below; a kind added there but not here would be
    // swallowed by a preceding paragraph.
    auto startsOwnBlock = [](const juce::String& l)
    { return isListItem(l) || isAdmonition(l) || isImage(l) || isTableRow(l) || containsLink(l); };

    for (int i = 0; i < lines.size();)
    {
        const auto& line = lines.getReference(i);
        // The first match wins, so "- see [[x]]" is a list item and not a link line.
        if (isListItem(line))
            blocks.push_back({BlockKind::listItem, juce::StringArray(line)}), ++i;
        else if (isAdmonition(line))
            blocks.push_back({BlockKind::admonition, juce::StringArray(line)}), ++i;
        else if (isImage(line))
            blocks.push_back({BlockKind::image, juce::StringArray(line)}), ++i;
        else if (isTableRow(line))
        {
            BlockLines table{BlockKind::table, {}};
            // Consecutive rows form one table; the first line of another kind ends it.
            while (i < lines.size() && isTableRow(lines[i]))
                table.lines.add(lines[i++]);
            blocks.push_back(std::move(table));
        }
        else if (containsLink(line))
            blocks.push_back({BlockKind::linkLine, juce::StringArray(line)}), ++i;
        else
        {
            // A paragraph keeps its trailing empty lines; the next text after
            // an empty line starts a new one.
            BlockLines paragraph{BlockKind::paragraph, {}};
            bool sawEmpty = false;
            // The body runs before the test, so at least one line is consumed and the outer loop
            // advances. The lines "a", "b", "", "", "c" give two paragraphs, the first with both
            // empty lines.
            do
            {
                sawEmpty = sawEmpty || lines[i].isEmpty();
                paragraph.lines.add(lines[i++]);
            } while (i < lines.size() && !startsOwnBlock(lines[i]) && !(sawEmpty && lines[i].isNotEmpty()));
            blocks.push_back(std::move(paragraph));
        }
    }
    return blocks;
}

} // namespace barelyml
