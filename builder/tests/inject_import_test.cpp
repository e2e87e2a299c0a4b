// INJECT.INI import: the key table, the record layout, add and update, the message, and
// records cut short.
#include <gtest/gtest.h>

#include "core/inject_import.h"
#include "core/memory_file_system.h"
#include "core/settings_file.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::RecordingUi;

struct Assignment {
  std::uint8_t type = 0, row = 0, mask = 0;
};

// One record as Quarn lays it out; the bytes the import passes over are filled with noise.
// (Built byte by byte: GCC 12 warns falsely about vector::insert here.)
Bytes record(const std::string& path, const std::string& name, std::array<Assignment, 10> keys = {}) {
  Bytes r = {0xAA, static_cast<std::uint8_t>(path.size() & 0xFF), static_cast<std::uint8_t>(path.size() >> 8)};
  for (char c : path) r.push_back(static_cast<std::uint8_t>(c));
  r.resize(r.size() + 8, 0x5A);
  for (std::size_t i = 0; i < 8; ++i) r.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  r.resize(r.size() + 32, 0xA5);
  for (const Assignment& k : keys)
    for (std::uint8_t b : {k.type, k.row, k.mask, std::uint8_t{0x77}}) r.push_back(b);
  return r;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    for (std::uint8_t b : p) out.push_back(b);
  return out;
}

