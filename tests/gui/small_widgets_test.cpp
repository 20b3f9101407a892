// Text button, label, meters, load display, status bar, toolbar button and
// knob, and the blurred overlay.
#include "gui/PPEFonts.h"
#include "gui/controls/PPEBlurredOverlay.h"
#include "gui/controls/PPESmallDisplays.h"
#include "gui/controls/PPEStatusBarComponent.h"
#include "gui/controls/PPEToolbarButton.h"
#include "gui/controls/PPEToolbarKnob.h"
#include "recording_editor.h"
#include "gui/PPEColourScheme.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

using namespace widget_test;

namespace {

// The button is 60 px wide, so x = 80 is outside it. A press that starts inside and is released
// there must not count as a click, and the drag itself must already drop the hover state. The
// second half shows that a press and release inside do count.
TEST(TextButton, ClicksOnlyWhenReleasedOverIt)
{
    RecordingEditor editor;
    PPETextButton b(editor);
    b.setBounds(0, 0, 60, 20);
    b.statusTitle = "OSC1";
    int clicks = 0;
    b.onClick = [&] { ++clicks; };
    Mouse m {b};
    m.enter({5, 5});
    EXPECT_EQ(editor.log.back(), "status OSC1|");
    m.press({5, 5});
    m.drag({80, 5});
    EXPECT_FALSE(b.hovered);
    m.release({80, 5});
    EXPECT_EQ(clicks, 0);
    m.enter({5, 5});
    m.press({5, 5});
    // Entering the button has logged a status entry. Emptying the log here lets the comparison of
    // the whole log below cover the release alone.
    editor.clearLog();
    m.release({5, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(editor.log, (std::vector<std::string> {"clear"})); // cleared before the action
}

// The colour distance is the sum of the red, green and blue differences. The caption is drawn once
// in full and once dimmed, and its strongest pixel is compared, because antialiased glyph edges
// are weaker than the text colour.
TEST(TextButton, DimmedCaptionIsHalfwayToTheBackground)
{
    RecordingEditor editor;
    PPETextButton b(editor);
    b.setBounds(0, 0, 60, 20);
    // A row of wide letters with upright stems makes it likely that some pixel is covered
    // completely and shows the text colour undiluted.
    b.text = "MMMMMMMM";
    const auto bg = b.findColour(PPEColourId::accentLightColourId);
    const auto distance = [](juce::Colour a, juce::Colour c) {
        return std::abs(a.getRed() - c.getRed()) + std::abs(a.getGreen() - c.getGreen()) + std::abs(a.getBlue() - c.getBlue());
    };
    // The strongest ink of the caption, measured from the background.
    const auto ink = [&] {
        const auto img = b.createComponentSnapshot(b.getLocalBounds());
        // Each distance is measured from this colour, so the check makes sure that the fill near
        // the corner really is the expected background before any ink is judged.
        EXPECT_EQ(img.getPixelAt(1, 1).getARGB(), bg.getARGB());
        int strongest = 0;
        // The scan leaves out 2 px on each side, so that nothing drawn along the button's edge is
        // taken for caption ink.
        for (int x = 2; x < 58; ++x)
            for (int y = 2; y < 18; ++y)
                strongest = std::max(strongest, distance(img.getPixelAt(x, y), bg));
        return strongest;
    };
    const int full = ink();
    b.dimmed = true;
    const int dimmed = ink();
    const auto expected = b.findColour(PPEColourId::accentLightTextColourId).interpolatedWith(bg, 0.5f);
    EXPECT_NEAR(dimmed, distance(expected, bg), 8);
    // Halfway to the background means half the distance, so the full caption must be twice as far
    // away. Doubling the dimmed value also doubles its error, hence 16 here against 8 above.
    EXPECT_NEAR(full, 2 * dimmed, 16);
}

// The label hands a press on to its parent, also while it is disabled. The position must be
// converted on the way: (5, 5) in a label placed at (50, 30) is (55, 35) in the panel.
TEST(Label, PressesReachTheParentInItsCoordinates)
{
    RecordingEditor editor;
    struct Panel : juce::Component
    {
        std::vector<juce::Point<int>> presses;
        void mouseDown(const juce::MouseEvent& e) override { presses.push_back(e.getPosition()); }
    } panel;
    PPELabelComponent label(editor);
    panel.setSize(200, 100);
    panel.addAndMakeVisible(label);
    label.setBounds(50, 30, 60, 20);
    label.setEnabled(false);
    Mouse m {label};
    m.press({5, 5});
    ASSERT_EQ(panel.presses.size(), 1u);
    EXPECT_EQ(panel.presses[0], juce::Point<int>(55, 35));
    PPELabelComponent orphan(editor);
    Mouse o {orphan};
    o.press({1, 1}); // nothing to pass it to
}

// The bar lies in the meter's bounds less 1 px at the sides and 2 px at the top and bottom: 100 by
// 16 at (1, 2) for a meter of 102 by 20. In bipolar mode it grows from the middle, x = 51, and a
// full half is 50 px. Level -0.5 is therefore 25 px from 26 to 51, and 0.5 is 25 px from 51 to 76.
TEST(ValueMeter, LevelBars)
{
    RecordingEditor editor;
    PPEValueMeterComponent meter(editor);
    meter.setBounds(0, 0, 102, 20);
    meter.bipolar = true;
    meter.level = -0.5f;
    EXPECT_EQ(meter.levelBar(), juce::Rectangle<int>(26, 2, 25, 16));
    meter.level = 0.5f;
    EXPECT_EQ(meter.levelBar(), juce::Rectangle<int>(51, 2, 25, 16));
    meter.level = 0.0f;
    EXPECT_TRUE(meter.levelBar().isEmpty());
    // The level is still 0 from above, so this checks that the unipolar bar is empty at zero as
    // well.
    meter.bipolar = false;
    EXPECT_TRUE(meter.levelBar().isEmpty());
    meter.level = 1.0f;
    EXPECT_EQ(meter.levelBar(), juce::Rectangle<int>(1, 2, 100, 16));
    // NaN compares false with every number, so plain limit comparisons may let it through, and
    // converting it to an int is undefined. The meter has to turn it into an empty bar.
    meter.level = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(meter.levelBar().isEmpty());
    // A level above 1 is held at the full bar of 100 px and does not run out of the meter.
    meter.level = 7.0f;
    EXPECT_EQ(meter.levelBar(), juce::Rectangle<int>(1, 2, 100, 16));
    int rightClicks = 0;
    meter.onRightClick = [&](const juce::MouseEvent&) { ++rightClicks; };
    Mouse m {meter};
    // The left press comes first to show that it leaves the count alone; the single count must
    // come from the right press.
    m.press({5, 5}, left);
    m.press({5, 5}, right);
    EXPECT_EQ(rightClicks, 1);
}

// The pixel at (50, 3) lies far to the right in a display 60 px wide, so it takes the bar's colour
// only when the load is high. At 100 it has the normal bar colour, and from 101 the same place
// must turn to the subtle outline colour.
TEST(LoadDisplay, FullAtHundredAndGreyAbove)
{
    RecordingEditor editor;
    PPECPULoadComponent load(editor);
    load.setBounds(0, 0, 60, 20);
    load.setLoad(100);
    EXPECT_EQ(load.text, "100%");
    auto img = load.createComponentSnapshot(load.getLocalBounds());
    EXPECT_EQ(img.getPixelAt(50, 3).getARGB(), load.findColour(PPEColourId::accentLightColourId).getARGB());
    load.setLoad(101);
    // A snapshot is a picture of the moment it was taken, so the new load needs another one.
    img = load.createComponentSnapshot(load.getLocalBounds());
    EXPECT_EQ(img.getPixelAt(50, 3).getARGB(), load.findColour(PPEColourId::outlineSubtleColourId).getARGB());
    EXPECT_EQ(img.getPixelAt(1, 1).getARGB(), load.findColour(PPEColourId::barBackgroundColourId).getARGB());
    Mouse m {load};
    m.enter();
    EXPECT_EQ(editor.statusTitle, "Patch load on Pelko Tur");
}

TEST(StatusBar, TextChangesAreCoalescedIntoOneRepaint)
{
    PPEStatusBarComponent bar;
    bar.setSize(400, 26);
    for (int i = 0; i < 5; ++i)
        bar.setStatus("Widget " + juce::String(i), "Text");
    EXPECT_TRUE(bar.isRepaintPending());
    EXPECT_EQ(bar.getTitle(), "Widget 4");
    bar.flushPendingRepaint();
    EXPECT_FALSE(bar.isRepaintPending());
    // Clearing and setting again without a flush between them is what happens when the mouse goes
    // from one widget straight to the next.
    bar.clearStatus();
    bar.setStatus("Next", "Shown");
    EXPECT_EQ(bar.getTitle(), "Next"); // no empty frame in between: one pending repaint with the new texts
    EXPECT_TRUE(bar.isRepaintPending());
}

// Children are placed in the order they were added, inside a 2 px margin, and stretched to the
// height of 22. The last one wants 50 px but gets what is left: 98 - (2 + 30 + 40) = 26. From
// right to left the same widths run from x = 98 downwards: 68, 28 and 2.
TEST(StatusBar, ChildrenLayout)
{
    struct Case
    {
        bool leftToRight;
        int width;
        std::vector<juce::Rectangle<int>> expected;
    };
    const Case cases[] = {
        {true, 100, {{2, 2, 30, 22}, {32, 2, 40, 22}, {72, 2, 26, 22}}},
        {false, 100, {{68, 2, 30, 22}, {28, 2, 40, 22}, {2, 2, 26, 22}}},
    };
    for (const auto& c : cases)
    {
        PPEStatusBarComponent bar;
        bar.leftToRight = c.leftToRight;
        juce::Component a, hidden, b, d;
        a.setSize(30, 5);
        hidden.setSize(10, 5);
        b.setSize(40, 5);
        d.setSize(50, 5);
        bar.addAndMakeVisible(a);
        // The hidden child sits between two visible ones on purpose. If it took up room, b would
        // start 10 px further on.
        bar.addChildComponent(hidden);
        bar.addAndMakeVisible(b);
        bar.addAndMakeVisible(d);
        bar.setSize(c.width, 26);
        // Setting the size has already laid the children out once. This second pass starts from
        // the widths the first one left, with d at 26 instead of 50, and must arrive at the same
        // places.
        bar.resized();
        EXPECT_EQ(a.getBounds(), c.expected[0]);
        EXPECT_EQ(b.getBounds(), c.expected[1]);
        EXPECT_EQ(d.getBounds(), c.expected[2]);
        EXPECT_EQ(hidden.getWidth(), 10);
    }
}

TEST(StatusBar, EmptyTitleStartsTheDescriptionAtTen)
{
    PPEStatusBarComponent bar;
    bar.setSize(300, 26);
    bar.setStatus({}, "MMMM");
    const auto img = bar.createComponentSnapshot(bar.getLocalBounds());
    const auto bg = bar.findColour(PPEColourId::barBackgroundColourId);
    // Columns are searched from the left, so the first hit is the leftmost ink. If nothing is
    // drawn the value stays -1 and fails the lower bound below. The upper bound leaves 2 px for
    // the blank space at the left of the glyph.
    int firstInk = -1;
    for (int x = 0; x < 300 && firstInk < 0; ++x)
        for (int y = 0; y < 26; ++y)
            if (img.getPixelAt(x, y).getARGB() != bg.getARGB())
            {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, 10);
    EXPECT_LE(firstInk, 12);
}

TEST(ToolbarButton, ClickRulesAndStatus)
{
    RecordingEditor editor;
    PPEToolbarButton b(editor);
    b.setBounds(0, 0, 30, 30);
    b.setTexts("Undo", "Undo the last edit");
    int clicks = 0, downs = 0, ups = 0;
    b.onClick = [&] { ++clicks; };
    b.onMouseDown = [&] { ++downs; };
    b.onMouseUp = [&](const juce::MouseEvent&) { ++ups; };
    Mouse m {b};
    m.enter({5, 5});
    EXPECT_EQ(editor.statusTitle, "Undo");
    // Going out and releasing there cancels the click, while going out and coming back before the
    // release keeps it. The down and up callbacks run in both cases, which is why they reach 2
    // while the clicks stand at 1.
    m.press({5, 5});
    m.drag({50, 5});
    m.release({50, 5});
    EXPECT_EQ(clicks, 0);
    m.press({5, 5});
    m.drag({50, 5});
    m.drag({5, 5});
    m.release({5, 5});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    // Neither the right nor the middle button may click or run the down callback.
    m.click({5, 5}, right);
    m.click({5, 5}, juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 2);

    // In this mode the press itself clicks, and the release that follows must not add a second
    // click.
    b.clickOnMouseDown = true;
    m.press({5, 5});
    EXPECT_EQ(clicks, 2);
    m.release({5, 5});
    EXPECT_EQ(clicks, 2);

    b.setButtonEnabled(false);
    EXPECT_EQ(editor.log.back(), "clear");
    // With the log emptied, any status entry caused by entering or clicking the disabled button
    // would show up in the check below.
    editor.clearLog();
    m.enter({5, 5});
    m.click({5, 5});
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(editor.log.empty());
    // Disabled content is drawn halfway towards the box.
    b.isHovered = false;
    EXPECT_EQ(b.contentColour().getARGB(),
              b.findColour(PPEColourId::barTextColourId).interpolatedWith(b.boxColour(), 0.5f).getARGB());
}

// The buttons share one icon helper, and the painted symbol is kept in JUCE's image cache under a
// key made from glyph, pixel size and colour. The inner block ends the buttons' lives, so that the
// last check can see their references given back.
TEST(ToolbarButton, MidiSymbolIsCachedPerColour)
{
    RecordingEditor editor;
    // The count is compared with this starting value, not with zero, since other holders may exist
    // in the same test program.
    const int before = fontaudio::IconHelper::referenceCount();
    {
        PPEToolbarButton b(editor);
        PPEToolbarButton c(editor);
        EXPECT_EQ(fontaudio::IconHelper::referenceCount(), before + 2);
        EXPECT_EQ(b.iconHelper, c.iconHelper);
        b.setBounds(0, 0, 32, 32);
        b.contentKind = PPEToolbarButton::fontaudioContent;
        b.fontaudioGlyph = fontaudio::MidiPlug;
        EXPECT_TRUE(b.iconHelper->hasGlyph(fontaudio::MidiPlug));
        EXPECT_FALSE(b.iconHelper->hasGlyph(juce::String::charToString(0xF00C)));
        const auto img = b.createComponentSnapshot(b.getLocalBounds());
        // This must be the size the painting uses, or the key would miss the cached image: 32 *
        // 0.75 = 24 px, doubled to 48 at a desktop scale of 1.
        const int side = int(32 * 0.75f * 2.0f * b.getDesktopScaleFactor());
        const auto first = PPEToolbarButton::fontaudioCacheKey(b.fontaudioGlyph, side, b.contentColour());
        // The cache returns an invalid image for an unknown key, so a valid one shows that the
        // snapshot above has stored the symbol.
        EXPECT_TRUE(juce::ImageCache::getFromHashCode(first).isValid());
        b.isToggled = true; // another content colour: another image
        (void)b.createComponentSnapshot(b.getLocalBounds());
        const auto second = PPEToolbarButton::fontaudioCacheKey(b.fontaudioGlyph, side, b.contentColour());
        EXPECT_NE(first, second);
        EXPECT_TRUE(juce::ImageCache::getFromHashCode(second).isValid());
        // The symbol is drawn: the middle of the ring's left side has ink.
        EXPECT_NE(img.getPixelAt(16 - 11, 16).getARGB(), b.findColour(PPEColourId::barBackgroundColourId).getARGB());
    }
    EXPECT_EQ(fontaudio::IconHelper::referenceCount(), before);
}

TEST(ToolbarButton, CaptionTakesTheTopThirteenPixels)
{
    RecordingEditor editor;
    PPEToolbarButton b(editor);
    b.setBounds(0, 0, 60, 36);
    b.contentKind = PPEToolbarButton::textContent;
    b.caption = "MODE";
    const auto bg = b.boxColour().getARGB();
    const auto img = b.createComponentSnapshot(b.getLocalBounds());
    // Rows 3 to 12 must contain ink and rows 13 to 32 none. Two flags are needed because a caption
    // that is not drawn at all would also leave the lower rows empty.
    bool inkBelow = false, inkAbove = false;
    for (int y = 3; y < 33; ++y) // inside the rounded corners
        for (int x = 5; x < 55; ++x)
            if (img.getPixelAt(x, y).getARGB() != bg)
                (y < 13 ? inkAbove : inkBelow) = true;
    EXPECT_TRUE(inkAbove);
    EXPECT_FALSE(inkBelow);
}

// The editor is declared before the knob, which is built with a reference to it, so it is made
// first and destroyed last. Reports keep the value as an int, together with the flag that marks
// the start of a gesture. The default of 160 differs from the starting 100, so a reset can be told
// from no change.
struct ToolbarKnobFixture : ::testing::Test
{
    RecordingEditor editor;
    PPEToolbarKnob knob {editor};
    std::vector<std::pair<int, bool>> reports;
    void SetUp() override
    {
        knob.setBounds(0, 0, 36, 36);
        knob.defaultValue = 160;
        knob.setValueQuietly(100);
        knob.onValueChange = [this](uint8_t v, bool starts) { reports.push_back({v, starts}); };
    }
};

// The change grows faster than the distance: 1 px gives 1, 10 px give 31 upwards or 32 downwards,
// and 17 px give 85, which is 5 for each pixel. With shift, 40 px give a single step. From 250 the
// value stops at 255 and must not wrap round in its 8 bits.
TEST_F(ToolbarKnobFixture, DragLaw)
{
    struct Case
    {
        int start;
        float dy;
        bool shift;
        int expected;
    };
    for (const auto& c : {Case {100, -10, false, 131}, Case {100, 10, false, 68}, Case {100, -1, false, 101},
                          Case {100, -17, false, 185}, Case {100, -40, true, 101}, Case {250, -40, false, 255}})
    {
        knob.setValueQuietly(uint8_t(c.start));
        Mouse m {knob};
        m.press({18, 18}, c.shift ? leftShift : left);
        m.dragBy(c.dy);
        EXPECT_EQ(knob.value, c.expected) << c.start << " " << c.dy;
        m.releaseAtPress();
    }
}

TEST_F(ToolbarKnobFixture, GesturesOfDragsWheelAndDoubleClick)
{
    Mouse m {knob};
    m.press({18, 18});
    // Offsets count from the press point, so the second move is one pixel further, not two. It
    // continues the gesture and is reported with false; the release adds no report.
    m.dragBy(-1);
    m.dragBy(-2);
    m.releaseAtPress();
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>> {{101, true}, {102, false}}));
    reports.clear();
    // At the limit the first actual change starts the gesture.
    knob.setValueQuietly(255);
    m.press({18, 18});
    m.dragBy(-5);
    m.dragBy(-5);
    EXPECT_TRUE(reports.empty());
    // Back at the press point the mouse has come down 5 px from its highest position, and the
    // value falls at once: 255 - 5 * 1.8 = 246. The upward travel at the limit leaves no dead
    // stretch to undo first, unlike the wheel below.
    m.dragBy(0);
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>> {{246, true}})); // 5 px down: factor 1.8
    m.releaseAtPress();
    reports.clear();

    // Wheel steps: one gesture until the mouse leaves.
    knob.setValueQuietly(100);
    juce::MouseWheelDetails wheel {};
    // The wheel moves the value by 100 for a delta of 1, so 0.05 is a step of 5.
    wheel.deltaY = 0.05f;
    knob.mouseWheelMove(event(knob, {18, 18}, none, {18, 18}), wheel);
    knob.mouseWheelMove(event(knob, {18, 18}, none, {18, 18}), wheel);
    m.exit();
    knob.mouseWheelMove(event(knob, {18, 18}, none, {18, 18}), wheel);
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>> {{105, true}, {110, false}, {115, true}}));
    reports.clear();

    // The wheel position runs on below 0 and must come back first.
    wheel.deltaY = -2.0f;
    knob.mouseWheelMove(event(knob, {18, 18}, none, {18, 18}), wheel);
    EXPECT_EQ(knob.value, 0);
    wheel.deltaY = 0.5f;
    knob.mouseWheelMove(event(knob, {18, 18}, none, {18, 18}), wheel);
    EXPECT_EQ(knob.value, 0);
    knob.mouseWheelMove(event(knob, {18, 18}, none, {18, 18}), wheel);
    knob.mouseWheelMove(event(knob, {18, 18}, none, {18, 18}), wheel);
    EXPECT_EQ(knob.value, 65);
    reports.clear();

    m.click({18, 18});
    // The last argument is the click count. The plain click before it reports nothing, and the
    // double click sets the default value with one report.
    m.click({18, 18}, left, 2);
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>> {{160, false}}));
    EXPECT_EQ(knob.value, 160);
}

