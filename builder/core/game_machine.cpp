#include "core/game_machine.h"

#include <cstddef>
#include <variant>

#include "core/cartridge.h"
#include "core/file_system.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/snapshot128.h"
#include "core/szx_snapshot.h"
#include "core/tape_convert.h"
#include "layout/tape_image.h"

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

namespace {
std::optional<Bytes> readIfThere(FileSystem& fs, const std::string& path) {
  try {
    // A file larger than a cartridge is no game, and is not read.
    if (!fs.fileExists(path) || fs.fileSize(path) > kCartridgeSize) return std::nullopt;
    return fs.readFile(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

bool isTapeFile(const std::string& path) {
  const std::string extension = lowerAscii(extensionOf(fileNameOf(path)));
  return extension == ".tap" || extension == ".tzx";
}
}  // namespace

bool isSnapshot128File(FileSystem& fs, const std::string& path) {
  const auto bytes = readIfThere(fs, path);
  return bytes && isSnapshot128File(*bytes, path);
}

std::optional<FileMachine> fileMachine(ByteView bytes, const std::string& path) {
  if (!isTapeFile(path)) {
    if (isSnapshot128File(bytes, path)) return FileMachine{Machine::k128K, false};
    return std::nullopt;
  }
  const auto image = convertTape(bytes, fileNameOf(path));
  if (!std::holds_alternative<Bytes>(image)) return std::nullopt;
  switch (std::get<Bytes>(image)[offsetof(TapeImageHeader, machine)]) {
    case kTapeMachine128K: return FileMachine{Machine::k128K, true};
    case kTapeMachine48K: return FileMachine{Machine::k48K, true};
    default: return std::nullopt;
  }
}

std::optional<FileMachine> fileMachine(FileSystem& fs, const std::string& path) {
  const auto bytes = readIfThere(fs, path);
  return bytes ? fileMachine(*bytes, path) : std::nullopt;
}

void recordSnapshotMachines(SettingsFile& settings, FileSystem& fs, const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (const auto own = fileMachine(fs, path)) settings.writeString(gameKey(path), kMachineKey, machineName(own->machine));
}

Machine gameMachine(bool snapshot128, Machine chosen) { return snapshot128 ? Machine::k128K : chosen; }

std::optional<std::string> machineChoiceProblem(const std::optional<FileMachine>& own, Machine wanted) {
  if (!own || own->machine == wanted) return std::nullopt;
  if (!own->tape) return std::string("is a Spectrum 128 snapshot: it runs only on a Spectrum 128, not on a 48K");
  if (own->machine == Machine::k128K)
    return std::string("is a tape whose hardware block names the Spectrum 128: it runs only on a Spectrum 128, not on a 48K");
  return std::string("is a tape whose hardware block names the Spectrum 48K: it runs only on a 48K, not on a Spectrum 128");
}

}  // namespace tmb
