// .POK cheat files written by hand from the format, the refusals with their line and reason,
// and the cheats on the cartridge: the table behind the games that the emulator reads.
#include <gtest/gtest.h>

#include <cstring>

#include "core/cheat_files.h"
#include "core/create_image.h"
#include "core/memory_file_system.h"
#include "core/pok_file.h"
#include "core/settings_file.h"
#include "layout/cheats.h"
#include "test_support.h"

namespace tmb {
namespace {

// Wraps readPokFile over the text's bytes. It gives no value and fills problem when the file is
// refused, which the refusal cases below compare by prefix.
std::optional<std::vector<Cheat>> read(const std::string& text, std::string* problem) {
  return readPokFile(ByteView::of(text), problem);
}

// Uses CRLF, LF and bare CR line ends, tabs and runs of blanks. The trailing "after the end" line
// would be refused as a line starting with "a" if it were read, so passing shows nothing after Y
// is parsed.
TEST(PokFile, CheatsWithTheirPokesOriginalsAndAskedValues) {
  std::string problem;
  const auto cheats = read("NInfinite lives  \r\nM 8 36864 0 53\r\nZ  8  36865\t255 201\r\n"
                           "NLevel select\nZ 0 60000 256 0\nNNo original\rZ 8 16384 7\rY\r\nafter the end\r\n",
                           &problem);
  ASSERT_TRUE(cheats) << problem;
  ASSERT_EQ(cheats->size(), 3u);
  EXPECT_EQ((*cheats)[0].name, "Infinite lives") << "blanks at the end go";
  ASSERT_EQ((*cheats)[0].pokes.size(), 2u);
  const Poke& p = (*cheats)[0].pokes[1];
  // "Z  8  36865\t255 201" gives bank 8, address 36865, value 255 and original 201.
  EXPECT_EQ(std::make_tuple(p.bank, p.address, p.value, p.original), std::make_tuple(8, 36865, 255, std::optional<std::uint8_t>(201)));
  // From "Z 0 60000 256 0": 256 is accepted rather than refused as over 255.
  EXPECT_EQ((*cheats)[1].pokes[0].value, 256) << "asks the user";
  EXPECT_EQ((*cheats)[1].pokes[0].bank, 0) << "bank 0 is at 49152 in a 48K Spectrum";
  // "Z 8 16384 7" has only three numbers, so the original stays empty.
  EXPECT_FALSE((*cheats)[2].pokes[0].original);
}

TEST(PokFile, BadFilesAreRefusedWithTheLineAndTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "line 1: the file ends without its closing Y line"},
      {"Y\n", "line 1: the file holds no cheat"},
      {"NA\nZ 8 16384 1 0\n", "line 3: the file ends without its closing Y line"},
      {"M 8 16384 1 0\nY\n", "line 1: a poke outside a cheat (no N line before it)"},
      {"NA\nM 8 16384 1 0\nNB\n", "line 3: a new cheat starts before the last poke (Z) of \"A\""},
      {"NA\nM 8 16384 1 0\nY\n", "line 3: the file ends before the last poke (Z) of \"A\""},
      {"N  \nZ 8 16384 1 0\nY\n", "line 1: a cheat without a name"},
      {"NA\nZ 8 16383 1 0\nY\n", "line 2: address 16383 is in the ROM, not in RAM (16384-65535)"},
      {"NA\nZ 8 16384 257 0\nY\n", "line 2: value 257 is over 255 (256 asks for the value)"},
      {"NA\nZ 8 16384 1 256\nY\n", "line 2: original value 256 is over 255"},
      {"NA\nZ 8 16384 1 0 9\nY\n", "line 2: a poke needs bank, address, value and original value as numbers"},
      {"NA\nZ 8 16384\nY\n", "line 2: a poke needs bank"},
      {"NA\nZ 8 0x4000 1 0\nY\n", "line 2: a poke needs bank"},
      {"NA\nZ 8 99999 1 0\nY\n", "line 2: a poke needs bank"},
      {"NA\nZ 3 49152 1 0\nY\n", "line 2: bank 3 is not at address 49152 in a 48K Spectrum (that is bank 0)"},
      {"NA\nZ 8 16384 1 0\n\nY\n", "line 3: an empty line"},
      {"NA\nX 8 16384 1 0\nY\n", "line 2: a line starting with \"X\""},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    std::string problem;
    EXPECT_FALSE(read(text, &problem));
    // rfind(reason, 0) is 0 only when problem starts with reason, so text after the reason is
    // allowed.
    EXPECT_EQ(problem.rfind(reason, 0), 0u) << problem;
  }
  std::string many = "NA\n";
  for (int i = 0; i <= TMB_CHEAT_SAVED_SLOTS; ++i) many += "M 8 " + std::to_string(16384 + i) + " 1\n";
  std::string problem;
  EXPECT_FALSE(read(many + "Z 8 16384 1 0\nY\n", &problem));
  EXPECT_EQ(problem, "line 130: more than 128 pokes without an original value");
}

