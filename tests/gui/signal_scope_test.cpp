// The signal view's layout, wires, boxes and long press, and the scope's ring,
// trace, follow mode and source menu.
#include "gui/PPEColourScheme.h"
#include "gui/controls/PPEMenus.h"
#include "gui/views/PPEScopeComponent.h"
#include "gui/views/PPESignalComponent.h"
#include "patch_fixtures.h"
#include "recording_editor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Builds a left, right or plain event at (5, 5). Press position and current position are the same
// and the drag flag is false, so a handler sees a click that never moved.
juce::MouseEvent mouseEvent(juce::Component& c, juce::ModifierKeys mods)
{
    const juce::Point<float> p(5, 5);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

// The pointer carries no length: the caller's array must hold metapatch_change_mask_size bytes.
void allChanged(uint8_t* mask) { std::memset(mask, '!', metapatch_change_mask_size); }

// Runs the JUCE message loop on the test's own thread, so that timers and posted callbacks fire. A
// plain sleep would hold them back for the same time, and a long press would never be noticed.
void runMessagesFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

} // namespace

// The effect boxes stand 93 pixels apart (223, 316, 409, ...): 84 of box and 9 of gap. The
// placement picks the row: 0 spans both buses (y 9 to 58), 1 sits on the main bus, 2 on the aux
// bus, and 3 midway between them at y 23.
TEST(SignalView, LaysOutItsBoxesByTheColumnRule)
{
    RecordingEditor editor;
    PPESignalComponent view(editor);
    // Set before the size, because resizing is what lays the boxes out from these placements.
    view.effectPlacement = {0, 1, 2, 3, 3};
    view.setSize(1000, 70);
    EXPECT_EQ(view.oscillatorBox(0)->getBounds(), juce::Rectangle<int>(8, 5, 84, 20));
    EXPECT_EQ(view.oscillatorBox(1)->getBounds(), juce::Rectangle<int>(8, 25, 84, 20));
    EXPECT_EQ(view.oscillatorBox(2)->getBounds(), juce::Rectangle<int>(8, 45, 84, 20));
    EXPECT_EQ(view.mainBox.getBounds(), juce::Rectangle<int>(127, 9, 84, 20));
    EXPECT_EQ(view.auxBox.getBounds(), juce::Rectangle<int>(127, 38, 84, 20));
    EXPECT_EQ(view.effectBox(0)->getBounds(), juce::Rectangle<int>(223, 9, 84, 49));
    EXPECT_EQ(view.effectBox(1)->getBounds(), juce::Rectangle<int>(316, 9, 84, 20));
    EXPECT_EQ(view.effectBox(2)->getBounds(), juce::Rectangle<int>(409, 38, 84, 20));
    EXPECT_EQ(view.effectBox(3)->getBounds(), juce::Rectangle<int>(502, 23, 84, 20));
    EXPECT_EQ(view.effectBox(4)->getX(), 595);
    EXPECT_EQ(view.panBox.getBounds(), juce::Rectangle<int>(725, 15, 68, 40));
    EXPECT_EQ(view.reverbBox.getBounds(), juce::Rectangle<int>(804, 1, 92, 20));
    EXPECT_EQ(view.outBox.getBounds(), juce::Rectangle<int>(925, 15, 74, 40));
    // The strip between the oscillators and the buses: x runs from the oscillator boxes' right
    // edge (8 + 84 = 92) to the main box at 127, y from the first box's top at 5 to the last one's
    // bottom at 65.
    EXPECT_EQ(view.oscillatorRegion, juce::Rectangle<int>(92, 5, 35, 60));

    view.setSize(0, 0); // degenerate sizes lay out without trouble
    view.setSize(3, 9);
}

