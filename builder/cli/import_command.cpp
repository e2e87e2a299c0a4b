// tmb import: the "Import Quarn INI" dialog with its file chosen.
#include <cstdio>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "cli/terminal_ui.h"
#include "core/disk_file_system.h"
#include "core/inject_import.h"
#include "core/startup.h"

namespace tmb::cli {

// Shown by --help and wrong usage, and as its part of `tmb --help`.
const char* const kImportUsage = "tmb import INJECT.INI [--add] [--update] [--settings FILE]";

int runImportCommand(int argc, char** argv) {
  Arguments args(argc, argv);
  std::optional<std::string> file;
  bool add = false, update = false;
  while (args.next()) {
    std::optional<std::string> problem;
    if (args.isOption() && isHelpOption(args.current())) return showUsage(kImportUsage);
    if (args.takeSettings(problem)) {
      if (problem) return usageError(*problem, kImportUsage);
    } else if (args.isOption() && args.current() == "--add") {
      add = true;
    } else if (args.isOption() && args.current() == "--update") {
      update = true;
    } else if (args.isOption()) {
      return usageError("unknown option \"" + args.current() + "\"", kImportUsage);
    } else if (file) {
      return usageError("one INJECT.INI at a time", kImportUsage);
    } else if (args.current().empty()) {
      return usageError("the INJECT.INI's name is empty", kImportUsage);
    } else {
      file = args.current();
    }
  }
  if (!file) return usageError("no INJECT.INI given", kImportUsage);
  // Neither box named: the dialog's start, "Add new entries" alone.
  const ImportOptions options = (add || update) ? ImportOptions{add, update} : ImportOptions{};

  TerminalUi ui(false);
  auto settings = loadSettingsFor(args, ui);
  if (!settings) return kExitFailed;
  startUp(*settings);
  DiskFileSystem fs;
  ImportCounts counts;
  const bool done = runImport(fs, fullPath(*file), *settings, options, ui, &counts);
  return done ? kExitOk : kExitFailed;
}

}  // namespace tmb::cli
