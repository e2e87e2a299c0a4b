// tmb: the Tamberlin builder on the command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "core/version.h"

namespace {

const char* const kUsage =
    "usage: tmb create [--out DIR] [--yes] [--settings FILE] [SNAPSHOT|TAPE...]\n"
    "       tmb list [--settings FILE]\n"
    "       tmb import INJECT.INI [--add] [--update] [--settings FILE]\n"
    "       tmb preview GAME.sna|GAME.z80|GAME.szx|GAME.tap|GAME.tzx OUT.png\n"
    "       tmb tape GAME.tap|GAME.tzx\n"
    "       tmb config GAME [--name NAME] [--preset NAME | --key BUTTON=KEY ...] [--settings FILE]\n"
    "       tmb settings [--binary DIR] [--pogoshell DIR] [--theme NAME | --no-associations]\n"
    "                    [--compile | --no-compile] [--settings FILE]\n"
    "       tmb --help | --version\n"
    "\n"
    "create   adds the .SNA/.Z80 snapshots and .TAP/.TZX tapes as the builder's Add does and\n"
    "         writes tmb.gba: the emulator image, a directory of the games, the snapshots and\n"
    "         the tapes (checked and converted for the cartridge). Without games it writes\n"
    "         the Pogoshell plug-in into the Pogoshell folder set in the settings, with a\n"
    "         control table of every game the settings know.\n"
    "         The theme files are written when \"Associations\" is \"Maintain\", and GO.BAT\n"
    "         is started when \"Compile\" is \"Yes\" (section \"Settings\"; Windows only).\n"
    "list     shows the games the settings know and the control presets.\n"
    "import   reads Quarn's INJECT.INI into the settings: games it does not know are added\n"
    "         (--add, the default), games it knows are updated (--update); both may be given.\n"
    "preview  draws the screen stored in a snapshot, or a tape's loading screen, as a\n"
    "         256 x 192 PNG.\n"
    "tape     lists a tape's blocks: number, type, name or length, non-standard timings.\n"
    "config   shows and changes one game's controls (GAME: its name or its snapshot):\n"
    "         --name sets its ROM name, --preset a preset (or Custom), --key one button\n"
    "         (A B Select Start Right Left Up Down R L) of a custom mapping, as Q, SPACE,\n"
    "         \"JOY FIRE\" or unassigned.\n"
    "settings shows and changes the folders and the Pogoshell options: --binary is where\n"
    "         tmb.gba goes, --pogoshell the Pogoshell folder (it must hold plugins, root\n"
    "         and theme); --theme (Amiga, Original, PogoXP, XPSmall) and --compile need it.\n"
    "\n"
    "  --out DIR        write tmb.gba into DIR for this run (instead of the configured folder;\n"
    "                   for the plug-in the theme then goes to DIR/../.shell)\n"
    "  --yes            replace an existing tmb.gba without asking\n"
    "  --settings FILE  settings file to use (default: TMB.INI in the working directory)\n"
    "\n"
    "Exit status: 0 done, 1 failed or stopped, 2 wrong usage.\n";

const char* const kCreateUsage = "tmb create [--out DIR] [--yes] [--settings FILE] [SNAPSHOT...]";
const char* const kListUsage = "tmb list [--settings FILE]";

int mainUsageError(const std::string& problem) {
  std::fprintf(stderr, "tmb: %s\n%s", problem.c_str(), kUsage);
  return tmb::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tmb::cli;
  if (argc < 2) return mainUsageError("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (command == "--version") {
    std::printf("%s %s\n", tmb::version::kProductName, tmb::version::kFileVersion);
    return kExitOk;
  }
  const struct {
    const char* name;
    int (*run)(int, char**);
  } dialogCommands[] = {{"import", runImportCommand}, {"preview", runPreviewCommand}, {"tape", runTapeCommand},
                        {"config", runConfigCommand}, {"settings", runSettingsCommand}};
  for (const auto& c : dialogCommands)
    if (command == c.name) return c.run(argc - 2, argv + 2);
  if (command != "create" && command != "list") return mainUsageError("unknown command \"" + command + "\"");

  Options options;
  bool onlyFiles = false;  // after "--" everything is a snapshot, even "-x.sna"
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg.empty()) {
      return mainUsageError("a snapshot's name is empty");
    } else if (onlyFiles || arg[0] != '-') {
      options.snapshots.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      return showUsage(command == "list" ? kListUsage : kCreateUsage);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--yes" || arg == "-y") {
      options.yes = true;
    } else if (arg == "--out" || arg == "--settings") {
      const char* v = value();
      if (!v) return mainUsageError(arg + " needs a value");
      // An empty folder would be the root once made absolute, an empty file the working directory.
      if (!*v) return mainUsageError(arg + " needs a value, not an empty one");
      (arg == "--out" ? options.outFolder : options.settingsFile) = std::string(v);
    } else {
      return mainUsageError("unknown option \"" + arg + "\"");
    }
  }
  if (command == "list") {
    if (!options.snapshots.empty() || options.outFolder || options.yes)
      return mainUsageError("list takes only --settings");
    return runList(options);
  }
  return runCreate(options);
}
