// The game selector: opening and closing slides, paging and the cursor, the
// preview-then-take of A, and B bringing back the game from before.
#include "frontend/front_end_state.h"
#include "frontend/game_selector.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/game_directory.h"
#include "frontend/state_slots.h"
#include "gba/registers.h"
#include "input/button_actions.h"
#include "data/menu_art.h"
#include "machine/paging.h"
#include "machine/screen.h"
#include "frontend_fixture.h"
#include "frontend_stubs.h"
#include "snapshot_builders.h"

namespace tmb::test {
namespace {

using namespace gba;
using gba::host::io16;

const uint8_t kSlide[32] = {120, 125, 130, 135, 140, 145, 150, 155, 159, 164, 169, 173, 177, 181, 185, 189,
                            193, 196, 200, 203, 206, 208, 211, 213, 215, 217, 219, 220, 221, 222, 223, 224};

std::string gameName(uint32_t i) { return "game " + std::to_string(i); }
std::string nameBuffer() { return std::string(at<const char>(kNameBuffer)); }

class SelectorTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    resetPanelLog();
    loadGameScreenRenderer();
  }

  // `count` games; game i is a .SNA with SP 0x8000 + i, RAM filled with i and
  // key code i on every button, named `names[i]` or "game i".
  void directory(uint32_t count, uint64_t on128 = 0, const std::vector<std::string>& names = {}) {
    const uint32_t dirSize = (count + 1) * kRomEntrySize;
    for (uint32_t i = 0; i < count; ++i) {
      Bytes e(32, 0);
      const std::string name = i < names.size() ? names[i] : gameName(i);
      std::copy(name.begin(), name.end(), e.begin());
      put16(e, 16, dirSize + i * kSnaSize);
      put16(e, 18, (dirSize + i * kSnaSize) >> 16);
      for (uint32_t b = 0; b < 10; ++b) e[22 + b] = static_cast<uint8_t>(i % 46);
      if (i < 64 && (on128 >> i & 1)) e[21] = kRomEntryMachine128;
      append(e);
    }
    append(Bytes(32, 0));
    for (uint32_t i = 0; i < count; ++i) append(sna(0x8000 + i, static_cast<uint8_t>(i)));
    startCheck();
    ASSERT_EQ(frontEnd().entryCount, count);
  }

  // The menu on screen: "Load New ROM" selected at `menuRow` of the main menu.
  void menuOpenAt(uint32_t menuRow) {
    uint32_t* stack = at<uint32_t>(kMenuStack);
    stack[0] = stack[1] = 0;
    at<uint32_t>(kMenuStack + 8)[0] = 0x08001000;
    *at<uint32_t>(kMenuStack + 12) = menuRow;
    frontEnd().menuStack = kMenuStack + 8;
    g.frontEndMode = kModeMenu;
    panelLog().highlighted[menuRow] = true;
  }

  // Open and slide in: the selector ready for keys.
  void open() {
    openSelector();
    for (int s = 0; s < 32; ++s) selectorFrame(g.frontEndMode);
    ASSERT_EQ(g.frontEndMode, kModeSelector);
  }

  void press(uint16_t keys) {
    panelLog().heldKeys = keys;
    selectorFrame(g.frontEndMode);
    panelLog().heldKeys = 0;
  }

  void slideOut() {
    ASSERT_EQ(g.frontEndMode, kModeSelectorClosing);
    for (int s = 0; s < 32; ++s) selectorFrame(g.frontEndMode);
    ASSERT_EQ(g.frontEndMode, kModeMenu);
  }

  // The StatusLine frame's top row as the map shows it.
  static bool statusLineTopRowIs(const uint16_t* entries) {
    const uint16_t* map = at<const uint16_t>(kStatusLineMapBase);
    return std::equal(entries, entries + kStatusLineJoinedRowEntries, map);
  }

  int highlightedRows() const {
    int n = 0;
    for (bool h : panelLog().highlighted) n += h;
    return n;
  }
};

