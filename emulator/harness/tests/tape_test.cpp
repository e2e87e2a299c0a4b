// Tape games on the real image, from cartridges the tmb command writes with
// our own tapes: the ROM starts, LOAD "" is typed, the blocks load (through
// the ROM trap or edge by edge through our turbo loader) and the programs
// reach their markers; a multi-load program loads its next level after the
// tape stopped; a state saved in the middle of a pulse-played load finishes
// that load when it is loaded again.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cartridge.h"
#include "menu_keys.h"
#include "tape_cartridge.h"
#include "tape_writer.h"

namespace tmb::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTapeDeck = 0x03007A00;
constexpr uint32_t kDeckPlaying = kTapeDeck + 0x04;
constexpr uint32_t kDeckBlock = kTapeDeck + 0x20;  // the cursor's block
constexpr uint32_t kDeckPhase = kTapeDeck + 0x20 + 32;
constexpr uint8_t kDataPhase = 2;

// multiload.tap: 1 at 0x9000 once the program runs, 2 once its level 2 has
// come in through the ROM (0x9001 the XOR of those bytes, 0), 0xEE on failure.
constexpr uint16_t kMultiMark = 0x9000;
// tapedemo.tzx: 0x5A at 0x7FFF once our turbo loader has read Mover.
constexpr uint16_t kDemoMark = 0x7FFF;
constexpr uint32_t kDemoTurboBlock = 6;
// Main menu rows of a tape game: "Tape" second, the others one further down.
constexpr uint32_t kTapeRow = 1;
constexpr uint32_t kSramPauseOnMenu = 0x21;
constexpr uint32_t kDeckIdleFrames = kTapeDeck + 0x08;
constexpr uint32_t kSamplePosition = kGlobals + 0xB8;
constexpr uint16_t kFrameBegins = 1;  // samplePosition at a frame's first T-state: its first pair of lines

class Tapes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');  // a parameterized test's name
    dir = fs::temp_directory_path() / ("tmb-tapes-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A cartridge of the one tape, booted without the intro; the menu over it closed. These
  // tests look at the GBA's own load: the tape plays from its start unless `loaded`. With
  // `image`, the cartridge carries that emulator image instead of the build's own: `tmb create`
  // writes the image followed by the games, so it is the cartridge a `tmb` built with that image
  // writes (its loaded states come from the build's own ROMs, so such a cartridge plays the tape).
  void boot(const std::string& tapes, std::map<uint32_t, uint8_t> settings = {}, bool loaded = false,
            const char* image = nullptr) {
    startCartridge(tapes, std::move(settings), image, loaded);
    if (HasFatalFailure()) return;  // no cartridge to run
    runToGame(gba);
  }
  // The same, booted with the menu still open over the game.
  void startCartridge(const std::string& tapes, std::map<uint32_t, uint8_t> settings, const char* image,
                      bool loaded = false) {
    const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' create --yes " + tapes +
                            " </dev/null >out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText("out.txt");
    cart = readFile((dir / "tmb.gba").string());
    if (image != nullptr) {
      const Bytes ours = readFile(TMB_GBA_IMAGE), theirs = readFile(image);
      ASSERT_EQ(theirs.size(), ours.size()) << image;
      ASSERT_TRUE(cart.size() > ours.size() && std::equal(ours.begin(), ours.end(), cart.begin()));
      std::copy(theirs.begin(), theirs.end(), cart.begin());
    }
    settings[kSramShowIntro] = 0;
    if (!loaded || image != nullptr) settings[kSramTapeStart] = 1;
    start(gba, cart, settingsSram(settings));
  }
  // The loaded state behind the first game's tape image.
  Bytes loadedState() {
    const size_t imageEnd = emulatorImage().size();
    const uint8_t* entry = cart.data() + imageEnd;
    const size_t tape = imageEnd + readLe32(entry + 16);
    const uint32_t at = readLe32(cart.data() + tape + 24), length = readLe32(cart.data() + tape + 28);
    if (at == 0) return {};
    return Bytes(cart.begin() + tape + at, cart.begin() + tape + at + length);
  }
  void expectTheBuildersLoad(const char* tape, uint32_t stopBlock = 0xFFFFFFFF, uint32_t nearEdge = 0);
  Bytes cart;
  std::string readText(const std::string& name) {
    const Bytes b = readFile((dir / name).string());
    return {b.begin(), b.end()};
  }
  // Spectrum frames since the start, from the frame counter seen at every GBA frame.
  bool runUntil(const std::function<bool(Gba&)>& done, int maxFrames) {
    return gba.runUntil(
        [&](Gba& g) {
          const uint8_t now = g.read8(kFrameCounter);
          spectrumFrames += static_cast<uint8_t>(now - lastCounter);
          lastCounter = now;
          return done(g);
        },
        maxFrames);
  }
  void pogoshellTape(const char* tapeFile, const std::string& path);
  void expectMusic128Runs(bool on128);
  fs::path dir;
  Gba gba;
  uint64_t spectrumFrames = 0;
  uint8_t lastCounter = 0;
};

