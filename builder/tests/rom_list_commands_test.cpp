/*
 * Tests RomList's commands on a list of games: selecting rows by index, deleting, applying a
 * control preset, renaming, and adding files checked against a MemoryFileSystem. It also covers
 * romNameOf's 15-byte cut and which commands commandEnabling turns on for a given number of
 * selected rows. The ThreeGames fixture shares one SettingsFile with the list, so each command can
 * be checked both in the rows and in the sections it writes. Because rows are kept sorted by name,
 * an index in these tests means alpha, beta or gamma, whatever order the files were added in.
 */
#include <gtest/gtest.h>

#include "core/key_codes.h"
#include "core/memory_file_system.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "test_support.h"

namespace tmb {
namespace {

// Three games, sorted as alpha, beta, gamma; beta has a mapping of its own.
struct ThreeGames : ::testing::Test {
  // a.sna has no section, so it takes its key "a" as its name and the Kempston default.
  SettingsFile s = SettingsFile::parse(
      "[b]\nFilename=beta\nControl=Custom\nButton A=Q\nDPad Up=O\nBack Left=N\n"
      "[g]\nFilename=gamma\nControl=Cursor\n");
  RomList list;
  void SetUp() override { list.addGames(s, {"g.sna", "a.sna", "b.z80"}, "Kempston"); }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& r : list.rows()) n.push_back(r.romName);
    return n;
  }
};

// romNameOf keeps at most 15 bytes and backs off to the start of a UTF-8 character that would
// cross byte 15. For example, 13 ASCII bytes plus a two-byte é make exactly 15 and stay.
TEST(CutRomName, FifteenCharactersNeverInsideAUtf8Sequence) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"", ""},
      {"Cave Quest", "Cave Quest"},
      {"exactly fifteen", "exactly fifteen"},
      {"twenty characters!!", "twenty characte"},
      // "é" is two bytes: 14 ASCII then "é" needs bytes 15 and 16, so it goes whole.
      {"fourteen chars\xC3\xA9xyz", "fourteen chars"},
      {"thirteen char\xC3\xA9xyz", "thirteen char\xC3\xA9"},
      // A three-byte character at bytes 14 to 16.
      {"thirteen char\xE2\x82\xAC", "thirteen char"},
      // A name beyond ASCII keeps whole characters within 15 bytes.
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},
  };
  for (const Case& c : cases) EXPECT_EQ(romNameOf(c.in), c.out) << c.in;
}

TEST(CommandEnabling, FollowsTheNumberOfSelectedRows) {
  const CommandEnabling none = commandEnabling(0), one = commandEnabling(1), two = commandEnabling(2);
  EXPECT_FALSE(none.deleteButton || none.configureButton || none.presetEntries || none.contextConfigure ||
               none.contextDelete || none.menuDelete || none.menuConfigure);
  EXPECT_TRUE(one.deleteButton && one.configureButton && one.presetEntries && one.contextConfigure &&
              one.contextDelete && one.menuDelete && one.menuConfigure);
  // Two rows: Configure button and context entry off, but the File menu still configures one.
  EXPECT_TRUE(two.deleteButton && two.presetEntries && two.contextDelete && two.menuDelete && two.menuConfigure);
  EXPECT_FALSE(two.configureButton || two.contextConfigure);
}

TEST_F(ThreeGames, SelectedRowIsTheUpperOfTheSelection) {
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "beta", "gamma"}));
  // An empty selection gives no row.
  EXPECT_FALSE(list.selectedRow());
  list.select(2, true);
  list.select(1, true);
  // An index past the end is ignored, so the count stays 2. selectedRow gives the lowest selected
  // index.
  list.select(7, true);  // no such row
  EXPECT_EQ(list.selectedCount(), 2u);
  EXPECT_EQ(list.selectedRow(), 1u);
  // selectOnly clears the earlier selection.
  list.selectOnly(0);
  EXPECT_EQ(list.selectedCount(), 1u);
  EXPECT_EQ(list.selectedRow(), 0u);
}

TEST_F(ThreeGames, SelectionTravelsWithItsRowWhenAnAddResorts) {
  list.select(2, true);  // gamma
  list.addGames(s, {"0first.sna"}, "Kempston");
  EXPECT_EQ(names(), (std::vector<std::string>{"0first", "a", "beta", "gamma"}));
  // The selection follows gamma from index 2 to 3 once "0first" sorts ahead of it.
  EXPECT_EQ(list.selectedRow(), 3u);
}

TEST_F(ThreeGames, DeleteRemovesOnlySelectedRowsAndKeepsSections) {
  list.select(0, true);
  list.select(2, true);
  list.deleteSelected();
  EXPECT_EQ(names(), (std::vector<std::string>{"beta"}));
  // Deleting rows leaves their sections in place. Section a keeps the Control that addGames wrote
  // when it added the row.
  EXPECT_EQ(s.readString("g", "Filename", ""), "gamma");
  EXPECT_EQ(s.readString("a", "Control", ""), "Kempston");
  // After the delete, index 0 is beta, the only row left.
  list.select(0, true);
  list.deleteSelected();
  EXPECT_TRUE(list.empty());
  list.deleteSelected();  // nothing left, nothing happens
  EXPECT_TRUE(list.empty());
}

