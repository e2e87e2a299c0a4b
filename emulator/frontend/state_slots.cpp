#include "frontend/state_slots.h"
#include "frontend/game_settings.h"

#include "frontend/diff_state.h"
#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "frontend/menu.h"
#include "frontend/packed_state.h"
#include "frontend/sram_bytes.h"
#include "frontend/text_renderer.h"
#include "gba/dma.h"
#include "gba/memory.h"
#include "input/button_actions.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/screen.h"
#include "machine/tape/tape_deck.h"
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
// The state's format version, in the first of those spare bytes: 0 in every
// state written before versions (the same format), which still loads; a
// version this build does not know is not loaded.
constexpr uint32_t kVersionOffset = kGlobalsOffset + offsetof(GlobalsBlock, spare5A);
constexpr uint8_t kStateVersion = 1;

constexpr char kEmptyName[] = "* Empty *";
constexpr char kDamagedName[] = "* Damaged *";

// Addresses of the core's own tables and code: a state carries zeros there
// and a load keeps the running build's words, so any slot, SRAM included,
// loads into any build.
bool isMachineWord(uint32_t offset) {
  const uint32_t word = offset & ~3u;
  return word == offsetof(Z80StateRecord, szpTable) || word == offsetof(Z80StateRecord, memoryBase) ||
         word == offsetof(Z80StateRecord, resume);
}

// A slot is read and written a byte at a time (frontend/sram_bytes.h);
// EWRAM slots take the same path except for the RAM block, which they copy
// by DMA.
bool inSram(uint32_t slot) { return slot >= gba::SRAM_BASE; }
using namespace sram;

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
  // A state behind a tape image may lie at any byte of the cartridge.
  if (!inSram(slot) && ((slot + kRamOffset) & 3) == 0) {
    gba::dma3Copy32(slot + kRamOffset, ram, kRamSize);
    return;
  }
  for (uint32_t i = 0; i < kRamSize; ++i) writeByte(ram + i, readByte(slot + kRamOffset + i));
}

bool running128() { return globals().machine == kMachine128; }

bool versionKnown(uint32_t at) { return readByte(at + kVersionOffset) <= kStateVersion; }

// ---- the parts both forms share: name, kept globals, tape --------------------

void saveCommon(uint32_t slot, uint32_t tapeOffset) {
  // The name and its NUL; the bytes behind it keep what the slot held.
  copyName(kNameBuffer, slot + kNameOffset);
  const uint8_t* g = globalsBytes();
  for (uint32_t i = 0; i < kGlobalsKept; ++i) writeByte(slot + kGlobalsOffset + i, isMachineWord(i) ? 0 : g[i]);
  writeByte(slot + kVersionOffset, kStateVersion);
  uint8_t tape[kTapeStateSize];
  tapeDeckSave(tape, imageLayout().imageEnd);
  writeBytes(slot + tapeOffset, tape, kTapeStateSize);
}

void loadCommon(uint32_t slot, uint32_t tapeOffset) {
  copyName(slot + kNameOffset, kNameBuffer);
  uint8_t* g = globalsBytes();
  for (uint32_t i = 0; i < kGlobalsKept; ++i) {
    if (!isMachineWord(i) && kGlobalsOffset + i != kVersionOffset) g[i] = readByte(slot + kGlobalsOffset + i);
  }
  // A counter far out of a line end's range would hold off the next line end
  // for minutes; a parked core never has more than a pair of lines to run.
  Z80StateRecord& z = globals().z80;
  if (z.tStateCounter > kTStatesPerLinePair || z.tStateCounter < -kTStatesPerLinePair)
    z.tStateCounter = kTStatesPerLinePair;
  uint8_t tape[kTapeStateSize];
  readBytes(slot + tapeOffset, tape, kTapeStateSize);
  tapeDeckLoad(tape, imageLayout().imageEnd);
}

static_assert(kPackedNameOffset == kNameOffset && kPackedGlobalsOffset == kGlobalsOffset,
              "both forms keep the name and the globals in the same place");

// ---- where a 128's packed state lies ------------------------------------------
//
// While a 128 runs, slots 1 and 2 hold its pages (the PageStore): their
// packed states share the pool, slot 1 from its start upwards, slot 2 from
// its end downwards; the selector's backup takes the room between them. The
// SRAM slot holds either form in its fixed place.

uint32_t slotOneSize() { return packedStateSize(kPackedStatePool, kPackedStatePoolEnd, kPackedInSlot1); }
uint32_t slotTwoSize() { return packedStateSizeBelow(kPackedStatePoolEnd, kPackedStatePool, kPackedInSlot2); }

PackedPlace placeOf(uint32_t slot) {
  switch (slot) {
    case kStateSlot1: return kPackedInSlot1;
    case kStateSlot2: return kPackedInSlot2;
    case kSelectorBackupState: return kPackedInBackup;
    default: return kPackedInSram;
  }
}