TEST_F(SelectorTest, OpenDrawsTheListAndKeepsABackup) {
  directory(3);
  menuOpenAt(0);
  frontEnd().row = 1;
  openSelector();
  EXPECT_EQ(g.frontEndMode, kModeSelectorOpening);
  EXPECT_EQ(panelLog().title, "Load New ROM");
  EXPECT_EQ(panelLog().icon, 2);
  EXPECT_EQ(panelLog().rows[0], "game 0");
  EXPECT_EQ(panelLog().rows[2], "game 2");
  for (int r = 3; r < 10; ++r) EXPECT_EQ(panelLog().rows[r], " ") << r;
  // The menu's row lost its highlight, the cursor row has it.
  EXPECT_TRUE(panelLog().highlighted[1]);
  EXPECT_EQ(highlightedRows(), 1);
  EXPECT_EQ(std::string(at<const char>(kSelectorBackupState), 12), "Tamberlin!!!");
}

TEST_F(SelectorTest, SlidesInAndOut) {
  FrontEndState& f = frontEnd();
  ASSERT_FALSE(std::equal(kStatusLineMap, kStatusLineMap + 32, kStatusLineJoinedRow));
  directory(2);
  menuOpenAt(0);
  f.page = 0;
  f.row = 1;
  openSelector();
  for (uint32_t s = 0; s < 32; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(g.frontEndMode, kModeSelectorOpening);
    selectorFrame(g.frontEndMode);
    EXPECT_EQ(io16(REG_BG2VOFS.address), kSlide[s]);
    EXPECT_EQ(io16(REG_WIN0V.address), (256 - kSlide[s]) * 256 + 136);
    if (s == 0) {
      EXPECT_TRUE(io16(REG_DISPCNT.address) & DISPCNT_BG2);
      EXPECT_EQ(rendererTarget(), kPreviewTarget);
      EXPECT_EQ(f.selectorSavedPosition, 0x10000u);
      EXPECT_EQ(f.selectorLoadedPosition, -1);
      EXPECT_TRUE(statusLineTopRowIs(kStatusLineJoinedRow));
    }
  }
  EXPECT_EQ(g.frontEndMode, kModeSelector);

  press(KEY_B);
  for (int s = 31; s >= 0; --s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(g.frontEndMode, kModeSelectorClosing);
    EXPECT_EQ(rendererTarget(), kPreviewTarget);
    selectorFrame(g.frontEndMode);
    EXPECT_EQ(io16(REG_BG2VOFS.address), kSlide[s]);
    EXPECT_EQ(io16(REG_WIN0V.address), (256 - kSlide[s]) * 256 + 136);
  }
  EXPECT_EQ(g.frontEndMode, kModeMenu);
  EXPECT_FALSE(io16(REG_DISPCNT.address) & DISPCNT_BG2);
  EXPECT_EQ(rendererTarget(), kGameScreenTarget);
  EXPECT_TRUE(statusLineTopRowIs(kStatusLineMap));
}

