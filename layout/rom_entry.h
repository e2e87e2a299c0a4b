// RomEntry: one game in the directory the builder appends behind the emulator image (32 bytes,
// little-endian). The list ends with an entry whose first byte is 0 (layout/cheats.h may mark
// the cheat table in it).
//
//   0   15  ROM name, blank-filled        16   4  data offset from the image end
//   15   1  0                             20   1  type: 0 ".SNA", 1 ".Z80", 2 a tape image
//                                                 (.TAP, .TZX; layout/tape_image.h)
//                                         21   1  game options: bits 0-3 video mode + 1 (TMB.INI
//                                                 "Video Mode"; 0: the global one), bit 7 set: a
//                                                 Spectrum 128; bit 4 set: a tape
//                                                 starts "From the tape" even when its
//                                                 image carries a loaded state; bit 5
//                                                 set: the controls are "Auto" (the
//                                                 ControlMap is where they start); bit
//                                                 6 is 0
//                                         22  10  ControlMap
//
// A Spectrum 128 snapshot always has the machine bit; a 48K snapshot has it when its game is set
// to run on a 128. The snapshot itself is stored as it is. A tape whose image names its machine
// takes the bit from there; other tapes follow their game's setting like 48K snapshots.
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
constexpr uint32_t kRomEntryOptions = 21;  // the video mode and the machine
constexpr uint32_t kRomEntryVideoMode = kRomEntryOptions;
constexpr uint32_t kRomEntryMachine = kRomEntryOptions;
constexpr uint32_t kRomEntryControlMap = 22;
constexpr uint32_t kRomEntryControlMapLength = 10;

constexpr uint8_t kRomEntryTypeSna = 0;
constexpr uint8_t kRomEntryTypeZ80 = 1;
constexpr uint8_t kRomEntryVideoModeMask = 0x0F;
constexpr uint8_t kRomEntryMachine128 = 0x80;
constexpr uint8_t kRomEntryFromTheTape = 0x10;
constexpr uint8_t kRomEntryAutoControls = 0x20;  // builders before it wrote 0 here

// The machine as the builder names it; byte 21 carries kMachine128K as kRomEntryMachine128.
constexpr uint8_t kMachine48K = 0;
constexpr uint8_t kMachine128K = 1;

static_assert(kRomEntryName == 0 && kRomEntryNameEnd == kRomEntryName + kRomEntryNameLength, "the name, then its 0");
static_assert(kRomEntryOffset == 16 && kRomEntryType == 20 && kRomEntryOptions == 21, "offset, type, options");
static_assert(kRomEntryControlMap == 22 && kRomEntryControlMap + kRomEntryControlMapLength == kRomEntrySize,
              "the ControlMap ends the entry");
static_assert(kRomEntrySize == 32, "RomEntry is 32 bytes");
static_assert((kRomEntryVideoModeMask & kRomEntryMachine128) == 0 && (kRomEntryVideoModeMask & kRomEntryFromTheTape) == 0 &&
                  (kRomEntryFromTheTape & kRomEntryMachine128) == 0 &&
                  ((kRomEntryVideoModeMask | kRomEntryMachine128 | kRomEntryFromTheTape) & kRomEntryAutoControls) == 0,
              "the options of byte 21 stay apart");

}  // namespace tmb

#endif
