/*
 * Packs the running Spectrum 128's eight RAM pages, paging, machine and sound chip into a state
 * read and written byte by byte, and checks and restores such a state. packPages first measures
 * (at 0) or writes pages, header fields and trailer; the caller then adds the name, globals and
 * tape part, and sealPackedState writes the signature and checksum over the finished bytes.
 * packedStateSize and packedStateSizeBelow do a cheap header-and-trailer check from the start or
 * the end, packedStateIntact adds the checksum and each page's packed form, and unpackPages
 * restores the machine and pages.
 */
#include "frontend/packed_state.h"

#include "frontend/sram_bytes.h"
#include "gba/memory.h"
#include "machine/ay_chip.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/screen.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "system/state_pack.h"

namespace tmb {

namespace {

// The literal's size counts its NUL, so this is 12, the signature's bytes alone.
constexpr uint32_t kSignatureSize = sizeof kPackedSignature - 1;
static_assert(kSignatureSize == kPackedNameOffset, "the signature fills the bytes before the name");
static_assert(kPackedAyOffset + kAyRegisterCount == kPackedTapeOffset, "the chip's registers");
static_assert(kPackedPageSizesOffset + 2 * kPackedPageCount == kPackedSizeOffset, "the page sizes");
// 248 bytes: the fixed header plus the trailer with no page bytes, below which nothing can be a
// state.
constexpr uint32_t kSmallest = kPackedPagesOffset + kPackedTrailerSize;
// A page packs to at most this; a size above it is no state of ours.
constexpr uint32_t kPagePackedMost = packBound(kPageSize);
static_assert(kPagePackedMost < 0x10000, "a page's packed size takes two bytes");

using namespace sram;

// The checksum's own four bytes are left out.
uint32_t checksum(uint32_t at, uint32_t size) {
  Fletcher sum;
  for (uint32_t i = 0; i < size; ++i) {
    if (i == kPackedChecksumOffset) i += 4;
    sum.add(readByte(at + i));
  }
  return sum.value();
}

const uint8_t* page(uint8_t p) { return gba::at<const uint8_t>(pageAddress(p)); }

}  // namespace

uint32_t packPages(uint32_t at, uint32_t capacity, PackedPlace place) {
  uint16_t* table = stateMatchTable();
  uint32_t sizes[kPackedPageCount];
  uint32_t offset = kPackedPagesOffset;
  for (uint8_t p = 0; p < kPackedPageCount; ++p) {
    uint8_t* dst = nullptr;
    uint32_t room = 0;
    if (at != 0) {
      // The room left always keeps the trailer's four bytes free; once the pages reach past that,
      // packing gives up before any header byte is written.
      if (capacity < offset + kPackedTrailerSize) return 0;
      dst = gba::at<uint8_t>(at + offset);
      room = capacity - offset - kPackedTrailerSize;
    }
    sizes[p] = pack(page(p), kPageSize, dst, room, table, kStateTableBits);
    if (sizes[p] == 0) return 0;
    offset += sizes[p];
  }
  const uint32_t size = offset + kPackedTrailerSize;
  // Measuring ends here, having written nothing.
  if (at == 0) return size;

  const GlobalsBlock& g = globals();
  const AyChip& chip = ayChip();
  writeByte(at + kPackedMachineOffset, g.machine);
  writeByte(at + kPackedMachineOffset + 1, g.paging);
  writeByte(at + kPackedMachineOffset + 2, chip.selected);
  writeByte(at + kPackedMachineOffset + 3, place);
  for (uint32_t r = 0; r < kAyRegisterCount; ++r) writeByte(at + kPackedAyOffset + r, chip.reg[r]);
  for (uint32_t p = 0; p < kPackedPageCount; ++p) write16(at + kPackedPageSizesOffset + 2 * p, sizes[p]);
  write32(at + kPackedSizeOffset, size);
  // The size repeated at the very end lets packedStateSizeBelow find a state from its top.
  write32(at + size - kPackedTrailerSize, size);
  return size;
}

void sealPackedState(uint32_t at, uint32_t size) {
  writeBytes(at, kPackedSignature, kSignatureSize);
  write32(at + kPackedChecksumOffset, checksum(at, size));
}

bool packedSignatureAt(uint32_t at) { return bytesAre(at, kPackedSignature, kSignatureSize); }

uint32_t packedStateSize(uint32_t at, uint32_t limit, PackedPlace place) {
  // Comparing limit with at first keeps limit - at from wrapping.
  if (limit < at || limit - at < kSmallest) return 0;
  if (readByte(at + kPackedMachineOffset + 3) != place) return 0;
  if (!packedSignatureAt(at)) return 0;
  const uint32_t size = read32(at + kPackedSizeOffset);
  if (size < kSmallest || size > limit - at) return 0;
  uint32_t pages = 0;
  for (uint32_t p = 0; p < kPackedPageCount; ++p) {
    const uint32_t n = read16(at + kPackedPageSizesOffset + 2 * p);
    if (n == 0 || n > kPagePackedMost) return 0;
    pages += n;
  }
  // The page sizes must exactly fill the gap between header and trailer: pages of 30000 bytes in
  // all give a size of 30248.
  if (kSmallest + pages != size || read32(at + size - kPackedTrailerSize) != size) return 0;
  return size;
}

uint32_t packedStateSizeBelow(uint32_t end, uint32_t floor, PackedPlace place) {
  if (end < floor || end - floor < kSmallest) return 0;
  // The trailer gives the start; the full header check then runs with `end` as the limit, so the
  // state must end exactly at `end`.
  const uint32_t size = read32(end - kPackedTrailerSize);
  if (size < kSmallest || size > end - floor) return 0;
  return packedStateSize(end - size, end, place) == size ? size : 0;
}

bool packedStateIntact(uint32_t at, uint32_t limit, PackedPlace place) {
  const uint32_t size = packedStateSize(at, limit, place);
  if (size == 0 || checksum(at, size) != read32(at + kPackedChecksumOffset)) return false;
  // Only a 128 state passes, since unpackPages always switches to the 128.
  if (readByte(at + kPackedMachineOffset) != kMachine128) return false;
  uint32_t offset = kPackedPagesOffset;
  for (uint32_t p = 0; p < kPackedPageCount; ++p) {
    const uint32_t n = read16(at + kPackedPageSizesOffset + 2 * p);
    // Each page's packed form is checked, with offsets advancing by the stored sizes as packPages
    // laid them out.
    if (!unpack(gba::at<const uint8_t>(at + offset), n, nullptr, kPageSize)) return false;
    offset += n;
  }
  return true;
}

void unpackPages(uint32_t at) {
  // Machine and paging are set before the registers and pages are loaded into it.
  setMachine(kMachine128, readByte(at + kPackedMachineOffset + 1));
  updateAyActive(true);
  uint8_t registers[kAyRegisterCount];
  for (uint32_t r = 0; r < kAyRegisterCount; ++r) registers[r] = readByte(at + kPackedAyOffset + r);
  ayLoad(ayChip(), registers, readByte(at + kPackedMachineOffset + 2));
  uint32_t offset = kPackedPagesOffset;
  for (uint8_t p = 0; p < kPackedPageCount; ++p) {
    const uint32_t n = read16(at + kPackedPageSizesOffset + 2 * p);
    unpack(gba::at<const uint8_t>(at + offset), n, gba::at<uint8_t>(pageAddress(p)), kPageSize);
    offset += n;
  }
  // The RAM behind the screen has just been replaced wholesale.
  screenMemoryChanged();
}

}  // namespace tmb
