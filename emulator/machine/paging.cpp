#include "machine/paging.h"

#include "gba/dma.h"
#include "machine/gba_pointer.h"
#include "machine/screen.h"
#include "system/image_layout.h"

namespace tmb {

namespace {

// The store's slot of a page that is not 5 or 2: pages 0, 1, 3, 4, 6, 7.
uint32_t storeAddress(uint8_t page) {
  constexpr uint8_t kSlot[8] = {0, 1, 0, 2, 3, 0, 4, 5};
  return kPageStore + kSlot[page & 7] * kPageSize;
}

uint32_t viewAddress(uint32_t z80Address) { return kZ80Memory + z80Address; }

// The image holds the 48K ROM, then ROM 0.
void copyRom(bool rom48) {
  const uint32_t rom = imageLayout().spectrumRom + (rom48 ? 0 : kSpectrumRomSize);
  gba::dma3Copy32(rom, viewAddress(0), kSpectrumRomSize);
  gba::dma3Copy32(rom, kGuardMirror, kGuardMirrorSize);
}

uint8_t pageAtC000(uint8_t paging) { return paging & kPagingPage; }

// Where a page lives while it is not at 0xC000: pages 5 and 2 keep their
// place in the view, the others have their slot in the store.
uint32_t homeAddress(uint8_t page) {
  if (page == 5) return viewAddress(0x4000);
  if (page == 2) return viewAddress(0x8000);
  return storeAddress(page);
}

bool hasFixedPlace(uint8_t page) { return page == 5 || page == 2; }

// Page 5 or 2 leaves 0xC000: the bytes changed there since it came (the
// view against the twin) go to its place, byte by byte within each word.
void mergeBack(uint8_t page) {
  const uint32_t* view = block<const uint32_t>(viewAddress(0xC000), kPageSize);
  const uint32_t* twin = block<const uint32_t>(kPageTwin, kPageSize);
  uint32_t* home = block<uint32_t>(homeAddress(page), kPageSize);
  for (uint32_t i = 0; i < kPageSize / 4; ++i) {
    uint32_t changed = view[i] ^ twin[i];
    if (changed == 0) continue;
    changed |= changed >> 4;
    changed |= changed >> 2;
    changed |= changed >> 1;
    const uint32_t mask = (changed & 0x01010101u) * 0xFF;
    home[i] = (home[i] & ~mask) | (view[i] & mask);
  }
}

void bringIn(uint8_t page) {
  gba::dma3Copy32(homeAddress(page), viewAddress(0xC000), kPageSize);
  if (hasFixedPlace(page)) gba::dma3Copy32(homeAddress(page), kPageTwin, kPageSize);
}

}  // namespace

uint32_t pageAddress(uint8_t page) {
  page &= 7;
  const GlobalsBlock& g = globals();
  if (g.machine == kMachine128 && page == pageAtC000(g.paging)) return viewAddress(0xC000);
  return homeAddress(page);
}

uint32_t shownScreenAddress() {
  const GlobalsBlock& g = globals();
  if (g.machine == kMachine128 && (g.paging & kPagingScreen7)) return pageAddress(7);
  return viewAddress(0x4000);
}

uint32_t shownScreenBase() {
  const GlobalsBlock& g = globals();
  if ((g.paging & kPagingScreen7) || pageAtC000(g.paging) == 5) screenMemoryChanged();
  return shownScreenAddress() - 0x4000;
}

void setMachine(uint8_t machine, uint8_t paging) {
  GlobalsBlock& g = globals();
  // The boot put the 48K ROM in place; only a change of ROM copies one.
  const bool rom48 = g.paging & kPagingRom48 || g.machine != kMachine128;
  g.machine = machine == kMachine128 ? kMachine128 : kMachine48;
  g.paging = g.machine == kMachine128 ? paging : kPaging48Mode;
  if (rom48 != ((g.paging & kPagingRom48) != 0)) copyRom(g.paging & kPagingRom48);
  screenMemoryChanged();
}

void settlePages() {
  const GlobalsBlock& g = globals();
  const uint8_t page = pageAtC000(g.paging);
  if (g.machine == kMachine128 && hasFixedPlace(page)) {
    gba::dma3Copy32(viewAddress(0xC000), homeAddress(page), kPageSize);
    gba::dma3Copy32(viewAddress(0xC000), kPageTwin, kPageSize);
  }
}

void writePagingPort(uint8_t value) {
  GlobalsBlock& g = globals();
  if (g.machine != kMachine128 || (g.paging & kPagingLock)) return;
  const uint8_t was = g.paging;
  g.paging = value;
  const uint8_t from = pageAtC000(was), to = pageAtC000(value);
  if (from != to) {
    if (hasFixedPlace(from)) {
      mergeBack(from);
    } else {
      gba::dma3Copy32(viewAddress(0xC000), homeAddress(from), kPageSize);
    }
    bringIn(to);
  }
  if ((was ^ value) & kPagingRom48) copyRom(value & kPagingRom48);
  if (((was ^ value) & kPagingScreen7) || from == 5 || to == 5) screenMemoryChanged();
}

}  // namespace tmb
