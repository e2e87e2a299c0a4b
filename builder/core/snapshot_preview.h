#pragma once
// The Spectrum screen stored in a .SNA or .Z80 snapshot, as a 256 x 192 RGB picture: what the
// control dialog shows so the user sees which game is being configured.
//
// Screen memory (the 6,912 bytes from 16384): pixel row y, byte column c lies at
//   2048 * (y / 64) + 256 * (y % 8) + 32 * ((y / 8) % 8) + c
// and the attribute of its 8 x 8 cell at 6144 + 32 * (y / 8) + c:
//   | F | B | P2 P1 P0 | I2 I1 I0 |   flash (not shown), bright, paper, ink
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tmb {

class FileSystem;
class UserInterface;
struct PreparedGame;

constexpr int kScreenWidth = 256;
constexpr int kScreenHeight = 192;
constexpr std::size_t kScreenBytes = 6912;     // bitmap and attributes
constexpr std::size_t kScreenPageSize = 16384;  // the memory from 16384 that a snapshot holds

// Colour k (0-7: black, blue, red, magenta, green, cyan, yellow, white) as 0x00RRGGBB:
// 192 per present component, 255 when bright.
std::uint32_t spectrumColour(unsigned colour, bool bright);

// Offset of pixel row y, byte column c in the screen memory.
std::size_t screenOffset(int y, int c);
std::size_t attributeOffset(int y, int c);

// The 16 KB from Spectrum address 16384 as the snapshot holds it, or nothing when the file
// holds no such memory (a version 2 or 3 .Z80 without a page 8 block). Of a Spectrum 128
// snapshot that reads whole: the RAM page of the screen it shows (5 or 7). `sna` chooses the
// .SNA layout; otherwise the file is read as a .Z80 of any version. A short or damaged file
// gives what could be read, the rest zero; nothing is read outside `file`.
std::optional<Bytes> snapshotScreenMemory(ByteView file, bool sna);

// The same for a snapshot file of any format the builder takes, chosen by the name's extension
// (a .SZX that cannot be read has none).
std::optional<Bytes> snapshotScreenMemoryOf(ByteView file, const std::string& path);

// True when the file name's extension is ".sna" in any letter case.
bool isSnaFileName(const std::string& path);

// The screen memory a game file shows, chosen by its name: a snapshot's, or a tape's loading
// screen (the empty screen when it has none). nullopt as above, or for a tape that is refused.
std::optional<Bytes> gameScreenMemory(ByteView file, const std::string& path);

// A picture of 0x00RRGGBB pixels, rows top to bottom (the byte order of a 32-bit top-down DIB).
class SnapshotPreview {
 public:
  SnapshotPreview();  // the initial picture: the Spectrum's white paper

  // Draws the screen of the snapshot at `path`. A file that cannot be read is reported through
  // `ui` (the file system's message) and the picture keeps what it showed; so does a file
  // without screen memory. Returns whether the picture changed.
  bool show(FileSystem& fs, const std::string& path, UserInterface& ui);
  // The same for a game prepared already (core/prepared_game.h).
  bool show(const PreparedGame& game, UserInterface& ui);
  // Draws the screen held in the first 6,912 bytes of `memory` (missing bytes count as 0).
  void draw(ByteView memory);

  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * kScreenWidth + x]; }

 private:
  std::vector<std::uint32_t> pixels_;
};

}  // namespace tmb
