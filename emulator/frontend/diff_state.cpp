/*
 * Writes, checks and loads the difference form of a saved state, where each machine page is stored
 * as its difference from the same page rebuilt from the game's start. saveDiffState rebuilds each
 * start page in a scratch page and streams its difference behind the header. It fills the header
 * last and sets the sealed byte only at the very end. checkDiffState tests the signature, sealed
 * byte, version, machine, sizes, checksum and every page stream, in that order, and diffStateGame
 * ties a record to the cartridge's directory entry. loadDiffState rebuilds the start pages in
 * place, refuses when their sum differs from the saved one, then applies the streams over them.
 */
#include "frontend/diff_state.h"

#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "frontend/game_settings.h"
#include "frontend/game_start.h"
#include "frontend/menu.h"
#include "frontend/packed_state.h"
#include "frontend/sram_bytes.h"
#include "frontend/state_slots.h"
#include "frontend/text_renderer.h"
#include "gba/memory.h"
#include "input/button_actions.h"
#include "layout/rom_entry.h"
#include "machine/ay_chip.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/screen.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"
#include "system/settings.h"
#include "system/state_diff.h"

namespace tmb {

namespace {

// sizeof counts the string's NUL, so this is the signature's twelve letters only.
constexpr uint32_t kSignatureSize = sizeof kDiffSignature - 1;
static_assert(kSignatureSize == kSettingsSignatureSize, "the signature fills the bytes before the name");
static_assert(kDiffAyOffset + kAyRegisterCount == kDiffTapeOffset, "the chip's registers");
static_assert(kDiffTapeOffset + kTapeStateSize == kDiffSealedOffset, "the tape part");
static_assert(kDiffEntryOffset + kRomEntrySize == kDiffStartSumOffset, "the entry");
static_assert(kDiffPageSizesOffset + 2 * 8 == kDiffSizeOffset, "the page sizes");
static_assert(kDiffMachineOffset == kPackedMachineOffset && kDiffTapeOffset == kPackedTapeOffset,
              "the parts a 128's packed state has lie where it has them");

constexpr uint8_t kSealed = 1;
// T-states in one 128 frame; a loaded counter must lie within one frame either way.
constexpr int32_t kTStatesPerFrame128 = 70908;
constexpr uint8_t kForgotten = 2;  // no state, and no note (forgetDiffState)

using namespace sram;

bool signedAt(uint32_t at) { return bytesAre(at, kDiffSignature, kSignatureSize); }

// Fletcher's two sums over bytes 12 to the end, but the sealed byte and the
// checksum itself (so swapped or shifted bytes show too).
uint32_t checksum(uint32_t at, uint32_t size) {
  Fletcher sum;
  for (uint32_t i = kSignatureSize; i < size; ++i) {
    if (i == kDiffSealedOffset) continue;
    if (i == kDiffChecksumOffset) {
      // Together with the loop's ++i this moves from byte 284 to byte 288, passing over the four
      // checksum bytes.
      i += 3;
      continue;
    }
    sum.add(readByte(at + i));
  }
  return sum.value();
}

// A page's words summed, rotating: the start's pages as the state saw them.
uint32_t pageSum(const uint8_t* page) {
  const uint32_t* w = reinterpret_cast<const uint32_t*>(page);
  uint32_t sum = 0;
  // Each step rotates the sum left by one before adding the next word, so the same words in
  // another order give another sum.
  for (uint32_t i = 0; i < kPageSize / 4; ++i) sum = (sum << 1 | sum >> 31) + w[i];
  return sum;
}

const uint8_t* pagesOf(uint8_t machine) { return machine == kMachine128 ? kPages128 : kPages48; }
uint8_t pageCountOf(uint8_t machine) { return machine == kMachine128 ? 8 : 3; }

// `text`, then `more` when not null, into `out` (40 bytes with the NUL).
void message(char out[40], const char* text, const char* more = nullptr) { copyText(out, 40, text, more); }

// The directory begins at the image end: index 2 is at imageEnd + 2 * kRomEntrySize.
uint32_t entryAddress(uint32_t index) { return imageLayout().imageEnd + index * kRomEntrySize; }

// A 16 KB buffer the machine does not use while the menu is open or the game
// runs: on a 128 the PageStore's slot of the resident page (stale while that
// page lives in the view), on a 48K the selector's backup (used only while
// the selector is open).
uint32_t scratchPage() {
  if (globals().machine != kMachine128) return kSelectorBackupState;
  // The first PageStore slot that no page 0-7 maps is free; 0 when every slot is mapped, which
  // saveDiffState treats as having no buffer.
  for (uint32_t slot = 0; slot < kPageStoreSize / kPageSize; ++slot) {
    const uint32_t at = kPageStore + slot * kPageSize;
    bool used = false;
    for (uint8_t p = 0; p < 8; ++p) used = used || pageAddress(p) == at;
    if (!used) return at;
  }
  return 0;
}

}  // namespace

bool diffSignatureAt(uint32_t at) { return signedAt(at); }
uint32_t diffStateSize(uint32_t at) { return read32(at + kDiffSizeOffset); }

void forgetDiffState(uint32_t at) {
  // Only a signed record is marked, so an area that never held one stays without a signature.
  if (signedAt(at)) writeByte(at + kDiffSealedOffset, kForgotten);
}

uint32_t saveDiffState(uint32_t at, uint32_t capacity, uint32_t index, bool measureFirst, uint32_t* needed) {
  *needed = 0;
  const GlobalsBlock& g = globals();
  const uint32_t scratchAt = scratchPage();
  // Too little room even for the header returns 0 with `needed` left at 0.
  if (scratchAt == 0 || capacity < kDiffPagesOffset) return 0;
  uint8_t* scratch = gba::at<uint8_t>(scratchAt);
  uint16_t* table = stateMatchTable();
  const uint32_t entry = entryAddress(index);
  const GameStart start = gameStart(entry);
  const uint8_t* pages = pagesOf(g.machine);
  const uint8_t count = pageCountOf(g.machine);

  if (measureFirst) {
    uint32_t size = kDiffPagesOffset;
    for (uint8_t i = 0; i < count; ++i) {
      startPage(start, pages[i], scratchAt);
      // No output buffer is passed here; only the stream sizes are summed into `size`.
      size += diffPage(gba::at<const uint8_t>(pageAddress(pages[i])), scratch, nullptr, 0, table, kStateTableBits);
    }
    if (size > capacity) {
      *needed = size;
      return 0;
    }
  }

  // Any record there is no longer whole from here on.
  writeBytes(at, kDiffSignature, kSignatureSize);
  // The sealed byte is cleared before any page is written, so a write cut off from here on is
  // reported as cut short.
  writeByte(at + kDiffSealedOffset, 0);

  uint32_t offset = kDiffPagesOffset, startSum = 0;
  uint16_t sizes[8] = {};
  for (uint8_t i = 0; i < count; ++i) {
    startPage(start, pages[i], scratchAt);
    // Each start page is summed as rebuilt, so a load can tell whether the cartridge still
    // rebuilds the same start.
    startSum += pageSum(scratch);
    const uint8_t* now = gba::at<const uint8_t>(pageAddress(pages[i]));
    const uint32_t n = diffPage(now, scratch, gba::at<uint8_t>(at + offset), capacity - offset, table, kStateTableBits);
    // 0 means the stream did not fit the room left after the earlier pages.
    if (n == 0) {
      // Not measured on: packing what does not compress costs seconds.
      *needed = capacity + 1;
      // Marked forgotten rather than left at 0, so the check reports no state instead of a
      // cut-short one.
      writeByte(at + kDiffSealedOffset, kForgotten);
      return 0;
    }
    sizes[i] = static_cast<uint16_t>(n);
    offset += n;
  }

  const uint32_t size = offset;
  saveStateCommon(at, kDiffTapeOffset);
  const AyChip& chip = ayChip();
  writeByte(at + kDiffMachineOffset, g.machine);
  writeByte(at + kDiffMachineOffset + 1, g.paging);
  writeByte(at + kDiffMachineOffset + 2, chip.selected);
  // Byte 139 is written as 0.
  writeByte(at + kDiffMachineOffset + 3, 0);
  for (uint32_t r = 0; r < kAyRegisterCount; ++r) writeByte(at + kDiffAyOffset + r, chip.reg[r]);
  writeByte(at + kDiffKindOffset, static_cast<uint8_t>(start.kind));
  writeByte(at + kDiffPageCountOffset, count);
  writeByte(at + kDiffPageCountOffset + 1, 0);
  write32(at + kDiffIndexOffset, index);
  writeBytes(at + kDiffEntryOffset, gba::at<const uint8_t>(entry), kRomEntrySize);
  write32(at + kDiffStartSumOffset, startSum);
  // Sizes of unused page slots stay 0, as checkDiffState requires on a 48K.
  for (uint32_t i = 0; i < 8; ++i) write16(at + kDiffPageSizesOffset + 2 * i, sizes[i]);
  write32(at + kDiffSizeOffset, size);
  write32(at + kDiffChecksumOffset, checksum(at, size));
  // The seal is written last, after the checksum, so a record counts as whole only once every byte
  // is in place.
  writeByte(at + kDiffSealedOffset, kSealed);
  return size;
}

int32_t diffStateGame(uint32_t at) {
  const uint32_t index = read32(at + kDiffIndexOffset);
  // -1 when the index is past the directory, the entry's bytes differ, or the start's kind
  // differs.
  if (index >= frontEnd().entryCount) return -1;
  const uint32_t entry = entryAddress(index);
  if (!bytesAre(at + kDiffEntryOffset, gba::at<const uint8_t>(entry), kRomEntrySize)) return -1;
  if (readByte(at + kDiffKindOffset) != static_cast<uint8_t>(gameStart(entry).kind)) return -1;
  return static_cast<int32_t>(index);
}

bool loadDiffState(uint32_t at, uint32_t index, bool keepControls) {
  const uint8_t machine = readByte(at + kDiffMachineOffset);
  // The machine and paging are set first, so that pageAddress maps the pages of the saved machine.
  setMachine(machine, readByte(at + kDiffMachineOffset + 1));
  updateAyActive(true);
  uint8_t registers[kAyRegisterCount];
  for (uint32_t r = 0; r < kAyRegisterCount; ++r) registers[r] = readByte(at + kDiffAyOffset + r);
  ayLoad(ayChip(), registers, readByte(at + kDiffMachineOffset + 2));

  const GameStart start = gameStart(entryAddress(index));
  const uint8_t* pages = pagesOf(machine);
  const uint8_t count = pageCountOf(machine);
  uint32_t startSum = 0;
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t* page = gba::at<uint8_t>(pageAddress(pages[i]));
    // The start is rebuilt directly in the machine's page, and the difference is applied over it
    // below.
    startPage(start, pages[i], pageAddress(pages[i]));
    startSum += pageSum(page);
  }
  // On a mismatch the pages hold the rebuilt start rather than the game, so the caller must start
  // a game.
  if (startSum != read32(at + kDiffStartSumOffset)) return false;
  uint32_t offset = kDiffPagesOffset;
  for (uint8_t i = 0; i < count; ++i) {
    const uint32_t n = read16(at + kDiffPageSizesOffset + 2 * i);
    diffApply(gba::at<const uint8_t>(at + offset), n, gba::at<uint8_t>(pageAddress(pages[i])));
    offset += n;
  }
  // The controls the game's settings give now: the menu may have changed them
  // after the state was written as it opened.
  uint8_t map[sizeof globals().controlMap];
  // The controls are copied before loadStateCommon, which overwrites them with the state's own.
  for (uint32_t i = 0; i < sizeof map; ++i) map[i] = globals().controlMap[i];
  loadStateCommon(at, kDiffTapeOffset);
  if (keepControls) {
    for (uint32_t i = 0; i < sizeof map; ++i) globals().controlMap[i] = map[i];
  }
  // The slots' load keeps a parked core within a line; a 128's frame end may
  // leave it a few lines ahead, and a checked record goes on exactly.
  constexpr uint32_t kCounter = 44 + offsetof(GlobalsBlock, z80) + offsetof(Z80StateRecord, tStateCounter);
  const int32_t counter = static_cast<int32_t>(read32(at + kCounter));
  // A counter outside one frame either way is ignored, leaving the value loadStateCommon set.
  if (counter > -kTStatesPerFrame128 && counter < kTStatesPerFrame128) globals().z80.tStateCounter = counter;
  screenMemoryChanged();
  syncRomTrap();
  applyControlMap();
  return true;
}

