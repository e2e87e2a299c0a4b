// The menu engine on the host twin: the slides, the keys with their repeat,
// rows, submenus, choices, toggles, numbers and keys, the actions, and the
// settings written when the menu has closed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/exit_to_pogoshell.h"
#include "frontend/front_end_state.h"
#include "frontend/menu.h"
#include "frontend/menu_tree.h"
#include "gba/host/host_twin.h"
#include "gba/registers.h"
#include "input/button_actions.h"
#include "input/control_menu_data.h"
#include "machine/video.h"
#include "menu_fixture.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace tmb::test {
namespace {

using namespace gba;
using gba::host::io16;

using MenuTest = MenuFixture;

// Expected value of the halfword at 0x04000012 at each slide step s, read upward while opening and
// downward while closing. The last entry, 4, is also what the open menu keeps, and the first, 164,
// is what running mode is left with.
const uint8_t kPanel[32] = {164, 157, 148, 140, 132, 126, 118, 110, 102, 96, 88, 82, 76, 68, 62, 56,
                            50,  46,  40,  36,  30,  26,  22,  20,  16,  14, 10, 8,  8,  6,  4,  4};
// Expected signed value at 0x04000014 per slide step, read back through int16_t. It climbs from
// -192 to 0, so the open menu ends at kStatus[31] and a closed one returns to kStatus[0].
const int16_t kStatus[32] = {-192, -183, -173, -164, -155, -146, -137, -128, -119, -111, -102,
                             -94,  -86,  -79,  -71,  -64,  -57,  -51,  -45,  -39,  -34,  -28,
                             -24,  -19,  -16,  -12,  -9,   -6,   -4,   -3,   -1,   0};
// Expected value at 0x0400001A per step for keyboard positions 0 to 2; position 3 and above use
// kKeyboardBottom instead (see the choice made in the opening test).
const uint8_t kKeyboardTop[32] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 15, 16, 18, 19, 20, 21,
                                  22, 24, 25, 26, 26, 27, 28, 29, 29, 30, 30, 31, 31, 31, 32, 32};
const uint8_t kKeyboardBottom[32] = {128, 126, 125, 123, 122, 120, 119, 117, 116, 114, 113,
                                     112, 110, 109, 108, 107, 106, 104, 103, 102, 102, 101,
                                     100, 99,  99,  98,  98,  97,  97,  97,  96,  96};


// ---- slides ----------------------------------------------------------------

TEST_F(MenuTest, OpeningSlidesThePanelAndStatusLineInAndTheKeyboardOut) {
  // Runs the whole opening once for each of the five keyboard positions, 0 to 4, inside one test.
  // Each pass resets only the state the slide reads.
  for (uint8_t position = 0; position <= 4; ++position) {
    SCOPED_TRACE(static_cast<int>(position));
    g.virtualKeyboardPosition = position;
    // These two values are the ones the finished opening must turn into 0x3300 and 0x3B, so the
    // test can see the keyboard layer being put away.
    REG_DISPCNT = 0x3700;
    REG_WINOUT = 0x3F;
    // The fixture leaves the menu fully open at step 32, so the opening is restarted by hand from
    // step 0.
    g.frontEndMode = kModeMenuOpening;
    tmb::frontEnd().menuSlideStep = 0;
    const uint8_t* keyboard = position >= 3 ? kKeyboardBottom : kKeyboardTop;
    // Steps 0 to 30 each take one frame and keep the mode at opening. Frame s must show table
    // entry s.
    for (uint32_t s = 0; s < 31; ++s) {
      frame();
      ASSERT_EQ(g.frontEndMode, kModeMenuOpening) << s;
      EXPECT_EQ(io16(0x04000012), kPanel[s]) << s;
      EXPECT_EQ(static_cast<int16_t>(io16(0x04000014)), kStatus[s]) << s;
      EXPECT_EQ(io16(0x0400001A), keyboard[s]) << s;
    }
    // The 32nd frame ends the slide and switches to the menu mode.
    frame();
    EXPECT_EQ(g.frontEndMode, kModeMenu);
    EXPECT_EQ(io16(0x04000012), 4);
    EXPECT_EQ(io16(0x04000014), 0);
    // The keyboard layer put away.
    EXPECT_EQ(io16(0x04000000), 0x3300);
    EXPECT_EQ(io16(0x0400000C), 0x1800);
    EXPECT_EQ(io16(0x0400004A), 0x3B);
    EXPECT_EQ(io16(0x0400001A), 0);
    // The value 160 here is the same for all five positions, unlike the per-position values the
    // closing test expects at this address.
    EXPECT_EQ(io16(0x04000018), 160);
  }
}

