// Apple Catch, the sample cartridge's first game (samples/applecatch), played on the real image:
// the cartridge as ./build.sh writes it starts with it; a key script steers the basket under
// the falling apples through level 1, then lets apples fall until the game is over. The game's
// variables lie at the addresses its source documents.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cartridge.h"

namespace tmb::test {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kState = 0x8003;  // 0 title, 1 playing, 2 a level begins, 3 game over
constexpr uint16_t kScore = 0x8004;
constexpr uint16_t kLives = 0x8006;
constexpr uint16_t kLevel = 0x8007;
constexpr uint16_t kIs128 = 0x8008;
constexpr uint16_t kCaught = 0x8009;
constexpr uint16_t kBasket = 0x800A;
constexpr uint16_t kHiscore = 0x800B;
constexpr uint16_t kApples = 0x800D;  // 4 x (active, column, y, fraction)
constexpr int kApplesPerLevel = 10;

uint16_t z80Word(const Gba& gba, uint16_t at) { return static_cast<uint16_t>(z80Byte(gba, at) | z80Byte(gba, at + 1) << 8); }

// The buttons that move the basket under the lowest falling apple (none while it is there).
uint16_t steer(const Gba& gba) {
  int column = -1, lowest = -1;
  for (uint16_t at = kApples; at < kApples + 16; at += 4) {
    if (z80Byte(gba, at) != 0 && z80Byte(gba, at + 2) > lowest) {
      lowest = z80Byte(gba, at + 2);
      column = z80Byte(gba, at + 1);
    }
  }
  const int basket = z80Byte(gba, kBasket);
  if (column < 0 || column == basket || column == basket + 1) return 0;
  return column < basket ? harness::kKeyLeft : harness::kKeyRight;
}

struct SampleGame : ::testing::Test {
  fs::path dir;
  Gba gba;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("tmb-sample-game-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string tmb(const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' " + args + " </dev/null >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    const Bytes out = readFile((dir / "out.txt").string());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "tmb " + args + ":\n" + std::string(out.begin(), out.end());
  }
  // The game's settings as `tmb config` leaves them, then a cartridge of `games`; booted, the
  // menu over the first game closed.
  void boot(const std::string& config, const std::string& games) {
    ASSERT_EQ(tmb("config '" TMB_SAMPLES_DIR "/applecatch.tzx' " + config), "");
    ASSERT_EQ(tmb("create --yes " + games), "");
    start(gba, readFile((dir / "tmb.gba").string()), settingsSram({{kSramShowIntro, 0}}));
    runToGame(gba);
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kState) == 0 && z80Byte(g, 0x8000) == 0xC3; }, 100))
        << "the title screen";
  }
  // Fire pressed and let go on the title screen starts a game at level 1.
  void startGame(uint16_t fire) {
    gba.setKeys(fire);
    gba.runFrames(5);
    EXPECT_EQ(z80Byte(gba, kState), 0) << "the game starts once fire is let go";
    gba.setKeys(0);
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kState) == 2; }, 10)) << "fire starts the game";
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kState) == 1; }, 300)) << "level 1 begins";
    EXPECT_EQ(z80Byte(gba, kLevel), 1);
    EXPECT_EQ(z80Byte(gba, kLives), 3);
    EXPECT_EQ(z80Word(gba, kScore), 0);
  }
  // Steers for `frames` at most, until done() holds.
  bool play(const std::function<bool(Gba&)>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done(gba)) return true;
      gba.setKeys(steer(gba));
      gba.runFrames(1);
    }
    return done(gba);
  }
};

// The cartridge of every sample, the game set up as ./build.sh sets it: a Spectrum 128 with the
// Kempston preset, so the D-pad moves and A starts.
TEST_F(SampleGame, TheSampleCartridgeStartsWithAGameThatPlaysThroughItsFirstLevel) {
  boot("--name 'Apple Catch' --preset Kempston --machine 128K",
       "'" TMB_SAMPLES_DIR "'/*.sna '" TMB_SAMPLES_DIR "'/*.z80 '" TMB_SAMPLES_DIR "'/*.tzx");
  const Bytes name = gba.read(kNameBuffer, 11);
  EXPECT_EQ(std::string(name.begin(), name.end()), "Apple Catch") << "the first game";
  EXPECT_EQ(z80Byte(gba, kIs128), 1) << "found the 128 by its paging";
  gba.clearAudio();
  gba.runFrames(120);
  EXPECT_GT(measureTone(gba.audio()).range, 1000) << "the tune plays on the title screen";
  gba.writePng(TMB_TEST_OUTPUT "/applecatch-title.png", nullptr);

  startGame(harness::kKeyA);
  ASSERT_TRUE(play([](Gba& g) { return z80Byte(g, kCaught) >= 4; }, 2000));
  gba.writePng(TMB_TEST_OUTPUT "/applecatch-play.png", nullptr);
  ASSERT_TRUE(play([](Gba& g) { return z80Byte(g, kLevel) == 2; }, 3000)) << "caught " << int(z80Byte(gba, kCaught));
  EXPECT_EQ(z80Word(gba, kScore), 10 * kApplesPerLevel) << "ten points an apple on level 1";
  EXPECT_EQ(z80Byte(gba, kLives), 3) << "no apple missed";
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kState) == 1; }, 300)) << "level 2 begins";

  // Hands off: apples fall past the basket.
  gba.setKeys(0);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kLives) < 3 || z80Byte(g, kState) != 1; }, 1500));
  EXPECT_EQ(z80Byte(gba, kLives), 2) << "a missed apple costs a life";
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kState) == 3; }, 3000)) << "the game ends";
  EXPECT_EQ(z80Byte(gba, kLives), 0);
  gba.runFrames(30);
  gba.writePng(TMB_TEST_OUTPUT "/applecatch-over.png", nullptr);
  const uint16_t score = z80Word(gba, kScore);
  EXPECT_GE(score, 10 * kApplesPerLevel);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kState) == 0; }, 400)) << "back to the title";
  EXPECT_EQ(z80Word(gba, kHiscore), score) << "the high score";
}

// On a 48K the same game plays on keys (the QAOP preset: O, P and SPACE) with the beeper alone:
// the sound chip is left silent.
TEST_F(SampleGame, OnA48KKeysPlayItAndTheBeeperSounds) {
  boot("--preset QAOP --machine 48K", "'" TMB_SAMPLES_DIR "/applecatch.tzx'");
  EXPECT_EQ(z80Byte(gba, kIs128), 0) << "a 48K";
  gba.clearAudio();
  gba.runFrames(60);
  EXPECT_LT(measureTone(gba.audio()).range, 100) << "no tune on a 48K";

  startGame(harness::kKeyA);
  // Until the second apple is in: the sound of the catches.
  gba.clearAudio();
  ASSERT_TRUE(play([](Gba& g) { return z80Byte(g, kCaught) >= 2; }, 1500));
  gba.runFrames(3);
  EXPECT_EQ(z80Word(gba, kScore), 20);
  EXPECT_GT(measureTone(gba.audio()).range, 1000) << "the beeper's catch sound";
}

}  // namespace
}  // namespace tmb::test