TEST_F(Tapes, MultiLoadProgramLoadsThroughTheRomAndLoadsItsNextLevelByItself) {
  boot("'" TMB_TAPES_DIR "/multiload.tap'");
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMultiMark) == 1; }, 600)) << "the program never ran";
  std::printf("[ figure ] standard tape: program running after %.2f emulated seconds from the start\n",
              spectrumFrames / 50.0);
  // It waits 2.5 seconds: the tape has stopped by itself, and starts again
  // for the program's own LD-BYTES call.
  ASSERT_TRUE(runUntil([](Gba& g) { return g.read8(kDeckPlaying) == 0; }, 300)) << "the tape never stopped";
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMultiMark) != 1; }, 600));
  EXPECT_EQ(z80Byte(gba, kMultiMark), 2) << "level 2 loaded";
  EXPECT_EQ(z80Byte(gba, kMultiMark + 1), 0) << "with the bytes of the tape";
  EXPECT_EQ(z80Byte(gba, 0x5800), 0x20) << "the screen turned green";
  gba.writePng(TMB_TEST_OUTPUT "/tape-multiload.png", nullptr);
}

// The builder's load on the host against the GBA's own load of the same tape on the same
// cartridge (its Tape menu set to start from the tape): at the frame end where the tape stops,
// the same memory, registers and tape position as the state the builder stored.
void Tapes::expectTheBuildersLoad(const char* tape, uint32_t stopBlock, uint32_t nearEdge) {
  boot(std::string("'") + TMB_TAPES_DIR + "/" + tape + "'");
  EXPECT_NE(readText("out.txt").find("; starts at once"), std::string::npos) << readText("out.txt");
  const Bytes state = loadedState();
  ASSERT_EQ(state.size(), 49352u) << "a 48K state";
  ASSERT_TRUE(runUntil([](Gba& g) { return g.read8(kDeckPlaying) != 0; }, 1500)) << "the tape never played";
  // Close to the auto-stop (or to the stop block) by whole frames, then to the frame end after
  // the stop instruction by instruction.
  // A tape that stops at its end stops within its last block: close to it by its edges
  // (`nearEdge` of the block's).
  static uint32_t stopAt, edgeAt;
  stopAt = stopBlock;
  edgeAt = nearEdge;
  ASSERT_TRUE(runUntil(
      [](Gba& g) {
        return g.read8(kDeckPlaying) == 0 || g.read16(kDeckIdleFrames) >= 60 ||
               (g.read32(kDeckBlock) >= stopAt && g.read32(kDeckBlock + 4) >= edgeAt);
      },
      6000));
  ASSERT_NE(gba.read8(kDeckPlaying), 0) << "the stop went by between two GBA frames";
  ASSERT_TRUE(gba.stepUntil([](Gba& g) { return g.read8(kDeckPlaying) == 0 && g.read16(kSamplePosition) == kFrameBegins; },
                            40ull * 280896));
  const Bytes ram = gba.read(kZ80 + 0x4000, 0xC000);
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < ram.size(); ++i) {
    if (ram[i] != state[136 + i] && differ++ == 0) first = i;
  }
  EXPECT_EQ(differ, 0u) << "RAM bytes differ, the first at 0x" << std::hex << 0x4000 + first;
  // The Z80's registers (not the core's machine words: its tables, memory and resume point).
  const Bytes regs = gba.read(kGlobals, 0x50);
  for (size_t i = 0; i < 0x50; ++i) {
    if ((i >= 0x24 && i < 0x28) || (i >= 0x2C && i < 0x30) || i >= 0x4C) continue;
    EXPECT_EQ(regs[i], state[44 + i]) << "Z80StateRecord byte 0x" << std::hex << i;
  }
  // The tape's position: the deck's cursor as the state's tape part keeps it.
  const Bytes cursor = gba.read(kTapeDeck + 0x20, 36);
  EXPECT_EQ(cursor, Bytes(state.begin() + 49288 + 24, state.begin() + 49288 + 60));
}