TEST_F(MenuTest, BAtTheMainMenuClosesItAndSavesTheSettingsAtTheEnd) {
  struct Case {
    uint8_t position;
    uint16_t hofs;
    const uint8_t* keyboard;
  };
  // Each case pairs a keyboard position with the value expected at 0x04000018 on the first closing
  // step, and with the table its keyboard slide follows. Position 0 is the only one whose layer
  // stays hidden.
  for (const Case c : {Case{0, 160, kKeyboardTop}, Case{1, 0, kKeyboardTop}, Case{2, 144, kKeyboardTop},
                       Case{3, 0, kKeyboardBottom}, Case{4, 144, kKeyboardBottom}}) {
    SCOPED_TRACE(static_cast<int>(c.position));
    // SetUp is rerun because the loop sits inside one test. Without it, the previous case's saved
    // SRAM and closed mode would carry over.
    SetUp();
    g.virtualKeyboardPosition = c.position;
    // The fixture zeroed buttonActions, so this redefinition becomes visible only once the closing
    // applies the settings.
    g.controlMap[0] = key::Q;  // a redefined key
    REG_DISPCNT = 0x3300;
    REG_WINOUT = 0x3B;
    // The B frame starts closing, and the release frame of press() already runs the first step,
    // which shows kPanel[31].
    press(KEY_B);
    // The first closing step ran in the release frame.
    ASSERT_EQ(g.frontEndMode, kModeMenuClosing);
    EXPECT_EQ(io16(0x04000012), kPanel[31]);
    // Only position 0 leaves the three registers as set above. Every other position brings the
    // keyboard layer back, with the values the opening put away.
    const bool shown = c.position != 0;
    EXPECT_EQ(io16(0x04000000), shown ? 0x3700 : 0x3300);
    EXPECT_EQ(io16(0x0400000C), shown ? 0x1700 : 0x1800);
    EXPECT_EQ(io16(0x0400004A), shown ? 0x3F : 0x3B);
    EXPECT_EQ(io16(0x04000018), c.hofs);
    // Steps 30 down to 1 take one frame each. Together with the release frame and the final frame,
    // closing lasts 32 frames from the B release onward.
    for (int s = 30; s > 0; --s) {
      frame();
      ASSERT_EQ(g.frontEndMode, kModeMenuClosing) << s;
      EXPECT_EQ(io16(0x04000012), kPanel[s]) << s;
      EXPECT_EQ(static_cast<int16_t>(io16(0x04000014)), kStatus[s]) << s;
      EXPECT_EQ(io16(0x0400001A), c.keyboard[s]) << s;
    }
    // SetUp filled the first 0x100 SRAM bytes with 0xFF, so any earlier save would already have
    // changed byte 0.
    EXPECT_EQ(host::regions().sram[0], 0xFF) << "saved before the end";
    EXPECT_EQ(buttonActions()[0].clear, 0) << "applied before the end";
    frame();
    EXPECT_EQ(g.frontEndMode, kModeRunning);
    EXPECT_EQ(io16(0x04000012), 164);
    EXPECT_EQ(static_cast<int16_t>(io16(0x04000014)), -192);
    EXPECT_EQ(io16(0x0400001A), c.keyboard[0]);
    // Unchanged settings are written all the same, and the new key acts.
    EXPECT_EQ(std::memcmp(host::regions().sram, "Tamberlin!!!", 12), 0);
    // Each setting's SRAM byte must equal the globals byte it is copied from, defaults included.
    for (const SettingEntry& e : kSettings) {
      EXPECT_EQ(host::regions().sram[e.sramOffset], reinterpret_cast<uint8_t*>(&g)[e.globalsOffset]);
    }
    EXPECT_EQ(buttonActions()[0].target, actionForKey(key::Q).target);
    EXPECT_EQ(buttonActions()[0].clear, actionForKey(key::Q).clear);
  }
}

// Closing takes the press's release frame plus 31 more, as in the closing test. Reopening sets
// only the mode, with no slide step reset by hand. The test expects the same 32 frames as an
// opening from step 0.
TEST_F(MenuTest, ReopeningShowsTheMenuWhereItWasLeft) {
  goToRow(kRowAudio);
  press(KEY_B);
  frames(31);
  ASSERT_EQ(g.frontEndMode, kModeRunning);
  g.frontEndMode = kModeMenuOpening;
  frames(32);
  EXPECT_EQ(g.frontEndMode, kModeMenu);
  // Depth counts 8-byte entries above the sentinel, so 1 means only the main menu is stacked.
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(selectedRow(), kRowAudio);
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{kRowAudio});
}

// ---- keys ------------------------------------------------------------------

TEST_F(MenuTest, RowsWrapAtBothEnds) {
  // The start row is drawn in bank 1 across all 16 of its cells, and every other row is in bank 0.
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{0});
  EXPECT_EQ(rowBank(0), 1);
  // Up from row 0 wraps to row 8, the last main menu row.
  press(KEY_UP);
  EXPECT_EQ(selectedRow(), kRowCheats);
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{kRowCheats});
  press(KEY_DOWN);
  EXPECT_EQ(selectedRow(), 0u);
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{0});
  // A menu of two rows wraps after its second.
  enter({kRowReset});
  press(KEY_DOWN);
  press(KEY_DOWN);
  EXPECT_EQ(selectedRow(), 0u);
  press(KEY_UP);
  EXPECT_EQ(selectedRow(), 1u);
}

