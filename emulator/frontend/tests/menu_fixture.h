// The menu on the host twin, driven frame by frame with held buttons, and
// read back from the panel map, the text strips drawn and the MenuStack.
#ifndef TAMBERLIN_FRONTEND_TESTS_MENU_FIXTURE_H
#define TAMBERLIN_FRONTEND_TESTS_MENU_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/front_end_state.h"
#include "frontend/menu.h"
#include "gba/host/host_twin.h"
#include "gba/registers.h"
#include "input/button_actions.h"
#include "menu_test_stubs.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace tmb::test {

constexpr uint32_t kImageSize = 0x1000;
constexpr uint32_t kRowStrip0 = 0x06001B00;
constexpr uint32_t kTitleStrip = 0x06001900;

// Main menu rows.
constexpr uint32_t kRowLoadNewRom = 0, kRowReset = 1, kRowSave = 2, kRowVideo = 4, kRowAudio = 5,
                   kRowEmulation = 6, kRowControl = 7, kRowCheats = 8;

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gba::host::resetTwin();
    resetMenuCalls();
    ImageLayout layout{};
    layout.imageEnd = gba::ROM_BASE + kImageSize;
    setImageLayout(layout);
    gba::host::regions().rom.assign(kImageSize, 0xA5);
    loadSettings();  // SRAM of a new cartridge: the defaults
    std::memset(buttonActions(), 0, kButtonCount * sizeof(ButtonAction));
    release();
    initMenuStack();
    drawMenuPanel();
    g.frontEndMode = kModeMenu;
    tmb::frontEnd().menuSlideStep = 32;
    std::memset(gba::host::regions().sram, 0xFF, 0x100);  // so a save shows
  }

  void hold(uint16_t keys) { gba::host::setKeyInput(static_cast<uint16_t>(~keys & 0x03FF)); }
  void release() { hold(0); }
  // The frame end's handler for the mode; the menu's unless a test has more.
  virtual void frontEnd(uint8_t mode) { menuFrame(mode); }
  void frame() { frontEnd(g.frontEndMode); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // One press: held for a frame, then let go for a frame.
  void press(uint16_t keys) {
    hold(keys);
    frame();
    release();
    frame();
  }
  void goToRow(uint32_t row) {
    while (selectedRow() != row) press(gba::KEY_DOWN);
  }
  // A on each row in turn, from the menu on screen.
  void enter(std::initializer_list<uint32_t> rows) {
    for (uint32_t row : rows) {
      goToRow(row);
      press(gba::KEY_A);
    }
  }

  uint32_t stackWord(uint32_t i) const { return *gba::at<uint32_t>(tmb::frontEnd().menuStack + 4 * i); }
  uint32_t menuOnScreen() const { return stackWord(0); }
  uint32_t selectedRow() const { return stackWord(1); }
  uint32_t depth() const { return (tmb::frontEnd().menuStack - kMenuStack) / 8; }

  uint16_t cell(uint32_t line, uint32_t column) const {
    return *gba::at<uint16_t>(kMenuPanelMapBase + 2 * (line * 32 + column));
  }
  uint16_t indicator(uint32_t row) const { return cell(4 + row, 4) & 0x0FFF; }
  // The row's highlight bank, when all 16 cells agree.
  int rowBank(uint32_t row) const {
    const int bank = cell(4 + row, 2) >> 12;
    for (uint32_t c = 2; c < 18; ++c) {
      if ((cell(4 + row, c) >> 12) != bank) return -1;
    }
    return bank;
  }
  std::vector<uint32_t> highlightedRows() const {
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < 10; ++r) {
      if (rowBank(r) != 0) rows.push_back(r);
    }
    return rows;
  }
  std::string strip(uint32_t destination) const {
    const auto found = menuCalls().strips.find(destination);
    return found == menuCalls().strips.end() ? "<none>" : found->second;
  }
  std::string rowText(uint32_t row) const { return strip(kRowStrip0 + 512 * row); }
  std::vector<uint8_t> rowValue(uint32_t row) const {
    const std::string s = strip(kRowStrip0 + 512 * row + 256);
    return {s.begin(), s.end()};
  }
  std::string title() const { return strip(kTitleStrip); }

  GlobalsBlock& g = globals();
};

}  // namespace tmb::test

#endif  // TAMBERLIN_FRONTEND_TESTS_MENU_FIXTURE_H
