// Markup and Markdown text may come from any document: every parser must end,
// stay inside its text, and account for every line.
#include "gui/controls/BarelyMLSyntax.h"

#include <cstdlib>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Text that JUCE's own check calls UTF-8 is kept as it is, malformed forms
// and all, to show that the reader's entry mends it; anything else enters as
// bytes.
juce::String textOf(const uint8_t* data, size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(data);
    if (juce::CharPointer_UTF8::isValidString(chars, int(size)))
        return juce::String::fromUTF8(chars, int(size));
    return barelyml::textFromBytes(data, size);
}

void exerciseMarkup(const juce::String& markup)
{
    // Only the reader's entries see the text as it came.
    const juce::String text = barelyml::wellFormed(markup);
    check(barelyml::wellFormed(text).toRawUTF8() == text.toRawUTF8());
    juce::StringArray lines;
    lines.addLines(text);
    int covered = 0;
    for (const auto& block : barelyml::splitIntoBlocks(markup))
    {
        check(block.lines.size() > 0);
        covered += block.lines.size();
        juce::String link;
        for (const auto& line : block.lines)
        {
            const auto linked = barelyml::parseLink(line, link);
            const auto item = barelyml::parseListItem(linked);
            check(item.indentCharacters >= 0 && item.indentCharacters <= line.length());
            barelyml::parseImageReference(linked);
            barelyml::admonitionText(line);
            for (const auto& cell : barelyml::splitTableRow(line))
            {
                check(cell.text.length() < line.length());
                barelyml::parseInlineRuns(juce::StringArray(cell.text), barelyml::boldRun);
            }
            barelyml::parseColourText(line, 0xff000000);
            barelyml::isOpenableAddress(link);
        }
        barelyml::parseInlineRuns(block.lines, barelyml::plainRun);
    }
    check(covered == lines.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const auto text = textOf(data, size);
    exerciseMarkup(text);
    exerciseMarkup(barelyml::convertFromMarkdown(text));
    return 0;
}
