// Every command of the editor from its menu bar and by its key, on a real
// editor and processor, once as the plug-in and once as the standalone
// program: each command is found in its menu with the enabled state its
// command info gives, invoked from there as a chosen menu item is, then (with
// a key) by its key press through the editor's key mappings, and each time
// shows its effect. Dialogs, the device settings and the desktop answer
// through their test stand-ins, so nothing waits on a modal loop.
#include "editor_test_support.h"

#include "gui/editor/PPEFileCommands.h"
#include "gui/editor/PPEPatchCommands.h"
#include "gui/editor/PPEStandaloneAudioSettings.h"
#include "gui/editor/PPEUserManual.h"
#include "patch/bank.h"
#include "patch/serial.h"

#include <cstring>
#include <set>
#include <vector>

namespace
{

using Editor = PelkoProcessorEditor;

// The stand-ins: file choosers and dialogs, the standalone device settings
// and the desktop that opens the manual. Each records what it was asked.
struct Seams : PPEFileDialogs
{
    // One request for a file. Nothing answers it by itself: the test calls `done`, and an empty
    // file stands for a cancelled chooser.
    struct Chooser
    {
        juce::String title;
        int flags;
        std::function<void(const juce::File&)> done;
    };
    std::vector<Chooser> choosers;
    juce::StringArray dialogs;
    // Owned here because `dialogDone` takes the window by reference: it has to stay alive until
    // the test has given its answer.
    std::unique_ptr<PPEAlertWindow> dialog;
    std::function<void(PPEAlertWindow&, int)> dialogDone;
    juce::StringArray opened;
    std::function<bool(const juce::String&)> savedOpener = ppeUserManualOpener;
    void (*savedSettings)(std::function<void(int)>) = ppeStandaloneAudioSettings;

    // Static because the settings hook is a plain function pointer: a lambda can convert to one
    // only if it captures nothing, so it cannot reach a member of this object.
    static inline int settingsShown = 0;
    static inline std::function<void(int)> settingsDone;

    Seams()
    {
        ppeSetFileDialogs(this);
        // This hook captures `this`, so it must be replaced again before the object goes; the
        // destructor does that.
        ppeUserManualOpener = [this](const juce::String& target)
        {
            opened.add(target);
            return true;
        };
        // The counter is static and would otherwise carry over from the test before.
        settingsShown = 0;
        ppeStandaloneAudioSettings = [](std::function<void(int)> done)
        {
            ++settingsShown;
            settingsDone = std::move(done);
        };
    }
    ~Seams() override
    {
        ppeSetFileDialogs(nullptr);
        ppeUserManualOpener = savedOpener;
        ppeStandaloneAudioSettings = savedSettings;
        // The callback would outlive the test in its static variable, along with whatever it
        // captured, so it is dropped here.
        settingsDone = {};
    }

    void chooseFile(Editor&, const juce::String& title, const juce::File&, const juce::String&, int flags,
                    std::function<void(const juce::File&)> done) override
    {
        choosers.push_back({title, flags, std::move(done)});
    }
    void alert(Editor&, const juce::String& title, const juce::String&) override { dialogs.add(title); }
    void showDialog(Editor&, std::unique_ptr<PPEAlertWindow> window,
                    std::function<void(PPEAlertWindow&, int)> done) override
    {
        // The title has to be read before the next line moves the window away.
        dialogs.add(window->getName());
        dialog = std::move(window);
        dialogDone = std::move(done);
    }
};

// The standalone program's window; here it only counts its close requests.
struct ProgramWindow : juce::DocumentWindow
{
    int closeRequests = 0;
    // The last argument keeps the window off the desktop; it serves as the editor's parent without
    // ever being shown.
    ProgramWindow() : juce::DocumentWindow("Pelko V", juce::Colours::black, allButtons, false) {}
    void closeButtonPressed() override { ++closeRequests; }
};

// The parameter is false for the plug-in and true for the standalone program. Member order
// matters: `kind` and `seams` come before the processor and the editor, so they are in place when
// those are made and, as members are destroyed in reverse, still there when those go.
struct EditorCommands : testing::TestWithParam<bool>
{
    const bool standalone = GetParam();
    ProgramKind kind{standalone};
    Seams seams;
    // Taken before the editor exists, so that the destructor can put back the default look the
    // test program started with.
    juce::LookAndFeel* testDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<PelkoProcessor> processor = std::make_unique<PelkoProcessor>();
    std::unique_ptr<Editor> editor;
    ProgramWindow window;

