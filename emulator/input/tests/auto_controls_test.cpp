// The "Auto" controls: the watch's counts of the game's INs and the joystick
// they choose.
#include <cstring>

#include "input/auto_controls.h"
#include "input/spectrum_keys.h"
#include "input_fixture.h"
#include "machine/front_end_hook.h"
#include "machine/input_watch.h"
#include "machine/tape/tape_deck.h"

namespace tmb {
namespace test {
int watchEnds = 0;
}  // namespace test

// The front end's answer to the watch, here only counted.
void inputWatchEnded() { ++test::watchEnds; }

namespace test {
namespace {

// reads[]: Kempston, then the half-rows A15 (SPACE..B) ... A8 (SHIFT..V).
struct Counts {
  uint16_t kempston = 0;
  uint16_t a15 = 0, a14 = 0, a13 = 0, a12 = 0, a11 = 0, a10 = 0, a9 = 0, a8 = 0;
};

uint8_t choose(const Counts& c) {
  const uint16_t reads[kWatchReadSlots] = {c.kempston, c.a15, c.a14, c.a13, c.a12, c.a11, c.a10, c.a9, c.a8};
  return chooseScheme(reads);
}

TEST(AutoControlsChoice, CasesOfCounts) {
  struct Case {
    const char* what;
    Counts counts;
    uint8_t scheme;
  };
  // The ROM's keyboard scan reads every half-row once a frame: 200 each over a watch.
  const Case cases[] = {
      {"nothing read", {}, kSchemeNone},
      {"Kempston alone", {200}, kSchemeKempston},
      {"Kempston below the least", {kWatchLeastReads - 1}, kSchemeNone},
      {"Kempston at the least", {kWatchLeastReads}, kSchemeKempston},
      {"6-0 alone", {0, 0, 0, 0, 200}, kSchemeSinclair1},
      {"1-5 alone", {0, 0, 0, 0, 0, 200}, kSchemeSinclair2},
      {"5 and 6-8 alike: Cursor", {0, 0, 0, 0, 200, 180}, kSchemeCursor},
      {"6-0 with a little 1-5: Sinclair 1", {0, 0, 0, 0, 200, 40}, kSchemeSinclair1},
      {"QAOP rows", {0, 200, 0, 200, 0, 0, 200, 200}, kSchemeQaop},
      {"QAOP rows without A's", {0, 200, 0, 200, 0, 0, 200, 0}, kSchemeNone},
      {"the ROM's scan alone", {0, 200, 200, 200, 200, 200, 200, 200, 200}, kSchemeNone},
      {"the ROM's scan and 6-0", {0, 200, 200, 200, 400, 200, 200, 200, 200}, kSchemeSinclair1},
      {"the ROM's scan and Kempston", {150, 200, 200, 200, 200, 200, 200, 200, 200}, kSchemeKempston},
      {"the ROM's scan and QAOP", {0, 250, 200, 400, 200, 200, 400, 400, 200}, kSchemeQaop},
      {"Kempston ties 6-0: Kempston", {200, 0, 0, 0, 200}, kSchemeKempston},
      {"6-0 ties QAOP: Sinclair 1", {0, 0, 0, 200, 200, 0, 200, 200}, kSchemeSinclair1},
      {"QAOP above Kempston", {100, 0, 0, 300, 0, 0, 300, 300}, kSchemeQaop},
      {"counts at their top", {0xFFFF, 0, 0, 0, 0xFFFF, 0xFFFF}, kSchemeKempston},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(choose(c.counts), c.scheme);
  }
}

TEST(AutoControlsChoice, EachSchemeSetsThePadAAndBOnly) {
  struct Case {
    uint8_t scheme;
    uint8_t a, b, right, left, up, down;
  };
  const Case cases[] = {
      {kSchemeKempston, key::JoyFire, key::Space, key::JoyRight, key::JoyLeft, key::JoyUp, key::JoyDown},
      {kSchemeSinclair1, key::D0, key::Space, key::D7, key::D6, key::D9, key::D8},
      {kSchemeSinclair2, key::D5, key::Space, key::D2, key::D1, key::D4, key::D3},
      {kSchemeCursor, key::D0, key::Space, key::D8, key::D5, key::D7, key::D6},
      {kSchemeQaop, key::Space, key::M, key::P, key::O, key::Q, key::A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scheme));
    uint8_t map[10] = {99, 99, 1, 2, 99, 99, 99, 99, 3, 4};
    ASSERT_TRUE(schemeControlMap(c.scheme, map));
    const uint8_t expected[10] = {c.a, c.b, 1, 2, c.right, c.left, c.up, c.down, 3, 4};
    EXPECT_EQ(std::memcmp(map, expected, 10), 0);
  }
  uint8_t map[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(schemeControlMap(kSchemeNone, map));
  EXPECT_FALSE(schemeControlMap(kSchemeCount, map));
  EXPECT_EQ(map[0], 7);
}

#if defined(TMB_MACHINE_PORT_READ)
// The watch counts the INs the core makes: by port, through the slow path.
TEST_F(InputTest, WatchCountsEachInByWhatItReads) {
  startInputWatch();
  EXPECT_EQ(g.portSlowPath & kSlowPathWatch, kSlowPathWatch);
  struct Read {
    uint32_t port;
    uint32_t times;
  };
  const Read reads[] = {
      {0x001F, 3},  // Kempston
      {0xFFDF, 1},  // Kempston as some games address it (A5 low)
      {0xFFFD, 4},  // the sound chip's register port: not Kempston
      {0xBFFD, 4},  // its data port
      {0xEFFE, 5},  // 6-0
      {0xF7FE, 2},  // 1-5
      {0xFBFE, 1},  // Q-T
      {0xFDFE, 10},  // A-G
      {0xBFFE, 3},  // ENTER-H
      {0xDFFE, 8},  // P-Y
      {0x7FFE, 6},  // SPACE-B
      {0xFEFE, 7},  // SHIFT-V
      {0x00FE, 9},  // every half-row: a "press any key", no joystick
      {0xE7FE, 9},  // two half-rows
      {0xFFFE, 9},  // none
  };
  for (const Read& r : reads)
    for (uint32_t i = 0; i < r.times; ++i) in(r.port);
  const uint16_t expected[kWatchReadSlots] = {4, 6, 3, 8, 5, 2, 1, 10, 7};
  for (uint32_t i = 0; i < kWatchReadSlots; ++i) EXPECT_EQ(inputWatch().reads[i], expected[i]) << "slot " << i;

  stopInputWatch();
  EXPECT_EQ(g.portSlowPath & kSlowPathWatch, 0);
  in(0x001F);
  EXPECT_EQ(inputWatch().reads[0], 4) << "no count once the watch stopped";
}

TEST_F(InputTest, WatchLeavesTheOtherOwnersBitsAndTheirTest) {
  setPortSlowPath(kSlowPathAy, 0);
  const uint32_t ayTest = g.portSlowTest;
  startInputWatch();
  EXPECT_EQ(g.portSlowTest, 0u) << "every IN goes to the slow path";
  EXPECT_EQ(g.portSlowPath, kSlowPathAy | kSlowPathWatch);
  stopInputWatch();
  EXPECT_EQ(g.portSlowPath, kSlowPathAy);
  EXPECT_EQ(g.portSlowTest, ayTest);
  setPortSlowPath(0, kSlowPathAy);
}

// The frame ends count the watch down; at its end the bit goes and the front
// end hears of it once.
TEST_F(InputTest, WatchEndsAfterItsFrames) {
  startInputWatch();
  watchEnds = 0;
  for (uint32_t frame = 1; frame < kWatchFrames; ++frame) buttonsFrameEnd();
  EXPECT_EQ(watchEnds, 0);
  EXPECT_TRUE(inputWatchRunning());
  buttonsFrameEnd();
  EXPECT_EQ(watchEnds, 1);
  EXPECT_FALSE(inputWatchRunning());
  buttonsFrameEnd();
  EXPECT_EQ(watchEnds, 1);
}

// A loader's reads while the tape plays are not the game's choice of
// controls: the watch neither counts them nor runs down meanwhile.
TEST_F(InputTest, WatchWaitsWhileTheTapePlays) {
  startInputWatch();
  watchEnds = 0;
  TapeDeck& d = tapeDeck();
  const TapeDeck before = d;
  d.playing = 1;
  d.untilEdge = 0x7FFFFFFF;  // no edge comes: the level stands
  for (uint32_t i = 0; i < 5; ++i) in(0x7FFE);
  for (uint32_t frame = 0; frame < 2 * kWatchFrames; ++frame) buttonsFrameEnd();
  EXPECT_EQ(inputWatch().reads[1], 0);
  EXPECT_EQ(watchEnds, 0);
  EXPECT_TRUE(inputWatchRunning());
  d = before;
  in(0x7FFE);
  EXPECT_EQ(inputWatch().reads[1], 1) << "counted again once the tape stops";
  stopInputWatch();
}
#endif

}  // namespace
}  // namespace test
}  // namespace tmb
