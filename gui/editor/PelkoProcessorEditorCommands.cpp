// The editor's commands and its menu bar.
#include "gui/editor/PPEAboutBox.h"
#include "gui/editor/PPEPatchCommands.h"
#include "gui/editor/PelkoProcessorEditor.h"
#include "patch/bank.h"

#include <cstring>

namespace
{

// Ties menu items and key presses to the editor's actions through JUCE's command manager. One
// table supplies the texts and default keys; getCommandInfo adds the current enabled and ticked
// state, worked out afresh from the settings, the undo ring and the processor state. Menu items
// are built from the same ids, so a menu choice and a shortcut both end in perform, which calls
// the editor method for the id. Nothing polls that state, so code that changes it has to call
// commandStatusChanged to bring menus up to date.
struct CommandRow
{
    juce::CommandID id;
    const char* name;
    const char* description;
    const char* category;
    int key; // 0: none
    // Has no effect when key is 0, because no keypress is then registered.
    juce::ModifierKeys::Flags modifiers;
};

// JUCE maps commandModifier to Cmd on macOS and to Ctrl elsewhere, so one table serves every
// platform.
constexpr auto ctrl = juce::ModifierKeys::commandModifier;
// Or-ing two enumerators yields an int, so the result is cast back to Flags to fit the table's
// field.
constexpr auto ctrlShift = juce::ModifierKeys::Flags(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
constexpr auto noMods = juce::ModifierKeys::noModifiers;

// Rows are found by id, so their order doesn't matter; menu order is set in getMenuForIndex. A new
// command needs a row here, an entry in getAllCommands and a case in perform, plus a menu entry if
// it should be visible. Some letters serve two commands told apart by Shift, as 'z' does for undo
// and redo, so check both columns before assigning a key.
const CommandRow commandRows[] = {
    {4100, "Copy", "Copy the selected module", "Edit", 'c', ctrl},
    {4101, "Paste", "Paste the contents of module clipboard into the selected module", "Edit", 'v', ctrl},
    {4104, "Undo", "Undo the last change", "Edit", 'z', ctrl},
    {4105, "Redo", "Redo the last undo", "Edit", 'z', ctrlShift},
    {8192, "Import Bank...", "Import a bank from a file", "File", 'i', ctrlShift},
    {8193, "Export Bank...", "Export the current bank to a file", "File", 'e', ctrlShift},
    {8194, "Reset Bank", "Reset the entire bank", "File", 0, noMods},
    {8195, "Reset Bank To Factory", "Reset the entire bank to the factory state", "File", 0, noMods},
    {8196, "Import Patch...", "Import a patch from a file, replacing the current patch", "File", 'o', ctrl},
    {8197, "Export Patch...", "Export the currently edited patch to a file", "File", 's', ctrlShift},
    {8198, "Close Window", "Close the editor window", "File", 'w', ctrl},
    {8199, "Software rendering", "Use software rendering (slower, but always supported)", "View", 0, noMods},
    {8200, "Freeze feedback when inactive", "Lightens the load when the editor is not in use", "View", 0, noMods},
    {8201, "Show real-time feedback", "Show real-time feedback from the synth", "View", 0, noMods},
    {8202, "Slow down feedback", "Slow down real-time feedback from the synth", "View", 0, noMods},
    {8203, "Disable feedback", "Disable real-time feedback from the synth", "View", 0, noMods},
    {8205, "Light", "Use a dark-on-white appearance", "Appearance", 0, noMods},
    {8206, "Dark", "Use a white-on-dark appearance", "Appearance", 0, noMods},
    {8207, "High Contrast Light", "Use black on white, without greys", "Appearance", 0, noMods},
    {8208, "High Contrast Dark", "Use white on black, without greys", "Appearance", 0, noMods},
    {8209, "Next patch", "Select the next patch in the bank", "View", juce::KeyPress::downKey, ctrl},
    {8210, "Previous patch", "Select the previous patch in the bank", "View", juce::KeyPress::upKey, ctrl},
    {8211, "Rename patch", "Change the name of the current patch", "File", 'r', ctrl},
    {8212, "Copy Patch", "Copy the currently edited patch to the clipboard", "Edit", 'c', ctrlShift},
    {8213, "Paste Patch", "Paste the contents of clipboard as a patch and replace the currently edited patch", "Edit",
     'v', ctrlShift},
    {8214, "Save Patch", "Save the currently edited patch back into the bank", "File", 's', ctrl},
    {8215, "Autofill Matrix", "Try to add missing matrix mappings", "Edit", 'l', ctrlShift},
    {8216, "Randomize Patch", "Reset the patch to a random state", "Edit", 'n', ctrlShift},
    {8217, "Reset Patch", "Reset the patch to its initial state", "Edit", 'r', ctrlShift},
    {8218, "Compactify Patch", "Remove all holes in the effects, modulators, and mappings", "Edit", 'y', ctrlShift},
    {8219, "Unmap Matrix", "Remove all matrix mappings", "Edit", 'u', ctrlShift},
    {8220, "Audio/MIDI Settings...", "Setup audio and MIDI devices", "File", ',', ctrl},
    {8221, "About Pelko V", "", "Help", 0, noMods},
    {8222, "Pelko V Manual", "Show the user manual", "Help", 0, noMods},
    {8223, "Matrix View", "Show the simpler matrix view of the patch", "View", 'i', ctrl},
    {8224, "Editor View", "Show the advanced editor view of the patch", "View", 'e', ctrl},
};

// Linear search by id. Gives null for an id without a row, which getCommandInfo and perform test
// for but the menu builder does not.
const CommandRow* rowOf(juce::CommandID id)
{
    for (const auto& row : commandRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

} // namespace

void PelkoProcessorEditor::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    // The command manager learns of commands from this list, so an id left out here gets neither a
    // shortcut nor a working menu item.
    commands.addArray({4100, 4101});
    // Device settings exist only in the standalone program; in a plug-in the host owns the audio
    // and MIDI devices, so the command isn't offered at all. Close Window, by contrast, is always
    // listed and merely loses its key and its effect in a plug-in.
    if (standalone)
        commands.add(8220);
    commands.addArray({8221, 8222, 8198, 8214, 8212, 8213, 8211, 8192, 8193, 8194, 8195, 8196, 8197, 8199, 8200,
                       8201, 8202, 8203, 8205, 8206, 8207, 8208, 8209, 8210, 4104, 4105, 8217, 8216, 8218, 8215, 8219, 8223,
                       8224});
}

// Called by the command manager whenever it needs a command's current state, so the method only
// reads. An id without a row leaves info untouched.
void PelkoProcessorEditor::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const auto* row = rowOf(id);
    if (row == nullptr)
        return;
    // The flags start at 0, meaning enabled and unticked; the switch below changes that for the
    // commands whose state varies.
    info.setInfo(row->name, row->description, row->category, 0);
    // A plug-in's window belongs to its host, whose own Ctrl+W must still
    // reach it while the editor has the focus.
    const bool hostsKey = id == closeWindowCommand && !standalone;
    // In a plug-in this leaves Close Window without a shortcut, while every other row with a key
    // keeps its own.
    if (row->key != 0 && !hostsKey)
        info.addDefaultKeypress(row->key, row->modifiers);

    auto* settings = getSettings();
    // Without a settings file every lookup yields its fallback, so the ticks then show the
    // defaults: full feedback speed and the light appearance.
    auto setting = [settings](const char* key, int fallback)
    { return settings != nullptr ? settings->getIntValue(key, fallback) : fallback; };
    const auto& ring = processor->undoRing;
    const auto bankIndex = processor->state.bankIndex;
    const int speed = setting("FeedbackSpeed", 0), appearance = setting("Appearance", 0);
    switch (id)
    {
    case copyCommand: info.setActive(canCopyModule(focusedModule.section)); break;
    case pasteCommand: info.setActive(canPasteModule(ppeModuleWord(focusedModule))); break;
    // The position splits the ring into steps to undo and steps to redo. With a count of 3,
    // position 3 enables undo alone, position 0 redo alone, and positions 1 and 2 enable both.
    case undoCommand: info.setActive(ring.position > 0); break;
    case redoCommand: info.setActive(ring.position < ring.count); break;
    // Bank indexes run from 0 to 199, so the last patch has no next one and index 0 has no
    // previous one. The same limits are tested again in perform.
    case nextPatchCommand: info.setActive(bankIndex < 199); break;
    case previousPatchCommand: info.setActive(bankIndex >= 1); break;
    case softwareRenderingCommand: info.setTicked(setting("UseSoftwareRenderer", 0) != 0); break;
    case freezeFeedbackCommand: info.setTicked(setting("FeedbackFreezeWhenInactive", 0) != 0); break;
    case showFeedbackCommand: info.setTicked(speed == 0); break;
    case slowFeedbackCommand: info.setTicked(speed == 1); break;
    // Any stored speed above 1 counts as disabled, so exactly one of the three feedback items is
    // ticked for values of 0 and up.
    case disableFeedbackCommand: info.setTicked(speed > 1); break;
    // Light also covers 0, the value when nothing was stored, and values above 4 that name no
    // known appearance. A stored 7 therefore ticks Light, while 3 ticks High Contrast Light.
    case lightAppearanceCommand: info.setTicked(appearance == 0 || appearance == 1 || appearance > 4); break;
    case darkAppearanceCommand: info.setTicked(appearance == 2); break;
    case highContrastLightAppearanceCommand: info.setTicked(appearance == 3); break;
    case highContrastDarkAppearanceCommand: info.setTicked(appearance == 4); break;
    case matrixViewCommand: info.setTicked(!processor->state.inAdvancedView); break;
    case editorViewCommand: info.setTicked(processor->state.inAdvancedView != 0); break;
    default: break;
    }
}

// Shared path for commands that rewrite the current patch in place. The command marks what it
// changed in the mask, and the mask then tells the editor what to redraw. Pass refreshToolbar for
// commands whose result the toolbar also has to reflect.
void PelkoProcessorEditor::runPatchCommand(void (*command)(metapatch_t*, uint8_t*), bool refreshToolbar)
{
    // Must come before the command runs, since the undo step has to hold the patch as it was.
    pushUndoAndRefreshButtons();
    uint8_t mask[metapatch_change_mask_size];
    // A space is the "unchanged" mark, so the mask is filled with spaces rather than zeros. A
    // command then needs to write only the entries it touches.
    std::memset(mask, ' ', sizeof mask);
    {
        // The lock covers just the edit. juce::SpinLock is not re-entrant and waiters spin, so the
        // redraw below stays outside the block.
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        command(&processor->state.currentPatch, mask);
    }
    refreshForChanges(reinterpret_cast<const char*>(mask));
    if (refreshToolbar)
        refreshToolbarState();
}

// Stores the choice, then updates the ticks and the colours. Takes 1 to 4, matching the ticks in
// getCommandInfo; without a settings file the colours are still reapplied but the choice isn't
// kept.
void PelkoProcessorEditor::setAppearance(int appearance)
{
    if (auto* settings = getSettings())
        settings->setValue("Appearance", appearance);
    commandManager.commandStatusChanged();
    applyColourScheme();
}

void PelkoProcessorEditor::showInView(bool advanced)
{
    {
        // The flag is written under the lock and the lock is released before switchView, which
        // rebuilds from the new value and must not run while the spin lock is held.
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.inAdvancedView = advanced ? 1 : 0;
    }
    switchView();
}

void PelkoProcessorEditor::showAboutBox()
{
    // release() gives up ownership here, so the box belongs to the modal machinery from this call
    // on.
    showModalAboveOverlay(createAboutBox(this).release(), {});
}

// Returns true when the command counts as handled, even if it had nothing to do, and false when it
// was refused or is unknown.
bool PelkoProcessorEditor::perform(const InvocationInfo& info)
{
    // Flips a yes/no setting, absent meaning off, so the first use stores true. The status call
    // makes the menu tick follow.
    auto toggle = [this](const char* key)
    {
        if (auto* settings = getSettings())
            settings->setValue(key, !settings->getBoolValue(key, false));
        commandManager.commandStatusChanged();
    };
    const auto bankIndex = processor->state.bankIndex;
    switch (info.commandID)
    {
    case copyCommand: copyModule(ppeModuleWord(focusedModule)); return true;
    case pasteCommand: pasteModule(ppeModuleWord(focusedModule)); return true;
    case undoCommand:
    case redoCommand:
        // Both directions change the ring position, so the enabled state of the menu items and of
        // the toolbar buttons has to be refreshed after either one.
        if (info.commandID == undoCommand)
            processor->undo();
        else
            processor->redo();
        commandManager.commandStatusChanged();
        refreshUndoAndNavigationButtons();
        return true;
    case importBankCommand: importBank(); return true;
    case exportBankCommand: exportBank(); return true;
    case importPatchCommand: importToCurrentPatch(); return true;
    case exportPatchCommand: exportCurrentPatch(); return true;
    case renamePatchCommand: renameCurrentPatch(); return true;
    case resetBankCommand:
    // One call serves both resets; the flag is true for the factory bank.
    case resetBankToFactoryCommand: processor->resetBank(info.commandID == resetBankToFactoryCommand); return true;
    case closeWindowCommand:
        // A plug-in's window is the host's to close, so the command then does nothing yet still
        // reports itself handled. The cast also covers an editor that isn't inside a
        // DocumentWindow.
        if (standalone)
            if (auto* window = dynamic_cast<juce::DocumentWindow*>(getTopLevelComponent()))
                window->closeButtonPressed();
        return true;
    case softwareRenderingCommand:
        // The setting is stored first, so that the renderer is applied from the new value.
        toggle("UseSoftwareRenderer");
        applyRendererSetting();
        return true;
    case freezeFeedbackCommand: toggle("FeedbackFreezeWhenInactive"); return true;
    case showFeedbackCommand: setFeedbackSpeed(0); return true;
    case slowFeedbackCommand: setFeedbackSpeed(1); return true;
    case disableFeedbackCommand: setFeedbackSpeed(2); return true;
    case lightAppearanceCommand: setAppearance(1); return true;
    case darkAppearanceCommand: setAppearance(2); return true;
    case highContrastLightAppearanceCommand: setAppearance(3); return true;
    case highContrastDarkAppearanceCommand: setAppearance(4); return true;
    case nextPatchCommand:
        // Guards the index itself rather than relying on the disabled menu item: from 198 this
        // loads 199, and from 199 it refuses.
        if (bankIndex >= 199)
            return false;
        processor->loadProgram(bankIndex + 1);
        return true;
    case previousPatchCommand:
        if (bankIndex == 0)
            return false;
        processor->loadProgram(bankIndex - 1);
        return true;
    // Autofill, unmap and randomize also refresh the toolbar; compactify passes false and redraws
    // only what its mask reports.
    case autofillMatrixCommand: runPatchCommand(ppeAutofillMatrix, true); return true;
    case compactifyPatchCommand: runPatchCommand(ppeCompactifyPatch, false); return true;
    case unmapMatrixCommand: runPatchCommand(ppeUnmapMatrix, true); return true;
    case randomizePatchCommand: runPatchCommand(ppeRandomizePatch, true); return true;
    case resetPatchCommand: resetCurrentPatch(); return true;
    case copyPatchCommand: copyPatchToClipboard(); return true;
    case pastePatchCommand: pastePatchFromClipboard(); return true;
    case savePatchCommand: savePatchToBank(); return true;
    case audioSettingsCommand: openSettings(); return true;
    case aboutCommand: showAboutBox(); return true;
    case manualCommand: showUserManual(); return true;
    case matrixViewCommand: showInView(false); return true;
    case editorViewCommand: showInView(true); return true;
    // An id that has a row but no case of its own counts as handled; an id without a row is
    // reported as not handled.
    default: return rowOf(info.commandID) != nullptr;
    }
}

juce::StringArray PelkoProcessorEditor::getMenuBarNames()
{
    // The order fixes the indexes that getMenuForIndex switches on: File is 0, Help is 3.
    return {"File", "Edit", "View", "Help"};
}

juce::PopupMenu PelkoProcessorEditor::getMenuForIndex(int index, const juce::String&)
{
    juce::PopupMenu menu;
    // Adds commands in the given order, with 0 standing for a separator, which works because no
    // command has id 0. Every other id must have a row in the table, since the result of rowOf is
    // dereferenced unchecked.
    auto items = [&](std::initializer_list<juce::CommandID> ids)
    {
        for (auto id : ids)
            if (id == 0)
                menu.addSeparator();
            else
                menu.addCommandItem(&commandManager, id, rowOf(id)->name);
    };
    switch (index)
    {
    case 0:
        items({8211, 8214, 0, 8196, 8197, 0, 8192, 8193, 8194, 8195});
        // These two make sense only when the program owns its window and its devices.
        if (standalone)
            items({0, 8220, 0, 8198});
        break;
    case 1: items({4104, 4105, 0, 4100, 4101, 0, 8212, 8213, 0, 8215, 8219, 8218, 8216, 8217}); break;
    case 2:
    {
        items({8210, 8209, 0, 8223, 8224, 0});
        juce::PopupMenu appearance;
        // The submenu's names are written out here instead of taken from the table, so a renamed
        // appearance has to be changed in both places.
        appearance.addCommandItem(&commandManager, 8205, "Light");
        appearance.addCommandItem(&commandManager, 8206, "Dark");
        appearance.addCommandItem(&commandManager, 8207, "High Contrast Light");
        appearance.addCommandItem(&commandManager, 8208, "High Contrast Dark");
        // addSubMenu takes the menu by value, so the submenu has to be filled before this call.
        menu.addSubMenu("Appearance", appearance);
        items({8199, 8200, 0, 8201, 8202, 8203});
        break;
    }
    case 3: items({8221, 8222}); break;
    default: break;
    }
    return menu;
}

// Stays empty because the items are command items: the command manager runs them through perform.
void PelkoProcessorEditor::menuItemSelected(int, int) {}
