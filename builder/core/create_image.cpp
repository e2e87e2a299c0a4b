#include "core/create_image.h"

#include <cstddef>
#include <cstdint>

#include "core/cartridge.h"
#include "core/cheat_files.h"
#include "core/game_machine.h"
#include "core/game_tapes.h"
#include "core/image_layout.h"
#include "core/key_codes.h"
#include "core/messages.h"
#include "core/path.h"
#include "core/pogo_plugin.h"
#include "core/settings_file.h"
#include "core/shipped_settings.h"
#include "core/snapshot128.h"
#include "core/snapshot_check.h"
#include "core/tape_convert.h"
#include "core/tape_loading.h"
#include "layout/tape_image.h"

namespace tmb {

namespace {

std::string targetFolderFor(bool plugin, const SettingsFile& settings, const BuildEnvironment& env) {
  if (env.targetFolder) return *env.targetFolder;
  if (!plugin) return settings.readString("Settings", "TMBBinary", env.workingDirectory);
  return joinPath(joinPath(settings.readString("Settings", "Pogoshell", ""), "root"), ".plugins");
}

constexpr std::size_t kMostLinesShown = 10;

// Lines under a message, each on a line of its own; a long list is cut short.
std::string listedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size() && i < kMostLinesShown; ++i) text += "\r" + lines[i];
  if (lines.size() > kMostLinesShown) text += "\r... and " + std::to_string(lines.size() - kMostLinesShown) + " more";
  return text;
}

// The games whose bytes would lie beyond the cartridge's end; nullopt when all fit.
std::optional<std::string> sizeProblem(const std::vector<RomListEntry>& rows, const std::vector<Bytes>& contents,
                                       std::size_t imageLength) {
  std::uint64_t end = imageLength + kRomEntrySize * (rows.size() + 1);
  std::vector<std::string> over;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    end += contents[i].size();
    if (end > kCartridgeSize) over.push_back(rows[i].romName + " (" + rows[i].path() + ")");
  }
  if (end <= kCartridgeSize) return std::nullopt;
  return "TMB binary not created: the image would be " + groupedNumber(end) + " bytes, " +
         groupedNumber(end - kCartridgeSize) + " more than the 33,554,432 bytes (32 MiB) of a GBA cartridge." +
         "\rThese games do not fit:" + listedLines(over);
}

// The machine of a game on the cartridge. A tape image that names its machine has it; any
// other tape, like a snapshot, runs on its game's chosen machine, a 128 snapshot on the 128.
Machine entryMachine(SnapshotType type, const Bytes& bytes, Machine chosen) {
  if (type != SnapshotType::Tape) return gameMachine(isSnapshot128(bytes, type == SnapshotType::Sna), chosen);
  const std::size_t at = offsetof(TapeImageHeader, machine);
  const std::uint8_t hint = bytes.size() > at ? bytes[at] : std::uint8_t{kTapeMachineUnknown};
  if (hint == kTapeMachine128K) return Machine::k128K;
  if (hint == kTapeMachine48K) return Machine::k48K;
  return chosen;
}

// The image (and for no games the plug-in's table and theme), into a new file that replaces the
// target only when it is complete; throws FileError where a file operation fails, and the old
// target stays.
bool writeImage(const std::vector<RomListEntry>& rows, const std::vector<Bytes>& contents,
                const std::vector<Machine>& chosen, const std::vector<std::vector<Cheat>>& cheats,
                const std::string& folder, const std::string& target, const SettingsFile& settings,
                BuildEnvironment& env) {
  Progress& progress = env.ui.progress();
  const std::size_t n = rows.size();
  const std::unique_ptr<OutputFile> out = env.fs.createReplacement(target);
  out->append(env.emulatorImage);

  // The whole directory goes out before any snapshot byte.
  Bytes directory;
  std::uint64_t offset = kRomEntrySize * n + kRomEntrySize;
  for (std::size_t i = 0; i < n; ++i) {
    // Under the cartridge's size, checked before, every offset fits in 32 bits.
    // The bytes as they go onto the cartridge, read as the emulator's loader of their type will.
    const SnapshotType type = snapshotType(rows[i].fileName);
    const Machine machine = entryMachine(type, contents[i], chosen[i]);
    appendRomEntry(directory, rows[i].romName, static_cast<std::uint32_t>(offset), type,
                   resolveControlMap(settings, rows[i].gameKey()),
                   videoModeByte(settings.readString(rows[i].gameKey(), kVideoModeKey, "")),
                   static_cast<std::uint8_t>(machine));
    if (type == SnapshotType::Tape && gameTapeStart(settings, rows[i].gameKey()) == TapeStart::FromTheTape)
      directory[directory.size() - kRomEntrySize + kRomEntryOptions] |= kRomEntryFromTheTape;
    if (gameControlIsAuto(settings, rows[i].gameKey()))
      directory[directory.size() - kRomEntrySize + kRomEntryOptions] |= kRomEntryAutoControls;
    offset += contents[i].size();
  }
  // The terminator entry says where the last file ends, so its length is known as every other's.
  if (n > 0) {
    directory.resize(directory.size() + kRomEntrySize, 0);
    markDataEnd(directory, static_cast<std::uint32_t>(offset));
  }
  // The cheats follow the snapshots on a 4-byte boundary of the cartridge; the terminator
  // entry points at them.
  Bytes table;
  std::size_t padding = 0;
  if (hasCheats(cheats)) {
    padding = wordPadding(env.emulatorImage.size + offset);
    table = cheatTable(cheats, offset + padding);
    markCheatTable(directory, static_cast<std::uint32_t>(offset + padding));
  }
  out->append(directory);

  for (const Bytes& data : contents) {
    out->append(data);
    progress.stepIt();
  }
  if (!table.empty()) {
    out->append(Bytes(padding, 0));
    out->append(table);
  }

  if (n == 0) return finishPlugin(*out, folder, settings, env);
  out->close();
  return true;
}