TEST(SignalView, BoxesFollowThePatch)
{
    RecordingEditor editor;
    PPESignalComponent view(editor);
    view.setSize(1000, 70);
    uint8_t mask[metapatch_change_mask_size];
    allChanged(mask);
    view.refreshFromPatch(editor.patch, mask);

    // The empty patch: OSC1 holds a kind, the effect slots are empty.
    EXPECT_TRUE(view.oscillatorBox(0)->active);
    EXPECT_FALSE(view.oscillatorBox(1)->active);
    EXPECT_EQ(view.oscillatorBox(1)->text, "OSC2");
    EXPECT_EQ(view.effectBox(2)->text, "SFX3");
    EXPECT_FALSE(view.effectBox(2)->active);
    // An empty effect slot gets placement 3, the position between the two buses.
    EXPECT_EQ(view.effectPlacement[2], 3);
    EXPECT_TRUE(view.oscillatorBox(0)->statusDescription.endsWith(" (long press to monitor)"));
    EXPECT_EQ(view.panBox.statusDescription, "");

    // Mix levels drive the oscillator wires while no feedback arrives.
    editor.patch.body[metapatch_section_offsets[0] + 2 * metapatch_sections[0].stride + 1] = 127;
    // The byte set above is byte 1 of slot 2 in section 0. Its value 127 gives wire 1 the full
    // level, 127 / 127 = 1.
    view.refreshFromPatch(editor.patch, mask);
    EXPECT_FLOAT_EQ(view.wireLevels[1], 1.0f);

    float activity[27] = {};
    activity[5] = 0.31f;
    view.updateFeedbackLevels(activity);
    EXPECT_FLOAT_EQ(view.wireLevels[5], 0.31f);
    EXPECT_TRUE(view.levelsFromFeedback);
    activity[5] = 0.45f; // 3 -> 4 tenths: too small a step
    view.updateFeedbackLevels(activity);
    // The refused value is not stored either: the wire keeps 0.31, the last level it accepted.
    EXPECT_FLOAT_EQ(view.wireLevels[5], 0.31f);
    activity[5] = std::numeric_limits<float>::quiet_NaN();
    view.updateFeedbackLevels(activity);
    // NaN counts as level 0. From 0.31 that is a fall of three tenths, enough to be taken over, so
    // the wire goes dark and does not keep a stale level.
    EXPECT_FLOAT_EQ(view.wireLevels[5], 0.0f);

    // The patch is passed in because the wires return to its mix levels: wire 1 is back at 127 /
    // 127, while wire 5 has no mix level here and drops to 0.
    view.endFeedback(editor.patch);
    EXPECT_FALSE(view.levelsFromFeedback);
    EXPECT_FLOAT_EQ(view.wireLevels[1], 1.0f);
    EXPECT_FLOAT_EQ(view.wireLevels[5], 0.0f);

    // One module can mark two boxes: slot 2 of section 0 belongs to both the main and the pan box.
    view.setSelectedModule({0, 2});
    EXPECT_TRUE(view.mainBox.selected);
    EXPECT_TRUE(view.panBox.selected);
    EXPECT_FALSE(view.auxBox.selected);
    view.setMonitorPoint(9);
    EXPECT_TRUE(view.auxBox.monitored);
    // Point 11 marks neither box, not even pan, although a click on pan reports 11 to the editor.
    view.setMonitorPoint(11);
    EXPECT_FALSE(view.auxBox.monitored);
    EXPECT_FALSE(view.panBox.monitored);
}

