/*
 * Hands the tape's loads the Z80 memory as it is paged now, and says whether the bank at 0xC000
 * holds a screen page on a 128.
 */
#include "machine/tape/tape_memory.h"

#include "gba/memory.h"
#include "machine/paging.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

LoadMemory loadMemory() {
  // Both pointers are fixed at this call, so a LoadMemory taken before a page switch still points
  // at the old page.
  return LoadMemory{gba::at<uint8_t>(kZ80Memory), gba::at<uint8_t>(z80ByteAddress(0xC000))};
}

bool topHoldsAScreen() {
  const GlobalsBlock& g = globals();
  const uint8_t page = g.paging & kPagingPage;
  return g.machine == kMachine128 && (page == 5 || page == 7);
}

}  // namespace tmb