    // What the editor looked like just before a command, for its check.
    std::unique_ptr<ProcessorState> before;
    // The undo position at the last `snapshot()`; the checks count steps from here.
    int64_t undoBefore = 0;

    EditorCommands()
    {
        // The settings are written before the editor is made, so that it starts from them and not
        // from what the user's file held.
        if (auto* settings = processor->settingsStore.getUserSettings())
        {
            prepareEditorTestSettings(*settings);
            settings->setValue("DidFirstRun", true); // the program's first start opens the device settings
        }
        editor = std::make_unique<Editor>(*processor);
        window.setContentNonOwned(editor.get(), true);
    }
    ~EditorCommands() override
    {
        // Taken apart from the outside in: the window lets go of the editor it does not own, then
        // the editor goes before the processor it was built on, and the default look is restored
        // once no editor is left.
        window.clearContentComponent();
        editor.reset();
        processor.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(testDefault);
    }

    juce::ApplicationCommandManager& manager() { return editor->getCommandManager(); }
    juce::PropertiesFile& settings() { return *processor->settingsStore.getUserSettings(); }
    metapatch_t& patch() { return processor->state.currentPatch; }
    const uint8_t* slot(uint8_t section, uint8_t index) { return metapatch_slot_bytes(patch().body, section, index); }
    // Goes through the editor and not straight into the patch bytes, so that the change becomes an
    // undo step; the undo and redo cases need one.
    void edit(uint8_t section, uint8_t index, uint8_t parameter, uint8_t value)
    {
        editor->submitEdit(setEdit(section, index, parameter, value));
    }
    // A parameter value other than the one there now.
    uint8_t otherValue(uint8_t section, uint8_t index, uint8_t parameter)
    {
        // Adding 37 modulo 100 can never give back the same value: 10 becomes 47 and 90 becomes
        // 27. The result stays within 0 to 99.
        return uint8_t((slot(section, index)[parameter] + 37) % 100);
    }
    // Asks the editor anew on each call, so the flags are those of this moment and not of the last
    // menu that was built.
    bool infoHas(juce::CommandID id, int flag)
    {
        juce::ApplicationCommandInfo info(id);
        editor->getCommandInfo(id, info);
        return (info.flags & flag) != 0;
    }
    bool isDisabled(juce::CommandID id) { return infoHas(id, juce::ApplicationCommandInfo::isDisabled); }
    bool isTicked(juce::CommandID id) { return infoHas(id, juce::ApplicationCommandInfo::isTicked); }
    // Call this after the preparation and right before the command: every "changed" or "unchanged"
    // check compares with this copy.
    void snapshot()
    {
        before = std::make_unique<ProcessorState>(processor->state);
        undoBefore = processor->undoRing.position;
    }
    // The patch changed, as one undo step.
    void expectPatchEdited()
    {
        EXPECT_FALSE(samePatch(patch(), before->currentPatch));
        // Once the undo ring is full its position stays at `maxSteps`, so a further edit is not
        // seen as an increase; the minimum allows for that.
        EXPECT_EQ(processor->undoRing.position, std::min(undoBefore + 1, UndoRing::maxSteps));
    }
    void expectStateUnchanged()
    {
        // Compares the whole state byte for byte: bank, tunings and settings as well as the
        // current patch.
        EXPECT_EQ(std::memcmp(before.get(), &processor->state, sizeof *before), 0);
        EXPECT_EQ(processor->undoRing.position, undoBefore);
    }
    // The last chooser has the title and the flags; it is then cancelled.
    void expectChooser(size_t count, const char* title, int flags)
    {
        // Must stop here on a mismatch, since reading the last element of an empty list below
        // would be undefined.
        ASSERT_EQ(seams.choosers.size(), count);
        EXPECT_EQ(seams.choosers.back().title, title);
        EXPECT_EQ(seams.choosers.back().flags, flags);
        // Answers with an empty file, as a cancelled chooser does; after that nothing in the state
        // or the undo history may have moved.
        seams.choosers.back().done(juce::File());
        expectStateUnchanged();
    }

