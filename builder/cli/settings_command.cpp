// tmb settings: the settings dialog, its changes given as options and OK pressed at the end.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "cli/settings_access.h"
#include "cli/terminal_ui.h"
#include "core/disk_file_system.h"
#include "core/path.h"
#include "core/settings_dialog.h"
#include "core/startup.h"

namespace tmb::cli {

// Shown by --help and wrong usage, and as its part of `tmb --help`.
const char* const kSettingsUsage =
    "tmb settings [--binary DIR] [--pogoshell DIR] [--theme NAME | --no-associations]\n"
    "             [--compile | --no-compile] [--tape-start loaded|tape] [--settings FILE]";

namespace {

void show(const SettingsDialog& dialog, const SettingsFile& settings) {
  const auto theme = dialog.theme();
  // A folder that is away (an SD card taken out) keeps its options; they are off until it is back.
  const std::string stored = settings.readString("Settings", "Pogoshell", "");
  const std::string pogoshell = !dialog.pogoshellFolder().empty() ? dialog.pogoshellFolder()
                                : stored.empty() ? "(none: the plug-in options are off)"
                                                 : "(not found: " + stored + "; the plug-in options are off)";
  std::printf("Create Tamberlin in this folder:  %s\n", dialog.binaryFolder().c_str());
  std::printf("Location of Pogoshell:            %s\n", pogoshell.c_str());
  std::printf("Pogoshell file associations:      %s\n",
              dialog.associations() ? (std::string("yes, theme ") + (theme ? kThemes[static_cast<std::size_t>(*theme)] : "(none)")).c_str()
                                    : "no");
  std::printf("Compile Pogoshell:                %s\n", dialog.compile() ? "yes" : "no");
  std::printf("Start tapes:                      %s\n", tapeStartName(dialog.tapeStart()));
}

// The save failed (the reason is out already): say what was lost.
int notSaved(const SettingsFile& settings) {
  std::fprintf(stderr, "tmb: nothing changed: the settings file \"%s\" was not saved\n", settings.path().c_str());
  return kExitFailed;
}

}  // namespace

int runSettingsCommand(int argc, char** argv) {
  Arguments args(argc, argv);
  std::optional<std::string> binary, pogoshell, theme;
  std::optional<bool> associations, compile;
  std::optional<TapeStart> tapeStart;
  while (args.next()) {
    std::optional<std::string> problem;
    const std::string arg = args.current();
    if (args.isOption() && isHelpOption(args.current())) return showUsage(kSettingsUsage);
    if (args.takeSettings(problem)) {
      if (problem) return usageError(*problem, kSettingsUsage);
    } else if (args.isOption() && (arg == "--binary" || arg == "--pogoshell" || arg == "--theme")) {
      const auto v = args.value();
      if (const auto problem = valueProblem(arg, v)) return usageError(*problem, kSettingsUsage);
      (arg == "--binary" ? binary : arg == "--pogoshell" ? pogoshell : theme) = *v;
    } else if (args.isOption() && arg == "--no-associations") {
      associations = false;
    } else if (args.isOption() && (arg == "--compile" || arg == "--no-compile")) {
      compile = arg == "--compile";
    } else if (args.isOption() && arg == "--tape-start") {
      const auto v = args.value();
      if (const auto problem = valueProblem(arg, v)) return usageError(*problem, kSettingsUsage);
      tapeStart = tapeStartFromName(*v);
      if (!tapeStart) return usageError("--tape-start takes loaded or tape, not \"" + *v + "\"", kSettingsUsage);
    } else {
      return usageError((args.isOption() ? "unknown option \"" : "unexpected argument \"") + arg + "\"", kSettingsUsage);
    }
  }
  if (theme && associations) return usageError("--theme and --no-associations exclude each other", kSettingsUsage);
  std::optional<int> themeIndex;
  if (theme) {
    for (std::size_t i = 0; i < kThemes.size(); ++i)
      if (equalsIgnoreCase(*theme, kThemes[i])) themeIndex = static_cast<int>(i);
    if (!themeIndex) return usageError("no theme \"" + *theme + "\"; themes: Amiga, Original, PogoXP, XPSmall", kSettingsUsage);
  }

  TerminalUi ui(false);
  const bool changes = binary || pogoshell || theme || associations || compile || tapeStart;
  DiskFileSystem fs;
  if (!changes) {
    // Showing a file that is not there would show defaults as if they were the settings.
    Options options;
    options.settingsFile = args.settingsFile;
    try {
      requireSettingsFile(fs, settingsFileFor(options));
    } catch (const FileError& e) {
      std::fprintf(stderr, "tmb: %s\n", e.what());
      return kExitFailed;
    }
  }
  auto loaded = loadSettingsFor(args, ui);
  if (!loaded) return kExitFailed;
  SettingsFile& settings = *loaded;
  startUp(settings);
  // The dialog starts from the working directory's drive; where paths have no drive, from the
  // working directory itself.
  const std::string cwd = workingDirectory();
  const std::string drive = driveOf(cwd);
  SettingsDialog dialog(settings, fs, ui, drive.empty() ? cwd : drive);

  const std::string binaryFolder = binary ? fullPath(*binary) : std::string();
  if (binary) dialog.chooseBinaryFolder(binaryFolder);
  if (pogoshell && !dialog.choosePogoshellFolder(fullPath(*pogoshell))) return kExitFailed;
  if ((themeIndex || (compile && *compile)) && !dialog.pluginControlsEnabled()) {
    std::fprintf(stderr, "tmb: %s needs a Pogoshell folder (--pogoshell DIR)\n", themeIndex ? "--theme" : "--compile");
    return kExitFailed;
  }
  if (themeIndex) {
    dialog.clickAssociations(true);
    if (!dialog.chooseTheme(*themeIndex)) return notSaved(settings);
  }
  if (associations) dialog.clickAssociations(false);
  if (compile) dialog.setCompile(*compile);
  if (tapeStart) dialog.setTapeStart(*tapeStart);
  if (changes && !dialog.ok()) return notSaved(settings);
  // The folder picker offers to create a folder that does not exist; made only once the
  // settings that name it are saved, so a failed save leaves nothing behind.
  if (binary && !fs.folderExists(binaryFolder)) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::u8path(binaryFolder), error);
    if (error) {
      std::fprintf(stderr, "tmb: the settings are saved, but the folder \"%s\" could not be created: %s\n",
                   binaryFolder.c_str(), error.message().c_str());
      return kExitFailed;
    }
    std::printf("Created the folder %s\n", binaryFolder.c_str());
  }
  show(dialog, settings);
  return kExitOk;
}

}  // namespace tmb::cli
