#include "machine/paging.h"

#include "gba/dma.h"
#include "machine/frame_loop.h"
#include "machine/gba_pointer.h"
#include "machine/screen.h"
#include "machine/tape/tape_deck.h"
#include "system/image_layout.h"

#if !defined(TMB_HOST)
// The core slot (boot/gba.ld): the flat core that leaves R alone is the
// IWRAM overlay's first bytes, each other core a load image of its own.
extern "C" const char __iwram_load[], __core_slot[], __core_flat_r_unread_end[];
extern "C" const char __core_flat_load[], __core_flat_end[];
extern "C" const char __core_slot128_load[], __core_slot128_end[];
extern "C" const char __core_slot128_r_unread_load[], __core_slot128_r_unread_end[];
#endif

namespace tmb {

namespace {

// The store's slot of a page that is not 5 or 2: pages 0, 1, 3, 4, 6, 7.
// The resident page's slot is stale while it lives in the view.
uint32_t storeAddress(uint8_t page) {
  static constexpr uint8_t kSlot[8] = {0, 1, 0, 2, 3, 0, 4, 5};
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

// The page at 0xC000 decides the core: the flat one while it is the
// resident page (or on a 48K), the paged one otherwise.
void findTopPage() {
  GlobalsBlock& g = globals();
  if (g.machine != kMachine128) {
    g.topBank = viewAddress(0);
    g.pagedCore = 0;
    return;
  }
  const uint8_t top = pageAtC000(g.paging);
  g.topBank = pageAddress(top) - 0xC000;
  g.pagedCore = top != g.residentPage || g.coreSlot == kSlotPaged;
}

// Page `page` (not 5 or 2) becomes the resident page: the view's 0xC000 goes
// back to the old one's slot and the new one comes in from its own.
void makeResident(uint8_t page) {
  GlobalsBlock& g = globals();
  if (page == g.residentPage) return;
  gba::dma3Copy32(viewAddress(0xC000), storeAddress(g.residentPage), kPageSize);
  gba::dma3Copy32(storeAddress(page), viewAddress(0xC000), kPageSize);
  g.residentPage = page;
}

bool hasFixedPlace(uint8_t page) { return page == 5 || page == 2; }

// Lines each page was selected at 0xC000 this frame, counted at the
// switches (no cost per line), and the page that led the last frame.
struct PagingTime {
  uint16_t lines[8];
  uint16_t since;  // the line of the last switch
  uint8_t leader;
  uint8_t slotFrames;  // frames in a row that speak for the core the slot does not hold
};
static_assert(sizeof(PagingTime) <= kPagingTimeSize, "PagingTime fits its place");

PagingTime& pagingTime() { return *block<PagingTime>(kPagingTime, sizeof(PagingTime)); }

// A new frame's count, after one led by `leader` (kNoLeader: none yet).
constexpr uint8_t kNoLeader = 0xFF;
void startPagingTime(uint8_t leader) {
  PagingTime& t = pagingTime();
  for (uint16_t& n : t.lines) n = 0;
  t.since = 0;
  t.leader = leader;
}

// The core slot's choice (paging.h): lines of a frame away from the
// resident page, to take the paged core (entered in two frames) and to give
// it back (left in 50). The paged core in the slot costs about a seventh
// more than the flat one a T-state, the ROM's about 3.6 times as much: the
// slot's pays from about a seventeenth of the frame away.
constexpr uint16_t kSlotPagedLines = kLinesPerFrame / 16;
constexpr uint16_t kSlotFlatLines = kLinesPerFrame / 40;
constexpr uint8_t kSlotPagedFrames = 2;
constexpr uint8_t kSlotFlatFrames = 50;

void chooseCoreSlot(uint16_t linesAway) {
  GlobalsBlock& g = globals();
  PagingTime& t = pagingTime();
  const bool paged = g.coreSlotWanted == kSlotPaged;
  const bool other = paged ? linesAway < kSlotFlatLines : linesAway >= kSlotPagedLines;
  t.slotFrames = other ? static_cast<uint8_t>(t.slotFrames + 1) : 0;
  if (t.slotFrames >= (paged ? kSlotFlatFrames : kSlotPagedFrames)) {
    g.coreSlotWanted = paged ? kSlotFlat : kSlotPaged;
    t.slotFrames = 0;
  }
}

uint16_t currentLine() {
  const uint16_t line = globals().samplePosition;
  return line < kLinesPerFrame ? line : kLinesPerFrame;
}

// The page at 0xC000 until `line`.
void countLines(uint8_t page, uint16_t line) {
  PagingTime& t = pagingTime();
  if (line > t.since) t.lines[page & 7] += line - t.since;
  t.since = line;
}

}  // namespace

uint32_t pageAddress(uint8_t page) {
  page &= 7;
  if (page == 5) return viewAddress(0x4000);
  if (page == 2) return viewAddress(0x8000);
  if (page == globals().residentPage) return viewAddress(0xC000);
  return storeAddress(page);
}

uint32_t z80ByteAddress(uint32_t address) {
  address &= 0xFFFF;
  const GlobalsBlock& g = globals();
  if (address < 0xC000 || g.machine != kMachine128) return viewAddress(address);
  return pageAddress(pageAtC000(g.paging)) + (address - 0xC000);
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
  if (g.machine == kMachine128) makeResident(0);
  g.residentPage = 0;
  startPagingTime(kNoLeader);
  pagingTime().slotFrames = 0;
  g.coreSlotWanted = kSlotFlat;  // loaded before the core runs again (loadCoreSlot)
  // The boot put the 48K ROM in place; only a change of ROM copies one.
  const bool rom48 = g.paging & kPagingRom48 || g.machine != kMachine128;
  g.machine = machine == kMachine128 ? kMachine128 : kMachine48;
  g.paging = g.machine == kMachine128 ? paging : kPaging48Mode;
  if (rom48 != ((g.paging & kPagingRom48) != 0)) copyRom(g.paging & kPagingRom48);
  findTopPage();
  screenMemoryChanged();
}

void clearPagesOutsideTheView() {
  auto clear = [](uint32_t address) {
    uint32_t* p = block<uint32_t>(address, kPageSize);
    for (uint32_t i = 0; i < kPageSize / 4; ++i) p[i] = 0;
  };
  if (globals().machine != kMachine128) {
    clear(viewAddress(0xC000));
    return;
  }
  for (uint8_t page = 0; page < 8; ++page) {
    if (!hasFixedPlace(page)) clear(pageAddress(page));
  }
}

void writePagingPort(uint8_t value) {
  GlobalsBlock& g = globals();
  if (g.machine != kMachine128 || (g.paging & kPagingLock)) return;
  const uint8_t was = g.paging;
  g.paging = value;
  const uint8_t from = pageAtC000(was), to = pageAtC000(value);
  if (from != to) {
    countLines(from, currentLine());
    findTopPage();
  }
  if ((was ^ value) & kPagingRom48) {
    copyRom(value & kPagingRom48);
    if (value & kPagingRom48) tapeRomPagedIn();
  }
  if (((was ^ value) & kPagingScreen7) || from == 5 || to == 5) screenMemoryChanged();
}

void pagingFrameEnd() {
  GlobalsBlock& g = globals();
  PagingTime& t = pagingTime();
  countLines(pageAtC000(g.paging), kLinesPerFrame);
  // The page selected longest this frame, 5 and 2 aside (they never move).
  uint8_t leader = g.residentPage;
  for (uint8_t page = 0; page < 8; ++page) {
    if (!hasFixedPlace(page) && t.lines[page] > t.lines[leader]) leader = page;
  }
  // Over half of two frames in a row: worth the exchange of two pages.
  if (leader != g.residentPage && t.lines[leader] > kLinesPerFrame / 2 && leader == t.leader) {
    makeResident(leader);
    findTopPage();
  }
  // The lines the new resident page would have left to a paged core.
  chooseCoreSlot(static_cast<uint16_t>(kLinesPerFrame - t.lines[g.residentPage]));
  startPagingTime(leader);
}

void loadCoreSlot() {
  GlobalsBlock& g = globals();
#if !defined(TMB_HOST)
  const auto addr = [](const char* p) { return reinterpret_cast<uint32_t>(p); };
  const uint32_t slot = addr(__core_slot);
  if (g.coreSlotWanted == kSlotPaged) {
    if (g.z80.rUsed) {
      gba::dma3Copy32(addr(__core_slot128_load), slot, addr(__core_slot128_end) - slot);
    } else {
      gba::dma3Copy32(addr(__core_slot128_r_unread_load), slot, addr(__core_slot128_r_unread_end) - slot);
    }
  } else if (g.z80.rUsed) {
    gba::dma3Copy32(addr(__core_flat_load), slot, addr(__core_flat_end) - slot);
  } else {  // the one the boot loads
    gba::dma3Copy32(addr(__iwram_load), slot, addr(__core_flat_r_unread_end) - slot);
  }
#endif
  g.coreSlot = g.coreSlotWanted;
  g.coreSlotCountsR = g.z80.rUsed != 0;
  findTopPage();
}

}  // namespace tmb
