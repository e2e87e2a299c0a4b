/*
 * Tests how RomList::addGames turns snapshot paths into rows and sections of a SettingsFile.
 * gameKey gives each path a key that names its section; an existing section supplies the ROM name
 * and control, and a missing one is filled with the key and the default control. Rows are sorted
 * by name and names are cut to 15 bytes on UTF-8 boundaries. The tests also check that names taken
 * from odd file names survive saving and reloading the settings text unchanged.
 */
#include <gtest/gtest.h>

#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"

namespace tmb {
namespace {

// Built with kPathSeparator so the folder part matches the running platform.
const std::string kDir = std::string("games") + kPathSeparator;

std::vector<std::string> names(const RomList& list) {
  std::vector<std::string> n;
  for (const auto& r : list.rows()) n.push_back(r.romName);
  return n;
}

TEST(GameKey, FolderAndExtensionGoLettersAreLowered) {
  EXPECT_EQ(gameKey(kDir + "Cave.SNA"), "cave");
  // Only the last extension goes; the inner dots stay.
  EXPECT_EQ(gameKey(kDir + "Jet.Set.Willy.z80"), "jet.set.willy");
  EXPECT_EQ(gameKey("NOEXT"), "noext");
  // Byte 0xC4 is left as is because it is outside A to Z.
  EXPECT_EQ(gameKey("\xC4rger.sna"), "\xC4rger") << "only A to Z are lowered";
}

// BLOCKS.SNA has no section, so it gets its key "blocks" as its name and the given QAOP control,
// both written back.
TEST(RomList, AddTakesTheSectionOrDefaultsAndWritesThemBack) {
  auto s = SettingsFile::parse(
      "[falling]\nFilename=Falling Blocks\nControl=Custom\nButton A=Q\n"
      "[long]\nFilename=A name of sixteen\n");
  RomList list;
  list.addGames(s, {kDir + "BLOCKS.SNA", kDir + "Falling.z80", kDir + "long.sna"}, "QAOP");
  ASSERT_EQ(list.rows().size(), 3u);
  EXPECT_EQ(s.readString("Settings", "LastDir", ""), kDir);

  const RomListEntry& blocks = list.rows()[1];
  EXPECT_EQ(blocks.romName, "blocks");
  EXPECT_EQ(blocks.control, "QAOP");
  // fileName is lowered, while path() keeps the spelling it was given.
  EXPECT_EQ(blocks.fileName, "blocks.sna");
  EXPECT_EQ(blocks.folder, kDir);
  EXPECT_EQ(blocks.path(), kDir + "BLOCKS.SNA") << "opened as the file system spells it";
  EXPECT_EQ(s.readString("blocks", "Filename", ""), "blocks");
  EXPECT_EQ(s.readString("blocks", "Control", ""), "QAOP");

  // Rows sort case-blind, so "A name of sixte" comes before "blocks".
  EXPECT_EQ(list.rows()[0].romName, "A name of sixte") << "cut to 15";
  EXPECT_EQ(s.readString("long", "Filename", ""), "A name of sixte");
  EXPECT_EQ(list.rows()[2].romName, "Falling Blocks");
  EXPECT_EQ(list.rows()[2].control, "Custom");
  EXPECT_EQ(s.readString("falling", "Button A", ""), "Q") << "own keys untouched";
}

// The second file shares the key "cave", so it reads the section as edited after the first add.
TEST(RomList, OneSectionForEveryFileOfTheSameKey) {
  SettingsFile s;
  RomList list;
  list.addGames(s, {kDir + "cave.sna"}, "Kempston");
  s.writeString("cave", "Filename", "Cave Quest");
  s.writeString("cave", "Control", "Cursor");
  list.addGames(s, {"other" + std::string(1, kPathSeparator) + "CAVE.Z80"}, "Kempston");
  ASSERT_EQ(list.rows().size(), 2u);
  EXPECT_EQ(list.rows()[0].fileName, "cave.sna");
  EXPECT_EQ(list.rows()[0].romName, "cave") << "an existing row is not renamed";
  EXPECT_EQ(list.rows()[1].fileName, "cave.z80");
  EXPECT_EQ(list.rows()[1].romName, "Cave Quest");
  EXPECT_EQ(list.rows()[1].control, "Cursor");
}

TEST(RomList, SortedByNameCaseBlindLowerFirstStableOnTies) {
  SettingsFile s;
  s.writeString("one", "Filename", "beta");
  s.writeString("two", "Filename", "Alpha");
  s.writeString("three", "Filename", "alpha");
  s.writeString("four", "Filename", "Beta");
  s.writeString("five", "Filename", "beta");
  RomList list;
  // one.z80 shares key "one" with one.sna and so is also named "beta".
  list.addGames(s, {"one.sna", "two.sna", "three.sna", "four.sna", "five.sna", "one.z80"}, "K");
  // Among names equal apart from case, lower case comes first, then the order the files were
  // given.
  EXPECT_EQ(names(list), (std::vector<std::string>{"alpha", "Alpha", "beta", "beta", "beta", "Beta"}));
  EXPECT_EQ(list.rows()[1].fileName, "two.sna");
  EXPECT_EQ(list.rows()[2].fileName, "one.sna") << "games of one name keep their order";
  EXPECT_EQ(list.rows()[3].fileName, "five.sna");
  EXPECT_EQ(list.rows()[4].fileName, "one.z80");
}

// Names taken from file names must come back from the saved settings as they went in: the
// user's own ROM name is kept, and the section does not grow from run to run.
TEST(RomList, NamesFromFileNamesSurviveASave) {
  // Each of these file names yields the key "cave", so the existing section is found. The three
  // save-and-reload runs show the text never changes.
  for (const char* file : {" Cave .sna", "Cave\r\n.sna", "\tCave\n.sna", "cave.sna"}) {
    SCOPED_TRACE(file);
    SettingsFile s = SettingsFile::parse("[cave]\nFilename=My Cave\nControl=QAOP\n");
    for (int run = 0; run < 3; ++run) {
      RomList list;
      list.addGames(s, {kDir + file}, "Kempston");
      ASSERT_EQ(list.rows().size(), 1u);
      EXPECT_EQ(list.rows()[0].romName, "My Cave");
      EXPECT_EQ(list.rows()[0].control, "QAOP");
      s = SettingsFile::parse(s.text());  // saved, then loaded at the next start
    }
    EXPECT_EQ(s.text(), "[cave]\r\nFilename=My Cave\r\nControl=QAOP\r\n\r\n[Settings]\r\nLastDir=" + kDir + "\r\n\r\n");
  }
  // A new game named by such a file gets the name the settings will give back.
  SettingsFile s;
  RomList list;
  // The outer blanks go and the inner line break becomes one space, giving the key "two lines",
  // which is also the name.
  list.addGames(s, {kDir + "  Two\r\nLines .z80"}, "Kempston");
  EXPECT_EQ(list.rows()[0].romName, "two lines");
  EXPECT_EQ(SettingsFile::parse(s.text()).readString("two lines", "Filename", ""), "two lines");
}

TEST(RomList, LongNamesAreCutBetweenCharacters) {
  struct Case {
    const char* name;
    const char* romName;
  } cases[] = {
      {"Fifteen chars!!", "Fifteen chars!!"},
      {"Caf\xC3\xA9 de la Gare", "Caf\xC3\xA9 de la Gar"},         // 15 bytes, the two-byte é whole
      {"Les Mis\xC3\xA9rables!", "Les Mis\xC3\xA9rables"},         // 15 bytes with é inside
      {"Fourteen bytes\xC3\xA9", "Fourteen bytes"},                 // é would straddle the cut
      {"Thirteen byte\xE2\x82\xAC!", "Thirteen byte"},              // so would a three-byte €
      {"Twelve bytes\xF0\x9F\x8E\xAE", "Twelve bytes"},            // and a four-byte character
      {"ANSI caf\xE9 bien s\xFBr", "ANSI caf\xE9 bien"},            // not UTF-8: cut at 15, trimmed
      {"Fourteen chars \xA0x", "Fourteen chars"},                    // a stray continuation byte
  };
  for (const auto& c : cases) {
    SettingsFile s;
    s.writeString("game", "Filename", c.name);
    RomList list;
    list.addGames(s, {"game.sna"}, "K");
    EXPECT_EQ(list.rows()[0].romName, c.romName) << c.name;
  }
  EXPECT_EQ(cutAtCharacter("abc", 15), "abc");
  // A limit of 3 bytes holds one whole é but not half of the second.
  EXPECT_EQ(cutAtCharacter("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9");
}

}  // namespace
}  // namespace tmb
