// Tuning file imports: which chosen files make one import, the MIDI Tuning
// Standard bulk dump found in a SysEx file, and the key table of a Scala
// scale and keyboard mapping. No GUI: the editor shows the messages.
#pragma once

#include "tunings/tuning_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The files of one import, as positions in the chosen list (-1: none), or the
// message that refuses the combination.
struct TuningFileSelection
{
    int scl = -1;
    int kbm = -1;
    int syx = -1;
    std::string error; // empty when the selection can be imported
};

// Goes through the chosen file names in order; extensions are compared
// without regard to case, other extensions are skipped.
TuningFileSelection tuning_select_import_files(const std::vector<std::string>& fileNames);

constexpr size_t mts_bulk_dump_size = 408;

// The first complete MIDI Tuning Standard bulk dump in a SysEx stream. The
// name is the dump's 16 name bytes up to the first NUL.
bool parseMtsBulkDump(const uint8_t* data, size_t size, std::string& name, KeyTuningTable& table);

// Which file of a Scala import refused it.
enum class ScalaFile
{
    none, // neither alone: no file, or a scale and a mapping that do not fit together
    scale,
    mapping,
};

// The outcome of a Scala import: a key table, or the message that refuses it.
struct ScalaImportResult
{
    bool ok = false;
    bool usedScale = false;
    bool usedMapping = false;
    KeyTuningTable table {};
    std::string error; // one line: which kind of file was refused, or why the pair was
    ScalaFile refused = ScalaFile::none;
    int line = 0;       // the refused file's line (from 1), 0 when the reason is about the whole file
    std::string reason; // what is wrong there ("invalid ratio "5/4x"")
    std::string detail; // the line and the reason, as a message shows them ("line 4: invalid ratio "5/4x"")
};

// An empty text counts as a file not read. Keys are held to pitches 1..127.
ScalaImportResult tuning_import_scala(const std::string& sclText, const std::string& kbmText);

// A Scala file's bytes as the readers take them: UTF-16 text (known by its
// byte-order mark) becomes UTF-8, anything else is kept byte for byte, a NUL
// or a byte that is not UTF-8 included.
std::string tuning_file_text(const void* data, size_t size);

// The import messages, shown under this title.
extern const char* const tuning_import_failed_title;
