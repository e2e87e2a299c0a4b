// Games from the builder to a key press: a cartridge written by the real tmb
// command, and a Pogoshell start of the plug-in.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cartridge.h"
#include "menu_keys.h"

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

// A .SNA 128 of ours from tmb create: the game-like program that plays the
// sound chip from a paged bank every frame, run on a 128 with its music.
TEST_F(Games, ASpectrum128SnapshotFromTheBuilderRunsWithItsMusic) {
  const Bytes program = readFile(TMB_HARNESS_PROGRAMS "/music128.bin");
  ASSERT_FALSE(program.empty());
  // Pages 5, 2 (the program at 0x8000) and 0, then PC, port 0x7FFD, TR-DOS, pages 1, 3, 4, 6, 7.
  Bytes sna(27 + 3 * 0x4000, 0);
  sna[23] = 0x00, sna[24] = 0xBF;  // SP
  sna[25] = 1;
  std::copy(program.begin(), program.end(), sna.begin() + 27 + 0x4000);
  sna.insert(sna.end(), {0x00, 0x80, 0x10, 0x00});
  sna.resize(131103, 0);
  std::ofstream(dir / "a128.sna", std::ios::binary).write(reinterpret_cast<const char*>(sna.data()), sna.size());
  // A second game behind it: the directory gives the first one its length.
  ASSERT_EQ(tmb("create --yes a128.sna '" TMB_SAMPLES_DIR "/mover.sna'"), 0);
  Gba gba;
  start(gba, readFile((dir / "tmb.gba").string()), settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);
  EXPECT_EQ(gba.read8(kGlobals + 0xF0), 1) << "a Spectrum 128";
  gba.runFrames(60);
  const auto before = gba.screen();
  gba.clearAudio();
  gba.runFrames(60);
  EXPECT_GT(measureTone(gba.audio()).range, 1000) << "its music plays";
  EXPECT_NE(gba.screen(), before) << "its sprite moves";
  gba.writePng(TMB_TEST_OUTPUT "/music128.png", nullptr);
}

// An .SZX that snapconv made from the mover sample, inside a .zip: the builder unpacks it and
// appends it as a .Z80, and the game plays as the .SNA it was made from.
TEST_F(Games, AnSzxInsideAZipPlaysAsTheSnapshotItWasMadeFrom) {
  ASSERT_EQ(std::system(("cd '" + dir.string() + "' && snapconv '" TMB_SAMPLES_DIR "/mover.sna' Mover.szx >/dev/null 2>&1"
                         " && zip -q -9 pack.zip Mover.szx && rm Mover.szx").c_str()), 0);
  ASSERT_EQ(tmb("create --yes pack.zip"), 0) << readFile((dir / "out.txt").string()).data();
  const Bytes fromArchive = readFile((dir / "tmb.gba").string());
  ASSERT_EQ(tmb("create --yes '" TMB_SAMPLES_DIR "/mover.sna'"), 0);
  const Bytes fromSna = readFile((dir / "tmb.gba").string());

  std::vector<std::vector<uint32_t>> screens;
  for (const Bytes* cart : {&fromArchive, &fromSna}) {
    Gba gba;
    start(gba, *cart, settingsSram({{kSramShowIntro, 0}}));
    runToGame(gba);
    const Bytes shown = gba.read(kNameBuffer, 6);
    EXPECT_EQ(std::string(shown.begin(), shown.end()), "mover ") << "named from the file inside the archive";
    hold(gba, harness::kKeyRight, 20);
    hold(gba, 0, 5);
    screens.push_back(gba.screen());
  }
  const size_t lastBlock = fromArchive.size() - 16384 - 3;
  EXPECT_EQ(Bytes(fromArchive.begin() + lastBlock, fromArchive.begin() + lastBlock + 3), (Bytes{0xFF, 0xFF, 5}))
      << "the last block: page 5 (0xC000), stored raw";
  EXPECT_TRUE(screens[0] == screens[1]) << "the same game in the same state";
}

