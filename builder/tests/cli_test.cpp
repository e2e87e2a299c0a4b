// The real `tmb` command in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/bytes.h"
#include "layout/rom_entry.h"
#include "cli_fixture.h"
#include "data/embedded.h"
#include "test_support.h"

namespace tmb {
namespace {

namespace fs = std::filesystem;
using test::patterned;

// Checks the whole image: the emulator, a 32-byte record per game plus a terminator, then the game
// bytes in record order.
TEST_F(Cli, CreateWritesImageDirectoryAndSnapshotsAndSavesTheSettings) {
  writeFile(dir / "games" / "Cave.SNA", patterned(49179, 1));
  writeFile(dir / "games" / "blocks.z80", test::z80Snapshot(3000, 2));
  ASSERT_EQ(tmb("create games/Cave.SNA games/blocks.z80"), 0) << err;
  EXPECT_EQ(out, "TMB binary created. Have fun!\n");

  const Bytes emulator = readFile(TMB_GBA_IMAGE);
  const std::size_t L = emulator.size();
  const Bytes f = readFile(dir / "tmb.gba");
  // Worked size: three 32-byte records (blocks, cave, terminator), then 3,000 + 49,179 bytes of
  // games after the emulator.
  ASSERT_EQ(f.size(), L + 3 * 32 + 49179 + 3000);
  EXPECT_TRUE(std::equal(emulator.begin(), emulator.end(), f.begin())) << "the image starts with the emulator";
  // Sorted by ROM name: blocks before cave. Both got the shipped default preset, Auto: its keys
  // (Kempston's) and the bit that has the cartridge find the game's joystick.
  const Bytes kempston{45, 5, 25, 10, 41, 42, 44, 43, 11, 2};
  const Bytes blocks(f.begin() + L, f.begin() + L + 32), cave(f.begin() + L + 32, f.begin() + L + 64);
  // The ROM name fills 15 bytes, padded with spaces, then a NUL.
  EXPECT_EQ(std::string(blocks.begin(), blocks.begin() + 16), std::string("blocks         ") + '\0');
  // Bytes 16-19 are the little-endian offset of the game's data past the emulator: 96 for blocks,
  // just after the three records. Byte 20 is 1 for this .z80 game and 0 for the .SNA.
  EXPECT_EQ(Bytes(blocks.begin() + 16, blocks.begin() + 22), (Bytes{96, 0, 0, 0, 1, kRomEntryAutoControls}));
  EXPECT_EQ(Bytes(blocks.begin() + 22, blocks.end()), kempston);
  // 3096 = 96 + 3000, since cave follows blocks' 3,000 bytes. The low byte is 24 and the high byte
  // 12.
  EXPECT_EQ(Bytes(cave.begin() + 16, cave.begin() + 22), (Bytes{3096 & 0xFF, 3096 >> 8, 0, 0, 0, kRomEntryAutoControls}));
  // The terminator: zero but for the data end in bytes 16-19, behind cave's 49,179 bytes.
  Bytes terminator(32, 0);
  // 3096 + 49179 = 52275, which the loop stores little-endian in bytes 16-19.
  const std::uint32_t dataEnd = 3096 + 49179;
  for (int i = 0; i < 4; ++i) terminator[16 + i] = static_cast<std::uint8_t>(dataEnd >> (8 * i));
  EXPECT_EQ(Bytes(f.begin() + L + 64, f.begin() + L + 96), terminator);
  EXPECT_EQ(Bytes(f.begin() + L + 96, f.begin() + L + 3096), test::z80Snapshot(3000, 2));
  EXPECT_EQ(Bytes(f.begin() + L + 3096, f.end()), patterned(49179, 1));

  const std::string ini = readText(dir / "TMB.INI");
  // The section is the file name lower-cased without its extension, and lines end in CRLF.
  EXPECT_NE(ini.find("[cave]\r\nFilename=cave\r\nControl=Auto\r\n"), std::string::npos) << ini;
  // LastDir is the games' folder with a trailing "/".
  EXPECT_NE(ini.find("LastDir=" + (dir / "games").string() + "/\r\n"), std::string::npos) << ini;
  EXPECT_EQ(ini.find(';'), std::string::npos) << "saved whole, without the comments";
}

// stdin is /dev/null, so the replace question cannot be answered. Without --yes the run exits 1,
// and tmb.gba keeps its bytes.
TEST_F(Cli, ExistingImageNeedsYesWithoutATerminal) {
  writeFile(dir / "games" / "cave.sna", test::snaSnapshot(1));
  writeFile(dir / "tmb.gba", test::bytesOf("keep me"));
  EXPECT_EQ(tmb("create games/cave.sna"), 1);
  EXPECT_NE(err.find("TMB binary already exists.\nReplace?"), std::string::npos) << err;
  EXPECT_EQ(readText(dir / "tmb.gba"), "keep me");
  EXPECT_NE(readText(dir / "TMB.INI").find("[cave]"), std::string::npos) << "settings are saved as on close";

  EXPECT_EQ(tmb("create --yes games/cave.sna"), 0) << err;
  // 64 is cave's record plus the terminator; the test expects the .SNA to add 49,179 bytes of
  // data.
  EXPECT_EQ(readFile(dir / "tmb.gba").size(), readFile(TMB_GBA_IMAGE).size() + 64 + 49179);
}

// --out moves the image and --settings the settings file. No TMB.INI is left in dir, and the out
// folder is not stored as TMBBinary.
TEST_F(Cli, OutFolderAndSettingsFile) {
  writeFile(dir / "games" / "cave.sna", test::snaSnapshot(1));
  fs::rename(dir / "TMB.INI", dir / "games" / "my.ini");
  ASSERT_EQ(tmb("create --out built --settings games/my.ini games/cave.sna"), 0) << err;
  EXPECT_TRUE(fs::exists(dir / "built" / "tmb.gba"));
  EXPECT_FALSE(fs::exists(dir / "TMB.INI"));
  EXPECT_EQ(readText(dir / "games" / "my.ini").find("TMBBinary"), std::string::npos) << "--out is for one run";

  ASSERT_EQ(tmb("list --settings games/my.ini"), 0);
  // list shows the ROM name, control preset, machine and file name in fixed columns.
  EXPECT_NE(out.find("cave             Auto          48K      cave"), std::string::npos) << out;
  EXPECT_NE(out.find("Sinclair"), std::string::npos) << out;
}

// Faults found in the arguments exit 2; a command that fails on a file exits 1 and names the path.
TEST_F(Cli, FailuresAndWrongUsage) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"", 2, "usage:"},
      {"frobnicate", 2, "unknown command"},
      {"create --bogus x.sna", 2, "unknown option"},
      {"create --out", 2, "--out needs a value"},
      {"list extra.sna", 2, "list takes only"},
      {"create games/none.sna", 1, "games/none.sna\": No such file or directory"},
      {"create --out no/such/folder games/here.sna", 1, "no/such/folder/tmb.gba"},
  };
  // here.sna exists, so the last case can fail only on the missing output folder.
  writeFile(dir / "games" / "here.sna", test::snaSnapshot(1));
  for (const auto& c : cases) {
    EXPECT_EQ(tmb(c.args), c.status) << c.args;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
  }
}

