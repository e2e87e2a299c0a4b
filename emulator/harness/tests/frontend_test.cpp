// The in-game front end on a real cartridge: the menu over a running game,
// settings that reach SRAM when it closes, state slots, and the selector.
#include "cartridge.h"
#include "menu_keys.h"

namespace tmb::test {
namespace {

constexpr uint32_t kSram = 0x0E000000;

Bytes ram(Gba& gba) { return gba.read(kZ80 + 0x4000, 0xC000); }
std::string name(Gba& gba) { return reinterpret_cast<const char*>(gba.read(kNameBuffer, 32).data()); }

// Two games that differ in name, controls and screen: the mover sample.
std::vector<Game> twoGames() {
  const Bytes mover = readFile(TMB_SAMPLES_DIR "/mover.sna");
  return {{"Alpha", mover, 0, {5, 3, 25, 10, 15, 14, 30, 35, 11, 2}},
          {"Beta", mover, 0, {45, 5, 25, 10, 41, 42, 44, 43, 11, 2}}};
}

Gba& boot(Gba& gba, std::map<uint32_t, uint8_t> settings = {}) {
  settings[kSramShowIntro] = 0;
  start(gba, cartridge(twoGames()), settingsSram(settings));
  runToGame(gba);
  return gba;
}

TEST(FrontEnd, SelectStartOpensTheMenuAndTheSlideEndsOnScreen) {
  Gba gba;
  boot(gba);
  gba.setKeys(kKeySelect);
  gba.runFrames(10);
  EXPECT_EQ(mode(gba), 0) << "Select alone";
  openMenu(gba);
  EXPECT_EQ(gba.read8(kMenuSlideStep), 32);
  EXPECT_EQ(gba.ioRegister(0x04000012), 4) << "panel down: BG0VOFS at the last opening step";
  EXPECT_EQ(gba.ioRegister(0x04000014), 0) << "StatusLine in: BG1HOFS 0";
  gba.writePng(TMB_TEST_OUTPUT "/menu-main.png", nullptr);
  closeMenu(gba);
}

// L + R + Select: the screen blanks and the sound stops at once; once they
// are let go, the BIOS's stop mode, to be woken by the same keys held
// together (mGBA reports the stop and runs on as if woken); then the game
// goes on as it was.
TEST(FrontEnd, LRSelectSleepsUntilTheSameKeysWakeIt) {
  Gba gba;
  boot(gba);
  gba.runFrames(5);
  const uint16_t display = gba.ioRegister(0x04000000), sound = gba.ioRegister(0x04000084);
  const uint16_t enabled = gba.ioRegister(0x04000200);
  ASSERT_EQ(display & 0x80, 0);
  gba.setKeys(harness::kKeyL | harness::kKeyR);
  gba.runFrames(5);
  EXPECT_EQ(gba.ioRegister(0x04000000) & 0x80, 0) << "L + R alone";
  gba.setKeys(harness::kKeyL | harness::kKeyR | kKeySelect);
  gba.runFrames(5);
  EXPECT_EQ(gba.ioRegister(0x04000000), display | 0x80) << "the screen blank while the keys are held";
  EXPECT_EQ(gba.ioRegister(0x04000084), 0) << "the sound off";
  EXPECT_EQ(gba.sleeps(), 0) << "no stop before the keys are let go";
  gba.setKeys(0);
  // Resume writes the game's state to SRAM first, in the dark: a few frames.
  EXPECT_TRUE(gba.runUntil([](Gba& g) { return g.sleeps() != 0; }, 30));
  gba.runFrames(1);
  EXPECT_EQ(gba.sleeps(), 1);
  EXPECT_EQ(gba.ioRegister(0x04000132), 0) << "KEYCNT cleared after waking";
  EXPECT_EQ(gba.ioRegister(0x04000000), display);
  EXPECT_EQ(gba.ioRegister(0x04000084), sound);
  EXPECT_EQ(gba.ioRegister(0x04000200), enabled);
  const uint8_t frame = gba.read8(kFrameCounter);
  gba.runFrames(10);
  EXPECT_NE(gba.read8(kFrameCounter), frame) << "the game goes on";
  EXPECT_EQ(mode(gba), 0);
}

TEST(FrontEnd, SettingsChangedInTheTreeAreInSramAfterTheClose) {
  Gba gba;
  boot(gba);
  openMenu(gba);
  enter(gba, kEmulation);
  enter(gba, 0);  // "Frameskip"
  gba.writePng(TMB_TEST_OUTPUT "/menu-frameskip.png", nullptr);  // "Auto", the default, last
  enter(gba, 2);  // "2"
  press(gba, kKeyB);
  enter(gba, 4);  // "Throttle" off
  gba.writePng(TMB_TEST_OUTPUT "/menu-emulation.png", nullptr);
  EXPECT_EQ(gba.read8(kGlobals + 0x84), 2);
  EXPECT_EQ(gba.read8(kGlobals + 0x81), 0);
  EXPECT_EQ(gba.read8(kSram + kSramThrottle), 1) << "not saved while the menu is open";
  press(gba, kKeyB);
  EXPECT_EQ(currentRow(gba), static_cast<uint32_t>(kEmulation)) << "back on the main menu's row";
  enter(gba, kVideo);
  enter(gba, 0);  // "Mode"
  enter(gba, 3);  // "Scale X & Y"
  EXPECT_EQ(gba.read8(kGlobals + 0x9F), 3);
  EXPECT_EQ(gba.read16(kGlobals + 0x96), 53) << "geometry of the mode applied at once";
  closeMenu(gba);
  EXPECT_EQ(gba.read8(kSram + kSramThrottle), 0);
  // The video mode and the frameskip are the running game's own: they go into its record in
  // the per-game table, and the global ones stay.
  EXPECT_EQ(gba.read8(kSram + kSramFrameskip), 4) << "Auto, the default";
  EXPECT_EQ(gba.read8(kSram + kSramVideoMode), 0);
  EXPECT_EQ(gba.read8(kSram + 0xC200 + 16 + 16), 3);
  EXPECT_EQ(gba.read8(kSram + 0xC200 + 16 + 17), 2);
}

TEST(FrontEnd, SlotOneSavesAndRestoresRegistersRamControlsAndName) {
  Gba gba;
  boot(gba, {{0x21, 1}});  // "Pause on menu": the machine stands still while we look
  gba.setKeys(harness::kKeyRight);
  gba.runFrames(20);
  gba.setKeys(0);
  openMenu(gba);
  const Bytes savedRam = ram(gba);
  const Bytes savedRegisters = gba.read(kGlobals, 0x24);
  const Bytes savedControls = gba.read(kControlMap, 10);
  saveTo(gba, kSnapshotStore);
  gba.writePng(TMB_TEST_OUTPUT "/menu-save-slot.png", nullptr);
  closeMenu(gba);

  gba.setKeys(harness::kKeyLeft | harness::kKeyDown);
  gba.runFrames(30);
  gba.setKeys(0);
  openMenu(gba);
  ASSERT_NE(ram(gba), savedRam) << "the game moved on";
  // Other controls before the load: "Control", "Quick Redefine", "Kempston".
  enter(gba, kControl);
  enter(gba, 1);  // "Quick Redefine"
  enter(gba, 0);  // "Kempston": back on "Control Menu"
  ASSERT_NE(gba.read(kControlMap, 10), savedControls);
  press(gba, kKeyB);
  loadFrom(gba, kSnapshotStore);
  EXPECT_EQ(ram(gba), savedRam);
  EXPECT_EQ(gba.read(kGlobals, 0x24), savedRegisters);
  EXPECT_EQ(gba.read(kControlMap, 10), savedControls);
  EXPECT_EQ(name(gba).substr(0, 5), "Alpha");
  closeMenu(gba);
}

TEST(FrontEnd, SramSlotSurvivesARestartWithTheSameSram) {
  Bytes sram;
  Bytes savedRam;
  {
    Gba gba;
    boot(gba, {{0x21, 1}});
    gba.setKeys(harness::kKeyRight);
    gba.runFrames(15);
    gba.setKeys(0);
    openMenu(gba);
    savedRam = ram(gba);
    saveTo(gba, kSramStore);
    closeMenu(gba);
    sram = gba.sram();
  }
  Gba gba;
  start(gba, cartridge(twoGames()), sram);
  runToGame(gba);
  openMenu(gba);
  ASSERT_NE(ram(gba), savedRam) << "a fresh start of the first game";
  loadFrom(gba, kSramStore);
  EXPECT_EQ(ram(gba), savedRam);
  closeMenu(gba);
}

TEST(FrontEnd, SramSlotIsNotWrittenOnA32KilobyteSram) {
  // The slot would wrap onto the settings there: the save leaves SRAM alone.
  Gba gba;
  gba.setSramSize(harness::kSram32K);
  start(gba, cartridge(twoGames()), settingsSram({{kSramShowIntro, 0}, {kSramFrameskip, 2}}));
  runToGame(gba);
  openMenu(gba);  // Resume's record goes to its own place as it opens
  const Bytes before = gba.sram();
  ASSERT_EQ(before.size(), harness::kSram32K);
  saveTo(gba, kSramStore);
  EXPECT_EQ(gba.sram(), before);
  closeMenu(gba);
  const Bytes after = gba.sram();
  EXPECT_EQ(std::string(after.begin(), after.begin() + 12), "Tamberlin!!!");
  EXPECT_EQ(after[kSramFrameskip], 2);
}

TEST(FrontEnd, ResetEmulatorRestartsAndSlotOneSurvives) {
  Gba gba;
  boot(gba);
  openMenu(gba);
  saveTo(gba, kSnapshotStore);
  press(gba, kKeyB);
  press(gba, kKeyB);
  enter(gba, kReset);
  enter(gba, 1);  // "Reset Emulator"
  enter(gba, 1);  // "Yes"
  // The image boots again: the menu opens over the first game.
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 1; }, 60));
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  EXPECT_EQ(currentRow(gba), 0u) << "a new MenuStack";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gba.read(0x02014000 + 12, 32).data())).substr(0, 5), "Alpha")
      << "EWRAM, and slot 1 with it, survives the restart";
}

