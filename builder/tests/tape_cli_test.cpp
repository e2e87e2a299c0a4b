// Tapes through the real `tmb` command: create enters them with type 2 as their tape image,
// refuses a bad one and keeps the old tmb.gba, preview draws the loading screen, and tape
// lists the blocks.
#include <gtest/gtest.h>

#include <variant>

#include "cli_fixture.h"
#include "core/tape_convert.h"
#include "layout/rom_entry.h"
#include "layout/tape_image.h"
#include "tape_writer.h"
#include "test_support.h"

namespace tmb {
namespace {

using tapewriter::Tzx;

// A .TAP with a header block (flag 0) and a 6912-byte data block (flag 0xFF); bitmap bytes of 0xF0
// and attributes of 0x16 make a screen that differs from an empty one.
Bytes screenTape() {
  Bytes screen(6912);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i < 6144 ? 0xF0 : 0x16);
  return tapewriter::tap({tapewriter::romBlock(0, tapewriter::headerBody(3, "screen", 6912, 16384, 32768)),
                          tapewriter::romBlock(0xFF, screen)});
}

// A .TZX with a standard-speed header and a turbo block of 500 patterned bytes; the listing test
// shows how these numbers read back: pilot 2,000 pulses of 1,500 T, sync 450/450 T, bits 500/1000
// T, pause 0 ms.
Bytes turboTape() {
  return Tzx().standard(tapewriter::romBlock(0, tapewriter::headerBody(0, "loader", 1, 10, 1)))
      .turbo(tapewriter::romBlock(0xFF, test::patterned(500, 3)), 1500, 450, 450, 500, 1000, 2000, 8, 0)
      .bytes();
}

// convertTape returns a variant; std::get<Bytes> throws if the tape was refused, which fails the
// calling test.
Bytes imageOf(const Bytes& file, const char* name) {
  return std::get<Bytes>(convertTape(ByteView(file.data(), file.size()), name));
}

TEST_F(Cli, CreateEntersTapesAsTheirTapeImages) {
  writeFile(dir / "games" / "Alpha.TAP", screenTape());
  writeFile(dir / "games" / "beta.tzx", turboTape());
  writeFile(dir / "games" / "cave.sna", test::snaSnapshot(1));
  // As they are: no loaded state behind them.
  ASSERT_EQ(tmb("settings --tape-start tape"), 0) << err;
  ASSERT_EQ(tmb("create games/Alpha.TAP games/beta.tzx games/cave.sna"), 0) << err;

  // The cartridge is the emulator image (L bytes), then 32-byte entries, then the games' data,
  // whose offsets count from L.
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  const Bytes f = readFile(dir / "tmb.gba");
  const Bytes alpha = imageOf(screenTape(), "Alpha.TAP"), beta = imageOf(turboTape(), "beta.tzx");
  // Room for four 32-byte entries for three games, then the two tape images and the .SNA as is
  // (49179 = 27 + 49152 bytes).
  ASSERT_EQ(f.size(), L + 4 * 32 + alpha.size() + beta.size() + 49179);
  std::size_t offset = 4 * 32;
  const struct {
    const char* name;
    std::uint8_t type;
    const Bytes& data;
  } entries[] = {{"alpha", kRomEntryTypeTape, alpha}, {"beta", kRomEntryTypeTape, beta}, {"cave", 0, test::snaSnapshot(1)}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(entries[i].name);
    const std::uint8_t* e = f.data() + L + 32 * i;
    // The name field is 15 bytes, padded with spaces: "alpha" plus 11 spaces is 16 characters, cut
    // to 15.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 15), (std::string(entries[i].name) + "           ").substr(0, 15));
    EXPECT_EQ(e[20], entries[i].type);
    // Bytes 16 to 19 hold the data offset from L; here the three games lie back to back, each
    // starting where the previous one ended.
    EXPECT_EQ(readLe32(e + 16), offset);
    EXPECT_EQ(Bytes(f.begin() + L + offset, f.begin() + L + offset + entries[i].data.size()), entries[i].data);
    offset += entries[i].data.size();
  }
  // TMB.INI has one section per game with CRLF line ends; the tape's Filename is its name without
  // the extension.
  EXPECT_NE(readText(dir / "TMB.INI").find("[beta]\r\nFilename=beta\r\n"), std::string::npos);

  // The control dialog's command knows a tape by its name, as a snapshot.
  ASSERT_EQ(tmb("config beta.tzx --name 'Beta Tape'"), 0) << err;
  EXPECT_NE(readText(dir / "TMB.INI").find("[beta]\r\nFilename=Beta Tape\r\n"), std::string::npos);
}

TEST_F(Cli, ABadTapeIsRefusedByNameAndTheOldImageKept) {
  // Dropping the last 10 bytes cuts into block 2, the turbo block; the extra byte on the .TAP
  // starts a third block too short to be one.
  Bytes cut = turboTape();
  cut.resize(cut.size() - 10);
  Bytes tapTail = screenTape();
  tapTail.push_back(7);
  const struct {
    const char* file;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"cut.tzx", cut, "games/cut.tzx\" is cut short: block 2 (0x11, turbo speed data) runs past the end"},
      {"signature.tzx", test::bytesOf("ZXTape?\x1a\x01\x14"), "does not begin with the TZX signature"},
      {"future.tzx", Bytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 2, 0, 0x12, 1, 0, 1, 0}, "version 2.0"},
      {"odd.tzx", test::bytesOf("ZXTape!\x1a\x01\x14\x77"), "type 0x77"},
      {"nowhere.tzx", Tzx().tone(100, 1).jump(3).bytes(), "jump in block 2 that leads outside the tape"},
      {"quiet.tzx", Tzx().text("nothing").bytes(), "holds no data to load"},
      {"tail.tap", tapTail, "is not a TAP tape: block 3"},
      {"empty.tap", {}, "games/empty.tap\" is empty"},
  };
  // A marker tmb.gba that each refused create must leave byte for byte as it was.
  writeFile(dir / "tmb.gba", test::bytesOf("keep me"));
  writeFile(dir / "games" / "good.tap", screenTape());
  for (const auto& c : cases) {
    writeFile(dir / "games" / c.file, c.bytes);
    // good.tap comes first, so the exit code 1 and the message can come only from the bad tape
    // named second.
    EXPECT_EQ(tmb(std::string("create --yes games/good.tap games/") + c.file), 1) << c.file;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.file << ": " << err;
    EXPECT_EQ(readText(dir / "tmb.gba"), "keep me");
  }
}

