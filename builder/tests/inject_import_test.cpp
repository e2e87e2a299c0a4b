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

// One of a record's ten key assignments. The all-zero default is named <unassigned> by the key
// table.
struct Assignment {
  std::uint8_t type = 0, row = 0, mask = 0;
};

// One record as Quarn lays it out; the bytes the import passes over are filled with noise.
// (Built byte by byte: GCC 12 warns falsely about vector::insert here.)
Bytes record(const std::string& path, const std::string& name, std::array<Assignment, 10> keys = {}) {
  // Layout built here: one byte the import passes over, the path length as two little-endian
  // bytes, the path, 8 skipped bytes, the name in 8 zero-padded bytes, 32 skipped bytes, then ten
  // assignments of type, row, mask and one skipped byte.
  Bytes r = {0xAA, static_cast<std::uint8_t>(path.size() & 0xFF), static_cast<std::uint8_t>(path.size() >> 8)};
  for (char c : path) r.push_back(static_cast<std::uint8_t>(c));
  r.resize(r.size() + 8, 0x5A);
  for (std::size_t i = 0; i < 8; ++i) r.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  r.resize(r.size() + 32, 0xA5);
  for (const Assignment& k : keys)
    for (std::uint8_t b : {k.type, k.row, k.mask, std::uint8_t{0x77}}) r.push_back(b);
  return r;
}

// Concatenates the parts in order; an empty list gives an empty file.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    for (std::uint8_t b : p) out.push_back(b);
  return out;
}

// Type 2 takes keyboard rows 0 to 7 with a single bit from 1 to 16. Type 1 takes only row 31 with
// a single joystick bit from 1 to 32. Every other combination, including masks of two bits, row 8
// and mask 64, is <unassigned>.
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

// The key is the file name after the last backslash, slash or drive colon, lowercased, with only
// its last extension cut and square brackets turned into braces. A path ending in a separator
// gives an empty key.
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
  // 19 path bytes plus 91 fixed ones: 3 for the header, 8 skipped, 8 of name, 32 skipped and 40
  // for the ten assignments.
  ASSERT_EQ(file.size(), 19u + 91u);
  SettingsFile settings;
  RecordingUi ui;
  // The options are {add, update}; this import only adds.
  const ImportCounts counts = importRecords(file, settings, {true, false}, ui.bar);
  EXPECT_EQ(counts.records, 1);
  EXPECT_EQ(counts.added, 1);
  // A new section always lists Filename, Control=Custom and all ten buttons in this order,
  // unassigned ones included, each line ending in CR LF, with a blank line closing the section.
  EXPECT_EQ(settings.text(),
            "[rocket]\r\nFilename=Rocket\r\nControl=Custom\r\nBack Left=<unassigned>\r\nBack Right=<unassigned>\r\n"
            "DPad Left=<unassigned>\r\nDPad Right=<unassigned>\r\nDPad Up=<unassigned>\r\n"
            "DPad Down=<unassigned>\r\nSelect=<unassigned>\r\nStart=<unassigned>\r\nButton A=JOY FIRE\r\n"
            "Button B=<unassigned>\r\n\r\n");
  EXPECT_EQ(importMessage(counts, {true, false}), "Import complete!\r1 entries added.");
  EXPECT_EQ(ui.bar.maximum, 1);
  // The bar's maximum is the record count, and it steps once per record.
  EXPECT_EQ(ui.bar.steps, 1);

  const SettingsFile before = settings;
  // With update off, the existing section is left alone, so a second import adds nothing and
  // changes nothing.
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
  // Assignments map to buttons in this order, not in the order the section lists them; the seventh
  // assignment fills no button.
  const std::pair<const char*, const char*> expected[] = {
      {"Back Left", "A"}, {"Back Right", "S"}, {"DPad Down", "D"}, {"DPad Up", "F"}, {"DPad Left", "G"},
      {"DPad Right", "Q"}, {"Start", "<unassigned>"}, {"Select", "E"}, {"Button B", "R"}, {"Button A", "T"}};
  // The section is the lowercased game key; "?" shows a key that is missing.
  for (const auto& [key, value] : expected) EXPECT_EQ(settings.readString("x", key, "?"), value) << key;
}