DiffStateCheck checkDiffState(uint32_t at, uint32_t limit, char reason[40]) {
  message(reason, "No resume state");
  // Testing limit < at first keeps limit - at from wrapping around.
  if (limit < at || limit - at < kDiffPagesOffset || !diffSignatureAt(at)) return DiffStateCheck::kNone;
  const uint8_t sealed = readByte(at + kDiffSealedOffset);
  if (sealed == kForgotten) return DiffStateCheck::kNone;
  if (sealed != kSealed) {
    message(reason, "Resume cut short: ignored");
    return DiffStateCheck::kCutShort;
  }
  if (!stateVersionKnown(at)) {
    message(reason, "Resume of a newer version");
    return DiffStateCheck::kNewer;
  }
  const uint8_t machine = readByte(at + kDiffMachineOffset);
  const uint32_t size = read32(at + kDiffSizeOffset);
  // Set in advance, so that each size failure below reports "size".
  message(reason, "Resume damaged: size");
  if (machine > kMachine128 || readByte(at + kDiffPageCountOffset) != pageCountOf(machine)) {
    message(reason, "Resume damaged: machine");
    return DiffStateCheck::kDamaged;
  }
  if (size < kDiffPagesOffset || size > limit - at) return DiffStateCheck::kDamaged;
  uint32_t total = kDiffPagesOffset;
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t n = read16(at + kDiffPageSizesOffset + 2 * i);
    // Slots past the page count must be 0, and each page in use needs at least 2 bytes.
    if (i >= pageCountOf(machine) ? n != 0 : n < 2) return DiffStateCheck::kDamaged;
    total += n;
  }
  if (total != size) return DiffStateCheck::kDamaged;
  if (checksum(at, size) != read32(at + kDiffChecksumOffset)) {
    message(reason, "Resume damaged: checksum");
    return DiffStateCheck::kDamaged;
  }
  uint32_t offset = kDiffPagesOffset;
  for (uint32_t i = 0; i < pageCountOf(machine); ++i) {
    const uint32_t n = read16(at + kDiffPageSizesOffset + 2 * i);
    const DiffError e = diffCheck(gba::at<const uint8_t>(at + offset), n);
    if (e != DiffError::kOk) {
      char what[24] = "page 0: ";
      // Index 5 is the digit after "page ", so page 7 gives "page 7: ", followed by the error text
      // cut to 23 characters.
      what[5] = static_cast<char>('0' + pagesOf(machine)[i]);
      uint32_t k = 8;
      for (const char* t = diffErrorText(e); *t != 0 && k < sizeof what - 1; ++t) what[k++] = *t;
      what[k] = 0;
      message(reason, "Resume ", what);
      return DiffStateCheck::kDamaged;
    }
    offset += n;
  }
  message(reason, "Resume state intact");
  return DiffStateCheck::kIntact;
}

}  // namespace tmb
