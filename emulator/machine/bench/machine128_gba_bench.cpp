// The 128 groundwork's figures on the GBA: the benchmark image run in the
// mGBA harness, its timer counts printed.
//
//   machine128_gba_bench machine128_bench.gba
#include <cstdio>
#include <string>

#include "ay_bench_script.h"
#include "gba_harness.h"
#include "machine128_bench_results.h"

// Exit codes: 2 for bad usage; 1 when the image fails to load or start, or the ready word never
// appears within runUntil's limit of 6000.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: machine128_gba_bench machine128_bench.gba\n");
    return 2;
  }
  tmb::harness::Gba gba;
  std::string error;
  if (!gba.loadImageFile(argv[1], &error) || !gba.start(&error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Figures are read only after the image has written kReadyMagic, which it does last.
  if (!gba.runUntil([](tmb::harness::Gba& g) { return g.read32(bench128::kReady) == bench128::kReadyMagic; }, 6000)) {
    std::fprintf(stderr, "%s: the benchmark did not finish\n", argv[1]);
    return 1;
  }
  // word(base, index) reads the index-th 32-bit word from base, matching the image's 4 * index
  // stores.
  auto word = [&](uint32_t base, uint32_t index) { return gba.read32(base + 4 * index); };
  std::printf("Spectrum 128 groundwork on the GBA in mGBA, GBA cycles (a 50 Hz frame has 335,544):\n");
  std::printf("Sound chip, one frame of 320 samples mixed into the beeper's:\n");
  // The names follow the Scenario order, and the static_assert ties their count to it.
  const char* scenarios[] = {"three tones, no writes", "three tones, 14 writes a frame",
                             "tones + noise + envelope, 14 writes", "a volume write every line",
                             "noise on two channels, 8 writes", "an envelope that holds, 4 writes",
                             "a slow envelope on two channels, 6 writes"};
  static_assert(sizeof scenarios / sizeof *scenarios == tmb::aybench::kScenarioCount, "a name for each");
  for (uint32_t s = 0; s < tmb::aybench::kScenarioCount; ++s)
    std::printf("  %-36s %7u cycles  (%.1f a sample)\n", scenarios[s], word(bench128::kAyCycles, s),
                word(bench128::kAyCycles, s) / 320.0);
  const char* writes[] = {"tone period", "volume", "noise period", "envelope shape"};
  std::printf("One register write (changing it), from the cartridge ROM:\n");
  for (uint32_t k = 0; k < bench128::kWriteKinds; ++k)
    std::printf("  %-36s %7u cycles\n", writes[k], word(bench128::kWriteCycles, k));
  std::printf("One 16 KB page:\n");
  const char* copies[] = {"EWRAM to EWRAM by DMA3", "EWRAM to EWRAM by ldm/stm", "cartridge ROM to EWRAM by DMA3",
                          "two EWRAM pages exchanged, ldm/stm"};
  for (uint32_t m = 0; m < bench128::kCopyMethods; ++m)
    std::printf("  %-36s %7u cycles  (%.2f a byte)\n", copies[m], word(bench128::kCopyCycles, m),
                word(bench128::kCopyCycles, m) / 16384.0);
  const char* kinds[] = {"Z80 code (48K ROM)", "game-like page", "empty page", "random bytes"};
  bool packed = false;
  // The compressor section is printed only if some kind's size word is nonzero.
  for (uint32_t k = 0; k < bench128::kPageKinds; ++k) packed |= word(bench128::kPackResults, 3 * k) != 0;
  if (packed) {
    std::printf("State compressor, one 16 KB page:\n");
    for (uint32_t k = 0; k < bench128::kPageKinds; ++k) {
      const uint32_t size = word(bench128::kPackResults, 3 * k);
      // The size is shown as a share of 16 KB: for example, 4,096 bytes prints as 25.0%.
      std::printf("  %-22s %5u bytes (%4.1f%%)  compress %7u cycles  decompress %7u cycles\n", kinds[k], size,
                  100.0 * size / 16384, word(bench128::kPackResults, 3 * k + 1), word(bench128::kPackResults, 3 * k + 2));
    }
  }
  return 0;
}