TEST_F(Tapes, TheBuildersLoadIsTheGbasOwnLoadThroughTheRom) { expectTheBuildersLoad("multiload.tap"); }
// Its program is loaded through the ROM; a stop block stops the tape before the turbo level.
TEST_F(Tapes, TheBuildersLoadIsTheGbasOwnLoadUpToAStopBlock) { expectTheBuildersLoad("multiturbo.tzx", 4); }
// A loader that decrypts itself with LD A,R, then loads turbo blocks through its own edge loop:
// the host's R and edge-loop skips agree with the GBA's to the byte.
TEST_F(Tapes, TheBuildersLoadIsTheGbasOwnLoadThroughAProtectedLoader) {
  expectTheBuildersLoad("rdecrypt.tzx", 4, 2 * 514 * 8 - 600);  // its last block: 514 bytes
}

// Started loaded, a multi-load program runs at once and loads its next level from the tape: from
// the tape the first part alone takes 19 s of tape.
TEST_F(Tapes, AMultiLoadProgramStartsLoadedAndLoadsItsNextLevelFromTheTape) {
  boot("'" TMB_TAPES_DIR "/multiload.tap'", {}, true);
  EXPECT_NE(z80Byte(gba, kMultiMark), 0) << "the program runs as the menu closes";
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMultiMark) == 2; }, 300)) << "level 2 never loaded";
  EXPECT_EQ(z80Byte(gba, kMultiMark + 1), 0) << "with the bytes of the tape";
  EXPECT_GE(gba.read32(kDeckBlock), 4u) << "from the rest of the tape";
}

TEST_F(Tapes, EveryBlockKindBeforeTheProgramPlaysAsPulses) {
  boot("'" TMB_TAPES_DIR "/allblocks.tzx'");
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMultiMark) == 2; }, 3000));
  EXPECT_EQ(z80Byte(gba, kMultiMark + 1), 0);
}

TEST_F(Tapes, TurboTapeLoadsThroughOurLoaderAsPulses) {
  boot("'" TMB_TAPES_DIR "/tapedemo.tzx'");
  ASSERT_TRUE(runUntil([](Gba& g) { return g.read32(kDeckBlock) == kDemoTurboBlock; }, 1500));
  gba.writePng(TMB_TEST_OUTPUT "/tape-loading-screen.png", nullptr);
  const uint64_t cycles = gba.cycles();
  const uint64_t frames = spectrumFrames;
  gba.clearAudio();
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kDemoMark) == 0x5A; }, 1500));
  // Our loader keeps the beeper silent: what sounds is the tape.
  const std::vector<int16_t>& audio = gba.audio();
  EXPECT_GT(*std::max_element(audio.begin(), audio.end()) - *std::min_element(audio.begin(), audio.end()), 1000)
      << "the tape is heard";
  const double tapeSeconds = (spectrumFrames - frames) / 50.0;
  const double gbaSeconds = (gba.cycles() - cycles) / kGbaHz;
  std::printf("[ figure ] turbo block: %.2f s of tape loaded in %.2f s on the GBA (%.2f times as fast)\n",
              tapeSeconds, gbaSeconds, tapeSeconds / gbaSeconds);
  gba.runFrames(60);
  gba.writePng(TMB_TEST_OUTPUT "/tape-demo.png", nullptr);
}

// A protected loader decrypts its start with LD A,R: only an R that counts
// every opcode fetch gives it the code that starts our turbo loader.
TEST_F(Tapes, ALoaderThatDecryptsItselfWithLdARLoads) {
  boot("'" TMB_TAPES_DIR "/rdecrypt.tzx'");
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kDemoMark) == 0x5A; }, 3000));
  EXPECT_EQ(z80Byte(gba, kDemoMark - 1), 0xA5) << "decrypted";
}

// The same tape loaded by the builder: the cartridge starts where the decrypted program runs.
TEST_F(Tapes, ALoaderThatDecryptsItselfWithLdARStartsLoaded) {
  boot("'" TMB_TAPES_DIR "/rdecrypt.tzx'", {}, true);
  EXPECT_NE(readText("out.txt").find("; starts at once"), std::string::npos) << readText("out.txt");
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kDemoMark) == 0x5A; }, 10));
  EXPECT_EQ(z80Byte(gba, kDemoMark - 1), 0xA5) << "decrypted";
}

