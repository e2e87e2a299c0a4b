#pragma once
// The games of the next standalone build. Not stored: each row mirrors its game's section.
#include <optional>
#include <string>
#include <vector>

namespace tmb {

class FileSystem;
class SettingsFile;

constexpr std::size_t kRomNameLength = 15;

// A snapshot's file name without folder and extension, lower-cased: the name of its section.
std::string gameKey(const std::string& path);

// Why a game key cannot name a game's section, or nullopt: the settings' fixed sections
// ("Settings", "Control Defaults"...) and the control presets ("Control_" + name) share the file
// with the games, and a game's lines must never land in one of them.
std::optional<std::string> gameKeyProblem(const std::string& key);

// A name as a row and its section keep it: at most 15 bytes, cut between characters, without
// line breaks or blanks at either end (which the settings file would not give back).
std::string romNameOf(const std::string& name);

struct RomListEntry {
  std::string romName;   // at most 15 characters
  std::string control;   // a preset name or "Custom"
  std::string fileName;  // with extension, lower case
  std::string folder;    // with its trailing separator
  // The name as the file system spells it. The row shows the lower-case name, but on a
  // case-sensitive file system only the real spelling opens the file.
  std::string diskName;
  bool selected = false;  // the list's selection travels with its row
  std::string gameKey() const;
  std::string path() const { return folder + (diskName.empty() ? fileName : diskName); }
};

// Ordering of the list: the names compared as a locale-aware, case-sensitive comparison does
// for plain text (letters first by their case-blind value, lower case before upper on a tie).
bool romNameLess(const std::string& a, const std::string& b);

// Which list commands are enabled for a number of selected rows: the buttons and preset entries
// follow the selection, the context menu and the File menu decide when they open.
struct CommandEnabling {
  bool deleteButton, configureButton, presetEntries;  // on every selection change
  bool contextConfigure, contextDelete;               // when the context menu opens
  bool menuDelete, menuConfigure;                     // when the File menu opens
};
CommandEnabling commandEnabling(std::size_t selectedRows);

class RomList {
 public:
  // Adds snapshots as the main window's Add does: "LastDir" becomes the files' folder, each row
  // takes its ROM name and control from the game's section (defaults: the game key and
  // `defaultPreset`), the list is re-sorted by ROM name, and the section is written back.
  void addGames(SettingsFile& settings, const std::vector<std::string>& paths, const std::string& defaultPreset);
  // Add as the window does it: the snapshots that can be games are added; for each file that
  // cannot be one (unreadable, a folder, not a snapshot) a line names it and the reason.
  std::vector<std::string> addCheckedGames(SettingsFile& settings, FileSystem& fs,
                                           const std::vector<std::string>& paths, const std::string& defaultPreset);
  const std::vector<RomListEntry>& rows() const { return rows_; }
  // One row to change in place, as the control dialog does (its name through renameRow's rule).
  RomListEntry& row(std::size_t index) { return rows_.at(index); }
  bool empty() const { return rows_.empty(); }

  // The selection, as the window's list shows it. Rows out of range are ignored.
  void select(std::size_t row, bool on);
  void selectOnly(std::size_t row);
  std::size_t selectedCount() const;
  // The first selected row in display order: the game the control dialog edits.
  std::optional<std::size_t> selectedRow() const;

  // Removes the selected rows; their sections stay in the settings.
  void deleteSelected();
  // Sets the selected rows' control to the preset, in the rows and their sections, and drops
  // the sections' own button keys.
  void applyPreset(SettingsFile& settings, const std::string& preset);
  // Renames a row in place (no re-sort): the name is cut, shown cut and written as "Filename".
  // Returns the name the row now has.
  std::string renameRow(SettingsFile& settings, std::size_t row, const std::string& name);

 private:
  std::vector<RomListEntry> rows_;
};

}  // namespace tmb
