// The virtual keyboard: its table against the keyboard layout, sampling with
// A, B, L and R, navigation with its repeat, and BG2 placement.
#include <cstring>
#include <set>
#include <string>

#include "input/spectrum_keys.h"
#include "input/virtual_keyboard.h"
#include "input_fixture.h"
#include "system/memory_map.h"

namespace tmb::test {
namespace {

using namespace gba;

// Names in VirtualKeyTable order, so a position in this list is the key's index in the table.
const char* const kKeyNames[kVirtualKeyCount] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
    "A", "S", "D", "F", "G", "H", "J", "K", "L", "ENTER", "SHIFT", "Z", "X", "C", "V", "B", "N", "M",
    "SYM SHIFT", "SPACE"};

// Linear search by name; an unknown name gives -1, which select would store as 255.
int keyIndex(const std::string& name) {
  for (uint32_t i = 0; i < kVirtualKeyCount; ++i)
    if (name == kKeyNames[i]) return static_cast<int>(i);
  return -1;
}

// Reads the live map in the host twin's memory, where paintKey writes, rather than the constant
// picture; the index counts 16-bit entries, hence the factor 2.
uint16_t mapEntry(uint32_t index) {
  return *gba::at<uint16_t>(kVirtualKeyboardMapBase + 2 * index);
}

// Position 1 puts the keyboard in use. The picture is copied into the map block because paintKey
// only rewrites entries that are already there.
class VirtualKeyboardTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    g.virtualKeyboardPosition = 1;
    std::memcpy(gba::host::bytes(kVirtualKeyboardMapBase, sizeof KeyboardPictureMap), KeyboardPictureMap,
                sizeof KeyboardPictureMap);
  }
  uint8_t selected() const { return keyboardState().selected; }
  void select(const char* name) { keyboardState().selected = static_cast<uint8_t>(keyIndex(name)); }
  // One frame end with `buttons` held.
  void frame(uint16_t buttons) {
    hold(buttons);
    virtualKeyboardFrame();
  }
  // Palette bank of a key's first tile, taken from the top four bits of its map entry.
  uint16_t paletteOf(uint8_t key) const {
    return mapEntry(VirtualKeyTable[key].mapOffset / 2) >> 12;
  }
};

// Selecting a key and holding A must clear just its bit when only its half-row line is low; for
// example, B reads 0xEF at 0x7FFE. It must also give the same byte at 0x00FE, where every line is
// low.
TEST_F(VirtualKeyboardTest, EachKeyPressesItsOwnRowBit) {
  const char* layout[8][5] = {
      {"SPACE", "SYM SHIFT", "M", "N", "B"}, {"ENTER", "L", "K", "J", "H"},
      {"P", "O", "I", "U", "Y"},             {"0", "9", "8", "7", "6"},
      {"1", "2", "3", "4", "5"},             {"Q", "W", "E", "R", "T"},
      {"A", "S", "D", "F", "G"},             {"SHIFT", "Z", "X", "C", "V"},
  };
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 5; ++b) {
      SCOPED_TRACE(layout[r][b]);
      select(layout[r][b]);
      hold(KEY_A);
      const uint32_t port = (0xFF00 & ~(0x8000u >> r)) | 0xFE;
      EXPECT_EQ(in(port), static_cast<uint8_t>(~(1u << b)));
      EXPECT_EQ(in(0x00FE), static_cast<uint8_t>(~(1u << b)));
    }
  }
}

// Cases run in order and share the selection. R presses SYM SHIFT and B presses ENTER in place of
// the selected key, L adds SHIFT to it, and the pad, Select and Start press nothing; the joystick
// byte stays 0.
TEST_F(VirtualKeyboardTest, SamplingCases) {
  struct Case {
    const char* what;
    const char* key;
    uint16_t held;
    uint32_t port;
    uint8_t value;
  };
  const Case cases[] = {
      {"A presses key 1 from the start", nullptr, KEY_A, 0xF7FE, 0xFE},
      {"R replaces M on A15", "M", KEY_A | KEY_R, 0x7FFE, 0xFD},
      {"B replaces L on A14", "L", KEY_A | KEY_B, 0xBFFE, 0xFE},
      {"L adds SHIFT to 5", "5", KEY_A | KEY_L, 0xFEFE, 0xFE},
      {"and 5 is still down", "5", KEY_A | KEY_L, 0xF7FE, 0xEF},
      {"B alone is ENTER", "Q", KEY_B, 0xBFFE, 0xFE},
      {"pad, Select, Start press nothing", "Q",
       KEY_RIGHT | KEY_LEFT | KEY_UP | KEY_DOWN | KEY_SELECT | KEY_START, 0x00FE, 0xFF},
      {"no joystick", "Q", 0x03FF, 0x001F, 0x00},
  };
  // The game's map would press Q with every button; with the keyboard on it is not used.
  setMap({key::Q, key::Q, key::Q, key::Q, key::JoyFire, key::JoyFire, key::Q, key::Q, key::Q, key::Q});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null key keeps the current selection; the first case expects that selection to be key 1
    // after SetUp.
    if (c.key) select(c.key);
    hold(c.held);
    EXPECT_EQ(in(c.port), c.value);
  }
}

