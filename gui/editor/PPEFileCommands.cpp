/*
 * Reads whole files or open streams into memory under a size limit, writes files by way of a
 * temporary neighbour, and turns a patch or a bank into a file name and the bytes to store. A read
 * from disk passes the checks on the file first and then goes through the same loop as an open
 * stream, so both report the same statuses. Writing has one body for Windows and one for the other
 * systems. Naming and encoding touch no file; a caller combines them with the write itself.
 */
#include "gui/editor/PPEFileCommands.h"

#include <cstring>
#include <filesystem>

#if !JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

const char* const ppeImportFailedTitle = "Import failed";
const char* const ppeExportFailedTitle = "Export failed";
const char* const ppeUnreadableFileText = "Unable to read the file.";
const char* const ppeCannotOpenFileText = "Unable to open the file.";
const char* const ppeCannotWriteFileText = "Unable to write the file contents.";

// ---------------------------------------------------------------------------
// Reading

juce::String ppeNameLengthText(int length, int limit)
{
    return juce::String(length) + "/" + juce::String(limit);
}

juce::String ppeFileErrorText(const juce::String& text, const juce::String& path)
{
    return path.isEmpty() ? text : text + "\n" + path;
}

juce::String ppeFileErrorText(const juce::String& text, const juce::File& file)
{
    return ppeFileErrorText(text, file.getFullPathName());
}

