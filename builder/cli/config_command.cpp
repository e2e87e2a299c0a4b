// tmb config: the control configuration dialog for one game, its choices given as options.
#include <cstdio>
#include <utility>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "cli/terminal_ui.h"
#include "core/prepared_game.h"
#include "core/cheat_files.h"
#include "core/control_config.h"
#include "core/disk_file_system.h"
#include "core/game_machine.h"
#include "core/game_tapes.h"
#include "core/image_layout.h"
#include "core/key_codes.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/startup.h"
#include "core/tape_convert.h"
#include "core/tape_loading.h"

namespace tmb::cli {

// Shown by --help and wrong usage, and as its part of `tmb --help`.
const char* const kConfigUsage =
    "tmb config GAME [--name NAME] [--preset NAME | --key BUTTON=KEY ...] [--pokes FILE.pok | --no-pokes]\n"
    "           [--video-mode MODE|default] [--machine 48K|128K] [--tape-start loaded|tape]\n"
    "           [--remove-tapes] [--add-tape FILE.tap|FILE.tzx ...] [--settings FILE]";

namespace {



// Short names of the buttons, beside the settings' own ("Button A", "DPad Up", "Back Left"...).
const std::pair<const char*, const char*> kButtonAliases[] = {
    {"A", "Button A"},   {"B", "Button B"},  {"Right", "DPad Right"}, {"Left", "DPad Left"},
    {"Up", "DPad Up"},   {"Down", "DPad Down"}, {"R", "Back Right"},  {"L", "Back Left"},
};

// Turns a short alias into the settings' full name; any other name stays as typed. It then returns
// the index of the first box whose buttonKey matches, ignoring case. For example, "r" becomes
// "Back Right", while "Button A" is matched directly.
std::optional<int> buttonBox(const std::string& name) {
  std::string key = name;
  for (const auto& [alias, full] : kButtonAliases)
    if (equalsIgnoreCase(name, alias)) key = full;
  for (int box = 0; box < kButtonBoxCount; ++box)
    if (equalsIgnoreCase(key, kButtonBoxes[static_cast<std::size_t>(box)].buttonKey)) return box;
  return std::nullopt;
}

// "unassigned" and "none" both give entry 0 before the list is searched. Any other name gives the
// index of the kKeyList entry it matches, ignoring case, or nothing.
std::optional<int> keyEntry(const std::string& name) {
  if (equalsIgnoreCase(name, "unassigned") || equalsIgnoreCase(name, "none")) return 0;
  for (std::size_t i = 0; i < kKeyList.size(); ++i)
    if (equalsIgnoreCase(name, kKeyList[i])) return static_cast<int>(i);
  return std::nullopt;
}

// Joins the names with ", " between them. An empty vector gives an empty string.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// Returns true for a .sna, .z80 or .szx file, for a tape name, and for any argument with a folder
// part. Anything else is taken as a game's key, so "Manic" is false and "games/manic" is true.
bool isSnapshotPath(const std::string& game) {
  const std::string ext = lowerAscii(extensionOf(fileNameOf(game)));
  return ext == ".sna" || ext == ".z80" || ext == ".szx" || isTapeName(game) || fileNameOf(game) != game;
}

// Prints what the game now has, read both from the dialog and from the settings. It runs after the
// save, so it shows what was stored.
void show(const ControlConfig& dialog, const std::string& key, const SettingsFile& settings) {
  const auto choice = dialog.choice();
  // When the dialog offers no choice, "(none offered)" is printed in place of a preset name.
  const std::string control = choice ? dialog.choices()[static_cast<std::size_t>(*choice)] : "(none offered)";
  // When the machine cannot be changed, what fixes it is printed in parentheses after it.
  const std::string fixedBy = dialog.machineEnabled() ? "" : std::string(" (") + dialog.machineFixedBy() + ")";
  std::printf("Game %s\n  ROM name    %s\n  Machine     %s%s\n  Control     %s%s\n", key.c_str(),
              dialog.romName().c_str(), machineName(dialog.machine()), fixedBy.c_str(), control.c_str(),
              dialog.boxesEnabled() ? "" : " (the preset's keys)");
  for (const char* button : kButtonKeys) {
    const int box = *buttonBox(button);
    const std::string text = dialog.boxKey(box) ? dialog.boxText(box) : "(a key the list does not hold)";
    std::printf("  %-11s %s\n", button, text.c_str());
  }
  const std::string mode = settings.readString(key, kVideoModeKey, "");
  // No own mode means the global one. A known mode byte is 1-based, so byte 1 prints
  // kVideoModeNames[0]. Text that names no mode is quoted as it stands.
  std::printf("  Video Mode  %s\n", mode.empty() ? "(the cartridge's global mode)"
                                  : videoModeByte(mode) ? kVideoModeNames[videoModeByte(mode) - 1u]
                                                        : ("\"" + mode + "\", no mode: the global one").c_str());
  const std::string own = settings.readString(key, kTapeStartKey, "");
  // The effective start comes from gameTapeStart. "(the global setting)" is added when the game's
  // own value is not a name tapeStartFromName knows.
  std::printf("  Start tape  %s%s\n", tapeStartName(gameTapeStart(settings, key)),
              tapeStartFromName(own) ? "" : " (the global setting)");
  const std::string pokes = settings.readString(key, kPokesKey, "");
  std::printf("  Cheats      %s\n", pokes.empty() ? "(a .pok beside the snapshot, if any)" : pokes.c_str());
  const std::vector<std::string> tapes = furtherTapes(settings, key);
  if (tapes.empty()) std::printf("  Tapes       1 (the game's own)\n");
  else std::printf("  Tapes       %zu: the game's own, then\n", tapes.size() + 1);
  // Further tapes are numbered from 2, because tape 1 is the game's own.
  for (std::size_t i = 0; i < tapes.size(); ++i) std::printf("  Tape %-6zu %s\n", i + 2, tapes[i].c_str());
}

}  // namespace

// Parses every argument first, then loads the settings and applies the choices through the dialog.
// The order is: machine, preset, keys, close, then tape start, video mode, cheats and tapes. Every
// failure returns before saveSettings, so the settings file is written only once all of them
// succeed.
int runConfigCommand(int argc, char** argv) {
  Arguments args(argc, argv);
  std::optional<std::string> game, name, preset, pokes, videoMode;
  std::optional<Machine> machine;
  std::optional<TapeStart> tapeStart;
  // The pairs are applied in the order given, so a later `--key` for the same button wins.
  std::vector<std::pair<int, int>> keys;  // box, key list entry
  std::vector<std::string> addTapes;
  bool removeTapes = false;
  while (args.next()) {
    std::optional<std::string> problem;
    const std::string arg = args.current();
    // `--help` or `-h` shows the usage with status 0 as soon as it is reached. An earlier bad
    // argument has already returned a usage error by then.
    if (args.isOption() && isHelpOption(args.current())) return showUsage(kConfigUsage);
    // `--settings` and its value are taken here. problem is set when the value is missing or
    // empty.
    if (args.takeSettings(problem)) {
      if (problem) return usageError(*problem, kConfigUsage);
    } else if (args.isOption() && arg == "--machine") {
      const auto v = args.value();
      // v is absent or empty here, so valueProblem always returns a message to dereference.
      if (!v || v->empty()) return usageError(*valueProblem(arg, v), kConfigUsage);
      machine = machineFromName(*v);
      if (!machine) return usageError("--machine takes 48K or 128K, not \"" + *v + "\"", kConfigUsage);
    } else if (args.isOption() && arg == "--tape-start") {
      const auto v = args.value();
      if (!v || v->empty()) return usageError(*valueProblem(arg, v), kConfigUsage);
      tapeStart = tapeStartFromName(*v);
      if (!tapeStart) return usageError("--tape-start takes loaded or tape, not \"" + *v + "\"", kConfigUsage);
    } else if (arg == "--remove-tapes") {
      removeTapes = true;
    } else if (args.isOption() && arg == "--add-tape") {
      const auto v = args.value();
      if (!v || v->empty()) return usageError(*valueProblem(arg, v), kConfigUsage);
      // Paths are stored absolute, as the file dialog hands them out.
      addTapes.push_back(fullPath(*v));
    } else if (arg == "--no-pokes") {
      // An empty pokes value reaches choosePokFile below in place of a file path.
      pokes = "";
    } else if (args.isOption() && (arg == "--name" || arg == "--preset" || arg == "--key" || arg == "--pokes" ||
                                   arg == "--video-mode")) {
      const auto v = args.value();
      // A blank name is the dialog's to refuse, with its own message.
      if (!v || (arg != "--name" && v->empty())) return usageError(*valueProblem(arg, v), kConfigUsage);
      if (arg == "--video-mode") {
        // "default", in any case, is accepted beside the mode names. It later deletes the game's
        // own mode.
        if (!equalsIgnoreCase(*v, "default") && !videoModeByte(*v))
          return usageError("no video mode \"" + *v + "\"; the modes: Full Screen, Scale X, Scale Y, Scale X & Y, "
                            "Platform Genre, Custom, or default", kConfigUsage);
        videoMode = *v;
      } else if (arg == "--pokes") {
        pokes = fullPath(*v);
      } else if (arg == "--name") {
        name = *v;
      } else if (arg == "--preset") {
        preset = *v;
      } else {
        // The value is split at the first '='. For example, "A=SPACE" gives the box of "Button A"
        // and the entry "SPACE". A value with no '=' gives no box, so it is refused.
        const auto eq = v->find('=');
        const auto box = eq == std::string::npos ? std::nullopt : buttonBox(v->substr(0, eq));
        if (!box)
          return usageError("--key takes BUTTON=KEY, BUTTON one of A, B, Select, Start, Right, Left, Up, Down, R, L",
                            kConfigUsage);
        const auto key = keyEntry(v->substr(eq + 1));
        if (!key) return usageError("no Spectrum key \"" + v->substr(eq + 1) + "\" (such as Q, SPACE, JOY FIRE)", kConfigUsage);
        keys.emplace_back(*box, *key);
      }
    } else if (args.isOption()) {
      return usageError("unknown option \"" + arg + "\"", kConfigUsage);
    } else if (game) {
      return usageError("one game at a time", kConfigUsage);
    } else if (arg.empty()) {
      return usageError("the game's name is empty", kConfigUsage);
    } else {
      game = arg;
    }
  }
  if (!game) return usageError("no game given", kConfigUsage);
  // Both options set the same boxes, so only one of them may be given.
  if (preset && !keys.empty()) return usageError("--preset and --key exclude each other", kConfigUsage);

  TerminalUi ui(false);
  // Settings are loaded only after parsing, so a usage error never reads the settings file. A load
  // failure has already been reported through ui.
  auto loaded = loadSettingsFor(args, ui);
  if (!loaded) return kExitFailed;
  SettingsFile& settings = *loaded;
  const StartupValues startup = startUp(settings);

  // The row the main window would hold for the game; a game the settings do not know yet is
  // added as Add does.
  RomListEntry row;
  // Both forms are lowercased to a file name. "/x/Game.Z80" becomes "game.z80", and the key
  // "Manic" becomes "manic.sna".
  row.fileName = isSnapshotPath(*game) ? lowerAscii(fileNameOf(*game)) : lowerAscii(*game) + ".sna";
  const std::string key = row.gameKey();
  if (key.empty()) return usageError("\"" + *game + "\" names no game", kConfigUsage);
  // A preset's keys are shared by all its games: a game's edit must never reach them.
  if (const auto problem = gameKeyProblem(key)) return usageError(*problem, kConfigUsage);
  // The ROM name comes from the game's Filename entry, or from the key when there is none. The
  // control falls back to the startup default preset.
  row.romName = romNameOf(settings.readString(key, "Filename", key));
  row.control = settings.readString(key, "Control", startup.defaultPreset);
  // A new game gets its Filename and Control entries before the dialog reads them, and a notice
  // goes to stderr.
  if (!settings.sectionExists(key)) {
    std::fprintf(stderr, "tmb: \"%s\" is a new game; it starts with the preset %s\n", key.c_str(), row.control.c_str());
    settings.writeString(key, "Filename", row.romName);
    settings.writeString(key, "Control", row.control);
  }

  ControlConfig dialog(settings, row);
  DiskFileSystem fs;
  // Given as a file, the game's snapshot or tape may name its machine.
  const std::vector<PreparedGame> prepared{prepareGame(fs, *game)};
  // The file's machine is set before chooseMachine runs, so `--machine` is checked against what
  // the file names.
  dialog.setFileMachine(prepared.front().machine);
  recordSnapshotMachines(settings, prepared);
  if (machine) {
    if (const auto problem = dialog.chooseMachine(*machine)) {
      std::fprintf(stderr, "tmb: \"%s\" %s; its settings are as they were\n", game->c_str(), problem->c_str());
      return kExitFailed;
    }
  }
  if (preset) {
    std::optional<int> index;
    // Preset names are matched ignoring case. If two names match, the later index is chosen.
    for (std::size_t i = 0; i < dialog.choices().size(); ++i)
      if (equalsIgnoreCase(*preset, dialog.choices()[i])) index = static_cast<int>(i);
    if (!index) return usageError("no preset \"" + *preset + "\"; offered: " + joined(dialog.choices()), kConfigUsage);
    dialog.choose(*index);
  }
  // `--key` on a game whose boxes are not enabled first chooses the dialog's last choice. Each key
  // is then set in the order given.
  if (!keys.empty() && !dialog.boxesEnabled()) dialog.choose(static_cast<int>(dialog.choices().size()) - 1);
  for (const auto& [box, entry] : keys) dialog.chooseKey(box, entry);
  // The name given, or the dialog's current ROM name, is passed to close. A refusal, such as a
  // blank name, returns before anything is saved.
  if (!dialog.close(name ? *name : dialog.romName(), ui)) return kExitFailed;

  // These values are written straight into the settings after the dialog has closed.
  if (tapeStart) settings.writeString(key, kTapeStartKey, tapeStartName(*tapeStart));
  if (videoMode) {
    // "default" removes the game's own mode so that the global one applies. Any other value is
    // stored as the canonical name from kVideoModeNames.
    if (equalsIgnoreCase(*videoMode, "default"))
      settings.deleteKey(key, kVideoModeKey);
    else
      settings.writeString(key, kVideoModeKey, kVideoModeNames[videoModeByte(*videoMode) - 1u]);
  }
  if (pokes) {
    try {
      // choosePokFile can throw FileError, which ends the command unsaved. The count is printed
      // only when a file was given, not for `--no-pokes`.
      const std::size_t n = choosePokFile(fs, settings, key, *pokes);
      if (!pokes->empty()) std::printf("%zu cheat%s in \"%s\"\n", n, n == 1 ? "" : "s", pokes->c_str());
    } catch (const FileError& e) {
      std::fprintf(stderr, "tmb: %s\n", e.what());
      return kExitFailed;
    }
  }
  // The tapes a game has beside its own: taken away first, so that the tapes added replace them.
  if (!addTapes.empty() && isSnapshotPath(*game) && !isTapeName(*game)) {
    std::fprintf(stderr, "tmb: \"%s\" is a snapshot: only a tape game has further tapes; its settings are as they were\n",
                 game->c_str());
    return kExitFailed;
  }
  // Removal runs before adding, so the added tapes replace the old ones instead of following them.
  if (removeTapes) removeFurtherTapes(settings, key);
  for (const std::string& tape : addTapes) {
    if (const auto problem = addFurtherTape(fs, settings, key, tape)) {
      std::fprintf(stderr, "tmb: %s; the settings are as they were\n", problem->c_str());
      return kExitFailed;
    }
  }
  if (!saveSettings(settings, fs, ui)) {
    std::fprintf(stderr, "tmb: the controls of \"%s\" are as they were: the settings file \"%s\" was not saved\n",
                 key.c_str(), settings.path().c_str());
    return kExitFailed;
  }
  // Shown only after a successful save.
  show(dialog, key, settings);
  return kExitOk;
}

}  // namespace tmb::cli
