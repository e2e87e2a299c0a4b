// For the tests that call a ROM routine on the host twin and wait for it to
// come back: the 48K core run a frame at a time.
#ifndef TAMBERLIN_MACHINE_TESTS_RUN_UNTIL_BACK_H
#define TAMBERLIN_MACHINE_TESTS_RUN_UNTIL_BACK_H

#include <stdint.h>

#include "machine/frame_loop.h"
#include "machine/spectrum_machine.h"
#include "system/globals.h"
#include "z80/z80_core.h"

namespace tmb::test {

// Frame by frame until PC is within [from, to] (the routine came back to its
// caller) or `limit` frames have passed: the frames it took.
inline int runUntilPcWithin(uint16_t from, uint16_t to, int limit) {
  const Z80StateRecord& z = globals().z80;
  int frames = 0;
  for (; frames < limit; ++frames) {
    hostRunOn = [] { return false; };  // one frame
    Z80Run<SpectrumMachine>();
    if (z.PC >= from && z.PC <= to) break;
  }
  return frames;
}

}  // namespace tmb::test

#endif  // TAMBERLIN_MACHINE_TESTS_RUN_UNTIL_BACK_H