TEST(InjectImport, KeyTable) {
  struct Case {
    std::uint8_t type, row, mask;
    const char* name;
  };
  const Case cases[] = {
      {2, 0, 1, "SHIFT"},   {2, 0, 16, "V"},     {2, 1, 1, "A"},          {2, 2, 8, "R"},
      {2, 3, 16, "5"},      {2, 4, 1, "0"},      {2, 4, 16, "6"},         {2, 5, 2, "O"},
      {2, 6, 1, "ENTER"},   {2, 6, 16, "H"},     {2, 7, 2, "SYM SHIFT"},  {2, 7, 16, "B"},
      {1, 31, 1, "JOY RIGHT"}, {1, 31, 2, "JOY LEFT"}, {1, 31, 4, "JOY DOWN"}, {1, 31, 8, "JOY UP"},
      {1, 31, 16, "JOY FIRE"}, {1, 31, 32, "JOY FIRE 2"},
      // Blank cells, other masks, rows and types.
      {2, 0, 32, "<unassigned>"}, {2, 1, 3, "<unassigned>"}, {2, 8, 1, "<unassigned>"},
      {1, 31, 64, "<unassigned>"}, {1, 30, 1, "<unassigned>"}, {2, 31, 1, "<unassigned>"},
      {0, 0, 0, "<unassigned>"}, {3, 1, 1, "<unassigned>"}, {1, 0, 1, "<unassigned>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(assignmentKeyName(c.type, c.row, c.mask), c.name) << int(c.type) << "," << int(c.row) << "," << int(c.mask);
}

TEST(InjectImport, GameKeyOfAPath) {
  EXPECT_EQ(importGameKey("A:\\GAMES\\ROCKET.SNA"), "rocket");
  EXPECT_EQ(importGameKey("C:\\Spectrum\\Jet Set Willy [48K].z80"), "jet set willy {48k}");
  EXPECT_EQ(importGameKey("games/Manic.Miner.SNA"), "manic.miner");
  EXPECT_EQ(importGameKey("B:CAVE.SNA"), "cave");
  EXPECT_EQ(importGameKey("NOEXT"), "noext");
  EXPECT_EQ(importGameKey("C:\\GAMES\\"), "");
}

// The Part's example: one record, only "Add new entries".
TEST(InjectImport, RocketIsAddedOnceWithItsKeys) {
  std::array<Assignment, 10> keys{};
  keys[9] = {1, 31, 16};  // assignment 10: Button A = JOY FIRE
  const Bytes file = record("A:\\GAMES\\ROCKET.SNA", "Rocket", keys);
  ASSERT_EQ(file.size(), 19u + 91u);
  SettingsFile settings;
  RecordingUi ui;
  const ImportCounts counts = importRecords(file, settings, {true, false}, ui.bar);
  EXPECT_EQ(counts.records, 1);
  EXPECT_EQ(counts.added, 1);
  EXPECT_EQ(settings.text(),
            "[rocket]\r\nFilename=Rocket\r\nControl=Custom\r\nBack Left=<unassigned>\r\nBack Right=<unassigned>\r\n"
            "DPad Left=<unassigned>\r\nDPad Right=<unassigned>\r\nDPad Up=<unassigned>\r\n"
            "DPad Down=<unassigned>\r\nSelect=<unassigned>\r\nStart=<unassigned>\r\nButton A=JOY FIRE\r\n"
            "Button B=<unassigned>\r\n\r\n");
  EXPECT_EQ(importMessage(counts, {true, false}), "Import complete!\r1 entries added.");
  EXPECT_EQ(ui.bar.maximum, 1);
  EXPECT_EQ(ui.bar.steps, 1);

  const SettingsFile before = settings;
  const ImportCounts again = importRecords(file, settings, {true, false}, ui.bar);
  EXPECT_EQ(again.added, 0);
  EXPECT_TRUE(settings == before);
  EXPECT_EQ(importMessage(again, {true, false}), "Import complete!\r0 entries added.");
}

TEST(InjectImport, EachAssignmentFillsItsButton) {
  // Assignment n gets a distinct key; the seventh is set but "Start" stays unassigned.
  const std::array<Assignment, 10> keys = {{{2, 1, 1},  {2, 1, 2},  {2, 1, 4}, {2, 1, 8},  {2, 1, 16},
                                            {2, 2, 1},  {2, 2, 2},  {2, 2, 4}, {2, 2, 8},  {2, 2, 16}}};
  SettingsFile settings;
  RecordingUi ui;
  importRecords(record("X.SNA", "X", keys), settings, {true, false}, ui.bar);
  const std::pair<const char*, const char*> expected[] = {
      {"Back Left", "A"}, {"Back Right", "S"}, {"DPad Down", "D"}, {"DPad Up", "F"}, {"DPad Left", "G"},
      {"DPad Right", "Q"}, {"Start", "<unassigned>"}, {"Select", "E"}, {"Button B", "R"}, {"Button A", "T"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(settings.readString("x", key, "?"), value) << key;
}

TEST(InjectImport, AddAndUpdateAsTheBoxesSay) {
  // Three games the settings know, five new ones.
  Bytes file;
  SettingsFile known;
  for (int i = 0; i < 8; ++i) {
    const std::string key = "game" + std::to_string(i);
    file = join({file, record("C:\\" + key + ".z80", "New" + std::to_string(i))});
    if (i < 3) {
      known.writeString(key, "Filename", "Old");
      known.writeString(key, "Control", "Kempston");
      known.writeString(key, "Extra", "kept");
    }
  }
  struct Case {
    ImportOptions options;
    int added, updated;
    const char* message;
  };
  const Case cases[] = {
      {{true, true}, 5, 3, "Import complete!\r3 entries updated.\r5 entries added."},
      {{true, false}, 5, 0, "Import complete!\r5 entries added."},
      {{false, true}, 0, 3, "Import complete!\r3 entries updated."},
  };
  for (const Case& c : cases) {
    SettingsFile settings = known;
    RecordingUi ui;
    const ImportCounts counts = importRecords(file, settings, c.options, ui.bar);
    EXPECT_EQ(counts.added, c.added);
    EXPECT_EQ(counts.updated, c.updated);
    EXPECT_EQ(importMessage(counts, c.options), c.message);
    EXPECT_EQ(ui.bar.steps, 8);
    // Updated in place: the known key order stays, the extra key stays.
    EXPECT_EQ(settings.readString("game0", "Filename", ""), c.options.update ? "New0" : "Old");
    EXPECT_EQ(settings.readString("game0", "Control", ""), c.options.update ? "Custom" : "Kempston");
    EXPECT_EQ(settings.readString("game0", "Extra", ""), "kept");
    EXPECT_EQ(settings.sectionExists("game7"), c.options.add);
  }
  EXPECT_FALSE(importEnabled({false, false}));
  EXPECT_TRUE(importEnabled({false, true}));
  EXPECT_TRUE(importEnabled({true, false}));
}

TEST(InjectImport, NamesAndPathsAsTheFieldsHoldThem) {
  struct Case {
    std::string path, name;
    const char* key;
    const char* romName;
  };
  const Case cases[] = {
      {"A:\\GAMES\\EIGHT.SNA", "ABCDEFGH", "eight", "ABCDEFGH"},  // 8 characters, no 0 byte
      {std::string("A:\\SHORT.SNA\0junk", 17), "Ab\0cd", "short", "Ab"},  // path and name end at a 0 byte
      {"A:\\CR.SNA", "a\rb\nc", "cr", "a?b?c"},  // line breaks would split the settings line
      {"A:\\PAD.SNA", "  Pad  ", "pad", "Pad"},
      {"A:\\  Blank .SNA", "", "blank", "blank"},  // no name: the game key stands in
  };
  for (const Case& c : cases) {
    SettingsFile settings;
    RecordingUi ui;
    importRecords(record(c.path, c.name), settings, {true, false}, ui.bar);
    EXPECT_EQ(settings.readString(c.key, "Filename", "(none)"), c.romName) << c.key;
    EXPECT_TRUE(SettingsFile::parse(settings.text()) == settings) << c.key;
  }
}

TEST(InjectImport, BrokenRecordsAreSkippedAndCounted) {
  const Bytes good = record("A:\\GOOD.SNA", "Good");
  const Bytes nameless = record("A:\\GAMES\\", "None");
  Bytes cut = record("A:\\CUT.SNA", "Cut");
  cut.resize(cut.size() - 5);
  struct Case {
    const char* what;
    Bytes file;
    int records, added, cutShort, nameless;
  };
  const Case cases[] = {
      {"last record cut", join({good, cut}), 2, 1, 1, 0},
      {"only a header", Bytes{0, 10, 0}, 1, 0, 1, 0},
      {"a single byte", Bytes{7}, 1, 0, 1, 0},
      {"path length past the end", join({good, Bytes{0, 0xFF, 0xFF, 'A'}}), 2, 1, 1, 0},
      {"no file name", join({nameless, good}), 2, 1, 0, 1},
      {"empty file", Bytes{}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsFile settings;
    RecordingUi ui;
    const ImportCounts counts = importRecords(c.file, settings, {true, true}, ui.bar);
    EXPECT_EQ(counts.records, c.records);
    EXPECT_EQ(counts.added, c.added);
    EXPECT_EQ(counts.cutShort, c.cutShort);
    EXPECT_EQ(counts.nameless, c.nameless);
    EXPECT_EQ(ui.bar.steps, c.records);
    EXPECT_FALSE(settings.sectionExists("cut"));
    EXPECT_FALSE(settings.sectionExists(""));
  }
  ImportCounts counts;
  counts.added = 1;
  counts.cutShort = 1;
  EXPECT_EQ(importMessage(counts, {true, false}),
            "Import complete!\r1 entries added.\r1 entries skipped: cut short at the end of the file.");
}

TEST(InjectImport, RunImportSavesAndReports) {
  MemoryFileSystem fs;
  fs.addFolder("/w");
  fs.addFile("/w/INJECT.INI", join({record("A:\\ROCKET.SNA", "Rocket"), record("A:\\CAVE.Z80", "Cave")}));
  SettingsFile settings = SettingsFile::load(fs, "/w/TMB.INI");
  RecordingUi ui;
  ImportCounts counts;
  EXPECT_TRUE(runImport(fs, "/w/INJECT.INI", settings, {true, false}, ui, &counts));
  EXPECT_EQ(counts.added, 2);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Quarn INI Import");
  EXPECT_EQ(ui.messages[0].text, "Import complete!\r2 entries added.");
  EXPECT_EQ(ui.bar.position, 0);  // reset after the import
  ASSERT_NE(fs.find("/w/TMB.INI"), nullptr);
  EXPECT_TRUE(SettingsFile::load(fs, "/w/TMB.INI") == settings);

  // A file that cannot be read: the file system's message, nothing written.
  RecordingUi ui2;
  SettingsFile untouched;
  EXPECT_FALSE(runImport(fs, "/w/missing/INJECT.INI", untouched, {true, true}, ui2));
  ASSERT_EQ(ui2.messages.size(), 1u);
  EXPECT_NE(ui2.messages[0].text.find("INJECT.INI"), std::string::npos);
  EXPECT_TRUE(untouched.sectionNames().empty());
}

}  // namespace
}  // namespace tmb