// Down acts on the first held frame (row 1). The 23 frames after it do nothing, and the 24th moves
// again (row 2).
TEST_F(MenuTest, AHeldKeyActsAtOnceThenEvery24Frames) {
  hold(KEY_DOWN);
  frame();
  EXPECT_EQ(selectedRow(), 1u);
  frames(23);
  EXPECT_EQ(selectedRow(), 1u);
  frame();
  EXPECT_EQ(selectedRow(), 2u);
  // Letting go re-arms: the next press acts at once.
  release();
  frame();
  hold(KEY_DOWN);
  frame();
  EXPECT_EQ(selectedRow(), 3u);
}

// Row 3 of the Emulation menu is a toggle. Its indicator tile is 0x44 when on and 0x42 when off,
// and it repeats on the same 24-frame beat as row movement.
TEST_F(MenuTest, HoldingAOnAToggleFlipsItAtOnceAndEvery24Frames) {
  enter({kRowEmulation});
  goToRow(3);  // "Pause on menu"
  ASSERT_EQ(g.pauseOnMenu, 0);
  hold(KEY_A);
  frame();
  EXPECT_EQ(g.pauseOnMenu, 1);
  EXPECT_EQ(indicator(3), 0x44);
  EXPECT_EQ(cell(7, 4) >> 12, 1) << "redrawn in the highlight bank";
  frames(23);
  EXPECT_EQ(g.pauseOnMenu, 1);
  frame();
  EXPECT_EQ(g.pauseOnMenu, 0);
  EXPECT_EQ(indicator(3), 0x42);
}

TEST_F(MenuTest, AWinsOverBAndBOverTheRowKeys) {
  enter({kRowVideo});
  // With A, B and Down held on Video row 0, only A acts: it opens the Video Mode menu and the row
  // does not move.
  hold(KEY_A | KEY_B | KEY_DOWN);
  frame();
  EXPECT_EQ(menuOnScreen(), kVideoModeMenu);
  release();
  frame();
  // B leaves for the Video menu at its row 0, and the Up held with it is ignored.
  hold(KEY_B | KEY_UP);
  frame();
  EXPECT_EQ(menuOnScreen(), kVideoMenu);
  EXPECT_EQ(selectedRow(), 0u);
}

TEST_F(MenuTest, RepeatKeysForTheSelector) {
  // Start is held but lies outside the mask, so only Right comes back. The first call answers at
  // once, and the 24th call after it answers again.
  hold(KEY_RIGHT | KEY_START);
  EXPECT_EQ(menuRepeatKeys(KEY_RIGHT | KEY_LEFT), KEY_RIGHT);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(menuRepeatKeys(KEY_RIGHT | KEY_LEFT), 0) << i;
  EXPECT_EQ(menuRepeatKeys(KEY_RIGHT | KEY_LEFT), KEY_RIGHT);
  // Once no masked key is held, the result is 0 and keyRepeat drops to 0, which re-arms the
  // immediate first response.
  hold(KEY_START);
  EXPECT_EQ(menuRepeatKeys(KEY_RIGHT | KEY_LEFT), 0);
  EXPECT_EQ(tmb::frontEnd().keyRepeat, 0);
}

// ---- drawing and the stack ---------------------------------------------------

TEST_F(MenuTest, TheStackStartsWithASentinelAndTheMainMenu) {
  // Each stack entry is 8 bytes: the menu word, then the selected row word. The zero entry at
  // kMenuStack is the sentinel, so the pointer starts one entry in.
  EXPECT_EQ(tmb::frontEnd().menuStack, kMenuStack + 8);
  EXPECT_EQ(*at<uint32_t>(kMenuStack), 0u);
  EXPECT_EQ(*at<uint32_t>(kMenuStack + 4), 0u);
  EXPECT_EQ(menuOnScreen(), kMainMenu);
  EXPECT_EQ(title(), "Main Menu");
  EXPECT_EQ(rowText(0), "Load New ROM");
  EXPECT_EQ(rowText(8), "Cheats");
  // Rows past a menu's last are drawn as a single space.
  EXPECT_EQ(rowText(9), " ");
  // A nonzero pogoSnapshot makes initMenuStack pick the Pogoshell main menu, whose first row is
  // the exit.
  g.pogoSnapshot = 0x08100000;
  initMenuStack();
  drawMenuPanel();
  EXPECT_EQ(menuOnScreen(), kPogoshellMainMenu);
  EXPECT_EQ(rowText(0), "Exit to Pogoshell");
}

