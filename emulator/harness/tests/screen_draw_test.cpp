// The game screen draw converts only what changed, so every drawn frame's OBJ
// tiles are compared here with a full conversion of the same memory, computed
// from the display file's own layout: through single cells, attributes, flash
// across phase turns, whole screens, a video mode change, the menu, a slot
// load and the selector, and every attribute rewritten draw after draw (the mask cache), with
// frameskip 1 so that changes also pile up over skipped frames.
#include <random>
#include <string>
#include <utility>

#include "cartridge.h"
#include "menu_keys.h"

namespace tmb::test {
namespace {

constexpr uint16_t kMailbox = 0x8100;
constexpr uint16_t kScratch = 0x9000;
constexpr uint32_t kObjTiles = 0x06010000;
constexpr uint32_t kSamplePosition = kGlobals + 0xB8;
constexpr uint32_t kFrameTick = kGlobals + 0xBB;
constexpr uint64_t kFrameCycles = 4 * harness::kCyclesPerFrame;

// 768 4-bit tiles, tile 32 r + c for cell (r, c), pixel 0 in the low nibble.
Bytes fullConversion(const Bytes& screen, int phase) {
  Bytes tiles(768 * 32);
  auto index = [](int colour, int bright) { return colour == 0 ? 8 : colour + 8 * bright; };
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 32; ++c) {
      const uint8_t attr = screen[0x1800 + 32 * r + c];
      int ink = index(attr & 7, (attr >> 6) & 1), paper = index((attr >> 3) & 7, (attr >> 6) & 1);
      if ((attr & 0x80) && phase) std::swap(ink, paper);
      for (int l = 0; l < 8; ++l) {
        const uint8_t b = screen[(r / 8) * 0x800 + l * 0x100 + (r % 8) * 32 + c];
        for (int x = 0; x < 8; ++x) {
          const int v = (b >> (7 - x)) & 1 ? ink : paper;
          tiles[32 * (32 * r + c) + 4 * l + x / 2] |= static_cast<uint8_t>(v << (4 * (x % 2)));
        }
      }
    }
  }
  return tiles;
}

class ScreenDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Bytes script = readFile(TMB_HARNESS_PROGRAMS "/screen_script.bin");
    ASSERT_FALSE(script.empty());
    start(gba, cartridge({{"Script", snapshot(script)}}), resumeOff(settingsSram({{kSramShowIntro, 0}, {kSramFrameskip, 1}})));  // frames of a
    // menu's opening that writes no state
    runToGame(gba);
  }

  // This frame drawn (or skipped) and the tick come: the Z80 has not run on.
  static bool frameDone(Gba& g) { return g.read8(kFrameTick) == 0xFF && g.read16(kSamplePosition) >= 320; }

  // Runs `frames` frame ends, comparing the tiles of each drawn one.
  void frames(int count, const std::string& what) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(gba.stepUntil([](Gba& g) { return !frameDone(g); }, kFrameCycles)) << what;
      ASSERT_TRUE(gba.stepUntil(frameDone, kFrameCycles)) << what;
      check(what);
    }
  }

  void check(const std::string& what) {
    const uint8_t counter = gba.read8(kFrameCounter);
    const uint8_t m = mode(gba);
    if ((counter & 3) < 1) return;  // frameskip 1: this one was skipped
    // The selector's preview renderer draws elsewhere; the first opening
    // frame is still drawn by the game's.
    if (m == 5 || m == 6 || (m == 4 && gba.read8(kSelectorSlideStep) > 1)) return;
    const Bytes expected = fullConversion(gba.read(kZ80 + 0x4000, 0x1B00), (counter >> 4) & 1);
    const Bytes tiles = gba.read(kObjTiles, expected.size());
    ++drawn;
    for (size_t i = 0; i < tiles.size(); ++i) {
      ASSERT_EQ(tiles[i], expected[i]) << what << ": tile " << i / 32 << " (row " << i / 32 / 32 << ", column "
                                       << i / 32 % 32 << "), frame counter " << int(counter) << ", mode " << int(m);
    }
  }

  // The script copies `bytes` to `to` with LDIR (or, with `go` 2, through
  // the stack: an even count); frames are compared until it is done and one more.
  void copy(uint16_t to, const Bytes& bytes, const std::string& what, uint8_t go = 1) {
    gba.write(kZ80 + kScratch, bytes);
    const uint16_t n = static_cast<uint16_t>(bytes.size());
    gba.write(kZ80 + kMailbox, {go, kScratch & 0xFF, kScratch >> 8, static_cast<uint8_t>(to), static_cast<uint8_t>(to >> 8),
                                static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    for (int i = 0; i < 8 && gba.read8(kZ80 + kMailbox) != 0; ++i) frames(1, what);
    ASSERT_EQ(gba.read8(kZ80 + kMailbox), 0) << what << ": the copy never finished";
    frames(1, what);
  }

  Bytes random(size_t n) {
    Bytes b(n);
    for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
    return b;
  }

  // A press and a release, each seen by two frame ends, all compared.
  void press(uint16_t keys, const std::string& what) {
    gba.setKeys(keys);
    frames(2, what);
    gba.setKeys(0);
    frames(2, what);
  }
  void enter(uint32_t row, const std::string& what) {
    for (int i = 0; i < 12 && currentRow(gba) != row; ++i) press(currentRow(gba) < row ? kKeyDown : kKeyUp, what);
    ASSERT_EQ(currentRow(gba), row);
    press(kKeyA, what);
  }
  void untilMode(uint8_t wanted, const std::string& what) {
    for (int i = 0; i < 80 && mode(gba) != wanted; ++i) frames(1, what);
    ASSERT_EQ(mode(gba), wanted) << what;
  }
  void openMenu(const std::string& what) {
    gba.setKeys(kKeySelect | kKeyStart);
    untilMode(1, what);
    gba.setKeys(0);
    untilMode(2, what);
  }
  void closeMenu(const std::string& what) {
    for (int i = 0; i < 8 && mode(gba) == 2; ++i) press(kKeyB, what);
    untilMode(0, what);
  }

  Gba gba;
  std::minstd_rand rng{16};
  int drawn = 0;
};

TEST_F(ScreenDrawTest, EveryDrawnFrameMatchesAFullConversion) {
  frames(4, "the snapshot's screen");
  copy(0x4000, random(0x1B00), "whole screen");
  copy(0x4000 + 0x0823, {0x5A}, "one display byte");
  copy(0x5800 + 0x1A7, {0x16}, "one attribute");
  copy(0x4000 + 0x1402, {0x81, 0x42}, "two bytes across a group's edge");
  // PUSH stores two bytes at once where SP is even, one by one where it is odd.
  copy(0x4000 + 0x0A40, random(0x40), "pushed to even addresses", 2);
  copy(0x4000 + 0x0307, random(0x40), "pushed to odd addresses", 2);
  copy(0x5800 + 0x0E1, random(0x20), "colours pushed to odd addresses", 2);
  copy(0x5800 + 0x2F0, random(0x10), "colours pushed up to the last", 2);
  copy(0x3FF0, random(0x20), "pushed from the ROM into the screen", 2);
  // A flashing cell across two phase turns, its flash taken off in between.
  copy(0x5800 + 0x64, {0xB8}, "flash on");
  frames(20, "flash across a phase turn");
  copy(0x5800 + 0x64, {0x38}, "flash off");
  frames(20, "after flash off");
  copy(0x5800, random(0x300), "every attribute");
  frames(34, "random flashing cells across two phase turns");

  // The menu slides over the running game; a video mode changes the sprites.
  openMenu("menu opening");
  copy(0x4000, random(0x1B00), "whole screen under the menu");
  enter(kVideo, "video menu");
  enter(0, "video mode menu");
  enter(3, "Scale X & Y");
  ASSERT_EQ(gba.read8(kGlobals + 0x9F), 3);
  copy(0x4000 + 0x1000, random(0x20), "a line under the menu");
  closeMenu("menu closing");

  // A slot load brings back screen memory drawn over since the save.
  openMenu("menu for the save");
  enter(kSave, "save menu");
  enter(0, "snapshot menu");
  enter(0, "save slot 1");
  closeMenu("menu closing after the save");
  copy(0x4000 + 0x0E0F, random(9), "cells drawn over after the save");
  frames(4, "game running");
  openMenu("menu for the load");
  enter(kLoad, "load menu");
  enter(0, "snapshot menu");
  enter(0, "load slot 1");
  frames(4, "after the load");
  closeMenu("menu closing after the load");

  // The selector: the game runs on under the preview; B restores the state
  // from before it opened, screen memory included.
  openMenu("menu for the selector");
  enter(kLoadNewRom, "selector opening");
  untilMode(5, "selector open");
  copy(0x4000, random(0x1B00), "whole screen under the selector");
  press(kKeyB, "selector closing");
  untilMode(2, "selector closed");
  frames(4, "after the selector");
  copy(0x5800 + 0x2FF, {0xC7}, "last attribute");
  closeMenu("menu closing after the selector");
  copy(0x4000 + 0x17FF, {0xFF}, "last display byte");
  frames(4, "game running");
  EXPECT_GT(drawn, 150);
}

// Every attribute rewritten draw after draw, as multicolour programs do: the
// rows' colours come from the mask cache once it is filled, with flashing,
// bright and border cells among them, a pixel or one cell's colour written
// in between, and flash phases turning.
TEST_F(ScreenDrawTest, ColoursAloneRewrittenEveryDrawMatchAFullConversion) {
  copy(0x4000, random(0x1B00), "whole screen");
  for (int i = 0; i < 8; ++i) copy(0x5800, random(0x300), "every attribute, again and again");
  copy(0x4000 + 0x1723, {0x5A}, "one display byte in the bottom third");
  for (int i = 0; i < 6; ++i) copy(0x5800, random(0x300), "every attribute after a pixel");
  copy(0x5800 + 0x2FF, {0xC7}, "the last cell's colours alone");
  for (int i = 0; i < 6; ++i) copy(0x5800, random(0x300), "every attribute after one cell's");
  frames(34, "flashing cells across two phase turns");
  for (int i = 0; i < 6; ++i) copy(0x5800, random(0x300), "every attribute after the turns");
  EXPECT_GT(drawn, 40);
}

}  // namespace
}  // namespace tmb::test