// Each tape game whose tapes start loaded is loaded on the host, in directory order, with its
// image where the cartridge will have it; the state reached goes behind the tape. A tape that
// does not load stays as it is. A 48K load whose program wrote to the 128's ports is loaded
// again on the 128 when the user chose no machine, and the game becomes a 128K one.
// A state goes behind its tape only while the cartridge has `room` for it; the tape without one
// loads from the tape on the GBA. A game's further tapes follow (the state, and what the builder
// loads, are the first tape's alone); without a tape loader only they are laid out.
void loadTapes(const std::vector<RomListEntry>& rows, std::vector<Bytes>& contents, std::vector<Machine>& chosen,
               const std::vector<std::vector<Bytes>>& further, const SettingsFile& settings, BuildEnvironment& env,
               std::uint64_t room) {
  const std::size_t n = rows.size();
  std::uint64_t offset = kRomEntrySize * n + kRomEntrySize;
  for (std::size_t i = 0; i < n; ++i) {
    const RomListEntry& row = rows[i];
    if (snapshotType(row.fileName) != SnapshotType::Tape) {
      offset += contents[i].size();
      continue;
    }
    const std::string who = "\"" + row.romName + "\" (" + row.path() + "): ";
    if (env.tapeLoader && gameTapeStart(settings, row.gameKey()) == TapeStart::FromTheTape) {
      env.ui.note(who + "starts from the tape (Start Tapes: From the tape)");
    } else if (env.tapeLoader && offset + contents[i].size() < kCartridgeSize) {
      preload::Request request;
      request.image = env.emulatorImage.data;
      request.imageSize = env.emulatorImage.size;
      request.tape = contents[i].data();
      request.tapeSize = contents[i].size();
      request.tapeOffset = static_cast<std::uint32_t>(offset);
      const Machine machine = entryMachine(SnapshotType::Tape, contents[i], chosen[i]);
      request.on128 = machine == Machine::k128K;
      preload::Outcome outcome = env.tapeLoader(request);
      std::string found;
      const bool userChose = !settings.readString(row.gameKey(), kMachineKey, "").empty();
      const bool tapeNames = contents[i][offsetof(TapeImageHeader, machine)] != kTapeMachineUnknown;
      if (outcome.wrote128Ports && !userChose && !tapeNames) {
        request.on128 = true;
        outcome = env.tapeLoader(request);
        chosen[i] = Machine::k128K;
        if (env.settingsToUpdate) env.settingsToUpdate->writeString(row.gameKey(), kMachineKey, machineName(Machine::k128K));
        found = "needs a Spectrum 128: set to 128K; ";
      }
      std::string said = tapeLoadMessage(outcome);
      if (outcome.loaded) {
        const std::size_t padding = wordPadding(env.emulatorImage.size + offset + contents[i].size());
        if (padding + outcome.state.size() <= room) {
          room -= padding + outcome.state.size();
          contents[i] = withLoadedState(std::move(contents[i]), outcome.state, padding);
        } else {
          said = "loaded, but the cartridge has no room left for the state it reached; it will load from the tape on "
                 "the GBA";
        }
      }
      env.ui.note(who + found + said);
    }
    if (env.tapeLoader) env.ui.progress().stepIt();
    appendFurtherTapes(contents[i], further[i], env.emulatorImage.size + offset);
    offset += contents[i].size();
  }
}

}  // namespace

std::vector<std::string> checkPrepared(std::vector<PreparedGame>& games, std::vector<Bytes>* contents,
                                       std::vector<std::string>* accepted) {
  std::vector<std::string> problems;
  for (PreparedGame& game : games) {
    if (game.problem) problems.push_back(*game.problem);
    else if (accepted) accepted->push_back(game.path);
    if (contents) contents->push_back(std::move(game.cartridge));
  }
  return problems;
}

