// Drop-down values at the window's default size: for every factory design,
// every selector of both views shows its value whole or in a shorter form
// that fits (never cut with an ellipsis, never below the least legible font
// size), and names the whole value on hover when it shows a shorter form.
#include "gui/controls/PPEParamSelector.h"
#include "gui/views/PPEAdvancedViewComponent.h"
#include "gui/views/PPESimpleViewComponent.h"
#include "patch/bank.h"
#include "recording_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

// The view area of the default window (1250 wide, 560 high under the bank
// list, toolbar, status bar and the strip with the signal view).
constexpr int viewWidth = 1250 - 194, viewHeight = 560;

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
        RecordingEditor editor;
        editor.patch = patch;
        char mask[64];
        std::memset(mask, '!', sizeof mask);
        PPEAdvancedViewComponent advanced(editor);
        advanced.setSize(viewWidth, viewHeight);
        advanced.refreshFromPatch(mask);
        PPESimpleViewComponent simple(editor);
        simple.setSize(viewWidth, viewHeight);
        simple.refreshFromPatch(mask);
        for (juce::Component* view : {static_cast<juce::Component*>(&advanced), static_cast<juce::Component*>(&simple)})
            forEachSelector(*view, [&](PPEParamSelector& s) {
                if (!s.isValid() || s.getWidth() <= 0)
                    return;
                ++checked;
                const auto fitted = s.getFittedText();
                EXPECT_GE(fitted.fontHeight, PPEParamSelector::minFontHeight);
                if (fitted.cut)
                    cut.insert((s.getText() + " (" + juce::String(s.getWidth()) + " px, room "
                                + juce::String(fitted.area.getWidth()) + ")").toStdString());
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

} // namespace
