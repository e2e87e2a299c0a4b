// The Spectrum 128's memory on the one flat 64 KB view the core runs on.
//
// The core addresses Z80 memory as kZ80Memory + address and nothing else, so
// the 48K path pays nothing for the 128. Page 5 lives at 0x4000 and page 2 at
// 0x8000 of the view for good; the page selected at 0xC000 lives at 0xC000
// of the view while it is selected, and every other page in its own 16 KB of
// the PageStore. A switch of the page at 0xC000 copies the view's 0xC000
// back to the store and the new page in (two DMA copies); a switch of the
// ROM copies the chosen ROM from the cartridge to 0x0000. The shown screen
// is read wherever page 5 or 7 lives at the time.
//
// Pages 5 and 2 selected at 0xC000 are copies there too, and the PageTwin
// keeps the page as it came in. When it leaves, every byte changed through
// 0xC000 goes to its place, and every byte written through 0x4000 (0x8000)
// meanwhile stays: games draw through 0xC000 into 5 and 7 in turn, while
// their stack and screen writes go through the fixed windows. Only a byte
// read through one window right after a write through the other reads the
// old value.
//
//   OUT (0x7FFD), v    decoded when A15 and A1 are 0:
//     bits 0-2 the page at 0xC000, bit 3 the shown screen (page 7 instead
//     of 5), bit 4 the ROM (1: the 48K ROM), bit 5 locks the port until reset
#ifndef TAMBERLIN_MACHINE_PAGING_H
#define TAMBERLIN_MACHINE_PAGING_H

#include <stdint.h>

#include "gba/attributes.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

// GlobalsBlock.machine (the directory says 128 in bit 7 of RomEntry byte 21).
enum : uint8_t {
  kMachine48 = 0,
  kMachine128 = 1,
};

constexpr uint32_t kPageSize = 0x4000;
constexpr uint8_t kPagingPage = 0x07;
constexpr uint8_t kPagingScreen7 = 0x08;
constexpr uint8_t kPagingRom48 = 0x10;
constexpr uint8_t kPagingLock = 0x20;
// How the 128's SPECTRUM command leaves the port, and how a 48K game starts
// on a 128: the 48K ROM, page 0, screen 5, unlocked.
constexpr uint8_t kPaging48Mode = kPagingRom48;

inline bool isPagingPort(uint32_t port) { return (port & 0x8002) == 0; }

// Where page 0-7 lives now: in the view (5, 2 and the one at 0xC000) or in
// the PageStore.
uint32_t pageAddress(uint8_t page);

// The address of the shown screen's first byte (the view's 0x4000 or page 7).
uint32_t shownScreenAddress();

// For the renderer: the address whose 0x4000 is the shown screen. Writes
// to page 7, and to page 5 through 0xC000, leave no marks, so while either
// may be on show every cell is drawn again.
TMB_LONG_CALL uint32_t shownScreenBase();

// Sets the machine (kMachine48 or kMachine128) for the game about to load:
// a 128 gets the port value given, unlocked or not as it says; a 48K gets
// the 48K ROM and no paging. Copies the ROM when it changes; the RAM is
// left as it is for the loader to fill through pageAddress().
TMB_LONG_CALL void setMachine(uint8_t machine, uint8_t paging);

// After a loader filled the pages: page 5 or 2 selected at 0xC000 was
// loaded there, and goes to its own place too.
TMB_LONG_CALL void settlePages();

// A write to the paging port: ignored on a 48K and once locked.
TMB_LONG_CALL void writePagingPort(uint8_t value);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_PAGING_H
