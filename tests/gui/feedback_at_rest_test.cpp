// The editor open on a processor that has not rendered a block yet: its
// feedback ticks must not show modulation that is not there.
#include "editor_test_support.h"
#include "gui/controls/PPEParamKnob.h"

namespace {

using FeedbackAtRest = EditorFixture;

TEST_F(FeedbackAtRest, NoKnobShowsModulationBeforeTheFirstBlock)
{
    for (auto offset : processor->feedbackSnapshot.modulated_offset)
        ASSERT_EQ(offset, -1);
    editor->patchRefreshTimer.callback();
    for (int tick = 0; tick < 3; ++tick)
        editor->snapshotTimerDidTick();
    auto& view = editor->getSimpleView();
    for (int i = 0; i < 3; ++i) // volume and the two pitch knobs of the patch
    {
        auto* knob = dynamic_cast<PPEParamKnob*>(view.getHeaderWidget(i));
        ASSERT_NE(knob, nullptr);
        EXPECT_FALSE(knob->isFeedbackLive()) << "header knob " << i;
    }
}

} // namespace
