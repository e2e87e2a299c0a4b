/*
 * Works out which Spectrum model, 48K or 128K, a game runs on, and explains a mismatch with what
 * the user chose. A game's choice is read from its own settings section, with names matched
 * loosely. A file's own machine comes from its extension and contents, or from prepareGame. Found
 * machines can be written back to the settings, and machineChoiceProblem gives the text for a
 * choice the file cannot run on.
 */
#include "core/game_machine.h"

#include <cstddef>
#include <variant>

#include "core/cartridge.h"
#include "core/file_system.h"
#include "core/path.h"
#include "core/prepared_game.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/snapshot128.h"
#include "core/szx_snapshot.h"
#include "core/tape_convert.h"
#include "layout/tape_image.h"

namespace tmb {

// Indexes the name table by the enum's value.
const char* machineName(Machine machine) { return kMachineNames[static_cast<std::size_t>(machine)]; }

std::optional<Machine> machineFromName(const std::string& name) {
  // "48k" matches regardless of case, and "48" must match exactly; anything else, including an
  // empty string, gives no machine.
  if (equalsIgnoreCase(name, "48K") || name == "48") return Machine::k48K;
  if (equalsIgnoreCase(name, "128K") || name == "128") return Machine::k128K;
  return std::nullopt;
}

Machine chosenMachine(const SettingsFile& settings, const std::string& gameKey) {
  // A missing or unrecognised setting falls back to 48K.
  return machineFromName(settings.readString(gameKey, kMachineKey, "")).value_or(Machine::k48K);
}

bool isSnapshot128File(ByteView bytes, const std::string& path) {
  const std::string extension = lowerAscii(extensionOf(fileNameOf(path)));
  // An SZX file is first converted to Z80; if that conversion fails, the file counts as not being
  // a 128 snapshot, and the problem text is dropped.
  if (extension == ".szx") {
    std::string problem;
    const auto z80 = szxToZ80(bytes, &problem);
    return z80 && isSnapshot128(*z80, false);
  }
  // Any other extension, a tape for example, is never treated as a 128 snapshot here.
  if (extension != ".sna" && extension != ".z80") return false;
  return isSnapshot128(bytes, extension == ".sna");
}

std::optional<FileMachine> fileMachine(FileSystem& fs, const std::string& path) {
  return prepareGame(fs, path).machine;
}

void recordSnapshotMachines(SettingsFile& settings, const std::vector<PreparedGame>& games) {
  for (const PreparedGame& game : games)
    if (game.machine) settings.writeString(game.name, kMachineKey, machineName(game.machine->machine));
}

void recordSnapshotMachines(SettingsFile& settings, FileSystem& fs, const std::vector<std::string>& paths) {
  std::vector<PreparedGame> games;
  // Each path is prepared, which reads and converts every file.
  for (const std::string& path : paths) games.push_back(prepareGame(fs, path));
  recordSnapshotMachines(settings, games);
}

// A 128 snapshot overrides whatever the user chose.
Machine gameMachine(bool snapshot128, Machine chosen) { return snapshot128 ? Machine::k128K : chosen; }

std::optional<std::string> machineChoiceProblem(const std::optional<FileMachine>& own, Machine wanted) {
  // If the machine is unknown or already matches the choice, there is no problem to report.
  if (!own || own->machine == wanted) return std::nullopt;
  // A mismatch for a file that is not a tape always gets the Spectrum 128 snapshot text.
  if (!own->tape) return std::string("is a Spectrum 128 snapshot: it runs only on a Spectrum 128, not on a 48K");
  if (own->machine == Machine::k128K)
    return std::string("is a tape whose hardware block names the Spectrum 128: it runs only on a Spectrum 128, not on a 48K");
  return std::string("is a tape whose hardware block names the Spectrum 48K: it runs only on a 48K, not on a Spectrum 128");
}

}  // namespace tmb