TEST(InjectImport, AddAndUpdateAsTheBoxesSay) {
  // Three games the settings know, five new ones.
  Bytes file;
  SettingsFile known;
  // Eight records, game0 to game7. Only the first three have sections, each with an old filename,
  // a Kempston control and a key the records do not carry.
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
    // The bar steps for every record, whether it is added, updated or passed over.
    EXPECT_EQ(ui.bar.steps, 8);
    // Updated in place: the known key order stays, the extra key stays.
    EXPECT_EQ(settings.readString("game0", "Filename", ""), c.options.update ? "New0" : "Old");
    EXPECT_EQ(settings.readString("game0", "Control", ""), c.options.update ? "Custom" : "Kempston");
    EXPECT_EQ(settings.readString("game0", "Extra", ""), "kept");
    // New sections appear only when add is set.
    EXPECT_EQ(settings.sectionExists("game7"), c.options.add);
  }
  // Import is possible unless both boxes are off.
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
  // A name ends at a 0 byte or after 8 bytes. It is read as UTF-8 when valid and as Windows-1252
  // otherwise, cut to whole characters within 15 bytes, and trimmed of blanks. Eight 0x80 bytes
  // become euro signs of 3 bytes each, so 5 fit. An incomplete UTF-8 character at the end of the
  // field is dropped.
  const Case cases[] = {
      {"A:\\GAMES\\EIGHT.SNA", "ABCDEFGH", "eight", "ABCDEFGH"},  // 8 characters, no 0 byte
      {std::string("A:\\SHORT.SNA\0junk", 17), "Ab\0cd", "short", "Ab"},  // path and name end at a 0 byte
      {"A:\\UTF.SNA", "Ma\xC3\xB1" "ana", "utf", "Ma\xC3\xB1" "ana"},             // UTF-8 as it is
      {"A:\\CUT.SNA", "1234567\xC3", "cut", "1234567"},                    // a character cut by the field
      {"A:\\ANSI.SNA", "Ma\xF1" "ana \x80", "ansi", "Ma\xC3\xB1" "ana \xE2\x82\xAC"},  // Windows-1252, converted
      {"A:\\CAF\xC9.SNA", "x", "caf\xC3\x89", "x"},                            // so is an ANSI path
      {"A:\\EURO.SNA", "\x80\x80\x80\x80\x80\x80\x80\x80", "euro", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},  // 15 bytes at most
      {"A:\\PAD.SNA", "  Pad  ", "pad", "Pad"},
      {"A:\\  Blank .SNA", "", "blank", "blank"},  // no name: the game key stands in
  };
  for (const Case& c : cases) {
    SettingsFile settings;
    RecordingUi ui;
    importRecords(record(c.path, c.name), settings, {true, false}, ui.bar);
    EXPECT_EQ(settings.readString(c.key, "Filename", "(none)"), c.romName) << c.key;
    // The converted names survive writing and parsing the text again.
    EXPECT_TRUE(SettingsFile::parse(settings.text()) == settings) << c.key;
  }
}

