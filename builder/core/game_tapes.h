#pragma once
// A tape game's further tapes (side B, a data tape): kept in its section as "Tape 2", "Tape 3"...
// (paths, in the order they were added), checked as every tape is when added and again when the
// cartridge is built, and laid behind the game's first tape on the cartridge
// (layout/tape_image.h).
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/rom_list.h"

namespace tmb {

class FileSystem;
class SettingsFile;

// "Tape 2" is the game's second tape; its first is the game's own file.
constexpr const char* kFurtherTapeKey = "Tape ";
// Byte 7 of the first tape's header counts them.
constexpr std::size_t kMostFurtherTapes = 255;

std::string furtherTapeKey(std::size_t tapeNumber);

// The paths of the game's further tapes, from "Tape 2" up to the first number missing.
std::vector<std::string> furtherTapes(const SettingsFile& settings, const std::string& gameKey);

// Reads and checks the tape at `path` (prepareGame) and adds it behind the game's tapes; the
// reason, naming the file, when it cannot be one (nothing written then).
std::optional<std::string> addFurtherTape(FileSystem& fs, SettingsFile& settings, const std::string& gameKey,
                                          const std::string& path);
// Takes every further tape away from the game.
void removeFurtherTapes(SettingsFile& settings, const std::string& gameKey);

// The further tapes of each row as tape images (none for a snapshot game), and a line for each
// tape that cannot be one: the game, the tape's number and the reason.
struct FurtherTapes {
  std::vector<std::vector<Bytes>> images;
  std::vector<std::string> problems;
};
FurtherTapes prepareFurtherTapes(FileSystem& fs, const SettingsFile& settings, const std::vector<RomListEntry>& rows);

// The bytes of all of `images`, as they follow a game's first tape that ends (its loaded state
// included) at cartridge offset `end`: each on the next 4-byte boundary.
std::size_t furtherTapesSize(const std::vector<Bytes>& images, std::uint64_t end);
// Lays `images` behind the first tape image `game` (its loaded state included), which starts at
// cartridge offset `start`, and counts them in its header.
void appendFurtherTapes(Bytes& game, const std::vector<Bytes>& images, std::uint64_t start);

}  // namespace tmb
