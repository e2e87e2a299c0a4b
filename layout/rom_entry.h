// RomEntry: one game in the directory the builder appends behind the emulator image (32 bytes,
// little-endian). The list ends with an entry whose first byte is 0 (layout/cheats.h may mark
// the cheat table in it).
//
//   0   15  ROM name, blank-filled        16   4  data offset from the image end
//   15   1  0                             20   1  type: 0 ".SNA", 1 ".Z80"
//                                         21   1  bits 0-6: video mode + 1 (0: the global one)
//                                                 bit 7: machine (0 Spectrum 48K, 1 Spectrum 128)
//                                         22  10  ControlMap
//
// A Spectrum 128 snapshot always has machine 1; a 48K snapshot has 1 when its game is set to
// run on a 128. The snapshot itself is stored as it is. Byte 21 holds both per-game choices
// because no other byte of the entry is free; images without a machine read as 48K.
#ifndef TAMBERLIN_LAYOUT_ROM_ENTRY_H
#define TAMBERLIN_LAYOUT_ROM_ENTRY_H

#include <stdint.h>

namespace tmb {

constexpr uint32_t kRomEntrySize = 32;
constexpr uint32_t kRomEntryName = 0;
constexpr uint32_t kRomEntryNameLength = 15;  // characters; byte 15 is always 0
constexpr uint32_t kRomEntryNameEnd = 15;
constexpr uint32_t kRomEntryOffset = 16;
constexpr uint32_t kRomEntryType = 20;
constexpr uint32_t kRomEntryMachine = 21;  // shares the byte with the video mode
constexpr uint32_t kRomEntryVideoMode = 21;
constexpr uint32_t kRomEntryControlMap = 22;
constexpr uint32_t kRomEntryControlMapLength = 10;

constexpr uint8_t kRomEntryTypeSna = 0;
constexpr uint8_t kRomEntryTypeZ80 = 1;

constexpr uint8_t kMachine48K = 0;
constexpr uint8_t kMachine128K = 1;
constexpr uint8_t kRomEntryMachineShift = 7;
constexpr uint8_t kRomEntryVideoModeMask = 0x7F;

// Byte 21 from its two fields, and each field from the byte.
constexpr uint8_t romEntryMachineByte(uint8_t machine, uint8_t videoModePlusOne) {
  return static_cast<uint8_t>(machine << kRomEntryMachineShift | (videoModePlusOne & kRomEntryVideoModeMask));
}
constexpr uint8_t romEntryMachine(uint8_t byte21) { return static_cast<uint8_t>(byte21 >> kRomEntryMachineShift); }
constexpr uint8_t romEntryVideoMode(uint8_t byte21) { return static_cast<uint8_t>(byte21 & kRomEntryVideoModeMask); }

static_assert(kRomEntryName == 0 && kRomEntryNameEnd == kRomEntryName + kRomEntryNameLength, "the name, then its 0");
static_assert(kRomEntryOffset == 16 && kRomEntryType == 20 && kRomEntryMachine == 21, "offset, type, machine");
static_assert(kRomEntryControlMap == 22 && kRomEntryControlMap + kRomEntryControlMapLength == kRomEntrySize,
              "the ControlMap ends the entry");
static_assert(kRomEntrySize == 32, "RomEntry is 32 bytes");
static_assert(romEntryMachine(romEntryMachineByte(kMachine128K, 6)) == kMachine128K &&
                  romEntryVideoMode(romEntryMachineByte(kMachine128K, 6)) == 6 && romEntryMachineByte(0, 0) == 0,
              "the two fields of byte 21 stay apart");

}  // namespace tmb

#endif