// Little-endian reads. The top byte is widened to uint32 before the shift by 24, so it never lands
// in int's sign bit.
std::uint32_t u32(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24; }
std::uint16_t u16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// Two games, and only beta has a .POK beside it, spelled with a capital extension. TMBBinary sends
// the image to /out.
struct CheatBuild : ::testing::Test {
  MemoryFileSystem fs;
  test::RecordingUi ui;
  test::RecordingLauncher launcher;
  Bytes emulator = test::patterned(1001, 9);  // an odd length: the table still lands on a word
  SettingsFile settings = SettingsFile::parse("[Settings]\r\nTMBBinary=/out\r\n");
  void SetUp() override {
    fs.addFolder("/games");
    fs.addFolder("/out");
    fs.addFolder("/cheats");
    fs.addFile("/games/alpha.sna", test::snaSnapshot(1));
    fs.addFile("/games/beta.sna", test::snaSnapshot(2));
    // The M poke carries original 0; the closing Z poke has no original.
    fs.addFile("/games/beta.POK", test::bytesOf("NLives\nM 8 40000 1 0\nZ 8 40001 2\nY\n"));
  }
  // Each call builds a new RomList from settings, so a change made between calls, such as
  // choosePokFile's, reaches the next image.
  CreateResult create() {
    RomList list;
    list.addGames(settings, {"/games/alpha.sna", "/games/beta.sna"}, "Kempston");
    BuildEnvironment env{fs, ui, launcher, emulator, {}, "/", std::nullopt};
    return createImage(list.rows(), settings, env);
  }
};

TEST_F(CheatBuild, CheatsBesideOrNamedGoBehindTheGamesWhereTheTerminatorPoints) {
  ASSERT_EQ(create(), CreateResult::Created) << (ui.messages.empty() ? "" : ui.messages[0].text);
  const Bytes image = *fs.find("/out/tmb.gba");
  const std::size_t L = emulator.size();
  // Directory entries are 32 bytes each, so the two games' entries end at L + 64, where the
  // terminator sits.
  const std::size_t terminator = L + 2 * 32;
  EXPECT_EQ(image[terminator], 0) << "the directory still ends here";
  EXPECT_EQ(std::string(image.begin() + terminator + 24, image.begin() + terminator + 28), "POKE");
  // The 32-bit field at terminator + 16 is an offset counted from L, the start of the data after
  // the emulator.
  const std::size_t table = L + u32(image, terminator + 16);
  EXPECT_EQ(table % 4, 0u);
  // With L = 1001: 1001 + 96 + 98358 = 99455. Adding 3 and clearing the low two bits gives 99456,
  // the next multiple of 4 after three directory entries and two 49179-byte snapshots.
  EXPECT_EQ(table, (L + 3 * 32 + 2 * 49179 + 3) & ~std::size_t{3}) << "right behind the snapshots";
  EXPECT_EQ(std::string(image.begin() + table, image.begin() + table + 4), "CHTS");
  // After "CHTS" comes a 16-bit game count of 2. Then there is a 32-bit offset per game from table
  // + 8, alpha's at +8 and beta's at +12.
  EXPECT_EQ(u16(image, table + 4), 2);
  EXPECT_EQ(u32(image, table + 8), 0u) << "alpha has none";
  const std::size_t game = L + u32(image, table + 12);
  // The game record opens with two 16-bit values, 1 and 2: beta's one cheat and its two pokes.
  EXPECT_EQ(std::make_pair(u16(image, game), u16(image, game + 2)), std::make_pair(std::uint16_t{1}, std::uint16_t{2}));
  EXPECT_STREQ(reinterpret_cast<const char*>(&image[game + 4]), "Lives");
  // The name lies inside the TmbCheat at game + 4 and the pokes follow it, so the second poke is
  // one TmbPoke past the first.
  const std::size_t poke = game + 4 + sizeof(TmbCheat) + sizeof(TmbPoke);  // the second poke
  EXPECT_EQ(u16(image, poke), 40001);
  EXPECT_EQ(image[poke + offsetof(TmbPoke, value)], 2);
  EXPECT_EQ(image[poke + offsetof(TmbPoke, flags)], 0) << "no original: the value is read before applying";
  EXPECT_EQ(image[poke + offsetof(TmbPoke, savedSlot)], 0);
  // The first poke came from "M 8 40000 1 0", which has an original, so only it is flagged.
  EXPECT_EQ(image[poke - sizeof(TmbPoke) + offsetof(TmbPoke, flags)], TMB_POKE_HAS_ORIGINAL);
  // The image ends exactly at the last poke, with no padding after the table.
  EXPECT_EQ(image.size(), poke + sizeof(TmbPoke));

  // A file named in the section wins over the one beside the snapshot, and --no-pokes' empty
  // name gives the game back the one beside it.
  fs.addFile("/cheats/a.pok", test::bytesOf("NOne\nZ 8 50000 9 8\nNTwo\nZ 8 50001 256 0\nY\n"));
  // Returns the two cheats read from the named file and records its path under kPokesKey.
  EXPECT_EQ(choosePokFile(fs, settings, "alpha", "/cheats/a.pok"), 2u);
  EXPECT_EQ(settings.readString("alpha", kPokesKey, ""), "/cheats/a.pok");
  ASSERT_EQ(create(), CreateResult::Created);
  const Bytes again = *fs.find("/out/tmb.gba");
  const std::size_t table2 = L + u32(again, terminator + 16);
  // Alpha's offset, 0 in the first image, now leads to a record whose first value is 2.
  EXPECT_EQ(u16(again, L + u32(again, table2 + 8)), 2) << "alpha has two cheats now";
  // An empty name reads no cheats and leaves no non-empty kPokesKey behind.
  EXPECT_EQ(choosePokFile(fs, settings, "alpha", ""), 0u);
  EXPECT_FALSE(settings.sectionExists("alpha") && !settings.readString("alpha", kPokesKey, "").empty());
}

