// The editor's patch and bank files: import and export through the choosers'
// code paths with every alert, the rename dialog, the bank row menu, the
// drag-out file and bank files dropped on the window. A stand-in answers the
// dialogs, so no test waits on a modal loop or a native chooser.
#include "editor_test_support.h"

#include "gui/controls/PPEMenus.h"
#include "gui/editor/PPEFileCommands.h"
#include "patch/bank.h"
#include "patch/serial.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Requests from the editor arrive here as data. Choosers and alerts are appended in the order they
// come, so a test can count and index them, while the dialog slot holds just the latest window.
// Nothing is answered until the test calls pick or dialogDone, so the test decides when a
// completion runs, even after the editor has been destroyed.
struct RecordingDialogs : PPEFileDialogs
{
    struct Chooser
    {
        juce::String title;
        juce::File initial;
        juce::String patterns;
        int flags;
        std::function<void(const juce::File&)> done;
    };
    std::vector<Chooser> choosers;
    std::vector<std::pair<juce::String, juce::String>> alerts;
    // Owns the window handed to showDialog. A second dialog replaces and destroys the first, so a
    // reference into the window is good only until the next one is shown, or for as long as a test
    // keeps the pointer it moved out.
    std::unique_ptr<PPEAlertWindow> dialog;
    // Called with the window and a result: 0 for cancel, 1 for the confirming button. It is not
    // cleared after a call, so a test may answer the same dialog several times.
    std::function<void(PPEAlertWindow&, int)> dialogDone;

    // Registers this object's own address, so it has to stay where it was built, and one at a
    // time: destroying a second one would take the registration away from the first.
    RecordingDialogs() { ppeSetFileDialogs(this); }
    ~RecordingDialogs() override { ppeSetFileDialogs(nullptr); }

    void chooseFile(PelkoProcessorEditor&, const juce::String& title, const juce::File& initial,
                    const juce::String& patterns, int flags, std::function<void(const juce::File&)> done) override
    {
        // Keeps the callback unrun. The record stays in the list after it is answered, so a later
        // chooser is found at the next index.
        choosers.push_back({title, initial, patterns, flags, std::move(done)});
    }
    void alert(PelkoProcessorEditor&, const juce::String& title, const juce::String& message) override
    {
        alerts.emplace_back(title, message);
    }
    void showDialog(PelkoProcessorEditor&, std::unique_ptr<PPEAlertWindow> window,
                    std::function<void(PPEAlertWindow&, int)> done) override
    {
        dialog = std::move(window);
        dialogDone = std::move(done);
    }
    // Answers the last chooser.
    void pick(const juce::File& file)
    {
        // A fatal failure returns from pick alone and the calling test runs on. The check is still
        // needed, since back() on an empty vector is undefined.
        ASSERT_FALSE(choosers.empty());
        choosers.back().done(file);
    }
};

// A folder of its own for each test, removed afterwards. mkdtemp makes it
// atomically: a name merely free when looked at was also taken by another
// test process running at the same time (the sanitizer build's twin), and
// whichever finished first deleted the other's files in mid-test.
juce::File makeScratchFolder()
{
    // mkdtemp overwrites the six X characters in place, so the template must be a writable string,
    // and the folder's real name can be read from it only after the call.
    std::string path = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("pelko-files-test.XXXXXX")
                           .getFullPathName()
                           .toStdString();
    // ADD_FAILURE marks the test as failed but goes on, because the ASSERT macros can be used only
    // in functions that return void.
    if (mkdtemp(path.data()) == nullptr)
        ADD_FAILURE() << "no scratch folder: " << std::strerror(errno);
    return juce::File(path);
}

// Deletes its folder with everything in it when it goes out of scope, whether the test passed or
// returned early. Don't copy it: the copy's destructor would delete the folder the original still
// uses.
struct ScratchFolder
{
    juce::File folder = makeScratchFolder();
    ~ScratchFolder() { folder.deleteRecursively(); }
    // Only builds a path and creates nothing, so tests also use it to name files that must be
    // missing, or ones in folders that do not exist, such as "no/such/folder.syx".
    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
    juce::File withBytes(const juce::String& name, const void* data, size_t size) const
    {
        auto f = file(name);
        // JUCE's replaceWithData deletes the file when it is given no bytes. A test that wants an
        // empty file has to call create() on the path instead.
        f.replaceWithData(data, size);
        return f;
    }
    juce::File withBytes(const juce::String& name, const juce::MemoryBlock& data) const
    {
        return withBytes(name, data.getData(), data.getSize());
    }
};

// Writes beyond `bytes` fail (EFBIG) while it lives.
struct FileSizeLimit
{
    // The limits found on entry, put back by the destructor. The limit holds for the whole
    // process, so every file written in the meantime is subject to it; keep the object in a block
    // around the one call under test.
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Crossing the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write call returns an error that the code under test can handle. The signal
        // stays ignored afterwards.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        // Lowers the soft limit only. An unprivileged process cannot raise a hard limit again once
        // it is lowered, so the destructor could not undo that.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// A file that cannot be opened gives an empty block, so comparing it with the expected bytes fails
// without a separate check that the file exists.
juce::MemoryBlock contents(const juce::File& file)
{
    juce::MemoryBlock data; // loadFileAsData appends
    file.loadFileAsData(data);
    return data;
}

// Builds on an initialised empty patch so that everything but the name and the colour has a valid
// default. A name longer than the field is cut to one byte less than its size.
metapatch_t namedPatch(const char* name, uint8_t colour)
{
    metapatch_t patch{};
    metapatch_init_empty(&patch);
    // Clears the whole field first. The strncpy below never touches the last byte, so this is what
    // guarantees the terminator, and nothing of the default name is left behind a shorter one.
    std::memset(patch.name, 0, sizeof patch.name);
    std::strncpy(patch.name, name, sizeof patch.name - 1);
    patch.body[metapatch_general_color] = colour;
    return patch;
}

// The dialogs and the scratch folder belong to the derived fixture, so they are destroyed before
// the processor and editor of the base, and in reverse order: first the folder, then the dialogs.
struct EditorFiles : EditorFixture
{
    RecordingDialogs dialogs;
    ScratchFolder scratch;

