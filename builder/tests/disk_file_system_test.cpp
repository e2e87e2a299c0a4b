// Replacing files on a real disk: what the user set up around TMB.INI (a link, its permissions,
// other names for it) survives a save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/disk_file_system.h"
#include "core/settings_file.h"
#include "test_support.h"

namespace tmb {
namespace {

namespace fs = std::filesystem;

struct Disk : ::testing::Test {
  fs::path dir;
  DiskFileSystem disk;

  void SetUp() override {
    // The folder name joins the process id and the test name, so tests and runs side by side do
    // not share a folder.
    dir = fs::temp_directory_path() /
          ("tmb-disk-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that died before TearDown.
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string p(const char* name) const { return (dir / name).string(); }
  // Binary mode writes the text exactly, so the LF endings in the fixtures stay LF until a save
  // rewrites them.
  static void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string get(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // Loads the settings at `path`, changes one value, saves.
  void edit(const std::string& path) {
    // save(disk) takes no path, so it writes back to the path the settings were loaded from.
    SettingsFile s = SettingsFile::load(disk, path);
    s.writeString("TMB", "Version", "new");
    s.save(disk);
  }
  static unsigned mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Keeps the permission bits, with setuid, setgid and sticky, and drops the file-type bits. If
    // stat fails, st stays zeroed and the result is 0.
    return st.st_mode & 07777;
  }
};

TEST_F(Disk, SaveThroughASymbolicLinkReplacesItsTarget) {
  put(p("real/TMB.INI"), "[TMB]\nVersion=old\n");
  // TMB.INI is a symbolic link to real/TMB.INI, and the settings are saved through the link.
  fs::create_symlink(dir / "real" / "TMB.INI", dir / "TMB.INI");
  edit(p("TMB.INI"));
  EXPECT_TRUE(fs::is_symlink(dir / "TMB.INI"));
  // A save writes CRLF line ends and a blank line after each section.
  EXPECT_EQ(get(p("real/TMB.INI")), "[TMB]\r\nVersion=new\r\n\r\n");
  EXPECT_FALSE(fs::exists(dir / "real" / "TMB.INI.new"));
  EXPECT_FALSE(fs::exists(dir / "TMB.INI.new"));
}

TEST_F(Disk, SaveKeepsTheModeAndOtherNames) {
  put(p("TMB.INI"), "[TMB]\nVersion=old\n");
  ::chmod(p("TMB.INI").c_str(), 0600);
  edit(p("TMB.INI"));
  EXPECT_EQ(mode(p("TMB.INI")), 0600u);

  // A second name for the same file: it only sees the save if the save writes into the existing
  // file rather than putting a new one in its place.
  fs::create_hard_link(dir / "TMB.INI", dir / "real" / "backup.ini");
  ::chmod(p("TMB.INI").c_str(), 0640);
  edit(p("TMB.INI"));
  EXPECT_EQ(get(p("real/backup.ini")), "[TMB]\r\nVersion=new\r\n\r\n") << "the hard link sees the save";
  // A link count still at 2 shows the save kept the original file.
  EXPECT_EQ(fs::hard_link_count(dir / "TMB.INI"), 2u);
  EXPECT_EQ(mode(p("TMB.INI")), 0640u);
  EXPECT_FALSE(fs::exists(dir / "TMB.INI.new"));

  // Shorter contents cut the file to their own length.
  SettingsFile s = SettingsFile::load(disk, p("TMB.INI"));
  s.deleteKey("TMB", "Version");
  s.save(disk);
  // The old Version line must not survive past the new, shorter end of the file.
  EXPECT_EQ(get(p("real/backup.ini")), "[TMB]\r\n\r\n");
}

TEST_F(Disk, AReadOnlyFileIsNotOverwritten) {
  put(p("TMB.INI"), "[TMB]\nVersion=old\n");
  ::chmod(p("TMB.INI").c_str(), 0444);
  try {
    edit(p("TMB.INI"));
    ADD_FAILURE() << "saved over a read-only file";
  } catch (const FileError& e) {
    // The save throws FileError with this exact message, and the file's text, mode and folder are
    // left as they were.
    EXPECT_EQ(std::string(e.what()), "Cannot replace file \"" + p("TMB.INI") + "\": it is read-only");
  }
  EXPECT_EQ(get(p("TMB.INI")), "[TMB]\nVersion=old\n");
  EXPECT_EQ(mode(p("TMB.INI")), 0444u);
  EXPECT_FALSE(fs::exists(dir / "TMB.INI.new"));
}

TEST_F(Disk, AnUnfinishedReplacementLeavesNoTrace) {
  put(p("tmb.gba"), "old");
  {
    // A replacement is a temporary file named by pendingReplacement(). The block ends with data
    // appended but the replacement never finished.
    const auto out = disk.createReplacement(p("tmb.gba"));
    out->append(test::bytesOf("half of a new"));
    EXPECT_TRUE(fs::exists(dir / DiskFileSystem::pendingReplacement()));
  }
  // Once the replacement is destroyed unfinished, the old contents stay and no .new file is left
  // in the folder.
  EXPECT_EQ(get(p("tmb.gba")), "old");
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_NE(entry.path().extension(), ".new") << entry.path();
  fs::create_directories(dir / "folder");
  // A folder cannot be replaced, so FileError is thrown.
  EXPECT_THROW(disk.createReplacement(p("folder")), FileError);
}

// Links planted at every name this process could give its new file are never written
// through, nor removed (their process is alive); the file is saved all the same.
TEST_F(Disk, TheNewFileIsCreatedExclusivelyBesideLinks) {
  put(p("notes.txt"), "my notes");
  put(p("TMB.INI"), "[TMB]\nVersion=old\n");
  for (int n = 0; n < 20; ++n)
    fs::create_symlink("notes.txt", dir / ("TMB.INI." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".new"));
  fs::create_symlink("notes.txt", dir / "TMB.INI.new");
  edit(p("TMB.INI"));
  edit(p("TMB.INI"));
  EXPECT_EQ(get(p("TMB.INI")), "[TMB]\r\nVersion=new\r\n\r\n");
  EXPECT_EQ(get(p("notes.txt")), "my notes");
  std::size_t links = 0;
  for (const auto& entry : fs::directory_iterator(dir)) links += entry.is_symlink();
  EXPECT_EQ(links, 21u);
}

}  // namespace
}  // namespace tmb
