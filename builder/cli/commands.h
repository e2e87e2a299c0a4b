#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tmb::cli {

// Exit statuses of the command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a failure, or the build stopped
constexpr int kExitUsage = 2;

struct Options {
  std::optional<std::string> outFolder;
  std::optional<std::string> settingsFile;
  bool yes = false;
  std::vector<std::string> snapshots;
};

int runCreate(const Options& options);
int runList(const Options& options);

// Each command's usage: its --help, its wrong-usage message and its part of `tmb --help`. An
// option a command takes is named here, where the help shows it (a test holds them together).
extern const char* const kCreateUsage;
extern const char* const kListUsage;
extern const char* const kImportUsage;
extern const char* const kPreviewUsage;
extern const char* const kTapeUsage;
extern const char* const kConfigUsage;
extern const char* const kSettingsUsage;

// The dialogs' commands read their own arguments (those after the command's name).
int runImportCommand(int argc, char** argv);
int runPreviewCommand(int argc, char** argv);
int runTapeCommand(int argc, char** argv);
int runConfigCommand(int argc, char** argv);
int runSettingsCommand(int argc, char** argv);

}  // namespace tmb::cli