TEST_F(MenuTest, ASubmenuOpensAtRowZeroAndBReturnsToTheParentRow) {
  enter({kRowVideo});
  EXPECT_EQ(depth(), 2u);
  EXPECT_EQ(menuOnScreen(), kVideoMenu);
  EXPECT_EQ(selectedRow(), 0u);
  EXPECT_EQ(title(), "Video Menu");
  EXPECT_EQ(rowText(0), "Mode");
  EXPECT_EQ(rowText(2), "Brightness");
  // The Video menu has three rows. Rows 3 to 9 are blank and carry indicator 1, the same value the
  // main menu rows show.
  for (uint32_t r = 3; r < 10; ++r) {
    EXPECT_EQ(rowText(r), " ") << r;
    EXPECT_EQ(indicator(r), 1) << r;
  }
  // Icon 6: tiles 84, 85 over 116, 117 in bank 2.
  EXPECT_EQ(cell(1, 3), 0x2000 | 84);
  EXPECT_EQ(cell(1, 4), 0x2000 | 85);
  EXPECT_EQ(cell(2, 3), 0x2000 | 116);
  EXPECT_EQ(cell(2, 4), 0x2000 | 117);
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{0});
  // B pops the Video menu and restores the main menu's stored row, so the highlight returns to row
  // 4.
  press(KEY_B);
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(title(), "Main Menu");
  EXPECT_EQ(selectedRow(), kRowVideo);
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{kRowVideo});
  for (uint32_t r = 0; r < 9; ++r) EXPECT_EQ(indicator(r), 1) << r;
  EXPECT_EQ(g.frontEndMode, kModeMenu);
}

TEST_F(MenuTest, TheStatusLineShowsTheRunningGame) {
  std::strcpy(at<char>(kNameBuffer), "Cave");
  // Clears the recorded calls so that only the two texts from drawStatusLine are counted.
  resetMenuCalls();
  drawStatusLine();
  ASSERT_EQ(menuCalls().texts.size(), 2u);
  const TextCall& label = menuCalls().texts[0];
  const TextCall& name = menuCalls().texts[1];
  EXPECT_EQ(label.text, "ROM:");
  EXPECT_EQ(label.destination, 0x06003000u);
  EXPECT_EQ(label.tilesToClear, 3u);
  EXPECT_EQ(name.text, "Cave");
  // The name is written 0x60 bytes after the label and clears 16 tiles. The label clears 3.
  EXPECT_EQ(name.destination, 0x06003060u);
  EXPECT_EQ(name.tilesToClear, 16u);
  for (const TextCall& t : menuCalls().texts) EXPECT_EQ(t.colour, 6u);
}

// ---- choices, toggles and the settings they apply ----------------------------

TEST_F(MenuTest, AChoiceTicksItsRowAndAppliesTheVideoMode) {
  // With the default video mode 0, row 0 is ticked. Rows 1 to 5 are the other modes, and row 6 is
  // an action without a tick.
  enter({kRowVideo, 0});
  ASSERT_EQ(title(), "Video Mode");
  EXPECT_EQ(indicator(0), 0x44);
  for (uint32_t r = 1; r < 6; ++r) EXPECT_EQ(indicator(r), 0x42) << r;
  EXPECT_EQ(indicator(6), 1) << "Configure Custom";
  // Choosing row 2 copies kVideoModeGeometry[2] into the live geometry and moves the tick. The
  // menu stays open on row 2.
  enter({2});  // "Scale Y"
  EXPECT_EQ(g.videoMode, 2);
  EXPECT_EQ(g.geometry.y1Length, kVideoModeGeometry[2].y1Length);
  EXPECT_EQ(g.geometry.xLength, kVideoModeGeometry[2].xLength);
  EXPECT_EQ(indicator(0), 0x42);
  EXPECT_EQ(indicator(2), 0x44);
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{2});
}

TEST_F(MenuTest, AStoredChoiceOutsideTheRowsTicksNothing) {
  // Brightness 7 has no row among the menu's three, so no row gets the on tile.
  g.brightness = 7;
  enter({kRowVideo, 2});
  ASSERT_EQ(title(), "Video Brightness");
  for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(indicator(r), 0x42) << r;
}

TEST_F(MenuTest, ConfigureCustomSwitchesToTheCustomMode) {
  // The six custom values are in field order, starting at xOffset. Entering "Configure Custom"
  // copies them into the live geometry and sets the custom mode.
  g.customGeometry = {3, 4, 200, 60, 50, 40};
  enter({kRowVideo, 0, 6});
  EXPECT_EQ(title(), "Custom Mode");
  EXPECT_EQ(g.videoMode, kVideoModeCustom);
  EXPECT_EQ(g.geometry.xLength, 200);
  // Back in Video Mode, the custom mode's tick is on row 5, and the selection stays on row 6 where
  // A was pressed.
  press(KEY_B);
  EXPECT_EQ(title(), "Video Mode");
  EXPECT_EQ(indicator(5), 0x44);
  EXPECT_EQ(selectedRow(), 6u);
}