TEST_F(SelectorTest, Paging) {
  FrontEndState& f = frontEnd();
  struct Step {
    uint16_t keys;
    uint16_t page, row;  // after the key
  };
  struct Case {
    const char* label;
    uint32_t count;
    uint16_t page, row;  // when opened
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"1 game", 1, 0, 0, {{KEY_DOWN, 0, 0}, {KEY_RIGHT, 0, 0}, {KEY_UP, 0, 0}, {KEY_LEFT, 0, 0}}},
      {"10 games", 10, 0, 8, {{KEY_DOWN, 0, 9}, {KEY_DOWN, 0, 9}, {KEY_RIGHT, 0, 9}, {KEY_UP, 0, 8}}},
      {"11 games", 11, 0, 7, {{KEY_RIGHT, 1, 0}, {KEY_DOWN, 1, 0}, {KEY_RIGHT, 1, 0}, {KEY_LEFT, 0, 0}}},
      {"25 games", 25, 1, 8, {{KEY_RIGHT, 2, 4}, {KEY_LEFT, 1, 4}, {KEY_LEFT, 0, 4}, {KEY_LEFT, 0, 4}}},
      // Down on a page's last row goes on to the next page, Up on its first row back.
      {"25 games, across pages", 25, 0, 8,
       {{KEY_DOWN, 0, 9}, {KEY_DOWN, 1, 0}, {KEY_UP, 0, 9}, {KEY_UP, 0, 8}, {KEY_RIGHT, 1, 8}, {KEY_DOWN, 1, 9},
        {KEY_DOWN, 2, 0}, {KEY_DOWN, 2, 1}, {KEY_UP, 2, 0}, {KEY_UP, 1, 9}}},
      {"21 games, the last page's last row", 21, 2, 0, {{KEY_DOWN, 2, 0}, {KEY_UP, 1, 9}, {KEY_DOWN, 2, 0}}},
      // Down then, in the same frame, Right; Up wins over both.
      {"25 games, keys together", 25, 1, 3,
       {{KEY_DOWN | KEY_RIGHT, 2, 4}, {KEY_UP | KEY_DOWN | KEY_LEFT, 2, 3}, {KEY_DOWN | KEY_LEFT, 1, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    gba::host::regions().rom.resize(kImageSize);
    resetPanelLog();
    directory(c.count);
    menuOpenAt(0);
    f.page = c.page;
    f.row = c.row;
    open();
    const std::string before = nameBuffer();
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.keys);
      press(s.keys);
      EXPECT_EQ(f.page, s.page);
      EXPECT_EQ(f.row, s.row);
      EXPECT_EQ(g.frontEndMode, kModeSelector);
      // The list shows the page, the cursor row alone is highlighted.
      const uint32_t onPage = f.page == f.lastPage ? f.lastPageEntries : 10;
      for (uint32_t r = 0; r < 10; ++r) {
        EXPECT_EQ(panelLog().rows[r], r < onPage ? gameName(f.page * 10 + r) : " ") << r;
      }
      EXPECT_TRUE(panelLog().highlighted[f.row]);
      EXPECT_EQ(highlightedRows(), 1);
    }
    EXPECT_EQ(nameBuffer(), before);  // moving loads nothing
  }
}

