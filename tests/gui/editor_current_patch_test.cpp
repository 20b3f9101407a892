// The patch that plays is always the one the window shows: its bank row in
// view and selected after every way of changing it, the patch keys reaching
// the editor from the bank list, and the tuning button naming the tuning the
// patch plays as soon as it is chosen.
#include "editor_test_support.h"

#include "engine/voice/audio_input.h"
#include "engine/voice/voice_block.h"
#include "gui/editor/PPEStandaloneAudioSettings.h"
#include "gui/editor/PPETunings.h"

#include <functional>

namespace
{

struct CurrentPatch : EditorFixture
{
    CurrentPatch()
    {
        editor->layoutEditor();
        editor->patchRefreshTimer.callback();
        editor->bankRefreshTimer.callback();
        // Counts the refreshes, those the message loop runs included.
        auto refresh = editor->patchRefreshTimer.callback;
        editor->patchRefreshTimer.callback = [this, refresh]
        {
            ++refreshes;
            refresh();
        };
    }

    int refreshes = 0;

    juce::ListBox& list() { return editor->getBankComponent().getListBox(); }

    bool rowInView(int row)
    {
        auto* viewport = list().getViewport();
        const int top = viewport->getViewPositionY(), h = list().getRowHeight();
        return row * h >= top && (row + 1) * h <= top + viewport->getViewHeight();
    }

    // The patch-changed broadcast arrives and arms the refresh timer, and
    // the refresh runs (on a slow run the timer may have fired inside the
    // message loop already).
    void refreshAfterPatchChange()
    {
        const int before = refreshes;
        dispatchMessages(20);
        ASSERT_TRUE(editor->patchRefreshTimer.isTimerRunning() || refreshes > before)
            << "the patch change armed no refresh";
        if (editor->patchRefreshTimer.isTimerRunning())
            editor->patchRefreshTimer.callback();
    }