TEST_F(MenuTest, TogglesApplyTheirSetting) {
  enter({kRowAudio, 0});
  EXPECT_EQ(g.audioEnabled, 0);
  // Audio starts disabled. Switching it on writes 0x80 at 0x04000084.
  EXPECT_EQ(io16(0x04000084), 0);
  press(KEY_A);
  EXPECT_EQ(g.audioEnabled, 1);
  EXPECT_EQ(io16(0x04000084), 0x80);

  press(KEY_B);
  // Preset so the test can see the scanline toggle add 0x0800 to it (0x3300 becomes 0x3B00).
  REG_DISPCNT = 0x3300;
  enter({kRowVideo, 1, 1});  // "Fake Scanlines"
  EXPECT_EQ(g.fakeScanlines, 1);
  EXPECT_EQ(io16(0x04000000), 0x3B00);
  goToRow(0);  // "Black & White": the sprites take the grey banks
  press(KEY_A);
  EXPECT_EQ(g.blackAndWhite, 1);
  EXPECT_EQ(paletteBank(), 3u);
  // The top four bits of the halfword at OAM_BASE + 4 must name the same bank 3 that paletteBank()
  // reports.
  EXPECT_EQ(*at<uint16_t>(OAM_BASE + 4) >> 12, 3);
}

// ---- numbers and keys --------------------------------------------------------

class MenuValueTest : public MenuTest {
 protected:
  void openCustomMode(uint32_t row) {
    // Video, Mode, "Configure Custom" lands on the Custom Mode menu at row 0, which also switches
    // to the custom video mode.
    enter({kRowVideo, 0, 6});
    goToRow(row);
  }
  void openRedefine(uint32_t row) {
    // Control row 0 opens "Redefine Controls", whose rows edit the control map.
    enter({kRowControl, 0});
    goToRow(row);
  }
};

TEST_F(MenuValueTest, NumbersStepWhileAIsHeldAndStopAtTheirBounds) {
  struct Case {
    uint32_t row;
    int16_t start;
    uint16_t direction;
    std::vector<int16_t> afterEachRepeat;
  };
  // X Length steps by 4 within 0 to 256. X Offset steps by 1 within -64 to 64. The length rows
  // step by 1, for example 252 up to 256 and then held at 256.
  const Case cases[] = {
      {2, 252, KEY_UP, {256, 256, 256}},   // "X Length" stops at 256
      {2, 8, KEY_DOWN, {4, 0, 0}},         // and at 0
      {0, -64, KEY_DOWN, {-64, -64}},      // "X Offset" stays at -64
      {0, 62, KEY_UP, {63, 64, 64}},       // and stops at 64
      {3, 0, KEY_UP, {1, 2, 3}},           // "Y1 Length" steps by 1
      {5, 64, KEY_DOWN, {63, 62}},         // "Y3 Length"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SetUp();
    openCustomMode(c.row);
    // Reads the six int16_t fields as an array, so row r edits field r. This relies on the fields
    // being laid out in row order.
    int16_t* values = &g.customGeometry.xOffset;
    values[c.row] = c.start;
    // The first held frame steps at once. After that, 7 frames pass without a change and the next
    // frame steps again.
    hold(KEY_A | c.direction);
    for (size_t i = 0; i < c.afterEachRepeat.size(); ++i) {
      frame();
      EXPECT_EQ(values[c.row], c.afterEachRepeat[i]) << i;
      // Applied on every repeat, changed or not.
      EXPECT_EQ((&g.geometry.xOffset)[c.row], c.afterEachRepeat[i]) << i;
      frames(7);
      EXPECT_EQ(values[c.row], c.afterEachRepeat[i]) << "8 frames apart";
    }
  }
}

TEST_F(MenuValueTest, ANumberEditsTheCustomGeometryWhateverTheMode) {
  openCustomMode(1);
  // B returns to Video Mode, and row 0 chooses mode 0.
  press(KEY_B);
  enter({0});  // back to "Full Screen"
  ASSERT_EQ(g.videoMode, 0);
  enter({6});
  // Mode 0 is forced after "Configure Custom" set the custom mode. The edit must still go to
  // customGeometry and be applied.
  g.videoMode = 0;  // as if chosen elsewhere
  goToRow(1);
  hold(KEY_A | KEY_UP);
  frame();
  EXPECT_EQ(g.customGeometry.yOffset, 1);
  EXPECT_EQ(g.geometry.yOffset, 1);
}

