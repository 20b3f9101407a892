// The editor idling as in the standalone program: the engine renders a
// factory patch with no note, the feedback timer ticks, and the window is
// drawn as the screen would draw it. A display repaints only when what it
// shows changed: meters at rest, empty scopes and idle activity lights cost
// nothing, and a patch whose modulator moves one knob repaints that knob.
#include "editor_test_support.h"
#include "gui/controls/PPEParamKnob.h"
#include "gui/views/PPEBankComponent.h"

#include <functional>
#include <set>

namespace {

// Sits above everything in the editor and notes which of the window's
// innermost parts (components without children) each paint covered.
struct PaintSpy : juce::Component
{
    std::vector<juce::Component*> painted;
    PaintSpy()
    {
        setInterceptsMouseClicks(false, false);
        setAlwaysOnTop(true);
    }
    void paint(juce::Graphics& g) override
    {
        std::function<void(juce::Component&)> visit = [&](juce::Component& c)
        {
            // The bank list is no live display: its refreshes after a patch
            // change come when the processor's hand-over gets to them.
            if (&c == this || !c.isVisible() || dynamic_cast<PPEBankComponent*>(&c) != nullptr)
                return;
            if (c.getNumChildComponents() == 0)
            {
                const auto area = getLocalArea(&c, c.getLocalBounds());
                if (g.clipRegionIntersects(area.reduced(1)))
                    painted.push_back(&c);
            }
            for (auto* child : c.getChildren())
                visit(*child);
        };
        visit(*getParentComponent());
    }
};

struct IdleWindow : EditorFixture
{
    PaintSpy spy;
    juce::AudioBuffer<float> audio {2, 1600}; // 33 ms at 48 kHz, a feedback tick's worth
    juce::MidiBuffer midi;

    IdleWindow()
    {
        processor->prepareToPlay(48000.0, audio.getNumSamples());
        // The pointer away from the window: a hover is not idling.
        juce::Desktop::setMousePosition({1275, 795});
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        editor->addAndMakeVisible(spy);
        spy.setBounds(editor->getLocalBounds());
    }
    ~IdleWindow() override
    {
        editor->removeChildComponent(&spy);
        processor->releaseResources();
    }

    // One feedback tick after a block of sound, then what the screen redraws.
    std::vector<juce::Component*> tick()
    {
        audio.clear();
        midi.clear();
        processor->processBlock(audio, midi);
        editor->snapshotTimerDidTick();
        dispatchMessages(1);
        spy.painted.clear();
        if (auto* peer = editor->getPeer())
            peer->performAnyPendingRepaintsNow();
        return spy.painted;
    }

    static juce::String editor_area(juce::Component* c)
    {
        auto* top = c->getTopLevelComponent();
        return top->getLocalArea(c, c->getLocalBounds()).toString();
    }
    static juce::String describe(const std::vector<juce::Component*>& parts)
    {
        juce::StringArray names;
        for (auto* c : parts)
        {
            juce::String name(typeid(*c).name());
            for (auto* p = c->getParentComponent(); p != nullptr && name.length() < 120; p = p->getParentComponent())
                if (p->getTitle().isNotEmpty() || p->getName().isNotEmpty())
                {
                    name << " in '" << (p->getTitle().isNotEmpty() ? p->getTitle() : p->getName()) << "'";
                    break;
                }
            if (c->getTitle().isNotEmpty())
                name << " '" << c->getTitle() << "'";
            names.add(name + " " + c->getParentComponent()->getLocalArea(c, c->getLocalBounds()).toString() + " @" + editor_area(c));
        }
        return names.joinIntoString("; ");
    }

    // Another patch plays; the window's own refreshes after the change (the
    // views, the bank list scrolled to its row) are done and drawn, however
    // slowly this machine runs them.
    void selectPatch(int slot)
    {
        editor->bankSelectPatch(slot);
        dispatchMessages(20);
        for (int i = 0; i < 100 && (editor->patchRefreshTimer.isTimerRunning() || editor->bankRefreshTimer.isTimerRunning()); ++i)
            dispatchMessages(20);
        editor->patchRefreshTimer.callback();
        editor->bankRefreshTimer.callback();
        dispatchMessages(100);
        tick();
    }

    // A loaded X server may deliver the window's first exposure late, and
    // then the whole window is drawn once: one such tick is the server's,
    // not the program's (which would draw it again on the following ticks).
    static bool isLateExposure(const std::vector<juce::Component*>& painted) { return painted.size() > 40; }

