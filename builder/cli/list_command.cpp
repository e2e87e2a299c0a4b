// tmb list: what the settings know.
#include <cstdio>

#include "cli/commands.h"
#include "cli/settings_access.h"
#include "core/disk_file_system.h"
#include "core/path.h"
#include "core/startup.h"

namespace tmb::cli {

// Loads the settings file named by --settings, or TMB.INI in the working directory, and prints two
// tables: the game sections, then the control presets. An unreadable file prints the FileError on
// stderr and gives kExitFailed.
int runList(const Options& options) {
  DiskFileSystem fs;
  const std::string path = settingsFileFor(options);
  SettingsFile settings;
  try {
    // A typo would show an empty list as if the settings knew no games.
    requireSettingsFile(fs, path);
    settings = SettingsFile::load(fs, path);
  } catch (const FileError& e) {
    std::fprintf(stderr, "tmb: %s\n", e.what());
    return kExitFailed;
  }

  std::printf("Games in %s:\n", path.c_str());
  std::printf("  %-15s  %-12s  %s\n", "ROM name", "Control", "GameKey");
  int games = 0;
  for (const std::string& section : settings.sectionNames()) {
    // Section names are lowered before reading, so the GameKey column shows the lowered name and
    // not the name as the file writes it.
    const std::string key = lowerAscii(section);
    const std::string control = settings.readString(key, "Control", "");
    if (control.empty()) continue;  // not a game
    // A game without a Filename entry shows its key as its ROM name.
    std::printf("  %-15s  %-12s  %s\n", settings.readString(key, "Filename", key).c_str(), control.c_str(),
                key.c_str());
    ++games;
  }
  if (games == 0) std::printf("  (none)\n");

  // "Kempston" is shown when "Control Defaults" has no Default0n entry.
  const std::string defaultPreset = settings.readString("Control Defaults", "Default0n", "Kempston");
  std::printf("Presets (new games get %s):\n", defaultPreset.c_str());
  const auto presets = offeredPresets(settings);
  for (const std::string& preset : presets)
    std::printf("  %s%s\n", preset.c_str(), settings.sectionExists("Control_" + preset) ? "" : "  (no section: builds as no keys)");
  if (presets.empty()) std::printf("  (none)\n");
  return kExitOk;
}

}  // namespace tmb::cli