    // The state holds the current patch and the whole bank, so the snapshot is kept on the heap
    // instead of in the test's stack frame.
    std::unique_ptr<ProcessorState> stateNow() const { return std::make_unique<ProcessorState>(processor->state); }
    void expectUnchanged(const ProcessorState& before, int64_t undoPosition) const
    {
        // Compares raw bytes, so a change to any field counts, not just to the patches. This
        // relies on ProcessorState being plain data: a member owning memory elsewhere would be
        // compared by its pointer and not by its contents.
        EXPECT_EQ(std::memcmp(&before, &processor->state, sizeof before), 0);
        EXPECT_EQ(processor->undoRing.position, undoPosition);
    }
    struct Rejected
    {
        juce::String path;
        // The message without the path. expectEachRejected passes both through ppeFileErrorText to
        // get the full alert text.
        const char* message;
    };
    // Each file gets one "Import failed" alert with its message and changes nothing.
    template <size_t n>
    void expectEachRejected(const Rejected (&cases)[n], void (*import)(PelkoProcessorEditor&, const juce::String&))
    {
        // One snapshot serves all cases. A file that did change something would therefore also
        // fail the cases after it; the first trace names the culprit.
        const auto before = stateNow();
        const auto undo = processor->undoRing.position;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.path);
            // Drops the alerts of the previous case, so the count of one below belongs to this
            // file alone.
            dialogs.alerts.clear();
            import(*editor, c.path);
            ASSERT_EQ(dialogs.alerts.size(), 1u);
            EXPECT_EQ(dialogs.alerts[0].first, "Import failed");
            EXPECT_EQ(dialogs.alerts[0].second, ppeFileErrorText(c.message, c.path));
            expectUnchanged(*before, undo);
        }
    }
    // The false makes the call synchronous: when invoke returns, the command has run and any
    // chooser or dialog it asked for is already recorded.
    void invoke(juce::CommandID id) { editor->getCommandManager().invokeDirectly(id, false); }
    // Goes through the editor's own edit path instead of writing to the state, so the change
    // reaches the current patch in the same way as a change made in the window.
    void edit(uint8_t section, uint8_t slot, uint8_t parameter, uint8_t value)
    {
        editor->submitEdit(setEdit(section, slot, parameter, value));
    }
};

} // namespace

// ---------------------------------------------------------------------------
// File names, reading and writing

TEST(PatchFileNames, StemsExportAndDragOutNames)
{
    // juce::Time counts months from 0, so the 2 here is March and appears as 03 in the names
    // below.
    const juce::Time march7(2024, 2, 7, 14, 5); // 14:05 local time, 7 March 2024
    // Characters not allowed in a file name are dropped and the rest is trimmed. If nothing is
    // left, the name is made from the slot, and then even the exported name carries the time.
    // Otherwise only the drag-out name does: "(empty)" exports as "empty" with no time, while
    // "#@&" in slot 4 becomes "PelkoVPatch5" followed by the time.
    const struct
    {
        // The degree sign cases are written as two literals because C is a hex digit: in one
        // literal it would be read as part of the \xb0 escape.
        const char* name;
        // Counted from 0, while the fallback name counts from 1. It has no effect on a name that
        // keeps some usable characters, as "Bass 1" in slot 199 shows.
        uint64_t slot;
        const char* exported;
        const char* dragged;
    } cases[] = {
        {"(empty)", 4, "empty.pelkotur-patch", "empty-2024-03-07-14h05.pelkotur-patch"},
        {"#@&", 4, "PelkoVPatch5-2024-03-07-14h05.pelkotur-patch", "PelkoVPatch5-2024-03-07-14h05.pelkotur-patch"},
        {"\"#@,;:<>*|?\\/'()", 0, "PelkoVPatch1-2024-03-07-14h05.pelkotur-patch",
         "PelkoVPatch1-2024-03-07-14h05.pelkotur-patch"},
        {"$^&Bass 1", 199, "Bass 1.pelkotur-patch", "Bass 1-2024-03-07-14h05.pelkotur-patch"},
        {"Deg\xc2\xb0" "C", 0, "DegC.pelkotur-patch", "DegC-2024-03-07-14h05.pelkotur-patch"}, // UTF-8 degree sign
        {"Deg\xb0" "C", 0, "DegC.pelkotur-patch", "DegC-2024-03-07-14h05.pelkotur-patch"},     // one byte per character
        {"  Lead\x01\t ", 0, "Lead.pelkotur-patch", "Lead-2024-03-07-14h05.pelkotur-patch"},
        {"Pad.v2", 0, "Pad.v2.pelkotur-patch", "Pad.v2-2024-03-07-14h05.pelkotur-patch"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto patch = namedPatch(c.name, 0);
        EXPECT_EQ(ppeExportPatchFileName(patch, c.slot, march7), juce::String(c.exported));
        EXPECT_EQ(ppeDragOutPatchFileName(patch, c.slot, march7), juce::String(c.dragged));
    }
}

// The import limit is inclusive: a file of exactly that size is read whole,
// one byte more is refused unread.
TEST(FileReading, AFileOfExactlyTheImportLimitIsRead)
{
    ScratchFolder scratch;
    const auto atLimit = scratch.file("limit.syx"), over = scratch.file("over.syx");
    for (const auto& [file, size] : {std::pair{atLimit, ppeMaxImportFileSize}, std::pair{over, ppeMaxImportFileSize + 1}})
    {
        ASSERT_TRUE(file.create());
        // Grows the new file to the wanted length with zeros, without the test having to build and
        // write that many bytes itself.
        std::filesystem::resize_file(file.getFullPathName().toStdString(), size);
    }
    juce::MemoryBlock data;
    EXPECT_EQ(ppeReadFileBytes(atLimit, data), PPEReadStatus::ok);
    EXPECT_EQ(data.getSize(), ppeMaxImportFileSize);
    // Filled beforehand so that a refused read can be seen to leave the caller's buffer alone; an
    // empty buffer would not show whether it had been cleared.
    juce::MemoryBlock kept("keep", 4);
    EXPECT_EQ(ppeReadFileBytes(over, kept), PPEReadStatus::tooLarge);
    EXPECT_EQ(kept, juce::MemoryBlock("keep", 4));
}

TEST(FileReading, OnlyWholePlainFilesWithinTheLimit)
{
    ScratchFolder scratch;
    juce::MemoryBlock data("keep", 4);
    const char bytes[] = "0123456789";
    // The length is given as 10 because the array has an eleventh byte, the literal's terminator.
    const auto plain = scratch.withBytes("plain.bin", bytes, 10);
    EXPECT_EQ(ppeReadFileBytes(plain, data), PPEReadStatus::ok);
    // The block held "keep" before the read, so this also shows that a successful read replaces
    // the contents and does not append to them.
    EXPECT_EQ(data, juce::MemoryBlock(bytes, 10));

    const auto empty = scratch.file("empty.bin");
    empty.create();
    // An empty file is a successful read of no bytes, not an error. It is left to the caller to
    // decide whether no bytes make a valid patch or bank.
    EXPECT_EQ(ppeReadFileBytes(empty, data), PPEReadStatus::ok);
    EXPECT_EQ(data.getSize(), 0u);

    // A 2 GB file (sparse) is refused by its size, unread.
    const auto huge = scratch.file("huge.pelkotur-bank");
    huge.create();
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), uintmax_t(2) << 30);
    // The read of the empty file cleared the buffer, so it is filled again. The failures from here
    // to the end of the test must all leave these four bytes in place.
    data = juce::MemoryBlock("keep", 4);
    EXPECT_EQ(ppeReadFileBytes(huge, data), PPEReadStatus::tooLarge);
    // The third argument replaces the default limit. The file has 10 bytes, so a limit of 9
    // refuses a file that was read whole above.
    EXPECT_EQ(ppeReadFileBytes(plain, data, 9), PPEReadStatus::tooLarge);

    const auto fifo = scratch.file("pipe.syx");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Two of these would hang a reader that simply opened and read them: opening a pipe for
    // reading waits for a writer, and /dev/zero never ends. Together with a folder, a missing file
    // and an empty path, they must be reported as unreadable without blocking.
    for (const auto& unreadable : {scratch.folder, scratch.file("missing.syx"), fifo, juce::File("/dev/zero"),
                                   juce::File()})
    {
        SCOPED_TRACE(unreadable.getFullPathName());
        EXPECT_EQ(ppeReadFileBytes(unreadable, data), PPEReadStatus::unreadable);
    }
    EXPECT_EQ(data, juce::MemoryBlock("keep", 4)); // failures leave the buffer alone
}

