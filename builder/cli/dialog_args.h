#pragma once
// What the dialog commands (import, preview, config, settings) share: walking their
// arguments, the settings file they work on, and reporting a wrong use.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_file.h"

namespace tmb {
class UserInterface;
}

namespace tmb::cli {

// The arguments after the command's name, taken one by one. Options that take a value say so
// through value(); "--" makes every later argument a plain one.
class Arguments {
 public:
  Arguments(int argc, char** argv);  // argv[0] is the first argument after the command
  bool next();                      // moves to the next argument; false at the end
  const std::string& current() const { return current_; }
  bool isOption() const;            // "-x" or "--x" before any "--"
  std::optional<std::string> value();  // the option's value, the next argument
  std::optional<std::string> settingsFile;  // filled by takeSettings()
  // Takes "--settings FILE"; true when the current argument was that option. `problem` says
  // why its value cannot be taken, if it cannot.
  bool takeSettings(std::optional<std::string>& problem);

 private:
  std::vector<std::string> args_;
  std::size_t index_ = 0;
  std::string current_;
  bool onlyPlain_ = false;
};

// "tmb: <problem>" and the command's usage line on stderr; the usage exit status.
int usageError(const std::string& problem, const char* usage);

// "--help" or "-h": the command's usage on stdout, and success, as GNU-style tools answer.
bool isHelpOption(const std::string& arg);
int showUsage(const char* usage);

// Why an option's value cannot be taken: missing, or empty (an empty path would name the
// working directory or the root). nullopt for a value to take.
std::optional<std::string> valueProblem(const std::string& option, const std::optional<std::string>& value);

// Loads the settings file named by --settings or TMB.INI in the working directory; a file that
// cannot be read is reported and gives nothing.
std::optional<SettingsFile> loadSettingsFor(const Arguments& args, UserInterface& ui);

// A full path for what the user typed, as the GUI's dialogs hand them out.
std::string fullPath(const std::string& path);

}  // namespace tmb::cli