TEST(FrontEnd, VirtualKeyboardSlidesAwayUnderTheMenuAndBack) {
  Gba gba;
  boot(gba, {{0x24, 3}});  // "Bottom Left"
  gba.runFrames(5);
  gba.writePng(TMB_TEST_OUTPUT "/virtual-keyboard.png", nullptr);
  const uint16_t kBg2 = 0x0400;
  EXPECT_TRUE(gba.ioRegister(0x04000000) & kBg2) << "keyboard layer shown";
  EXPECT_EQ(gba.ioRegister(0x0400000C), 0x1700) << "the keyboard map";
  EXPECT_EQ(gba.ioRegister(0x04000018), 0) << "left";
  openMenu(gba);
  EXPECT_FALSE(gba.ioRegister(0x04000000) & kBg2) << "hidden while the menu is open";
  closeMenu(gba);
  EXPECT_TRUE(gba.ioRegister(0x04000000) & kBg2);
  EXPECT_EQ(gba.ioRegister(0x0400001A), 128) << "slid back to the bottom";
}

TEST(FrontEnd, SelectorPreviewsTakesAndCancels) {
  Gba gba;
  boot(gba);
  openMenu(gba);
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  press(gba, kKeyDown);
  press(gba, kKeyA);  // preview "Beta"
  EXPECT_EQ(mode(gba), 5) << "the first A only previews";
  EXPECT_EQ(name(gba).substr(0, 4), "Beta");
  gba.runFrames(10);
  gba.writePng(TMB_TEST_OUTPUT "/selector.png", nullptr);
  press(gba, kKeyA);  // take it
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  EXPECT_EQ(name(gba).substr(0, 4), "Beta");
  EXPECT_EQ(gba.read8(kControlMap), 45);

  // Again: preview "Alpha", then B brings "Beta" back.
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  press(gba, kKeyUp);
  press(gba, kKeyA);
  EXPECT_EQ(name(gba).substr(0, 5), "Alpha");
  press(gba, kKeyB);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  frameEnds(gba);  // the mode turns before the backup is back: let that frame end finish
  EXPECT_EQ(name(gba).substr(0, 4), "Beta");
  EXPECT_EQ(gba.read8(kControlMap), 45);
  EXPECT_EQ(gba.read16(kSelectorRow), 1) << "the list position from before";
  closeMenu(gba);
}

