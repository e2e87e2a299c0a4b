// The image as a cartridge: header, first boot on a new SRAM, settings taken
// from SRAM, the hardware set-up and the intro.
#include "cartridge.h"

namespace tmb::test {
namespace {

TEST(Boot, HeaderCarriesTitleCodesComplementAndLength) {
  const Bytes& image = emulatorImage();
  ASSERT_GT(image.size(), 0xC4u);
  // Assembles a little-endian word; byte 3 is cast first because a uint8_t promotes to int, and
  // shifting a value of 0x80 or more left by 24 would overflow a signed int.
  const uint32_t branch = image[0] | image[1] << 8 | image[2] << 16 | static_cast<uint32_t>(image[3]) << 24;
  // An ARM B word is 0xEA in the top byte plus (target - address - 8) / 4; from 0 to 0xC4 that is
  // 47 = 0x2F, so 0xEA00002F.
  EXPECT_EQ(branch, 0xEA000000u | ((0xC4 - 8) / 4)) << "B to the entry at 0xC4";
  // Every byte from 4 up to 0x9F must be zero.
  for (size_t i = 4; i < 0xA0; ++i) ASSERT_EQ(image[i], 0) << "logo area at " << i;
  // The title field is 12 bytes, padded with spaces; the four-byte code follows at 0xAC.
  EXPECT_EQ(std::string(image.begin() + 0xA0, image.begin() + 0xAC), "Tamberlin   ");
  EXPECT_EQ(std::string(image.begin() + 0xAC, image.begin() + 0xB0), "Home");
  EXPECT_EQ(image[0xB2], 0x96);
  uint8_t sum = 0;
  // The complement at 0xBD makes sum + complement + 0x19 wrap to zero: a sum of 0x10 gives 0 -
  // 0x10 - 0x19 = 0xD7.
  for (size_t i = 0xA0; i <= 0xBC; ++i) sum = static_cast<uint8_t>(sum + image[i]);
  EXPECT_EQ(image[0xBD], static_cast<uint8_t>(0 - sum - 0x19));
  EXPECT_EQ(image[0xBE], 0x80);
  EXPECT_EQ(image[0xBF], 0x00);
  const uint32_t length = image[0xC0] | image[0xC1] << 8 | image[0xC2] << 16 | static_cast<uint32_t>(image[0xC3]) << 24;
  // The header's length is the exact image size, so a directory that cartridge() appends starts at
  // that offset.
  EXPECT_EQ(length, image.size()) << "the builder's data starts at the length in the header";
  // The record the builder finds the Spectrum ROMs by (layout/image_header.h), behind a branch
  // over it to the start-up code.
  const uint32_t over = image[0xC4] | image[0xC5] << 8 | image[0xC6] << 16 | static_cast<uint32_t>(image[0xC7]) << 24;
  // A branch from 0xC4 to 0xD4 skips the 12-byte record: (0xD4 - 0xC4 - 8) / 4 = 2, so 0xEA000002.
  EXPECT_EQ(over, 0xEA000000u | ((0xD4 - 0xC4 - 8) / 4)) << "B over the record";
  EXPECT_EQ(std::string(image.begin() + 0xC8, image.begin() + 0xCC), "ROMS");
  // The pointer is stored as a ROM address; taking off the 0x08000000 base gives its offset in the
  // file.
  const uint32_t roms =
      (image[0xCC] | image[0xCD] << 8 | image[0xCE] << 16 | static_cast<uint32_t>(image[0xCF]) << 24) - 0x08000000u;
  EXPECT_EQ(image[0xD0], 2);
  // There must be room for two 16 KB ROMs before the compare reads them; only the first one is
  // checked against the 48K ROM file.
  ASSERT_LE(roms + 2 * 16384, image.size());
  const Bytes rom48 = readFile(TMB_SPECTRUM_ROM);
  ASSERT_EQ(rom48.size(), 16384u);
  EXPECT_TRUE(std::equal(rom48.begin(), rom48.end(), image.begin() + roms)) << "the 48K ROM, ROM 0 behind it";

  const std::string text(image.begin(), image.end());
  const size_t marker = text.find("SRAM_V");
  ASSERT_NE(marker, std::string::npos) << "save-type marker";
  // The marker must be followed by three ASCII digits.
  for (size_t i = marker + 6; i < marker + 9; ++i) EXPECT_TRUE(std::isdigit(image[i])) << "three-digit version";
}

TEST(Boot, NewSramGetsSignatureAndDefaultsAndTheIntroRuns) {
  Gba gba;
  // An SRAM of all 0xFF holds no signature, so the boot takes it as new and writes the defaults.
  start(gba, emulatorImage(), Bytes(harness::kSram64K, 0xFF));
  gba.runFrames(30);
  const Bytes s = gba.sram();
  EXPECT_EQ(std::string(s.begin(), s.begin() + 12), "Tamberlin!!!");
  const Bytes defaults = settingsSram();
  for (uint32_t i = 0x0C; i < 0x27; ++i) {
    // settingsSram() leaves the version byte 0x0D erased, so it is checked on its own below.
    if (i == 0x0D) continue;
    EXPECT_EQ(s[i], defaults[i]) << "SRAM byte " << i;
  }
  EXPECT_EQ(s[0x0D], 3) << "the block's format version";
  EXPECT_EQ(s[kSramResume], 1) << "Resume defaults to on";
  EXPECT_EQ(s[kSramAyStereo], 0) << "AY Stereo defaults to Mono";
  EXPECT_EQ(s[0x28], 1) << "Tape Sound defaults to on";
  EXPECT_EQ(s[0x29], 0) << "the Tape menu's Start defaults to the loaded state";
  // From 0x27 up, only the four bytes checked above may be written; 0x27 itself must stay erased.
  for (uint32_t i = 0x27; i < 0x100; ++i) {
    if (i == 0x28 || i == 0x29 || i == kSramResume || i == kSramAyStereo) continue;
    ASSERT_EQ(s[i], 0xFF) << "unused SRAM byte " << i;
  }

  // Mode 7 is the intro, which runs because Show Intro defaults to on.
  EXPECT_EQ(gba.read8(kFrontEndMode), 7) << "Show Intro defaults to on";
  EXPECT_EQ(gba.read8(kGlobals + 0x81), 1) << "Throttle";
  EXPECT_EQ(gba.read8(kGlobals + 0xBC), 1) << "audio Enabled";
  EXPECT_EQ(gba.read16(kGlobals + 0xA4), 256) << "X Length";
  EXPECT_EQ(gba.read8(kNameBuffer), 0) << "the NameBuffer is cleared at boot";
}

TEST(Boot, StoredSettingsReachTheGlobalsBlockAsTheyAre) {
  // A present signature is trusted: out-of-range values pass unchanged.
  const std::map<uint32_t, uint8_t> stored = {
      {0x0C, 3},    {0x0E, 0xF8}, {0x0F, 0xFF}, {0x10, 4},    {0x12, 0xF0}, {0x13, 0},    {0x14, 50},
      {0x16, 51},   {0x18, 52},   {0x1A, 1},    {0x1B, 1},    {0x1C, 2},    {0x1D, 0},    {0x1E, 3},
      {0x1F, 2},    {0x20, 1},    {0x21, 1},    {0x22, 0},    {0x23, 1},    {0x24, 2},    {kSramShowIntro, 0}};
  const std::map<uint32_t, uint32_t> globalsOffset = {
      {0x0C, 0x9F}, {0x0E, 0xA0}, {0x0F, 0xA1}, {0x10, 0xA2}, {0x12, 0xA4}, {0x13, 0xA5}, {0x14, 0xA6},
      {0x16, 0xA8}, {0x18, 0xAA}, {0x1A, 0x9C}, {0x1B, 0x9E}, {0x1C, 0x9D}, {0x1D, 0xBC}, {0x1E, 0x84},
      {0x1F, 0x85}, {0x20, 0x86}, {0x21, 0x80}, {0x22, 0x81}, {0x23, 0x82}, {0x24, 0xCC}, {0x25, 0xFB}};
  Gba gba;
  // A halted Z80 program, so only the boot's reading of the settings shows in the globals block.
  start(gba, cartridge({{"Halt", snapshot(kHaltedProgram)}}), settingsSram(stored));
  gba.runFrames(10);
  // Each stored SRAM byte must appear unchanged at its mapped offset; kSramShowIntro (0x25) maps
  // to 0xFB.
  for (auto [sram, value] : stored) {
    EXPECT_EQ(gba.read8(kGlobals + globalsOffset.at(sram)), value) << "SRAM byte " << sram;
  }
  EXPECT_EQ(gba.read8(kGlobals + 0x83), 0) << "Disassembler is never stored";
  // The stored Show Intro is 0, so the front end is not in mode 7.
  EXPECT_NE(gba.read8(kFrontEndMode), 7) << "no intro";
  // DISPCNT bits 10 and 11 enable BG2 and BG3.
  EXPECT_EQ(gba.ioRegister(0x04000000) & 0x0C00, 0x0C00) << "keyboard layer and scanlines shown";
}

TEST(Boot, DisplayTimersSoundAndInterruptAreSetUp) {
  Gba gba;
  start(gba, emulatorImage(), Bytes(harness::kSram64K, 0xFF));
  gba.runFrames(5);
  struct Reg {
    uint32_t address;
    uint16_t value;
    const char* name;
  };
  const Reg regs[] = {
      {0x04000000, 0x3300, "DISPCNT"},  {0x04000008, 0x9A00, "BG0CNT"},   {0x0400000A, 0x5C00, "BG1CNT"},
      {0x0400000C, 0x1800, "BG2CNT"},   {0x0400000E, 0x1900, "BG3CNT"},   {0x04000010, 16, "BG0HOFS"},
      {0x04000012, 160, "BG0VOFS"},     {0x04000014, 0xFF3F & 0x1FF, "BG1HOFS (9 bits kept)"},  {0x04000018, 160, "BG2HOFS"},
      {0x04000040, 0x00FF, "WIN0H"},    {0x04000048, 0x3F, "WININ"},      {0x0400004A, 0x3B, "WINOUT"},
      {0x04000050, 0x1048, "BLDCNT"},   {0x04000052, 0x0B00, "BLDALPHA"}, {0x04000080, 0x0077, "SOUNDCNT_L"},
      {0x04000084, 0x0080, "SOUNDCNT_X"}, {0x040000C6, 0xB640, "DMA1CNT_H"}, {0x04000102, 0x0080, "TM0CNT_H"},
      {0x04000106, 0x00C4, "TM1CNT_H"}, {0x04000200, 0x0010, "IE"},       {0x04000208, 1, "IME"},
  };
  for (const Reg& r : regs) EXPECT_EQ(gba.ioRegister(r.address), r.value) << r.name;
  // Bits 11 and 15 of SOUNDCNT_H are masked off, since those FIFO reset bits do not read back as
  // written.
  EXPECT_EQ(gba.ioRegister(0x04000082) & 0x77FF, 0xCB0E & 0x77FF) << "SOUNDCNT_H without its reset bits";
  // Timer 0 overflows every 0x10000 - 0xFBE8 = 1048 ticks; TM1CNT_H 0xC4 sets cascade, so timer 1
  // overflows after 0x10000 - 0xFEC0 = 320 of them.
  EXPECT_EQ(gba.timerReload(0), 0xFBE8);
  EXPECT_EQ(gba.timerReload(1), 0xFEC0);
  // Comparing the XOR of the two pointers accepts the buffers in either order.
  EXPECT_EQ(gba.read32(kGlobals + 0xB0) ^ gba.read32(kGlobals + 0xB4), 0x02012300u ^ 0x02012440u)
      << "the two sample buffers";
  // Palette entry 1 of bank 5 is at 0x05000000 + 160 + 2; 0x001F is full red in BGR555.
  EXPECT_EQ(gba.read16(0x05000000 + 5 * 32 + 2), 0x001F) << "bank 5: the virtual keyboard's selected key";
  // 0x03007FFC holds the address the BIOS jumps to on an interrupt.
  const uint32_t vector = gba.read32(0x03007FFC);
  EXPECT_EQ(vector & 3, 0u) << "the BIOS enters the interrupt handler as ARM code";
  EXPECT_GE(vector, 0x08000000u) << "in the cartridge's ROM: it runs once a frame";
  EXPECT_LT(vector, 0x0A000000u);
}

TEST(Boot, IntroCountsDownThenTheFirstGameLoadsUnderTheMenu) {
  Gba gba;
  start(gba, cartridge({{"First", snapshot(kHaltedProgram)}}), Bytes(harness::kSram64K, 0xFF));
  gba.runFrames(60);
  const uint32_t countdown = gba.read32(kIntroCountdown);
  // The countdown starts at 2656 and steps once per Spectrum frame. Sixty GBA frames run about 50
  // Spectrum frames, so it must lie between 2597 and 2655.
  EXPECT_LT(countdown, 2656u);
  EXPECT_GT(countdown, 2656u - 60) << "one step per emulated frame, about 50 a second";
  EXPECT_EQ(gba.read8(kNameBuffer), 0) << "no game before the intro ends";
  // 2,656 frames at 50.03 per second, about 3,170 GBA frames.
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) != 7; }, 3300));
  EXPECT_EQ(gba.read32(kIntroCountdown), 0u);
  // Six bytes hold "First" and its terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gba.read(kNameBuffer, 6).data())), "First");
}

