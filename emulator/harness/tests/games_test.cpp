// Games from the builder to a key press: a cartridge written by the real tmb
// command, and a Pogoshell start of the plug-in.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cartridge.h"

namespace tmb::test {
namespace {

namespace fs = std::filesystem;

struct Games : ::testing::Test {
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("tmb-games-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  }
  void TearDown() override { fs::remove_all(dir); }

  void appendSettings(const std::string& text) {
    std::ofstream ini(dir / "TMB.INI", std::ios::app);
    ini << text;
  }
  Bytes plugin();
  int tmb(const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' " + args + " </dev/null >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The mover sample shows the ports it reads in its attributes: rows 0-7 the
// half-rows 0xFEFE..0x7FFE (cell k green while bit k is 0), row 9 the
// Kempston bits (cell k red while bit k is 1).
bool keyShown(Gba& gba, int halfRow, int bit) { return z80Byte(gba, 0x5800 + 32 * halfRow + bit) == 0x20; }
bool kempstonShown(Gba& gba, int bit) { return z80Byte(gba, 0x5800 + 32 * 9 + bit) == 0x10; }

// Runs with the buttons held and tells whether the game saw them.
void hold(Gba& gba, uint16_t keys, int frames = 10) {
  gba.setKeys(keys);
  gba.runFrames(frames);
}

TEST_F(Games, CartridgeFromTheBuilderPlaysItsFirstGameWithItsControls) {
  appendSettings("[mover]\nFilename=Mover\nControl=QAOP\n[tones]\nFilename=Tones\nControl=Kempston\n");
  ASSERT_EQ(tmb("create --yes '" TMB_SAMPLES_DIR "/mover.sna' '" TMB_SAMPLES_DIR "/tones.z80'"), 0);
  Gba gba;
  start(gba, readFile((dir / "tmb.gba").string()), settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);

  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gba.read(kNameBuffer, 32).data())).substr(0, 5), "Mover")
      << "entries are sorted by name: Mover first";
  const Bytes qaop{5, 3, 25, 10, 15, 14, 30, 35, 11, 2};
  EXPECT_EQ(gba.read(kControlMap, 10), qaop);

  gba.runFrames(10);
  const auto before = gba.screen();
  EXPECT_FALSE(keyShown(gba, 5, 0)) << "P not held";
  hold(gba, harness::kKeyRight);
  EXPECT_TRUE(keyShown(gba, 5, 0)) << "Right is P: half-row 0xDFFE, bit 0";
  EXPECT_NE(gba.screen(), before) << "the block moved";
  hold(gba, harness::kKeyUp | harness::kKeyLeft);
  EXPECT_TRUE(keyShown(gba, 2, 0)) << "Up is Q: half-row 0xFBFE, bit 0";
  EXPECT_TRUE(keyShown(gba, 5, 1)) << "Left is O: half-row 0xDFFE, bit 1";
  EXPECT_FALSE(keyShown(gba, 5, 0));
  hold(gba, 0);
  for (int row = 0; row < 8; ++row) {
    for (int bit = 0; bit < 5; ++bit) EXPECT_FALSE(keyShown(gba, row, bit)) << row << "/" << bit;
  }
  gba.writePng(TMB_TEST_OUTPUT "/mover.png", nullptr);
}

// The plug-in `tmb create` writes for a Pogoshell tree whose settings know "mover".
Bytes Games::plugin() {
  const fs::path P = dir / "Pogoshell";
  for (const char* sub : {"plugins", "theme", "root/.shell"}) fs::create_directories(P / sub);
  appendSettings("[Settings]\nPogoshell=" + P.string() + "\n[mover]\nFilename=Mover\nControl=QAOP\n");
  EXPECT_EQ(tmb("create"), 0);
  return readFile((P / "root" / ".plugins" / "tmb.gba").string());
}

// The plug-in with the mover sample behind it, word aligned; its address.
uint32_t withSnapshot(Bytes& cart) {
  cart.resize((cart.size() + 3) & ~size_t{3}, 0xFF);
  const uint32_t address = 0x08000000 + static_cast<uint32_t>(cart.size());
  const Bytes mover = readFile(TMB_SAMPLES_DIR "/mover.sna");
  cart.insert(cart.end(), mover.begin(), mover.end());
  return address;
}

TEST_F(Games, PogoshellStartRunsTheNamedFileWithItsRecordOrTheDefault) {
  const Bytes plugin = this->plugin();
  ASSERT_FALSE(plugin.empty());

  struct Case {
    const char* path;
    const char* shown;
    Bytes controls;
  };
  const Bytes qaop{5, 3, 25, 10, 15, 14, 30, 35, 11, 2}, kempston{45, 5, 25, 10, 41, 42, 44, 43, 11, 2};
  const Case cases[] = {
      {"/games/MOVER.SNA", "MOVER.SNA", qaop},
      {"/other/game.sna", "game.sna", kempston},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Bytes cart = plugin;
    const uint32_t snapshotAddress = withSnapshot(cart);
    Gba gba;
    pogoshellStart(gba, cart, snapshotAddress, c.path);
    runToGame(gba);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gba.read(kNameBuffer, 32).data())), c.shown);
    EXPECT_EQ(gba.read32(kGlobals + 0xD0), snapshotAddress);
    EXPECT_EQ(gba.read8(kGlobals + 0xD8), 0) << ".SNA";
    EXPECT_EQ(gba.read(kControlMap, 10), c.controls);
    hold(gba, harness::kKeyRight);
    if (c.controls == qaop) {
      EXPECT_TRUE(keyShown(gba, 5, 0)) << "Right is P";
    } else {
      EXPECT_TRUE(kempstonShown(gba, 0)) << "Right is the joystick's right";
    }
  }
}

TEST_F(Games, ExitToPogoshellSavesTheSettingsAndLeavesThroughTheBios) {
  Bytes cart = plugin();
  const uint32_t snapshotAddress = withSnapshot(cart);
  Gba gba;
  pogoshellStart(gba, cart, snapshotAddress, "/games/mover.sna");
  // The menu that opens at the start is the Pogoshell one: "Exit to Pogoshell" on row 0.
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 120));
  gba.writePng(TMB_TEST_OUTPUT "/menu-pogoshell.png", nullptr);
  gba.write(kGlobals + 0x84, {3});  // frameskip 3: must reach SRAM on the way out
  gba.setKeys(harness::kKeyA);
  // The cartridge here ignores the return sequence, so the BIOS restarts this
  // image, which finds the start block again and boots as before.
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrameCounter) == 0; }, 60)) << "restarted";
  gba.setKeys(0);
  EXPECT_EQ(gba.sram()[kSramFrameskip], 3);
  waitForBoot(gba);
  EXPECT_EQ(gba.read8(kFrontEndMode), 1) << "booted again, menu opening";
  EXPECT_EQ(gba.read32(kGlobals + 0xD0), snapshotAddress);
}

}  // namespace
}  // namespace tmb::test