TEST_F(Cli, PreviewAndListOfATape) {
  writeFile(dir / "games" / "screen.tap", screenTape());
  writeFile(dir / "games" / "plain.tzx", turboTape());
  ASSERT_EQ(tmb("preview games/screen.tap screen.png"), 0) << err;
  ASSERT_EQ(tmb("preview games/plain.tzx plain.png"), 0) << err;
  // screen.tap carries a loading screen and plain.tzx none, so the two PNG files must differ.
  EXPECT_NE(readFile(dir / "screen.png"), readFile(dir / "plain.png")) << "the loading screen, or the empty one";

  ASSERT_EQ(tmb("tape games/plain.tzx"), 0) << err;
  EXPECT_NE(out.find("2 blocks"), std::string::npos) << out;
  EXPECT_NE(out.find("    1  Standard speed data   Program: \"loader\""), std::string::npos) << out;
  EXPECT_NE(out.find("    2  Turbo speed data      502 bytes, flag 0xFF; pilot 2,000 x 1,500 T, sync 450/450 T; "
                     "bits 500/1000 T; pause 0 ms"),
            std::string::npos)
      << out;
  // Exit codes: 0 for help, 1 for a tape that is missing or cannot be read as a tape, 2 for a
  // wrong command line such as an extra file or a file that is not named as a tape.
  EXPECT_EQ(tmb("tape --help"), 0);
  EXPECT_NE(out.find("usage: tmb tape"), std::string::npos);
  EXPECT_EQ(tmb("tape games/none.tzx"), 1);
  EXPECT_EQ(tmb("tape games/screen.tap extra.tap"), 2);
  EXPECT_EQ(tmb("tape games/notes.txt"), 2);
  writeFile(dir / "games" / "bad.tzx", test::bytesOf("not a tape"));
  EXPECT_EQ(tmb("tape games/bad.tzx"), 1);
  EXPECT_NE(err.find("\"games/bad.tzx\" is not a TZX tape"), std::string::npos) << err;
}

