#pragma once
#include <string>

#include "cli/commands.h"
#include "core/file_system.h"
#include "core/settings_file.h"

namespace tmb::cli {

// The working directory, as the builder takes it once at start.
std::string workingDirectory();

// --settings FILE, or TMB.INI in the working directory.
std::string settingsFileFor(const Options& options);

// For commands that only show the settings: throws FileError naming the file when there is
// no settings file at `path`.
void requireSettingsFile(FileSystem& fs, const std::string& path);

}  // namespace tmb::cli
