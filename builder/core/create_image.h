#pragma once
// "Create TMB": the standalone image for a list of games, or the Pogoshell plug-in for an
// empty list. Plain logic; the caller supplies files, user interface and embedded data.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/cartridge.h"
#include "core/file_system.h"
#include "core/prepared_game.h"
#include "core/rom_list.h"
#include "core/theme_files.h"
#include "core/user_interface.h"
#include "emulator/preload/tape_preload.h"

namespace tmb {

class SettingsFile;

struct BuildEnvironment {
  FileSystem& fs;
  UserInterface& ui;
  Launcher& launcher;
  ByteView emulatorImage;
  ThemeLookup themes;
  std::string workingDirectory;            // where the image goes while "TMBBinary" is unset
  std::optional<std::string> targetFolder; // replaces the configured folder for one run
  // Loads a tape game on the host (emulator/preload); empty: every tape loads from the tape on
  // the GBA.
  std::function<preload::Outcome(const preload::Request&)> tapeLoader = {};
  // Where the build records a machine it found (a tape that needs a 128); none: not recorded.
  SettingsFile* settingsToUpdate = nullptr;
  // Games the caller prepared already (prepareGames); the build takes their bytes from here
  // instead of reading and converting the files again.
  std::vector<PreparedGame>* prepared = nullptr;
};

enum class CreateResult {
  Created,  // the completion message was shown
  Stopped,  // the user said No, or no folder is set up: nothing written
  Failed,   // a file or system operation failed and was reported; what was written stays
};

// Nothing is written unless every snapshot can be read and can run, and the image fits on a
// cartridge; the previous tmb.gba is replaced only once the new one is complete.
CreateResult createImage(const std::vector<RomListEntry>& rows, const SettingsFile& settings,
                         BuildEnvironment& env);

// Reads and checks each snapshot. Returns one line per file that cannot be a game, naming the
// file and the reason; with `contents`, it also receives the bytes of every file (none for a
// file that cannot be read), and `accepted` the paths that passed. Steps the progress once per
// file. Once the games read come to more than a cartridge holds, that game is refused and
// nothing after it is read.
std::vector<std::string> checkSnapshots(FileSystem& fs, const std::vector<std::string>& paths,
                                        std::vector<Bytes>* contents = nullptr, Progress* progress = nullptr,
                                        std::vector<std::string>* accepted = nullptr);
// The same for games prepared already (prepareGames): their lines, and the bytes and paths of
// those that passed. `contents` takes the games' cartridge bytes.
std::vector<std::string> checkPrepared(std::vector<PreparedGame>& games, std::vector<Bytes>* contents = nullptr,
                                       std::vector<std::string>* accepted = nullptr);

}  // namespace tmb
