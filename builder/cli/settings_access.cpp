/*
 * Finds the settings file that list and settings work on, from --settings or the working
 * directory, and refuses to show one that is not there.
 */
#include "cli/settings_access.h"

#include <filesystem>

#include "core/startup.h"

namespace tmb::cli {

std::string workingDirectory() { return std::filesystem::current_path().u8string(); }

std::string settingsFileFor(const Options& options) {
  return options.settingsFile ? *options.settingsFile : settingsPath(workingDirectory());
}

void requireSettingsFile(FileSystem& fs, const std::string& path) {
  if (fs.fileExists(path)) return;
  // A folder at the path is reported as a folder, not as missing.
  throw FileError("The settings file \"" + path + "\" " +
                  (fs.folderExists(path) ? "is a folder" : "does not exist") + "; nothing to show");
}

}  // namespace tmb::cli