TEST_F(MenuValueTest, NumbersAreDrawnBesideTheirText) {
  g.customGeometry = {-8, 0, 256, 64, 64, 64};
  openCustomMode(0);
  EXPECT_EQ(rowText(0), "X Offset");
  // The value strip sits 256 bytes into the row's strip. These are the glyphs numberGlyphs gives
  // for -8, 0 and 256.
  EXPECT_EQ(rowValue(0), (std::vector<uint8_t>{0xCD, 0xC1, 0xC1, 0xC9}));
  EXPECT_EQ(rowValue(1), (std::vector<uint8_t>{0xCC, 0xC1, 0xC1, 0xCB}));
  EXPECT_EQ(rowValue(2), (std::vector<uint8_t>{0xCC, 0xB9, 0xBC, 0xC7}));
  hold(KEY_A | KEY_UP);
  frame();
  // One Up step takes X Offset from -8 to -7, and only the last glyph changes.
  EXPECT_EQ(rowValue(0), (std::vector<uint8_t>{0xCD, 0xC1, 0xC1, 0xC8}));
  const TextCall& last = menuCalls().texts.back();
  EXPECT_EQ(last.destination, kRowStrip0 + 256);
  EXPECT_EQ(last.tilesToClear, 4u);
}

TEST_F(MenuValueTest, KeysStepThroughTheKeyOrderAndStopAtItsEnds) {
  struct Case {
    uint8_t start;
    uint16_t direction;
    uint8_t after;
  };
  // Key codes form one order: Up from None gives D0, Down from A gives D9, and JoyFire and None
  // are the two ends. With no direction held the key stays as it was.
  const Case cases[] = {
      {key::Enter, KEY_UP, key::JoyRight}, {key::JoyFire, KEY_UP, key::JoyFire},
      {key::None, KEY_DOWN, key::None},    {key::None, KEY_UP, key::D0},
      {key::A, KEY_DOWN, key::D9},         {key::JoyRight, KEY_DOWN, key::Enter},
      {key::Q, 0, key::Q},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.start));
    SetUp();
    openRedefine(0);  // "Up": ControlMap byte 6
    g.controlMap[kButtonUp] = c.start;
    hold(KEY_A | c.direction);
    frame();
    EXPECT_EQ(g.controlMap[kButtonUp], c.after);
    // After the first step the key repeat is 8, even when no direction is held (the Q case).
    EXPECT_EQ(tmb::frontEnd().keyRepeat, 8);
  }
}

TEST_F(MenuValueTest, AHeldKeyStepsEvery8Frames) {
  openRedefine(4);  // "A"
  g.controlMap[kButtonA] = key::None;
  hold(KEY_A | KEY_UP);
  frame();
  EXPECT_EQ(g.controlMap[kButtonA], key::D0);
  frames(7);
  EXPECT_EQ(g.controlMap[kButtonA], key::D0);
  frame();
  EXPECT_EQ(g.controlMap[kButtonA], key::D1);
  // The value shows the one glyph keyGlyphs gives for "1": 0x9B + ('1' - '1').
  EXPECT_EQ(rowValue(4), (std::vector<uint8_t>{0x9B}));
}

TEST_F(MenuValueTest, QuickRedefineSetsThePresetAndGoesBack) {
  // Choosing a preset copies its 10 control map bytes and pops back to the Control Menu, on the
  // "Quick Redefine" row.
  enter({kRowControl, 1, 0});  // "Quick Redefine", "Kempston"
  EXPECT_EQ(title(), "Control Menu");
  EXPECT_EQ(selectedRow(), 1u);
  EXPECT_EQ(highlightedRows(), std::vector<uint32_t>{1});
  EXPECT_EQ(std::memcmp(g.controlMap, QuickPresets[0].controlMap, 10), 0);
  enter({0});
  ASSERT_EQ(title(), "Redefine Controls");
  // Preset 0 puts the joystick fire label on A and B, and joystick directions on Up and Right,
  // matching the label table below.
  const std::vector<uint8_t> fire = {0xB1, 0xB6, 0xB7};
  EXPECT_EQ(rowValue(4), fire) << "A";
  EXPECT_EQ(rowValue(5), fire) << "B";
  EXPECT_EQ(rowValue(0), (std::vector<uint8_t>{0xB1, 0xB4})) << "Up";
  EXPECT_EQ(rowValue(3), (std::vector<uint8_t>{0xB1, 0xB3})) << "Right";
  press(KEY_B);
  enter({1, 1});  // "Cursor"
  EXPECT_EQ(std::memcmp(g.controlMap, QuickPresets[1].controlMap, 10), 0);
  EXPECT_EQ(title(), "Control Menu");
}

// ---- ValueGlyphs -------------------------------------------------------------

using Glyphs = std::vector<uint8_t>;

// Reads valueGlyphs up to the first zero byte, so the glyph strings are zero-terminated and can
// hold no glyph 0.
Glyphs glyphs() {
  const uint8_t* p = tmb::frontEnd().valueGlyphs;
  return {p, p + std::strlen(reinterpret_cast<const char*>(p))};
}