// The RomEntry and tape image of game `index` of a cartridge.
struct Entry {
  std::uint8_t options;
  std::uint32_t loaded, loadedLength;
};
// The entry for game `index` is at L + 32 * index; its offset at byte 16 locates the tape image,
// whose words at 24 and 28 give where the loaded state lies, counted from the image, and its
// length.
Entry entryOf(const Bytes& cart, std::size_t imageLength, std::size_t index) {
  const std::uint8_t* e = cart.data() + imageLength + 32 * index;
  const std::uint8_t* tape = cart.data() + imageLength + readLe32(e + 16);
  return {e[kRomEntryOptions], readLe32(tape + 24), readLe32(tape + 28)};
}

TEST_F(Cli, CreateLoadsEachTapeAndSaysWhatItSaw) {
  fs::copy_file(TMB_TAPES_DIR "/multiload.tap", dir / "games" / "multi.tap");
  writeFile(dir / "games" / "screen.tap", screenTape());
  ASSERT_EQ(tmb("create games/multi.tap games/screen.tap"), 0) << err;
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  const Bytes cart = readFile(dir / "tmb.gba");
  // multi.tap: the program runs and waits for its next level; screen.tap: LOAD "" finds no program.
  EXPECT_NE(out.find("\"multi\" (" + (dir / "games" / "multi.tap").string() + "): loaded in "), std::string::npos) << out;
  // The listing reports which blocks the build loaded, here 1 to 4 of the multiload tape.
  EXPECT_NE(out.find(" of tape (blocks 1\u20134); starts at once"), std::string::npos) << out;
  EXPECT_NE(out.find("\"screen\" (" + (dir / "games" / "screen.tap").string() +
                     "): did not finish loading: the program still read the tape after its end at block 2 of 2; "
                     "it will load from the tape on the GBA"),
            std::string::npos)
      << out;
  const Entry multi = entryOf(cart, L, 0), screen = entryOf(cart, L, 1);
  EXPECT_NE(multi.loaded, 0u);
  EXPECT_EQ(multi.loadedLength, 49352u);
  // The loaded state's absolute position, L + tape offset + loaded, must be a multiple of 4.
  EXPECT_EQ((L + readLe32(cart.data() + L + 16) + multi.loaded) % 4, 0u) << "the state lies on a word";
  EXPECT_EQ(screen.loaded, 0u) << "a tape that does not load goes on as it is";
  EXPECT_EQ(screen.loadedLength, 0u);
}

