// The editor's patch and bank files: import and export through file
// choosers, the rename dialog, the bank list's row menu and drag-out file,
// and bank files dropped on the window. Every completion that arrives later
// (a chooser, a dialog, a menu) holds the editor by a SafePointer and does
// nothing once the editor is gone.
#include "gui/editor/PPEFileCommands.h"
#include "gui/editor/PelkoProcessorEditor.h"

#include "gui/controls/PPEMenus.h"
#include "processor/state_document.h"

#include <cstring>
#include <vector>

namespace
{

using EditorPointer = juce::Component::SafePointer<PelkoProcessorEditor>;
using FileAction = std::function<void(PelkoProcessorEditor&, const juce::File&)>;

// The real dialogs: above the editor's backdrop, the editor disabled meanwhile.
class EditorFileDialogs final : public PPEFileDialogs
{
public:
    // The picked file comes back through `done`, which is also called after a cancel, then with an
    // empty File. Telling the two apart is left to the caller.
    void chooseFile(PelkoProcessorEditor& editor, const juce::String& title, const juce::File& initial,
                    const juce::String& patterns, int flags, std::function<void(const juce::File&)> done) override
    {
        // The last constructor argument asks for the platform's native dialog. The chooser is
        // passed on as a raw pointer because it has to outlive this call, which returns before the
        // user has picked anything.
        editor.showModalAboveOverlay(new juce::FileChooser(title, initial, patterns, true), flags,
                                     [done = std::move(done)](const juce::FileChooser& c) { done(c.getResult()); });
    }

    void alert(PelkoProcessorEditor& editor, const juce::String& title, const juce::String& message) override
    {
        editor.showModalAboveOverlay(title, message);
    }

