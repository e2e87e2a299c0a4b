// Driving the in-game menu with the buttons, for the tests that run the real
// image: presses that a frame end sees, opening and closing the menu, rows.
#ifndef TAMBERLIN_HARNESS_TESTS_MENU_KEYS_H
#define TAMBERLIN_HARNESS_TESTS_MENU_KEYS_H

#include "cartridge.h"

namespace tmb::test {

using harness::kKeyA;
using harness::kKeyB;
using harness::kKeyDown;
using harness::kKeySelect;
using harness::kKeyStart;
using harness::kKeyUp;

inline uint8_t mode(Gba& gba) { return gba.read8(kFrontEndMode); }

// Runs until two more frame ends have passed. An action may keep one frame
// end busy for several GBA frames (a slot in SRAM is copied a byte at a time).
inline void frameEnds(Gba& gba) {
  const uint8_t from = gba.read8(kFrameCounter);
  ASSERT_TRUE(gba.runUntil([from](Gba& g) { return static_cast<uint8_t>(g.read8(kFrameCounter) - from) >= 2; }, 120));
}

// A press that a frame end sees, then a release that one sees.
inline void press(Gba& gba, uint16_t keys) {
  gba.setKeys(keys);
  frameEnds(gba);
  gba.setKeys(0);
  frameEnds(gba);
}

inline void openMenu(Gba& gba) {
  ASSERT_EQ(mode(gba), 0);
  gba.setKeys(kKeySelect | kKeyStart);
  // A few frame ends: a Spectrum frame can take longer than a GBA frame
  // (a loader polling the tape).
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 1; }, 30));
  gba.setKeys(0);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
}

// B until the menu has closed at the top level.
inline void closeMenu(Gba& gba) {
  for (int i = 0; i < 8 && mode(gba) == 2; ++i) press(gba, kKeyB);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 0; }, 60));
}

// Rows of the main menu and the menus below it.
enum MainRow { kLoadNewRom, kReset, kSave, kLoad, kVideo, kAudio, kEmulation, kControl, kCheats };

// The selected row of the menu on screen: the top MenuStack entry holds the
// menu's address and its row.
inline uint32_t currentRow(Gba& gba) { return gba.read32(gba.read32(kMenuStackTop) + 4); }

// Moves the highlight to `row` of the menu on screen and presses A there.
inline void enter(Gba& gba, uint32_t row) {
  for (int i = 0; i < 12 && currentRow(gba) != row; ++i) press(gba, currentRow(gba) < row ? kKeyDown : kKeyUp);
  ASSERT_EQ(currentRow(gba), row);
  press(gba, kKeyA);
}

// Rows of the Save and Load menus.
enum StoreRow { kSnapshotStore, kSramStore };

// From the main menu: the first row of Save's (or Load's) store, "Save
// Snapshot 1" or "Save SRAM", "Load Slot 1" or "Load SRAM".
inline void saveTo(Gba& gba, uint32_t store) {
  enter(gba, kSave);
  enter(gba, store);
  enter(gba, 0);
}
inline void loadFrom(Gba& gba, uint32_t store) {
  enter(gba, kLoad);
  enter(gba, store);
  enter(gba, 0);
}

}  // namespace tmb::test

#endif  // TAMBERLIN_HARNESS_TESTS_MENU_KEYS_H
