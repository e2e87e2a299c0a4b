/*
 * Finds each game's .POK file, reads and checks it, and lays out the cheats as the table behind
 * the games. pokFileFor picks the file, either the one named in the settings or one found beside
 * the snapshot. choosePokFile records the user's choice. loadCheats reads every row's file through
 * the same lookup, and hasCheats and cheatTable turn its result into the cartridge's table.
 */
#include "core/cheat_files.h"

#include "core/file_system.h"
#include "core/messages.h"
#include "core/path.h"
#include "core/settings_file.h"
#include "core/user_interface.h"
#include "layout/cheats.h"

namespace tmb {

namespace {

// A .POK file is text of a few kilobytes; the limit keeps a huge or endless file out of memory.
constexpr std::uint64_t kMostPokBytes = 1u << 20;

Bytes readPokBytes(FileSystem& fs, const std::string& path) {
  return readRegularFile(fs, path, kMostPokBytes, "a .POK file");
}

}  // namespace

std::optional<std::string> pokFileFor(FileSystem& fs, const RomListEntry& row, const SettingsFile& settings) {
  const std::string named = settings.readString(row.gameKey(), kPokesKey, "");
  // A named file is taken here without checking that it exists.
  if (!named.empty()) return named;
  // The file system may tell case apart: the snapshot's own spelling first, then all lower and
  // all upper case.
  const std::string stem = withoutExtension(row.diskName.empty() ? row.fileName : row.diskName);
  std::string upper = stem;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Up to six names are tried in this order, and the first that exists is taken: for "Cave",
  // Cave.pok, Cave.POK, cave.pok, cave.POK, CAVE.pok, CAVE.POK.
  for (const std::string& name : {stem, lowerAscii(stem), upper})
    for (const char* extension : {".pok", ".POK"})
      if (fs.fileExists(row.folder + name + extension)) return row.folder + name + extension;
  return std::nullopt;
}

std::size_t choosePokFile(FileSystem& fs, SettingsFile& settings, const std::string& gameKey, const std::string& path) {
  if (path.empty()) {
    settings.deleteKey(gameKey, kPokesKey);
    return 0;
  }
  std::string problem;
  // The file is read and parsed before the setting is written, so a refused file leaves the old
  // choice in place.
  const auto cheats = readPokFile(readPokBytes(fs, path), &problem);
  if (!cheats) throw FileError("\"" + path + "\" " + problem);
  settings.writeString(gameKey, kPokesKey, path);
  return cheats->size();
}

std::optional<std::vector<std::vector<Cheat>>> loadCheats(FileSystem& fs, const std::vector<RomListEntry>& rows,
                                                          const SettingsFile& settings, UserInterface& ui) {
  std::vector<std::vector<Cheat>> games;
  for (const RomListEntry& row : rows) {
    // One entry per row is pushed first, so games[i] stays row i's even for a game without a file.
    games.emplace_back();
    const auto path = pokFileFor(fs, row, settings);
    if (!path) continue;
    std::string problem;
    try {
      if (const auto cheats = readPokFile(readPokBytes(fs, *path), &problem)) {
        games.back() = *cheats;
        // All the cheats are kept here; the message only warns about the menu's limit.
        if (cheats->size() > TMB_CHEATS_PER_GAME)
          ui.message("\"" + *path + "\" holds " + std::to_string(cheats->size()) + " cheats; the menu lists " +
                         std::to_string(TMB_CHEATS_PER_GAME) + ", so the first " +
                         std::to_string(TMB_CHEATS_PER_GAME) + " go onto the cartridge with \"" + row.romName + "\".",
                     messages::kWarningCaption, MessageIcon::Exclamation);
        continue;
      }
      problem = "\"" + *path + "\" " + problem;
    } catch (const FileError& e) {
      problem = e.what();
    }
    // A refused file and a FileError from reading both end up here.
    if (!ui.askYesNo("The cheats of \"" + row.romName + "\" cannot be added:\r" + problem +
                         "\r\rAdd the game without cheats?",
                     messages::kWarningCaption))
      return std::nullopt;
  }
  return games;
}

bool hasCheats(const std::vector<std::vector<Cheat>>& games) {
  for (const auto& game : games)
    if (!game.empty()) return true;
  return false;
}

Bytes cheatTable(const std::vector<std::vector<Cheat>>& games, std::size_t tableOffset) {
  // The header comes first, then one 4-byte offset per game; a game without cheats keeps zero.
  Bytes table(sizeof(TmbCheatTable) + 4 * games.size(), 0);
  table[0] = 'C', table[1] = 'H', table[2] = 'T', table[3] = 'S';
  putLe16(table, 4, games.size());
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (games[i].empty()) continue;
    // Each offset is where the game's record begins, counted from the same origin as tableOffset.
    // With two games, the first record sits at tableOffset + sizeof(TmbCheatTable) + 8.
    putLe32(table, sizeof(TmbCheatTable) + 4 * i, tableOffset + table.size());
    const Bytes record = gameCheatsRecord(games[i]);
    table.insert(table.end(), record.begin(), record.end());
  }
  return table;
}

}  // namespace tmb
