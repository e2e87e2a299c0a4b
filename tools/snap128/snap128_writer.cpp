/*
 * Builds a Spectrum 128 snapshot in libspectrum from `m` and returns the .Z80 bytes libspectrum
 * serialises from it. Pages are checked and copied in first, then ports, sound registers, PC and
 * SP are set.
 */
#include "snap128_writer.h"

#include <algorithm>
#include <stdexcept>

namespace snap128 {

Bytes z80ByLibspectrum(libspectrum_machine machine, const Machine128& m) {
  // The static runs libspectrum_init once; every later call reuses that result, so a failed start
  // throws each time.
  static const bool initialised = libspectrum_init() == LIBSPECTRUM_ERROR_NONE;
  if (!initialised) throw std::runtime_error("libspectrum did not start");
  Snap snap(libspectrum_snap_alloc());
  libspectrum_snap_set_machine(snap.get(), machine);
  for (int n = 0; n < 8; ++n) {
    // A page of the wrong size throws here, and Snap still frees the snapshot.
    if (m.pages[n].size() != 0x4000) throw std::invalid_argument("a page is 16,384 bytes");
    libspectrum_byte* p = libspectrum_new(libspectrum_byte, 0x4000);
    std::copy(m.pages[n].begin(), m.pages[n].end(), p);
    libspectrum_snap_set_pages(snap.get(), n, p);
  }
  libspectrum_snap_set_out_128_memoryport(snap.get(), m.port);
  libspectrum_snap_set_out_ay_registerport(snap.get(), 0x0B);
  // Register r gets r * 7 + 1, so the selected register 11 holds 78.
  for (int r = 0; r < 16; ++r) libspectrum_snap_set_ay_registers(snap.get(), r, libspectrum_byte(r * 7 + 1));
  libspectrum_snap_set_pc(snap.get(), m.pc);
  libspectrum_snap_set_sp(snap.get(), m.sp);
  libspectrum_byte* buffer = nullptr;
  size_t length = 0;
  int flags = 0;
  if (libspectrum_snap_write(&buffer, &length, &flags, snap.get(), LIBSPECTRUM_ID_SNAPSHOT_Z80, nullptr, 0) !=
      LIBSPECTRUM_ERROR_NONE) {
    throw std::runtime_error("libspectrum did not write the .Z80");
  }
  // The bytes are copied out before libspectrum's buffer is freed.
  const Bytes file(buffer, buffer + length);
  libspectrum_free(buffer);
  return file;
}

}  // namespace snap128
