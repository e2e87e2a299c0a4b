/*
 * Tests the INI store: how text is parsed and written back, how writes and deletes treat case,
 * duplicates and new sections, and how startUp seeds an empty store from the shipped file and
 * stamps the version. It also covers a save that fails, UTF-16 files with a byte order mark, and
 * files refused as not being settings text. Stores are built either with parse from text or with
 * load through an in-memory file system.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/memory_file_system.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "test_support.h"

namespace tmb {
namespace {

TEST(SettingsFile, LoadTrimsSkipsAndKeepsLinesWithoutEquals) {
  // Lines before any section are dropped, as are comment and blank lines. A lone CR ends a line.
  // Section names, keys and values are trimmed, and lookups ignore case. text() writes every line
  // with CRLF and adds a blank line after each section.
  const auto s = SettingsFile::parse(
      "stray=before any section\r\n"
      "  [ Settings ]  \r\n"
      "; a comment\n"
      "\n"
      "  Control = Custom  \n"
      "TMBBinary=\r"
      "just words\n"
      "a=b=c\n");
  EXPECT_EQ(s.sectionNames(), std::vector<std::string>{"Settings"});
  EXPECT_EQ(s.readString("settings", "CONTROL", "x"), "Custom");
  EXPECT_EQ(s.readString("Settings", "TMBBinary", "default"), "") << "present and empty is not absent";
  EXPECT_EQ(s.readString("Settings", "missing", "default"), "default");
  EXPECT_EQ(s.readString("Nowhere", "TMBBinary", "d"), "d");
  EXPECT_EQ(s.readString("Settings", "just words", "d"), "") << "a line without = is a key without value";
  EXPECT_EQ(s.readString("Settings", "a", ""), "b=c") << "the value starts after the first =";
  EXPECT_EQ(s.text(), "[Settings]\r\nControl=Custom\r\nTMBBinary=\r\njust words\r\na=b=c\r\n\r\n");
}

TEST(SettingsFile, WritesKeepTheFilesSpellingAndAppendNewSectionsLast) {
  // Replacing a key takes the spelling of the write ("lastdir") but keeps the section header's
  // spelling ("settings"). A new key goes at the end of its section, and a new section after all
  // the others.
  auto s = SettingsFile::parse("[settings]\nLastDir=old\n[TMB]\nVersion=1\n");
  s.writeString("Settings", "lastdir", "new");   // replaced in place
  s.writeString("Settings", "Theme", "Amiga");   // appended to its section
  s.writeString("cave", "Control", "Kempston");  // new section at the end
  EXPECT_EQ(s.text(),
            "[settings]\r\nlastdir=new\r\nTheme=Amiga\r\n\r\n"
            "[TMB]\r\nVersion=1\r\n\r\n"
            "[cave]\r\nControl=Kempston\r\n\r\n");
}

TEST(SettingsFile, DeleteLeavesAnEmptySectionThatDoesNotExist) {
  // Both Compile lines go. The emptied section stays in sectionNames but sectionExists reports it
  // absent; deletes in a missing section or of a missing key change nothing.
  auto s = SettingsFile::parse("[Settings]\nCompile=Yes\nCompile=again\n[Other]\nk=v\n");
  EXPECT_TRUE(s.sectionExists("SETTINGS"));
  s.deleteKey("settings", "compile");
  s.deleteKey("nowhere", "compile");  // nothing happens
  s.deleteKey("Settings", "nokey");
  EXPECT_EQ(s.readString("Settings", "Compile", "gone"), "gone") << "a duplicate must not reappear";
  EXPECT_FALSE(s.sectionExists("Settings"));
  EXPECT_EQ(s.sectionNames(), (std::vector<std::string>{"Settings", "Other"}));
  EXPECT_FALSE(s.sectionExists("Missing"));
}

TEST(SettingsFile, RepeatedSectionHeadersJoinTheFirst) {
  // [CAVE] joins the first section, whose spelling is kept; the empty [x] is still listed.
  const auto s = SettingsFile::parse("[Cave]\nFilename=Cave\n[x]\n[CAVE]\nControl=QAOP\n");
  EXPECT_EQ(s.sectionNames(), (std::vector<std::string>{"Cave", "x"}));
  EXPECT_EQ(s.readString("cave", "Control", ""), "QAOP");
}

TEST(SettingsFile, ByteOrderMarkDoesNotHideTheFirstSection) {
  // The UTF-8 byte order mark is skipped before the first header is read.
  const auto s = SettingsFile::parse("\xEF\xBB\xBF[TMB]\nVersion=1.0.0.0\n");
  EXPECT_EQ(s.readString("TMB", "Version", ""), "1.0.0.0");
}

std::string readShipped() {
  // A raw byte read of the shipped INI, found through a path the build defines; if the file cannot
  // be opened, the result is an empty string.
  std::ifstream f(TMB_SHIPPED_INI, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A new TMB.INI starts as the shipped one: its presets, stamped with this version.
TEST(SettingsFile, FirstStartWithoutFileWritesTheShippedSettings) {
  MemoryFileSystem fs;
  fs.addFolder("/games");
  // No file exists at the path, so the store loads empty and startUp fills it from the shipped
  // settings.
  auto s = SettingsFile::load(fs, settingsPath("/games"));
  EXPECT_TRUE(s.sectionNames().empty());
  const auto values = startUp(s);
  EXPECT_EQ(values.defaultPreset, "Auto");
  EXPECT_EQ(values.homepage, "https://tamberlin.example/");
  EXPECT_EQ(values.presets, (std::vector<std::string>{"Kempston", "Cursor", "QAOP", "Sinclair", "Auto"}));
  s.save(fs);
  const Bytes* saved = fs.find("/games/TMB.INI");
  ASSERT_NE(saved, nullptr);
  SettingsFile shipped = SettingsFile::parse(readShipped());
  // The expected text is the shipped file with only the TMB Version stamped.
  shipped.writeString("TMB", "Version", "1.0.1.0");
  EXPECT_EQ(std::string(saved->begin(), saved->end()), shipped.text());
  EXPECT_EQ(fs.files(), std::set<std::string>{"/games/TMB.INI"}) << "no temporary file is left";

  // Settings that hold anything are left as they are.
  auto other = SettingsFile::parse("[Settings]\nLastDir=/g/\n");
  // A store that already holds something gets only the TMB section, for the version stamp.
  startUp(other);
  EXPECT_EQ(other.sectionNames(), (std::vector<std::string>{"Settings", "TMB"}));
}

TEST(SettingsFile, PresetListStopsAtTheFirstGap) {
  // Default0 and Default1 are read; Default2 is missing, so Default3 is never reached. Default0n
  // names the default preset on its own.
  auto s = SettingsFile::parse(
      "[Control Defaults]\nDefault0n=QAOP\nDefault1=Cursor\nDefault0=Kempston\nDefault3=Lost\n[Homepage]\nURL=u\n");
  const auto v = startUp(s);
  EXPECT_EQ(v.presets, (std::vector<std::string>{"Kempston", "Cursor"}));
  EXPECT_EQ(v.defaultPreset, "QAOP");
  EXPECT_EQ(v.homepage, "u");
  EXPECT_EQ(s.readString("tmb", "version", ""), "1.0.1.0");
}

TEST(SettingsFile, FailedSaveKeepsTheOldFileAndTheStore) {
  MemoryFileSystem fs;
  fs.addFile("/ro/TMB.INI", test::bytesOf("[TMB]\r\nVersion=old\r\n\r\n"));
  // Writes under /ro fail. saveSettings reports false and shows one message that names the path;
  // the old bytes stay on the file system, and the new value stays in the store.
  fs.denyWrites("/ro");
  auto s = SettingsFile::load(fs, "/ro/TMB.INI");
  s.writeString("TMB", "Version", "new");
  test::RecordingUi ui;
  EXPECT_FALSE(saveSettings(s, fs, ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("/ro/TMB.INI"), std::string::npos) << ui.messages[0].text;
  const Bytes* old = fs.find("/ro/TMB.INI");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(std::string(old->begin(), old->end()), "[TMB]\r\nVersion=old\r\n\r\n");
  EXPECT_EQ(s.readString("TMB", "Version", ""), "new");
}

// Builds UTF-16 with its mark (FF FE little-endian, FE FF big-endian). Each ASCII char becomes one
// unit, and the extra units are appended as given, so a surrogate pair can be passed as two units.
Bytes utf16(const std::string& ascii, bool little, const std::vector<std::uint16_t>& extra = {}) {
  Bytes b = little ? Bytes{0xFF, 0xFE} : Bytes{0xFE, 0xFF};
  std::vector<std::uint16_t> units(ascii.begin(), ascii.end());
  units.insert(units.end(), extra.begin(), extra.end());
  for (std::uint16_t u : units) {
    const std::uint8_t lo = u & 0xFF, hi = u >> 8;
    b.insert(b.end(), little ? std::initializer_list<std::uint8_t>{lo, hi} : std::initializer_list<std::uint8_t>{hi, lo});
  }
  return b;
}

TEST(SettingsFile, TextSavedAsUnicodeByWindowsEditorsLoads) {
  // "[cave]\r\nFilename=Café 🎮\r\n": é and a character outside the basic plane (a surrogate pair).
  for (bool little : {true, false}) {
    MemoryFileSystem fs;
    // 0xE9 must come out as UTF-8 C3 A9, and the pair D83C DFAE as the four bytes F0 9F 8E AE.
    fs.addFile("/TMB.INI", utf16("[cave]\r\nFilename=Caf", little, {0xE9, ' ', 0xD83C, 0xDFAE, '\r', '\n'}));
    const auto s = SettingsFile::load(fs, "/TMB.INI");
    EXPECT_EQ(s.readString("cave", "Filename", ""), "Caf\xC3\xA9 \xF0\x9F\x8E\xAE") << little;
  }
}

// A file that is not INI text is refused, and so never saved over: it may be anything.
TEST(SettingsFile, AFileThatIsNoSettingsTextIsRefused) {
  // A refused load throws FileError whose message holds the quoted path and the reason. Empty and
  // comment-only files load, and so does junk before a header.
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;  // nullptr: loads
  } cases[] = {
      {"a snapshot", test::snaSnapshot(1), "it holds NUL bytes"},
      {"UTF-16 without its mark", Bytes{'[', 0, 'T', 0, ']', 0}, "it holds NUL bytes"},
      {"one huge line", Bytes(1 << 20, 'x'), "none of its lines is a [section] header"},
      {"settings without a section", test::bytesOf("Control=Kempston\r\nFilename=Cave\r\n"),
       "none of its lines is a [section] header"},
      {"empty", {}, nullptr},
      {"comments only", test::bytesOf("; nothing yet\r\n\r\n"), nullptr},
      {"a section after junk", test::bytesOf("junk\r\n[TMB]\r\n"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.addFile("/mine/TMB.INI", c.bytes);
    if (!c.reason) {
      EXPECT_NO_THROW(SettingsFile::load(fs, "/mine/TMB.INI"));
      continue;
    }
    try {
      SettingsFile::load(fs, "/mine/TMB.INI");
      ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("\"/mine/TMB.INI\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    // Whether or not the load was refused, the file's bytes are left exactly as they were.
    EXPECT_EQ(*fs.find("/mine/TMB.INI"), c.bytes);
  }
}

TEST(SettingsFile, PresetIdentifiers) {
  // An identifier may hold letters, digits and underscores but may not start with a digit; spaces
  // and the empty string fail.
  EXPECT_TRUE(isPresetIdentifier("QAOP_2"));
  EXPECT_FALSE(isPresetIdentifier("2QAOP"));
  EXPECT_FALSE(isPresetIdentifier("Q A"));
  EXPECT_FALSE(isPresetIdentifier(""));
}

}  // namespace
}  // namespace tmb