    // The menu bar item of the command: {menu title, item}; an empty title when no menu has it.
    std::pair<juce::String, juce::PopupMenu::Item> menuItem(juce::CommandID id)
    {
        // The menus are built afresh for each search, so the item returned carries the enabled
        // state of this moment.
        const auto names = editor->getMenuBarNames();
        for (int i = 0; i < names.size(); ++i)
        {
            const auto menu = editor->getMenuForIndex(i, names[i]);
            // The second argument makes the iterator enter submenus too. The manager is compared
            // as well as the number, because an ordinary menu item could carry the same number as
            // a command.
            for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
                if (it.getItem().itemID == id && it.getItem().commandManager == &manager())
                    return {names[i], it.getItem()};
        }
        return {};
    }
    // Chooses the command's item as the menu bar does when the item is picked.
    void chooseFromMenu(juce::CommandID id, const juce::String& menuTitle)
    {
        const auto [title, item] = menuItem(id);
        ASSERT_EQ(title, menuTitle);
        // The greying in the menu and the command's own flags are worked out separately here and
        // have to agree; only then is the item invoked.
        EXPECT_EQ(item.isEnabled, !isDisabled(id));
        ASSERT_TRUE(item.isEnabled);
        juce::ApplicationCommandTarget::InvocationInfo info(id);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        // The false makes the call synchronous: the command has run when it returns, so the caller
        // can check its effect at once.
        EXPECT_TRUE(item.commandManager->invoke(info, false));
    }
    // The plug-in's window belongs to its host: its menu bar offers no Close Window.
    bool inMenuBar(juce::CommandID id) const { return standalone || id != Editor::closeWindowCommand; }
    // A key press reaches the commands through the key mappings the editor listens with.
    bool press(const juce::KeyPress& key) { return manager().getKeyMappings()->keyPressed(key, editor.get()); }
};

// One step of the walk. `prepare` may be empty and runs before the snapshot, so its own edits are
// not counted as the command's. Both functions run once for the menu and again for the key, so
// they must work a second time on the state the first round left.
struct CommandCase
{
    juce::CommandID id;
    const char* menu;
    juce::KeyPress key; // none: the command has no key
    std::function<void(EditorCommands&)> prepare;
    std::function<void(EditorCommands&)> check;
};

// JUCE's command modifier is Ctrl on Windows and Linux and the Command key on a Mac, so the same
// table serves them all.
constexpr auto ctrl = juce::ModifierKeys::commandModifier;
constexpr auto ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

// The text character is left at 0, which JUCE treats as matching any character; only the key code
// and the modifiers have to agree.
juce::KeyPress keyOf(int code, int modifiers) { return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0); }

// The effect seen on the editor: a value edited, then undone or redone.
struct EditedValue
{
    // Static so that the preparing and the checking function of a case, which share only the
    // fixture, can both reach the values.
    static inline uint8_t old = 0, edited = 0;
    static void make(EditorCommands& f)
    {
        old = f.slot(0, 2)[1];
        edited = f.otherValue(0, 2, 1);
        f.edit(0, 2, 1, edited);
    }
};

// FX1 (section 2, slot 0) focused, of a kind other than the module clipboard
// may hold from before, so a copy and a paste show.
struct CopiedModule
{
    static inline uint8_t kind = 1;
    static void make(EditorCommands& f)
    {
        // Switches between kinds 7 and 1, so each call copies a kind other than the last call's; a
        // copy that did nothing would leave the old kind on the clipboard and be noticed.
        kind = kind == 7 ? 1 : 7;
        f.edit(2, 0, 0, kind);
        f.editor->selectModule(ppeModuleWord(2, 0));
    }
    // FX4 empty, then the clipboard pasted there.
    static void expectPasted(EditorCommands& f)
    {
        EXPECT_EQ(f.slot(2, 3)[0], kind);
        const auto* module = metapatch_module_of_kind(2, kind);
        // Stops here if the kind is unknown, because the comparison below takes its length from
        // this description.
        ASSERT_NE(module, nullptr);
        // Only the bytes that this kind of module uses are compared; whatever lies behind them in
        // the slot may differ.
        EXPECT_EQ(std::memcmp(f.slot(2, 3), f.slot(2, 0), module->param_count), 0);
    }
};

// Fills the bank before the command that empties it, so that the empty patches seen afterwards are
// that command's work.
void loadFactoryBank(EditorCommands& f) { f.processor->resetBank(true); }