namespace
{

// A stream that states one length and delivers another, as a file that
// shrinks or grows while it is read.
struct LyingStream : juce::InputStream
{
    // stated is what getTotalLength reports and actual is how many bytes read will really give.
    // position may go beyond actual, since setPosition accepts any value.
    juce::int64 stated, actual, position = 0;
    LyingStream(juce::int64 s, juce::int64 a) : stated(s), actual(a) {}
    juce::int64 getTotalLength() override { return stated; }
    bool isExhausted() override { return position >= actual; }
    int read(void* dest, int n) override
    {
        // Gives what is left, up to n. With 600 actual bytes, a request for 1000 at position 0
        // returns 600 and the next one 0. Past the end the difference is negative, so each use
        // below clamps it to 0; as a size_t it would become a huge memset.
        const auto count = int(juce::jmin<juce::int64>(n, actual - position));
        std::memset(dest, 'x', size_t(juce::jmax(0, count)));
        position += juce::jmax(0, count);
        return juce::jmax(0, count);
    }
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 p) override
    {
        position = p;
        return true;
    }
};

} // namespace

TEST(FileReading, AFileThatChangesWhileItIsReadIsUnreadable)
{
    juce::MemoryBlock data;
    // The first delivers 600 of 1000 promised bytes, the second still has 400 left after the
    // promised 1000, and the last does not know its length. The limit of 4096 is above all of
    // them, so a refusal here cannot be about size.
    LyingStream shrinks(1000, 600), grows(1000, 1400), honest(1000, 1000), unknown(-1, 10);
    EXPECT_EQ(ppeReadStreamBytes(shrinks, data, 4096), PPEReadStatus::unreadable);
    EXPECT_EQ(ppeReadStreamBytes(grows, data, 4096), PPEReadStatus::unreadable);
    EXPECT_EQ(ppeReadStreamBytes(unknown, data, 4096), PPEReadStatus::unreadable);
    // None of the three failures left partial data behind, not even the stream that delivered 600
    // bytes before it ended.
    EXPECT_EQ(data.getSize(), 0u);
    EXPECT_EQ(ppeReadStreamBytes(honest, data, 4096), PPEReadStatus::ok);
    EXPECT_EQ(data.getSize(), 1000u);
}

