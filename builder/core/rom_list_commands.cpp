// The main window's list commands beyond Add: selection, delete, presets, rename.
#include <algorithm>

#include "core/create_image.h"
#include "core/game_machine.h"
#include "core/key_codes.h"
#include "core/rom_list.h"
#include "core/settings_file.h"

namespace tmb {

// Each flag is the count tested against "any" (more than zero) or "one" (exactly one), in the
// struct's field order. For example, two selected rows enable delete, the preset entries and the
// File menu's Configure, but not the Configure button or the context menu's Configure.
CommandEnabling commandEnabling(std::size_t selectedRows) {
  const bool any = selectedRows > 0, one = selectedRows == 1;
  return {any, one, any, one, any, any, any};
}

std::vector<std::string> RomList::addCheckedGames(SettingsFile& settings, FileSystem& fs,
                                                  const std::vector<std::string>& paths,
                                                  const std::string& defaultPreset) {
  // One batch: an Add of more than a cartridge holds stops reading where it passes that.
  std::vector<std::string> checked, games;
  // The paths that pass the snapshot check come back in `checked`. The lines for the files it
  // refuses start the list that is returned.
  std::vector<std::string> problems = checkSnapshots(fs, paths, nullptr, nullptr, &checked);
  for (const std::string& path : checked) {
    // The key is checked here as well, so that a file addGames would skip quietly still gets a
    // line that names it.
    if (const auto name = gameKeyProblem(gameKey(path)))
      problems.push_back("\"" + path + "\" cannot be added: " + *name);
    else
      games.push_back(path);
  }
  addGames(settings, games, defaultPreset);
  // Runs after addGames and only over the games it was given, so a refused file writes nothing
  // into the settings.
  recordSnapshotMachines(settings, fs, games);
  return problems;
}

void RomList::select(std::size_t row, bool on) {
  if (row < rows_.size()) rows_[row].selected = on;
}

void RomList::selectOnly(std::size_t row) {
  // An index past the end selects nothing, so every row ends up cleared.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].selected = i == row;
}

std::size_t RomList::selectedCount() const {
  return static_cast<std::size_t>(
      std::count_if(rows_.begin(), rows_.end(), [](const RomListEntry& r) { return r.selected; }));
}

// Rows are kept sorted by ROM name, so the lowest index is the first row shown.
std::optional<std::size_t> RomList::selectedRow() const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].selected) return i;
  return std::nullopt;
}

// remove_if keeps the remaining rows in their order, so the list stays sorted without a re-sort.
void RomList::deleteSelected() {
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const RomListEntry& r) { return r.selected; }),
              rows_.end());
}

void RomList::applyPreset(SettingsFile& settings, const std::string& preset) {
  for (RomListEntry& row : rows_) {
    if (!row.selected) continue;
    row.control = preset;
    const std::string key = row.gameKey();
    settings.writeString(key, "Control", preset);
    // deleteKey removes every matching line, so a hand-made duplicate of a button key goes too.
    for (const char* button : kButtonKeys) settings.deleteKey(key, button);
  }
}

std::string RomList::renameRow(SettingsFile& settings, std::size_t row, const std::string& name) {
  // An index out of range writes nothing and returns an empty name.
  if (row >= rows_.size()) return {};
  RomListEntry& entry = rows_[row];
  // Without a re-sort the row can be out of ROM-name order until the next addGames sorts the list.
  entry.romName = romNameOf(name);
  settings.writeString(entry.gameKey(), "Filename", entry.romName);
  return entry.romName;
}

}  // namespace tmb
