#include "core/game_machine.h"

#include "core/file_system.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/snapshot128.h"
#include "core/szx_snapshot.h"

namespace tmb {

const char* machineName(Machine machine) { return kMachineNames[static_cast<std::size_t>(machine)]; }

std::optional<Machine> machineFromName(const std::string& name) {
  if (equalsIgnoreCase(name, "48K") || name == "48") return Machine::k48K;
  if (equalsIgnoreCase(name, "128K") || name == "128") return Machine::k128K;
  return std::nullopt;
}

Machine chosenMachine(const SettingsFile& settings, const std::string& gameKey) {
  return machineFromName(settings.readString(gameKey, kMachineKey, "")).value_or(Machine::k48K);
}

bool isSnapshot128File(ByteView bytes, const std::string& path) {
  const std::string extension = lowerAscii(extensionOf(fileNameOf(path)));
  if (extension == ".szx") {
    std::string problem;
    const auto z80 = szxToZ80(bytes, &problem);
    return z80 && isSnapshot128(*z80, false);
  }
  if (extension != ".sna" && extension != ".z80") return false;
  return isSnapshot128(bytes, extension == ".sna");
}

bool isSnapshot128File(FileSystem& fs, const std::string& path) {
  try {
    if (!fs.fileExists(path)) return false;
    const Bytes bytes = fs.readFile(path);
    return isSnapshot128File(bytes, path);
  } catch (const FileError&) {
    return false;
  }
}

void recordSnapshotMachines(SettingsFile& settings, FileSystem& fs, const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (isSnapshot128File(fs, path)) settings.writeString(gameKey(path), kMachineKey, machineName(Machine::k128K));
}

Machine gameMachine(bool snapshot128, Machine chosen) { return snapshot128 ? Machine::k128K : chosen; }

std::optional<std::string> machineChoiceProblem(bool snapshot128, Machine wanted) {
  if (snapshot128 && wanted == Machine::k48K)
    return std::string("is a Spectrum 128 snapshot: it runs only on a Spectrum 128, not on a 48K");
  return std::nullopt;
}

}  // namespace tmb