    void showDialog(PelkoProcessorEditor& editor, std::unique_ptr<PPEAlertWindow> window,
                    std::function<void(PPEAlertWindow&, int)> done) override
    {
        // Ownership leaves the unique_ptr here, so `window` is null afterwards and must not be
        // used again.
        editor.showModalAboveOverlay(window.release(), std::move(done));
    }
};

// Not owned. Null means that the real dialogs are used.
PPEFileDialogs* installedDialogs = nullptr;

// A chooser whose completion reaches `then` with the picked file, only while
// the editor exists and only when a file was picked.
void chooseFile(PelkoProcessorEditor& editor, const juce::String& title, const juce::File& initial,
                const juce::String& patterns, int flags, FileAction then)
{
    // Goes through ppeFileDialogs() rather than straight to JUCE, so an installed set of dialogs
    // also receives these requests.
    ppeFileDialogs().chooseFile(editor, title, initial, patterns, flags,
                                [self = EditorPointer(&editor), then = std::move(then)](const juce::File& file)
                                {
                                    // JUCE reports a cancelled chooser as a default-constructed
                                    // File, which is what the second test catches.
                                    if (self != nullptr && file != juce::File())
                                        then(*self, file);
                                });
}

// The patterns of the choosers.
const char* const patchImportPatterns = "*.pelkotur-patch;*.pelkotur-patch.syx;*.syx";
const char* const patchExportPattern = "*.pelkotur-patch";
// Serves for both import and export of banks, whereas patches accept more patterns on import than
// they offer on export.
const char* const bankPattern = "*.pelkotur-bank";

// Reads a file the user picked or dropped; null when it was read, else the
// alert text (`invalidText` for a file too large to be what it claims).
const char* readImportFile(const juce::File& file, juce::MemoryBlock& data, const char* invalidText)
{
    // Size gets its own text because a file over the limit can't be a valid patch or bank, so the
    // user is told that it is invalid rather than unreadable. On any non-null result the contents
    // of `data` are not to be used.
    switch (ppeReadFileBytes(file, data))
    {
    case PPEReadStatus::ok: return nullptr;
    case PPEReadStatus::tooLarge: return invalidText;
    case PPEReadStatus::unreadable: break;
    }
    return ppeUnreadableFileText;
}

// Writes an export and reports its failure.
void writeExportFile(PelkoProcessorEditor& editor, const juce::File& file, const juce::MemoryBlock& bytes,
                     const juce::String& writeFailureText)
{
    // Silent on success. Failing to open and failing to write get different texts, and the caller
    // supplies the second because the bank export adds the byte count to it.
    switch (ppeWriteFileReplacing(file, bytes.getData(), bytes.getSize()))
    {
    case PPEWriteStatus::ok: break;
    case PPEWriteStatus::cannotOpen:
        ppeFileDialogs().alert(editor, ppeExportFailedTitle, ppeFileErrorText(ppeCannotOpenFileText, file));
        break;
    case PPEWriteStatus::cannotWrite:
        ppeFileDialogs().alert(editor, ppeExportFailedTitle, ppeFileErrorText(writeFailureText, file));
        break;
    }
}

// "9/16" at the right end of a name box, following the box wherever the
// dialog lays it out; it takes no clicks.
class PPENameLengthCount final : public juce::Label
{
public:
    // The box must be a sibling of this label, since its bounds are copied as they stand in the
    // parent's coordinates. Takes over the box's onTextChange, so nothing else may use that
    // callback.
    PPENameLengthCount(juce::TextEditor& box, int limit) : box(&box), limit(limit)
    {
        setJustificationType(juce::Justification::centredRight);
        // Lets clicks at the right end fall through to the text box underneath.
        setInterceptsMouseClicks(false, false);
        // Set before the listener is registered, because the callbacks dereference the owner
        // unchecked.
        follower.owner = this;
        box.addComponentListener(&follower);
        box.onTextChange = [this] { showCount(); };
        // The listener and the callback report later changes only, so the first text and position
        // are set by hand.
        showCount();
        place();
    }
    // The label and the box may be destroyed in either order. If the box goes first, the follower
    // has cleared the pointer; if the label goes first, it must detach itself, or the box would
    // call into a dead object.
    ~PPENameLengthCount() override
    {
        if (box != nullptr)
        {
            box->removeComponentListener(&follower);
            box->onTextChange = nullptr;
        }
    }

private:
    // A separate listener object, so that the label itself doesn't take on a second set of
    // component callbacks.
    struct Follower : juce::ComponentListener
    {
        PPENameLengthCount* owner = nullptr;
        void componentMovedOrResized(juce::Component&, bool, bool) override { owner->place(); }
        // Runs while the box is being destroyed, and keeps the destructor above from touching it.
        void componentBeingDeleted(juce::Component&) override { owner->box = nullptr; }
    };

    void showCount() { setText(ppeNameLengthText(box->getText().length(), limit), juce::dontSendNotification); }
    // Keeps the rightmost 64 pixels of the box, less 4 on each side. A box 200 wide is trimmed by
    // 136, leaving a label 56 wide; for a box narrower than 64 the trim stays at 0 instead of
    // going negative.
    void place() { setBounds(box->getBounds().withTrimmedLeft(juce::jmax(0, box->getWidth() - 64)).reduced(4, 0)); }

    juce::TextEditor* box;
    int limit;
    Follower follower;
};

// Row menu ids.
enum BankRowMenuId
{
    // Starts at 1 because a JUCE popup menu returns 0 when it is dismissed without a choice.
    renameRowId = 1,
    saveRowId,
    resetRowId,
    importRowId,
    exportRowId,
};

} // namespace

void ppeSetFileDialogs(PPEFileDialogs* dialogs)
{
    // Keeps the bare pointer, so the object must stay alive until another one, or null for the
    // real dialogs, is installed.
    installedDialogs = dialogs;
}

PPEFileDialogs& ppeFileDialogs()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static EditorFileDialogs real;
    return installedDialogs != nullptr ? *installedDialogs : real;
}

// ---------------------------------------------------------------------------
// Patch files

