// What the editor's patch and bank file commands need besides the window:
// bounded reading of a file the user picked or dropped, writing a file so
// that a failed write never destroys what was there, the file names offered
// for a patch, and the stand-in through which tests answer the dialogs.
#pragma once

#include "gui/editor/PPEAlertWindow.h"
#include "patch/patch_file.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class PelkoProcessorEditor;

// No patch or bank file comes near this; a larger file is refused unread.
constexpr size_t ppeMaxImportFileSize = size_t(16) << 20;

enum class PPEReadStatus
{
    ok,
    unreadable, // missing, a folder or a device, no permission, or it changed while it was read
    tooLarge,
};

// Reads a whole regular file of at most `limit` bytes into `data`.
PPEReadStatus ppeReadFileBytes(const juce::File& file, juce::MemoryBlock& data, size_t limit = ppeMaxImportFileSize);
// The same for an open stream whose length is known: a stream that ends
// before its stated length is unreadable.
PPEReadStatus ppeReadStreamBytes(juce::InputStream& stream, juce::MemoryBlock& data, size_t limit);

enum class PPEWriteStatus
{
    ok,
    cannotOpen,  // no new file could be made beside the target
    cannotWrite, // the bytes could not be written, or the target not replaced
};

// Writes the bytes to a new file beside the target and renames it over the
// target, so the old file stays whole until the new one is complete. The new
// file never follows a link; a link at the target is replaced, not followed.
// A private file is readable by its owner only (for shared folders).
PPEWriteStatus ppeWriteFileReplacing(const juce::File& target, const void* data, size_t size,
                                     bool privateFile = false);

// A patch name made fit for a file name: the stored bytes as text (UTF-8, or
// one character per byte when they are not UTF-8) without the characters
// that file systems or shells take amiss.
juce::String ppePatchFileStem(const metapatch_t& patch);
// The name offered when a patch is exported: the stem, or for a name with
// nothing left "PelkoVPatch" with the slot number and the time.
juce::String ppeExportPatchFileName(const metapatch_t& patch, uint64_t bankIndex, juce::Time now);
// The name of the file a bank row dragged out of the window becomes.
juce::String ppeDragOutPatchFileName(const metapatch_t& patch, uint64_t bankIndex, juce::Time now);

// The bytes of a patch file (SysEx chunks of the compressed patch).
juce::MemoryBlock ppePatchFileBytes(const metapatch_t& patch);
// The bytes of a bank file (the compressed image of the 200 patches).
juce::MemoryBlock ppeBankFileBytes(const metapatch_t* bank200);

// Alert texts of the file commands.
extern const char* const ppeImportFailedTitle;   // "Import failed"
extern const char* const ppeExportFailedTitle;   // "Export failed"
extern const char* const ppeUnreadableFileText;  // "Unable to read the file."
extern const char* const ppeCannotOpenFileText;  // "Unable to open the file."
extern const char* const ppeCannotWriteFileText; // "Unable to write the file contents."

// An alert text about a file: the text, then the file's path on a line of
// its own, so the user sees which file and which folder it was.
juce::String ppeFileErrorText(const juce::String& text, const juce::String& path);
juce::String ppeFileErrorText(const juce::String& text, const juce::File& file);

// The count in the rename dialog's name box: "9/16".
juce::String ppeNameLengthText(int length, int limit);

constexpr const char* ppePatchFileExtension = ".pelkotur-patch";
constexpr const char* ppeBankFileExtension = ".pelkotur-bank";
constexpr int ppeOpenFileFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int ppeSaveFileFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting;

// How the file commands meet the user. The editor shows real choosers,
// alerts and dialogs above its backdrop; a test installs a stand-in that
// records them and answers when it likes, with no modal loop.
class PPEFileDialogs
{
public:
    virtual ~PPEFileDialogs() = default;
    // A file chooser with the title, the initial file or folder, the patterns
    // and the juce::FileBrowserComponent flags; `done` gets the chosen file,
    // or juce::File() when the user cancelled.
    virtual void chooseFile(PelkoProcessorEditor& editor, const juce::String& title, const juce::File& initial,
                            const juce::String& patterns, int flags, std::function<void(const juce::File&)> done) = 0;
    virtual void alert(PelkoProcessorEditor& editor, const juce::String& title, const juce::String& message) = 0;
    virtual void showDialog(PelkoProcessorEditor& editor, std::unique_ptr<PPEAlertWindow> window,
                            std::function<void(PPEAlertWindow&, int)> done) = 0;
};

// Replaces the real dialogs (null gives them back).
void ppeSetFileDialogs(PPEFileDialogs* dialogs);
PPEFileDialogs& ppeFileDialogs();