// The cases run in this order on one editor, and what one leaves behind is what the next starts
// from. A case that changes something lasting, such as the drawing mode or the theme, may
// therefore put it back at the end of its check.
const std::vector<CommandCase>& commandCases()
{
    using F = EditorCommands;
    static const std::vector<CommandCase> cases = {
        {Editor::copyCommand, "Edit", keyOf('c', ctrl), [](F& f) { CopiedModule::make(f); },
         [](F& f)
         {
             // Copying leaves no trace in the patch, so the check empties the fourth effect slot
             // and pastes there: only a copy that worked can fill it with the right kind.
             f.edit(2, 3, 0, 0);
             EXPECT_TRUE(f.editor->pasteModule(ppeModuleWord(2, 3)));
             CopiedModule::expectPasted(f);
         }},
        {Editor::pasteCommand, "Edit", keyOf('v', ctrl),
         [](F& f)
         {
             // The order counts: the first effect is set and copied, the fourth emptied, and the
             // fourth selected last, because the paste command acts on the selected module.
             CopiedModule::make(f);
             f.editor->copyModule(ppeModuleWord(2, 0));
             f.edit(2, 3, 0, 0);
             f.editor->selectModule(ppeModuleWord(2, 3));
         },
         [](F& f)
         {
             CopiedModule::expectPasted(f);
             f.expectPatchEdited();
         }},
        {Editor::undoCommand, "Edit", keyOf('z', ctrl), [](F& f) { EditedValue::make(f); },
         [](F& f)
         {
             EXPECT_EQ(f.slot(0, 2)[1], EditedValue::old);
             // The snapshot was taken after the edit, so undoing it ends one step below the noted
             // position.
             EXPECT_EQ(f.processor->undoRing.position, f.undoBefore - 1);
         }},
        {Editor::redoCommand, "Edit", keyOf('z', ctrlShift),
         [](F& f)
         {
             EditedValue::make(f);
             // Undone through the processor and not by the command, which leaves one step to redo;
             // the snapshot then notes the position before the redo.
             f.processor->undo();
         },
         [](F& f)
         {
             EXPECT_EQ(f.slot(0, 2)[1], EditedValue::edited);
             EXPECT_EQ(f.processor->undoRing.position, f.undoBefore + 1);
         }},
        {Editor::importBankCommand, "File", keyOf('i', ctrlShift), {},
         [](F& f) { f.expectChooser(1, "Import bank", ppeOpenFileFlags); }},
        {Editor::exportBankCommand, "File", keyOf('e', ctrlShift), {},
         [](F& f) { f.expectChooser(1, "Export bank", ppeSaveFileFlags); }},
        {Editor::resetBankCommand, "File", {}, loadFactoryBank,
         [](F& f)
         {
             metapatch_t empty{};
             metapatch_init_empty(&empty);
             for (const auto& p : f.processor->state.bank)
                 ASSERT_TRUE(samePatch(p, empty));
             // Replacing all the patches of the bank counts as a single undo step.
             EXPECT_EQ(f.processor->undoRing.position, std::min(f.undoBefore + 1, UndoRing::maxSteps));
         }},
        {Editor::resetBankToFactoryCommand, "File", {}, [](F& f) { f.processor->resetBank(false); },
         [](F& f)
         {
             std::vector<metapatch_t> factory(metapatch_bank_size);
             metapatch_bank_load_factory(factory.data());
             for (size_t i = 0; i < factory.size(); ++i)
                 ASSERT_TRUE(samePatch(f.processor->state.bank[i], factory[i])) << i;
         }},
        {Editor::importPatchCommand, "File", keyOf('o', ctrl), {},
         [](F& f) { f.expectChooser(1, "Import patch", ppeOpenFileFlags); }},
        {Editor::exportPatchCommand, "File", keyOf('s', ctrlShift), {},
         [](F& f) { f.expectChooser(1, "Export patch", ppeSaveFileFlags); }},
        {Editor::closeWindowCommand, "File", keyOf('w', ctrl), {},
         [](F& f)
         {
             // Only the program's own window closes; a plug-in's belongs to its host.
             EXPECT_EQ(f.window.closeRequests, f.standalone ? 1 : 0);
             // The standalone program runs this check twice, from the menu and by key; without the
             // reset the second round would count 2 requests.
             f.window.closeRequests = 0;
             f.expectStateUnchanged();
         }},
        {Editor::softwareRenderingCommand, "View", {}, {},
         [](F& f)
         {
             // The command is a toggle and the walk starts with software drawing on, so one use
             // must turn the setting and the tick off.
             EXPECT_FALSE(f.settings().getBoolValue("UseSoftwareRenderer"));
             EXPECT_FALSE(f.isTicked(Editor::softwareRenderingCommand));
             // Back to software drawing for the rest of the walk.
             f.manager().invokeDirectly(Editor::softwareRenderingCommand, false);
             EXPECT_TRUE(f.isTicked(Editor::softwareRenderingCommand));
         }},
        {Editor::freezeFeedbackCommand, "View", {}, [](F& f) { f.settings().setValue("FeedbackFreezeWhenInactive", false); },
         [](F& f)
         {
             // The setting was put to false first, so that the toggle must end at true whatever
             // the earlier cases left.
             EXPECT_TRUE(f.settings().getBoolValue("FeedbackFreezeWhenInactive"));
             EXPECT_TRUE(f.isTicked(Editor::freezeFeedbackCommand));
         }},
        {Editor::showFeedbackCommand, "View", {}, [](F& f) { f.editor->setFeedbackSpeed(2); },
         [](F& f)
         {
             EXPECT_TRUE(f.isTicked(Editor::showFeedbackCommand));
             // The timer tells the speeds apart: 30 milliseconds when feedback is shown, 100 when
             // it is slow, and no running timer when it is disabled.
             EXPECT_EQ(f.editor->feedbackTimer.getTimerInterval(), 30);
             f.editor->setFeedbackSpeed(2);
         }},
        {Editor::slowFeedbackCommand, "View", {}, [](F& f) { f.editor->setFeedbackSpeed(2); },
         [](F& f)
         {
             EXPECT_TRUE(f.isTicked(Editor::slowFeedbackCommand));
             EXPECT_FALSE(f.isTicked(Editor::showFeedbackCommand));
             EXPECT_EQ(f.editor->feedbackTimer.getTimerInterval(), 100);
             f.editor->setFeedbackSpeed(2);
         }},
        {Editor::disableFeedbackCommand, "View", {}, [](F& f) { f.editor->setFeedbackSpeed(0); },
         [](F& f)
         {
             EXPECT_TRUE(f.isTicked(Editor::disableFeedbackCommand));
             EXPECT_FALSE(f.editor->feedbackTimer.isTimerRunning());
         }},
        {Editor::lightAppearanceCommand, "View", {}, [](F& f) { f.editor->setAppearance(2); },
         [](F& f)
         {
             // The stored numbers are 1 for light, 2 for dark, 3 for high-contrast light and 4 for
             // high-contrast dark. Each theme case starts from another theme, so the number, the
             // tick and the colours all have to change.
             EXPECT_EQ(f.settings().getIntValue("Appearance"), 1);
             EXPECT_TRUE(f.isTicked(Editor::lightAppearanceCommand));
             EXPECT_FALSE(f.isTicked(Editor::darkAppearanceCommand));
             EXPECT_GT(f.editor->findColour(PPEColourId::backgroundColourId).getBrightness(), 0.5f);
         }},
        {Editor::darkAppearanceCommand, "View", {}, [](F& f) { f.editor->setAppearance(1); },
         [](F& f)
         {
             EXPECT_EQ(f.settings().getIntValue("Appearance"), 2);
             EXPECT_TRUE(f.isTicked(Editor::darkAppearanceCommand));
             EXPECT_FALSE(f.isTicked(Editor::lightAppearanceCommand));
             EXPECT_LT(f.editor->findColour(PPEColourId::backgroundColourId).getBrightness(), 0.5f);
             f.editor->setAppearance(1);
         }},
        // The high-contrast themes from the menu, not only from the settings file.
        {Editor::highContrastLightAppearanceCommand, "View", {}, [](F& f) { f.editor->setAppearance(1); },
         [](F& f)
         {
             EXPECT_EQ(f.settings().getIntValue("Appearance"), 3);
             EXPECT_TRUE(f.isTicked(Editor::highContrastLightAppearanceCommand));
             EXPECT_FALSE(f.isTicked(Editor::lightAppearanceCommand));
             EXPECT_EQ(f.editor->findColour(PPEColourId::backgroundColourId), juce::Colours::white);
             EXPECT_EQ(f.editor->findColour(PPEColourId::textColourId), juce::Colours::black);
             f.editor->setAppearance(1);
         }},
        {Editor::highContrastDarkAppearanceCommand, "View", {}, [](F& f) { f.editor->setAppearance(1); },
         [](F& f)
         {
             EXPECT_EQ(f.settings().getIntValue("Appearance"), 4);
             EXPECT_TRUE(f.isTicked(Editor::highContrastDarkAppearanceCommand));
             EXPECT_FALSE(f.isTicked(Editor::darkAppearanceCommand));
             EXPECT_EQ(f.editor->findColour(PPEColourId::backgroundColourId), juce::Colours::black);
             EXPECT_EQ(f.editor->findColour(PPEColourId::textColourId), juce::Colours::white);
             f.editor->setAppearance(1);
         }},
        {Editor::nextPatchCommand, "View", keyOf(juce::KeyPress::downKey, ctrl), [](F& f) { f.processor->loadProgram(3); },
         [](F& f) { EXPECT_EQ(f.processor->state.bankIndex, 4u); }},
        {Editor::previousPatchCommand, "View", keyOf(juce::KeyPress::upKey, ctrl),
         [](F& f) { f.processor->loadProgram(3); }, [](F& f) { EXPECT_EQ(f.processor->state.bankIndex, 2u); }},
        {Editor::renamePatchCommand, "File", keyOf('r', ctrl), [](F& f) { f.processor->loadProgram(4); },
         [](F& f)
         {
             ASSERT_EQ(f.seams.dialogs, juce::StringArray("Rename Patch #5"));
             // Result 0 cancels the dialog, so the rename must leave the state as it was.
             f.seams.dialogDone(*f.seams.dialog, 0);
             // Only now may the window go, since the callback above was given a reference to it.
             f.seams.dialog.reset();
             f.expectStateUnchanged();
         }},
        {Editor::copyPatchCommand, "Edit", keyOf('c', ctrlShift),
         [](F& f)
         {
             f.processor->loadProgram(6);
             // Some text that is no patch replaces what the clipboard held, so the check cannot
             // pass on an earlier copy.
             juce::SystemClipboard::copyTextToClipboard("no patch");
         },
         [](F& f)
         {
             EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), clipboardFormOf(f.patch()));
             f.expectStateUnchanged();
         }},
        {Editor::pastePatchCommand, "Edit", keyOf('v', ctrlShift),
         [](F& f)
         {
             f.processor->loadProgram(9);
             // The clipboard gets patch 6 of the bank while patch 9 is current, so a successful
             // paste must change the current patch.
             juce::SystemClipboard::copyTextToClipboard(clipboardFormOf(f.processor->state.bank[6]));
         },
         [](F& f)
         {
             EXPECT_TRUE(samePatch(f.patch(), f.processor->state.bank[6]));
             f.expectPatchEdited();
         }},
        {Editor::savePatchCommand, "File", keyOf('s', ctrl),
         [](F& f)
         {
             f.processor->loadProgram(4);
             // Makes the current patch differ from its bank slot. This holds in the second round
             // too: the slot then has the value saved in the first, and `otherValue` moves on from
             // that one.
             f.edit(0, 2, 1, f.otherValue(0, 2, 1));
         },
         [](F& f)
         {
             // Confirms first that the slot differed before the command; otherwise the equality
             // below would prove nothing.
             EXPECT_FALSE(samePatch(f.before->bank[4], f.patch()));
             EXPECT_TRUE(samePatch(f.processor->state.bank[4], f.patch()));
         }},
        {Editor::autofillMatrixCommand, "Edit", keyOf('l', ctrlShift),
         [](F& f)
         {
             f.processor->loadProgram(0);
             // Clears the matrix first, so that filling it is sure to change the patch; the unmap
             // case further down does the reverse.
             f.editor->runPatchCommand(ppeUnmapMatrix, true);
         },
         [](F& f) { f.expectPatchEdited(); }},
        {Editor::randomizePatchCommand, "Edit", keyOf('n', ctrlShift), {}, [](F& f) { f.expectPatchEdited(); }},
        {Editor::resetPatchCommand, "Edit", keyOf('r', ctrlShift), [](F& f) { f.processor->loadProgram(3); },
         [](F& f)
         {
             EXPECT_STREQ(f.patch().name, "(empty)");
             // The reset reaches the patch's slot in the bank as well as the current patch.
             EXPECT_STREQ(f.processor->state.bank[3].name, "(empty)");
         }},
        {Editor::compactifyPatchCommand, "Edit", keyOf('y', ctrlShift),
         [](F& f)
         {
             // Leaves a gap: the first effect slot is empty and the second holds kind 7.
             // Compacting must close it, so kind 7 ends up in the first slot.
             f.edit(2, 0, 0, 0);
             f.edit(2, 1, 0, 7);
         },
         [](F& f)
         {
             EXPECT_EQ(f.slot(2, 0)[0], 7);
             f.expectPatchEdited();
         }},
        {Editor::unmapMatrixCommand, "Edit", keyOf('u', ctrlShift),
         [](F& f)
         {
             f.processor->loadProgram(0);
             f.editor->runPatchCommand(ppeAutofillMatrix, true);
         },
         [](F& f) { f.expectPatchEdited(); }},
        {Editor::audioSettingsCommand, "File", keyOf(',', ctrl), {},
         [](F& f)
         {
             ASSERT_EQ(Seams::settingsShown, 1);
             // The overlay stays over the editor for as long as the settings are open; only the
             // callback, called here in place of closing them, takes it away.
             EXPECT_TRUE(f.editor->getOverlay().isShown());
             Seams::settingsDone(0);
             EXPECT_FALSE(f.editor->getOverlay().isShown());
         }},
        {Editor::aboutCommand, "Help", {}, {},
         [](F& f)
         {
             auto& modal = *juce::ModalComponentManager::getInstance();
             ASSERT_EQ(modal.getNumModalComponents(), 1);
             EXPECT_NE(dynamic_cast<PPEAlertWindow*>(modal.getModalComponent(0)), nullptr);
             EXPECT_FALSE(f.editor->isEnabled());
             modal.getModalComponent(0)->exitModalState(0);
             // Leaving the modal state is finished by a posted message, so messages must be run
             // before the editor can be enabled again.
             dispatchMessages(50);
             EXPECT_TRUE(f.editor->isEnabled());
         }},
        {Editor::manualCommand, "Help", {}, {}, [](F& f) { EXPECT_EQ(f.seams.opened.size(), 1); }},
        {Editor::matrixViewCommand, "View", keyOf('i', ctrl), [](F& f) { f.editor->showInView(true); },
         [](F& f)
         {
             // Both the saved flag and the visible component are checked, since the flag alone
             // would not show that the view was swapped.
             EXPECT_EQ(f.processor->state.inAdvancedView, 0);
             EXPECT_TRUE(f.editor->getSimpleView().isVisible());
             EXPECT_FALSE(f.editor->getAdvancedView().isVisible());
         }},
        {Editor::editorViewCommand, "View", keyOf('e', ctrl), [](F& f) { f.editor->showInView(false); },
         [](F& f)
         {
             EXPECT_EQ(f.processor->state.inAdvancedView, 1);
             EXPECT_TRUE(f.editor->getAdvancedView().isVisible());
             EXPECT_FALSE(f.editor->getSimpleView().isVisible());
         }},
    };
    return cases;
}

} // namespace