TEST(ValueGlyphs, NumbersAreASignAndThreeDigits) {
  struct Case {
    int value;
    std::vector<uint8_t> glyphs;
  };
  const Case cases[] = {
      {256, {0xCC, 0xB9, 0xBC, 0xC7}}, {-8, {0xCD, 0xC1, 0xC1, 0xC9}},  {0, {0xCC, 0xC1, 0xC1, 0xCB}},
      {511, {0xCC, 0xBC, 0xB8, 0xC2}}, {-64, {0xCD, 0xC1, 0xBD, 0xC5}}, {109, {0xCC, 0xB8, 0xC1, 0xCA}},
      {-1, {0xCD, 0xC1, 0xC1, 0xC2}},  {512, {0xCD, 0xC1, 0xC1, 0xCB}},  // read unsigned: above 511 is negative
  };
  for (const Case& c : cases) {
    // The value arrives as its 16-bit pattern, so -1 is 0xFFFF. The sign comes from the bits
    // alone, and a positive 512 reads as negative.
    numberGlyphs(static_cast<uint16_t>(c.value));
    EXPECT_EQ(glyphs(), c.glyphs) << c.value;
  }
}

TEST(ValueGlyphs, EveryKeyCodeHasItsCapLabel) {
  // Indexed by key code. Code 0 is the empty name of key::None, and the last five codes are the
  // joystick.
  const char* names[46] = {"",      "B", "N", "M", "SYM SHIFT", "SPACE", "H", "J", "K", "L", "ENTER", "Y",
                           "U",     "I", "O", "P", "6",         "7",     "8", "9", "0", "5", "4",     "3",
                           "2",     "1", "T", "R", "E",         "W",     "Q", "G", "F", "D", "S",     "A",
                           "V",     "C", "X", "Z", "SHIFT",     "JOY RIGHT", "JOY LEFT", "JOY DOWN", "JOY UP",
                           "JOY FIRE"};
  for (uint32_t code = 0; code < 46; ++code) {
    const std::string name = names[code];
    Glyphs want;
    if (name.empty()) {
      // An empty name gives the single glyph 0x80, the same as a code past the table.
      want = Glyphs{0x80};
    } else if (name.size() == 1 && name[0] >= 'A') {
      // Letters run from 0x81 upward, so "Q" is 0x81 + 16 = 0x91.
      want = Glyphs{static_cast<uint8_t>(0x81 + name[0] - 'A')};
    } else if (name.size() == 1) {
      // Digits 1 to 9 run from 0x9B to 0xA3, and 0 comes after 9 at 0xA4.
      want = Glyphs{static_cast<uint8_t>(name[0] == '0' ? 0xA4 : 0x9B + name[0] - '1')};
    } else if (name == "SHIFT") {
      want = Glyphs{0xA5, 0xA6, 0xA7};
    } else if (name == "SYM SHIFT") {
      want = Glyphs{0xA8, 0xA9, 0xAA};
    } else if (name == "ENTER") {
      want = Glyphs{0xAB, 0xAC, 0xAD};
    } else if (name == "SPACE") {
      want = Glyphs{0xAE, 0xAF, 0xB0};
    } else if (name == "JOY LEFT") {
      want = Glyphs{0xB1, 0xB2};
    } else if (name == "JOY RIGHT") {
      want = Glyphs{0xB1, 0xB3};
    } else if (name == "JOY UP") {
      want = Glyphs{0xB1, 0xB4};
    } else if (name == "JOY DOWN") {
      want = Glyphs{0xB1, 0xB5};
    } else {
      // Only "JOY FIRE" reaches this branch.
      want = Glyphs{0xB1, 0xB6, 0xB7};
    }
    keyGlyphs(static_cast<uint8_t>(code));
    EXPECT_EQ(glyphs(), want) << name;
  }
  // Code 200 lies past the 46 entries and must fall back to 0x80 rather than read past the table.
  keyGlyphs(200);
  EXPECT_EQ(glyphs(), std::vector<uint8_t>{0x80}) << "beyond the table";
}

// ---- actions -----------------------------------------------------------------

TEST_F(MenuTest, LoadNewRomOpensTheSelector) {
  // Row 0 is selected at start. Opening the selector pushes no menu, so the depth stays 1.
  press(KEY_A);
  EXPECT_EQ(menuCalls().selectorOpens, 1);
  EXPECT_EQ(depth(), 1u);
}

TEST_F(MenuTest, SlotRowsShowTheSlotAndRunTheirRoutine) {
  // The stub's slot names feed the slot rows. Slot 2 is the second row.
  menuCalls().slotNames[kStateSlot2] = "Cave";
  enter({kRowSave, 0});
  EXPECT_EQ(title(), "Select Save Slot");
  EXPECT_EQ(rowText(0), "* Empty *");
  EXPECT_EQ(rowText(1), "Cave");
  enter({1});
  EXPECT_EQ(menuCalls().slotSaves, std::vector<uint32_t>{kStateSlot2});
  // The slot routine asks for the row again once it has saved.
  menuCalls().slotNames[kStateSlot2] = "Jet Set";
  // The name is changed after the save, so the row shows whatever the stub returns at redraw time.
  // It clears 10 tiles.
  redrawHighlightedRow();
  EXPECT_EQ(rowText(1), "Jet Set");
  EXPECT_EQ(menuCalls().texts.back().tilesToClear, 10u);

  press(KEY_B);
  press(KEY_B);
  // The two B presses go back to the main menu. Then Load, SRAM and "Load SRAM" load
  // kSramStateSlot and stay on the question menu.
  enter({3, 1, 0});  // "Load", "SRAM", "Load SRAM"
  EXPECT_EQ(title(), "Load SRAM ?");
  EXPECT_EQ(menuCalls().slotLoads, std::vector<uint32_t>{kSramStateSlot});
}