TEST(Boot, AButtonEndsTheIntroWithinAFrameAsItsEndWould) {
  const struct {
    uint16_t key;
    const char* name;
  } buttons[] = {{harness::kKeyA, "A"}, {harness::kKeyB, "B"}, {harness::kKeyStart, "Start"}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    Gba gba;
    start(gba, cartridge({{"First", snapshot(kHaltedProgram)}}), Bytes(harness::kSram64K, 0xFF));
    gba.runFrames(60);
    ASSERT_EQ(gba.read8(kFrontEndMode), 7);
    // Right, Select and L together must not end the intro.
    gba.setKeys(harness::kKeyRight | harness::kKeySelect | harness::kKeyL);
    gba.runFrames(3);
    ASSERT_EQ(gba.read8(kFrontEndMode), 7) << "other buttons leave the intro running";
    gba.setKeys(b.key);
    // One emulated frame is at most two GBA frames.
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) != 7; }, 2));
    gba.setKeys(0);
    EXPECT_EQ(gba.read8(kFrontEndMode), 1) << "the menu slides open";
    EXPECT_EQ(gba.read32(kIntroCountdown), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gba.read(kNameBuffer, 6).data())), "First");
    // Mode 1 is the opening slide and mode 2 the open menu; the slide gets 60 frames.
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60)) << "the menu is open";
    gba.runFrames(10);
    EXPECT_EQ(gba.read8(kFrontEndMode), 2) << "the press that ended the intro does not act in the menu";
  }
}

}  // namespace
}  // namespace tmb::test