TEST_F(Cli, StartTapesFromTheTapeAsTheGameOrTheSettingsSayAndBack) {
  fs::copy_file(TMB_TAPES_DIR "/multiload.tap", dir / "games" / "multi.tap");
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  ASSERT_EQ(tmb("config games/multi.tap"), 0) << err;
  EXPECT_NE(out.find("  Start tape  Loaded (the global setting)\n"), std::string::npos) << out;
  struct Step {
    const char* command;
    const char* ini;  // what TMB.INI holds afterwards
    bool fromTheTape;
  };
  // The steps run in order on the same TMB.INI, each after the last: the game's own choice, then a
  // change back, then a global change that the game's own Loaded setting overrides.
  const Step steps[] = {
      {"config games/multi.tap --tape-start tape", "[multi]\r\nFilename=multi\r\nControl=Auto\r\nStart Tapes=From the tape\r\n", true},
      {"config games/multi.tap --tape-start loaded", "Start Tapes=Loaded\r\n", false},
      {"settings --tape-start tape", "Start Tapes=From the tape\r\n", false},  // the game's own choice wins
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    ASSERT_EQ(tmb(step.command), 0) << err;
    EXPECT_NE(readText(dir / "TMB.INI").find(step.ini), std::string::npos) << readText(dir / "TMB.INI");
    ASSERT_EQ(tmb("create --yes games/multi.tap"), 0) << err;
    const Entry e = entryOf(readFile(dir / "tmb.gba"), L, 0);
    EXPECT_EQ((e.options & kRomEntryFromTheTape) != 0, step.fromTheTape);
    // A game that starts from the tape carries no loaded state, so `loaded` is 0 exactly when the
    // option bit is set.
    EXPECT_EQ(e.loaded == 0, step.fromTheTape);
    EXPECT_EQ(out.find("starts from the tape (Start Tapes: From the tape)") != std::string::npos, step.fromTheTape) << out;
  }
  EXPECT_NE(readText(dir / "TMB.INI").find("Start Tapes=From the tape"), std::string::npos);
  ASSERT_EQ(tmb("settings"), 0) << err;
  EXPECT_NE(out.find("Start tapes:                      From the tape"), std::string::npos) << out;
  EXPECT_EQ(tmb("config games/multi.tap --tape-start soon"), 2);
  EXPECT_NE(err.find("--tape-start takes loaded or tape, not \"soon\""), std::string::npos) << err;
  EXPECT_EQ(tmb("settings --tape-start"), 2);
}

// Further tapes through `tmb config`: added after their check (a bad one refused with the file
// and the reason, nothing saved; none for a snapshot), shown, laid behind the game's loaded first
// tape by `create`, and taken away.
TEST_F(Cli, ConfigAddsAndRemovesFurtherTapesAndCreateLaysThemOut) {
  // A first tape the builder loads (sidea.tap itself asks for side B after its end, so it loads on
  // the GBA: tape_test.cpp).
  fs::copy_file(TMB_TAPES_DIR "/multiload.tap", dir / "games" / "sidea.tap");
  fs::copy_file(TMB_TAPES_DIR "/sideb.tap", dir / "games" / "sideb.tap");
  // A block length of 9 with only 2 bytes behind it, so the check refuses this tape.
  writeFile(dir / "games" / "bad.tap", Bytes{9, 0, 1, 2});
  writeFile(dir / "games" / "zeta.sna", test::snaSnapshot(1));
  const std::string sideB = (dir / "games" / "sideb.tap").string();
  ASSERT_EQ(tmb("config games/sidea.tap --add-tape games/sideb.tap"), 0) << err;
  EXPECT_NE(out.find("  Tapes       2: the game's own, then\n  Tape 2      " + sideB + "\n"), std::string::npos) << out;
  const std::string ini = readText(dir / "TMB.INI");
  EXPECT_NE(ini.find("Tape 2=" + sideB + "\r\n"), std::string::npos) << ini;

  EXPECT_EQ(tmb("config games/sidea.tap --add-tape games/bad.tap"), 1);
  EXPECT_NE(err.find("tmb: \"" + (dir / "games" / "bad.tap").string() + "\" "), std::string::npos) << err;
  EXPECT_NE(err.find("; the settings are as they were"), std::string::npos) << err;
  EXPECT_EQ(tmb("config games/zeta.sna --add-tape games/sideb.tap"), 1);
  EXPECT_NE(err.find("is a snapshot: only a tape game has further tapes"), std::string::npos) << err;
  // Both refused commands leave TMB.INI exactly as the first --add-tape left it.
  EXPECT_EQ(readText(dir / "TMB.INI"), ini) << "nothing saved";
  EXPECT_EQ(tmb("config games/sidea.tap --add-tape"), 2);

  ASSERT_EQ(tmb("create games/sidea.tap games/zeta.sna"), 0) << err;
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  const Bytes cart = readFile(dir / "tmb.gba");
  // `at` is the absolute position of the first game's tape image in the cartridge.
  const std::uint32_t at = static_cast<std::uint32_t>(L + readLe32(cart.data() + L + 16));
  const Entry a = entryOf(cart, L, 0);
  EXPECT_NE(a.loaded, 0u) << "the first tape loaded as before";
  // Byte 7 of the tape image counts the tapes that follow it.
  EXPECT_EQ(cart[at + 7], 1) << "one tape follows";
  const Bytes b = imageOf(readFile(dir / "games" / "sideb.tap"), "sideb.tap");
  const std::uint32_t next = tapeFollowingAt(at, cart.data() + at);
  // Side B follows the loaded state, rounded up to a multiple of 4: an end at 1001 would put it at
  // 1004.
  EXPECT_EQ(next, (at + a.loaded + a.loadedLength + 3) & ~3u) << "behind the loaded state, on a word";
  // The second entry's data, the snapshot, starts right after side B, so side B sits inside the
  // first game's data.
  ASSERT_EQ(next + b.size(), L + readLe32(cart.data() + L + 32 + 16)) << "the snapshot follows side B";
  EXPECT_TRUE(std::equal(b.begin(), b.end(), cart.begin() + next));

  // The game is named here by its section name, without the folder or extension.
  ASSERT_EQ(tmb("config sidea --remove-tapes"), 0) << err;
  EXPECT_NE(out.find("  Tapes       1 (the game's own)\n"), std::string::npos) << out;
  EXPECT_EQ(readText(dir / "TMB.INI").find("Tape 2="), std::string::npos);
}

