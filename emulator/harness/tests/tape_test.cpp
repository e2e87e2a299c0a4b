// Tape games on the real image: the ROM starts, LOAD "" is typed, the blocks
// load (through the ROM trap or edge by edge) and the program runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "cartridge.h"
#include "tape_cartridge.h"

namespace tmb::test {
namespace {

constexpr uint32_t kTapeDeck = 0x0203B000;

class Tapes : public ::testing::Test {
 protected:
  // Boots the cartridge without the intro and closes the menu over the game.
  void boot(const Bytes& tape) {
    start(gba, cartridge({tapeGame("tape", tape)}), settingsSram({{kSramShowIntro, 0}}));
    runToGame(gba);
  }
  // Spectrum frames until the marker is set; -1 when it never is.
  int framesToMarker(int maxFrames) {
    const uint32_t first = frames();
    if (!gba.runUntil([](Gba& g) { return z80Byte(g, kMarkerAddress) == kMarker; }, maxFrames)) return -1;
    return static_cast<int>(frames() - first);
  }
  uint32_t frames() { return spectrumFrames; }
  Gba gba;
  uint32_t spectrumFrames = 0;
};

TEST_F(Tapes, StandardTapeLoadsThroughTheRomAndItsProgramRuns) {
  boot(tapeImage(basicAndCode(kMarkerProgram)));
  const bool loaded = gba.runUntil([](Gba& g) { return z80Byte(g, kMarkerAddress) == kMarker; }, 3000);
  gba.writePng(TMB_TEST_OUTPUT "/tape-standard.png", nullptr);
  std::printf("deck: playing %u block %u typing %u pc %04X\n", gba.read8(kTapeDeck + 4), gba.read32(kTapeDeck + 0x20),
              gba.read8(kTapeDeck + 6), gba.read16(kGlobals + 0x48));
  ASSERT_TRUE(loaded);
}

}  // namespace
}  // namespace tmb::test
