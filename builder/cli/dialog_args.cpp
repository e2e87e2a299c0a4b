/*
 * Walks the dialog commands' arguments one at a time and gives each command the shared helpers for
 * usage messages, option values, settings loading and full paths. A command calls next() and reads
 * current(). After an option that takes a value it calls value(), which consumes the following
 * argument whatever it looks like. takeSettings records `--settings` for loadSettingsFor, which
 * reports a load failure through the user interface and returns nothing.
 */
#include "cli/dialog_args.h"

#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/settings_access.h"
#include "core/disk_file_system.h"
#include "core/startup.h"
#include "core/user_interface.h"

namespace tmb::cli {

Arguments::Arguments(int argc, char** argv) : args_(argv, argv + argc) {}

bool Arguments::next() {
  if (index_ >= args_.size()) return false;
  current_ = args_[index_++];
  // Only the first "--" is dropped and switches off option parsing. A later "--" comes back as a
  // plain argument.
  if (!onlyPlain_ && current_ == "--") {
    onlyPlain_ = true;
    return next();
  }
  return true;
}

// A lone "-" is not an option, and nothing is an option once "--" has been seen.
bool Arguments::isOption() const { return !onlyPlain_ && current_.size() > 1 && current_[0] == '-'; }

// The next argument is taken even if it starts with '-', so `--name -x` sets the name to "-x".
std::optional<std::string> Arguments::value() {
  if (index_ >= args_.size()) return std::nullopt;
  return args_[index_++];
}

// Returns true whenever the current argument is `--settings`, even when its value is missing.
// Callers must check problem.
bool Arguments::takeSettings(std::optional<std::string>& problem) {
  if (!isOption() || current_ != "--settings") return false;
  settingsFile = value();
  problem = valueProblem(current_, settingsFile);
  return true;
}

int usageError(const std::string& problem, const char* usage) {
  std::fprintf(stderr, "tmb: %s\nusage: %s\n(tmb --help shows every command)\n", problem.c_str(), usage);
  return kExitUsage;
}

bool isHelpOption(const std::string& arg) { return arg == "--help" || arg == "-h"; }

int showUsage(const char* usage) {
  std::printf("usage: %s\n(tmb --help shows every command)\n", usage);
  return kExitOk;
}

std::optional<std::string> valueProblem(const std::string& option, const std::optional<std::string>& value) {
  if (!value) return option + " needs a value";
  if (value->empty()) return option + " needs a value, not an empty one";
  return std::nullopt;
}

std::optional<SettingsFile> loadSettingsFor(const Arguments& args, UserInterface& ui) {
  DiskFileSystem fs;
  Options options;
  options.settingsFile = args.settingsFile;
  try {
    return SettingsFile::load(fs, settingsFileFor(options));
  } catch (const FileError& e) {
    ui.message(e.what(), kErrorCaption, MessageIcon::Error);
    return std::nullopt;
  }
}

std::string fullPath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string();
}

}  // namespace tmb::cli