// applyPreset writes the preset into each selected row and its section, and removes every button
// key from beta's own mapping. The "-" default shows each key is gone.
TEST_F(ThreeGames, ApplyPresetToAllThreeDropsTheirOwnKeys) {
  for (std::size_t i = 0; i < 3; ++i) list.select(i, true);
  list.applyPreset(s, "QAOP");
  for (const auto& row : list.rows()) EXPECT_EQ(row.control, "QAOP") << row.romName;
  for (const char* key : {"a", "b", "g"}) EXPECT_EQ(s.readString(key, "Control", ""), "QAOP") << key;
  for (const char* button : kButtonKeys) EXPECT_EQ(s.readString("b", button, "-"), "-") << button;
  EXPECT_EQ(s.readString("b", "Filename", ""), "beta") << "the name stays";
}

TEST_F(ThreeGames, ApplyPresetLeavesUnselectedRowsAlone) {
  list.select(0, true);
  list.applyPreset(s, "Sinclair");
  EXPECT_EQ(list.rows()[0].control, "Sinclair");
  EXPECT_EQ(list.rows()[1].control, "Custom");
  // Beta was not selected, so its own Button A survives.
  EXPECT_EQ(s.readString("b", "Button A", ""), "Q");
}

TEST_F(ThreeGames, RenameCutsWritesAndKeepsThePlace) {
  // renameRow returns the name cut to 15 bytes and writes it under the row's key "a".
  EXPECT_EQ(list.renameRow(s, 0, "Zebra Zone Deluxe 20"), "Zebra Zone Delu");
  EXPECT_EQ(names(), (std::vector<std::string>{"Zebra Zone Delu", "beta", "gamma"})) << "no re-sort";
  EXPECT_EQ(s.readString("a", "Filename", ""), "Zebra Zone Delu");
  // A row that does not exist gives an empty string and changes nothing.
  EXPECT_EQ(list.renameRow(s, 9, "nothing"), "");
  // The next add sorts the renamed row into its place.
  list.addGames(s, {"d.sna"}, "Kempston");
  // The sort is case-blind, so "Zebra Zone Delu" lands after gamma.
  EXPECT_EQ(names(), (std::vector<std::string>{"beta", "d", "gamma", "Zebra Zone Delu"}));
}

// The folder named like a snapshot, the empty file and the missing file are each refused.
TEST(AddCheckedGames, AddsTheGamesAndNamesEachFileLeftOut) {
  const std::string dir = std::string("games") + kPathSeparator;
  MemoryFileSystem fs;
  fs.addFolder(dir + "folder.sna");
  fs.addFile(dir + "good.sna", Bytes(49179, 0));
  fs.addFile(dir + "empty.sna", {});
  fs.addFile(dir + "also.sna", Bytes(49179, 0));
  SettingsFile s;
  RomList list;
  const auto problems = list.addCheckedGames(
      s, fs, {dir + "good.sna", dir + "empty.sna", dir + "missing.z80", dir + "folder.sna", dir + "also.sna"},
      "Kempston");
  // Accepted files are sorted, so also.sna comes before good.sna.
  ASSERT_EQ(list.rows().size(), 2u);
  EXPECT_EQ(list.rows()[0].fileName, "also.sna");
  EXPECT_EQ(list.rows()[1].fileName, "good.sna");
  // There is one message per refused file, in the order the files were given.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("empty.sna"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("missing.z80"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("folder.sna"), std::string::npos) << problems[2];
  EXPECT_FALSE(s.sectionExists("empty")) << "a refused file leaves no section";
  // LastDir is written even though some files were refused.
  EXPECT_EQ(s.readString("Settings", "LastDir", ""), dir);
}

// A Spectrum 128 snapshot's section says so once it is added; a 48K one's is left to the user.
TEST(AddCheckedGames, ASpectrum128SnapshotIsRecordedAsA128Game) {
  MemoryFileSystem fs;
  // sna128Snapshot builds a Spectrum 128 snapshot; the next line adds an ordinary 48K one.
  fs.addFile("tune.sna", test::sna128Snapshot(1));
  fs.addFile("cave.sna", test::snaSnapshot(2));
  SettingsFile s;
  RomList list;
  EXPECT_TRUE(list.addCheckedGames(s, fs, {"tune.sna", "cave.sna"}, "Kempston").empty());
  EXPECT_EQ(s.readString("tune", "Machine", ""), "128K");
  EXPECT_EQ(s.readString("cave", "Machine", "(none)"), "(none)");
}

}  // namespace
}  // namespace tmb
