/*
 * Builds pointers to the Z80 memory's start and its top 16K, which on the 128 follows the paging
 * register's page bits, and reports whether that top page is 5 or 7.
 */
#include "machine/tape_memory.h"

#include "gba/memory.h"
#include "machine/paging.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

namespace {
bool is128() { return globals().machine == kMachine128; }
uint8_t pageAtTop() { return globals().paging & kPagingPage; }
}  // namespace

LoadMemory loadMemory() {
  // Other machines keep the top 16K flat at offset 0xC000.
  const uint32_t top = is128() ? pageAddress(pageAtTop()) : kZ80Memory + 0xC000;
  return LoadMemory{gba::at<uint8_t>(kZ80Memory), gba::at<uint8_t>(top)};
}

bool topHoldsAScreen() { return is128() && (pageAtTop() == 5 || pageAtTop() == 7); }

}  // namespace tmb
