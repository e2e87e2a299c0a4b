#include "frontend/pogo_machine.h"

#include "frontend/raw_tape.h"
#include "frontend/snapshot_loaders.h"
#include "gba/memory.h"
#include "layout/tape_image.h"
#include "machine/paging.h"
#include "system/memory_map.h"

namespace tmb {

uint8_t tapeMachine(uint32_t image) {
  const uint8_t* h = gba::at<const uint8_t>(image);
  return h[__builtin_offsetof(TapeImageHeader, machine)] == kTapeMachine128K ? kMachine128 : kMachine48;
}

bool snaLooks128(uint32_t snapshot) {
  const uint32_t more = snapshot + kSnaSize;  // PC, paging byte, TR-DOS byte
  const uint8_t* m = gba::at<const uint8_t>(more);
  if (m[3] > 1 || (m[2] & 0xC0) != 0) return false;
  // Locked with ROM 0 in: 128 BASIC with one page for good, which no game
  // leaves. It is also what the next file's bytes read as when that is a
  // 48K .SNA saved with the ROM's 0x2758 in HL', as games that keep the
  // ROM's interrupt have it.
  if ((m[2] & (kPagingLock | kPagingRom48)) == kPagingLock) return false;
  if (m[0] == m[1] && m[1] == m[2] && m[2] == m[3]) return false;
  if (looksLikeTapeFile(more)) return false;
  const uint8_t page = m[2] & kPagingPage;
  if (page != 5 && page != 2) return true;
  // The 48K part: page 5, page 2, then the page at 0xC000.
  const uint8_t* ram = gba::at<const uint8_t>(snapshot + kSnaHeaderSize);
  const uint8_t* twin = ram + (page == 5 ? 0 : kPageSize);
  const uint8_t* atC000 = ram + 2 * kPageSize;
  for (uint32_t i = 0; i < kPageSize; ++i) {
    if (twin[i] != atC000[i]) return false;
  }
  return true;
}

}  // namespace tmb