TEST_P(EditorCommands, EveryCommandIsInOneMenuAndTheWalkCoversThemAll)
{
    juce::Array<juce::CommandID> commands;
    editor->getAllCommands(commands);
    std::set<juce::CommandID> registered(commands.begin(), commands.end());
    EXPECT_EQ(registered.count(Editor::audioSettingsCommand), standalone ? 1u : 0u);

    // A multiset keeps duplicates, so a command that appears in two menus makes the comparison
    // below fail just as a missing one does.
    std::multiset<juce::CommandID> inMenus;
    const auto names = editor->getMenuBarNames();
    for (int i = 0; i < names.size(); ++i)
    {
        const auto menu = editor->getMenuForIndex(i, names[i]);
        // Submenus are searched too; an item without a command manager is not a command and is
        // passed over.
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().commandManager != nullptr)
                inMenus.insert(it.getItem().itemID);
    }
    std::multiset<juce::CommandID> offered;
    for (auto id : commands)
        if (inMenuBar(id))
            offered.insert(id);
    EXPECT_EQ(inMenus, offered);

    std::set<juce::CommandID> walked;
    for (const auto& c : commandCases())
        walked.insert(c.id);
    // Makes the walk complete: a newly registered command fails here until the table of cases has
    // a row for it.
    for (auto id : registered)
        EXPECT_EQ(walked.count(id), 1u) << "command " << id << " is not walked";
}