TEST_F(MenuTest, CheatRowsOpenInsertPokeAndTheRunningGamesCheatDatabase) {
  enter({kRowCheats, 1});
  EXPECT_EQ(menuOnScreen(), kCheatDatabaseMenu);
  EXPECT_EQ(title(), "Cheat Database");
  // With no cheats for the running game, the database menu's one row pops back to the Cheat menu,
  // whose row 0 is "Insert Poke".
  enter({0});
  EXPECT_EQ(menuOnScreen(), kCheatMenu) << "a game without cheats: its one row goes back";
  enter({0});
  EXPECT_EQ(title(), "Insert Poke");
}

TEST_F(MenuTest, ResetRomNoGoesBack) {
  // Reset ROM, then row 0 of the question, pops back to the Reset Menu with its row 0 still
  // selected.
  enter({kRowReset, 0, 0});
  EXPECT_EQ(title(), "Reset Menu");
  EXPECT_EQ(selectedRow(), 0u);
}

TEST_F(MenuTest, ResetRomLoadsTheGameAgainAndStaysOnTheQuestion) {
  // A directory of one .SNA game, "Cave", with "Q" on button A.
  std::vector<uint8_t>& rom = host::regions().rom;
  // Bytes 0 to 3 hold the name, byte 16 the low byte of the file's offset from the directory
  // start, and byte 22 the key for button 0.
  std::vector<uint8_t> entry(32, 0);
  std::memcpy(entry.data(), "Cave", 4);
  entry[16] = 64;  // the file behind the entry and the terminator
  entry[22] = key::Q;
  rom.insert(rom.end(), entry.begin(), entry.end());
  // An all-zero entry ends the directory.
  rom.insert(rom.end(), 32, 0);
  // A 27-byte header of zeros, then 49152 bytes of 0x5A. The byte checked at Z80 address 0x8000
  // must come from this body.
  std::vector<uint8_t> sna(27 + 49152, 0x5A);
  std::fill(sna.begin(), sna.begin() + 27, 0);
  rom.insert(rom.end(), sna.begin(), sna.end());
  // Set by hand here, since the directory is never scanned in this test.
  tmb::frontEnd().entryCount = 1;

  // The second row of the question loads the game again. It updates the name, the controls, the
  // memory and the status line, and leaves the menu on the question.
  enter({kRowReset, 0, 1});
  EXPECT_EQ(std::string(at<char>(kNameBuffer)), "Cave");
  EXPECT_EQ(g.controlMap[0], key::Q);
  EXPECT_EQ(*at<uint8_t>(kZ80Memory + 0x8000), 0x5A);
  EXPECT_EQ(strip(0x06003060), "Cave");
  EXPECT_EQ(title(), "Reset ROM ?");
  EXPECT_EQ(selectedRow(), 1u);
  EXPECT_EQ(g.frontEndMode, kModeMenu);
}

TEST_F(MenuTest, ResetEmulatorSavesTheSettingsAndRestarts) {
  enter({kRowReset, 1});
  goToRow(1);
  // Throttle is changed just before leaving so the test can see the save capture current values
  // (SRAM byte 0x22).
  g.throttle = 0;
  hold(KEY_A);
  // The host twin throws SoftResetCalled where the restart happens, so the frame never returns.
  EXPECT_THROW(frame(), host::SoftResetCalled);
  EXPECT_EQ(menuCalls().restarts, 1);
  EXPECT_EQ(std::memcmp(host::regions().sram, "Tamberlin!!!", 12), 0);
  EXPECT_EQ(host::regions().sram[0x22], 0) << "Throttle";
}

TEST_F(MenuTest, ExitToPogoshellSavesTheSettingsAndLeaves) {
  g.pogoSnapshot = 0x08100000;
  initMenuStack();
  drawMenuPanel();
  // Debugger is set before exiting and must reach SRAM byte 0x23. The exit also records cartridge
  // stores.
  g.debugger = 1;
  hold(KEY_A);
  EXPECT_THROW(frame(), host::SoftResetCalled);
  EXPECT_EQ(std::memcmp(host::regions().sram, "Tamberlin!!!", 12), 0);
  EXPECT_EQ(host::regions().sram[0x23], 1) << "Debugger";
  EXPECT_FALSE(recordedCartStores().empty());
}

}  // namespace
}  // namespace tmb::test
