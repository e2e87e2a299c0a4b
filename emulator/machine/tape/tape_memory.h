// Z80 memory as the tape's loads reach it outside the core. On a 128 the
// 16 KB at 0xC000 are the page selected there, wherever that page lives:
// the paging (z80ByteAddress) is the one place that knows, so a block a
// loader reads into 0xC000-0xFFFF lands in the page it paged in.
#ifndef TAMBERLIN_MACHINE_TAPE_MEMORY_H
#define TAMBERLIN_MACHINE_TAPE_MEMORY_H

#include <stdint.h>

namespace tmb {

struct LoadMemory {
  uint8_t* low;  // Z80 address 0: the ROM copy, then RAM up to 0xBFFF
  uint8_t* top;  // the 16 KB at 0xC000
  uint8_t& operator[](uint32_t address) const { return address >= 0xC000 ? top[address - 0xC000] : low[address]; }
};

// The memory as the machine has it paged now.
LoadMemory loadMemory();

// A store through 0xC000 may change a screen: page 5, or page 7 (the 128's
// second screen) is selected there.
bool topHoldsAScreen();

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_TAPE_MEMORY_H
