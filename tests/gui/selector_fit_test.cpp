// Drop-down values at the window's default size: for every factory design,
// every selector of both views shows its value whole or in a shorter form
// that fits (never cut with an ellipsis, never below the least legible font
// size), and names the whole value on hover when it shows a shorter form.
#include "gui/PPEFonts.h"
#include "gui/controls/PPEParamSelector.h"
#include "gui/views/PPEAdvancedViewComponent.h"
#include "gui/views/PPESimpleViewComponent.h"
#include "patch/bank.h"
#include "both_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

void forEachSelector(juce::Component& root, const std::function<void(PPEParamSelector&)>& f)
{
    for (auto* child : root.getChildren())
    {
        if (auto* selector = dynamic_cast<PPEParamSelector*>(child))
            if (selector->isShowing() || selector->getParentComponent() != nullptr)
                f(*selector);
        forEachSelector(*child, f);
    }
}

// Every selector of both views of a patch at the default size.
void forEachSelectorOfBothViews(const metapatch_t& patch, const std::function<void(PPEParamSelector&)>& f)
{
    BothViews views(patch);
    forEachSelector(views.advanced, f);
    forEachSelector(views.simple, f);
}

TEST(SelectorFit, NoSelectorOfAnyFactoryDesignIsCutAtTheDefaultSize)
{
    std::vector<metapatch_t> bank(metapatch_bank_size);
    metapatch_bank_load_factory(bank.data());
    std::set<std::string> cut, shortened;
    int checked = 0;
    for (const auto& patch : bank)
    {
        if (patch.name[0] == 0)
            continue;
        forEachSelectorOfBothViews(patch, [&](PPEParamSelector& s) {
            if (!s.isValid() || s.getWidth() <= 0)
                return;
            ++checked;
            const auto fitted = s.getFittedText();
            EXPECT_GE(fitted.fontHeight, PPEParamSelector::minFontHeight);
            if (fitted.cut)
                cut.insert((s.getText() + " (" + juce::String(s.getWidth()) + " px, room " +
                            juce::String(fitted.area.getWidth()) + ")")
                               .toStdString());
            if (!fitted.whole)
            {
                shortened.insert((s.getText() + " -> " + fitted.text).toStdString());
                EXPECT_FALSE(s.getTooltip().isEmpty()) << s.getText();
            }
            else
                EXPECT_TRUE(s.getTooltip().isEmpty()) << s.getText();
        });
    }
    EXPECT_GT(checked, 1000);
    std::string list;
    for (const auto& c : cut)
        list += "  " + c + "\n";
    EXPECT_TRUE(cut.empty()) << cut.size() << " values cut:\n" << list;
    EXPECT_FALSE(shortened.empty()); // the narrow ones show a shorter form
}

// The text a selector actually draws: the glyphs that reach the renderer.
struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    std::vector<int> glyphs;
    explicit GlyphRecorder(const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer(image)
    {
    }
    void drawGlyph(int glyph, const juce::AffineTransform& t) override
    {
        glyphs.push_back(glyph);
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph(glyph, t);
    }
};

// The glyphs of a text in the selectors' typeface, spaces left out (the
// renderer is never asked to draw those).
std::vector<int> glyphsOf(const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    PPEFonts::bold(10.0f, 0.0f).getGlyphPositions(text, glyphs, offsets);
    std::vector<int> out;
    for (int i = 0; i < glyphs.size() && i < text.length(); ++i)
        if (!juce::CharacterFunctions::isWhitespace(text[i]))
            out.push_back(glyphs[i]);
    return out;
}

// Every choice of every selector of every kind (the general blocks, the 52
// oscillator, 35 effect and 46 modulator kinds and the mappings), in both
// views at the default size, drawn: the glyphs that reach the screen are the
// whole chosen text or a shorter form of it, never cut short. This does not
// take the selector's own word (its `cut` flag) for it.
TEST(SelectorFit, EveryChoiceOfEveryKindIsDrawnWhole)
{
    std::set<std::string> seen, cut;
    int drawn = 0;
    for (uint8_t section = 0; section < metapatch_section_count; ++section)
    {
        const auto& sec = metapatch_sections[section];
        for (uint8_t kind = 0; kind < (sec.typed ? sec.kind_count : 1); ++kind)
        {
            metapatch_t patch{};
            metapatch_init_empty(&patch);
            if (sec.typed)
                metapatch_slot_bytes(patch.body, section, 0)[metapatch_kind_byte] = kind;
            forEachSelectorOfBothViews(patch, [&](PPEParamSelector& s) {
                const auto* type = s.getParam().type;
                if (type == nullptr || s.getWidth() <= 0 || s.getHeight() <= 0)
                    return;
                // A selector's room depends on its type, size and kind only.
                const auto key = juce::String::toHexString(juce::pointer_sized_int(type)) + " " +
                                 juce::String(s.getWidth()) + "x" + juce::String(s.getHeight()) + " " +
                                 juce::String(int(s.getCoords().section));
                if (!seen.insert(key.toStdString()).second)
                    return;
                for (uint64_t choice = 0; choice < type->choice_count; ++choice)
                {
                    s.setValue(uint8_t(choice), 0);
                    if (!s.isValid())
                        continue;
                    juce::Image image(juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
                    GlyphRecorder recorder(image);
                    juce::Graphics g(recorder);
                    s.paint(g);
                    ++drawn;
                    const auto fitted = s.getFittedText();
                    if (recorder.glyphs != glyphsOf(fitted.text) || fitted.text.isEmpty())
                        cut.insert((s.getText() + " as '" + fitted.text + "' (" + juce::String(s.getWidth()) +
                                    " px, section " + juce::String(int(section)) + ")")
                                       .toStdString());
                }
            });
        }
    }
    EXPECT_GT(drawn, 500);
    std::string list;
    for (const auto& c : cut)
        list += "  " + c + "\n";
    EXPECT_TRUE(cut.empty()) << cut.size() << " values drawn cut:\n" << list;
}

} // namespace
