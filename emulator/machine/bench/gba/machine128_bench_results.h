// Where the 128 groundwork's GBA benchmark image leaves its figures, for the
// host side that reads them through the mGBA harness.
#ifndef TAMBERLIN_MACHINE_BENCH_MACHINE128_BENCH_RESULTS_H
#define TAMBERLIN_MACHINE_BENCH_MACHINE128_BENCH_RESULTS_H

#include <stdint.h>

namespace bench128 {

constexpr uint32_t kReady = 0x02030000;  // kReadyMagic once every figure is in
constexpr uint32_t kReadyMagic = 0x128BE4C0;
// GBA cycles per 320-sample frame of each sound scenario, then its FNV-1a
// hash over kHashFrames frames.
constexpr uint32_t kAyCycles = 0x02030010;
constexpr uint32_t kAyHashes = 0x02030030;
constexpr uint32_t kAyFrames = 60;
constexpr uint32_t kHashFrames = 60;
// GBA cycles of one register write that changes the register (kWrite*).
constexpr uint32_t kWriteCycles = 0x020300E0;
enum : uint32_t { kWriteTone, kWriteVolume, kWriteNoise, kWriteShape, kWriteKinds };
// GBA cycles of one 16 KB page move in EWRAM, by each method (kCopy*).
constexpr uint32_t kCopyCycles = 0x02030050;
enum : uint32_t {
  kCopyDma3,        // DMA3, 32-bit units
  kCopyLdmStm,      // ARM loop in IWRAM, 8 words a load and a store
  kCopyRomDma3,     // a 16 KB ROM bank from the cartridge into EWRAM by DMA3
  kSwapLdmStm,      // exchange two pages in place (page out and page in at once)
  kCopyMethods,
};
// The compressor: per sample page kind (kPage*), compressed size and GBA
// cycles to compress and to decompress one 16 KB page.
// 0xFFFFFFFF for the size: the page did not come back unchanged.
constexpr uint32_t kPackResults = 0x02030070;  // {size, compress, decompress} per kind
enum : uint32_t { kPageCode, kPageGame, kPageEmpty, kPageNoise, kPageKinds };

}  // namespace bench128

#endif  // TAMBERLIN_MACHINE_BENCH_MACHINE128_BENCH_RESULTS_H