TEST(InjectImport, ACutLastRecordIsSkippedAndCounted) {
  const Bytes good = record("A:\\GOOD.SNA", "Good");
  Bytes cut = record("A:\\CUT.SNA", "Cut");
  // Losing the last five bytes makes the record end inside its assignments.
  cut.resize(cut.size() - 5);
  struct Case {
    const char* what;
    Bytes file;
    int records, added, cutShort;
  };
  const Case cases[] = {
      {"last record cut", join({good, cut}), 2, 1, 1},
      {"only a header", Bytes{0, 10, 0}, 1, 0, 1},
      {"a single byte", Bytes{7}, 1, 0, 1},
      {"path length past the end", join({good, Bytes{0, 200, 0, 'A'}}), 2, 1, 1},
      {"empty file", Bytes{}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsFile settings;
    RecordingUi ui;
    const ImportCounts counts = importRecords(c.file, settings, {true, true}, ui.bar);
    EXPECT_EQ(counts.problem, "");
    EXPECT_EQ(counts.records, c.records);
    EXPECT_EQ(counts.added, c.added);
    EXPECT_EQ(counts.cutShort, c.cutShort);
    // Records cut short still step the bar.
    EXPECT_EQ(ui.bar.steps, c.records);
    EXPECT_FALSE(settings.sectionExists("cut"));
  }
  ImportCounts counts;
  counts.added = 1;
  counts.cutShort = 1;
  // The message lines are joined by CR: the added count, then the records skipped for being cut
  // short.
  EXPECT_EQ(importMessage(counts, {true, false}),
            "Import complete!\r1 entries added.\r1 entries skipped: cut short at the end of the file.");
}

// A file that is not Quarn's is refused whole, naming the first record that fails and where it
// starts, and the settings stay as they were.
TEST(InjectImport, AFileThatIsNotAnInjectIniChangesNothing) {
  const Bytes good = record("A:\\GOOD.SNA", "Good");
  // Record 2's path length 10 is an LF, so it becomes CR LF. Read little-endian, the bytes 0x0D
  // 0x0A give 0x0A0D, which is 2,573.
  Bytes crlf;  // a line-ending conversion: CR before every LF, here the path length 10
  for (std::uint8_t b : join({good, record("A:\\TEN.SNA", "Ten")})) {
    if (b == '\n') crlf.push_back('\r');
    crlf.push_back(b);
  }
  // The good record is 3 + 11 + 88 = 102 bytes, so record 2 starts at byte 102.
  const std::string at102 = "record 2 at byte " + std::to_string(good.size());
  struct Case {
    const char* what;
    Bytes file;
    std::string problem;
  };
  const Case cases[] = {
      {"text", test::bytesOf("[Settings]\r\nTMBBinary=C:\\\r\n"), "record 1 at byte 0 has a path of 25,939 bytes; a path has at most 260"},
      {"text with a short path length", test::bytesOf("[\x01\x01\r\n"), "record 1 at byte 0 has a path that is not text"},
      {"empty path", join({good, record("", "None")}), at102 + " has an empty path"},
      {"no file name", join({good, record("A:\\GAMES\\", "None")}), at102 + " has the path \"A:\\GAMES\\\", which names no file"},
      {"control bytes in the path", join({good, record("A:\\X\x01.SNA", "X")}), at102 + " has a path that is not text"},
      {"line break in the name", join({good, record("A:\\CR.SNA", "a\rb")}), at102 + " has a name that is not text"},
      {"line endings converted", crlf, at102 + " has a path of 2,573 bytes; a path has at most 260"},
      {"the bytes after a record", join({good, Bytes(200, 0)}), at102 + " has an empty path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsFile settings;
    settings.writeString("good", "Filename", "Kept");
    const SettingsFile before = settings;
    RecordingUi ui;
    // importRecords and checkInjectFile report the same problem. The whole file is checked before
    // any record is applied, so the settings stay equal and the bar never steps.
    const ImportCounts counts = importRecords(c.file, settings, {true, true}, ui.bar);
    EXPECT_EQ(counts.problem, c.problem);
    EXPECT_EQ(checkInjectFile(c.file), c.problem);
    EXPECT_TRUE(settings == before);
    EXPECT_EQ(ui.bar.steps, 0);
  }
}

// Several records for one game: the first counts, the others are reported. A game named as a
// preset or a fixed section is skipped and reported: it would overwrite them.
TEST(InjectImport, RepeatedAndReservedNamesAreReported) {
  // Three paths give the key cave, and only the first counts. The next three keys match a preset
  // or fixed section without regard to case.
  const Bytes file = join({record("A:\\CAVE.SNA", "First"), record("B:\\Cave.z80", "Second"),
                           record("C:\\CAVE.SNA", "Third"), record("A:\\CONTROL_KEMPSTON.Z80", "Evil"),
                           record("A:\\SETTINGS.SNA", "Evil"), record("A:\\Control Defaults.SNA", "Evil")});
  SettingsFile settings;
  settings.writeString("Control_Kempston", "Button A", "JOY FIRE");
  settings.writeString("control_kempston", "Filename", "x");  // a known section, so --update would touch it
  const std::string preset = settings.text();
  RecordingUi ui;
  const ImportCounts counts = importRecords(file, settings, {true, true}, ui.bar);
  EXPECT_EQ(counts.added, 1);
  EXPECT_EQ(settings.readString("cave", "Filename", ""), "First");
  // The preset section gained no Control key, so the record named after it did not touch it.
  EXPECT_EQ(settings.readString("Control_Kempston", "Control", "(none)"), "(none)");
  EXPECT_EQ(settings.sectionExists("settings"), false);
  // Skipped keys are listed in file order, repeats included.
  EXPECT_EQ(importMessage(counts, {true, false}),
            "Import complete!\r1 entries added.\r2 entries skipped: an entry before them was for the same game "
            "(cave, cave).\r3 entries skipped: their names are those of control presets or fixed sections of the "
            "settings (control_kempston, settings, control defaults).");
  EXPECT_EQ(ui.bar.steps, 6);
}

// runImport reads the file, imports it, saves the settings beside it, shows one captioned message
// and resets the bar.
TEST(InjectImport, RunImportSavesAndReports) {
  MemoryFileSystem fs;
  fs.addFolder("/w");
  fs.addFile("/w/INJECT.INI", join({record("A:\\ROCKET.SNA", "Rocket"), record("A:\\CAVE.Z80", "Cave")}));
  SettingsFile settings = SettingsFile::load(fs, "/w/TMB.INI");
  RecordingUi ui;
  ImportCounts counts;
  // It returns true on success and fills the counts when given a pointer to them.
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
  // A path inside a missing folder cannot be read: false is returned, the message names the file
  // and the settings stay empty.
  EXPECT_FALSE(runImport(fs, "/w/missing/INJECT.INI", untouched, {true, true}, ui2));
  ASSERT_EQ(ui2.messages.size(), 1u);
  EXPECT_NE(ui2.messages[0].text.find("INJECT.INI"), std::string::npos);
  EXPECT_TRUE(untouched.sectionNames().empty());

  // A refused file, and a save that fails: nothing imported, not even in memory, and no
  // "Import complete!".
  fs.addFile("/w/JUNK.INI", test::bytesOf(std::string("j\x05\0junk\r\n", 9)));
  fs.addFile("/w/NEW.INI", record("A:\\NEW.SNA", "New"));
  const SettingsFile before = settings;
  const Bytes savedBefore = *fs.find("/w/TMB.INI");
  // Ten bytes of free space make the save fail. The import is then undone in memory too, and
  // TMB.INI stays byte for byte as it was.
  fs.setFreeSpace(10);
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{"/w/JUNK.INI", "\"/w/JUNK.INI\" is not an INJECT.INI: record 1 at byte 0 has a path "
                                              "that is not text. Nothing was imported."},
                        Case{"/w/NEW.INI", "Nothing was imported: the settings could not be saved.\r"}}) {
    RecordingUi ui3;
    EXPECT_FALSE(runImport(fs, c.file, settings, {true, true}, ui3));
    ASSERT_EQ(ui3.messages.size(), 1u);
    EXPECT_EQ(ui3.messages[0].text.substr(0, std::string(c.message).size()), c.message);
    EXPECT_TRUE(settings == before);
    EXPECT_EQ(*fs.find("/w/TMB.INI"), savedBefore);
  }
}

}  // namespace
}  // namespace tmb
