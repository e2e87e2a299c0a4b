// The fixed part of the emulator image's cartridge header that the builder reads (little-endian,
// offsets from the image's first byte). The GBA's own header ends at 0xC0; emulator/boot/crt0.s
// lays these words out, and a host test checks them in the built image.
//
//   0xC0  4  the image's length: the builder's data starts this far in
//   0xC4  4  a branch over the record below to the start-up code
//   0xC8  4  "ROMS"
//   0xCC  4  the 48K ROM's cartridge address (0x08000000 + its offset; 16,384 bytes); the
//            Spectrum 128's ROM 0 follows it
//   0xD0  4  the number of 16,384-byte ROMs there (2: the 48K ROM, ROM 0)
#ifndef TAMBERLIN_LAYOUT_IMAGE_HEADER_H
#define TAMBERLIN_LAYOUT_IMAGE_HEADER_H

#include <stdint.h>

namespace tmb {

constexpr uint32_t kImageHeaderLength = 0xC0;
constexpr uint32_t kImageHeaderRomsMagic = 0xC8;
constexpr uint32_t kImageHeaderRoms = 0xCC;
constexpr uint32_t kImageHeaderRomCount = 0xD0;
constexpr uint32_t kImageHeaderEnd = 0xD4;
constexpr uint8_t kImageRomsMagic[4] = {'R', 'O', 'M', 'S'};
constexpr uint32_t kImageRomSize = 16384;

static_assert(kImageHeaderLength == 0xC0 && kImageHeaderRomsMagic == kImageHeaderLength + 8,
              "the record follows the length and the branch");
static_assert(kImageHeaderRoms == kImageHeaderRomsMagic + 4 && kImageHeaderRomCount == kImageHeaderRoms + 4 &&
                  kImageHeaderEnd == kImageHeaderRomCount + 4,
              "magic, ROM offset, ROM count");

}  // namespace tmb

#endif  // TAMBERLIN_LAYOUT_IMAGE_HEADER_H