TEST_F(Tapes, StateSavedDuringAPulseLoadFinishesThatLoadWhenLoaded) {
  boot("'" TMB_TAPES_DIR "/tapedemo.tzx'", {{kSramPauseOnMenu, 1}});  // the load waits while the menu is open
  ASSERT_TRUE(runUntil(
      [](Gba& g) { return g.read32(kDeckBlock) == kDemoTurboBlock && g.read8(kDeckPhase) == kDataPhase; }, 2000));
  openMenu(gba);
  enter(gba, kSave + 1);  // Save, Snapshot, Save Snapshot 1
  enter(gba, 0);
  enter(gba, 0);
  closeMenu(gba);
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kDemoMark) == 0x5A; }, 1500)) << "the first load";
  openMenu(gba);
  enter(gba, kLoad + 1);  // Load, Snapshot, Load Slot 1
  enter(gba, 0);
  enter(gba, 0);
  EXPECT_NE(z80Byte(gba, kDemoMark), 0x5A) << "back in the middle of the load";
  closeMenu(gba);
  EXPECT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kDemoMark) == 0x5A; }, 1500)) << "the load finished again";
}

TEST_F(Tapes, StandardTapeOfFortyThousandBytesRunsItsProgramWithinFourSeconds) {
  // 40,000 bytes from 0x6000 reach up to the ROM's stack below 0xFF58.
  Bytes code(40000, 0);
  for (size_t i = 0; i < kMarkerProgram.size(); ++i) code[i] = kMarkerProgram[i];
  start(gba, cartridge({tapeGame("forty", tapeImage(basicAndCode(code, 0x6000)))}),
        settingsSram({{kSramShowIntro, 0}}));
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMarkerAddress) == kMarker; }, 1000));
  const double seconds = spectrumFrames / 50.0;
  std::printf("[ figure ] BASIC loader + 40 KB: program running %.2f emulated seconds after the start\n", seconds);
  EXPECT_LT(seconds, 4.0);
}

TEST_F(Tapes, TheTapeMenuPlaysStopsAndListsTheBlocks) {
  boot("'" TMB_TAPES_DIR "/multiload.tap'");
  openMenu(gba);
  enter(gba, kTapeRow);
  gba.writePng(TMB_TEST_OUTPUT "/tape-menu.png", nullptr);
  enter(gba, 2);  // Blocks
  gba.writePng(TMB_TEST_OUTPUT "/tape-blocks.png", nullptr);
  enter(gba, 4);  // the fifth block: the level
  EXPECT_EQ(gba.read32(kDeckBlock), 4u);
  press(gba, kKeyB);
  enter(gba, 1);  // Rewind
  EXPECT_EQ(gba.read32(kDeckBlock), 0u);
}

// The Tape menu's Start: chosen "From the tape", kept in SRAM, the next start plays the tape
// from its beginning; the cartridge's loaded state is left aside.
TEST_F(Tapes, TheTapeMenusStartChoosesTheTapeForTheNextStart) {
  boot("'" TMB_TAPES_DIR "/multiload.tap'", {}, true);
  EXPECT_NE(z80Byte(gba, kMultiMark), 0) << "loaded";
  openMenu(gba);
  enter(gba, kTapeRow);
  enter(gba, 3);  // Start: Loaded
  EXPECT_EQ(gba.read8(kGlobals + 0xBF), 1);
  gba.writePng(TMB_TEST_OUTPUT "/tape-menu-start.png", nullptr);
  closeMenu(gba);
  const Bytes sram = gba.sram();
  EXPECT_EQ(sram[kSramTapeStart], 1) << "kept with the settings";
  Gba again;
  start(again, cart, resumeOff(sram));  // with Resume the game would go on where it was
  ASSERT_TRUE(again.runUntil([](Gba& g) { return g.read32(kTapeDeck) != 0; }, 600)) << "the tape game never started";
  EXPECT_EQ(z80Byte(again, kMultiMark), 0) << "the program has not run: the tape is to play";
  EXPECT_EQ(again.read32(kDeckBlock), 0u) << "from its beginning";
  runToGame(again);
  EXPECT_TRUE(again.runUntil([](Gba& g) { return z80Byte(g, kMultiMark) != 0; }, 1500)) << "loaded from the tape";
}

TEST_F(Tapes, TheSelectorShowsATapesLoadingScreenAndTheSecondATakesIt) {
  boot("'" TMB_TAPES_DIR "/multiload.tap' '" TMB_TAPES_DIR "/tapedemo.tzx'");
  openMenu(gba);
  enter(gba, 0);  // Load New ROM: multiload, then tapedemo
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  press(gba, kKeyDown);
  press(gba, kKeyA);
  EXPECT_EQ(gba.read(kZ80 + 0x4000, 6912), readFile(TMB_TAPES_DIR "/loading_screen.bin")) << "the loading screen";
  EXPECT_EQ(gba.read32(kTapeDeck), 0u) << "and no tape running";
  gba.runFrames(20);
  gba.writePng(TMB_TEST_OUTPUT "/tape-selector.png", nullptr);
  press(gba, kKeyA);
  EXPECT_NE(gba.read32(kTapeDeck), 0u) << "the second A starts the tape game";
}

