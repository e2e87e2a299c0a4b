#pragma once
// Snapshots of the Spectrum 128, read whole: the .SNA of 131,103 or 147,487 bytes and the .Z80
// of versions 2 and 3 in a 128 hardware mode. They hold the eight RAM pages, the last value
// written to the paging port 0x7FFD (bits 0-2 the page at 0xC000, bit 3 the shown screen:
// page 5 or 7, bit 4 the ROM, bit 5 the lock) and, in a .Z80, the sound chip's registers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "layout/snapshot_format.h"

namespace tmb {

struct Snapshot128 {
  std::array<Bytes, 8> ram;                // RAM pages 0-7, 16 KB each
  std::uint8_t port7ffd = 0;               // the last write to 0x7FFD
  std::uint8_t aySelected = 0;             // the last write to 0xFFFD
  std::array<std::uint8_t, 16> ay{};       // the sound chip's registers (a .SNA has none: 0)
  std::uint16_t pc = 0;
  unsigned shownScreenPage() const { return (port7ffd & 0x08) ? 7 : 5; }
};

// Whether the file is meant as a 128 snapshot: a .SNA of a 128 size, or a .Z80 of version 2
// or 3 in a 128 hardware mode. `sna` picks the .SNA layout.
bool isSnapshot128(ByteView file, bool sna);

// The snapshot, or the reason it cannot be one that a Spectrum 128 runs: a phrase that follows
// the file's name ("holds RAM page 3 twice"). Nothing is read outside `file`.
struct Snapshot128Read {
  std::optional<Snapshot128> snapshot;
  std::string problem;
};
Snapshot128Read readSnapshot128(ByteView file, bool sna);

}  // namespace tmb