// A collection of 125 games: Down goes on across the pages, R jumps to the
// next initial letter; the title counts the pages (selector-collection*.png).
TEST(FrontEnd, TheSelectorOfACollectionGoesAcrossPagesAndByInitial) {
  const Bytes mover = readFile(TMB_SAMPLES_DIR "/mover.sna");
  const char* const names[] = {"Acorn", "Amber", "Atlas", "Beacon", "Bramble", "Cinder", "Comet", "Crystal",
                               "Dune", "Dynamo", "Echo", "Ember", "Falcon", "Fjord", "Garnet", "Glacier",
                               "Harbour", "Heron", "Iris", "Juniper", "Kestrel", "Lantern", "Meadow", "Nebula",
                               "Orchid"};
  std::vector<Game> games;
  for (const char* n : names) games.push_back({n, mover, 0, {}});
  for (int i = 0; i < 100; ++i) games.push_back({"Zebra " + std::to_string(i), mover, 0, {}});  // 13 pages
  Gba gba;
  start(gba, cartridge(games), settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);
  openMenu(gba);
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  for (int i = 0; i < 10; ++i) press(gba, kKeyDown);
  EXPECT_EQ(gba.read16(kSelectorPage), 1) << "Down on the last row: the next page";
  EXPECT_EQ(gba.read16(kSelectorRow), 0);
  press(gba, harness::kKeyR);  // from "Echo" past "Ember" to "Falcon"
  EXPECT_EQ(gba.read16(kSelectorPage), 1);
  EXPECT_EQ(gba.read16(kSelectorRow), 2);
  gba.runFrames(10);
  gba.writePng(TMB_TEST_OUTPUT "/selector-collection.png", nullptr);
  press(gba, harness::kKeyLeft);
  for (int i = 0; i < 12; ++i) press(gba, harness::kKeyRight);
  EXPECT_EQ(gba.read16(kSelectorPage), 12) << "the last page";
  gba.runFrames(10);
  gba.writePng(TMB_TEST_OUTPUT "/selector-collection-last.png", nullptr);
  for (int i = 0; i < 11; ++i) press(gba, harness::kKeyLeft);  // page 2 again, on "Falcon"
  press(gba, harness::kKeyL);
  press(gba, harness::kKeyL);  // back to "Echo", then to the first of the D's: "Dune"
  EXPECT_EQ(gba.read16(kSelectorPage), 0);
  EXPECT_EQ(gba.read16(kSelectorRow), 8);
}

}  // namespace
}  // namespace tmb::test