// A game of two tapes: side A the multi-load program, side B (added with `tmb config
// --add-tape`) its level. Side A's program asks for its level after the tape's end, so the
// builder leaves it to load on the GBA. Once it runs, the Tape menu shows "Tape 1 of 2", puts side
// B in at its start, stopped, and the program loads its level from it; a state saved with side B
// in comes back with side B after side A was put in again.
TEST_F(Tapes, AGameOfTwoTapesSwapsToItsSecondTapeWhichLoadsAndAStateKeepsIt) {
  const std::string config = "cd '" + dir.string() + "' && '" TMB_BINARY "' config '" TMB_TAPES_DIR
                             "/sidea.tap' --add-tape '" TMB_TAPES_DIR "/sideb.tap' </dev/null >config.txt 2>&1";
  ASSERT_EQ(std::system(config.c_str()), 0) << readText("config.txt");
  EXPECT_NE(readText("config.txt").find("  Tape 2      " TMB_TAPES_DIR "/sideb.tap\n"), std::string::npos)
      << readText("config.txt");
  boot("'" TMB_TAPES_DIR "/sidea.tap'", {{kSramPauseOnMenu, 1}}, true);
  EXPECT_NE(readText("out.txt").find("it will load from the tape on the GBA"), std::string::npos) << readText("out.txt");
  const size_t imageEnd = emulatorImage().size();
  const uint32_t sideA = 0x08000000 + static_cast<uint32_t>(imageEnd + readLe32(cart.data() + imageEnd + 16));
  ASSERT_EQ(cart[sideA - 0x08000000 + 7], 1) << "one tape follows";
  const uint32_t sideB = tapeFollowingAt(sideA, cart.data() + (sideA - 0x08000000));
  ASSERT_EQ(readLe32(cart.data() + (sideB - 0x08000000) + 8), 1u) << "side B: its one block";
  // (The original ROM's RAM test leaves other values there for a while: 1 is the program's.)
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMultiMark) == 1; }, 1500)) << "the program never ran";

  constexpr uint32_t kDeckFirst = kTapeDeck + 0x64;
  constexpr uint32_t kTapeRowText = 0x0203B100 + 24 + 3 * 32;  // the Tape menu's fourth row
  const auto rowText = [&] {
    const Bytes b = gba.read(kTapeRowText, 22);
    return std::string(reinterpret_cast<const char*>(b.data()));
  };
  openMenu(gba);
  enter(gba, kTapeRow);
  EXPECT_EQ(rowText(), "Tape 1 of 2: Next");
  enter(gba, 3);
  EXPECT_EQ(rowText(), "Tape 2 of 2: Next");
  gba.writePng(TMB_TEST_OUTPUT "/tape-menu-two-tapes.png", nullptr);
  EXPECT_EQ(gba.read32(kTapeDeck), sideB);
  EXPECT_EQ(gba.read32(kDeckFirst), sideA);
  EXPECT_EQ(gba.read8(kDeckPlaying), 0) << "stopped";
  EXPECT_EQ(gba.read32(kDeckBlock), 0u) << "at its start";
  closeMenu(gba);
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMultiMark) != 1; }, 600));
  EXPECT_EQ(z80Byte(gba, kMultiMark), 2) << "level 2 loaded from side B";
  EXPECT_EQ(z80Byte(gba, kMultiMark + 1), 0) << "with its bytes";

  openMenu(gba);
  enter(gba, kSave + 1);  // Save, Snapshot, Save Snapshot 1
  enter(gba, 0);
  enter(gba, 0);
  closeMenu(gba);
  openMenu(gba);
  enter(gba, kTapeRow);
  enter(gba, 3);  // after the last tape, the first
  EXPECT_EQ(gba.read32(kTapeDeck), sideA);
  EXPECT_EQ(rowText(), "Tape 1 of 2: Next");
  closeMenu(gba);
  openMenu(gba);
  enter(gba, kLoad + 1);  // Load, Snapshot, Load Slot 1
  enter(gba, 0);
  enter(gba, 0);
  EXPECT_EQ(gba.read32(kTapeDeck), sideB) << "the state's tape is in";
  EXPECT_EQ(gba.read32(kDeckFirst), sideA);
  closeMenu(gba);
  openMenu(gba);
  enter(gba, kTapeRow);
  EXPECT_EQ(rowText(), "Tape 2 of 2: Next");
  closeMenu(gba);
}