    // A press and a release on a bank row, as the editor's window gets them.
    void clickRow(int row)
    {
        const auto at = editor->getLocalPoint(&list(), list().getRowPosition(row, true).getCentre()).toFloat();
        for (const auto mods : {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
            editor->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation,
                                                juce::Time::currentTimeMillis());
    }

    bool pressInList(const juce::KeyPress& key)
    {
        auto* peer = editor->getPeer();
        return peer != nullptr && peer->handleKeyPress(key);
    }
};

const juce::KeyPress ctrlDown(juce::KeyPress::downKey, juce::ModifierKeys::commandModifier, 0);

} // namespace

TEST_F(CurrentPatch, ItsRowComesIntoViewWheneverThePatchChanges)
{
    ASSERT_GT(list().getViewport()->getViewHeight(), 10 * list().getRowHeight());
    ASSERT_FALSE(rowInView(150));
    auto& commands = editor->getCommandManager();
    const struct
    {
        const char* what;
        std::function<void()> change;
        int row;
    } cases[] = {
        {"39 steps of Next patch",
         [&]
         {
             for (int i = 0; i < 39; ++i)
             {
                 if (i > 0)
                     refreshAfterPatchChange();
                 commands.invokeDirectly(PelkoProcessorEditor::nextPatchCommand, false);
             }
         },
         39},
        {"a program change from the host", [&] { processor->setCurrentProgram(150); }, 150},
        {"the first patch, from far down the list",
         [&]
         {
             ASSERT_FALSE(rowInView(0));
             processor->setCurrentProgram(0);
         },
         0},
        {"back to the far patch", [&] { processor->setCurrentProgram(150); }, 150},
        {"Previous patch", [&] { editor->toolbarButton("Previous Patch")->onClick(); }, 149},
        {"undo", [&] { commands.invokeDirectly(PelkoProcessorEditor::undoCommand, false); }, 150},
        {"a loaded state",
         [&]
         {
             juce::MemoryBlock saved;
             processor->getStateInformation(saved);
             processor->loadProgram(3);
             refreshAfterPatchChange();
             ASSERT_FALSE(rowInView(150));
             processor->setStateInformation(saved.getData(), int(saved.getSize()));
         },
         150},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        refreshAfterPatchChange();
        ASSERT_EQ(processor->state.bankIndex, uint64_t(c.row));
        EXPECT_TRUE(rowInView(c.row));
        EXPECT_EQ(list().getSelectedRow(), c.row);
    }
}

// The current row stays in view as the window shrinks and grows, from near
// the bottom of the list and near its top.
TEST_F(CurrentPatch, ItsRowStaysInViewAsTheWindowIsResized)
{
    const int width = editor->getWidth(), height = editor->getHeight();
    for (const int row : {71, 199, 3})
    {
        SCOPED_TRACE(row);
        editor->setSize(width, height);
        editor->layoutTimer.callback();
        processor->setCurrentProgram(row);
        refreshAfterPatchChange();
        ASSERT_TRUE(rowInView(row));
        const int tall = list().getHeight();
        for (const auto size : {juce::Point<int>(width, PelkoProcessorEditor::minimumHeight),
                                juce::Point<int>(PelkoProcessorEditor::minimumWidth, PelkoProcessorEditor::minimumHeight),
                                juce::Point<int>(width, height + 400), juce::Point<int>(width, height)})
        {
            SCOPED_TRACE(size.toString());
            editor->setSize(size.x, size.y);
            editor->layoutTimer.callback(); // the layout a resize arms
            if (size.y < height)
            {
                ASSERT_LT(list().getHeight(), tall);
            }
            EXPECT_TRUE(rowInView(row));
        }
    }
}

// A click on a bank row leaves the keyboard focus in the list, and Ctrl+Down
// there plays the next patch instead of moving the list's highlight: two of
// them straight after the click, before any refresh has run, end two patches
// on from the clicked one, with that row alone selected (and so do two with
// the click's refresh run between them).
TEST_F(CurrentPatch, CtrlDownAfterAClickInTheBankListStepsThePatch)
{
    editor->addToDesktop(0);
    editor->setVisible(true);
    ASSERT_NE(editor->getPeer(), nullptr);
    const struct
    {
        int from, clicked;
        bool refreshBetweenKeys;
    } cases[] = {{6, 4, false}, {4, 6, true}, {0, 9, false}, {9, 8, true}};
    for (const auto& [from, clicked, refreshBetweenKeys] : cases)
    {
        SCOPED_TRACE("from row " + std::to_string(from) + ", a click on row " + std::to_string(clicked));
        processor->loadProgram(uint64_t(from));
        refreshAfterPatchChange();
        clickRow(clicked);
        ASSERT_EQ(processor->state.bankIndex, uint64_t(clicked));
        ASSERT_TRUE(list().hasKeyboardFocus(true));
        EXPECT_TRUE(pressInList(ctrlDown));
        if (refreshBetweenKeys)
        {
            refreshAfterPatchChange();
            EXPECT_EQ(list().getSelectedRow(), clicked + 1);
        }
        EXPECT_TRUE(pressInList(ctrlDown));
        refreshAfterPatchChange();
        EXPECT_EQ(processor->state.bankIndex, uint64_t(clicked + 2));
        EXPECT_TRUE(samePatch(processor->state.currentPatch, processor->state.bank[clicked + 2]));
        EXPECT_EQ(list().getSelectedRow(), clicked + 2);
        EXPECT_EQ(list().getNumSelectedRows(), 1);
    }
    editor->removeFromDesktop();
}

// Down pressed straight after a click on a bank row, before the click's
// refreshes have run (they are timers, late on a busy machine): they leave
// the highlight where Down moved it, and Return then plays that row. A patch
// changed another way afterwards takes the highlight back to its row. (The
// keys go to the list itself: that a click leaves the focus there is the
// test above's.)
TEST_F(CurrentPatch, ALateRefreshLeavesTheHighlightTheArrowKeysMoved)
{
    editor->addToDesktop(0);
    editor->setVisible(true);
    ASSERT_NE(editor->getPeer(), nullptr);
    const juce::KeyPress down(juce::KeyPress::downKey), up(juce::KeyPress::upKey);
    const struct
    {
        int from, clicked;
        juce::KeyPress key;
        int highlighted;
    } cases[] = {{6, 4, down, 5}, {4, 6, up, 5}, {0, 9, down, 10}, {9, 9, up, 8}};
    for (const auto& [from, clicked, key, highlighted] : cases)
    {
        SCOPED_TRACE("from row " + std::to_string(from) + ", a click on row " + std::to_string(clicked));
        processor->loadProgram(uint64_t(from));
        refreshAfterPatchChange();
        clickRow(clicked);
        ASSERT_EQ(processor->state.bankIndex, uint64_t(clicked));
        ASSERT_TRUE(list().keyPressed(key));
        ASSERT_EQ(list().getSelectedRow(), highlighted);

        // Every refresh the click armed, however late.
        refreshAfterPatchChange();
        editor->bankRefreshTimer.callback();
        EXPECT_EQ(list().getSelectedRow(), highlighted) << "a late refresh moved the highlight";
        EXPECT_EQ(processor->state.bankIndex, uint64_t(clicked));

        ASSERT_TRUE(list().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        refreshAfterPatchChange();
        EXPECT_EQ(processor->state.bankIndex, uint64_t(highlighted));
        EXPECT_EQ(list().getSelectedRow(), highlighted);

        // The patch changed elsewhere: the highlight goes to its row.
        ASSERT_TRUE(list().keyPressed(key));
        processor->loadProgram(uint64_t(from));
        refreshAfterPatchChange();
        EXPECT_EQ(list().getSelectedRow(), from);
        EXPECT_EQ(list().getNumSelectedRows(), 1);
    }
    editor->removeFromDesktop();
}

TEST_F(CurrentPatch, TheTuningButtonNamesTheChosenTuningAtOnce)
{
    auto* button = editor->toolbarButton("Tuning");
    ASSERT_NE(button, nullptr);
    // No audio block has run: the button still reads the patch's choice.
    ASSERT_EQ(processor->state.currentPatch.body[metapatch_general_tuning], 0); // the global slot
    processor->state.globalTuningIndex = 0;
    editor->refreshToolbarState();
    EXPECT_EQ(button->text, "TUN1");

    const auto reference = ppeReferenceTuningFor("432");
    ASSERT_TRUE(reference.has_value());
    editor->setTuning(0, reference->name, reference->descriptor);
    EXPECT_EQ(button->text, "A4=432Hz");

    editor->setGlobalTuning(2);
    EXPECT_EQ(button->text, "TUN3");

    // The patch's own choice of a slot, and of the standard table.
    editor->submitEdit(setEdit(0, 0, metapatch_general_tuning, 1));
    editor->changesTimer.callback();
    EXPECT_EQ(button->text, "A4=432Hz");
    processor->state.currentPatch.body[metapatch_general_tuning] = 9;
    editor->refreshToolbarState();
    EXPECT_EQ(button->text, "None");

    editor->getCommandManager().invokeDirectly(PelkoProcessorEditor::undoCommand, false);
    refreshAfterPatchChange();
    EXPECT_EQ(button->text, "TUN3");
}

// The standalone program's input mute (and its banner) follows whether the
// current patch listens to the audio input; the editor's close hands the
// user's choice back before the program saves it.
TEST(InputMute, FollowsWhetherThePatchListensToTheInput)
{
    static std::vector<PPEInputUse> told;
    told.clear();
    auto* saved = ppeStandaloneInputUse;
    ppeStandaloneInputUse = [](PPEInputUse use) { told.push_back(use); };
    {
        const ProgramKind kind(true);
        auto* defaultLook = &juce::LookAndFeel::getDefaultLookAndFeel();
        PelkoProcessor processor;
        prepareEditorTestSettings(*processor.settingsStore.getUserSettings());
        {
            PelkoProcessorEditor editor(processor);
            editor.patchRefreshTimer.callback();
            ASSERT_FALSE(synth_body_reads_audio_input(processor.state.currentPatch.body));
            EXPECT_EQ(told, std::vector<PPEInputUse>{PPEInputUse::unused});

            using namespace synth_voice_stage;
            editor.submitEdit(setEdit(0, 2, mix_input_source, mix_input_left)); // Main takes the left input
            editor.changesTimer.callback();
            editor.submitEdit(setEdit(0, 2, 0, 90)); // an edit that changes nothing about the input
            editor.changesTimer.callback();
            EXPECT_EQ(told, (std::vector<PPEInputUse>{PPEInputUse::unused, PPEInputUse::listened}));
            editor.getCommandManager().invokeDirectly(PelkoProcessorEditor::undoCommand, false);
            editor.getCommandManager().invokeDirectly(PelkoProcessorEditor::undoCommand, false);
            editor.patchRefreshTimer.callback();
        }
        EXPECT_EQ(told, (std::vector<PPEInputUse>{PPEInputUse::unused, PPEInputUse::listened, PPEInputUse::unused,
                                                  PPEInputUse::editorClosed}));
        juce::LookAndFeel::setDefaultLookAndFeel(defaultLook);
    }
    ppeStandaloneInputUse = saved;
}