TEST_F(ToolbarKnobFixture, EndsOfTheArc)
{
    const auto bar = knob.findColour(PPEColourId::barBackgroundColourId);
    const auto valueColour = knob.findColour(PPEColourId::barTextColourId);
    const auto distance = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) + std::abs(a.getBlue() - b.getBlue());
    };
    // 36 px: L = 30, r = 14, centre (18, 18); the top of the arc is at (18, 4).
    knob.setValueQuietly(0);
    auto img = knob.createComponentSnapshot(knob.getLocalBounds());
    const auto topEmpty = img.getPixelAt(18, 4);
    knob.setValueQuietly(255);
    img = knob.createComponentSnapshot(knob.getLocalBounds());
    const auto topFull = img.getPixelAt(18, 4);
    // Distances are compared instead of exact colours, because antialiasing may blend the arc's
    // edge with what lies beneath. At 255 the arc has passed the top and must be nearer to the
    // value colour than the bare track at 0.
    EXPECT_LT(distance(topFull, valueColour), distance(topEmpty, valueColour));
    EXPECT_NE(topEmpty.getARGB(), bar.getARGB()); // the track is there
}

// The box is centred in the target less 10 px on each side, here 1230 by 700. Short texts give a
// box of 400 by 100, so its corner is at (425, 310).
TEST(BlurredOverlay, GeometryOfTheMessageBox)
{
    const auto g = PPEBlurredOverlay::layout(1250, 720, "Import", "Drop");
    EXPECT_EQ(g.pad, 17);
    EXPECT_EQ(g.border, 4);
    EXPECT_EQ(g.titleHeight, 28.0f);
    EXPECT_EQ(g.textHeight, 15.0f);
    EXPECT_EQ(g.box, juce::Rectangle<int>((1230 - 400) / 2 + 10, (700 - 100) / 2 + 10, 400, 100));
    EXPECT_EQ(g.frame, g.box.expanded(17));
    // A long text is held to 60 % of the inset width.
    const auto wide = PPEBlurredOverlay::layout(1250, 720, "Import", juce::String::repeatedString("word ", 200));
    // The text may take 738 px, and the padding of 17 on both sides makes the box 772 wide.
    EXPECT_EQ(wide.box.getWidth(), int(0.6 * 1230) + 2 * 17);
    // A tiny target: the box shrinks to the inset area.
    const auto tiny = PPEBlurredOverlay::layout(100, 60, "A", "B");
    // 100 - 20 = 80 and 60 - 20 = 40, so the usual 400 by 100 gives way to the room there is.
    EXPECT_EQ(tiny.box.getWidth(), 80);
    EXPECT_EQ(tiny.box.getHeight(), 40);
}