TEST(FileWriting, ReplacesWholeOrNotAtAll)
{
    ScratchFolder scratch;
    const auto target = scratch.withBytes("bank.pelkotur-bank", "old", 3);
    // Larger than the 1000 bytes allowed further down, so that the same data can be written in
    // full the first time and must fail partway the second time.
    std::vector<char> bytes(5000, 'n');

    EXPECT_EQ(ppeWriteFileReplacing(target, bytes.data(), bytes.size()), PPEWriteStatus::ok);
    EXPECT_EQ(contents(target), juce::MemoryBlock(bytes.data(), bytes.size()));

    // A write that fails half-way leaves the old file as it was and no
    // temporary file behind.
    target.replaceWithData("old", 3);
    {
        const FileSizeLimit limit(1000);
        EXPECT_EQ(ppeWriteFileReplacing(target, bytes.data(), bytes.size()), PPEWriteStatus::cannotWrite);
    }
    EXPECT_EQ(contents(target), juce::MemoryBlock("old", 3));
    // The target is the only visible entry left. This count skips hidden files, so a leftover
    // whose name starts with a dot is searched for separately below.
    EXPECT_EQ(scratch.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                                   "*"),
              1);
    EXPECT_EQ(scratch.folder.findChildFiles(juce::File::findFiles, false, ".*").size(), 0);

    // Nowhere to make the new file, or a folder in the way.
    EXPECT_EQ(ppeWriteFileReplacing(scratch.file("no/such/folder.syx"), "x", 1), PPEWriteStatus::cannotOpen);
    // The path exists but is a folder, which a file cannot replace. It is reported as cannotOpen,
    // like a missing parent folder, and not as cannotWrite.
    EXPECT_EQ(ppeWriteFileReplacing(scratch.folder, "x", 1), PPEWriteStatus::cannotOpen);

    // A replaced file keeps its permissions; a private one is the owner's only.
    chmod(target.getFullPathName().toRawUTF8(), 0640);
    EXPECT_EQ(ppeWriteFileReplacing(target, "new", 3), PPEWriteStatus::ok);
    struct stat st;
    ASSERT_EQ(stat(target.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const auto privateFile = scratch.file("drag.pelkotur-patch");
    // The last argument asks for a private file. The name is new, so the mode 0600 checked below
    // cannot have been carried over from an earlier file.
    EXPECT_EQ(ppeWriteFileReplacing(privateFile, "p", 1, true), PPEWriteStatus::ok);
    ASSERT_EQ(stat(privateFile.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileWriting, ALinkAtTheTargetIsReplacedNotFollowed)
{
    ScratchFolder scratch;
    const auto victim = scratch.withBytes("victim.txt", "precious", 8);
    const auto target = scratch.file("planted.pelkotur-patch");
    // The link bears the target's name and points at the victim. Opening the target for writing in
    // the usual way would follow it and overwrite the victim's contents.
    ASSERT_EQ(symlink(victim.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ(ppeWriteFileReplacing(target, "patch", 5, true), PPEWriteStatus::ok);
    EXPECT_EQ(contents(victim), juce::MemoryBlock("precious", 8));
    // The contents alone would also match if the link had been followed, so the test checks as
    // well that the name now belongs to a regular file.
    EXPECT_FALSE(target.isSymbolicLink());
    EXPECT_EQ(contents(target), juce::MemoryBlock("patch", 5));
}

// ---------------------------------------------------------------------------
// Patch files through the commands

TEST_F(EditorFiles, PatchExportAndImportRoundTripThroughTheChoosers)
{
    processor->loadProgram(4);
    edit(1, 0, 2, 77);
    // A copy, not a reference: the edit and the import below both change the current patch, and
    // this is what they are compared with.
    const auto exported = processor->state.currentPatch;

    invoke(PelkoProcessorEditor::exportPatchCommand);
    ASSERT_EQ(dialogs.choosers.size(), 1u);
    // Refers to an element of the vector, so it may be used only until the next chooser is
    // recorded, when the vector may move its elements.
    const auto& save = dialogs.choosers.back();
    EXPECT_EQ(save.title, "Export patch");
    EXPECT_EQ(save.patterns, "*.pelkotur-patch");
    EXPECT_EQ(save.flags, 134);
    EXPECT_EQ(save.initial.getParentDirectory(),
              juce::File::getSpecialLocation(juce::File::userDocumentsDirectory));
    EXPECT_EQ(save.initial.getFileName(),
              ppeExportPatchFileName(exported, 4, juce::Time::getCurrentTime()));
    const auto file = scratch.file("mine.pelkotur-patch");
    dialogs.pick(file);
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(contents(file), ppePatchFileBytes(exported));

    // Changes the value from 77 to 10, so that the import has something to restore. Without this
    // the comparison would hold even if the import did nothing.
    edit(1, 0, 2, 10);
    const auto undoBefore = processor->undoRing.position;
    invoke(PelkoProcessorEditor::importPatchCommand);
    ASSERT_EQ(dialogs.choosers.size(), 2u);
    EXPECT_EQ(dialogs.choosers.back().title, "Import patch");
    EXPECT_EQ(dialogs.choosers.back().patterns, "*.pelkotur-patch;*.pelkotur-patch.syx;*.syx");
    EXPECT_EQ(dialogs.choosers.back().flags, 5);
    EXPECT_EQ(dialogs.choosers.back().initial, juce::File());
    dialogs.pick(file);
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_TRUE(samePatch(processor->state.currentPatch, exported));
    // An import stores the patch in the selected bank slot as well as in the current patch, and
    // both changes together make a single undo step.
    EXPECT_TRUE(samePatch(processor->state.bank[4], exported));
    EXPECT_EQ(processor->undoRing.position, undoBefore + 1);

    // A cancelled chooser does nothing.
    const auto before = stateNow();
    invoke(PelkoProcessorEditor::importPatchCommand);
    // An empty juce::File is how a chooser reports that the user cancelled.
    dialogs.pick(juce::File());
    invoke(PelkoProcessorEditor::exportPatchCommand);
    dialogs.pick(juce::File());
    expectUnchanged(*before, undoBefore + 1);
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(EditorFiles, ABareSerialFormImports)
{
    const auto patch = namedPatch("Serial", 3);
    std::vector<uint8_t> form(metapatch_serial_size);
    metapatch_serialize(&patch, form.data());
    // The file holds just the serialized patch, without what ppePatchFileBytes adds around it, and
    // the import accepts that form too.
    editor->importPatchFromFile(scratch.withBytes("raw.syx", form.data(), form.size()).getFullPathName());
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_TRUE(samePatch(processor->state.currentPatch, patch));
}

TEST_F(EditorFiles, EveryBadPatchFileIsReportedAndChangesNothing)
{
    const auto huge = scratch.file("huge.syx");
    huge.create();
    // A sparse file of 2 GB. The import reports it as invalid and not as unreadable: being over
    // the size limit counts as a fault of the contents, while unreadable is kept for paths that
    // give no bytes at all.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), uintmax_t(2) << 30);
    const auto fifo = scratch.file("pipe.syx");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    std::vector<metapatch_t> bank(metapatch_bank_size);
    for (auto& p : bank)
        metapatch_init_empty(&p);
    const uint8_t truncated[] = {0xF0, 0x00, 0x5A, 0x4C, 0x70, 0x10, 0x03, 0x11, 0x22, 0xF7};

    const char* const unreadable = "Unable to read the file.";
    const char* const invalid = "The file is not a valid patch file.";
    // The contents decide, not the ending: a complete bank under a patch name is refused. The file
    // called "empty" holds one zero byte. A relative path and an empty one are both reported as
    // unreadable.
    const Rejected cases[] = {
        {scratch.withBytes("text.syx", "hello", 5).getFullPathName(), invalid},
        {scratch.withBytes("empty.pelkotur-patch", "\0", 1).getFullPathName(), invalid},
        {scratch.withBytes("chunk.syx", truncated, sizeof truncated).getFullPathName(), invalid},
        {scratch.withBytes("bank.pelkotur-patch", ppeBankFileBytes(bank.data())).getFullPathName(), invalid},
        {huge.getFullPathName(), invalid},
        {scratch.folder.getFullPathName(), unreadable},
        {scratch.file("gone.syx").getFullPathName(), unreadable},
        {fifo.getFullPathName(), unreadable},
        {"relative/path.syx", unreadable},
        {juce::String(), unreadable},
    };
    // The helper takes a plain function pointer, so the lambda must not capture anything.
    expectEachRejected(cases, [](PelkoProcessorEditor& e, const juce::String& path) { e.importPatchFromFile(path); });
}

TEST_F(EditorFiles, PatchExportFailuresAreReportedAndKeepTheOldFile)
{
    invoke(PelkoProcessorEditor::exportPatchCommand);
    const auto nowhere = scratch.file("missing/folder/x.pelkotur-patch");
    dialogs.pick(nowhere);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    // The text names the path, so the missing folder can be seen.
    EXPECT_EQ(dialogs.alerts[0], std::make_pair(juce::String("Export failed"),
                                                "Unable to open the file.\n" + nowhere.getFullPathName()));

    const auto old = scratch.withBytes("old.pelkotur-patch", "x", 1);
    {
        // Less than a patch file needs, so the new file can be opened but not completed. That
        // gives the second error text, where the missing folder above gave the first.
        const FileSizeLimit limit(64);
        editor->exportCurrentPatchTo(old);
    }
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(dialogs.alerts[1], std::make_pair(juce::String("Export failed"),
                                                "Unable to write the file contents.\n" + old.getFullPathName()));
    // Still the single byte from before: the failed export did not truncate the file it was meant
    // to replace.
    EXPECT_EQ(old.getSize(), 1);
}

// ---------------------------------------------------------------------------
// Bank files

TEST_F(EditorFiles, BankExportAndImportRoundTrip)
{
    // Each slot gets its own name, and the colours run through 0 to 8, so neighbouring slots
    // differ in both and an entry imported into the wrong slot shows up. The temporary string
    // lives until the statement ends, which is long enough for namedPatch to copy its characters.
    for (int i = 0; i < 200; ++i)
        processor->state.bank[i] = namedPatch(juce::String("Slot " + juce::String(i)).toRawUTF8(), uint8_t(i % 9));
    std::vector<metapatch_t> exported(processor->state.bank, processor->state.bank + 200);

    invoke(PelkoProcessorEditor::exportBankCommand);
    ASSERT_EQ(dialogs.choosers.size(), 1u);
    EXPECT_EQ(dialogs.choosers[0].title, "Export bank");
    EXPECT_EQ(dialogs.choosers[0].patterns, "*.pelkotur-bank");
    EXPECT_EQ(dialogs.choosers[0].flags, 134);
    EXPECT_EQ(dialogs.choosers[0].initial, juce::File());
    const auto file = scratch.file("all.pelkotur-bank");
    dialogs.pick(file);
    EXPECT_TRUE(dialogs.alerts.empty());

    // Clears away what was exported, so the slots compared below must have come from the file.
    processor->resetBank(false);
    // Selects a slot other than the first, so that the return to slot 0 after the import can be
    // seen.
    processor->loadProgram(12);
    const auto undo = processor->undoRing.position;
    invoke(PelkoProcessorEditor::importBankCommand);
    ASSERT_EQ(dialogs.choosers.size(), 2u);
    EXPECT_EQ(dialogs.choosers[1].title, "Import bank");
    EXPECT_EQ(dialogs.choosers[1].patterns, "*.pelkotur-bank");
    EXPECT_EQ(dialogs.choosers[1].flags, 5);
    dialogs.pick(file);
    EXPECT_TRUE(dialogs.alerts.empty());
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(samePatch(processor->state.bank[i], exported[size_t(i)])) << i;
    // Importing a bank selects its first entry and makes it the current patch. All 200 slots and
    // this selection are undone in one step.
    EXPECT_EQ(processor->state.bankIndex, 0u);
    EXPECT_TRUE(samePatch(processor->state.currentPatch, exported[0]));
    EXPECT_EQ(processor->undoRing.position, undo + 1);
}

TEST_F(EditorFiles, RawAndShortBankImagesImport)
{
    // The factory image is a raw one.
    processor->resetBank(false);
    editor->importBankFromFile(
        scratch.withBytes("factory.pelkotur-bank", metapatch_factory_bank_image, metapatch_factory_bank_image_size));
    EXPECT_TRUE(dialogs.alerts.empty());
    std::vector<metapatch_t> factory(metapatch_bank_size);
    metapatch_bank_load_factory(factory.data());
    EXPECT_TRUE(samePatch(processor->state.bank[0], factory[0]));

    // Five entries, then a zero length: five patches and 195 empty ones.
    std::vector<metapatch_t> bank(metapatch_bank_size);
    for (int i = 0; i < 200; ++i)
        bank[size_t(i)] = namedPatch(juce::String("B" + juce::String(i)).toRawUTF8(), 2);
    auto image = ppeBankFileBytes(bank.data());
    // Skips the two leading bytes, the tag and the version. Each entry after them is a length of
    // two bytes, low byte first, followed by that many bytes. A length stored as 0x2C 0x01 is 300,
    // which moves the position from 2 to 304. After five rounds it stands on the length of the
    // sixth entry.
    size_t position = 2;
    for (int i = 0; i < 5; ++i)
        position += 2 + size_t(static_cast<uint8_t*>(image.getData())[position]
                               | static_cast<uint8_t*>(image.getData())[position + 1] << 8);
    // Only the length is zeroed; the bytes of the remaining entries stay in the file. Slot 5
    // coming out empty, and not as "B5", shows that reading stops at the zero length.
    static_cast<uint8_t*>(image.getData())[position] = 0;
    static_cast<uint8_t*>(image.getData())[position + 1] = 0;
    editor->importBankFromFile(scratch.withBytes("five.pelkotur-bank", image));
    EXPECT_TRUE(dialogs.alerts.empty());
    metapatch_t empty{};
    metapatch_init_empty(&empty);
    // Slot 4 is the last one filled from the file and slot 5 the first one emptied, so these two
    // checks pin down both sides of the boundary.
    EXPECT_TRUE(samePatch(processor->state.bank[4], bank[4]));
    EXPECT_TRUE(samePatch(processor->state.bank[5], empty));
    EXPECT_TRUE(samePatch(processor->state.bank[199], empty));
}

TEST_F(EditorFiles, EveryBadBankFileIsReportedAndChangesNothing)
{
    std::vector<metapatch_t> bank(metapatch_bank_size);
    for (auto& p : bank)
        metapatch_init_empty(&p);
    const auto image = ppeBankFileBytes(bank.data());
    // A deep copy, so damaging one byte here leaves the original image valid for the next variant.
    // Byte 0 is the tag and byte 1 the version.
    auto otherVersion = image;
    static_cast<uint8_t*>(otherVersion.getData())[1] = 2;
    auto otherTag = image;
    static_cast<uint8_t*>(otherTag.getData())[0] = 'x';
    const auto huge = scratch.file("huge.pelkotur-bank");
    huge.create();
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), uintmax_t(2) << 30);

    const char* const unreadable = "Unable to read the file.";
    const char* const invalid = "This file is not a valid bank file.";
    // Each case breaks one thing: the length, the version, the tag, the kind of file, or
    // everything in the block of zeros. A file over the size limit is again reported as invalid.
    const Rejected cases[] = {
        {scratch.withBytes("short.pelkotur-bank", image.getData(), 199).getFullPathName(), invalid}, // holds a whole entry
        {scratch.withBytes("version.pelkotur-bank", otherVersion).getFullPathName(), invalid},
        {scratch.withBytes("tag.pelkotur-bank", otherTag).getFullPathName(), invalid},
        {scratch.withBytes("patch.pelkotur-bank", ppePatchFileBytes(bank[0])).getFullPathName(), invalid},
        {scratch.withBytes("zero.pelkotur-bank", std::vector<char>(4000).data(), 4000).getFullPathName(), invalid},
        {huge.getFullPathName(), invalid},
        {scratch.folder.getFullPathName(), unreadable},
        {scratch.file("gone.pelkotur-bank").getFullPathName(), unreadable},
    };
    // A successful import would select slot 0. Starting from slot 3 makes even that change visible
    // in the comparison of the states.
    processor->loadProgram(3);
    expectEachRejected(cases, [](PelkoProcessorEditor& e, const juce::String& path)
                       { e.importBankFromFile(juce::File(path)); });
}

TEST_F(EditorFiles, BankExportFailuresAreReportedAndKeepTheOldFile)
{
    const auto nowhere = scratch.file("none/x.pelkotur-bank");
    editor->exportBankTo(nowhere);
    const auto old = scratch.withBytes("old.pelkotur-bank", "x", 1);
    {
        const FileSizeLimit limit(100);
        editor->exportBankTo(old);
    }
    // The error text for a bank gives the number of bytes that could not be written, so the
    // expected size is taken from the same function that makes the file's bytes.
    const auto size = ppeBankFileBytes(processor->state.bank).getSize();
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(dialogs.alerts[0], std::make_pair(juce::String("Export failed"),
                                                ppeFileErrorText(ppeCannotOpenFileText, nowhere)));
    EXPECT_EQ(dialogs.alerts[1],
              std::make_pair(juce::String("Export failed"),
                             ppeFileErrorText("Unable to write the file contents (" + juce::String(size) + " bytes).", old)));
    EXPECT_EQ(old.getSize(), 1);
}

TEST_F(EditorFiles, OneBankFileDropsOnTheWindow)
{
    const struct
    {
        juce::StringArray files;
        bool wanted;
    } cases[] = {
        {juce::StringArray("/tmp/a.pelkotur-bank"), true},
        {juce::StringArray("/tmp/A.PELKOTUR-BANK"), true},
        {juce::StringArray({"/tmp/a.pelkotur-bank", "/tmp/b.pelkotur-bank"}), false},
        {juce::StringArray("/tmp/a.pelkotur-patch"), false},
        {juce::StringArray("/tmp/a.pelkotur-bank.txt"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor->isInterestedInFileDrag(c.files), c.wanted) << c.files[0];

    // A disabled editor takes no drops. It is in this state while an alert is open above it, as
    // the last test shows.
    editor->setEnabled(false);
    EXPECT_FALSE(editor->isInterestedInFileDrag(juce::StringArray("/tmp/a.pelkotur-bank")));
    editor->setEnabled(true);

    // Two files show nothing and import nothing.
    const auto before = stateNow();
    const auto undo = processor->undoRing.position;
    const juce::StringArray two({"/tmp/a.pelkotur-bank", "/tmp/b.pelkotur-bank"});
    editor->fileDragEnter(two, 5, 5);
    EXPECT_FALSE(editor->getOverlay().isShown());
    // Called without asking isInterestedInFileDrag first, so filesDropped has to turn the two
    // files down by itself.
    editor->filesDropped(two, 5, 5);
    expectUnchanged(*before, undo);
    EXPECT_TRUE(dialogs.alerts.empty());

    // A file that is no bank: the overlay goes, the alert comes, nothing changes.
    const juce::StringArray bad(scratch.withBytes("bad.pelkotur-bank", "nonsense", 8).getFullPathName());
    editor->fileDragEnter(bad, 5, 5);
    EXPECT_TRUE(editor->getOverlay().isShown());
    editor->filesDropped(bad, 5, 5);
    EXPECT_FALSE(editor->getOverlay().isShown());
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].second, ppeFileErrorText("This file is not a valid bank file.", bad[0]));
    expectUnchanged(*before, undo);

    std::vector<metapatch_t> bank(metapatch_bank_size);
    for (int i = 0; i < 200; ++i)
        bank[size_t(i)] = namedPatch("Dropped", uint8_t(i % 9));
    editor->filesDropped(juce::StringArray(scratch.withBytes("good.pelkotur-bank", ppeBankFileBytes(bank.data()))
                                               .getFullPathName()),
                         5, 5);
    EXPECT_STREQ(processor->state.bank[150].name, "Dropped");
    // Counted from before the first drop, so this also shows that the two refused drops added no
    // undo step.
    EXPECT_EQ(processor->undoRing.position, undo + 1);
}

// ---------------------------------------------------------------------------
// Rename

TEST_F(EditorFiles, TheRenameDialogAndItsRules)
{
    processor->loadProgram(4);
    edit(1, 0, 2, 55); // an unsaved edit: the rename stores it with the name
    const auto undo = processor->undoRing.position;
    invoke(PelkoProcessorEditor::renamePatchCommand);
    ASSERT_NE(dialogs.dialog, nullptr);
    // Points into the window owned by the dialogs member, so no other dialog may be shown while
    // this test still uses it.
    auto& window = *dialogs.dialog;
    EXPECT_EQ(window.getName(), "Rename Patch #5");
    EXPECT_EQ(window.getNumButtons(), 2);
    juce::StringArray buttons;
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(child))
            buttons.add(b->getButtonText());
    EXPECT_EQ(buttons, juce::StringArray({"Rename", "Cancel"}));
    auto* text = window.getTextEditor("name");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), juce::String(processor->state.currentPatch.name));
    EXPECT_EQ(text->getHeight(), 24);

    // Typing keeps the allowed characters and at most 16 of them; the count
    // at the box's right end shows the limit.
    juce::Label* count = nullptr;
    // The count has no name to look it up by, so it is recognised as the label whose text contains
    // a slash.
    for (auto* child : window.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getText().contains("/"))
            count = label;
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getText(), juce::String(text->getText().length()) + "/16");
    EXPECT_TRUE(text->getBounds().contains(count->getBounds()));
    // Selects the old name so that the inserted text replaces it. Otherwise the old characters
    // would use up part of the limit of 16.
    text->selectAll();
    text->insertTextAtCaret("New~Name<0123456789>ABCDEFG");
    // The characters ~, < and > are dropped, which leaves "NewName0123456789ABCDEFG". The first 16
    // characters are the 7 of "NewName" and the 9 digits from 0 to 8.
    EXPECT_EQ(text->getText(), "NewName012345678");
    ASSERT_TRUE(text->onTextChange);
    text->onTextChange(); // as the box reports its change, posted
    EXPECT_EQ(count->getText(), "16/16");

    // Cancel, a click outside, or a one-character name change nothing.
    const auto before = stateNow();
    // Result 0 is both Cancel and a click outside. Result 1 below is the Rename button, but with
    // the text "X" it is refused as too short.
    dialogs.dialogDone(window, 0);
    text->setText("X");
    dialogs.dialogDone(window, 1);
    expectUnchanged(*before, undo);

    text->setText("Deep Bass");
    dialogs.dialogDone(window, 1);
    EXPECT_STREQ(processor->state.currentPatch.name, "Deep Bass");
    // The rename writes the current patch to its slot, so the edit made at the start is stored
    // along with the new name, in a single undo step.
    EXPECT_TRUE(samePatch(processor->state.bank[4], processor->state.currentPatch));
    EXPECT_EQ(processor->undoRing.position, undo + 1);

    // A name is cut whole at 16 bytes of UTF-8.
    EXPECT_TRUE(editor->applyPatchRename(juce::String(juce::CharPointer_UTF8("ABCDEFGHIJKLMNO\xc2\xb0"))));
    // The text has 16 characters but 17 bytes, because the degree sign takes two. Cutting after
    // byte 16 would leave half a character, so the sign is dropped whole and 15 letters remain.
    EXPECT_STREQ(processor->state.currentPatch.name, "ABCDEFGHIJKLMNO");
}

