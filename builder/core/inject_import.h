#pragma once
// Import of Quarn's INJECT.INI: despite its name a run of binary records, one per game, each
// giving the keys of the ten GBA buttons. Every record becomes a game section with the control
// "Custom" and its ten button keys.
//
// Record, N = path length:
//   0       1   (not used)
//   1       2   N, least significant byte first
//   3       N   path; text up to the first 0 byte
//   3+N     8   (not used)
//   11+N    8   name, up to the first 0 byte: the ROM name
//   19+N    32  (not used)
//   51+N    40  ten key assignments of 4 bytes: type, row, bit mask, (not used)
// A record is N + 91 bytes long.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tmb {

class FileSystem;
class Progress;
class SettingsFile;
class UserInterface;

constexpr std::size_t kImportRecordFixed = 91;  // record length without the path
constexpr const char* kImportFileName = "INJECT.INI";
constexpr const char* kImportCaption = "Quarn INI Import";

// A key named by the Spectrum's hardware: type 2 is the keyboard (half-row 0-7, key bit as a
// mask), type 1 with row 31 the Kempston port. Anything else is "<unassigned>".
std::string assignmentKeyName(std::uint8_t type, std::uint8_t row, std::uint8_t mask);

// The settings section of a record's path: file name without folder and extension, lower
// case, with "[" and "]" turned into "{" and "}" (section names cannot hold brackets) and the
// blanks at either end taken off (the settings file would lose them on loading). Quarn's
// paths are DOS paths: "\", "/" and ":" all end a folder, whatever the system we run on.
std::string importGameKey(const std::string& path);

struct ImportRecord {
  std::string path;
  std::string name;
  std::array<std::string, 10> keys;  // key names in settings order (the order entries are written)
};

struct ImportOptions {
  bool add = true;      // "Add new entries"
  bool update = false;  // "Update existing entries"
};

struct ImportCounts {
  int records = 0;   // records found by the counting pass (a cut-short last one included)
  int added = 0;
  int updated = 0;
  int cutShort = 0;  // the last record, cut short by the end of the file: skipped
  std::vector<std::string> repeated;  // games of records after the first for that game: skipped
  std::vector<std::string> reserved;  // games named as a preset or a fixed section: skipped
  std::string problem;  // why the file is no INJECT.INI ("record 3 at byte 412 ..."); then nothing changed
};

// An INJECT.INI can be no larger: 64 MiB holds far more games than any cartridge.
constexpr std::uint64_t kMostImportBytes = 64u << 20;

// The whole file checked before anything is imported: the records follow each other exactly
// to its end (the last may be cut short by it), each path is text naming a file, each name is
// text. nullopt for a good file, with the offsets of its whole records and whether a cut one
// follows; else the reason, "record 3 at byte 412 has a path that is not text".
std::optional<std::string> checkInjectFile(ByteView file, std::vector<std::size_t>* records = nullptr,
                                           bool* cutShort = nullptr);

// Writes one record's entry into section `gameKey`: "Filename", "Control" = "Custom", then the
// ten button keys, "Start" always "<unassigned>".
void writeImportEntry(SettingsFile& settings, const std::string& gameKey, const ImportRecord& record);

// The check, then a reading pass over the file's bytes: adds and updates sections as `options`
// allow, one progress step per record. A file that fails the check changes nothing (its reason
// is in `problem`). Names are stored as UTF-8 (ANSI text converted). Reads nothing outside `file`.
ImportCounts importRecords(ByteView file, SettingsFile& settings, ImportOptions options, Progress& progress);

// "Import complete!" and the counts the options ask for; "\r" is a line break.
std::string importMessage(const ImportCounts& counts, ImportOptions options);

// What the dialog's Import button does once the file is chosen: reads the file (a failure is
// shown with the file system's message and nothing is written), imports, saves the settings,
// shows the completion message and resets the progress. False when the file could not be read
// or the settings not saved. A form: enable "Import" with importEnabled(); on "Import" run the
// open-file dialog, then runImport() with the boxes' states and the dialog's progress bar
// (through `ui`), then close.
bool runImport(FileSystem& fs, const std::string& path, SettingsFile& settings, ImportOptions options,
               UserInterface& ui, ImportCounts* counts = nullptr);

// The Import button is enabled while at least one of the two boxes is checked.
inline bool importEnabled(ImportOptions options) { return options.add || options.update; }

}  // namespace tmb
