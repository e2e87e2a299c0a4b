// The Spectrum 128's memory: eight 16 KB pages, without a copy on a switch.
//
// The flat 64 KB view the fast core runs on holds the ROM, page 5 at 0x4000,
// page 2 at 0x8000 and, at 0xC000, the resident page (page 0 at the start);
// every other page has its own 16 KB in the PageStore. While the page the
// program selected at 0xC000 is the resident one, the flat core in IWRAM
// runs as on a 48K. While another page is selected there, the paged core
// (machine/spectrum_core128.cpp, ARM code run from the cartridge ROM) runs:
// it reads, writes and runs 0xC000-0xFFFF where that page lives, through
// GlobalsBlock.topBank. A switch of the page at 0xC000 only changes that
// pointer and, when it moves between the resident page and another, asks
// the running core to park so that the other takes over (under a thousand
// GBA cycles). A page selected for over half of two frames in a row becomes
// the resident one (its 16 KB exchanged with the view's), so a game that
// runs with another page for long gets the fast core back; a music player
// that pages its tune in and out each frame costs nothing of the kind.
//
// IWRAM's core slot holds the flat core, or in its place a copy of the
// paged core linked to run there (machine/spectrum_core128_slot.cpp). A 128
// that has another page than the resident one at 0xC000 for a sixteenth of
// its lines in two frames in a row gets that copy: it then runs on it
// throughout, a switch of page costs no change of core, and the ROM's paged
// core, three times slower, stays idle. After 50 frames in a row with under
// a fortieth of their lines away from the resident page, the flat core
// comes back. The copy takes place between cores, at a frame end (about
// 30,000 GBA cycles).
//
// Each core in the slot comes in two copies: one that counts R and one that
// leaves it alone, a GBA cycle less an instruction. A game starts on the
// second; its first LD A,R or LD R,A (Z80StateRecord.rUsed) parks it for
// the first, which it keeps while the game goes on using R: after
// kRIdleFrames frames without either instruction it gets the second back,
// and R, as last counted, is left alone until the next one (whose value the
// RRegisterMode gives, as at the start). A protected tape loader that
// decrypts with R thus leaves its game the faster core. A saved state keeps
// the count with the registers.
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

// GlobalsBlock.coreSlot and coreSlotWanted.
enum : uint8_t {
  kSlotFlat = 0,
  kSlotPaged = 1,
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

// Where page 0-7 lives now: in the view (5, 2 and the resident page) or in
// the PageStore.
uint32_t pageAddress(uint8_t page);

// The GBA address of the byte the Z80 sees at `address` now: in the view,
// or at 0xC000 and above on a 128 in the page selected there.
uint32_t z80ByteAddress(uint32_t address);

// The address of the shown screen's first byte (the view's 0x4000 or page 7).
uint32_t shownScreenAddress();

// For the renderer: the address whose 0x4000 is the shown screen. Writes
// to page 7, and to page 5 through 0xC000, leave no marks, so while either
// may be on show every cell is drawn again.
TMB_LONG_CALL uint32_t shownScreenBase();

// Sets the machine (kMachine48 or kMachine128) for the game about to load:
// a 128 gets the port value given, unlocked or not as it says; a 48K gets
// the 48K ROM and no paging. Copies the ROM when it changes; page 0 is the
// resident page again (pages keep their contents); the RAM is left as it
// is for the loader to fill through pageAddress().
TMB_LONG_CALL void setMachine(uint8_t machine, uint8_t paging);

// Clears the 128's pages 0, 1, 3, 4, 6 and 7 (all but the two the view
// holds for good) for a game about to load; on a 48K the view's 0xC000.
TMB_LONG_CALL void clearPagesOutsideTheView();

// A write to the paging port: ignored on a 48K and once locked.
TMB_LONG_CALL void writePagingPort(uint8_t value);

// At each frame end of a 128: a page selected at 0xC000 for over half of
// this frame and the last becomes the resident page, and the core slot's
// next core is chosen (GlobalsBlock.coreSlotWanted).
TMB_LONG_CALL void pagingFrameEnd();

// Loads the chosen core into the core slot. Only between cores: neither may
// be running.
TMB_LONG_CALL void loadCoreSlot();

// Frames without LD A,R or LD R,A after which R is left alone again: a
// change of core costs about a frame's worth of GBA time in all.
constexpr uint8_t kRIdleFrames = 25;

// At each frame end: one more frame since the game last used R, and R left
// alone once kRIdleFrames have passed (Z80StateRecord.rUsed). Not while a
// tape plays: the frames of a load need not fall where the builder's run of
// it had them, and R must come out of the load as there.
inline void rUseFrameEnd(GlobalsBlock& g, bool tapePlaying) {
  if (g.z80.rUsed == 0 || tapePlaying) return;
  g.z80.rUsed = g.z80.rUsed > kRIdleFrames ? 0 : static_cast<uint8_t>(g.z80.rUsed + 1);
}

// Whether the core slot holds another core than the one chosen.
inline bool coreSlotStale(const GlobalsBlock& g) {
  return g.coreSlotWanted != g.coreSlot || (g.z80.rUsed != 0) != g.coreSlotCountsR;
}

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_PAGING_H