// The title counts the pages of a list that has more than one.
TEST_F(SelectorTest, TheTitleShowsThePageOfALongList) {
  FrontEndState& f = frontEnd();
  const struct {
    uint32_t count;
    uint16_t page;
    const char* title;
  } cases[] = {{10, 0, "Load New ROM"}, {11, 0, "Load ROM 1/2"}, {25, 2, "Load ROM 3/3"}, {250, 11, "Load ROM 12/25"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    gba::host::regions().rom.resize(kImageSize);
    resetPanelLog();
    directory(c.count);
    menuOpenAt(0);
    f.page = c.page;
    f.row = 0;
    open();
    EXPECT_EQ(panelLog().title, c.title);
  }
  press(KEY_LEFT);
  EXPECT_EQ(panelLog().title, "Load ROM 11/25") << "turning the page";
}

// R goes to the next name with another initial letter, L back to the first
// name of this initial or of the one before, across pages, small letters
// and capitals alike.
TEST_F(SelectorTest, LAndRJumpByInitialLetter) {
  FrontEndState& f = frontEnd();
  const std::vector<std::string> names = {"Alpha", "apple", "Bravo", "Charlie", "chess", "Cobra", "Delta", "Dune",
                                          "Dizzy", "Dragon", "Elite", "echo", "Zynaps"};
  directory(static_cast<uint32_t>(names.size()), 0, names);
  menuOpenAt(0);
  f.page = 0;
  f.row = 1;
  open();
  const struct {
    uint16_t key;
    uint32_t index;
  } steps[] = {{KEY_R, 2},  {KEY_R, 3},  {KEY_R, 6},  {KEY_R, 10}, {KEY_R, 12}, {KEY_R, 12}, {KEY_L, 10},
               {KEY_L, 6},  {KEY_R, 10}, {KEY_L, 6}, {KEY_L, 3},  {KEY_L, 2},  {KEY_L, 0},  {KEY_L, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.index);
    press(s.key);
    EXPECT_EQ(f.page * 10u + f.row, s.index);
    const uint32_t onPage = f.page == f.lastPage ? f.lastPageEntries : 10;
    for (uint32_t r = 0; r < onPage; ++r) EXPECT_EQ(panelLog().rows[r], names[f.page * 10 + r]) << r;
    EXPECT_TRUE(panelLog().highlighted[f.row]);
    EXPECT_EQ(highlightedRows(), 1);
  }
}

TEST_F(SelectorTest, ASecondAOnTheSameGameTakesIt) {
  FrontEndState& f = frontEnd();
  directory(12);
  loadCurrentGame();  // game 0 runs
  menuOpenAt(0);
  open();
  for (int i = 0; i < 3; ++i) press(KEY_DOWN);

  press(KEY_A);  // preview game 3
  EXPECT_EQ(g.frontEndMode, kModeSelector);
  EXPECT_EQ(nameBuffer(), gameName(3));
  EXPECT_EQ(z.SP, 0x8005u);  // the .SNA loader pops PC
  EXPECT_EQ(g.controlMap[0], 3);
  EXPECT_EQ(f.selectorLoadedPosition, 0x30000);
  EXPECT_EQ(panelLog().statusLineDraws, 1);

  z.PC = 0x1234;  // the preview plays on
  press(KEY_A);   // taken: restarted from its snapshot and closing
  EXPECT_EQ(z.PC, 0x0303u);
  EXPECT_EQ(g.frontEndMode, kModeSelectorClosing);
  EXPECT_EQ(highlightedRows(), 0);
  EXPECT_EQ(panelLog().menuRedraws, 1);
  slideOut();
  EXPECT_EQ(nameBuffer(), gameName(3));
  EXPECT_EQ(g.controlMap[9], 3);
  EXPECT_EQ(z80Byte(0x9000), 3);
  EXPECT_EQ(f.row, 3);
}

TEST_F(SelectorTest, AOnAnotherGamePreviewsThatOne) {
  directory(12);
  menuOpenAt(0);
  open();
  for (int i = 0; i < 3; ++i) press(KEY_DOWN);
  press(KEY_A);
  press(KEY_DOWN);
  press(KEY_DOWN);
  press(KEY_A);
  EXPECT_EQ(g.frontEndMode, kModeSelector);
  EXPECT_EQ(nameBuffer(), gameName(5));
  press(KEY_A);
  EXPECT_EQ(g.frontEndMode, kModeSelectorClosing);
  slideOut();
  EXPECT_EQ(nameBuffer(), gameName(5));

  // The same row on another page is another game.
  menuOpenAt(0);
  open();
  press(KEY_A);  // game 5 again: loaded position was reset on opening
  EXPECT_EQ(g.frontEndMode, kModeSelector);
  press(KEY_RIGHT);  // page 1, row 1 (game 11)
  EXPECT_EQ(frontEnd().row, 1);
  press(KEY_A);
  EXPECT_EQ(g.frontEndMode, kModeSelector);
  EXPECT_EQ(nameBuffer(), gameName(11));
}

TEST_F(SelectorTest, BBringsBackA128GameAfterAnyPreviewOrStartsItAgainWhenItsBackupDidNotFit) {
  struct Case {
    const char* label;
    bool preview128;
    bool randomPages;  // the pages no game leaves: too much for the room beside the slots
  };
  for (const Case c : {Case{"a 48K previewed", false, false}, Case{"a 128 previewed", true, false},
                       Case{"no room for the backup", false, true}}) {
    SCOPED_TRACE(c.label);
    SetUp();
    directory(4, c.preview128 ? 0b1010 : 0b0010);  // game 1 on a 128, game 3 too or a 48K
    frontEnd().row = 1;
    loadCurrentGame();
    // The game's own data in pages 1, 3, 4, 6 and 7, or noise that packs to nothing.
    uint32_t noise = 12345;
    for (uint8_t p : {1, 3, 4, 6, 7}) {
      uint8_t* page = at<uint8_t>(pageAddress(p));
      for (uint32_t i = 0; i < kPageSize; ++i) {
        noise = noise * 1103515245 + 12345;
        page[i] = c.randomPages ? static_cast<uint8_t>(noise >> 24) : p;
      }
    }
    writePagingPort(kPaging48Mode | 3);  // page 3 in and marked
    *at<uint8_t>(z80ByteAddress(0xC000)) = 0xEE;
    menuOpenAt(3);
    resetPanelLog();
    open();
    EXPECT_EQ(panelLog().statusMessage, c.randomPages ? "Too big to keep: B restarts" : "");
    press(KEY_DOWN);
    press(KEY_DOWN);
    press(KEY_A);  // game 3 in the preview
    ASSERT_EQ(nameBuffer(), gameName(3));
    press(KEY_B);
    slideOut();
    EXPECT_EQ(nameBuffer(), gameName(1));
    EXPECT_EQ(g.machine, kMachine128);
    if (c.randomPages) {
      EXPECT_EQ(g.paging, kPaging48Mode) << "started again";
      EXPECT_EQ(z80Byte(0xC000), 1);
      EXPECT_EQ(panelLog().statusMessage, "Restarted: no room to keep it");
    } else {
      EXPECT_EQ(g.paging, kPaging48Mode | 3);
      EXPECT_EQ(z80Byte(0xC000), 0xEE);
      EXPECT_EQ(at<uint8_t>(pageAddress(7))[100], 7);
    }
  }
}

TEST_F(SelectorTest, BBringsBackTheGameFromBefore) {
  FrontEndState& f = frontEnd();
  directory(25);
  f.page = 1;
  f.row = 2;
  loadCurrentGame();  // game 12, then played and redefined
  z.PC = 0x6789;
  z.IX = 0xABCD0000;
  z80Memory()[0xC000] = 0xEE;
  g.controlMap[0] = 30;
  applyControlMap();
  const ButtonAction redefined = buttonActions()[0];
  menuOpenAt(3);

  open();
  press(KEY_RIGHT);
  press(KEY_A);  // game 22 in the preview
  ASSERT_EQ(nameBuffer(), gameName(22));
  press(KEY_B);
  EXPECT_EQ(g.frontEndMode, kModeSelectorClosing);
  EXPECT_EQ(f.selectorLoadedPosition, -1);
  EXPECT_EQ(highlightedRows(), 0);
  EXPECT_EQ(panelLog().menuRedraws, 1);
  // The preview goes on until the panel has slid out.
  EXPECT_EQ(nameBuffer(), gameName(22));
  resetPanelLog();
  slideOut();

  EXPECT_EQ(nameBuffer(), gameName(12));
  EXPECT_EQ(z.PC, 0x6789u);
  EXPECT_EQ(z.IX, 0xABCD0000u);
  EXPECT_EQ(z80Byte(0xC000), 0xEE);
  EXPECT_EQ(z80Byte(0x9000), 12);
  EXPECT_EQ(g.controlMap[0], 30);
  EXPECT_EQ(buttonActions()[0].clear, redefined.clear);
  EXPECT_EQ(buttonActions()[0].target, redefined.target);
  EXPECT_EQ(f.page, 1);
  EXPECT_EQ(f.row, 2);
  EXPECT_EQ(panelLog().statusLineDraws, 1);
}

TEST_F(SelectorTest, EmptyDirectoryLoadsNothing) {
  FrontEndState& f = frontEnd();
  directory(0);
  menuOpenAt(0);
  open();
  const std::string before = nameBuffer();
  press(KEY_A);
  press(KEY_DOWN);
  press(KEY_RIGHT);
  EXPECT_EQ(g.frontEndMode, kModeSelector);
  EXPECT_EQ(nameBuffer(), before);
  EXPECT_EQ(f.row, 0);
  EXPECT_EQ(f.page, 0);
}

}  // namespace
}  // namespace tmb::test
