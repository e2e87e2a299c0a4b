#pragma once
// The cheats that go onto a cartridge with its games: each game's .POK file, and the table of
// them behind the snapshots (layout/cheats.h).
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/pok_file.h"
#include "core/rom_list.h"

namespace tmb {

class FileSystem;
class SettingsFile;
class UserInterface;

// The key of a game's section that names its .POK file.
constexpr const char* kPokesKey = "Pokes";

// The .POK of a game: the file its section names, else a .pok beside the snapshot with the
// same name (inside the same archive for a game from one); nullopt when there is none.
std::optional<std::string> pokFileFor(FileSystem& fs, const RomListEntry& row, const SettingsFile& settings);

// Checks the .POK at `path` and names it in the game's section as the game's cheats; an empty
// path takes the name away (the game then takes a .pok beside it, if any). Returns the number
// of cheats, or throws FileError naming the file, the line and the reason.
std::size_t choosePokFile(FileSystem& fs, SettingsFile& settings, const std::string& gameKey, const std::string& path);

// Every game's cheats, in row order. A .POK that cannot be read or is refused is named with
// the line and the reason, and the user is asked whether the game goes on without its cheats;
// nullopt when the answer is No.
std::optional<std::vector<std::vector<Cheat>>> loadCheats(FileSystem& fs, const std::vector<RomListEntry>& rows,
                                                          const SettingsFile& settings, UserInterface& ui);

// True when some game has cheats: only then does the cartridge carry a table.
bool hasCheats(const std::vector<std::vector<Cheat>>& games);

// The CheatTable for these games, when it starts `tableOffset` bytes behind the image end.
Bytes cheatTable(const std::vector<std::vector<Cheat>>& games, std::size_t tableOffset);

}  // namespace tmb
