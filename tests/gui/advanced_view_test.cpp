// The advanced editor view: layout of its columns and mappings strip,
// refreshes by change mask, focus and horizontal drag scrolling.
#include "gui/views/PPEAdvancedViewComponent.h"
#include "recording_editor.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace widget_test;

namespace {

struct ViewFixture : ::testing::Test
{
    RecordingEditor editor;
    PPEAdvancedViewComponent view {editor};
    char mask[64];

    void SetUp() override
    {
        view.setSize(1000, 700);
        std::memset(mask, '!', sizeof mask);
        view.refreshFromPatch(mask);
    }
};

TEST_F(ViewFixture, LayoutAtAThousandBySevenHundred)
{
    EXPECT_EQ(view.getMappingsColumn().getBounds(), juce::Rectangle<int>(0, 554, 1000, 146));
    EXPECT_EQ(view.getViewport().getBounds(), juce::Rectangle<int>(0, 0, 1000, 554));
    // The four columns share the width: 250 each, nothing to scroll.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(view.getColumn(i).getX(), 250 * i);
        EXPECT_EQ(view.getColumn(i).getWidth(), 250);
    }
    EXPECT_EQ(view.getContents().getWidth(), 1000);
    EXPECT_EQ(view.getColumn(0).getNumModules(), 8);
    EXPECT_EQ(view.getColumn(0).getModule(1)->getCoords().slot, 2); // "Mix (Main bus)" second
    EXPECT_EQ(view.getColumn(3).getNumModules(), 16);
    EXPECT_EQ(view.getMappingsColumn().getNumModules(), 32);

    view.setSize(1000, 120);
    EXPECT_EQ(view.getMappingsColumn().getBounds(), juce::Rectangle<int>(0, 0, 1000, 120));
    EXPECT_EQ(view.getViewport().getHeight(), 0);
}

// The view's width at the smallest, the default and a large window: the four
// columns fill it side by side, all of MODULATORS in view and no blank space
// right of it, and the panels spread their widgets over the width they get.
TEST_F(ViewFixture, ColumnsUseTheWidthOfTheWindow)
{
    const struct
    {
        int viewWidth, columnWidth;
    } cases[] = {{1175 - 194, 245}, {1250 - 194, 264}, {1920 - 194, 431}, {900, 240}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.viewWidth);
        view.setSize(c.viewWidth, 600);
        EXPECT_EQ(view.getColumn(3).getRight(), 4 * c.columnWidth);
        EXPECT_EQ(view.getContents().getWidth(), std::max(c.viewWidth, 4 * c.columnWidth));
        if (c.viewWidth >= 4 * PPEAdvancedViewComponent::minColumnWidth)
        {
            EXPECT_GE(c.viewWidth - view.getColumn(3).getRight(), 0);
        }
        EXPECT_LT(c.viewWidth - view.getColumn(3).getRight(), 4);
        // The last widget of the Patch panel's top row ends near the
        // panel's right edge, whatever the width.
        auto* panel = view.getColumn(0).getModule(0);
        int right = 0;
        for (auto* child : panel->getChildren())
            if (dynamic_cast<PPEParamComponent*>(child) != nullptr)
                right = std::max(right, child->getRight());
        EXPECT_GT(right, panel->getWidth() - 12);
        EXPECT_LE(right, panel->getWidth());
    }
}

TEST_F(ViewFixture, RefreshTouchesOnlyTheMarkedAreas)
{
    auto& oscillators = view.getColumn(1);
    auto* osc3 = oscillators.getModule(2);
    const int widgetsBefore = osc3->getNumWidgets();
    // Give OSC3 the kind OSC1 has, but mark nothing: nothing changes.
    metapatch_slot_bytes(editor.patch.body, 1, 2)[0] = metapatch_slot_bytes(editor.patch.body, 1, 0)[0];
    std::memset(mask, ' ', sizeof mask);
    view.refreshFromPatch(mask);
    EXPECT_EQ(osc3->getNumWidgets(), widgetsBefore);
    mask[metapatch_change_areas[1][2]] = '!';
    view.refreshFromPatch(mask);
    EXPECT_GT(osc3->getNumWidgets(), widgetsBefore);
    // The column laid out again around the taller panel.
    EXPECT_EQ(oscillators.getModule(2)->getY(), oscillators.getModule(1)->getBottom());
    EXPECT_EQ(oscillators.getContents().getHeight(), osc3->getBottom());
}

TEST_F(ViewFixture, FocusSelectsExactlyOnePanel)
{
    view.selectModule(ppeModuleWord(metapatch_section_mappings, 4));
    int selected = 0;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < view.getColumn(c).getNumModules(); ++i)
            selected += view.getColumn(c).getModule(i)->isSelected() ? 1 : 0;
    for (int i = 0; i < 32; ++i)
        selected += view.getMappingsColumn().getModule(i)->isSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(view.getMappingsColumn().getModule(4)->isSelected());
}

TEST_F(ViewFixture, DraggingTheBackgroundScrollsSideways)
{
    // Narrower than four columns at their least: the contents are 960 wide.
    view.setSize(900, 700);
    auto& vp = view.getViewport();
    Mouse m {view};
    m.press({500, 300});
    m.drag({460, 300});
    EXPECT_EQ(vp.getViewPositionX(), 40);
    m.drag({400, 300}); // past the end of the contents
    EXPECT_EQ(vp.getViewPositionX(), 960 - 900);
    m.drag({500, 300}); // back at the press point: the last step stays unapplied
    EXPECT_EQ(vp.getViewPositionX(), 960 - 900);
    m.release({500, 300});
}

} // namespace