// ---------------------------------------------------------------------------
// The bank row menu and the drag-out file

TEST_F(EditorFiles, TheRowMenuActsOnTheCurrentPatch)
{
    juce::PopupMenu shown;
    PPEMenuResult answer;
    // The presenter keeps references to the two locals above, so it has to be removed before the
    // test ends. It shows nothing, and the menu's result callback is kept for the test to call.
    ppeSetMenuPresenter([&](const juce::PopupMenu& m, const juce::PopupMenu::Options&, PPEMenuResult r)
                        { shown = m, answer = std::move(r); });

    const auto mods = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> p(10, 10);
    auto& list = editor->getBankComponent();
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &list, &list, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1,
                                 false);
    // A right click on a row selects that row's program before the menu opens, so the menu entries
    // act on the clicked row through the current patch.
    list.listBoxItemClicked(11, click);
    EXPECT_EQ(processor->state.bankIndex, 11u);
    ASSERT_TRUE(answer);
    std::vector<std::pair<int, juce::String>> items;
    // Separators are listed with the id 0, the same value that stands for a menu closed without a
    // choice.
    for (juce::PopupMenu::MenuItemIterator it(shown); it.next();)
        items.emplace_back(it.getItem().itemID, it.getItem().isSeparator ? "---" : it.getItem().text);
    const std::vector<std::pair<int, juce::String>> expected = {
        {1, "Rename..."}, {2, "Save"}, {0, "---"}, {3, "Reset"}, {4, "Import..."}, {5, "Export..."}};
    EXPECT_EQ(items, expected);

    // An edit, then a right click on the same row and "Save": the edit is saved.
    edit(1, 0, 2, 33);
    // Row 11 is already selected. If the click loaded its program again, the edit just made would
    // be lost before "Save" could store it.
    list.listBoxItemClicked(11, click);
    // Copied before the answer, so the slot is compared with what was on screen when the menu
    // opened.
    const auto edited = processor->state.currentPatch;
    answer(2);
    EXPECT_EQ(std::memcmp(processor->state.bank[11].body, edited.body, sizeof edited.body), 0);

    // "Reset" empties the slot and the current patch in one undo step.
    const auto undo = processor->undoRing.position;
    answer(3);
    metapatch_t empty{};
    metapatch_init_empty(&empty);
    EXPECT_TRUE(samePatch(processor->state.currentPatch, empty));
    EXPECT_TRUE(samePatch(processor->state.bank[11], empty));
    EXPECT_EQ(processor->undoRing.position, undo + 1);

    answer(1);
    EXPECT_NE(dialogs.dialog, nullptr);
    answer(4);
    answer(5);
    // Only entries 4 and 5 open choosers; the rename in between went to the dialog slot. The
    // indices below therefore follow the order of the two answers.
    ASSERT_EQ(dialogs.choosers.size(), 2u);
    EXPECT_EQ(dialogs.choosers[0].title, "Import patch");
    EXPECT_EQ(dialogs.choosers[1].title, "Export patch");
    const auto before = stateNow();
    answer(0);
    expectUnchanged(*before, processor->undoRing.position);
    ppeSetMenuPresenter({});
}