void PelkoProcessorEditor::importPatchFromFile(const juce::String& path)
{
    // The file is read and parsed into locals, and the current patch is replaced only when both
    // steps succeed. Any failure ends in one alert and leaves the patch as it was.
    juce::MemoryBlock data;
    metapatch_t patch{};
    // The path may come from outside a chooser. A relative one is reported as unreadable, because
    // juce::File expects an absolute path.
    const char* error = juce::File::isAbsolutePath(path)
                            ? readImportFile(juce::File(path), data, metapatch_invalid_patch_file_text)
                            : ppeUnreadableFileText;
    // Both steps use the same convention, null for success and a text for the alert otherwise, so
    // the parser runs only on a file that was read.
    if (error == nullptr)
        error = metapatch_read_patch_file(static_cast<const uint8_t*>(data.getData()), data.getSize(), &patch);
    if (error != nullptr)
    {
        ppeFileDialogs().alert(*this, ppeImportFailedTitle, ppeFileErrorText(error, path));
        return;
    }
    processor->replaceCurrentPatch(patch);
}

void PelkoProcessorEditor::importToCurrentPatch()
{
    chooseFile(*this, "Import patch", {}, patchImportPatterns, ppeOpenFileFlags,
               [](PelkoProcessorEditor& editor, const juce::File& file)
               { editor.importPatchFromFile(file.getFullPathName()); });
}

void PelkoProcessorEditor::exportCurrentPatch()
{
    // The suggested name is built when the command is run, but the patch bytes are taken in
    // exportCurrentPatchTo after the file is picked.
    const auto name = ppeExportPatchFileName(processor->state.currentPatch, processor->state.bankIndex,
                                             juce::Time::getCurrentTime());
    const auto initial = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(name);
    chooseFile(*this, "Export patch", initial, patchExportPattern, ppeSaveFileFlags,
               [](PelkoProcessorEditor& editor, const juce::File& file) { editor.exportCurrentPatchTo(file); });
}

void PelkoProcessorEditor::exportCurrentPatchTo(const juce::File& file)
{
    writeExportFile(*this, file, ppePatchFileBytes(processor->state.currentPatch), ppeCannotWriteFileText);
}

// ---------------------------------------------------------------------------
// Rename

