// The Spectrum machine on the GBA, seen from outside: the ROM's start-up,
// the screen in every video mode, FLASH, the beeper and the frame rate.
#include <cmath>

#include "cartridge.h"
#include "menu_keys.h"

namespace tmb::test {
namespace {


// RAM offset in a snapshot file of a Z80 address.
constexpr size_t ram(uint16_t address) { return 27 + address - 0x4000; }

// A screen made of an idle program and a display file of our choosing.
Bytes screenSnapshot(const std::function<uint8_t(int x8, int y)>& pixels,
                     const std::function<uint8_t(int column, int row)>& attributes) {
  Bytes sna = snapshot(kHaltedProgram);
  for (int y = 0; y < 192; ++y) {
    for (int c = 0; c < 32; ++c) sna[ram(displayAddress(8 * c, y))] = pixels(c, y);
  }
  for (int row = 0; row < 24; ++row) {
    for (int c = 0; c < 32; ++c) sna[ram(static_cast<uint16_t>(0x5800 + 32 * row + c))] = attributes(c, row);
  }
  return sna;
}

// Spectrum colour v (blue bit 0, red bit 1, green bit 2) at normal or bright
// intensity, as 5-bit channels: what a GBA pixel of it must show.
struct Rgb5 {
  int r, g, b;
  bool operator==(const Rgb5& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb5 spectrumColour(int v, bool bright) {
  const int level = bright ? 31 : 24;
  return {v & 2 ? level : 0, v & 4 ? level : 0, v & 1 ? level : 0};
}
Rgb5 pixel(const std::vector<uint32_t>& screen, int x, int y) {
  const uint32_t p = screen[static_cast<size_t>(y) * harness::kScreenWidth + x];
  return {static_cast<int>((p >> 16) & 0xFF) >> 3, static_cast<int>((p >> 8) & 0xFF) >> 3,
          static_cast<int>(p & 0xFF) >> 3};
}
std::ostream& operator<<(std::ostream& os, const Rgb5& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

Gba& boot(Gba& gba, Bytes game, std::map<uint32_t, uint8_t> settings = {}) {
  settings[kSramShowIntro] = 0;
  start(gba, cartridge({{"Test", std::move(game)}}), settingsSram(settings));
  runToGame(gba);
  return gba;
}

TEST(Machine, RomStartsUpToItsScreen) {
  Gba gba;
  boot(gba, snapshot(kRomStartProgram), {{kSramVideoMode, 3}});
  gba.runFrames(240);
  gba.writePng(TMB_TEST_OUTPUT "/rom-start-up.png", nullptr);
  // The ROM has cleared the screen and printed its message on the bottom lines.
  int inked = 0;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; x += 8) inked += z80Byte(gba, displayAddress(x, y)) != 0;
  }
  int bottom = 0;
  for (int y = 176; y < 192; ++y) {
    for (int x = 0; x < 256; x += 8) bottom += z80Byte(gba, displayAddress(x, y)) != 0;
  }
  EXPECT_GT(bottom, 10) << "start-up message";
  EXPECT_EQ(inked, bottom) << "nothing else on the screen";
  EXPECT_EQ(z80Byte(gba, 0x5800), 0x38) << "white paper, black ink";
  // Waiting for a key in the ROM, with interrupts on: the frame counter runs.
  const uint16_t frames = z80Byte(gba, 23672) | z80Byte(gba, 23673) << 8;
  gba.runFrames(60);
  const uint16_t later = z80Byte(gba, 23672) | z80Byte(gba, 23673) << 8;
  EXPECT_NEAR(static_cast<uint16_t>(later - frames), 50, 2) << "FRAMES counts 50 interrupts a second";
}

TEST(Machine, FullScreenShowsEveryPixelInItsColour) {
  // Every ink/paper/bright combination, no FLASH, over a busy pixel pattern.
  auto pattern = [](int c, int y) { return static_cast<uint8_t>((c * 37) ^ (y * 11) ^ (y >> 2)); };
  auto attrs = [](int c, int row) { return static_cast<uint8_t>((row * 32 + c) & 0x7F); };
  Gba gba;
  boot(gba, screenSnapshot(pattern, attrs));
  gba.runFrames(5);
  const auto screen = gba.screen();
  gba.writePng(TMB_TEST_OUTPUT "/full-screen.png", nullptr);
  int wrong = 0;
  for (int y = 0; y < 160 && wrong < 5; ++y) {
    for (int x = 0; x < 240 && wrong < 5; ++x) {
      const int sx = x + 8;
      const uint8_t a = attrs(sx / 8, y / 8);
      const bool ink = pattern(sx / 8, y) & (0x80 >> (sx & 7));
      const Rgb5 want = spectrumColour(ink ? a & 7 : (a >> 3) & 7, a & 0x40);
      const Rgb5 got = pixel(screen, x, y);
      if (!(got == want)) {
        ++wrong;
        ADD_FAILURE() << "GBA pixel (" << x << "," << y << ") is " << got << ", Spectrum pixel (" << sx << ","
                      << y << ") is " << want;
      }
    }
  }
}

// Each third of the screen in its own paper colour, the first column yellow
// and the last white, so a screenshot shows where every edge went.
TEST(Machine, VideoModesPlaceAndScaleTheThirds) {
  auto attrs = [](int c, int row) -> uint8_t {
    if (c == 0) return 6 << 3;
    if (c == 31) return 7 << 3;
    return static_cast<uint8_t>((row < 8 ? 2 : row < 16 ? 4 : 1) << 3);  // red, green, blue
  };
  const Bytes sna = screenSnapshot([](int, int) { return 0; }, attrs);
  struct Mode {
    uint8_t mode;
    const char* name;
    int h1, h2, h3;
    bool firstColumnShown, lastColumnShown;
  };
  const Mode modes[] = {
      {0, "Full Screen", 64, 64, 64, false, false}, {1, "Scale X", 64, 64, 64, true, true},
      {2, "Scale Y", 53, 53, 53, true, false},      {3, "Scale X & Y", 53, 53, 53, true, true},
      {4, "Platform Genre", 64, 64, 32, true, true},
  };
  const Rgb5 red = spectrumColour(2, false), green = spectrumColour(4, false), blue = spectrumColour(1, false);
  const Rgb5 yellow = spectrumColour(6, false), white = spectrumColour(7, false);
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    Gba gba;
    boot(gba, sna, {{kSramVideoMode, m.mode}});
    gba.runFrames(3);
    const auto screen = gba.screen();
    gba.writePng(std::string(TMB_TEST_OUTPUT "/video-mode-") + std::to_string(m.mode) + ".png", nullptr);
    const struct {
      int from, to;
      Rgb5 colour;
    } bands[] = {{1, m.h1 - 2, red}, {m.h1 + 1, m.h1 + m.h2 - 2, green}, {m.h1 + m.h2 + 1, m.h1 + m.h2 + m.h3 - 2, blue}};
    for (const auto& band : bands) {
      for (int y = band.from; y <= band.to && y < 160; ++y) {
        ASSERT_EQ(pixel(screen, 120, y), band.colour) << "row " << y;
      }
      if (band.from < 160) {
        EXPECT_EQ(pixel(screen, 0, band.from) == yellow, m.firstColumnShown) << "left edge, row " << band.from;
        EXPECT_EQ(pixel(screen, 239, band.from) == white, m.lastColumnShown) << "right edge, row " << band.from;
      }
    }
    if (m.h1 + m.h2 + m.h3 < 158) {
      EXPECT_FALSE(pixel(screen, 120, m.h1 + m.h2 + m.h3 + 1) == blue) << "nothing below the screen";
    }
  }
}

TEST(Machine, FlashSwapsInkAndPaperEverySixteenFrames) {
  // Ink everywhere on the left half of each cell, FLASH white ink on black paper.
  Gba gba;
  boot(gba, screenSnapshot([](int, int) { return 0xF0; }, [](int, int) { return 0x87; }));
  std::vector<bool> inkShown;
  for (int i = 0; i < 200; ++i) {
    gba.runFrames(1);
    inkShown.push_back(pixel(gba.screen(), 120, 80) == spectrumColour(7, false));
  }
  std::vector<int> runs{1};
  for (size_t i = 1; i < inkShown.size(); ++i) {
    if (inkShown[i] == inkShown[i - 1]) {
      ++runs.back();
    } else {
      runs.push_back(1);
    }
  }
  ASSERT_GE(runs.size(), 8u);
  // 16 Spectrum frames at 50.03 a second are 19.1 GBA frames.
  for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 19, 2) << "phase " << i;
}

TEST(Machine, BeeperPlaysTheSquareWaveTheProgramMakes) {
  // loop: LD A,16; OUT (254),A; LD B,255; DJNZ $; XOR A; OUT (254),A; LD B,255; DJNZ $; JR loop
  const Bytes beeper = {0xF3, 0x3E, 0x10, 0xD3, 0xFE, 0x06, 0xFF, 0x10, 0xFE, 0xAF,
                        0xD3, 0xFE, 0x06, 0xFF, 0x10, 0xFE, 0x18, 0xEF};
  Gba gba;
  boot(gba, snapshot(beeper));
  gba.runFrames(30);
  gba.clearAudio();
  gba.runFrames(120);  // two seconds
  ASSERT_GT(gba.audio().size(), 2u * 60000);
  const Tone tone = measureTone(gba.audio());
  EXPECT_GT(tone.range, 1000) << "audible";
  // 7 + 11 + 7 + 3310 and 4 + 11 + 7 + 3310 + 12 T-states: 6,679 a period,
  // at 69,760 T-states per frame and 50.0275 frames a second.
  const double expected = 69760 * 50.0275 / 6679;
  EXPECT_NEAR(tone.hz, expected, expected * 0.02);
}

// A game starts on the core that leaves R alone; its first LD A,R hands
// over to the copy that counts, and R reads as a Z80's from there on, LD R,A
// included. Half a second without either hands back to the core that leaves
// R alone, until the next read. The next game starts without again.
TEST(Machine, RIsCountedWhileAGameUsesIt) {
  constexpr uint32_t kRUsed = kGlobals + 0x21;           // Z80StateRecord.rUsed
  constexpr uint32_t kSlotCountsR = kGlobals + 0x8E;     // GlobalsBlock.coreSlotCountsR
  constexpr uint32_t kSlot = 0x03000400;        // the core slot's handlers, after its flag tables
  const Bytes program = readFile(TMB_HARNESS_PROGRAMS "/r_register.bin");
  ASSERT_FALSE(program.empty());
  Gba gba;
  boot(gba, snapshot(program));
  const Bytes unreadTable = gba.read(kSlot, 1024);
  gba.runFrames(10);
  EXPECT_EQ(gba.read8(kRUsed), 0);
  EXPECT_EQ(gba.read8(kSlotCountsR), 0);
  gba.write(kZ80 + 0x9003, {1});  // go
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9004) == 1; }, 10));
  EXPECT_EQ(z80Byte(gba, 0x9001), 4) << "the second LD A,R less the first";
  EXPECT_EQ(z80Byte(gba, 0x9002), 0x3E) << "LD R,A of 0x37, five NOPs, LD A,R";
  EXPECT_NE(gba.read8(kRUsed), 0);
  EXPECT_EQ(gba.read8(kSlotCountsR), 1) << "the copy that counts R in the slot";
  EXPECT_NE(gba.read(kSlot, 1024), unreadTable);
  const uint8_t frames = z80Byte(gba, 0x9000);
  gba.runFrames(10);
  EXPECT_GE(z80Byte(gba, 0x9000), frames + 5) << "runs on";
  EXPECT_EQ(gba.read8(kSlotCountsR), 1) << "still counted after ten frames without R";
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kSlotCountsR) == 0; }, 30)) << "R never left alone";
  EXPECT_EQ(gba.read8(kRUsed), 0);
  EXPECT_EQ(gba.read(kSlot, 1024), unreadTable) << "the core that leaves R alone, back in the slot";
  gba.write(kZ80 + 0x9003, {2});  // the second pair of reads
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9004) == 2; }, 10));
  EXPECT_EQ(z80Byte(gba, 0x9005), 4) << "counted again from the next read";
  EXPECT_EQ(gba.read8(kSlotCountsR), 1);

  // The same game again from the selector: R left alone until it is used.
  openMenu(gba);
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  press(gba, kKeyA);  // the preview
  press(gba, kKeyA);  // the game
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  closeMenu(gba);
  gba.runFrames(5);
  EXPECT_EQ(z80Byte(gba, 0x9004), 0) << "started again";
  EXPECT_EQ(gba.read8(kRUsed), 0);
  EXPECT_EQ(gba.read8(kSlotCountsR), 0);
  EXPECT_EQ(gba.read(kSlot, 1024), unreadTable);
}

TEST(Machine, ThrottleHoldsFiftyFramesASecondAndOffRunsFaster) {
  Gba on;
  boot(on, snapshot(kHaltedProgram));
  EXPECT_NEAR(spectrumFrameRate(on, 4), 50.03, 0.3);
  Gba off;
  boot(off, snapshot(kHaltedProgram), {{kSramThrottle, 0}});
  EXPECT_GT(spectrumFrameRate(off, 2), 60);
}

}  // namespace
}  // namespace tmb::test