// The plug-in `tmb create` writes, with `tapeFile` behind it as Pogoshell leaves a file (word
// aligned, erased flash behind), started for it.
void Tapes::pogoshellTape(const char* tapeFile, const std::string& path) {
  const fs::path P = dir / "Pogoshell";
  for (const char* sub : {"plugins", "theme", "root/.shell"}) fs::create_directories(P / sub);
  std::ofstream(dir / "TMB.INI", std::ios::app) << "[Settings]\nPogoshell=" << P.string() << "\n";
  const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' create </dev/null >out.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readText("out.txt");
  Bytes cart = readFile((P / "root" / ".plugins" / "tmb.gba").string());
  ASSERT_FALSE(cart.empty());
  cart.resize((cart.size() + 3) & ~size_t{3}, 0xFF);
  const uint32_t address = 0x08000000 + static_cast<uint32_t>(cart.size());
  const Bytes tape = readFile(tapeFile);
  cart.insert(cart.end(), tape.begin(), tape.end());
  cart.resize(cart.size() + 256, 0xFF);
  pogoshellStart(gba, cart, address, path);
  runToGame(gba);
}

TEST_F(Tapes, PogoshellStartsARawTapeFileAndItLoads) {
  pogoshellTape(TMB_TAPES_DIR "/multiload.tap", "/games/MULTI.TAP");
  EXPECT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMultiMark) == 2; }, 1200)) << "loaded, level 2 too";
}

// Raw tapes that would hold the tape deck within one instant for ever (it froze the GBA: no frame
// ended, and the menu took no key): the Spectrum goes on ending frames, and the menu opens and
// works.
enum HostileTape { kJumpToItself, kTwoJumps, kZeroTimings };
class HostileRawTapes : public Tapes, public ::testing::WithParamInterface<HostileTape> {};

TEST_P(HostileRawTapes, LeaveTheMachineEndingFramesAndTheMenuWorking) {
  Bytes name(17, ' ');
  name[0] = 0;  // a program's header
  tapewriter::Tzx tzx;
  tzx.standard(romBlock(0x00, name), 100);
  switch (GetParam()) {
    case kJumpToItself: tzx.jump(0); break;
    case kTwoJumps: tzx.jump(1).jump(-1); break;
    case kZeroTimings: {
      tapewriter::Bytes turbo = {0x11};  // 0 T-states everywhere, 16 MB long
      turbo.resize(1 + 15, 0);
      turbo.insert(turbo.end(), {8, 0, 0, 0xFF, 0xFF, 0xFF, 0x55});
      tzx.raw(turbo);
      break;
    }
  }
  const Bytes tape = tzx.bytes();
  std::ofstream((dir / "hostile.tzx").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(tape.data()), static_cast<std::streamsize>(tape.size()));
  pogoshellTape((dir / "hostile.tzx").c_str(), "/games/HOSTILE.TZX");
  lastCounter = gba.read8(kFrameCounter);
  EXPECT_TRUE(runUntil([this](Gba&) { return spectrumFrames >= 250; }, 400)) << "frames end: " << spectrumFrames;
  openMenu(gba);
  enter(gba, kTapeRow);
  enter(gba, 1);  // Rewind
  EXPECT_EQ(gba.read32(kDeckBlock), 0u);
  closeMenu(gba);
  const uint64_t before = spectrumFrames;
  EXPECT_TRUE(runUntil([&](Gba&) { return spectrumFrames >= before + 50; }, 120)) << "and go on ending";
}

std::string hostileName(const ::testing::TestParamInfo<HostileTape>& i) {
  static const char* const kNames[] = {"JumpToItself", "TwoJumps", "ZeroTimings"};
  return kNames[i.param];
}
INSTANTIATE_TEST_SUITE_P(Tapes, HostileRawTapes, ::testing::Values(kJumpToItself, kTwoJumps, kZeroTimings),
                         hostileName);

// music128 on tape: on a 128 its loader pages RAM page 3 in, loads the tune there through the
// ROM, pages page 0 back and plays the tune from page 3; on a 48K the port is not there.
constexpr uint16_t kMusicMark = 0x9000;
constexpr uint8_t kTuneFirstByte = 0xFC;
constexpr uint32_t kMachine = kGlobals + 0xF0;