std::unique_ptr<PPEAlertWindow> PelkoProcessorEditor::createRenameDialog()
{
    // Builds the dialog without showing it; renameCurrentPatch shows it and handles the answer.
    // The texts come from the current patch at this moment and don't follow later changes.
    const auto& patch = processor->state.currentPatch;
    // The stored index counts from 0 and the title from 1, so index 0 reads "Rename Patch #1".
    auto window = std::make_unique<PPEAlertWindow>("Rename Patch #" + juce::String(processor->state.bankIndex + 1),
                                                   juce::String(), juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel(&getLookAndFeel());
    window->setOpaque(false);
    const juce::String name(juce::CharPointer_UTF8(patch.name), strnlen(patch.name, metapatch_name_size - 1));
    window->addTextEditor("name", name, juce::String());
    // The button values are the results passed to the completion: 1 applies the name, and Cancel
    // or Escape gives 0.
    window->addButton("Rename", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    auto* text = window->getTextEditor("name");
    // Limits the count of characters, while the patch field is limited in bytes. The two differ
    // for characters longer than one byte in UTF-8, which is why applyPatchRename filters and cuts
    // again.
    text->setInputRestrictions(int(metapatch_name_size - 1),
                               juce::String(juce::CharPointer_UTF8(processor_allowed_name_characters)));
    // The box stops taking characters at the limit: a count at its right end
    // says why.
    window->addOwnedComponent(new PPENameLengthCount(*text, int(metapatch_name_size - 1)));
    // Done after the count was added, so that its listener sees the resize and moves the count
    // along.
    text->setSize(text->getWidth(), 24);
    window->focusWhenShown(text);
    return window;
}

void PelkoProcessorEditor::renameCurrentPatch()
{
    // The name is read from the window inside the completion, while the window still exists, and
    // passed on as a string.
    ppeFileDialogs().showDialog(*this, createRenameDialog(),
                                [self = EditorPointer(this)](PPEAlertWindow& window, int result)
                                {
                                    if (self != nullptr && result == 1)
                                        self->applyPatchRename(window.getTextEditorContents("name"));
                                });
}

// Returns true when the name was applied. A refused name changes nothing: no undo step, no edit
// and no message to listeners.
bool PelkoProcessorEditor::applyPatchRename(const juce::String& text)
{
    // A name needs at least two characters, so an empty box or a single letter is turned down.
    if (text.length() < 2)
        return false;
    // Allowed characters only, cut whole at 16 bytes of UTF-8.
    char field[metapatch_name_size] = {};
    const auto* utf8 = text.toRawUTF8();
    // Zero means that nothing was left after filtering, for instance when the text held only
    // characters that aren't allowed.
    if (copyFilteredName(utf8, std::strlen(utf8), field, sizeof field) == 0)
        return false;
    // Comes after both checks, so a refused name leaves no empty undo step, and before the edit,
    // so the step holds the old name.
    pushUndoAndRefreshButtons();
    refreshToolbarState();
    {
        // The name and the bank slot change under one lock, so other holders of the lock never see
        // one without the other.
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        auto& state = processor->state;
        // Copies the whole field, including the zeros it was initialised with, so no tail of a
        // longer old name remains.
        std::memcpy(state.currentPatch.name, field, sizeof field);
        // The index is checked against the array before the write. The slot receives the entire
        // current patch, not just its name, so other edits made to the patch are stored in the
        // bank as well.
        if (state.bankIndex < std::size(state.bank))
            state.bank[state.bankIndex] = state.currentPatch;
    }
    // Sent after the lock is released, so that listeners can read the bank without waiting on this
    // method.
    processor->bankChanged.sendChangeMessage();
    return true;
}

// ---------------------------------------------------------------------------
// Bank files

void PelkoProcessorEditor::importBank()
{
    chooseFile(*this, "Import bank", {}, bankPattern, ppeOpenFileFlags,
               [](PelkoProcessorEditor& editor, const juce::File& file) { editor.importBankFromFile(file); });
}

void PelkoProcessorEditor::exportBank()
{
    chooseFile(*this, "Export bank", {}, bankPattern, ppeSaveFileFlags,
               [](PelkoProcessorEditor& editor, const juce::File& file) { editor.exportBankTo(file); });
}

// Reached from both the chooser and a drop on the window, so the two report errors the same way.
void PelkoProcessorEditor::importBankFromFile(const juce::File& file)
{
    juce::MemoryBlock data;
    // A whole bank is large, so it is held on the heap rather than the stack. Parsing into this
    // copy keeps a broken file from leaving the real bank half replaced.
    std::vector<metapatch_t> bank(metapatch_bank_size);
    const char* error = readImportFile(file, data, metapatch_invalid_bank_file_text);
    if (error == nullptr)
        error = metapatch_read_bank_file(static_cast<const uint8_t*>(data.getData()), data.getSize(), bank.data());
    if (error != nullptr)
    {
        ppeFileDialogs().alert(*this, ppeImportFailedTitle, ppeFileErrorText(error, file));
        return;
    }
    processor->replaceBank(bank.data());
    // A new bank can change which undo and navigation steps are possible, so the menu items and
    // the buttons are both brought up to date.
    commandManager.commandStatusChanged();
    refreshUndoAndNavigationButtons();
}

void PelkoProcessorEditor::exportBankTo(const juce::File& file)
{
    // Kept in a variable because its size also goes into the failure text.
    const auto bytes = ppeBankFileBytes(processor->state.bank);
    writeExportFile(*this, file, bytes,
                    "Unable to write the file contents (" + juce::String(bytes.getSize()) + " bytes).");
}

// ---------------------------------------------------------------------------
// The bank list's row menu and drag-out file

juce::PopupMenu PelkoProcessorEditor::buildBankRowMenu()
{
    // Uses plain item ids rather than commands, so the result comes back to onBankRowMenuResult
    // and not to perform.
    juce::PopupMenu menu;
    menu.addItem(renameRowId, "Rename...");
    menu.addItem(saveRowId, "Save");
    menu.addSeparator();
    menu.addItem(resetRowId, "Reset");
    menu.addItem(importRowId, "Import...");
    menu.addItem(exportRowId, "Export...");
    return menu;
}

// Calls the same methods as the main menu's commands. A dismissed menu arrives as 0 and falls to
// the default.
void PelkoProcessorEditor::onBankRowMenuResult(int id)
{
    switch (id)
    {
    case renameRowId: renameCurrentPatch(); break;
    case saveRowId: savePatchToBank(); break;
    case resetRowId: resetCurrentPatch(); break;
    case importRowId: importToCurrentPatch(); break;
    case exportRowId: exportCurrentPatch(); break;
    default: break;
    }
}

void PelkoProcessorEditor::bankShowPopupMenuForPatch(int, const juce::MouseEvent&)
{
    // The list has loaded the row already, so the items act on the current patch.
    ppeShowMenu(*this, buildBankRowMenu(), juce::PopupMenu::Options(),
                [self = EditorPointer(this)](int id)
                {
                    // The menu is answered later, when the editor may already be closed.
                    if (self != nullptr)
                        self->onBankRowMenuResult(id);
                });
}

// Returns the full path of the written file, or an empty string when it couldn't be written, in
// which case there is nothing to drag.
juce::String PelkoProcessorEditor::bankCreatePatchFileForDrag()
{
    const auto& state = processor->state;
    // The name is built from the patch, its index and the current time, as for an export, but by a
    // function of its own.
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile(ppeDragOutPatchFileName(state.currentPatch, state.bankIndex,
                                                                juce::Time::getCurrentTime()));
    const auto bytes = ppePatchFileBytes(state.currentPatch);
    // The temporary folder may be shared: the file is made private and never
    // written through a link planted under its name.
    if (ppeWriteFileReplacing(file, bytes.getData(), bytes.getSize(), true) != PPEWriteStatus::ok)
        return {};
    return file.getFullPathName();
}

// ---------------------------------------------------------------------------
// Bank files dropped on the window

bool PelkoProcessorEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    // JUCE asks this before it sends the drag callbacks. Exactly one file is accepted, and none
    // while the editor is disabled, as it is under a modal dialog, so a drop can't replace the
    // bank behind an open dialog. The extension is compared without regard to case.
    return files.size() == 1 && isEnabled() && files[0].endsWithIgnoreCase(ppeBankFileExtension);
}

void PelkoProcessorEditor::fileDragEnter(const juce::StringArray& files, int, int)
{
    // Shows the hint only for a drag that filesDropped would act on.
    if (files.size() == 1 && isEnabled())
        overlay.show("Import bank", "Release the mouse button to replace the current bank");
}

void PelkoProcessorEditor::fileDragExit(const juce::StringArray&)
{
    overlay.clear();
}

void PelkoProcessorEditor::filesDropped(const juce::StringArray& files, int, int)
{
    // JUCE sends no exit call when a drag ends in a drop, so the hint has to be removed here,
    // before the early return.
    fileDragExit(files);
    if (files.size() != 1 || !isEnabled())
        return;
    // A dropped name that isn't an absolute path gets the same alert as an unreadable file, and no
    // juce::File is made from it.
    if (juce::File::isAbsolutePath(files[0]))
        importBankFromFile(juce::File(files[0]));
    else
        ppeFileDialogs().alert(*this, ppeImportFailedTitle, ppeFileErrorText(ppeUnreadableFileText, files[0]));
}
