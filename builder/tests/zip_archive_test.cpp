// .zip archives as Python's zipfile and Info-ZIP's zip write them, damaged ones, and the games
// inside them seen as files of a folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/archive_file_system.h"
#include "core/memory_file_system.h"
#include "core/zip_archive.h"
#include "test_support.h"

namespace tmb {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty result rather
// than an error, so a failed writer shows up later as a refused archive.
Bytes readFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A folder of its own with a 49,179-byte patterned "GAME.SNA" and a short "notes.txt" in it;
// `writer` runs there and writes the archive.
struct Written : ::testing::Test {
  fs::path dir;
  Bytes game = test::patterned(49179, 7);
  void SetUp() override {
    // The process id and the test's name give each test, and each parallel run, a folder of its
    // own; removing it first clears what an interrupted earlier run left behind.
    dir = fs::temp_directory_path() / ("tmb-zip-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    // The game sits in "sub" so that the archive stores the folder in its name, "sub/GAME.SNA",
    // which every test then looks up.
    std::ofstream(dir / "sub" / "GAME.SNA", std::ios::binary)
        .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
    std::ofstream(dir / "notes.txt") << "not a game\n";
  }
  void TearDown() override { fs::remove_all(dir); }
  Bytes archive(const std::string& writer) {
    // The writer runs inside the folder with its output silenced; a non-zero exit status fails the
    // test, naming the writer, but a.zip is still read so later checks report what it holds.
    const std::string command = "cd '" + dir.string() + "' && " + writer + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << writer;
    return readFile(dir / "a.zip");
  }
  // Python's 'w' mode starts a.zip afresh; notes.txt is always stored, only the game takes
  // `compression`, and the empty "empty/" entry adds a directory record to be skipped.
  Bytes python(const char* compression) {
    return archive(std::string("python3 -c \"import zipfile as z; a = z.ZipFile('a.zip', 'w'); ") +
                   "a.write('notes.txt', compress_type=z.ZIP_STORED); a.write('sub/GAME.SNA', compress_type=z." +
                   compression + "); a.writestr('empty/', ''); a.close()\"");
  }
};

TEST_F(Written, EntriesOfEveryWriterUnpackToTheirBytes) {
  // The pipe case stores the game under the name "-"; zipnote renames it "sub/GAME.SNA" so all
  // five archives are checked with the same lookup.
  const std::pair<const char*, Bytes> archives[] = {
      {"python stored", python("ZIP_STORED")},
      {"python deflated", python("ZIP_DEFLATED")},
      {"zip -9", archive("zip -q -9 a.zip notes.txt sub/GAME.SNA")},
      {"zip -0", archive("zip -q -0 a.zip notes.txt sub/GAME.SNA")},
      // Read from a pipe, zip writes sizes and CRC after the data, not in the local header.
      {"zip from a pipe", archive("cat sub/GAME.SNA | zip -q a.zip - && printf '@ -\\n@=sub/GAME.SNA\\n' | zipnote -w a.zip")},
  };
  for (const auto& [writer, bytes] : archives) {
    SCOPED_TRACE(writer);
    std::string problem;
    const auto zip = ZipArchive::open(bytes, &problem);
    ASSERT_TRUE(zip) << problem;
    const ZipEntry* e = zip->find("sub/game.sna");
    ASSERT_NE(e, nullptr) << "found without regard to case";
    // 1 << 20 is 1,048,576 bytes, well above the game's 49,179; the second call gives a limit one
    // byte under the entry's size, and that must refuse it.
    const auto data = zip->extract(*e, 1 << 20, &problem);
    ASSERT_TRUE(data) << problem;
    EXPECT_TRUE(*data == game);
    EXPECT_EQ(zip->extract(*e, 49178, &problem), std::nullopt) << "beyond the limit";
  }
}

// The offset of the first entry's data, and of the central directory's first method field.
std::size_t dataOf(const Bytes& z) { return 30 + (z[26] | z[27] << 8) + (z[28] | z[29] << 8); }
// The end record is taken to be the file's last 22 bytes, which holds while the archive has no
// comment; its directory offset is read from bytes 16 to 18 only, enough for these small archives.
std::size_t centralOf(const Bytes& z) {
  const std::size_t end = z.size() - 22;
  return z[end + 16] | z[end + 17] << 8 | z[end + 18] << 16;
}

// All three archives are written into the one folder, and zip adds to an a.zip it finds, so the
// old one is removed before each new one.
TEST_F(Written, DamageIsRefusedWithTheEntryAndTheReason) {
  const Bytes stored = archive("zip -q -0 a.zip sub/GAME.SNA");
  const Bytes deflated = archive("rm a.zip && zip -q -9 a.zip sub/GAME.SNA");
  const Bytes encrypted = archive("rm a.zip && zip -q -P secret a.zip sub/GAME.SNA");
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(Bytes&)> damage;
    std::string opening, extracting;  // expected parts of the reasons; empty: no fault there
  };
  // Offsets used here: the first entry's data starts 30 bytes in plus its name and extra lengths;
  // the directory record keeps its method at +10 and its local header's offset at +42; in the
  // 22-byte end record, size-12 and size-11 are the entry count, so 0xFFFF marks ZIP64, and size-4
  // is the offset's third byte, so 0x7F puts the directory at 0x7F0000 or more, past these files'
  // end.
  const Case cases[] = {
      {"a byte of stored data changed", stored, [](Bytes& z) { z[dataOf(z) + 100] ^= 1; }, "",
       "the entry \"sub/GAME.SNA\" fails its CRC check"},
      {"deflated data changed", deflated, [](Bytes& z) { z[dataOf(z) + 10] ^= 0xFF; }, "", "the entry \"sub/GAME.SNA\""},
      {"cut in its data", deflated, [](Bytes& z) { z.erase(z.begin() + 100, z.begin() + 200); }, "", ""},
      {"cut before its directory", stored, [](Bytes& z) { z.resize(z.size() / 2); }, "has no central directory", ""},
      {"no archive at all", test::patterned(5000, 3), [](Bytes&) {}, "has no central directory", ""},
      {"empty", Bytes{}, [](Bytes&) {}, "has no central directory", ""},
      {"a method not read", stored, [](Bytes& z) { z[centralOf(z) + 10] = 12; }, "",
       "the entry \"sub/GAME.SNA\" is packed with method 12"},
      {"encrypted", encrypted, [](Bytes&) {}, "", "the entry \"sub/GAME.SNA\" is encrypted"},
      {"ZIP64 marks", stored, [](Bytes& z) { z[z.size() - 12] = z[z.size() - 11] = 0xFF; }, "ZIP64", ""},
      {"directory outside the file", stored, [](Bytes& z) { z[z.size() - 4] = 0x7F; }, "outside the file", ""},
      {"local header moved", stored, [](Bytes& z) { z[centralOf(z) + 42] = 9; }, "", "its local header is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy, leaving the shared archive intact for the cases after it.
    Bytes bytes = c.bytes;
    c.damage(bytes);
    std::string problem;
    const auto zip = ZipArchive::open(bytes, &problem);
    if (!c.opening.empty()) {
      EXPECT_FALSE(zip);
      EXPECT_NE(problem.find(c.opening), std::string::npos) << problem;
      continue;
    }
    // Cutting 100 bytes out shifts the directory away from where the end record points, so such a
    // case may fail to open; it is accepted when a reason is given.
    if (!zip) {
      EXPECT_FALSE(problem.empty());
      continue;  // cut short: the directory is gone with it
    }
    // Where no extraction fault is expected, extraction may still fail, since deflated data cut
    // short can go either way, but any reason it gives must name the entry.
    for (const ZipEntry& e : zip->entries()) {
      const auto data = zip->extract(e, 1 << 20, &problem);
      if (c.extracting.empty()) {
        if (!data) {
          EXPECT_NE(problem.find("\"sub/GAME.SNA\""), std::string::npos) << problem;
        }
      } else {
        EXPECT_FALSE(data);
        EXPECT_NE(problem.find(c.extracting), std::string::npos) << problem;
      }
    }
  }
}

TEST_F(Written, ArchivesReadAsFoldersOfGames) {
  // Only these files' names are checked below, so thirty zero bytes are content enough.
  std::ofstream(dir / "sub" / "second.z80") << std::string(30, '\0');
  std::ofstream(dir / "sub" / "Third.TZX") << std::string(30, '\0');
  const Bytes pack = archive("zip -q -r a.zip notes.txt sub");
  const Bytes none = archive("rm a.zip && zip -q a.zip notes.txt");
  MemoryFileSystem disk;
  disk.addFolder("/g");
  disk.addFile("/g/pack.zip", pack);
  disk.addFile("/g/none.zip", none);
  disk.addFile("/g/junk.zip", test::patterned(100, 1));
  disk.addFile("/g/plain.sna", game);
  // Paths that pass through a .zip are served from inside the archive; all other paths go to the
  // memory disk unchanged.
  ArchiveFileSystem fs(disk);

  EXPECT_TRUE(fs.fileExists("/g/pack.zip/sub/GAME.SNA"));
  EXPECT_TRUE(fs.fileExists("/g/pack.zip/sub/game.sna"));
  EXPECT_FALSE(fs.fileExists("/g/pack.zip/sub/other.sna"));
  EXPECT_FALSE(fs.folderExists("/g/pack.zip/sub/GAME.SNA"));
  EXPECT_EQ(fs.fileSize("/g/pack.zip/sub/GAME.SNA"), 49179u);
  EXPECT_TRUE(fs.readFile("/g/pack.zip/sub/GAME.SNA") == game);
  EXPECT_TRUE(fs.readFile("/g/plain.sna") == game) << "other files as the disk has them";

  std::vector<std::string> problems;
  // Archives give way to the games inside them and plain files stay as given; notes.txt is
  // dropped, and each archive holding no game, or not readable, adds one problem, in the order the
  // paths were listed.
  auto games = withArchivesOpened(fs, {"/g/plain.sna", "/g/pack.zip", "/g/none.zip", "/g/junk.zip"}, &problems);
  std::sort(games.begin() + 1, games.end());  // the archive's order is zip's
  EXPECT_EQ(games, (std::vector<std::string>{"/g/plain.sna", "/g/pack.zip/sub/GAME.SNA", "/g/pack.zip/sub/Third.TZX",
                                             "/g/pack.zip/sub/second.z80"}));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "\"/g/none.zip\" holds no snapshot or tape (.sna, .z80, .szx, .tap or .tzx)");
  EXPECT_NE(problems[1].find("\"/g/junk.zip\" is not a .zip archive"), std::string::npos) << problems[1];
  // The folder is the one on disk that holds the archive, never a folder inside it.
  EXPECT_EQ(diskFolderOf("/g/pack.zip/sub/GAME.SNA"), "/g/");
  EXPECT_EQ(diskFolderOf("/g/plain.sna"), "/g/");
}

// Names as zippers may write them become names the builder can use, one entry to a name; an
// archive whose entries share their data is refused.
TEST(ZipNames, SafeDistinctNamesAndNoSharedData) {
  const Bytes a = test::patterned(300, 1), b = test::patterned(300, 2), c = test::patterned(300, 3);
  std::string problem;
  // The first name needs an explicit length of 9 or it would end at its NUL byte.
  const Bytes zip = test::storedZip({{std::string("nul\0x.sna", 9), a},
                                     {"games\\Back.sna", b},
                                     {"dup.sna", a},
                                     {"dup.sna", b},
                                     {"sub/DUP.SNA", c},
                                     {"notes.txt", c},
                                     {"NOTES.TXT", a}});
  const auto archive = ZipArchive::open(zip, &problem);
  ASSERT_TRUE(archive) << problem;
  // Entries keep the archive's order; a NUL becomes "_", a backslash "/", and a repeated file
  // name, compared without regard to case or folder, gets " (n)" before its extension, so
  // "sub/DUP.SNA" becomes the third: "sub/DUP (3).SNA".
  const std::pair<const char*, const Bytes*> want[] = {{"nul_x.sna", &a},   {"games/Back.sna", &b}, {"dup.sna", &a},
                                                       {"dup (2).sna", &b}, {"sub/DUP (3).SNA", &c}, {"notes.txt", &c},
                                                       {"NOTES (2).TXT", &a}};
  ASSERT_EQ(archive->entries().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(archive->entries()[i].name, want[i].first);
    const ZipEntry* e = archive->find(want[i].first);
    ASSERT_NE(e, nullptr) << want[i].first;
    // A renamed entry still yields its own member's data: "dup (2).sna" gives b, not the first
    // dup's a.
    EXPECT_EQ(archive->extract(*e, 1000, &problem), *want[i].second) << want[i].first;
  }

  // With sameDataAs 0, "b.tap" writes no local header of its own and points its directory record
  // at that of "a.tap", so two entries share one offset.
  EXPECT_FALSE(ZipArchive::open(test::storedZip({{"a.tap", a}, {"b.tap", a, 0}}), &problem));
  EXPECT_EQ(problem, "is damaged: the entries \"a.tap\" and \"b.tap\" share their data");
}

}  // namespace
}  // namespace tmb
