// tmb: the Tamberlin builder on the command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "core/version.h"

namespace tmb::cli {
// Defined here because main parses create and list itself; fullUsage lists them, and showUsage
// prints the right one for --help.
const char* const kCreateUsage = "tmb create [--out DIR] [--yes] [--settings FILE] [GAME.sna|.z80|.szx|.tap|.tzx|.zip ...]";
const char* const kListUsage = "tmb list [--settings FILE]";
}  // namespace tmb::cli

namespace {

// What each command does; the usage lines above it come from the commands themselves.
const char* const kDescriptions =
    "\n"
    "create   adds the games as the builder's Add does and writes tmb.gba: the emulator\n"
    "         image, a directory of the games, the snapshots and the tapes (checked and\n"
    "         converted for the cartridge) and their cheats. A game is made from\n"
    "           .sna  a 48K snapshot (49,179 bytes) or a Spectrum 128 one (131,103 or 147,487)\n"
    "           .z80  a 48K snapshot of version 1, 2 or 3, or a 128 (or +2) one of version 2 or 3\n"
    "           .szx  a 48K or Spectrum 128 (or +2) zx-state snapshot\n"
    "           .tap  a tape in the ROM's format\n"
    "           .tzx  a tape of TZX version 1 (every block type of TZX 1.20)\n"
    "           .zip  an archive: each .sna, .z80, .szx, .tap or .tzx inside is a game\n"
    "         and a .pok beside a game (same name) gives it its cheats. A game runs on a\n"
    "         Spectrum 48K or a Spectrum 128: a 128 snapshot on the 128, a tape on the machine\n"
    "         its hardware block names, any other on its \"Machine\" setting (48K unless\n"
    "         `tmb config GAME --machine 128K`). An image over the 32 MiB of a GBA cartridge\n"
    "         is refused. Without games it writes the Pogoshell plug-in into the Pogoshell\n"
    "         folder set in the settings, with a control table of every game the settings\n"
    "         know. The theme files are written when \"Associations\" is \"Maintain\", and\n"
    "         GO.BAT is started when \"Compile\" is \"Yes\" (section \"Settings\"; Windows only).\n"
    "         A new TMB.INI starts with the control presets Kempston, Cursor, QAOP and Sinclair.\n"
    "list     shows the games the settings know and the control presets.\n"
    "import   reads Quarn's INJECT.INI into the settings: games it does not know are added\n"
    "         (--add, the default), games it knows are updated (--update); both may be given.\n"
    "preview  draws the screen stored in a snapshot, or a tape's loading screen, as a\n"
    "         256 x 192 PNG.\n"
    "tape     lists a tape's blocks: number, type, name or length, non-standard timings.\n"
    "config   shows and changes one game (GAME: its name or its snapshot or tape):\n"
    "         --name sets its ROM name (15 characters), --preset a control preset (or\n"
    "         Custom), --key one button (A B Select Start Right Left Up Down R L) of a custom\n"
    "         mapping, as Q, SPACE, \"JOY FIRE\" or unassigned; --pokes the .pok file of its\n"
    "         cheats, --no-pokes none; --video-mode the mode it starts in (Full Screen,\n"
    "         Scale X, Scale Y, Scale X & Y, Platform Genre, Custom, or default for the\n"
    "         cartridge's); --machine the Spectrum it runs on, 48K or 128K; --add-tape\n"
    "         a further tape of a tape game (side B, a data tape; checked first),\n"
    "         --remove-tapes takes them all away.\n"
    "settings shows and changes the folders and the Pogoshell options: --binary is where\n"
    "         tmb.gba goes, --pogoshell the Pogoshell folder (it must hold plugins, root\n"
    "         and theme); --theme (Amiga, Original, PogoXP, XPSmall) and --compile need it;\n"
    "         --no-associations leaves the theme files alone, --no-compile GO.BAT.\n"
    "\n"
    "  --out DIR        write tmb.gba into DIR for this run (instead of the configured folder;\n"
    "                   for the plug-in the theme then goes to DIR/../.shell)\n"
    "  --yes            replace an existing tmb.gba without asking\n"
    "  --settings FILE  settings file to use (default: TMB.INI in the working directory)\n"
    "  --help           a command's usage (tmb COMMAND --help), or all of this\n"
    "\n"
    "Exit status: 0 done, 1 failed or stopped, 2 wrong usage.\n";

// Every command's usage, one under the other, then what each does.
std::string fullUsage() {
  using namespace tmb::cli;
  std::string text;
  for (const char* usage : {kCreateUsage, kListUsage, kImportUsage, kPreviewUsage, kTapeUsage, kConfigUsage,
                            kSettingsUsage, "tmb --help | --version"}) {
    // "usage: " is seven characters, so the seven spaces line every later usage up under the first
    // one.
    text += text.empty() ? "usage: " : "       ";
    // A usage's own continuation lines move right with it.
    for (const char* c = usage; *c; ++c) text += *c == '\n' ? std::string("\n       ") : std::string(1, *c);
    text += '\n';
  }
  return text + kDescriptions;
}

// Unlike a command's own usageError, this prints the full usage of every command after the
// problem; the exit status is the usage one (2).
int mainUsageError(const std::string& problem) {
  std::fprintf(stderr, "tmb: %s\n%s", problem.c_str(), fullUsage().c_str());
  return tmb::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tmb::cli;
  // argc counts the program's own name, so below 2 there is no command at all.
  if (argc < 2) return mainUsageError("no command given");
  const std::string command = argv[1];
  // The bare word "help" is accepted only here, in the command's place, and not as an argument to
  // a command.
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(fullUsage().c_str(), stdout);
    return kExitOk;
  }
  if (command == "--version") {
    std::printf("%s %s\n", tmb::version::kProductName, tmb::version::kFileVersion);
    return kExitOk;
  }
  // The dialog commands parse their own arguments. Each gets argv shifted past "tmb" and the
  // command name, so its argv[0] is the first argument after the command; e.g. "tmb import X.INI
  // --add" passes argc 2 and {"X.INI", "--add"}.
  const struct {
    const char* name;
    int (*run)(int, char**);
  } dialogCommands[] = {{"import", runImportCommand}, {"preview", runPreviewCommand}, {"tape", runTapeCommand},
                        {"config", runConfigCommand}, {"settings", runSettingsCommand}};
  for (const auto& c : dialogCommands)
    if (command == c.name) return c.run(argc - 2, argv + 2);
  // Only create and list are left; they share the parsing loop below.
  if (command != "create" && command != "list") return mainUsageError("unknown command \"" + command + "\"");

  Options options;
  // Each argument is copied into a std::string before it is examined.
  bool onlyFiles = false;  // after "--" everything is a snapshot, even "-x.sna"
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // The lambda advances i past the value, so the loop never sees the value as an argument of its
    // own; it gives nullptr when the option is the last argument.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // Checked before anything else, so an empty argument is refused even after "--" instead of
    // becoming a game with no name.
    if (arg.empty()) {
      return mainUsageError("a snapshot's name is empty");
    } else if (onlyFiles || arg[0] != '-') {
      options.snapshots.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      // Only before "--" is --help recognised; after it, "--help" is taken as a game's file name.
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
  // List shares create's parsing, so the options only create uses are refused after the loop. For
  // example, "tmb list --yes" or "tmb list GAME.sna" both end as "list takes only --settings".
  if (command == "list") {
    if (!options.snapshots.empty() || options.outFolder || options.yes)
      return mainUsageError("list takes only --settings");
    return runList(options);
  }
  return runCreate(options);
}