// The target is white on its left half and black on its right, with the overlay painted on top.
// The picture exists in half size as soon as the overlay is shown, and it has been blurred by the
// end of the first paint. Later paints must reuse it, since another pass would smear the edge
// further.
TEST(BlurredOverlay, BlursOnceAtHalfSize)
{
    struct Target : juce::Component
    {
        Target() : overlay(*this) {}
        void paint(juce::Graphics& g) override
        {
            g.fillAll(juce::Colours::black);
            g.setColour(juce::Colours::white);
            g.fillRect(0, 0, getWidth() / 2, getHeight());
        }
        void paintOverChildren(juce::Graphics& g) override { overlay.paint(g); }
        PPEBlurredOverlay overlay;
    } target;
    target.setSize(200, 100);
    EXPECT_FALSE(target.overlay.isShown());
    target.overlay.show({}, {});
    ASSERT_TRUE(target.overlay.isShown());
    EXPECT_EQ(target.overlay.getSnapshot().getWidth(), 100);
    EXPECT_EQ(target.overlay.getSnapshot().getHeight(), 50);
    const auto first = target.createComponentSnapshot(target.getLocalBounds());
    EXPECT_TRUE(target.overlay.isBlurred());
    // The edge at x = 100 of the target is at x = 50 in the half-size picture. An unblurred pixel
    // there would be close to pure black or white, outside the range checked below.
    const auto edge = target.overlay.getSnapshot().getPixelAt(50, 25);
    EXPECT_GT(edge.getRed(), 60); // the hard edge is smeared
    EXPECT_LT(edge.getRed(), 200);
    const auto second = target.createComponentSnapshot(target.getLocalBounds());
    EXPECT_EQ(target.overlay.getSnapshot().getPixelAt(50, 25).getARGB(), edge.getARGB()); // not blurred again
    EXPECT_EQ(first.getPixelAt(100, 50).getARGB(), second.getPixelAt(100, 50).getARGB());
    // Far from the edge the colours are kept.
    EXPECT_EQ(target.overlay.getSnapshot().getPixelAt(2, 25).getRed(), 255);
    EXPECT_EQ(target.overlay.getSnapshot().getPixelAt(97, 25).getRed(), 0);
    target.overlay.clear();
    EXPECT_FALSE(target.overlay.isShown());

    // A collapsed target makes no picture at all.
    target.setSize(1, 100);
    target.overlay.show("Import", "Text");
    EXPECT_FALSE(target.overlay.isShown());
    (void)target.createComponentSnapshot({0, 0, 1, 100});
}

// Averaging equal pixels must give the same colour again, also near the borders of an image only 3
// rows high; the tolerance of 1 is for rounding. A single-channel image stores alpha alone, so the
// grey's opaque alpha of 255 is compared there instead of its red.
TEST(BlurredOverlay, StackBlurKeepsUniformImagesAndEveryFormat)
{
    for (auto format : {juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel})
    {
        juce::Image img(format, 40, 3, true);
        img.clear(img.getBounds(), juce::Colour(0xff808080));
        PPEBlurredOverlay::stackBlur(img);
        const auto p = img.getPixelAt(20, 1);
        if (format == juce::Image::SingleChannel)
            EXPECT_NEAR(p.getAlpha(), 255, 1);
        else
            EXPECT_NEAR(p.getRed(), 128, 1);
    }
    // A single pixel has no neighbours to average. No result is checked; the call just has to
    // return without reading outside the image.
    juce::Image one(juce::Image::ARGB, 1, 1, true);
    PPEBlurredOverlay::stackBlur(one);
}

} // namespace
