/*
 * Keeps a tape game's further tapes as "Tape n" paths in its section and turns them into cartridge
 * bytes. prepareFurtherTapes checks each file again at build time. furtherTapesSize and
 * appendFurtherTapes must get the same images, so that the room reserved matches the 4-byte
 * aligned bytes laid down.
 */
#include "core/game_tapes.h"

#include "core/cartridge.h"
#include "core/file_system.h"
#include "core/image_layout.h"
#include "core/prepared_game.h"
#include "core/settings_file.h"
#include "core/tape_convert.h"
#include "layout/tape_image.h"

namespace tmb {

namespace {

// A further tape read and checked as every tape is; a file of another kind is refused.
PreparedGame prepareTape(FileSystem& fs, const std::string& path) {
  // Only a .tap or .tzx name reaches prepareGame; any other gets a problem and no cartridge bytes.
  if (isTapeName(path)) return prepareGame(fs, path);
  PreparedGame refused;
  refused.problem = "\"" + path + "\" is not a tape (.tap or .tzx)";
  return refused;
}

}  // namespace

std::string furtherTapeKey(std::size_t tapeNumber) { return kFurtherTapeKey + std::to_string(tapeNumber); }

std::vector<std::string> furtherTapes(const SettingsFile& settings, const std::string& gameKey) {
  std::vector<std::string> paths;
  // Numbering starts at 2, the game's own file being tape 1. Reading stops at the first empty
  // value, so with Tape 2 and Tape 4 set only Tape 2 is returned.
  for (std::size_t n = 2; paths.size() < kMostFurtherTapes; ++n) {
    const std::string path = settings.readString(gameKey, furtherTapeKey(n), "");
    if (path.empty()) break;
    paths.push_back(path);
  }
  return paths;
}

std::optional<std::string> addFurtherTape(FileSystem& fs, SettingsFile& settings, const std::string& gameKey,
                                          const std::string& path) {
  const std::size_t held = furtherTapes(settings, gameKey).size();
  if (held >= kMostFurtherTapes)
    return "\"" + path + "\" was not added: the game has " + std::to_string(held + 1) + " tapes, the most a game holds";
  const PreparedGame tape = prepareTape(fs, path);
  if (tape.problem) return *tape.problem;
  // The next number is held + 2: with Tape 2 held, the path goes to Tape 3.
  settings.writeString(gameKey, furtherTapeKey(held + 2), path);
  return std::nullopt;
}

void removeFurtherTapes(SettingsFile& settings, const std::string& gameKey) {
  const std::size_t held = furtherTapes(settings, gameKey).size();
  for (std::size_t n = 2; n < held + 2; ++n) settings.deleteKey(gameKey, furtherTapeKey(n));
}

FurtherTapes prepareFurtherTapes(FileSystem& fs, const SettingsFile& settings, const std::vector<RomListEntry>& rows) {
  FurtherTapes out;
  for (const RomListEntry& row : rows) {
    // Every row gets an entry, empty for a snapshot game, so images[i] belongs to rows[i].
    out.images.emplace_back();
    if (snapshotType(row.fileName) != SnapshotType::Tape) continue;
    const std::vector<std::string> paths = furtherTapes(settings, row.gameKey());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const std::string who = "\"" + row.romName + "\" tape " + std::to_string(i + 2) + ": ";
      PreparedGame tape = prepareTape(fs, paths[i]);
      if (tape.problem) out.problems.push_back(who + *tape.problem);
      else out.images.back().push_back(std::move(tape.cartridge));
    }
  }
  return out;
}

std::size_t furtherTapesSize(const std::vector<Bytes>& images, std::uint64_t end) {
  std::uint64_t at = end;
  // With end 10 and images of 5 and 3 bytes: padding 2 reaches 12, then 17; padding 3 reaches 20,
  // then 23, giving 13.
  for (const Bytes& image : images) at += wordPadding(at) + image.size();
  return static_cast<std::size_t>(at - end);
}

void appendFurtherTapes(Bytes& game, const std::vector<Bytes>& images, std::uint64_t start) {
  if (images.empty()) return;
  for (const Bytes& image : images) {
    // Padding is reckoned from the cartridge offset start + game.size(), so each image lands on a
    // 4-byte boundary of the cartridge, as furtherTapesSize assumed.
    game.resize(game.size() + wordPadding(start + game.size()), 0);
    game.insert(game.end(), image.begin(), image.end());
  }
  game[offsetof(TapeImageHeader, furtherTapes)] = static_cast<std::uint8_t>(images.size());
}

}  // namespace tmb