TEST(SignalView, WiresBrightenWithTheirLevel)
{
    RecordingEditor editor;
    PPESignalComponent view(editor);
    view.setSize(1000, 70);
    const auto accent = view.findColour(PPEColourId::accentColourId);
    const auto text = view.findColour(PPEColourId::accentTextColourId);
    // Samples the main bus three pixels right of the last effect box, at half the main box's
    // height (y 9 + 10 = 19). Only the background is drawn, so no box can cover the wire. The box
    // coordinates fit its image because the background starts at the view's origin.
    auto pixelOnMainBusAfterFx5 = [&]
    {
        const auto image = view.background.createComponentSnapshot(view.background.getLocalBounds());
        const int x = view.effectBox(4)->getRight() + 3;
        return image.getPixelAt(x, view.mainBox.getY() + view.mainBox.getHeight() / 2);
    };
    // A silent wire is not invisible: level 0 already lies a quarter of the way from the accent
    // colour to the text colour, and level 1 reaches the text colour itself.
    EXPECT_EQ(pixelOnMainBusAfterFx5(), accent.interpolatedWith(text, 0.25f));
    float activity[27] = {};
    activity[7] = 1.0f;
    view.updateFeedbackLevels(activity);
    EXPECT_EQ(pixelOnMainBusAfterFx5(), text);

    // For review: the view at the editor's proportions.
    uint8_t mask[metapatch_change_mask_size];
    allChanged(mask);
    view.refreshFromPatch(editor.patch, mask);
    view.setSize(560, 90);
    view.setSelectedModule({1, 0});
    view.setMonitorPoint(9);
    const juce::File out(PELKO_GUI_OUTPUT_DIR);
    out.createDirectory();
    juce::FileOutputStream stream(out.getChildFile("signal_view.png"));
    // JUCE opens an existing file for appending. Without the rewind and the truncation, a second
    // run would add its picture behind the old one and the viewer would keep showing the first.
    stream.setPosition(0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream(view.createComponentSnapshot(view.getLocalBounds(), true, 2.0f), stream);
}

TEST(SignalView, ShortClickSelectsLongPressMonitors)
{
    RecordingEditor editor;
    PPESignalComponent view(editor);
    view.setSize(1000, 70);
    auto& pan = view.panBox;
    // No messages run between press and release, so the long-press timer cannot fire and this
    // counts as a short click.
    pan.mouseDown(mouseEvent(pan, juce::ModifierKeys::leftButtonModifier));
    pan.mouseUp(mouseEvent(pan, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(editor.log, (std::vector<std::string>{"monitor 11", "select 0/2"}));

    editor.clearLog();
    auto& aux = view.auxBox;
    aux.mouseDown(mouseEvent(aux, juce::ModifierKeys::leftButtonModifier));
    // Long enough for the long press to fire while the button is down: that logs point 9. The
    // release then logs 11 and selects nothing.
    runMessagesFor(300);
    aux.mouseUp(mouseEvent(aux, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(editor.log, (std::vector<std::string>{"monitor 9", "monitor 11"}));

    editor.clearLog();
    aux.mouseDown(mouseEvent(aux, juce::ModifierKeys::rightButtonModifier));
    aux.mouseUp(mouseEvent(aux, juce::ModifierKeys::rightButtonModifier));
    // A right click still logs point 11, but it does not select the module.
    EXPECT_EQ(editor.log, (std::vector<std::string>{"monitor 11"}));

    editor.clearLog();
    aux.mouseEnter(mouseEvent(aux, {}));
    EXPECT_EQ(editor.statusTitle, "Mix (Aux bus)");
}

// ---------------------------------------------------------------------------

TEST(Scope, RingKeepsOneSamplePerColumn)
{
    RecordingEditor editor;
    PPEScopeComponent scope(editor);
    float sources[47] = {};
    scope.pushFeedback(sources); // before layout and without a source: nothing
    scope.setSize(300, 50);
    // Menu ids are 0x100 plus the source number; 0x100 alone is the follow entry and 0 means the
    // menu was dismissed.
    scope.handleMenuResult(0x100 + 3);
    EXPECT_EQ(scope.source, 3);
    for (int i = 0; i < 500; ++i)
    {
        sources[3] = float(i % 50) / 50.0f;
        scope.pushFeedback(sources);
    }
    EXPECT_EQ(scope.sampleCount(), 300);
    // Samples are indexed from the oldest, so 299 is the newest of 300: push 499, with 499 % 50 =
    // 49.
    EXPECT_FLOAT_EQ(scope.sample(299), 49.0f / 50.0f);

    scope.setSize(3000, 50);
    // A new width empties the ring, since its length in use follows the number of columns.
    EXPECT_EQ(scope.sampleCount(), 0);
    for (int i = 0; i < 3000; ++i)
    {
        sources[3] = float(i % 50) / 50.0f;
        scope.pushFeedback(sources);
    }
    EXPECT_EQ(scope.sampleCount(), 2048);
    // Wider than the ring: the oldest sample goes, the newest is kept.
    EXPECT_FLOAT_EQ(scope.sample(2047), float(2999 % 50) / 50.0f);
    // Of 3000 pushes the first 952 have been overwritten, so the oldest is push 952, with the
    // value 2 / 50 = 0.04.
    EXPECT_FLOAT_EQ(scope.sample(0), float((3000 - 2048) % 50) / 50.0f);

    scope.setSize(3000, 80); // height only: the trace stays
    EXPECT_EQ(scope.sampleCount(), 2048);
}

TEST(Scope, FlatTracesAreNotStoredAndNegativeValuesTurnBipolar)
{
    RecordingEditor editor;
    PPEScopeComponent scope(editor);
    scope.setSize(300, 50);
    scope.handleMenuResult(0x100 + 2);
    float sources[47] = {};
    sources[2] = 0.5f;
    scope.pushFeedback(sources);
    (void)scope.createComponentSnapshot(scope.getLocalBounds()); // paint finds it flat
    EXPECT_TRUE(scope.flat);
    // Painting is what finds the trace flat, so the snapshot has to come before this push. The
    // same value again is then dropped and the count stays at 1.
    scope.pushFeedback(sources);
    EXPECT_EQ(scope.sampleCount(), 1);

    EXPECT_FALSE(scope.bipolar);
    // A changed value ends the flat state, and its sign switches the scope to bipolar.
    sources[2] = -0.2f;
    scope.pushFeedback(sources);
    EXPECT_TRUE(scope.bipolar);
    sources[2] = std::numeric_limits<float>::infinity();
    scope.pushFeedback(sources);
    (void)scope.createComponentSnapshot(scope.getLocalBounds());
    // Infinity is stored as 0, which keeps the trace drawable.
    EXPECT_EQ(scope.sample(scope.sampleCount() - 1), 0.0f);

    scope.handleMenuResult(0x100 + 2); // choosing it again starts unipolar
    EXPECT_FALSE(scope.bipolar);
    scope.handleMenuResult(0x100 + 7);
    // Source 7 is bipolar from the start, before any negative value arrives, unlike source 2.
    EXPECT_TRUE(scope.bipolar);
}

TEST(Scope, TraceOccupiesTheRightmostColumnsThenTheZeroLine)
{
    RecordingEditor editor;
    PPEScopeComponent scope(editor);
    scope.setSize(300, 50);
    scope.handleMenuResult(0x100 + 2);
    float sources[47] = {};
    // Forty samples in 300 columns fill x 260 to 299, so x 290 lies on the trace and x 100 lies
    // left of it. Values near 0.5 at a height of 50 put the line at about y 25.
    for (int i = 0; i < 40; ++i)
    {
        sources[2] = (i % 2) ? 0.5f : 0.52f; // not flat
        scope.pushFeedback(sources);
    }
    const auto image = scope.createComponentSnapshot(scope.getLocalBounds());
    const auto traceColour = scope.findColour(PPEColourId::accentTextColourId);
    // Allows one pixel up or down and compares brightness only, because an anti-aliased line
    // blends with what is behind it. Pixels of zero brightness never count.
    auto nearTrace = [&](int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.getPixelAt(x, y + dy).getBrightness() > 0
                && std::abs(image.getPixelAt(x, y + dy).getBrightness() - traceColour.getBrightness()) < 0.3f)
                return true;
        return false;
    };
    EXPECT_TRUE(nearTrace(290, 25));  // the samples, about half way up
    EXPECT_TRUE(nearTrace(100, 49));  // the zero line at the bottom
    EXPECT_FALSE(nearTrace(100, 25)); // nothing else
}

TEST(Scope, FollowModeAndTheMenu)
{
    RecordingEditor editor;
    PPEScopeComponent scope(editor);
    scope.setSize(300, 50);
    scope.followMode = true;
    scope.followModule({3, 2});
    // Modulator slots map to source 12 plus the slot: {3, 2} gives 14 and {3, 5} gives 17.
    EXPECT_EQ(scope.source, 14);
    EXPECT_TRUE(scope.title.endsWith("*"));
    scope.followModule({1, 0}); // an oscillator keeps the source
    EXPECT_EQ(scope.source, 14);
    scope.followModule({0, 1});
    EXPECT_EQ(scope.source, 11);

    // Choosing a source by hand ends follow mode and takes the star off the title.
    scope.handleMenuResult(0x100 + 4);
    EXPECT_FALSE(scope.followMode);
    EXPECT_FALSE(scope.title.endsWith("*"));
    // Focus is remembered even while the scope does not follow: the source stays 4 here, but
    // switching follow mode on again below jumps straight to 17.
    scope.followModule({3, 5});
    EXPECT_EQ(scope.source, 4);
    scope.handleMenuResult(0x100);
    EXPECT_TRUE(scope.followMode);
    EXPECT_EQ(scope.source, 17);
    scope.handleMenuResult(0); // dismissed
    EXPECT_EQ(scope.source, 17);

    // The menu: follow entry first and ticked in follow mode.
    const auto menu = scope.buildMenu();
    juce::PopupMenu::MenuItemIterator it(menu);
    // The iterator stands before the first entry until next() is called, so getItem() is valid
    // only after this succeeds.
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().itemID, 0x100);
    EXPECT_TRUE(it.getItem().isTicked);

    // A click shows it; the chosen id reaches the scope.
    ppeSetMenuPresenter([](const juce::PopupMenu&, const juce::PopupMenu::Options&, PPEMenuResult result)
                        { result(0x100 + 9); });
    scope.mouseDown(mouseEvent(scope, juce::ModifierKeys::leftButtonModifier));
    runMessagesFor(20);
    ppeSetMenuPresenter({});
    EXPECT_EQ(scope.source, 9);
}

// A scope that follows before any modulator was selected is titled so and
// says that a click chooses its source; a scope with a source shows no hint.
TEST(Scope, AScopeWithNothingToShowSaysHowToChooseASource)
{
    RecordingEditor editor;
    PPEScopeComponent scope(editor);
    scope.setSize(200, 40);
    scope.followMode = true;
    // Setting followMode directly does not touch the title; this call brings title and status text
    // up to date.
    scope.refreshSourceName();
    EXPECT_EQ(scope.source, PPEScopeComponent::noSource);
    EXPECT_EQ(scope.title, "Last focused modulator*");
    EXPECT_TRUE(scope.statusDescription.contains("Click"));

    // Text pixels in the lower half, where the hint stands, and none once a
    // source is chosen (its trace is still empty).
    auto hintPixels = [&]
    {
        const auto image = scope.createComponentSnapshot(scope.getLocalBounds());
        const auto fill = scope.findColour(PPEColourId::accentColourId);
        int n = 0;
        // The rows stop at 37 so that the zero line at the bottom of the 40-pixel scope is not
        // counted as hint text.
        for (int y = 20; y < 38; ++y)
            for (int x = 0; x < 200; ++x)
                n += image.getPixelAt(x, y) != fill ? 1 : 0;
        return n;
    };
    EXPECT_GT(hintPixels(), 50);
    scope.followModule({3, 0});
    EXPECT_EQ(scope.title, "MOD1*");
    EXPECT_EQ(hintPixels(), 0);
}