// Where the slot's packed state begins (0: none there) and where it must end.
struct Place {
  uint32_t at;
  uint32_t limit;
};

Place packedPlace(uint32_t slot) {
  switch (slot) {
    case kStateSlot1:
      return {kPackedStatePool, kPackedStatePoolEnd};
    case kStateSlot2: {
      const uint32_t size = slotTwoSize();
      return {size != 0 ? kPackedStatePoolEnd - size : 0, kPackedStatePoolEnd};
    }
    case kSelectorBackupState:
      return {kPackedStatePool + slotOneSize(), kPackedStatePoolEnd - slotTwoSize()};
    default:
      return {kSramStateSlot, kSramStateSlotEnd};
  }
}

// The slot's 48K form counts unless its place holds a 128's pages now; the
// backup's form is the one of the machine it was saved from.
bool signed48K(uint32_t slot) {
  if (slot == kSelectorBackupState && frontEnd().backupMachine != kMachine48) return false;
  if (slot != kSelectorBackupState && !inSram(slot) && running128()) return false;
  return signatureAt(slot);
}

bool has48KForm(uint32_t slot) { return signed48K(slot) && versionKnown(slot); }

// Where the slot's intact packed state begins, whatever its version; 0: none.
uint32_t packedStateIn(uint32_t slot) {
  if (slot == kSelectorBackupState && frontEnd().backupMachine != kMachine128) return 0;
  const Place place = packedPlace(slot);
  return place.at != 0 && packedStateIntact(place.at, place.limit, placeOf(slot)) ? place.at : 0;
}

bool hasPackedForm(uint32_t slot) {
  const uint32_t at = packedStateIn(slot);
  return at != 0 && versionKnown(at);
}

// A state a later build wrote, in a format this one does not know.
bool holdsNewerState(uint32_t slot) {
  if (signed48K(slot) && !versionKnown(slot)) return true;
  const uint32_t at = packedStateIn(slot);
  return at != 0 && !versionKnown(at);
}

// Whether a slot without an intact state holds a damaged 128 state rather
// than none. The SRAM slot has one fixed place, and nothing but a 128's save
// writes that signature there: the signature tells, whatever the bytes behind
// it (a wrong size, trailer or place byte, a state cut short or zeroed). In
// EWRAM, where slot 2's state is found from its end and a replaced state is
// spoilt on purpose, only a header that holds together tells.
DiffStateCheck sramDiffCheck();

bool holdsDamagedState(uint32_t slot) {
  if (slot == kSelectorBackupState) return false;
  if (inSram(slot) && diffSignatureAt(slot)) return sramHoldsSlot() && sramDiffCheck() != DiffStateCheck::kNone;
  if (inSram(slot)) return sramHoldsSlot() && packedSignatureAt(slot);
  const Place place = packedPlace(slot);
  return place.at != 0 && packedStateSize(place.at, place.limit, placeOf(slot)) != 0;
}

// ---- one form replaces the other --------------------------------------------------

// A slot shows one state: the form not saved last is spoilt by one byte of
// its signature. The 128's pages are left alone (a 48K state under a 48K
// game run on a 128 may lie in a page it never used).
bool inPage(uint32_t address) {
  for (uint8_t p = 0; p < 8; ++p) {
    const uint32_t at = pageAddress(p);
    if (address >= at && address - at < kPageSize) return true;
  }
  return false;
}

void spoil(uint32_t address) { writeByte(address, static_cast<uint8_t>(~readByte(address))); }

void forget48KForm(uint32_t slot) {
  if (!inSram(slot) && slot != kSelectorBackupState && signatureAt(slot) && !inPage(slot)) spoil(slot);
}

// Slot 2's 48K state reaches into the pool over slot 1's packed header:
// while it is there, that header is spoilt already.
void forgetPackedForm(uint32_t slot) {
  if (slot == kStateSlot2 && slotTwoSize() != 0) spoil(kPackedStatePoolEnd - kPackedTrailerSize);
  if (slot == kStateSlot1 && slotOneSize() != 0 && !signatureAt(kStateSlot2)) spoil(kPackedStatePool);
}

// ---- messages -------------------------------------------------------------------

constexpr uint32_t kMessageSize = 40;

// `text` then "N KB".
void withKilobytes(const char* text, uint32_t bytes, char out[kMessageSize]) {
  uint32_t n = 0;
  for (; text[n] != 0 && n < kMessageSize - 16; ++n) out[n] = text[n];
  n = static_cast<uint32_t>(appendDecimal(out + n, (bytes + 1023) / 1024) - out);
  out[n++] = ' ';
  out[n++] = 'K';
  out[n++] = 'B';
  out[n] = 0;
}