// Archives stand for the games inside; one without a game, or a damaged one, stops the build
// with the archive, the entry and the reason, and nothing is written.
TEST_F(Cli, ZipArchivesAddTheGamesInsideOrAreRefusedWithTheReason) {
  writeFile(dir / "games" / "Cave.SNA", patterned(49179, 1));
  writeFile(dir / "games" / "notes.txt", test::bytesOf("text"));
  // Uses the system zip tool to make three archives: a deflated one holding a game and a text
  // file, a stored one (-0) holding only the game, and one holding no game.
  ASSERT_EQ(std::system(("cd '" + (dir / "games").string() + "' && zip -q pack.zip Cave.SNA notes.txt && zip -q -0 "
                         "stored.zip Cave.SNA && zip -q none.zip notes.txt").c_str()), 0);
  Bytes damaged = readFile(dir / "games" / "stored.zip");
  // The data is stored, so the flipped byte reaches the extracted bytes unchanged and only the CRC
  // check can catch it.
  damaged[30 + 8 + 1000] ^= 0xFF;  // a byte of the stored snapshot, behind the local header and "Cave.SNA"
  writeFile(dir / "games" / "damaged.zip", damaged);

  ASSERT_EQ(tmb("create games/pack.zip"), 0) << err;
  const Bytes f = readFile(dir / "tmb.gba");
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  // Only Cave.SNA becomes a game and notes.txt inside is ignored, giving two records: cave and the
  // terminator.
  ASSERT_EQ(f.size(), L + 2 * 32 + 49179);
  EXPECT_EQ(std::string(f.begin() + L, f.begin() + L + 15), "cave           ") << "named from the file inside";
  EXPECT_EQ(Bytes(f.begin() + L + 64, f.end()), patterned(49179, 1));
  const std::string ini = readText(dir / "TMB.INI");
  EXPECT_NE(ini.find("[cave]\r\nFilename=cave\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("LastDir=" + (dir / "games").string() + "/\r\n"), std::string::npos) << "the archive's folder";

  const std::string games = (dir / "games").string();
  const std::pair<const char*, std::string> refusals[] = {
      {"none.zip", "\"" + games + "/none.zip\" holds no snapshot or tape (.sna, .z80, .szx, .tap or .tzx)"},
      {"damaged.zip", "\"" + games + "/damaged.zip\": the entry \"Cave.SNA\" fails its CRC check"},
      {"notes.txt", "is not a snapshot"},
  };
  // tmb.gba is removed first, so finding none afterwards shows nothing was written for the refused
  // input.
  for (const auto& [file, says] : refusals) {
    fs::remove(dir / "tmb.gba");
    EXPECT_EQ(tmb("create games/" + std::string(file)), 1) << file;
    EXPECT_NE(err.find(says), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "tmb.gba"));
  }
}

TEST_F(Cli, PogoshellPluginThemeAndBuildScript) {
  const fs::path P = dir / "Pogoshell";
  for (const char* sub : {"plugins", "theme", "root/.shell"}) fs::create_directories(P / sub);
  {
    std::ofstream ini(dir / "TMB.INI", std::ios::app);
    // LF line ends here. The [Cave] section sets Filename and Control=QAOP.
    ini << "[Settings]\nPogoshell=" << P.string() << "\nAssociations=Maintain\nTheme=PogoXP\nCompile=Yes\n"
        << "[Cave]\nFilename=Cave Quest\nControl=QAOP\n";
  }
  // With no games given and a Pogoshell folder set, create builds the plug-in image under
  // root/.plugins.
  ASSERT_EQ(tmb("create"), 0) << err;
  EXPECT_NE(out.find("No ROMS selected!\nThis will create a PogoShell resource."), std::string::npos) << out;
  EXPECT_NE(out.find("GO.BAT was not started"), std::string::npos) << out;
  EXPECT_NE(out.find("TMB4POGO binary created. Have fun!"), std::string::npos) << out;

  const Bytes emulator = readFile(TMB_GBA_IMAGE);
  const Bytes f = readFile(P / "root" / ".plugins" / "tmb.gba");
  // Pogoshell records are 42 bytes: 31 space-padded name characters, a NUL and 10 control bytes.
  // There are two records, <POGOSHELL> and cave, then one zero byte.
  ASSERT_EQ(f.size(), emulator.size() + 2 * 42 + 1);
  EXPECT_TRUE(std::equal(emulator.begin(), emulator.end(), f.begin()));
  auto rec = [&](int i) { return Bytes(f.begin() + emulator.size() + 42 * i, f.begin() + emulator.size() + 42 * (i + 1)); };
  const Bytes kempston{45, 5, 25, 10, 41, 42, 44, 43, 11, 2}, qaop{5, 3, 25, 10, 15, 14, 30, 35, 11, 2};
  Bytes expected = test::bytesOf("<POGOSHELL>" + std::string(20, ' ') + '\0');
  expected.insert(expected.end(), kempston.begin(), kempston.end());
  EXPECT_EQ(rec(0), expected);
  // The record's name is "cave", not the Filename value "Cave Quest".
  expected = test::bytesOf("cave" + std::string(27, ' ') + '\0');
  expected.insert(expected.end(), qaop.begin(), qaop.end());
  EXPECT_EQ(rec(1), expected);
  EXPECT_EQ(f.back(), 0);

  // The chosen theme's three files are copied into root/.shell as filetypes, gui.cfg and
  // icons.bmp.
  const auto theme = data::themeFiles("PogoXP");
  ASSERT_TRUE(theme);
  EXPECT_EQ(readFile(P / "root" / ".shell" / "filetypes"), Bytes(theme->filetypes.begin(), theme->filetypes.end()));
  EXPECT_EQ(readFile(P / "root" / ".shell" / "gui.cfg"), Bytes(theme->gui.begin(), theme->gui.end()));
  EXPECT_EQ(readFile(P / "root" / ".shell" / "icons.bmp"), Bytes(theme->icons.begin(), theme->icons.end()));
}

TEST_F(Cli, PogoshellFailuresAndNameWarnings) {
  // No Pogoshell folder is set in the shipped settings, so a create without games fails.
  EXPECT_EQ(tmb("create"), 1) << "no Pogoshell folder set";
  EXPECT_NE(err.find("You have not setup a path for this binary!"), std::string::npos) << err;

  const fs::path P = dir / "Pogoshell";
  // root exists without .shell, so the theme copy fails and the error names .shell/filetypes.
  fs::create_directories(P / "root");  // no .shell
  // 31 x's followed by _one or _two: cut to a record's 31 name characters, both games read the
  // same, so a warning names the pair.
  const std::string stem(31, 'x');
  {
    std::ofstream ini(dir / "TMB.INI", std::ios::app);
    ini << "[Settings]\nPogoshell=" << P.string() << "\nAssociations=Maintain\nTheme=Amiga\n"
        << "[" << stem << "_one]\nControl=Kempston\n[" << stem << "_two]\nControl=Cursor\n";
  }
  EXPECT_EQ(tmb("create"), 1);
  EXPECT_NE(err.find(".shell/filetypes"), std::string::npos) << err;
  EXPECT_NE(err.find("warning: the games \"" + stem + "_one\" and \"" + stem + "_two\""), std::string::npos) << err;
  EXPECT_EQ(out.find("Have fun"), std::string::npos) << out;
  // The image is still written with three records (<POGOSHELL> and both games) plus the final
  // byte, though the run exits 1 and no "Have fun" appears.
  EXPECT_EQ(fs::file_size(P / "root" / ".plugins" / "tmb.gba"), readFile(TMB_GBA_IMAGE).size() + 3 * 42 + 1);
}

// A typo in --settings names a snapshot: it must not become 131 bytes of INI text.
TEST_F(Cli, ASettingsFileThatIsNoIniTextIsLeftAlone) {
  writeFile(dir / "games" / "cave.sna", test::snaSnapshot(1));
  // A settings file holding NUL bytes is refused before anything is saved, so the snapshot keeps
  // its bytes and no image is built.
  EXPECT_EQ(tmb("create --settings games/cave.sna games/cave.sna"), 1);
  EXPECT_NE(err.find("games/cave.sna\" as the settings file: it holds NUL bytes"), std::string::npos) << err;
  EXPECT_EQ(readFile(dir / "games" / "cave.sna"), test::snaSnapshot(1));
  EXPECT_FALSE(fs::exists(dir / "tmb.gba"));
  // list refuses the same file and also leaves it untouched.
  EXPECT_EQ(tmb("list --settings games/cave.sna"), 1);
  EXPECT_EQ(readFile(dir / "games" / "cave.sna"), test::snaSnapshot(1));
}

// `tmb create --yes *` in the output folder: the glob takes tmb.gba and TMB.INI along with the
// games. Nothing may change, and the refusal names each file that cannot be a game.
TEST_F(Cli, WildcardOverTheOutputFolderIsRefusedAndChangesNothing) {
  writeFile(dir / "cave.sna", test::snaSnapshot(1));
  writeFile(dir / "empty.z80", {});
  writeFile(dir / "tmb.gba", test::bytesOf("the cartridge that works"));
  const std::string ini = readText(dir / "TMB.INI");
  // The shell expands * to every entry of dir, including the games folder, TMB.INI and tmb.gba.
  EXPECT_EQ(tmb("create --yes *"), 1);
  EXPECT_NE(err.find("games\" is a folder, not a snapshot"), std::string::npos) << err;
  EXPECT_NE(err.find("TMB.INI\" is not a snapshot"), std::string::npos) << err;
  EXPECT_NE(err.find("empty.z80\" is empty"), std::string::npos) << err;
  EXPECT_NE(err.find("tmb.gba\" is a cartridge image"), std::string::npos) << err;
  EXPECT_EQ(err.find("cave.sna"), std::string::npos) << "a good snapshot is not named: " << err;
  // Nothing is reported as created.
  EXPECT_EQ(out, "");
  EXPECT_EQ(readText(dir / "tmb.gba"), "the cartridge that works");
  EXPECT_EQ(readText(dir / "TMB.INI"), ini);
}

// A build killed while it writes leaves the previous cartridge as it was; Ctrl-C (or a polite
// kill) also removes the part-written new one.
TEST_F(Cli, KilledInTheMiddleOfALargeBuildKeepsTheOldImage) {
  writeFile(dir / "games" / "cave.sna", test::snaSnapshot(1));
  std::vector<std::string> args{TMB_BINARY, "create", "--yes"};
  // 650 × (49,179 + 32) = 31,987,150 bytes after the emulator, long enough to write that a signal
  // lands mid-write.
  args.resize(args.size() + 650, "games/cave.sna");  // about 32 MB: just fits
  std::vector<char*> argv;
  // execv needs pointers to writable strings and a null terminator; args outlives the fork.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The unfinished image: "tmb.gba.<process>-<n>.new".
  auto fresh = [&] {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // The name must be longer than 12 characters ("tmb.gba." plus ".new"), so a process part
      // must sit between them.
      if (name.rfind("tmb.gba.", 0) == 0 && name.size() > 12 && name.substr(name.size() - 4) == ".new") return entry.path();
    }
    return fs::path();
  };

  for (int signal : {SIGKILL, SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    writeFile(dir / "tmb.gba", test::bytesOf("the cartridge that works"));
    // A SIGKILL round leaves its .new file, which would be found by the next round.
    if (!fresh().empty()) fs::remove(fresh());  // what the run before left
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exit 127 on any failure, so the parent's check for death by the signal fails.
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      if (!::freopen("/dev/null", "w", stdout) || !::freopen("/dev/null", "w", stderr)) ::_exit(127);
      ::execv(TMB_BINARY, argv.data());
      ::_exit(127);
    }
    // Signal it once the new image has grown past the emulator, in the middle of the games.
    int status = 0;
    bool signalled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!signalled && std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      // 4u << 20 is 4 MiB. While no file exists, fresh() gives an empty path and file_size returns
      // its largest value with ec set, so the !ec test is needed.
      if (fs::file_size(fresh(), ec) > 4u << 20 && !ec) {
        ::kill(child, signal);
        signalled = true;
      } else if (::waitpid(child, &status, WNOHANG) == child) {
        break;
      } else {
        ::usleep(500);
      }
    }
    if (signalled) ::waitpid(child, &status, 0);
    // The status must show death by this very signal; a run that finished or exited normally fails
    // here.
    ASSERT_TRUE(signalled && WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << "the build ended before it could be stopped";
    // The new image is written under another name, so tmb.gba keeps its bytes whatever the signal.
    EXPECT_EQ(readText(dir / "tmb.gba"), "the cartridge that works");
    // SIGKILL cannot be caught, so its part-written file may remain; only SIGINT and SIGTERM must
    // remove it.
    if (signal != SIGKILL) {
      EXPECT_EQ(fresh(), fs::path()) << "the unfinished image is removed";
    }
  }

  // The next run removes what the killed one left.
  writeFile(dir / "tmb.gba", test::bytesOf("the cartridge that works"));
  // A child that exits at once yields the process id of a run that is no longer alive.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // Named in the temporary form "tmb.gba.<process>-0.new", as a killed run would leave it.
  const std::string dead = "tmb.gba." + std::to_string(child) + "-0.new";
  writeFile(dir / dead, test::bytesOf("left by a killed run"));
  // A later build succeeds with a normal image and removes the dead run's file, so fresh() then
  // finds nothing.
  EXPECT_EQ(tmb("create --yes games/cave.sna"), 0) << err;
  EXPECT_EQ(readFile(dir / "tmb.gba").size(), readFile(TMB_GBA_IMAGE).size() + 64 + 49179);
  EXPECT_EQ(fresh(), fs::path());
}

}  // namespace
}  // namespace tmb
