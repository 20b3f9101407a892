// The hover value bubble of every knob of both views, for every kind of every
// section at the default size, stays inside the panel it is shown in, reaches
// its knob and covers no caption: no knob's or selector's label (its own
// knob's included, unless that hides while the bubble stands in for it) and
// none of the matrix rows' captions and icons. Among the mapping strips'
// small knobs it covers no other knob's dial either.
#include "gui/controls/PPEParamWidgets.h"
#include "gui/controls/PPESmallDisplays.h"
#include "both_views.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

void collectKnobs(juce::Component& root, std::vector<PPEParamKnob*>& knobs)
{
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<PPEParamKnob*>(child))
            if (knob->isVisible() && knob->getWidth() > 0)
                knobs.push_back(knob);
        collectKnobs(*child, knobs);
    }
}

// Every knob under a root, collected first: a shown bubble joins its panel.
void forEachKnob(juce::Component& root, const std::function<void(PPEParamKnob&)>& f)
{
    std::vector<PPEParamKnob*> knobs;
    collectKnobs(root, knobs);
    for (auto* knob : knobs)
        f(*knob);
}

TEST(KnobBubble, CoversNoCaptionAndStaysInsideItsPanel)
{
    std::set<std::string> faults;
    int shown = 0;
    for (uint8_t section = 0; section < metapatch_section_count; ++section)
    {
        const auto& sec = metapatch_sections[section];
        for (uint8_t kind = 0; kind < (sec.typed ? sec.kind_count : 1); ++kind)
        {
            metapatch_t patch {};
            metapatch_init_empty(&patch);
            if (sec.typed)
                metapatch_slot_bytes(patch.body, section, 0)[metapatch_kind_byte] = kind;
            BothViews views(patch);
            auto& advanced = views.advanced;
            auto& simple = views.simple;
            // The matrix view paints its row captions and icons itself.
            juce::Array<juce::Rectangle<int>> painted;
            for (const auto& boxes : simple.captionBoxes())
                painted.add(boxes.caption, boxes.icon);

            const auto check = [&](PPEParamKnob& knob)
            {
                auto* parent = knob.getParentComponent();
                std::set<juce::Component*> shownCaptions;
                for (auto* child : parent->getChildren())
                    if (dynamic_cast<PPELabelComponent*>(child) != nullptr && child->isVisible())
                        shownCaptions.insert(child);
                // The shortest and the longest values, and one between.
                for (const uint8_t value : {uint8_t(0), uint8_t(64), uint8_t(127)})
                {
                    knob.setValue(value, 0);
                    knob.showBubbleNow();
                    if (!knob.isBubbleShown())
                        continue;
                    ++shown;
                    const auto bubble = knob.getBubble().getBounds();
                    const auto where = knob.getBubbleText() + " of " + knob.getParam().name + " (section " +
                                       juce::String(int(section)) + ", kind " + juce::String(int(kind)) + ")";
                    if (!parent->getLocalBounds().contains(bubble))
                        faults.insert(("outside its panel: " + where).toStdString());
                    // Its pointer reaches 10 px.
                    if (!bubble.expanded(10).intersects(knob.getBounds()))
                        faults.insert(("away from its knob: " + where).toStdString());
                    // Where it stands in for its knob's caption (a mapping
                    // strip's knobs sit between captions), that caption hides.
                    for (auto* child : parent->getChildren())
                        if (auto* label = dynamic_cast<PPELabelComponent*>(child))
                            if (label->isVisible() && label->getBounds().intersects(bubble))
                                faults.insert(("over the label " + label->text + ": " + where).toStdString());
                    if (knob.getHeight() <= 24)
                        for (auto* child : parent->getChildren())
                            if (child != &knob && dynamic_cast<PPEParamKnob*>(child) != nullptr && child->isVisible()
                                && child->getBounds().reduced(2).intersects(bubble))
                                faults.insert(("over another knob: " + where).toStdString());
                    if (parent == &simple)
                        for (const auto& r : painted)
                            if (r.intersects(bubble))
                                faults.insert(("over a row caption: " + where).toStdString());
                }
                // Every caption shows again when the bubble goes.
                knob.hideBubbleNow();
                for (auto* child : parent->getChildren())
                    if (auto* label = dynamic_cast<PPELabelComponent*>(child))
                        if (!label->isVisible() && shownCaptions.count(label) != 0)
                            faults.insert(("caption " + label->text + " stays hidden after the bubble of " +
                                           knob.getParam().name).toStdString());
            };
            forEachKnob(advanced, check);
            forEachKnob(simple, check);
        }
    }
    EXPECT_GT(shown, 1000);
    std::string list;
    for (const auto& f : faults)
        list += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " bubbles misplaced:\n" << list;
}

} // namespace
