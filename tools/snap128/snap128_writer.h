// Spectrum 128 .Z80 files written by libspectrum, for the tests: an independent writer of the
// format our reader and loaders take.
#ifndef TAMBERLIN_TOOLS_SNAP128_WRITER_H
#define TAMBERLIN_TOOLS_SNAP128_WRITER_H

#include <libspectrum.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace snap128 {

using Bytes = std::vector<std::uint8_t>;

// A libspectrum snapshot that frees itself.
struct SnapDeleter {
  void operator()(libspectrum_snap* s) const { libspectrum_snap_free(s); }
};
using Snap = std::unique_ptr<libspectrum_snap, SnapDeleter>;

// What goes into the snapshot: the eight 16 KB pages, port 0x7FFD, PC and SP. The sound chip
// has register 11 selected and register r holds r * 7 + 1.
struct Machine128 {
  std::array<Bytes, 8> pages;
  std::uint8_t port = 0;
  std::uint16_t pc = 0xBEEF;
  std::uint16_t sp = 0x7FF0;
};

// The .Z80 (version 3) libspectrum writes of `m` as a snapshot of `machine`.
Bytes z80ByLibspectrum(libspectrum_machine machine, const Machine128& m);

}  // namespace snap128

#endif  // TAMBERLIN_TOOLS_SNAP128_WRITER_H