TEST_P(EditorCommands, EveryCommandWorksFromTheMenuBarAndByItsKey)
{
    for (const auto& c : commandCases())
    {
        // A command that this kind of program does not register is skipped, but only the device
        // settings may be absent; any other missing command fails.
        if (manager().getCommandForID(c.id) == nullptr)
        {
            EXPECT_EQ(c.id, Editor::audioSettingsCommand); // the plug-in has no device settings
            continue;
        }
        const auto name = manager().getNameOfCommand(c.id);
        const auto keys = manager().getKeyMappings()->getKeyPressesAssignedToCommand(c.id);
        // The plug-in leaves Ctrl+W to its host: pressed in the editor, no command takes it.
        const auto key = c.id == Editor::closeWindowCommand && !standalone ? juce::KeyPress() : c.key;
        // True only for the plug-in's Close Window: the table gives a key, but here no command may
        // take it.
        if (!key.isValid() && c.key.isValid())
        {
            EXPECT_FALSE(press(c.key)) << name;
        }
        // The assigned keys must be exactly the one in the table; an extra key fails as much as a
        // missing one.
        if (key.isValid())
            EXPECT_EQ(keys, juce::Array<juce::KeyPress>(key)) << name;
        else
            EXPECT_TRUE(keys.isEmpty()) << name;

        // The menu comes first, then the key; each round prepares and checks anew, so a fault in
        // one route is not hidden by the other.
        for (const bool byKey : {false, true})
        {
            // Passes over a route that the command lacks: the key round without a key, the menu
            // round when the menu bar does not offer it.
            if (byKey ? !key.isValid() : !inMenuBar(c.id))
                continue;
            SCOPED_TRACE((byKey ? "key " + key.getTextDescription() : "menu") + ": " + name);
            // Emptied for each round, because the checks expect exact counts, such as one chooser.
            seams.choosers.clear();
            seams.dialogs.clear();
            seams.opened.clear();
            Seams::settingsShown = 0;
            if (c.prepare)
                c.prepare(*this);
            // Has to stand between the preparation and the command: any earlier and the
            // preparation's edits would count as the command's effect.
            snapshot();
            if (byKey)
                EXPECT_TRUE(press(key));
            else
                chooseFromMenu(c.id, c.menu);
            c.check(*this);
        }
    }
}

