// Settings remembered per game: a video mode and controls chosen for one game
// come back when it starts again (from the selector, after a restart), another
// game starts with the defaults, "Forget Game Settings" drops them, and SRAM
// of the layout from before is read and kept as it was.
#include "cartridge.h"
#include "menu_keys.h"

namespace tmb::test {
namespace {

constexpr uint32_t kSram = 0x0E000000;
constexpr uint32_t kTable64K = 0xC200, kTable32K = 0x100;
constexpr uint32_t kVideoMode = kGlobals + 0x9F;
constexpr uint32_t kFrameskip = kGlobals + 0x84;
constexpr size_t kSlotEnd = 0x100 + 49288 + 64;  // the SavedState and its tape part
constexpr uint8_t kDefaultFrameskip = 4;  // "Auto"

const std::array<uint8_t, 10> kAlphaKeys = {5, 3, 25, 10, 15, 14, 30, 35, 11, 2};
const std::array<uint8_t, 10> kBetaKeys = {45, 5, 25, 10, 41, 42, 44, 43, 11, 2};

Bytes cart() {
  const Bytes mover = readFile(TMB_SAMPLES_DIR "/mover.sna");
  return cartridge({{"Alpha", mover, 0, kAlphaKeys}, {"Beta", mover, 0, kBetaKeys}});
}

std::string name(Gba& gba) { return reinterpret_cast<const char*>(gba.read(kNameBuffer, 32).data()); }
Bytes keys(Gba& gba) { return gba.read(kControlMap, 10); }
Bytes bytesOf(const std::array<uint8_t, 10>& a) { return Bytes(a.begin(), a.end()); }

// Menu rows: Video > Mode > "Scale X & Y"; Emulation > Frameskip > "2"; Control > Quick
// Redefine > "Cursor".
void chooseForTheRunningGame(Gba& gba) {
  openMenu(gba);
  enter(gba, kVideo);
  enter(gba, 0);
  enter(gba, 3);
  press(gba, kKeyB);
  press(gba, kKeyB);
  enter(gba, kEmulation);
  enter(gba, 0);
  enter(gba, 2);
  press(gba, kKeyB);
  press(gba, kKeyB);
  enter(gba, kControl);
  enter(gba, 1);
  enter(gba, 1);  // Cursor; the row goes back by itself
  closeMenu(gba);
}

// "Load New ROM", then the game on list row `row` taken (A previews, A again takes).
void takeFromSelector(Gba& gba, uint32_t row) {
  openMenu(gba);
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  while (gba.read16(kSelectorRow) != row) press(gba, gba.read16(kSelectorRow) < row ? kKeyDown : kKeyUp);
  press(gba, kKeyA);
  press(gba, kKeyA);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  closeMenu(gba);
}

TEST(GameSettings, ChosenForOneGameTheyComeBackForItAloneUntilForgotten) {
  Gba gba;
  start(gba, cart(), settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);
  ASSERT_EQ(name(gba).substr(0, 5), "Alpha");
  EXPECT_EQ(keys(gba), bytesOf(kAlphaKeys));
  chooseForTheRunningGame(gba);
  const Bytes cursor = keys(gba);
  EXPECT_NE(cursor, bytesOf(kAlphaKeys));
  EXPECT_EQ(gba.read8(kVideoMode), 3);

  Bytes sram = gba.sram();
  EXPECT_EQ(sram[kSramVideoMode], 0) << "the global video mode stays the default";
  EXPECT_EQ(sram[kSramFrameskip], kDefaultFrameskip);
  EXPECT_EQ(std::string(sram.begin() + kTable64K, sram.begin() + kTable64K + 8), "TMBGAMES");
  const size_t record = kTable64K + 16;
  EXPECT_EQ(std::string(sram.begin() + record, sram.begin() + record + 15), std::string("Alpha") + std::string(10, '\0'))
      << "the name as the directory has it";
  EXPECT_EQ(Bytes(sram.begin() + record + 15, sram.begin() + record + 18), (Bytes{1, 3, 2})) << "used, mode, frameskip";
  EXPECT_EQ(Bytes(sram.begin() + record + 30, sram.begin() + record + 40), cursor);

  takeFromSelector(gba, 1);
  EXPECT_EQ(name(gba).substr(0, 4), "Beta");
  EXPECT_EQ(gba.read8(kVideoMode), 0) << "Beta starts with the defaults";
  EXPECT_EQ(gba.read8(kFrameskip), kDefaultFrameskip);
  EXPECT_EQ(keys(gba), bytesOf(kBetaKeys));
  EXPECT_EQ(gba.read16(kGlobals + 0x96), 64) << "Full Screen's geometry applied";

  // A look at Alpha in the selector, then B: Beta comes back as it was, and neither game's
  // record learns of the other's values.
  openMenu(gba);
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  press(gba, kKeyUp);
  press(gba, kKeyA);
  EXPECT_EQ(gba.read8(kVideoMode), 3) << "the preview runs Alpha with its settings";
  gba.runFrames(10);
  gba.writePng(TMB_TEST_OUTPUT "/selector-preview-own-mode.png", nullptr);
  press(gba, kKeyB);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  frameEnds(gba);
  closeMenu(gba);
  EXPECT_EQ(name(gba).substr(0, 4), "Beta");
  EXPECT_EQ(gba.read8(kVideoMode), 0);
  EXPECT_EQ(keys(gba), bytesOf(kBetaKeys));
  EXPECT_EQ(gba.sram()[record + 40 + 15], 0xFF) << "Beta has no record";
  EXPECT_EQ(gba.sram()[record + 16], 3) << "Alpha's record as it was";

  takeFromSelector(gba, 0);
  EXPECT_EQ(name(gba).substr(0, 5), "Alpha");
  EXPECT_EQ(gba.read8(kVideoMode), 3) << "Alpha's own mode is back";
  EXPECT_EQ(gba.read16(kGlobals + 0x96), 53) << "and applied";
  EXPECT_EQ(gba.read8(kFrameskip), 2);
  EXPECT_EQ(keys(gba), cursor);

  // The cartridge started again: Alpha, the first game, comes with its settings at once.
  sram = gba.sram();
  Gba again;
  start(again, cart(), sram);
  runToGame(again);
  EXPECT_EQ(again.read8(kVideoMode), 3);
  EXPECT_EQ(keys(again), cursor);
  again.writePng(TMB_TEST_OUTPUT "/game-settings-alpha.png", nullptr);

  openMenu(again);
  enter(again, kEmulation);
  enter(again, 8);  // "Forget Game Settings"
  again.writePng(TMB_TEST_OUTPUT "/menu-forget-game-settings.png", nullptr);
  closeMenu(again);
  EXPECT_EQ(again.read8(kVideoMode), 0);
  EXPECT_EQ(again.read8(kFrameskip), kDefaultFrameskip);
  EXPECT_EQ(keys(again), bytesOf(kAlphaKeys));
  EXPECT_EQ(again.sram()[record + 15], 0) << "the record is free";
}

// SRAM as cartridges had it before: settings and a full SRAM slot, nothing behind it. The
// table is made beside them and they stay byte for byte; on a 32 KB SRAM, which holds no
// slot, it takes the slot's place.
TEST(GameSettings, SramOfTheLayoutBeforeIsReadAndKept) {
  for (const size_t size : {harness::kSram64K, harness::kSram32K}) {
    SCOPED_TRACE(size);
    Bytes old = settingsSram({{kSramShowIntro, 0}, {kSramVideoMode, 1}, {kSramFrameskip, 1}});
    old.resize(size, 0xFF);
    for (size_t i = 0x100; i < std::min(kSlotEnd, size); ++i) old[i] = static_cast<uint8_t>(i * 7);
    // On the 64 KB SRAM the slot holds a 48K state (its signature): Resume finds no room beside it.
    if (size == harness::kSram64K) std::copy_n("Tamberlin!!!", 12, old.begin() + 0x100);
    Gba gba;
    gba.setSramSize(size);
    start(gba, cart(), old);
    runToGame(gba);
    EXPECT_EQ(gba.read8(kVideoMode), 1) << "no record yet: the stored global mode";
    EXPECT_EQ(gba.read8(kFrameskip), 1);
    chooseForTheRunningGame(gba);
    const Bytes now = gba.sram();
    // The layout before had no Tape Sound byte: its erased 0xFF reads as on and is stored as 1.
    Bytes block(old.begin(), old.begin() + 0x100);
    block[kSramTapeSound] = 1;
    block[0x29] = 0;  // nor the Tape menu's Start: its 0xFF reads as Loaded and is stored as 0
    block[0x0D] = 3;  // the block's version, where the layout before left the byte as it found it
    block[kSramResume] = 1;  // Resume, on: a block without the version reads it as the default
    block[kSramAyStereo] = 0;  // AY Stereo, Mono: the same
    EXPECT_EQ(Bytes(now.begin(), now.begin() + 0x100), block) << "the settings block as it was";
    const size_t table = size == harness::kSram64K ? kTable64K : kTable32K;
    if (size == harness::kSram64K) {
      EXPECT_EQ(Bytes(now.begin() + 0x100, now.begin() + kSlotEnd), Bytes(old.begin() + 0x100, old.begin() + kSlotEnd))
          << "the SRAM slot as it was";
    }
    EXPECT_EQ(std::string(now.begin() + table, now.begin() + table + 8), "TMBGAMES");
    EXPECT_EQ(now[table + 12], 1) << "the table's version";
    EXPECT_EQ(now[table + 16 + 16], 3);
  }
}

// A table a later build made in a format of its own (version 2) is neither read nor written
// over: the games keep their settings there, and the choices made here go to the global settings.
TEST(GameSettings, ATableOfALaterFormatIsLeftAsItIs) {
  Bytes sram = settingsSram({{kSramShowIntro, 0}});
  sram.resize(harness::kSram64K, 0xFF);
  const Bytes header = {'T', 'M', 'B', 'G', 'A', 'M', 'E', 'S', 0x8C, 0x01, 40, 0, 2, 0, 0, 0};
  std::copy(header.begin(), header.end(), sram.begin() + kTable64K);
  const size_t record = kTable64K + 16;
  const std::string alpha = "Alpha";
  std::fill(sram.begin() + record, sram.begin() + record + 40, 0);
  std::copy(alpha.begin(), alpha.end(), sram.begin() + record);
  sram[record + 15] = 1;  // used
  sram[record + 16] = 5;  // a video mode, in that format or not
  Gba gba;
  start(gba, cart(), sram);
  runToGame(gba);
  ASSERT_EQ(name(gba).substr(0, 5), "Alpha");
  EXPECT_EQ(gba.read8(kVideoMode), 0) << "the record is not read";
  chooseForTheRunningGame(gba);
  const Bytes now = gba.sram();
  EXPECT_TRUE(std::equal(sram.begin() + kTable64K, sram.end(), now.begin() + kTable64K)) << "the table as it was";
  EXPECT_EQ(now[kSramVideoMode], 3) << "the choice kept as a global setting";
}

// New records stop below the saved tape's room (0xE000-0xFFFF): with the 191 records before it
// taken, a game's choice is a global setting, with a saved tape in the room or without, and not
// a byte from the last record on changes.
TEST(GameSettings, NoNewRecordGoesIntoTheSavedTapesRoom) {
  for (const bool withLog : {false, true}) {
    SCOPED_TRACE(withLog ? "a saved tape in the room" : "the room unused");
    Bytes sram = settingsSram({{kSramShowIntro, 0}});
    const Bytes header = {'T', 'M', 'B', 'G', 'A', 'M', 'E', 'S', 0x8C, 0x01, 40, 0, 1, 0, 0, 0};
    std::copy(header.begin(), header.end(), sram.begin() + kTable64K);
    for (uint32_t r = 0; r < 191; ++r) {
      const size_t at = kTable64K + 16 + 40 * r;
      std::fill(sram.begin() + at, sram.begin() + at + 40, 0);
      const std::string game = "G" + std::to_string(r);
      std::copy(game.begin(), game.end(), sram.begin() + at);
      sram[at + 15] = 1;  // used
    }
    constexpr size_t kLastRecordEnd = kTable64K + 16 + 40 * 191;
    static_assert(kLastRecordEnd <= 0xE000 && kLastRecordEnd + 40 > 0xE000, "record 191 would reach the room");
    if (withLog) {
      const std::string mark = "TMBS";
      std::copy(mark.begin(), mark.end(), sram.begin() + 0xE000);
      sram[0xE000 + 4] = 1;
    }
    Gba gba;
    start(gba, cart(), sram);
    runToGame(gba);
    chooseForTheRunningGame(gba);
    const Bytes now = gba.sram();
    EXPECT_TRUE(std::equal(sram.begin() + kTable64K, sram.end(), now.begin() + kTable64K)) << "the table and the room as they were";
    EXPECT_EQ(now[kSramVideoMode], 3) << "the choice kept as a global setting";
  }
}

}  // namespace
}  // namespace tmb::test
