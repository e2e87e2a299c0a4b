#include "frontend/state_slots.h"

#include "frontend/menu.h"
#include "gba/dma.h"
#include "gba/memory.h"
#include "input/button_actions.h"
#include "machine/paging.h"
#include "machine/screen.h"
#include "frontend/tape_game.h"
#include "machine/tape_deck.h"
#include "system/image_layout.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace tmb {

namespace {

// SavedState layout: the signature, then the name.
constexpr uint32_t kNameOffset = kSettingsSignatureSize;
constexpr uint32_t kGlobalsOffset = 44;
constexpr uint32_t kGlobalsKept = 92;  // Z80StateRecord, ControlMap, spare
constexpr uint32_t kRamOffset = 136;
constexpr uint32_t kRamStart = 0x4000;
constexpr uint32_t kRamSize = 0xC000;
static_assert(kRamOffset + kRamSize == kSavedStateSize, "SavedState size");
// Behind the RAM, the tape deck's part (zeros without a tape): the EWRAM
// slots have room up to the next slot, the SRAM slot up to 0x0E00C1C8.
constexpr uint32_t kTapeOffset = kSavedStateSize;
constexpr uint32_t kSlotSize = kTapeOffset + kTapeStateSize;
static_assert(kStateSlot1 + kSlotSize <= kStateSlot2 && kStateSlot2 + kSlotSize <= kSelectorBackupState &&
                  kSelectorBackupState + kSlotSize <= kPogoStartBlock,
              "the EWRAM slots, tape parts included, stay apart");
static_assert(kSramStateSlot + kSlotSize == 0x0E00C1C8 && kSramStateSlot + kSlotSize <= kGameSettings64K,
              "the SRAM slot ends before the per-game table of a 64 KB SRAM");
static_assert(kNameOffset + kNameBufferSize == kGlobalsOffset, "name field");
static_assert(kGlobalsKept == offsetof(GlobalsBlock, spare5A) + 2, "the kept globals end with the spare bytes");

constexpr char kEmptyName[] = "* Empty *";

// Addresses of the core's own tables and code: a state carries zeros there
// and a load keeps the running build's words, so any slot, SRAM included,
// loads into any build.
bool isMachineWord(uint32_t offset) {
  const uint32_t word = offset & ~3u;
  return word == offsetof(Z80StateRecord, szpTable) || word == offsetof(Z80StateRecord, memoryBase) ||
         word == offsetof(Z80StateRecord, resume);
}

// SRAM sits on an 8-bit bus: every access is one byte, through volatile so
// the compiler never merges them. EWRAM slots take the same path except for
// the RAM block, which they copy by DMA.
bool inSram(uint32_t slot) { return slot >= gba::SRAM_BASE; }

uint8_t readByte(uint32_t address) { return *gba::at<volatile uint8_t>(address); }
void writeByte(uint32_t address, uint8_t value) { *gba::at<volatile uint8_t>(address) = value; }

// The SRAM slot reaches to 0x0E00C1C8 (its tape part included): it needs the 64 KB of SRAM that flash
// cartridges carry.
bool sramHoldsSlot() { return sramIs64K(); }

// A game name up to its NUL, at most 31 characters, then a NUL: whatever a
// damaged slot holds, the NameBuffer stays terminated.
void copyName(uint32_t from, uint32_t to) {
  uint32_t n = 0;
  for (; n < kNameBufferSize - 1; ++n) {
    const uint8_t c = readByte(from + n);
    if (c == 0) break;
    writeByte(to + n, c);
  }
  writeByte(to + n, 0);
}

uint8_t* globalsBytes() { return reinterpret_cast<uint8_t*>(&globals()); }

void copyRamTo(uint32_t slot) {
  const uint32_t ram = kZ80Memory + kRamStart;
  if (!inSram(slot)) {
    gba::dma3Copy32(ram, slot + kRamOffset, kRamSize);
    return;
  }
  for (uint32_t i = 0; i < kRamSize; ++i) writeByte(slot + kRamOffset + i, readByte(ram + i));
}

void copyRamFrom(uint32_t slot) {
  const uint32_t ram = kZ80Memory + kRamStart;
  screenMemoryChanged();
  if (!inSram(slot)) {
    gba::dma3Copy32(slot + kRamOffset, ram, kRamSize);
    return;
  }
  for (uint32_t i = 0; i < kRamSize; ++i) writeByte(ram + i, readByte(slot + kRamOffset + i));
}

// A SavedState holds a 48K's RAM. While a 128 runs, slots 1 and 2 hold its
// pages (the PageStore), no slot takes its state and none is loaded over it
// (the menu rows say so); only the selector's backup keeps its view of
// 64 KB, the pages staying where they are.
bool slotTakes128(uint32_t slot) { return slot == kSelectorBackupState; }
bool running128() { return globals().machine == kMachine128; }

constexpr char kNot128Name[] = "- 48K games only -";

}  // namespace

void saveState(uint32_t slot) {
  if (inSram(slot) && !sramHoldsSlot()) return;
  if (running128() && !slotTakes128(slot)) return;
  writeSignatureAt(slot);

  // The name and its NUL; the bytes behind it keep what the slot held.
  copyName(kNameBuffer, slot + kNameOffset);

  const uint8_t* g = globalsBytes();
  for (uint32_t i = 0; i < kGlobalsKept; ++i) writeByte(slot + kGlobalsOffset + i, isMachineWord(i) ? 0 : g[i]);

  copyRamTo(slot);
  uint8_t tape[kTapeStateSize];
  tapeDeckSave(tape, imageLayout().imageEnd);
  for (uint32_t i = 0; i < kTapeStateSize; ++i) writeByte(slot + kTapeOffset + i, tape[i]);

  // The slot's menu row shows the new name at once. The SRAM save is only
  // ever made from the menu, so it does not ask.
  if (inSram(slot) || globals().frontEndMode == kModeMenu) redrawHighlightedRow();
}

void loadState(uint32_t slot) {
  if (running128() && !slotTakes128(slot)) return;
  if (!signatureAt(slot)) return;

  copyName(slot + kNameOffset, kNameBuffer);

  uint8_t* g = globalsBytes();
  for (uint32_t i = 0; i < kGlobalsKept; ++i) {
    if (!isMachineWord(i)) g[i] = readByte(slot + kGlobalsOffset + i);
  }
  // A counter far out of a line's range would hold off the next line end for
  // minutes; a parked core never has more than one line to run.
  Z80StateRecord& z = globals().z80;
  if (z.tStateCounter > kTStatesPerLine || z.tStateCounter < -kTStatesPerLine) z.tStateCounter = kTStatesPerLine;

  copyRamFrom(slot);
  uint8_t tape[kTapeStateSize];
  for (uint32_t i = 0; i < kTapeStateSize; ++i) tape[i] = readByte(slot + kTapeOffset + i);
  tapeDeckLoad(tape, imageLayout().imageEnd);
  syncRomTrap();

  drawStatusLine();
  applyControlMap();
}

void slotName(uint32_t slot, char out[32]) {
  uint32_t n = 0;
  if (running128() && !slotTakes128(slot)) {
    for (; kNot128Name[n] != 0; ++n) out[n] = kNot128Name[n];
  } else if (signatureAt(slot)) {
    for (; n < kNameBufferSize - 1; ++n) {
      const char c = static_cast<char>(readByte(slot + kNameOffset + n));
      if (c == 0) break;
      out[n] = c;
    }
  } else {
    for (; kEmptyName[n] != 0; ++n) out[n] = kEmptyName[n];
  }
  out[n] = 0;
}


}  // namespace tmb