void Tapes::expectMusic128Runs(bool on128) {
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kMusicMark) != 0; }, 1500)) << "the program never ran";
  ASSERT_EQ(z80Byte(gba, kMusicMark), 1) << "the tune loaded";
  std::printf("[ figure ] music128 on the %s: playing %.2f emulated seconds from the start\n", on128 ? "128" : "48K",
              spectrumFrames / 50.0);
  EXPECT_EQ(gba.read8(kMachine), on128 ? 1 : 0) << "the machine";
  EXPECT_EQ(z80Byte(gba, kMusicMark + 1), on128 ? 0 : kTuneFirstByte) << "0xC000 with page 0 in";
  EXPECT_EQ(z80Byte(gba, kMusicMark + 2), kTuneFirstByte) << "0xC000 with page 3 in";
  // The game runs unpaced while the tape plays: the tune is heard at its pace once it stopped.
  ASSERT_TRUE(runUntil([](Gba& g) { return g.read8(kDeckPlaying) == 0; }, 300)) << "the tape never stopped";
  gba.runFrames(5);
  gba.clearAudio();
  gba.runFrames(30);
  const Tone tone = measureTone(gba.audio());
  if (on128) {
    std::printf("[ figure ] music128 tune: %.2f Hz (439.83 wanted)\n", tone.hz);
    EXPECT_GT(tone.range, 1000) << "the tune is heard";
    EXPECT_NEAR(tone.hz, 439.83, 439.83 * 0.01) << "at its pitch: 1,773,400 / (16 x 252)";
  } else {
    EXPECT_LT(tone.range, 200) << "a 48K has no sound chip";
  }
}

// A TAP of a 128 program whose game has no machine set: the builder finds the 128 and the
// cartridge starts it from its packed state on the 128, its tune loaded into page 3 and playing.
TEST_F(Tapes, A128TapeTheBuilderFoundStartsLoadedOnThe128) {
  boot("'" TMB_TAPES_DIR "/music128plain.tap'", {}, true);
  EXPECT_NE(readText("out.txt").find("needs a Spectrum 128: set to 128K; loaded in "), std::string::npos)
      << readText("out.txt");
  EXPECT_EQ(z80Byte(gba, kMusicMark), 1) << "the tune was loaded before the first frame";
  expectMusic128Runs(true);
}

struct MachineCase {
  const char* name;
  const char* tape;
  const char* setting;  // the game's "Machine" in TMB.INI
  bool on128;
};

// Our loaders of each edge-loop shape (samples/tape/shapes) read a turbo block of Mover from
// the tape, the accelerator taking the turns of those it knows and every turn of mem_level's
// running: each loader's own check of the flag and the XOR of all 4,096 bytes passes (it marks
// 0x7FFF only then; a bit read wrong anywhere changes the XOR).
class TapeShapes : public Tapes, public ::testing::WithParamInterface<const char*> {};

TEST_P(TapeShapes, LoadTheBlockFromTheTape) {
  boot(std::string("'" TMB_TAPES_DIR "/shape_") + GetParam() + ".tzx'");
  ASSERT_TRUE(runUntil([](Gba& g) { return z80Byte(g, kDemoMark) == 0x5A; }, 6000)) << "the block did not load";
}