TEST_F(Cli, ATapeThatWritesThe128sPortsOnA48KBecomesA128GameUnlessTheUserChoseItsMachine) {
  fs::copy_file(TMB_TAPES_DIR "/music128plain.tap", dir / "games" / "tune.tap");
  fs::copy_file(TMB_TAPES_DIR "/music128on48.tzx", dir / "games" / "tune48.tzx");
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  ASSERT_EQ(tmb("create games/tune.tap games/tune48.tzx"), 0) << err;
  EXPECT_NE(out.find("\"tune\" (" + (dir / "games" / "tune.tap").string() +
                     "): needs a Spectrum 128: set to 128K; loaded in "),
            std::string::npos)
      << out;
  // tune48.tzx writes the same ports but its tape names the 48K, so it gets no "needs" line and
  // stays a 48K game.
  EXPECT_EQ(out.find("\"tune48\" (" + (dir / "games" / "tune48.tzx").string() + "): needs"), std::string::npos)
      << "its tape names the 48K: " << out;
  EXPECT_NE(readText(dir / "TMB.INI").find("[tune]\r\nFilename=tune\r\nControl=Auto\r\nMachine=128K\r\n"),
            std::string::npos)
      << readText(dir / "TMB.INI");
  Bytes cart = readFile(dir / "tmb.gba");
  // The machine option bit follows the INI setting: set for tune, clear for tune48.
  EXPECT_EQ(entryOf(cart, L, 0).options & kRomEntryMachine128, kRomEntryMachine128);
  EXPECT_GT(entryOf(cart, L, 0).loadedLength, 0u);
  EXPECT_EQ(entryOf(cart, L, 1).options & kRomEntryMachine128, 0);

  // The user's choice stays, whatever the program does.
  ASSERT_EQ(tmb("config tune --machine 48K"), 0) << err;
  ASSERT_EQ(tmb("create --yes games/tune.tap"), 0) << err;
  EXPECT_EQ(out.find("needs a Spectrum 128"), std::string::npos) << out;
  EXPECT_NE(readText(dir / "TMB.INI").find("Machine=48K"), std::string::npos);
  cart = readFile(dir / "tmb.gba");
  EXPECT_EQ(entryOf(cart, L, 0).options & kRomEntryMachine128, 0);
}

}  // namespace
}  // namespace tmb
