// The menu with the real state slots and game selector: slot rows follow
// what was saved, and a visit to the selector comes back to the menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/game_directory.h"
#include "frontend/game_selector.h"
#include "frontend/state_slots.h"
#include "machine/screen.h"
#include "menu_fixture.h"

namespace tmb::test {
namespace {

using namespace gba;

std::string nameBuffer() { return std::string(at<const char>(kNameBuffer)); }

class MenuFrontendTest : public MenuFixture {
 protected:
  // Two .SNA games behind the image, "Cave" with Q on A and "Jet" with W;
  // "Cave" running.
  void SetUp() override {
    MenuFixture::SetUp();
    std::vector<uint8_t>& rom = host::regions().rom;
    const char* names[2] = {"Cave", "Jet"};
    const uint8_t keys[2] = {key::Q, key::W};
    const uint32_t files = 3 * 32;
    for (uint32_t i = 0; i < 2; ++i) {
      std::vector<uint8_t> entry(32, 0);
      std::memcpy(entry.data(), names[i], std::strlen(names[i]));
      const uint32_t offset = files + i * kSnaSize;
      for (uint32_t b = 0; b < 4; ++b) entry[16 + b] = static_cast<uint8_t>(offset >> (8 * b));
      entry[22] = keys[i];
      rom.insert(rom.end(), entry.begin(), entry.end());
    }
    rom.insert(rom.end(), 32, 0);
    for (uint32_t i = 0; i < 2; ++i) {
      std::vector<uint8_t> sna(kSnaSize, static_cast<uint8_t>(0x10 + i));
      std::fill(sna.begin(), sna.begin() + 27, 0);
      rom.insert(rom.end(), sna.begin(), sna.end());
    }
    startCheck();
    loadCurrentGame();
    loadGameScreenRenderer();
    drawMenuPanel();
  }

  void frontEnd(uint8_t mode) override {
    if (mode >= kModeSelectorOpening && mode <= kModeSelectorClosing) {
      selectorFrame(mode);
    } else {
      menuFrame(mode);
    }
  }

  void runUntilMode(uint8_t mode) {
    for (int i = 0; i < 40 && g.frontEndMode != mode; ++i) frame();
    ASSERT_EQ(g.frontEndMode, mode);
  }
  // A on "Load New ROM", the slide, and a frame with nothing held, which
  // ends the repeat of that A.
  void openTheSelector() {
    press(KEY_A);
    runUntilMode(kModeSelector);
    frame();
  }
};

TEST_F(MenuFrontendTest, ASavedSlotShowsItsGameInTheSaveAndLoadMenus) {
  enter({2, 0});  // "Save", "Snapshot"
  ASSERT_EQ(title(), "Select Save Slot");
  EXPECT_EQ(rowText(0), "* Empty *");
  EXPECT_EQ(rowText(1), "* Empty *");
  press(KEY_A);
  EXPECT_EQ(rowText(0), "Cave");
  EXPECT_EQ(rowBank(0), 1);

  press(KEY_B);
  press(KEY_B);
  enter({3, 0});  // "Load", "Snapshot"
  ASSERT_EQ(title(), "Select Load Slot");
  EXPECT_EQ(rowText(0), "Cave");
  EXPECT_EQ(rowText(1), "* Empty *");

  // Controls redefined after the save come back with the load.
  g.controlMap[0] = key::Z;
  std::strcpy(at<char>(kNameBuffer), "Other");
  press(KEY_A);
  EXPECT_EQ(g.controlMap[0], key::Q);
  EXPECT_EQ(nameBuffer(), "Cave");
  EXPECT_EQ(strip(0x06003060), "Cave");
  EXPECT_EQ(title(), "Select Load Slot");
}

TEST_F(MenuFrontendTest, TakingAGameInTheSelectorReturnsToTheMainMenu) {
  openTheSelector();
  EXPECT_EQ(title(), "Load New ROM");
  EXPECT_EQ(rowText(1), "Jet");
  press(KEY_DOWN);
  press(KEY_A);  // preview
  EXPECT_EQ(g.frontEndMode, kModeSelector);
  press(KEY_A);  // take
  runUntilMode(kModeMenu);
  EXPECT_EQ(title(), "Main Menu");
  EXPECT_EQ(rowText(0), "Load New ROM");
  EXPECT_EQ(rowText(1), "Reset");
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{0});
  EXPECT_EQ(nameBuffer(), "Jet");
  EXPECT_EQ(g.controlMap[0], key::W);
  // The menu goes on as before: once the A is let go, B closes it.
  frame();
  press(KEY_B);
  EXPECT_EQ(g.frontEndMode, kModeMenuClosing);
}

TEST_F(MenuFrontendTest, CancellingTheSelectorBringsBackTheGameBehindTheMenu) {
  openTheSelector();
  press(KEY_DOWN);
  press(KEY_A);
  ASSERT_EQ(nameBuffer(), "Jet");
  press(KEY_B);
  runUntilMode(kModeMenu);
  EXPECT_EQ(nameBuffer(), "Cave");
  EXPECT_EQ(g.controlMap[0], key::Q);
  EXPECT_EQ(title(), "Main Menu");
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{0});
}

}  // namespace
}  // namespace tmb::test
