// The sound chip's ARM loop, run on the GBA in mGBA, against the host's:
// every scenario's samples hash alike.
#include <gtest/gtest.h>

#include <string>

#include "ay_bench_script.h"
#include "gba_harness.h"
#include "machine128_bench_results.h"

namespace tmb {
namespace {

TEST(Machine128Gba, SoundChipOnTheGbaGivesTheHostsSamples) {
  harness::Gba gba;
  std::string error;
  ASSERT_TRUE(gba.loadImageFile(MACHINE128_BENCH_GBA, &error) && gba.start(&error)) << error;
  ASSERT_TRUE(gba.runUntil([](harness::Gba& g) { return g.read32(bench128::kReady) == bench128::kReadyMagic; }, 6000));
  for (uint32_t s = 0; s < aybench::kScenarioCount; ++s) {
    AyChip chip;
    ayReset(chip);
    uint8_t samples[aybench::kSamples];
    uint32_t hash = aybench::kHashStart;
    for (uint32_t frame = 0; frame < bench128::kHashFrames; ++frame) {
      aybench::beeperSamples(samples);
      aybench::playFrame(chip, static_cast<aybench::Scenario>(s), frame, samples);
      hash = aybench::hashSamples(hash, samples);
    }
    EXPECT_EQ(gba.read32(bench128::kAyHashes + 4 * s), hash) << "scenario " << s;
  }
}

}  // namespace
}  // namespace tmb
