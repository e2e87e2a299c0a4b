/*
 * Expands the run-length coding of .Z80 memory blocks and names the machine that a .Z80 header's
 * hardware mode stands for. The expander reports how much input it used, how many output bytes the
 * runs make and why it stopped. The hardware mapper first renumbers version 2 modes to the version
 * 3 numbering.
 */
#include "layout/snapshot_format.h"

namespace tmb {

Z80Runs expandZ80Runs(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize) {
  uint32_t at = 0, n = 0;
  while (at < inSize) {
    const uint8_t x = in[at];
    // A lone ED, the last byte included, stands for itself; so does the byte after it.
    if (x != 0xED || at + 1 == inSize || in[at + 1] != 0xED) {
      const uint32_t take = x == 0xED && at + 1 < inSize ? 2 : 1;
      for (uint32_t k = 0; k < take; ++k, ++n) {
        if (n < outSize) out[n] = in[at + k];
      }
      at += take;
      continue;
    }
    // A run needs ED ED and its count byte; if they are not all there, `at` stays on the run's
    // first ED.
    if (inSize - at < 3) return Z80Runs{at, n, kZ80RunsCut};
    const uint32_t count = in[at + 2];
    if (count == 0) return Z80Runs{at + 3, n, kZ80RunsEndMark};
    if (inSize - at < 4) return Z80Runs{at, n, kZ80RunsCut};
    const uint8_t value = in[at + 3];
    if (n < outSize) {
      const uint32_t room = outSize - n;
      uint8_t* d = out + n;
      for (uint32_t k = count < room ? count : room; k != 0; --k) *d++ = value;
    }
    // `n` grows by the whole count even when `out` is full, so n > outSize shows an overflow.
    // Example: outSize 4, n 2, ED ED 05 AA writes two bytes and gives n 7.
    n += count;
    at += 4;
  }
  return Z80Runs{at, n, kZ80RunsInputEnd};
}

Z80Hardware z80Hardware(uint8_t mode, bool version3, bool modified) {
  // Version 2 numbers the 128 modes one lower: it has no 48K + M.G.T. (3), and 5 and 6 are
  // not its own.
  if (!version3) {
    // Example: version 2 mode 4 becomes 5, which gives a Spectrum 128.
    if (mode == 3 || mode == 4) {
      ++mode;
    } else if (mode == 5 || mode == 6) {
      return {kZ80MachineOther, "machine of an unknown hardware mode"};
    }
  }
  switch (mode) {
    case 0:
    case 1:
    case 3:
      return modified ? Z80Hardware{kZ80Machine16K, "Spectrum 16K"} : Z80Hardware{kZ80Machine48K, "Spectrum 48K"};
    case 2: return {kZ80MachineOther, "48K Spectrum with SamRam"};
    case 4:
    case 5:
    case 6: return {kZ80Machine128K, modified ? "Spectrum +2" : "Spectrum 128"};
    case 7:
    case 8: return {kZ80MachineOther, modified ? "Spectrum +2A" : "Spectrum +3"};
    case 9: return {kZ80MachineOther, "Pentagon 128"};
    case 10: return {kZ80MachineOther, "Scorpion 256"};
    case 11: return {kZ80MachineOther, "Didaktik Kompakt"};
    case 12: return {kZ80Machine128K, "Spectrum +2"};
    case 13: return {kZ80MachineOther, "Spectrum +2A"};
    case 14: return {kZ80MachineOther, "Timex TC2048"};
    case 15: return {kZ80MachineOther, "Timex TC2068"};
    case 128: return {kZ80MachineOther, "Timex TS2068"};
    default: return {kZ80MachineOther, "machine of an unknown hardware mode"};
  }
}

}  // namespace tmb