// The caller's block is replaced only at the very end, so it keeps its old contents on any status
// but ok. A stream that cannot tell its length reports a negative one and is refused, since the
// buffer is sized before reading.
PPEReadStatus ppeReadStreamBytes(juce::InputStream& stream, juce::MemoryBlock& data, size_t limit)
{
    const auto length = stream.getTotalLength();
    if (length < 0)
        return PPEReadStatus::unreadable;
    if (uint64_t(length) > uint64_t(limit))
        return PPEReadStatus::tooLarge;
    juce::MemoryBlock bytes(size_t(length), false);
    size_t got = 0;
    while (got < bytes.getSize())
    {
        // JUCE's read takes an int count, so a large buffer is filled in steps of at most 1 MiB; a
        // 2.5 MiB file takes at least three reads. A read may also return less than asked, hence
        // the running total.
        const auto step = int(juce::jmin<size_t>(bytes.getSize() - got, size_t(1) << 20));
        const int n = stream.read(static_cast<char*>(bytes.getData()) + got, step);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    // Shorter or longer than it said: the file changed while it was read.
    char extra;
    if (got != bytes.getSize() || stream.read(&extra, 1) > 0)
        return PPEReadStatus::unreadable;
    data = std::move(bytes);
    return PPEReadStatus::ok;
}

PPEReadStatus ppeReadFileBytes(const juce::File& file, juce::MemoryBlock& data, size_t limit)
{
    // Only plain files: a folder cannot be read, and a pipe or a device would
    // block or never end.
    std::error_code error;
    const auto path = std::filesystem::path(file.getFullPathName().toStdString());
    if (file.getFullPathName().isEmpty() || !std::filesystem::is_regular_file(path, error) || error)
        return PPEReadStatus::unreadable;
    // Checking the size here refuses an oversized file before it is opened. The stream's own
    // length is checked against the limit again later, in case the file grew in between.
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return PPEReadStatus::unreadable;
    if (size > limit)
        return PPEReadStatus::tooLarge;
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return PPEReadStatus::unreadable;
    return ppeReadStreamBytes(stream, data, limit);
}

// ---------------------------------------------------------------------------
// Writing

#if JUCE_WINDOWS

PPEWriteStatus ppeWriteFileReplacing(const juce::File& target, const void* data, size_t size, bool)
{
    // A read-only target is refused explicitly: replacing a file by renaming needs rights on the
    // folder, not on the file, so the rename alone would not respect the protection.
    if (target.getFullPathName().isEmpty() || target.isDirectory() || (target.exists() && !target.hasWriteAccess()))
        return PPEWriteStatus::cannotOpen;
    juce::TemporaryFile temporary(target);
    {
        // The inner block ends the stream's life, and so closes the file, before the temporary
        // file is moved over the target; Windows does not normally let an open file be replaced.
        juce::FileOutputStream stream(temporary.getFile());
        if (!stream.openedOk())
            return PPEWriteStatus::cannotOpen;
        if (!stream.write(data, size) || (stream.flush(), stream.getStatus().failed()))
            return PPEWriteStatus::cannotWrite;
    }
    return temporary.overwriteTargetFileWithTemporary() ? PPEWriteStatus::ok : PPEWriteStatus::cannotWrite;
}

#else

namespace
{

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // write may accept only part of the bytes, so the pointer and the remaining size advance
        // by what it took. A call interrupted by a signal before writing anything is repeated; any
        // other error, or no progress, ends the loop.
        const auto n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

PPEWriteStatus ppeWriteFileReplacing(const juce::File& target, const void* data, size_t size, bool privateFile)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory() || (target.exists() && !target.hasWriteAccess()))
        return PPEWriteStatus::cannotOpen;

    // A new file of our own beside the target: created here and now, never
    // through a link someone left under the name.
    const auto folder = target.getParentDirectory();
    juce::String temporary;
    int fd = -1;
    // Only a name that is already taken earns another random name, up to 16 times. Other errors,
    // such as a folder without write permission, would fail again in the same way, so they end the
    // loop.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile("." + target.getFileName() + "."
                                        + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64())
                                        + ".tmp")
                        .getFullPathName();
        fd = ::open(temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    privateFile ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return PPEWriteStatus::cannotOpen;

    // A replaced file keeps its permissions.
    struct stat old;
    // fchmod is needed because the mode given to open is cut down by the process's umask. An old
    // file with mode 0664 keeps 0664 even under a umask of 022, which would have left a new file
    // at 0644.
    if (!privateFile && ::stat(target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    // The data is flushed to disk before the rename, so that a crash cannot leave the new name
    // pointing at contents that were not stored yet. The descriptor is closed whether or not the
    // write succeeded.
    const bool written = writeAll(fd, data, size) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // rename replaces whatever stands at the target, a link included, and
    // leaves it whole when it fails.
    if (written && closed && ::rename(temporary.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return PPEWriteStatus::ok;
    ::unlink(temporary.toRawUTF8());
    return PPEWriteStatus::cannotWrite;
}

#endif

// ---------------------------------------------------------------------------
// File names

juce::String ppePatchFileStem(const metapatch_t& patch)
{
    // The search for the terminator stops one byte before the end of the name field, so a name
    // without a terminator is not read past its array.
    const size_t length = strnlen(patch.name, metapatch_name_size - 1);
    juce::String name;
    if (juce::CharPointer_UTF8::isValidString(patch.name, int(length)))
        name = juce::String::fromUTF8(patch.name, int(length));
    else
        for (size_t i = 0; i < length; ++i)
            name += juce::juce_wchar(uint8_t(patch.name[i]));

    static const juce::String removed = juce::String(juce::CharPointer_UTF8("\"#@,;:<>*|?\\/'()$^\xc2\xb0&"));
    juce::String stem;
    for (auto c : name)
        if (c >= 0x20 && c != 0x7F && !removed.containsChar(c))
            stem += c;
    // Trimming comes after the removal because dropping a character can expose a space at either
    // end: "/ Pad" becomes " Pad" and then "Pad".
    return stem.trim();
}

juce::String ppeExportPatchFileName(const metapatch_t& patch, uint64_t bankIndex, juce::Time now)
{
    // Slot numbers in names count from 1, so index 0 gives "PelkoVPatch1" followed by the time. A
    // patch with a usable name gets no time.
    auto stem = ppePatchFileStem(patch);
    if (stem.isEmpty())
        stem = "PelkoVPatch" + juce::String(bankIndex + 1) + now.formatted("-%Y-%m-%d-%Hh%M");
    return stem + ppePatchFileExtension;
}

juce::String ppeDragOutPatchFileName(const metapatch_t& patch, uint64_t bankIndex, juce::Time now)
{
    // Unlike an export, the time is added to named patches as well.
    auto stem = ppePatchFileStem(patch);
    if (stem.isEmpty())
        stem = "PelkoVPatch" + juce::String(bankIndex + 1);
    return stem + now.formatted("-%Y-%m-%d-%Hh%M") + ppePatchFileExtension;
}

// ---------------------------------------------------------------------------
// File contents

juce::MemoryBlock ppePatchFileBytes(const metapatch_t& patch)
{
    metapatch_compressed_t compressed;
    metapatch_compress_patch(&compressed, &patch);
    // The writer gets a buffer of the full capacity and returns the length it used; setSize then
    // shrinks the block and keeps the bytes before that length.
    juce::MemoryBlock bytes(metapatch_sysex_capacity, true);
    bytes.setSize(metapatch_write_sysex_chunks(&compressed, static_cast<uint8_t*>(bytes.getData())));
    return bytes;
}

juce::MemoryBlock ppeBankFileBytes(const metapatch_t* bank200)
{
    juce::MemoryBlock bytes(metapatch_bank_image_capacity, true);
    bytes.setSize(metapatch_write_bank(bank200, static_cast<uint8_t*>(bytes.getData())));
    return bytes;
}