TEST_F(EditorFiles, DeferredCompletionsDoNothingOnceTheEditorIsGone)
{
    PPEMenuResult answer;
    ppeSetMenuPresenter([&](const juce::PopupMenu&, const juce::PopupMenu::Options&, PPEMenuResult r)
                        { answer = std::move(r); });
    const auto patchFile = scratch.withBytes("p.pelkotur-patch", ppePatchFileBytes(namedPatch("Late", 1)));
    // Opens everything that can be pending at once. The choosers are recorded in the order of
    // these calls: import patch at index 0, import bank at 1 and export at 2.
    editor->importToCurrentPatch();
    editor->importBank();
    editor->exportCurrentPatch();
    editor->renameCurrentPatch();
    editor->bankShowPopupMenuForPatch(0, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                          0, 0, 0, 0, 0, editor.get(), editor.get(),
                                                          juce::Time(), {}, juce::Time(), 1, false));
    // The test takes over the window, so that it outlives the editor and can still be passed to
    // dialogDone. The new name is a valid one, so only the missing editor can keep it from being
    // applied.
    auto window = std::move(dialogs.dialog);
    window->getTextEditor("name")->setText("Too late");
    const auto before = stateNow();
    const auto undo = processor->undoRing.position;
    // From here on each completion must notice that its editor has gone. The processor is still
    // alive, so a completion that went ahead could change its state or write the file.
    editor.reset();

    dialogs.choosers[0].done(patchFile);
    dialogs.choosers[1].done(patchFile);
    dialogs.choosers[2].done(scratch.file("late.pelkotur-patch"));
    dialogs.dialogDone(*window, 1);
    ASSERT_TRUE(answer);
    // 3 is "Reset", which would empty the slot and the current patch if it still ran.
    answer(3);
    expectUnchanged(*before, undo);
    EXPECT_FALSE(scratch.file("late.pelkotur-patch").exists());
    EXPECT_TRUE(dialogs.alerts.empty());
    ppeSetMenuPresenter({});
}

