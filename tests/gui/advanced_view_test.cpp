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
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(view.getColumn(i).getX(), 264 * i);
        EXPECT_EQ(view.getColumn(i).getWidth(), 264);
    }
    EXPECT_EQ(view.getContents().getWidth(), 1056);
    EXPECT_EQ(view.getColumn(0).getNumModules(), 8);
    EXPECT_EQ(view.getColumn(0).getModule(1)->getCoords().slot, 2); // "Mix (Main bus)" second
    EXPECT_EQ(view.getColumn(3).getNumModules(), 16);
    EXPECT_EQ(view.getMappingsColumn().getNumModules(), 32);

    view.setSize(1000, 120);
    EXPECT_EQ(view.getMappingsColumn().getBounds(), juce::Rectangle<int>(0, 0, 1000, 120));
    EXPECT_EQ(view.getViewport().getHeight(), 0);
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
    auto& vp = view.getViewport();
    Mouse m {view};
    m.press({500, 300});
    m.drag({460, 300});
    EXPECT_EQ(vp.getViewPositionX(), 40);
    m.drag({400, 300}); // past the end of the contents
    EXPECT_EQ(vp.getViewPositionX(), 1056 - 1000);
    m.drag({500, 300}); // back at the press point: the last step stays unapplied
    EXPECT_EQ(vp.getViewPositionX(), 1056 - 1000);
    m.release({500, 300});
}

} // namespace
