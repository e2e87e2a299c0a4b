/*
 * Turns a game's path into a PreparedGame: its type and name, whether it was readable, any
 * problem, and its cartridge bytes, machine and screen. A tape is converted into a tape image; a
 * snapshot is checked and then put into its cartridge form. prepareGames does this for a list and
 * reuses readable entries a caller already prepared. It stops at the first game that would
 * overflow the cartridge.
 */
#include "core/prepared_game.h"

#include <variant>

#include "core/cartridge.h"
#include "core/file_system.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/snapshot128.h"
#include "core/snapshot_check.h"
#include "core/snapshot_preview.h"
#include "core/tape_convert.h"
#include "core/user_interface.h"
#include "layout/tape_image.h"

namespace tmb {

namespace {

std::optional<FileMachine> tapeMachine(const Bytes& image) {
  // Only the two known machine bytes give a machine; any other leaves it empty.
  switch (image[offsetof(TapeImageHeader, machine)]) {
    case kTapeMachine128K: return FileMachine{Machine::k128K, true};
    case kTapeMachine48K: return FileMachine{Machine::k48K, true};
    default: return std::nullopt;
  }
}

// What the file's bytes give: the check, the cartridge's form, the machine and the screen.
void prepareBytes(PreparedGame& game, Bytes bytes) {
  const std::string& path = game.path;
  if (isTapeName(path)) {
    // A tape goes on the cartridge as its tape image, which holds its machine and loading screen.
    auto image = convertTape(bytes, path);
    if (auto* reason = std::get_if<std::string>(&image)) {
      game.problem = "\"" + path + "\" " + *reason;
      return;
    }
    game.cartridge = std::move(std::get<Bytes>(image));
    game.machine = tapeMachine(game.cartridge);
    game.screen = tapeImageScreenMemory(game.cartridge);
    return;
  }
  if (const auto problem = snapshotProblem(bytes, path)) {
    game.problem = "\"" + path + "\" " + *problem;
    // A snapshot that fails its check still gets its screen, and its machine when it is 128K.
    if (isSnapshot128File(bytes, path)) game.machine = FileMachine{Machine::k128K, false};
    game.screen = snapshotScreenMemoryOf(bytes, path);
    return;
  }
  game.cartridge = cartridgeForm(std::move(bytes), path);
  const bool sna = game.type == SnapshotType::Sna;
  // Only a 128K snapshot sets machine here.
  if (isSnapshot128(game.cartridge, sna)) game.machine = FileMachine{Machine::k128K, false};
  game.screen = snapshotScreenMemory(game.cartridge, sna);
}

}  // namespace

PreparedGame prepareGame(FileSystem& fs, const std::string& path) {
  PreparedGame game;
  game.path = path;
  game.type = snapshotType(fileNameOf(path));
  game.name = gameKey(path);
  // Path, type and name are set first, so a game that fails still carries them.
  try {
    if (fs.folderExists(path)) throw FileError("\"" + path + "\" is a folder, not a snapshot");
    // A file larger than a cartridge is not read at all.
    const std::uint64_t size = fs.fileSize(path);
    if (size > kCartridgeSize) {
      // readable is set only once the size or the bytes are obtained; a folder, or a failed size
      // or read, does not set it.
      game.readable = true;
      game.problem = "\"" + path + "\" is " + groupedNumber(size) + " bytes, more than a GBA cartridge holds";
      return game;
    }
    Bytes bytes = fs.readFile(path);
    game.readable = true;
    prepareBytes(game, std::move(bytes));
  } catch (const FileError& e) {
    game.problem = e.what();
  }
  return game;
}

std::vector<PreparedGame> prepareGames(FileSystem& fs, const std::vector<std::string>& paths, Progress* progress,
                                       std::vector<PreparedGame>* ready) {
  std::vector<PreparedGame> games;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    PreparedGame* known = nullptr;
    if (ready) {
      // With several readable matches the last one wins. The taken entry is reset, so its empty
      // path matches no later path.
      for (PreparedGame& game : *ready)
        if (game.path == paths[i] && game.readable) known = &game;
    }
    games.push_back(known ? std::move(*known) : prepareGame(fs, paths[i]));
    if (known) *known = PreparedGame{};
    PreparedGame& game = games.back();
    if (progress) progress->stepIt();
    // Games with a problem add nothing to the total.
    if (game.problem) continue;
    total += game.cartridge.size();
    // Example: 20 MiB then 15 MiB come to 36,700,160 bytes, over 33,554,432. The second game gets
    // this problem, and the list ends with it.
    if (total > kCartridgeSize) {
      // Whatever comes after cannot go onto one cartridge with these: nothing more is read.
      const std::size_t unread = paths.size() - i - 1;
      std::string line = "\"" + game.path + "\" does not fit: with the games before it, it comes to " +
                         groupedNumber(total) + " bytes, more than the 33,554,432 bytes (32 MiB) of a GBA cartridge";
      if (unread) line += " (the " + groupedNumber(unread) + (unread == 1 ? " file" : " files") + " after it were not read)";
      game.problem = line;
      break;
    }
  }
  return games;
}

// The first game with exactly this path, or null.
const PreparedGame* findPrepared(const std::vector<PreparedGame>& games, const std::string& path) {
  for (const PreparedGame& game : games)
    if (game.path == path) return &game;
  return nullptr;
}

}  // namespace tmb
