#pragma once
// A game's file, read and converted once: everything the builder needs of it (the create, the
// machine check, `tmb preview`, the dialogs and the build-time load of a tape) comes from here,
// so a tape is converted once however many of them ask.
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/game_machine.h"
#include "core/image_layout.h"

namespace tmb {

class FileSystem;
class Progress;

struct PreparedGame {
  std::string path;
  // Why the file cannot be a game: a line that names it ("\"/games/a.sna\" is empty"), or the
  // file system's own message when it cannot be read (`readable` false).
  std::optional<std::string> problem;
  bool readable = false;
  Bytes cartridge;  // what the cartridge carries: the snapshot (a .SZX as its .Z80), a tape's image
  SnapshotType type = SnapshotType::Z80;
  std::optional<FileMachine> machine;  // the machine the file names itself
  std::string name;                    // the game's name: its key in TMB.INI
  // The screen memory the preview shows: a snapshot's (also of one the check refuses, as far as
  // it reads), a tape's loading screen or the empty screen; nullopt where there is none.
  std::optional<Bytes> screen;
};

// Reads the file at `path` once and prepares it. A file larger than a cartridge is not read.
PreparedGame prepareGame(FileSystem& fs, const std::string& path);

// Prepares each file in turn, stepping `progress` once a file. Once the games read come to more
// than a cartridge holds, that game gets the problem, and nothing after it is read (those after
// it are left out of the list), so the memory a build takes stays near a cartridge's size.
// A game found in `ready` (by its path) is taken from there, its bytes moved, not read again.
std::vector<PreparedGame> prepareGames(FileSystem& fs, const std::vector<std::string>& paths,
                                       Progress* progress = nullptr, std::vector<PreparedGame>* ready = nullptr);

// The game prepared for `path` in `games`, or nullptr.
const PreparedGame* findPrepared(const std::vector<PreparedGame>& games, const std::string& path);

}  // namespace tmb
