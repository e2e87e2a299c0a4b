#pragma once
// Which Spectrum a game runs on. A game's section may say "Machine" = "48K" or "128K"; without
// it a game is a 48K one. A file that names its machine runs there, whatever the section says: a
// Spectrum 128 snapshot on the 128, a tape on the machine its TZX hardware block names.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "layout/rom_entry.h"

namespace tmb {

class FileSystem;
class SettingsFile;
struct PreparedGame;

constexpr const char* kMachineKey = "Machine";

// The values are RomEntry's machine byte.
enum class Machine : std::uint8_t { k48K = kMachine48K, k128K = kMachine128K };
// The names the settings, the dialog's drop-down and `tmb config` use, in the enum's order.
constexpr std::array<const char*, 2> kMachineNames = {"48K", "128K"};

const char* machineName(Machine machine);
// "48K" or "128K" in any letter case (also "48", "128"); nullopt for anything else.
std::optional<Machine> machineFromName(const std::string& name);

// The game's own choice: its section's "Machine"; missing or unknown, 48K.
Machine chosenMachine(const SettingsFile& settings, const std::string& gameKey);

// Whether the bytes of the file at `path` are a Spectrum 128 snapshot (by the name's extension).
bool isSnapshot128File(ByteView bytes, const std::string& path);

// The machine a game's file names itself: a Spectrum 128 snapshot the 128, a tape the one its
// hardware block names (`tape` set); nullopt for any other file, or one that cannot be read. The
// file is read and prepared as prepareGame does (core/prepared_game.h).
struct FileMachine {
  Machine machine;
  bool tape;
};
std::optional<FileMachine> fileMachine(FileSystem& fs, const std::string& path);

// Writes the machine each file among `paths` names (a Spectrum 128 snapshot, a tape with a
// hardware block) into its game's "Machine", so that the settings (and `tmb list`) say what the
// game is. Other files are left.
void recordSnapshotMachines(SettingsFile& settings, FileSystem& fs, const std::vector<std::string>& paths);
// The same for games prepared already (core/prepared_game.h).
void recordSnapshotMachines(SettingsFile& settings, const std::vector<PreparedGame>& games);

// The machine a game gets on the cartridge: a 128 snapshot's is the 128, any other game's its
// chosen one.
Machine gameMachine(bool snapshot128, Machine chosen);

// Why `wanted` cannot be the game's machine, or nullopt: a file that names its machine runs only
// there. A phrase that follows the file's name.
std::optional<std::string> machineChoiceProblem(const std::optional<FileMachine>& own, Machine wanted);

}  // namespace tmb