INSTANTIATE_TEST_SUITE_P(Tapes, TapeShapes,
                         ::testing::Values("rom_ldbytes", "turbo", "rom_sample", "no_ld", "in_c", "a_down", "rla",
                                           "cp", "djnz", "mem_level"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

class TapeMachines : public Tapes, public ::testing::WithParamInterface<MachineCase> {};

// The hardware block names the machine whatever the game's setting; a TAP, which cannot, runs
// on the machine its game is set to.
TEST_P(TapeMachines, TheTapeRunsOnItsMachineAndA128LoadsIntoItsPagedRam) {
  const MachineCase& c = GetParam();
  const std::string tape = std::string(TMB_TAPES_DIR "/") + c.tape;
  const std::string section = fs::path(c.tape).stem().string();
  std::ofstream(dir / "TMB.INI", std::ios::app) << "[" << section << "]\nMachine=" << c.setting << "\n";
  boot("'" + tape + "'");
  expectMusic128Runs(c.on128);
  if (c.on128) gba.writePng((std::string(TMB_TEST_OUTPUT "/tape128-") + c.name + ".png").c_str(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tapes, TapeMachines,
                         ::testing::Values(MachineCase{"block128", "music128.tzx", "48K", true},
                                           MachineCase{"block48", "music128on48.tzx", "128K", false},
                                           MachineCase{"tap_set128", "music128plain.tap", "128K", true}),
                         [](const ::testing::TestParamInfo<MachineCase>& info) { return std::string(info.param.name); });

TEST_F(Tapes, PogoshellStartsA128TapeOnThe128) {
  pogoshellTape(TMB_TAPES_DIR "/music128.tzx", "/games/MUSIC128.TZX");
  expectMusic128Runs(true);
}

// Our sample tapes with the ROMs a user may build with: the build's default ROM, the original
// 48K ROM (TMB_ROM=48.rom) and, on the 128, its 48 BASIC ROM and ROM 0 (TMB_ROM=128-1.rom
// TMB_ROM128=128-0.rom), from ../shared/roms. The ROM starts, LOAD "" goes in, the tape plays
// and the program loads, its second level too on the multi-load tapes (and the 128 sample its
// tune into page 3). A turbo tape on the 128 with the default ROM too: its pulses played edge by
// edge across the 128's longer frame.
struct RomTapeCase {
  const char* name;
  const char* image;  // null: the build's own
  bool on128;
  const char* tape;
  uint16_t mark;  // where the program says it has loaded everything
  uint8_t loaded;
};

class RomTapes : public Tapes, public ::testing::WithParamInterface<RomTapeCase> {};

TEST_P(RomTapes, TheTapeStartsAndLoads) {
  const RomTapeCase& c = GetParam();
  if (c.image != nullptr && !fs::exists(TMB_SHARED_ROMS)) {
    GTEST_SKIP() << TMB_SHARED_ROMS " is missing: no original ROMs to test with";
  }
  const std::string tape = std::string(TMB_TAPES_DIR "/") + c.tape;
  const std::string section = fs::path(c.tape).stem().string();
  std::ofstream(dir / "TMB.INI", std::ios::app) << "[" << section << "]\nMachine=" << (c.on128 ? "128K" : "48K")
                                                << "\n";
  // The game starts under the menu, which the Spectrum runs on behind: its frames count from
  // the reset at the boot.
  ASSERT_NO_FATAL_FAILURE(startCartridge("'" + tape + "'", {}, c.image));
  ASSERT_TRUE(runUntil([](Gba& g) { return g.read8(kDeckPlaying) != 0; }, 600)) << "LOAD \"\" never went in";
  const double started = spectrumFrames / 50.0;
  runToGame(gba);
  EXPECT_EQ(gba.read8(kMachine), c.on128 ? 1 : 0) << "the machine";
  ASSERT_TRUE(runUntil([&](Gba& g) { return z80Byte(g, c.mark) == c.loaded; }, 3000)) << "the program never loaded";
  std::printf("[ figure ] %s: the tape starts %.2f s after the reset, loaded after %.2f s (Spectrum time)\n", c.name,
              started, spectrumFrames / 50.0);
  if (c.mark == kMultiMark) {
    EXPECT_EQ(z80Byte(gba, kMultiMark + 1), 0) << "level 2 has the tape's bytes";
  }
}

constexpr const char* kRom48 = TMB_GBA_IMAGE_ROM48;
constexpr const char* kRom128 = TMB_GBA_IMAGE_ROM128;
INSTANTIATE_TEST_SUITE_P(
    Tapes, RomTapes,
    ::testing::Values(RomTapeCase{"default_standard", nullptr, false, "multiload.tap", kMultiMark, 2},
                      RomTapeCase{"default_turbo", nullptr, false, "tapedemo.tzx", kDemoMark, 0x5A},
                      RomTapeCase{"default_multiturbo", nullptr, false, "multiturbo.tzx", kMultiMark, 2},
                      RomTapeCase{"rom48_standard", kRom48, false, "multiload.tap", kMultiMark, 2},
                      RomTapeCase{"rom48_turbo", kRom48, false, "tapedemo.tzx", kDemoMark, 0x5A},
                      RomTapeCase{"rom48_multiturbo", kRom48, false, "multiturbo.tzx", kMultiMark, 2},
                      RomTapeCase{"default128_turbo", nullptr, true, "tapedemo.tzx", kDemoMark, 0x5A},
                      RomTapeCase{"rom128_standard", kRom128, true, "multiload.tap", kMultiMark, 2},
                      RomTapeCase{"rom128_turbo", kRom128, true, "tapedemo.tzx", kDemoMark, 0x5A},
                      RomTapeCase{"rom128_multiturbo", kRom128, true, "multiturbo.tzx", kMultiMark, 2},
                      RomTapeCase{"rom128_music128", kRom128, true, "music128.tzx", kMusicMark, 1}),
    [](const ::testing::TestParamInfo<RomTapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tmb::test