TEST_F(EditorFiles, TheDragOutFileIsAPrivatePatchFileInTheTemporaryFolder)
{
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // the setenv below.
    const juce::String oldTemp = getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "";
    setenv("TMPDIR", scratch.folder.getFullPathName().toRawUTF8(), 1);
    processor->loadProgram(9);
    edit(1, 0, 2, 44);
    const auto patch = processor->state.currentPatch;

    const auto path = editor->bankCreatePatchFileForDrag();
    ASSERT_TRUE(path.isNotEmpty());
    const juce::File file(path);
    EXPECT_EQ(file.getParentDirectory(), scratch.folder);
    EXPECT_TRUE(file.getFileName().endsWith(".pelkotur-patch"));
    EXPECT_TRUE(file.getFileName().startsWith(ppePatchFileStem(patch) + "-"));
    struct stat st;
    // lstat looks at the entry itself, where stat would follow a link and report the file behind
    // it. The check for a regular file would mean little with stat.
    ASSERT_EQ(lstat(path.toRawUTF8(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(contents(file), ppePatchFileBytes(patch));

    // A link planted under the name is replaced, never written through.
    const auto victim = scratch.withBytes("victim.txt", "precious", 8);
    // symlink fails if the name is already taken, so the first file has to go before the link can
    // be planted.
    file.deleteFile();
    ASSERT_EQ(symlink(victim.getFullPathName().toRawUTF8(), path.toRawUTF8()), 0);
    const auto again = editor->bankCreatePatchFileForDrag();
    EXPECT_EQ(contents(victim), juce::MemoryBlock("precious", 8));
    // The name contains the time to the minute. If the minute changes between the two calls, the
    // second file gets another name and the planted link is left as it was; the victim must be
    // intact in both cases.
    if (again == path)
    {
        EXPECT_FALSE(file.isSymbolicLink());
    }

    // No folder to write in: no file, an empty path.
    setenv("TMPDIR", scratch.file("missing").getFullPathName().toRawUTF8(), 1);
    EXPECT_TRUE(editor->bankCreatePatchFileForDrag().isEmpty());
    // A variable that was not set is removed again, since leaving it set to an empty string is not
    // the same for code that only asks whether it exists.
    if (oldTemp.isEmpty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", oldTemp.toRawUTF8(), 1);
}

// ---------------------------------------------------------------------------
// The real dialogs

TEST_F(EditorFixture, FileAlertsShowAboveTheBackdropAndDialogsCloseWithTheEditor)
{
    // This test uses the base fixture without the recording dialogs, so real windows are involved.
    // Alerts and the results of modal windows are delivered as messages, and the queue has to run
    // for a moment before they can be checked.
    auto dispatch = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(50); };
    auto& modal = *juce::ModalComponentManager::getInstance();

    // The alert is posted, then shown modally above the backdrop.
    editor->importPatchFromFile("/nonexistent/folder/x.syx");
    EXPECT_EQ(modal.getNumModalComponents(), 0);
    dispatch();
    ASSERT_EQ(modal.getNumModalComponents(), 1);
    auto* box = dynamic_cast<PPEAlertWindow*>(modal.getModalComponent(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Import failed");
    // While the alert is open the editor is disabled and covered by its overlay. Both must be
    // undone when the alert closes, or the window would stay blocked.
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_TRUE(editor->getOverlay().isShown());
    // Ending the modal state only posts the completion, so the editor becomes usable again in the
    // dispatch that follows and not in this call.
    box->exitModalState(1);
    dispatch();
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_FALSE(editor->getOverlay().isShown());

    // A dialog still open when the editor closes ends with result 0.
    int result = -1;
    editor->showModalAboveOverlay(editor->createRenameDialog().release(), [&](PPEAlertWindow&, int r) { result = r; });
    // No dispatch is needed first: unlike the alert above, showModalAboveOverlay shows its window
    // at once.
    ASSERT_EQ(modal.getNumModalComponents(), 1);
    editor.reset();
    EXPECT_EQ(modal.getNumModalComponents(), 0);
    dispatch();
    // Destroying the editor counts as a cancel, so the completion is still called and the caller
    // is not left waiting for an answer.
    EXPECT_EQ(result, 0);
}