// The save is refused: the StatusLine says why until the next game loads,
// a save succeeds or the menu opens again.
void refuseSave(uint32_t slot, uint32_t needed) {
  char text[kMessageSize];
  if (slot == kStateSlot1 && slotTwoSize() != 0) {
    withKilobytes("No room: slot 2 holds ", slotTwoSize(), text);
  } else if (slot == kStateSlot2 && slotOneSize() != 0) {
    withKilobytes("No room: slot 1 holds ", slotOneSize(), text);
  } else {
    withKilobytes(inSram(slot) ? "Too big for SRAM: " : "Too big for the slot: ", needed, text);
  }
  drawStatusMessage(text);
}

// ---- saving and loading each form -------------------------------------------------

void save48K(uint32_t slot) {
  writeSignatureAt(slot);
  saveCommon(slot, kTapeOffset);
  copyRamTo(slot);
  forgetPackedForm(slot);
}

// Where the slot's new packed state may go: from `at`, `limit` bytes (slot
// 2's ends at the pool's end, wherever that makes it begin).
Place roomFor(uint32_t slot) {
  switch (slot) {
    case kStateSlot1:
      return {kPackedStatePool, kPackedStatePoolEnd - kPackedStatePool - slotTwoSize()};
    case kStateSlot2:
      return {0, kPackedStatePoolEnd - kPackedStatePool - slotOneSize()};
    case kSelectorBackupState: {
      const Place place = packedPlace(slot);
      return {place.at, place.limit > place.at ? place.limit - place.at : 0};
    }
    default:
      return {kSramStateSlot, kSramStateSlotEnd - kSramStateSlot};
  }
}

// `size` bytes from `from` to `to`, which may overlap; one byte at a time
// (SRAM).
void moveBytes(uint32_t from, uint32_t to, uint32_t size) {
  if (to <= from) {
    for (uint32_t i = 0; i < size; ++i) writeByte(to + i, readByte(from + i));
  } else {
    for (uint32_t i = size; i != 0; --i) writeByte(to + i - 1, readByte(from + i - 1));
  }
}

// Packed once into the free room between the slots, then moved into place:
// a refusal leaves every slot as it was. Only when that room is too small is
// the state measured first and packed again straight into its place (where
// it may replace the slot's old state).
bool save128(uint32_t slot) {
  const Place room = roomFor(slot);
  const Place middle = packedPlace(kSelectorBackupState);
  const PackedPlace place = placeOf(slot);
  const uint32_t staged = middle.limit > middle.at ? packPages(middle.at, middle.limit - middle.at, place) : 0;
  if (slot == kSelectorBackupState && staged == 0) return false;
  const uint32_t size = staged != 0 ? staged : packPages(0, 0, place);
  if (size > room.limit) {
    refuseSave(slot, size);
    return false;
  }
  const uint32_t at = slot == kStateSlot2 ? kPackedStatePoolEnd - size : room.at;
  if (staged != 0) {
    moveBytes(middle.at, at, size);
  } else {
    packPages(at, size, place);
  }
  saveCommon(at, kPackedTapeOffset);
  sealPackedState(at, size);
  forget48KForm(slot);
  return true;
}

void load48K(uint32_t slot) {
  // The 48K's RAM goes into the view: a 128 leaves its paging and its chip.
  if (running128()) {
    setMachine(kMachine48, kPaging48Mode);
    updateAyActive(true);
  }
  loadCommon(slot, kTapeOffset);
  copyRamFrom(slot);
}

void load128(uint32_t at) {
  loadCommon(at, kPackedTapeOffset);
  unpackPages(at);
}

constexpr char kNotLoaded[] = "State damaged: not loaded";
constexpr char kNewer[] = "State of a newer version: not loaded";
constexpr char kOtherCartridge[] = "State of another cartridge";

// ---- the SRAM slot's difference form (frontend/diff_state.h) ------------------
//
// A directory game's state goes to the SRAM slot as its difference from the
// game's start when that fits below Resume's room (kResume64K), so a 128's
// state fits where its packed pages would not, and Resume keeps its place;
// else in the forms before (the 48K's whole RAM, a 128's packed pages).

// The running directory game's index; -1 in Pogoshell mode.
int32_t runningIndex() {
  const uint32_t entry = gba::at<GameSettingsState>(kGameSettingsState)->running.entry;
  const uint32_t imageEnd = imageLayout().imageEnd;
  if (globals().pogoSnapshot != 0 || entry < imageEnd || (entry - imageEnd) % kRomEntrySize != 0) return -1;
  const uint32_t index = (entry - imageEnd) / kRomEntrySize;
  return index < frontEnd().entryCount ? static_cast<int32_t>(index) : -1;
}

bool saveSramDiff() {
  const int32_t index = runningIndex();
  if (index < 0) return false;
  uint32_t needed = 0;
  return saveDiffState(kSramStateSlot, kResume64K - kSramStateSlot, static_cast<uint32_t>(index), true, &needed) != 0;
}

