// The saved tape: the blocks that programs SAVE (the ROM's SA-BYTES, trapped)
// kept in the cartridge's SRAM, one room of 8 KB for all games of the
// cartridge (system/memory_map.h: kSavedTape64K, kSavedTape32K). A log of
// records that only grows at its end, checked and versioned. All values are
// little-endian; the room is read and written a byte at a time.
//
//   0   4  magic "TMBS"
//   4   1  version (kSavedTapeVersion)
//   5   3  0
//   8  12  commit slot A   20  12  commit slot B
//  32 ...  records, `used` bytes of them
//
// A commit slot: 0 4 sequence, 4 4 used (bytes of records), 8 4 checksum:
// sram::Fletcher (frontend/sram_bytes.h) over the slot's first 8 bytes, then
// the `used` bytes of records. The intact slot with the higher sequence is in
// force; a change writes its bytes first and then the other slot, so a write
// cut short (power off) leaves the log as it was before it.
//
// A record (a block as the ROM writes it, its parity byte left out: it
// follows from the others):
//   0  15  the game's name as the directory has it (the per-game table's too)
//  15   1  flag byte
//  16   2  length: data bytes
//  18 ...  the data
#ifndef TAMBERLIN_LAYOUT_SAVED_TAPE_H
#define TAMBERLIN_LAYOUT_SAVED_TAPE_H

#include <stdint.h>

namespace tmb {

constexpr uint8_t kSavedTapeMagic[4] = {'T', 'M', 'B', 'S'};
constexpr uint8_t kSavedTapeVersion = 1;
constexpr uint32_t kSavedTapeRoomSize = 0x2000;

constexpr uint32_t kSavedTapeVersionOffset = 4;
constexpr uint32_t kSavedTapeSlotA = 8;
constexpr uint32_t kSavedTapeSlotB = 20;
constexpr uint32_t kSavedTapeSlotSize = 12;
constexpr uint32_t kSavedTapeSlotSequence = 0;
constexpr uint32_t kSavedTapeSlotUsed = 4;
constexpr uint32_t kSavedTapeSlotChecksum = 8;
constexpr uint32_t kSavedTapeRecords = 32;

constexpr uint32_t kSavedRecordName = 0;
constexpr uint32_t kSavedRecordNameLength = 15;
constexpr uint32_t kSavedRecordFlag = 15;
constexpr uint32_t kSavedRecordLength = 16;
constexpr uint32_t kSavedRecordData = 18;

// The most a room can give the records, and one block's data at most.
constexpr uint32_t kSavedTapeRecordRoom = kSavedTapeRoomSize - kSavedTapeRecords;
constexpr uint32_t kSavedBlockMost = kSavedTapeRecordRoom - kSavedRecordData;

static_assert(kSavedTapeSlotA == kSavedTapeVersionOffset + 4 && kSavedTapeSlotB == kSavedTapeSlotA + kSavedTapeSlotSize,
              "the two commit slots follow the version and its padding");
static_assert(kSavedTapeRecords == kSavedTapeSlotB + kSavedTapeSlotSize, "the records follow the slots");
static_assert(kSavedRecordFlag == kSavedRecordName + kSavedRecordNameLength && kSavedRecordLength == kSavedRecordFlag + 1 &&
                  kSavedRecordData == kSavedRecordLength + 2,
              "a record's head: name, flag, length");
static_assert(kSavedBlockMost == 8142, "a block of at most 8,142 data bytes fits an empty room");

}  // namespace tmb

#endif  // TAMBERLIN_LAYOUT_SAVED_TAPE_H