TEST_P(EditorCommands, DisabledCommandsAreGreyInTheMenuAndTheirKeysDoNothing)
{
    using F = EditorCommands;
    // Each row brings about a state in which its command has nothing to act on: no step to undo or
    // redo, the last or first patch of the bank, a module that cannot be copied, a clipboard that
    // does not fit.
    const struct
    {
        juce::CommandID id;
        std::function<void(F&)> prepare;
    } cases[] = {
        {Editor::undoCommand,
         [](F& f)
         {
             // Undoes everything earlier steps left, until the history is at its start.
             while (f.processor->undoRing.position > 0)
                 f.processor->undo();
         }},
        {Editor::redoCommand, [](F& f) { f.edit(0, 2, 1, f.otherValue(0, 2, 1)); }},
        {Editor::nextPatchCommand, [](F& f) { f.processor->loadProgram(199); }},
        {Editor::previousPatchCommand, [](F& f) { f.processor->loadProgram(0); }},
        {Editor::copyCommand, [](F& f) { f.editor->selectModule(ppeModuleWord(0, 0)); }},
        {Editor::pasteCommand,
         [](F& f)
         {
             // The clipboard holds an effect; an oscillator slot cannot take it.
             CopiedModule::make(f);
             // Copied while still enabled; the selection moves to an oscillator only afterwards,
             // so it is the mismatch of sections that disables the paste.
             f.editor->copyModule(ppeModuleWord(2, 0));
             f.editor->selectModule(ppeModuleWord(1, 0));
         }},
    };
    for (const auto& c : cases)
    {
        const auto name = manager().getNameOfCommand(c.id);
        SCOPED_TRACE(name);
        c.prepare(*this);
        snapshot();
        ASSERT_TRUE(isDisabled(c.id));
        const auto [title, item] = menuItem(c.id);
        // A disabled command stays listed: the item must be found, and be grey.
        EXPECT_FALSE(title.isEmpty());
        EXPECT_FALSE(item.isEnabled);
        const auto keys = manager().getKeyMappings()->getKeyPressesAssignedToCommand(c.id);
        ASSERT_EQ(keys.size(), 1);
        // The key is assigned to the command, yet the press must report that nothing took it.
        EXPECT_FALSE(press(keys[0]));
        expectStateUnchanged();
    }
}

// Runs every test above twice, and the names in the results tell which kind of program failed.
INSTANTIATE_TEST_SUITE_P(, EditorCommands, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "StandaloneProgram" : "PlugIn"; });