DiffStateCheck sramDiffCheck() {
  char reason[40];
  return diffSignatureAt(kSramStateSlot) ? checkDiffState(kSramStateSlot, kSramStateSlotEnd, reason)
                                         : DiffStateCheck::kNone;
}

// False, with the StatusLine saying why, when the slot's state is not loaded.
bool loadSramDiff() {
  const DiffStateCheck check = sramDiffCheck();
  if (check != DiffStateCheck::kIntact) {
    drawStatusMessage(check == DiffStateCheck::kNewer ? kNewer : kNotLoaded);
    return false;
  }
  const int32_t index = diffStateGame(kSramStateSlot);
  if (index < 0) {
    drawStatusMessage(kOtherCartridge);
    return false;
  }
  if (!loadDiffState(kSramStateSlot, static_cast<uint32_t>(index), false)) {
    // The cartridge's game there is not the one the state was saved against:
    // the running game starts again.
    loadCurrentGame();
    drawStatusMessage(kOtherCartridge);
    return false;
  }
  return true;
}

}  // namespace

bool saveStateIn(uint32_t slot) {
  if (inSram(slot) && !sramHoldsSlot()) return false;
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  if (inSram(slot) && saveSramDiff()) {
    // In the difference form.
  } else if (running128()) {
    if (!save128(slot)) {
      if (slot == kSelectorBackupState) f.backupMachine = kBackupLost;
      return false;
    }
  } else {
    save48K(slot);
  }
  if (slot == kSelectorBackupState) f.backupMachine = g.machine;

  // The slot's menu row shows the new name at once. The SRAM save is only
  // ever made from the menu, so it does not ask.
  if (inSram(slot) || g.frontEndMode == kModeMenu) {
    drawStatusLine();
    redrawHighlightedRow();
  }
  return true;
}

bool loadStateFrom(uint32_t slot) {
  if (inSram(slot) && diffSignatureAt(slot)) {
    if (!loadSramDiff()) return false;
  } else if (has48KForm(slot)) {
    load48K(slot);
  } else if (hasPackedForm(slot)) {
    load128(packedPlace(slot).at);
  } else {
    // The running game goes on as it was.
    if (holdsNewerState(slot)) {
      drawStatusMessage(kNewer);
    } else if (holdsDamagedState(slot)) {
      drawStatusMessage(kNotLoaded);
    }
    return false;
  }
  syncRomTrap();
  drawStatusLine();
  controlMapLoaded();
  applyControlMap();
  return true;
}

bool loadStateAt(uint32_t at, uint32_t length) {
  if (length >= kSlotSize && signatureAt(at) && versionKnown(at)) {
    load48K(at);
  } else if (packedStateIntact(at, at + length, kPackedInTape) && versionKnown(at)) {
    load128(at);
  } else {
    return false;
  }
  syncRomTrap();
  return true;
}

uint32_t saveStateAt(uint32_t at, uint32_t capacity) {
  if (!running128()) {
    if (capacity < kSlotSize) return 0;
    writeSignatureAt(at);
    saveCommon(at, kTapeOffset);
    copyRamTo(at);
    return kSlotSize;
  }
  const uint32_t size = packPages(at, capacity, kPackedInTape);
  if (size == 0) return 0;
  saveCommon(at, kPackedTapeOffset);
  sealPackedState(at, size);
  return size;
}

void saveStateCommon(uint32_t at, uint32_t tapeOffset) { saveCommon(at, tapeOffset); }
void loadStateCommon(uint32_t at, uint32_t tapeOffset) { loadCommon(at, tapeOffset); }
bool stateVersionKnown(uint32_t at) { return versionKnown(at); }

void saveState(uint32_t slot) { saveStateIn(slot); }
void loadState(uint32_t slot) { loadStateFrom(slot); }

void slotName(uint32_t slot, char out[32]) {
  uint32_t n = 0;
  uint32_t nameAt = 0;
  if (inSram(slot) && diffSignatureAt(slot)) {
    if (sramDiffCheck() == DiffStateCheck::kIntact) nameAt = slot;
  } else if (has48KForm(slot)) {
    nameAt = slot;
  } else if (hasPackedForm(slot)) {
    nameAt = packedPlace(slot).at;
  }
  if (nameAt != 0) {
    for (; n < kNameBufferSize - 1; ++n) {
      const char c = static_cast<char>(readByte(nameAt + kNameOffset + n));
      if (c == 0) break;
      out[n] = c;
    }
  } else {
    const char* text = holdsDamagedState(slot) ? kDamagedName : kEmptyName;
    for (; text[n] != 0; ++n) out[n] = text[n];
  }
  out[n] = 0;
}

}  // namespace tmb