    void settle(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            tick();
    }
};

TEST_F(IdleWindow, DisplaysAtRestRepaintNothingAndAMovingKnobOnlyItself)
{
    for (const bool advanced : {false, true})
    {
        SCOPED_TRACE(advanced ? "editor view" : "matrix view");
        editor->showInView(advanced);
        // The start-up patch holds still without a note: nothing is drawn.
        selectPatch(0);
        settle(40); // past the start-up mute and fade
        int exposures = 0;
        for (int i = 0; i < 30; ++i)
        {
            const auto painted = tick();
            if (isLateExposure(painted) && exposures++ == 0)
                continue;
            ASSERT_TRUE(painted.empty()) << "tick " << i << ": " << describe(painted);
        }

        // "Silk Strings": its LFO turns one knob's pointer with no note, and
        // only what shows the LFO is drawn again: that knob, and in the
        // editor view the source and the activity light of its mapping.
        selectPatch(10);
        settle(40);
        // (The LFO is slow: its knob moves a step every few ticks, at times
        // not for a while.)
        std::set<juce::Component*> moved;
        exposures = 0;
        int paintingTicks = 0;
        for (int i = 0; i < 100; ++i)
        {
            const auto painted = tick();
            if (isLateExposure(painted) && exposures++ == 0)
                continue;
            moved.insert(painted.begin(), painted.end());
            paintingTicks += painted.empty() ? 0 : 1;
        }
        EXPECT_LE(moved.size(), advanced ? 3u : 1u) << describe({moved.begin(), moved.end()});
        // It is drawn when its pointer moves a step, not on every tick (it
        // moves on about one tick in ten).
        EXPECT_LE(paintingTicks, 40);
        if (!advanced)
        {
            for (auto* c : moved)
                EXPECT_NE(dynamic_cast<PPEParamKnob*>(c), nullptr) << describe({c});
        }
    }
}

// The live displays tick on the window's frames at their period, and not at
// all when feedback is off.
TEST_F(IdleWindow, FeedbackTicksOnTheWindowsFramesAtItsPeriod)
{
    int ticks = 0;
    editor->feedbackTimer.callback = [&] { ++ticks; };
    for (const int period : {30, 100})
    {
        editor->setFeedbackSpeed(period == 30 ? 0 : 1);
        ASSERT_EQ(editor->feedbackTimer.getTimerInterval(), period);
        ticks = 0;
        dispatchMessages(1000);
        // A busy machine delays and drops frames, so only that the clock
        // runs is certain below; above, it never ticks faster than its period.
        EXPECT_GE(ticks, 2) << period << " ms";
        EXPECT_LE(ticks, 1000 / (period - 5) + 1) << period << " ms";
    }
    editor->setFeedbackSpeed(2);
    ticks = 0;
    dispatchMessages(300);
    EXPECT_EQ(ticks, 0);
}

// The processor's hand-over runs on the window's frames while the editor
// shows, so an idle window wakes for no timer of its own; a program change
// from the audio thread still arrives, and when the frames stop (the window
// is hidden) or the editor closes, the processor's timer takes over again.
TEST_F(IdleWindow, TheHandOverRunsOnTheWindowsFramesAndResumesWithoutThem)
{
    auto programChange = [&](int program)
    {
        audio.clear();
        midi.clear();
        midi.addEvent(juce::MidiMessage::programChange(1, program), 0);
        processor->processBlock(audio, midi);
        for (int i = 0; i < 50 && processor->state.bankIndex != uint64_t(program); ++i)
            dispatchMessages(20);
        return processor->state.bankIndex;
    };
    dispatchMessages(300);
    EXPECT_TRUE(processor->handOverRunsOnFrames());
    EXPECT_EQ(programChange(5), 5u);

    editor->removeFromDesktop();
    dispatchMessages(400);
    EXPECT_FALSE(processor->handOverRunsOnFrames());
    EXPECT_EQ(programChange(6), 6u);

    editor->addToDesktop(0);
    dispatchMessages(300);
    EXPECT_TRUE(processor->handOverRunsOnFrames());
    editor->removeChildComponent(&spy);
    editor.reset();
    EXPECT_FALSE(processor->handOverRunsOnFrames());
    EXPECT_EQ(programChange(7), 7u);
    editor = std::make_unique<PelkoProcessorEditor>(*processor);
    editor->addChildComponent(spy);
}

// The tooltip window, and with it the desktop's polling of the pointer,
// exists only while the pointer is over the window.
TEST_F(IdleWindow, PollsThePointerOnlyWhileItIsOverTheWindow)
{
    // The desktop polls the pointer on a timer while anything listens to
    // every pointer event, as JUCE's tooltip window does (a private base,
    // reached by the C-style cast).
    auto desktopPolls = [] { return ((juce::Timer*)&juce::Desktop::getInstance())->isTimerRunning(); };
    dispatchMessages(300);
    EXPECT_EQ(editor->getTooltipWindow(), nullptr);
    EXPECT_FALSE(desktopPolls());

    // The pointer moves as the window system reports it to the window.
    auto pointerAt = [&](juce::Point<float> where)
    {
        editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where, {},
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
        dispatchMessages(100);
    };
    pointerAt(editor->getLocalBounds().getCentre().toFloat());
    EXPECT_NE(editor->getTooltipWindow(), nullptr);
    pointerAt({-20.0f, -20.0f});
    EXPECT_EQ(editor->getTooltipWindow(), nullptr);
    EXPECT_FALSE(desktopPolls());
}

} // namespace