std::vector<std::string> checkSnapshots(FileSystem& fs, const std::vector<std::string>& paths,
                                        std::vector<Bytes>* contents, Progress* progress,
                                        std::vector<std::string>* accepted) {
  std::vector<PreparedGame> games = prepareGames(fs, paths, progress);
  return checkPrepared(games, contents, accepted);
}

CreateResult createImage(const std::vector<RomListEntry>& rows, const SettingsFile& settings,
                         BuildEnvironment& env) {
  using namespace messages;
  const bool plugin = rows.empty();
  const std::string folder = targetFolderFor(plugin, settings, env);
  if (plugin) {
    env.ui.message(kNoRoms, kWarningCaption, MessageIcon::None);
    if (!env.targetFolder && settings.readString("Settings", "Pogoshell", "").empty()) {
      env.ui.message(kNoPath, kErrorBangCaption, MessageIcon::Exclamation);
      return CreateResult::Stopped;
    }
  }

  // A game without a key on any button cannot be played.
  if (const auto missing = missingPresetProblems(settings, rows); !missing.empty()) {
    env.ui.message("TMB binary not created: " + std::string(missing.size() == 1 ? "this game has" : "these games have") +
                       " no controls:" + listedLines(missing),
                   kErrorCaption, MessageIcon::Error);
    return CreateResult::Failed;
  }

  // Every snapshot is read and checked before anything is written or asked.
  Progress& progress = env.ui.progress();
  progress.setMinimum(0);
  std::size_t tapes = 0;
  for (const RomListEntry& row : rows) tapes += snapshotType(row.fileName) == SnapshotType::Tape ? 1 : 0;
  const bool loadingTapes = static_cast<bool>(env.tapeLoader);
  progress.setMaximum(static_cast<int>(2 * rows.size() + (loadingTapes ? tapes : 0)));
  progress.setStep(1);
  std::vector<std::string> paths;
  for (const RomListEntry& row : rows) paths.push_back(row.path());
  std::vector<Bytes> contents;
  std::vector<PreparedGame> games = prepareGames(env.fs, paths, &progress, env.prepared);
  const std::vector<std::string> problems = checkPrepared(games, &contents);
  if (!problems.empty()) {
    env.ui.message(std::string(problems.size() == 1 ? kNotASnapshot : kNotSnapshots) + listedLines(problems),
                   kErrorCaption, MessageIcon::Error);
    return CreateResult::Failed;
  }
  const FurtherTapes further = prepareFurtherTapes(env.fs, settings, rows);
  if (!further.problems.empty()) {
    env.ui.message(std::string(further.problems.size() == 1 ? kNotASnapshot : kNotSnapshots) +
                       listedLines(further.problems),
                   kErrorCaption, MessageIcon::Error);
    return CreateResult::Failed;
  }
  const auto cheats = loadCheats(env.fs, rows, settings, env.ui);
  if (!cheats) return CreateResult::Stopped;
  std::vector<Machine> chosen;
  for (const RomListEntry& row : rows) chosen.push_back(chosenMachine(settings, row.gameKey()));
  // The cheat table and its alignment come behind the last game.
  const std::size_t cheatBytes = hasCheats(*cheats) ? cheatTable(*cheats, 0).size() + 3 : 0;
  {
    std::uint64_t used = env.emulatorImage.size + cheatBytes + kRomEntrySize * (rows.size() + 1);
    for (std::size_t i = 0; i < contents.size(); ++i) used += contents[i].size() + furtherTapesSize(further.images[i], 0) + 3;
    loadTapes(rows, contents, chosen, further.images, settings, env, used < kCartridgeSize ? kCartridgeSize - used : 0);
  }
  if (const auto tooLarge = sizeProblem(rows, contents, env.emulatorImage.size + cheatBytes)) {
    env.ui.message(*tooLarge, kErrorCaption, MessageIcon::Error);
    return CreateResult::Failed;
  }

  const std::string target = joinPath(folder, "tmb.gba");
  if (env.fs.fileExists(target) && !env.ui.askYesNo(plugin ? kReplacePlugin : kReplaceImage, kWarningCaption))
    return CreateResult::Stopped;

  // Only the last level; a failure shows up when the image is written.
  if (!env.fs.folderExists(folder)) env.fs.createFolder(folder);
  try {
    if (!writeImage(rows, contents, chosen, *cheats, folder, target, settings, env)) return CreateResult::Failed;
  } catch (const FileError& e) {
    // The old target is as it was; the progress stays where it stopped.
    env.ui.message(e.what(), kErrorCaption, MessageIcon::Error);
    return CreateResult::Failed;
  }

  env.ui.message(plugin ? kPluginCreated : kImageCreated, kTmbCaption, MessageIcon::None);
  env.ui.progress().setPosition(0);
  return CreateResult::Created;
}

}  // namespace tmb
