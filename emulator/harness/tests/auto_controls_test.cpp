// "Auto" controls on the real image: three programs of ours that each read one
// joystick (Kempston, Sinclair 1, QAOP) get it on the pad once the watch after
// the menu's close has ended, and the pad then reaches them; keys the user
// sets win and are kept for the game; a game without Auto is never watched.
#include "cartridge.h"
#include "menu_keys.h"

namespace tmb::test {
namespace {

using harness::kKeyRight;

constexpr uint32_t kPortSlowPath = kGlobals + 0x5E;
constexpr uint8_t kWatchBit = 0x04;
constexpr uint8_t kAutoControls = 0x20;  // RomEntry byte 21
constexpr uint16_t kStick = 0x8100;      // the programs' STICK
constexpr uint32_t kFirstRecordFlag = 0x0E00C200 + 16 + 15;  // the per-game table on a 64 KB SRAM

// The Auto preset's keys as the builder writes them (Kempston's).
const std::array<uint8_t, 10> kAutoStart = {45, 5, 25, 10, 41, 42, 44, 43, 11, 2};
const Bytes kKempstonKeys = {45, 5, 25, 10, 41, 42, 44, 43, 11, 2};
const Bytes kSinclair1Keys = {20, 5, 25, 10, 17, 16, 19, 18, 11, 2};  // 0 SPACE 1 ENTER 7 6 9 8 Y N
const Bytes kQaopKeys = {5, 3, 25, 10, 15, 14, 30, 35, 11, 2};        // SPACE M 1 ENTER P O Q A Y N
const Bytes kCursorKeys = {20, 20, 25, 20, 18, 21, 17, 16, 10, 5};    // Quick Redefine's Cursor

Bytes program(const char* name) { return readFile(std::string(TMB_HARNESS_PROGRAMS "/") + name + ".bin"); }

void startGame(Gba& gba, const char* name, uint8_t options) {
  start(gba, cartridge({{"Game", snapshot(program(name)), 0, kAutoStart, options}}),
        settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);
}

bool watching(Gba& gba) { return (gba.read8(kPortSlowPath) & kWatchBit) != 0; }

// The watch that the menu's close started, to its end (about four seconds).
void watchToItsEnd(Gba& gba) {
  ASSERT_TRUE(watching(gba)) << "the close of the menu starts a watch";
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return !watching(g); }, 400)) << "the watch never ended";
}

Bytes keys(Gba& gba) { return gba.read(kControlMap, 10); }

TEST(AutoControls, EachProgramGetsItsJoystickAndThePadReachesIt) {
  struct Case {
    const char* program;
    Bytes keys;
    uint16_t stickByte;  // the STICK byte Right shows in
    uint8_t rightMask;
    uint8_t rightValue;  // that byte & mask with Right held (the other way with nothing held)
  };
  const Case cases[] = {
      {"auto_kempston", kKempstonKeys, kStick, 0x01, 0x01},
      {"auto_sinclair", kSinclair1Keys, kStick, 0x08, 0x08},  // the 7
      {"auto_qaop", kQaopKeys, kStick + 2, 0x01, 0x00},       // the P, low while pressed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Gba gba;
    startGame(gba, c.program, kAutoControls);
    EXPECT_EQ(keys(gba), kKempstonKeys) << "until the watch ends, the preset's keys";
    watchToItsEnd(gba);
    EXPECT_EQ(keys(gba), c.keys);
    gba.runFrames(10);
    EXPECT_EQ(z80Byte(gba, c.stickByte) & c.rightMask, c.rightValue ^ c.rightMask) << "nothing held";
    gba.setKeys(kKeyRight);
    gba.runFrames(10);
    EXPECT_EQ(z80Byte(gba, c.stickByte) & c.rightMask, c.rightValue) << "Right held";
    gba.setKeys(0);
    EXPECT_FALSE(watching(gba)) << "no IN goes the slow way once the watch is over";
  }
}

// The Sinclair program: Quick Redefine's Cursor wins over what Auto found, for good (no watch
// after the next close, the record says "by hand"); Quick Redefine's Auto brings the watch back.
TEST(AutoControls, KeysTheUserSetsWinUntilAutoIsChosenAgain) {
  Gba gba;
  startGame(gba, "auto_sinclair", kAutoControls);
  watchToItsEnd(gba);
  ASSERT_EQ(keys(gba), kSinclair1Keys);

  openMenu(gba);
  enter(gba, kControl);
  gba.writePng(TMB_TEST_OUTPUT "/menu-control-auto.png", nullptr);  // "Controls: Auto (Sinclair 1)"
  enter(gba, 1);  // Quick Redefine
  enter(gba, 1);  // Cursor
  closeMenu(gba);
  EXPECT_FALSE(watching(gba));
  gba.runFrames(300);
  EXPECT_EQ(keys(gba), kCursorKeys);
  EXPECT_EQ(gba.read8(kFirstRecordFlag), 1) << "the game's record: keys set by hand";
  {
    // Power off and on (SRAM kept): the game starts with the user's keys and is not watched.
    Gba again;
    start(again, cartridge({{"Game", snapshot(program("auto_sinclair")), 0, kAutoStart, kAutoControls}}),
          gba.sram());
    runToGame(again);
    EXPECT_FALSE(watching(again));
    again.runFrames(300);
    EXPECT_EQ(keys(again), kCursorKeys);
  }

  openMenu(gba);
  enter(gba, kControl);
  enter(gba, 1);  // Quick Redefine
  enter(gba, 2);  // Auto
  closeMenu(gba);
  watchToItsEnd(gba);
  // Auto sets the pad, A and B; Select, Start and the shoulders keep Cursor's.
  EXPECT_EQ(keys(gba), (Bytes{20, 5, 25, 20, 17, 16, 19, 18, 10, 5}));
  EXPECT_EQ(gba.read8(kFirstRecordFlag), 2) << "the game's record: Auto";

  // Keys by hand again, then "Forget Game Settings": the record goes, the entry's Auto comes back.
  openMenu(gba);
  enter(gba, kControl);
  enter(gba, 1);  // Quick Redefine
  enter(gba, 0);  // Kempston
  press(gba, kKeyB);
  enter(gba, kEmulation);
  enter(gba, 8);  // Forget Game Settings
  closeMenu(gba);
  EXPECT_EQ(gba.read8(kFirstRecordFlag), 0) << "the record is free";
  watchToItsEnd(gba);
  EXPECT_EQ(keys(gba), kSinclair1Keys);
}

// An entry without the bit (every cartridge built before): its keys, no watch.
TEST(AutoControls, AGameWithoutAutoIsNeverWatched) {
  Gba gba;
  startGame(gba, "auto_sinclair", 0);
  EXPECT_FALSE(watching(gba));
  gba.runFrames(300);
  EXPECT_EQ(keys(gba), kKempstonKeys);
}

}  // namespace
}  // namespace tmb::test
