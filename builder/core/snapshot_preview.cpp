#include "core/snapshot_preview.h"

#include <algorithm>

#include "core/file_system.h"
#include "core/path.h"
#include "core/prepared_game.h"
#include "core/snapshot128.h"
#include "core/szx_snapshot.h"
#include "core/tape_convert.h"
#include "core/user_interface.h"
#include "layout/snapshot_format.h"

namespace tmb {

namespace {

constexpr std::uint8_t kScreenPage = 8;     // .Z80 page number of the memory at 16384
constexpr std::uint32_t kInitialColour = 0xC0C0C0;

// Copies up to out.size() bytes from [p, end) into out; returns the bytes taken.
std::size_t copyRaw(const std::uint8_t* p, const std::uint8_t* end, Bytes& out) {
  const std::size_t n = std::min(out.size(), static_cast<std::size_t>(end - p));
  std::copy(p, p + n, out.begin());
  return n;
}

// The runs of [p, end) as the emulator expands them into `out` (layout/snapshot_format.h): a
// short or damaged stream leaves the rest of `out` as it was.
void expandRuns(const std::uint8_t* p, const std::uint8_t* end, Bytes& out) {
  expandZ80Runs(p, static_cast<std::uint32_t>(end - p), out.data(), static_cast<std::uint32_t>(out.size()));
}

std::uint8_t byteAt(ByteView file, std::size_t offset) { return offset < file.size ? file.data[offset] : 0; }

std::optional<Bytes> z80Memory(ByteView file) {
  Bytes memory(kScreenPageSize, 0);
  const std::uint8_t* const end = file.end();
  if (byteAt(file, 6) != 0 || byteAt(file, 7) != 0) {
    // Version 1: one stream of the 48K from offset 30. Byte 12 bit 5 says it is compressed
    // (255 stands for 1, as old writers put it).
    if (file.size <= kZ80HeaderSize) return memory;
    const std::uint8_t flags = byteAt(file, 12) == 0xFF ? 1 : byteAt(file, 12);
    const std::uint8_t* data = file.data + kZ80HeaderSize;
    if (flags & 0x20)
      expandRuns(data, data + std::min<std::size_t>(file.size - kZ80HeaderSize, kZ80Version1Input), memory);
    else
      copyRaw(data, end, memory);
    return memory;
  }
  // Versions 2 and 3: an extra header whose length is the word at 30, then blocks of
  // (length low, length high, page) and data.
  std::size_t pos = kZ80HeaderSize + 2 + byteAt(file, 30);
  while (pos + 3 <= file.size) {
    const unsigned length = readLe16(file.data + pos);
    const std::uint8_t page = file.data[pos + 2];
    pos += 3;
    const std::size_t stored = length == kZ80RawBlockLength ? kScreenPageSize : length;
    if (page == kScreenPage) {
      // The block's own bytes only: what follows it belongs to the next block.
      const std::uint8_t* data = file.data + pos;
      const std::uint8_t* blockEnd = stored < file.size - pos ? data + stored : end;
      if (length == kZ80RawBlockLength)
        copyRaw(data, blockEnd, memory);
      else
        expandRuns(data, blockEnd, memory);
      return memory;
    }
    if (stored > file.size - pos) break;
    pos += stored;
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t spectrumColour(unsigned colour, bool bright) {
  const std::uint32_t level = bright ? 0xFF : 0xC0;
  const std::uint32_t red = (colour & 2) ? level : 0, green = (colour & 4) ? level : 0, blue = (colour & 1) ? level : 0;
  return red << 16 | green << 8 | blue;
}

std::size_t screenOffset(int y, int c) {
  return static_cast<std::size_t>(2048 * (y / 64) + 256 * (y % 8) + 32 * ((y / 8) % 8) + c);
}

std::size_t attributeOffset(int y, int c) { return static_cast<std::size_t>(6144 + 32 * (y / 8) + c); }

bool isSnaFileName(const std::string& path) { return equalsIgnoreCase(extensionOf(fileNameOf(path)), ".sna"); }

std::optional<Bytes> gameScreenMemory(ByteView file, const std::string& path) {
  if (isTapeName(path)) return tapeScreenMemory(file, path);
  return snapshotScreenMemoryOf(file, path);
}

std::optional<Bytes> snapshotScreenMemory(ByteView file, bool sna) {
  // A 128 shows page 5 or page 7, as its paging port says.
  if (isSnapshot128(file, sna)) {
    const Snapshot128Read read = readSnapshot128(file, sna);
    if (read.snapshot) return read.snapshot->ram[read.snapshot->shownScreenPage()];
  }
  if (!sna) return z80Memory(file);
  Bytes memory(kScreenPageSize, 0);
  if (file.size > kSnaHeaderSize) copyRaw(file.data + kSnaHeaderSize, file.end(), memory);
  return memory;
}

std::optional<Bytes> snapshotScreenMemoryOf(ByteView file, const std::string& path) {
  if (!isSzxName(path)) return snapshotScreenMemory(file, isSnaFileName(path));
  std::string problem;
  const auto z80 = szxToZ80(file, &problem);
  if (!z80) return std::nullopt;
  return snapshotScreenMemory(*z80, false);
}

SnapshotPreview::SnapshotPreview() : pixels_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kInitialColour) {}

void SnapshotPreview::draw(ByteView memory) {
  auto at = [&](std::size_t offset) { return byteAt(memory, offset); };
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int c = 0; c < kScreenWidth / 8; ++c) {
      const std::uint8_t bits = at(screenOffset(y, c)), attr = at(attributeOffset(y, c));
      const bool bright = attr & 0x40;
      const std::uint32_t ink = spectrumColour(attr & 7, bright), paper = spectrumColour((attr >> 3) & 7, bright);
      std::uint32_t* row = &pixels_[static_cast<std::size_t>(y) * kScreenWidth + 8 * c];
      for (int b = 0; b < 8; ++b) row[b] = (bits & (0x80 >> b)) ? ink : paper;
    }
  }
}

bool SnapshotPreview::show(FileSystem& fs, const std::string& path, UserInterface& ui) {
  return show(prepareGame(fs, path), ui);
}

bool SnapshotPreview::show(const PreparedGame& game, UserInterface& ui) {
  if (!game.readable) {
    ui.message(*game.problem, kErrorCaption, MessageIcon::Error);
    return false;
  }
  if (!game.screen) return false;
  draw(*game.screen);
  return true;
}

}  // namespace tmb
