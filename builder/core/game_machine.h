#pragma once
// Which Spectrum a game runs on. A game's section may say "Machine" = "48K" or "128K"; without
// it a game is a 48K one. A Spectrum 128 snapshot runs only on a 128, whatever the section says.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "layout/rom_entry.h"

namespace tmb {

class FileSystem;
class SettingsFile;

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
// The same for a file on disk; a file that cannot be read is not one.
bool isSnapshot128File(FileSystem& fs, const std::string& path);

// Writes "Machine" = "128K" into the section of each snapshot among `paths` that is a Spectrum
// 128 one, so that the settings (and `tmb list`) say what the game is. Other files are left.
void recordSnapshotMachines(SettingsFile& settings, FileSystem& fs, const std::vector<std::string>& paths);

// The machine a game gets on the cartridge: a 128 snapshot's is the 128, any other game's its
// chosen one.
Machine gameMachine(bool snapshot128, Machine chosen);

// Why `wanted` cannot be the game's machine, or nullopt: a 128 snapshot cannot run on a 48K.
// A phrase that follows the file's name.
std::optional<std::string> machineChoiceProblem(bool snapshot128, Machine wanted);

}  // namespace tmb
