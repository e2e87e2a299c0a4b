// tmb create: the main window's Add for each snapshot, then "Create TMB", then the save that
// closing the window does.
#include <csignal>
#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#define TMB_UNLINK _unlink
#else
#include <unistd.h>
#define TMB_UNLINK unlink
#endif

#include "cli/commands.h"
#include "cli/launcher.h"
#include "cli/settings_access.h"
#include "cli/terminal_ui.h"
#include "core/archive_file_system.h"
#include "core/create_image.h"
#include "core/disk_file_system.h"
#include "core/game_machine.h"
#include "core/image_layout.h"
#include "core/pogo_plugin.h"
#include "core/rom_list.h"
#include "core/startup.h"
#include "data/embedded.h"

namespace tmb::cli {

namespace {

// The file dialog hands out full paths; so does the command, whatever the user typed.
std::string fullPath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string();
}

// The plug-in table keeps 31 characters of a name; games that agree that far share a record
// name, and the emulator cannot tell them apart.
void warnAboutNameClashes(const SettingsFile& settings) {
  for (const auto& clash : pogoNameClashes(settings))
    std::fprintf(stderr,
                 "tmb: warning: the games \"%s\" and \"%s\" agree in their first %zu characters: both are "
                 "\"%s\" in the Pogoshell table, and the emulator cannot tell them apart\n",
                 clash.first.c_str(), clash.second.c_str(), kPogoNameField, pogoRecordName(clash.first).c_str());
}

// Ctrl-C or a kill request while the image is written: the old tmb.gba is untouched anyway,
// and the part-written new one goes too.
extern "C" void removeUnfinishedImage(int signal) {
  if (const char* path = DiskFileSystem::pendingReplacement()) TMB_UNLINK(path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int runCreate(const Options& options) {
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, removeUnfinishedImage);
  DiskFileSystem disk;
  ArchiveFileSystem fs(disk);
  TerminalUi ui(options.yes);

  std::vector<std::string> given;
  for (const std::string& s : options.snapshots) given.push_back(fullPath(s));
  // An archive stands for the games inside it; a file that cannot be a game is refused before
  // the settings learn of it.
  std::vector<std::string> problems;
  const std::vector<std::string> snapshots = withArchivesOpened(fs, given, &problems);
  std::vector<PreparedGame> games = prepareGames(fs, snapshots);
  for (const PreparedGame& game : games)
    if (game.problem) problems.push_back(*game.problem);
  for (const std::string& s : snapshots)
    if (const auto name = gameKeyProblem(gameKey(s))) problems.push_back("\"" + s + "\" cannot be added: " + *name);
  if (!problems.empty()) {
    std::fprintf(stderr, "tmb: nothing written. %s\n",
                 problems.size() == 1 ? "This file cannot be a game:" : "These files cannot be games:");
    for (const std::string& problem : problems) std::fprintf(stderr, "  %s\n", problem.c_str());
    return kExitFailed;
  }
  SettingsFile settings;
  try {
    settings = SettingsFile::load(fs, settingsFileFor(options));
  } catch (const FileError& e) {
    ui.message(e.what(), kErrorCaption, MessageIcon::Error);
    return kExitFailed;
  }
  const StartupValues startup = startUp(settings);

  RomList list;
  list.addGames(settings, snapshots, startup.defaultPreset);
  recordSnapshotMachines(settings, games);
  if (list.empty()) warnAboutNameClashes(settings);

  const auto launcher = makeLauncher();
  BuildEnvironment env{fs, ui, *launcher, data::emulatorImage(), data::themeFiles, workingDirectory(),
                       options.outFolder};
#if defined(TMB_TAPE_PRELOAD)
  env.tapeLoader = preload::loadTape;
#endif
  env.settingsToUpdate = &settings;
  env.prepared = &games;
  const CreateResult result = createImage(list.rows(), settings, env);

  const bool saved = saveSettings(settings, fs, ui);
  return result == CreateResult::Created && saved ? kExitOk : kExitFailed;
}

}  // namespace tmb::cli