TEST_F(CheatBuild, CheatsBeyondTheMenusTenAreLeftOutWithAWarning) {
  std::string many;
  for (int i = 0; i < 12; ++i) many += "NCheat " + std::to_string(i) + "\nZ 8 " + std::to_string(40000 + i) + " 1 0\n";
  fs.addFile("/games/beta.POK", test::bytesOf(many + "Y\n"));
  ASSERT_EQ(create(), CreateResult::Created);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].text,
            "\"/games/beta.POK\" holds 12 cheats; the menu lists 10, so the first 10 go onto the cartridge with \"beta\".");
  const Bytes image = *fs.find("/out/tmb.gba");
  // The table is found through the terminator's offset, as in the test above.
  const std::size_t L = emulator.size(), table = L + u32(image, L + 2 * 32 + 16);
  // Of the twelve cheats, only ten reach beta's record; the build still reports Created.
  EXPECT_EQ(u16(image, L + u32(image, table + 12)), 10);
}

TEST_F(CheatBuild, ABadPokFileIsNamedAndTheGameGoesOnWithoutCheatsOnlyWhenTheUserAgrees) {
  // Address 100 is below 16384, so the reader refuses this file.
  fs.addFile("/games/beta.POK", test::bytesOf("NLives\nZ 8 100 1 0\nY\n"));
  ui.answer = false;
  // Answering no stops the build before any image is written.
  EXPECT_EQ(create(), CreateResult::Stopped);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_NE(ui.questions[0].find("\"/games/beta.POK\" line 2: address 100 is in the ROM"), std::string::npos)
      << ui.questions[0];
  EXPECT_EQ(fs.find("/out/tmb.gba"), nullptr);
  ui.answer = true;
  EXPECT_EQ(create(), CreateResult::Created);
  const Bytes image = *fs.find("/out/tmb.gba");
  // Answering yes builds with no cheat table and no padding after the snapshots.
  EXPECT_EQ(image.size(), emulator.size() + 3 * 32 + 2 * 49179) << "no cheat table at all";
  // On the same bad file, choosePokFile throws FileError instead of returning a count.
  EXPECT_THROW(choosePokFile(fs, settings, "beta", "/games/beta.POK"), FileError);
}

}  // namespace
}  // namespace tmb