// A game with a .pok beside it: the builder appends its cheats, the "Cheat Database" lists
// them, ticking applies the pokes and unticking puts back the values the file gives or, where
// it gives none, the values from before. "Insert Poke" writes what its number rows say.
TEST_F(Games, CheatsFromAPokFileApplyAndComeOffAndInsertPokeWrites) {
  Bytes sna = snapshot(kHaltedProgram);
  sna[27 + 0x9001 - 0x4000] = 0x77;
  std::ofstream(dir / "Game.sna", std::ios::binary).write(reinterpret_cast<const char*>(sna.data()), sna.size());
  std::ofstream(dir / "Game.pok") << "NInfinite lives\r\nM 8 36864 85 0\r\nZ 8 36865 17\r\nNNo enemies\r\n"
                                     "Z 0 50000 201 0\r\nY\r\n";
  ASSERT_EQ(tmb("create --yes Game.sna"), 0) << readFile((dir / "out.txt").string()).data();
  Gba gba;
  start(gba, readFile((dir / "tmb.gba").string()), settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);

  openMenu(gba);
  enter(gba, kCheats);
  enter(gba, 1);
  const Bytes firstRow = gba.read(0x02012720 + 152 + 24, 15);  // CheatState.rows[0].text
  EXPECT_EQ(std::string(firstRow.begin(), firstRow.end()), std::string("Infinite lives\0", 15));
  const auto memory = [&] { return std::vector<uint8_t>{z80Byte(gba, 36864), z80Byte(gba, 36865), z80Byte(gba, 50000)}; };
  EXPECT_EQ(memory(), (std::vector<uint8_t>{0, 0x77, 0}));
  press(gba, kKeyA);
  EXPECT_EQ(memory(), (std::vector<uint8_t>{85, 17, 0})) << "the first cheat ticked";
  enter(gba, 1);
  EXPECT_EQ(memory(), (std::vector<uint8_t>{85, 17, 201})) << "both ticked";
  gba.writePng(TMB_TEST_OUTPUT "/cheat_database.png", nullptr);
  enter(gba, 0);
  EXPECT_EQ(memory(), (std::vector<uint8_t>{0, 0x77, 201})) << "the first taken back: 0 from the file, 0x77 read before";
  press(gba, kKeyB);

  // Insert Poke: address 64 * 256 + 3, value 7, each step a press of A with Up.
  enter(gba, 0);
  const auto raise = [&](uint32_t row, int times) {
    while (currentRow(gba) != row) press(gba, kKeyDown);
    for (int i = 0; i < times; ++i) press(gba, kKeyA | kKeyUp);
  };
  raise(0, 1);
  press(gba, kKeyA | kKeyDown);
  press(gba, kKeyA | kKeyDown);  // not below 64: the address stays in RAM
  raise(1, 3);
  raise(2, 7);
  gba.writePng(TMB_TEST_OUTPUT "/insert_poke.png", nullptr);
  ASSERT_NE(z80Byte(gba, 16387), 7);
  enter(gba, 3);
  EXPECT_EQ(z80Byte(gba, 16387), 7);
}

// TMB.INI's "Video Mode" of a game: the mode it starts in while it has no settings of its own,
// whichever machine the game runs on (the directory entry keeps both in one byte).
TEST_F(Games, TheVideoModeFromTheSettingsIsTheModeTheGameStartsIn) {
  const Bytes sna = snapshot(kHaltedProgram);
  std::ofstream(dir / "Game.sna", std::ios::binary).write(reinterpret_cast<const char*>(sna.data()), sna.size());
  appendSettings("[game]\nFilename=Game\nVideo Mode=Platform Genre\n");
  for (const char* machine : {"48K", "128K"}) {
    ASSERT_EQ(tmb(std::string("config game --machine ") + machine), 0) << readFile((dir / "out.txt").string()).data();
    ASSERT_EQ(tmb("create --yes Game.sna"), 0) << readFile((dir / "out.txt").string()).data();
    Gba gba;
    start(gba, readFile((dir / "tmb.gba").string()), settingsSram({{kSramShowIntro, 0}, {kSramVideoMode, 1}}));
    runToGame(gba);
    EXPECT_EQ(gba.read8(kGlobals + 0x9F), 4) << machine << ": Platform Genre, not the global Scale X";
    EXPECT_EQ(gba.sram()[kSramVideoMode], 1) << machine << ": the global mode stays";
  }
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