// A zero countdown makes the single frame move at once. The cases cover wrap-round at every edge,
// for example 0 with Right gives 1, and A alone leaves the selection in place.
TEST_F(VirtualKeyboardTest, NeighboursFromTheEdges) {
  struct Case {
    const char* from;
    uint16_t held;
    const char* to;
  };
  const Case cases[] = {
      {"0", KEY_RIGHT, "1"},       {"1", KEY_UP, "Z"},         {"SPACE", KEY_DOWN, "0"},
      {"1", KEY_LEFT, "0"},        {"SHIFT", KEY_LEFT, "SPACE"}, {"SPACE", KEY_RIGHT, "SHIFT"},
      {"A", KEY_LEFT, "ENTER"},    {"ENTER", KEY_RIGHT, "A"},   {"P", KEY_DOWN, "ENTER"},
      {"9", KEY_UP, "SYM SHIFT"},  {"SYM SHIFT", KEY_DOWN, "9"}, {"Z", KEY_UP, "A"},
      // Several directions: Right beats all, then Left, then Down.
      {"G", KEY_UP | KEY_DOWN | KEY_LEFT | KEY_RIGHT, "H"},
      {"G", KEY_UP | KEY_DOWN | KEY_LEFT, "F"},
      {"G", KEY_UP | KEY_DOWN, "B"},
      {"G", KEY_A, "G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    select(c.from);
    keyboardState().repeatCountdown = 0;
    frame(c.held);
    EXPECT_EQ(selected(), keyIndex(c.to));
  }
}

// From key 1, the first frame moves to 2 and loads 24. The next 23 frames count down to 1, and the
// 24th moves to 3. Shoulders zero the countdown, so the next Right moves at once; A then only
// counts 24 down to 23.
TEST_F(VirtualKeyboardTest, HeldDirectionRepeatsEvery24Frames) {
  frame(KEY_RIGHT);  // a press moves at once
  EXPECT_EQ(selected(), keyIndex("2"));
  for (int i = 1; i < kRepeatFrames; ++i) frame(KEY_RIGHT);
  EXPECT_EQ(selected(), keyIndex("2"));
  frame(KEY_RIGHT);
  EXPECT_EQ(selected(), keyIndex("3"));
  frame(KEY_R | KEY_L);  // shoulders count as released ...
  frame(KEY_RIGHT);      // ... so this is a new press
  EXPECT_EQ(selected(), keyIndex("4"));
  frame(KEY_A);  // A keeps the countdown running without moving
  EXPECT_EQ(keyboardState().repeatCountdown, kRepeatFrames - 1);
}

// Moving from 1 to Q repaints both keys. L, selected by hand, was never painted, yet the next move
// repaints L in bank 4 and all three ENTER tiles in bank 5, keeping each entry's low 12 bits.
TEST_F(VirtualKeyboardTest, HighlightFollowsTheSelection) {
  for (uint32_t i = 0; i < kVirtualKeyCount; ++i) EXPECT_EQ(paletteOf(static_cast<uint8_t>(i)), kKeyPalette);
  frame(KEY_DOWN);  // 1 -> Q
  EXPECT_EQ(paletteOf(static_cast<uint8_t>(keyIndex("Q"))), kHighlightPalette);
  EXPECT_EQ(paletteOf(static_cast<uint8_t>(keyIndex("1"))), kKeyPalette);
  keyboardState().repeatCountdown = 0;
  select("L");
  // L's highlight is not painted (selected by hand); moving to ENTER paints all three of its tiles.
  frame(KEY_RIGHT);
  const VirtualKey& enter = VirtualKeyTable[keyIndex("ENTER")];
  for (uint32_t t = 0; t < enter.width / 2u; ++t) {
    const uint16_t e = mapEntry(enter.mapOffset / 2 + t);
    EXPECT_EQ(e >> 12, kHighlightPalette);
    EXPECT_EQ(e & 0x0FFF, KeyboardPictureMap[enter.mapOffset / 2 + t] & 0x0FFF);  // tile kept
  }
}

// Each key's tiles must lie in columns 0-15 of one 32-entry row, be claimed by only one key, and
// use bank 4 and a nonzero tile. The 36 one-tile keys and four three-tile keys give 48 entries;
// every other entry must be 0.
TEST(VirtualKeyTable, PictureIsSixteenTilesByFourWithoutOverlaps) {
  std::set<uint32_t> used;
  for (uint32_t i = 0; i < kVirtualKeyCount; ++i) {
    const VirtualKey& k = VirtualKeyTable[i];
    const uint32_t first = k.mapOffset / 2u;
    for (uint32_t t = 0; t < k.width / 2u; ++t) {
      const uint32_t e = first + t;
      EXPECT_LT(e % 32, 16u) << kKeyNames[i];
      EXPECT_EQ(e / 32, first / 32) << kKeyNames[i] << " stays on its row";
      EXPECT_TRUE(used.insert(e).second) << kKeyNames[i];
      EXPECT_EQ(KeyboardPictureMap[e] >> 12, kKeyPalette);
      EXPECT_NE(KeyboardPictureMap[e] & 0x3FF, 0) << kKeyNames[i];
    }
    for (uint8_t n : {k.up, k.down, k.left, k.right}) EXPECT_LT(n, kVirtualKeyCount);
  }
  EXPECT_EQ(used.size(), 48u);
  for (uint32_t e = 0; e < kKeyboardMapEntries; ++e) {
    if (!used.count(e)) {
      EXPECT_EQ(KeyboardPictureMap[e], 0) << e;
    }
  }
}

// Positions 1-4 take hofs and vofsHidden (32 at the top, 96 at the bottom), set BG2CNT to 0x1700,
// and set the BG2 bits of DISPCNT (0x0400) and WINOUT (0x04). Hiding undoes each of them and parks
// BG2 at 160, 0. Position 0 parks BG2 even from a shown state.
TEST_F(InputTest, ShowAndHidePlaceBg2) {
  struct Case {
    uint8_t position;
    uint16_t hofs, vofs;
  };
  const Case cases[] = {{1, 0, 32}, {2, 144, 32}, {3, 0, 96}, {4, 144, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    REG_DISPCNT = 0x3300;
    REG_WINOUT = 0x3B;
    g.virtualKeyboardPosition = c.position;
    showVirtualKeyboard();
    EXPECT_EQ(static_cast<uint16_t>(REG_BG2HOFS), c.hofs);
    EXPECT_EQ(static_cast<uint16_t>(REG_BG2VOFS), c.vofs);
    EXPECT_EQ(static_cast<uint16_t>(REG_BG2CNT), 0x1700);
    EXPECT_EQ(static_cast<uint16_t>(REG_DISPCNT), 0x3700);
    EXPECT_EQ(static_cast<uint16_t>(REG_WINOUT), 0x3F);
    const VirtualKeyboardPlacement p = virtualKeyboardPlacement(c.position);
    EXPECT_EQ(p.vofsShown, c.position <= 2 ? 0 : 128);
    hideVirtualKeyboard();
    EXPECT_EQ(static_cast<uint16_t>(REG_BG2CNT), 0x1800);
    EXPECT_EQ(static_cast<uint16_t>(REG_DISPCNT), 0x3300);
    EXPECT_EQ(static_cast<uint16_t>(REG_WINOUT), 0x3B);
    EXPECT_EQ(static_cast<uint16_t>(REG_BG2VOFS), 0);
    EXPECT_EQ(static_cast<uint16_t>(REG_BG2HOFS), 160);
  }
  g.virtualKeyboardPosition = 0;
  REG_DISPCNT = 0x3700;
  REG_WINOUT = 0x3F;
  showVirtualKeyboard();
  EXPECT_EQ(static_cast<uint16_t>(REG_DISPCNT), 0x3300);
  EXPECT_EQ(static_cast<uint16_t>(REG_WINOUT), 0x3B);
  EXPECT_EQ(static_cast<uint16_t>(REG_BG2CNT), 0x1800);
  EXPECT_EQ(static_cast<uint16_t>(REG_BG2HOFS), 160);
}

}  // namespace
}  // namespace tmb::test
