// Every command of the real `tmb` tried as a new user would: typos, swapped arguments, wrong
// files, empty arguments, links, read-only files, two builds at once and a full disk. Each case
// checks the exit status, that the message names the file and the reason, and that every other
// file in the folder is byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "cli_fixture.h"
#include "core/disk_file_system.h"
#include "core/settings_file.h"
#include "test_support.h"

namespace tmb {
namespace {

namespace fs = std::filesystem;

// Each file under the folder (a link as "-> target"), but the command's own output files.
std::map<std::string, std::string> folderState(const fs::path& dir) {
  // Keyed by path relative to dir, so comparing two maps reports any file that appeared, vanished
  // or changed its bytes or link target.
  std::map<std::string, std::string> state;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), dir).string();
    // Every tmb() call rewrites out.txt and err.txt, so they would always differ between the two
    // snapshots.
    if (name == "out.txt" || name == "err.txt") continue;
    // The link test comes first because is_regular_file follows the link. Otherwise the target's
    // contents would be recorded and a replaced link would go unnoticed. Folders get a trailing
    // "/" and no contents, so only their presence counts.
    if (it->is_symlink())
      state[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      state[name] = readText(it->path());
    else
      state[name + "/"] = "";
  }
  return state;
}

// Every case starts from these files: snapshots that make good games, two names the builder
// refuses as a preset or fixed section, and inputs that are empty, too short, text or random
// bytes.
struct CliSafety : Cli {
  void SetUp() override {
    Cli::SetUp();
    writeFile(dir / "games" / "cave.sna", test::snaSnapshot(1));
    writeFile(dir / "games" / "rocket.z80", test::z80Snapshot(3000, 2));
    writeFile(dir / "games" / "CONTROL_KEMPSTON.Z80", test::z80Snapshot(3000, 3));
    writeFile(dir / "games" / "settings.sna", test::snaSnapshot(4));
    // The empty, 10-byte and text files each reach a different refusal in the snapshot reader, as
    // the Preview cases show.
    writeFile(dir / "games" / "empty.sna", {});
    writeFile(dir / "games" / "ten.z80", test::patterned(10, 5));
    writeFile(dir / "games" / "notes.z80", test::bytesOf(std::string(200, 'n') + "\r\n"));
    writeFile(dir / "notes.txt", test::bytesOf("my notes\n"));
    writeFile(dir / "notes.png", test::bytesOf("not a picture\n"));
    // A fixed seed gives the same 100,000 bytes on every run, so the junk.ini message stays
    // reproducible.
    std::mt19937 rng(20);
    Bytes junk(100000);
    for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
    writeFile(dir / "junk.ini", junk);
    // Two records: ROCKET.Z80 can be imported, while CONTROL_KEMPSTON.Z80 names a control preset
    // whose keys the Import test checks afterwards.
    std::ofstream(dir / "INJECT.INI", std::ios::binary)
        << injectRecord("A:\\ROCKET.Z80", "Rocket") << injectRecord("A:\\CONTROL_KEMPSTON.Z80", "Evil");
  }

  // One command line, its expected exit status, phrases its output must contain, files allowed to
  // differ afterwards, and an optional step that prepares the folder.
  struct Case {
    std::string args;
    int exit;
    std::vector<std::string> said;       // in stdout or stderr
    std::set<std::string> changes = {};  // the files that may change or appear
    std::function<void()> prepare = {};
  };

  // TearDown then SetUp rebuilds the folder, so no case sees files an earlier case wrote or
  // changed.
  void check(const Case& c) {
    SCOPED_TRACE("tmb " + c.args);
    TearDown();
    SetUp();
    if (c.prepare) c.prepare();
    // Taken after prepare, so links and files that prepare made count as the starting state, not
    // as changes.
    auto before = folderState(dir);
    EXPECT_EQ(tmb(c.args), c.exit) << out << err;
    // A phrase may appear on either stream; a failure quotes the phrase and both outputs.
    for (const std::string& s : c.said) EXPECT_NE((out + err).find(s), std::string::npos) << "\"" << s << "\" in:\n" << out << err;
    auto after = folderState(dir);
    // Named files are dropped from both snapshots. Every other file must match byte for byte and
    // no new file may appear.
    for (const std::string& changed : c.changes) before.erase(changed), after.erase(changed);
    EXPECT_EQ(after, before) << "files other than the ones named changed";
  }
};

TEST_F(CliSafety, Create) {
  // Wrong usage exits 2, a refused or failed command exits 1, and help or success exits 0.
  const Case cases[] = {
      {"create --yes ''", 2, {"a snapshot's name is empty"}},
      {"create --yes --out '' games/cave.sna", 2, {"--out needs a value, not an empty one"}},
      {"create --yes --settings '' games/cave.sna", 2, {"--settings needs a value, not an empty one"}},
      {"create --help", 0, {"usage: tmb create"}},
      {"list --help", 0, {"usage: tmb list"}},
      {"create --yes games/CONTROL_KEMPSTON.Z80", 1, {"CONTROL_KEMPSTON.Z80\" cannot be added", "control preset"}},
      {"create --yes games/settings.sna", 1, {"settings.sna\" cannot be added", "fixed section"}},
      {"create --yes games/notes.z80", 1, {"notes.z80\" is not a snapshot: it holds text"}},
      // A link where the new file would go is never followed: notes.txt stays as it is.
      {"create --yes games/cave.sna", 0, {"TMB binary created"}, {"tmb.gba", "TMB.INI"},
       [&] {
         // A link at each name a new file could take, the last in the process-numbered form of a
         // temporary name. The run succeeds and notes.txt is not in changes, so nothing was
         // written through any link.
         fs::create_symlink("notes.txt", dir / "tmb.gba.new");
         fs::create_symlink("notes.txt", dir / "TMB.INI.new");
         fs::create_symlink("notes.txt", dir / ("tmb.gba." + std::to_string(::getpid()) + "-0.new"));
       }},
      {"list --settings typo.ini", 1, {"typo.ini\" does not exist"}},
      {"list --settings games", 1, {"games\" is a folder"}},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(CliSafety, Import) {
  // Bad arguments exit 2. Contents that are not an INJECT.INI exit 1 and name the first record and
  // its byte offset.
  const Case cases[] = {
      {"import ''", 2, {"the INJECT.INI's name is empty"}},
      {"import --settings '' INJECT.INI", 2, {"--settings needs a value"}},
      {"import --help", 0, {"usage: tmb import"}},
      {"import junk.ini", 1, {"junk.ini\" is not an INJECT.INI: record 1 at byte 0", "Nothing was imported"}},
      {"import TMB.INI", 1, {"TMB.INI\" is not an INJECT.INI: record 1 at byte 0 has a path of"}},
      {"import games/cave.sna", 1, {"cave.sna\" is not an INJECT.INI: record 1 at byte 0"}},
      {"import /dev/zero", 1, {"\"/dev/zero\": it is not a regular file"}},
      {"import games", 1, {"games\" is a folder, not an INJECT.INI"}},
      {"import INJECT.INI --settings nowhere/TMB.INI", 1, {"Nothing was imported: the settings could not be saved",
                                                         "nowhere/TMB.INI"}},
      // The preset keeps its keys: the record for it is skipped and named.
      {"import --add --update INJECT.INI", 0, {"1 entries added", "1 entries skipped", "control_kempston"}, {"TMB.INI"}},
  };
  for (const Case& c : cases) check(c);
  // After the loop, dir still holds the folder of the last case, the one changed by --add
  // --update.
  DiskFileSystem disk;
  const SettingsFile shipped = SettingsFile::load(disk, TMB_SHIPPED_INI);
  const SettingsFile now = SettingsFile::parse(readText(dir / "TMB.INI"));
  // The fallbacks "?" and "!" differ, so a key missing from either file cannot compare equal.
  for (const char* key : {"Button A", "Button B", "DPad Up"})
    EXPECT_EQ(now.readString("Control_Kempston", key, "?"), shipped.readString("Control_Kempston", key, "!")) << key;
}

TEST_F(CliSafety, Preview) {
  // Name faults (no .png ending, an empty name, an existing non-PNG output) exit 2 before any
  // snapshot is read. Faults in the snapshot's contents exit 1.
  const Case cases[] = {
      {"preview games/cave.sna games/cave.sna", 2, {"must end in .png", "cave.sna"}},
      {"preview shot.png games/rocket.z80", 2, {"must end in .png", "rocket.z80"}},
      {"preview games/cave.sna notes.png", 2, {"notes.png\" exists and is not a PNG picture"}},
      {"preview games/cave.sna games", 2, {"must end in .png"}},
      {"preview '' o.png", 2, {"a file name is empty"}},
      {"preview games/cave.sna ''", 2, {"a file name is empty"}},
      {"preview --help", 0, {"usage: tmb preview"}},
      {"preview games/empty.sna o.png", 1, {"empty.sna\" is empty"}},
      {"preview games/ten.z80 o.png", 1, {"ten.z80\" is 10 bytes long, too short for a .Z80 header"}},
      {"preview games/notes.z80 o.png", 1, {"notes.z80\" is not a snapshot: it holds text"}},
      {"preview notes.txt o.png", 1, {"notes.txt\" is not a snapshot"}},
      {"preview /dev/zero o.png", 1, {"\"/dev/zero\": it is not a regular file"}},
      {"preview games/cave.sna o.png", 0, {}, {"o.png"}},
      // A PNG may be replaced, unless it is read-only.
      {"preview games/rocket.z80 shot.png", 0, {}, {"shot.png"}, [&] { writeFile(dir / "shot.png", test::bytesOf("\x89PNG\r\n\x1A\n")); }},
      {"preview games/rocket.z80 shot.png", 1, {"shot.png\": it is read-only"}, {},
       [&] {
         // Only the PNG signature; the case before shows this counts as a PNG that may be
         // replaced. With owner_read alone the file is read-only, so the run must exit 1 and leave
         // it unchanged.
         writeFile(dir / "shot.png", test::bytesOf("\x89PNG\r\n\x1A\n"));
         fs::permissions(dir / "shot.png", fs::perms::owner_read);
       }},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(CliSafety, ConfigAndSettings) {
  // Appends a [Settings] section whose Pogoshell folder does not exist. The last case checks that
  // showing settings reports it as not found yet keeps the plug-in options.
  const auto awayPogoshell = [&] {
    std::ofstream(dir / "TMB.INI", std::ios::app) << "[Settings]\r\nPogoshell=/no/sd/card\r\nAssociations=Maintain\r\n"
                                                     "Theme=PogoXP\r\nCompile=Yes\r\n";
  };
  // Each failed save says that nothing changed. A preset name or fixed section as the game is
  // refused as wrong usage.
  const Case cases[] = {
      {"config ''", 2, {"the game's name is empty"}},
      {"config cave --preset ''", 2, {"--preset needs a value, not an empty one"}},
      {"config --help", 0, {"usage: tmb config"}},
      {"config Control_Kempston --key A=Q", 2, {"\"control_kempston\" is the name of a control preset"}},
      {"config 'control defaults' --key A=Q", 2, {"fixed section"}},
      {"config cave --key A=Q --settings nowhere/TMB.INI", 1,
       {"settings could not be saved", "nowhere/TMB.INI", "controls of \"cave\" are as they were"}},
      {"settings --binary ''", 2, {"--binary needs a value, not an empty one"}},
      {"settings --pogoshell ''", 2, {"--pogoshell needs a value, not an empty one"}},
      {"settings --help", 0, {"usage: tmb settings"}},
      {"settings --settings nowhere/TMB.INI", 1, {"nowhere/TMB.INI\" does not exist"}},
      {"settings --binary new/folder --settings nowhere/TMB.INI", 1, {"settings could not be saved", "was not saved"}},
      // The SD card is out: showing keeps the plug-in settings.
      {"settings", 0, {"(not found: /no/sd/card; the plug-in options are off)", "yes, theme PogoXP"}, {}, awayPogoshell},
  };
  for (const Case& c : cases) check(c);
}

// Two builds in one folder at once: whichever finishes last leaves its whole image, each run
// says what it did, and no temporary file stays.
TEST_F(CliSafety, TwoBuildsAtOnce) {
  // Run one after the other, these give the only two images a concurrent run may leave.
  ASSERT_EQ(tmb("create --yes games/cave.sna"), 0) << err;
  const std::string caveImage = readText(dir / "tmb.gba");
  ASSERT_EQ(tmb("create --yes games/rocket.z80"), 0) << err;
  const std::string rocketImage = readText(dir / "tmb.gba");
  // Six rounds give different interleavings of the two writers a chance to occur.
  for (int round = 0; round < 6; ++round) {
    const std::string run = "cd '" + dir.string() + "' && '" TMB_BINARY "' create --yes ";
    // Both builds run in the background at once. Each log ends with the build's exit status from
    // echo $?, and wait returns after both.
    const std::string cmd = "(" + run + "games/cave.sna >a.txt 2>&1; echo $? >>a.txt) & (" + run +
                            "games/rocket.z80 >b.txt 2>&1; echo $? >>b.txt) & wait";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string image = readText(dir / "tmb.gba");
    // Whichever build finishes last replaces tmb.gba whole, so the file must equal one reference,
    // never a blend.
    EXPECT_TRUE(image == caveImage || image == rocketImage) << "round " << round << ": a mixed image";
    for (const char* log : {"a.txt", "b.txt"}) {
      const std::string said = readText(dir / log);
      // The message and the 0 on consecutive lines show that each run finished and succeeded.
      EXPECT_NE(said.find("TMB binary created. Have fun!\n0\n"), std::string::npos) << said;
    }
    // Neither run may leave a ".new" temporary file in dir.
    for (const auto& entry : fs::directory_iterator(dir)) EXPECT_NE(entry.path().extension(), ".new") << entry.path();
  }
}

// A full disk (a small tmpfs of its own, in a private mount namespace): each command says what
// failed, exits 1 and leaves the files as they were.
TEST_F(CliSafety, FullDisk) {
  // unshare -rm creates a user and a mount namespace. Where the system refuses, the test is
  // skipped instead of failed.
  if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace here";
  const fs::path small = dir / "small";
  fs::create_directories(small);
  // The script mounts a 256 KB tmpfs, copies the inputs in and writes a placeholder tmb.gba. It
  // then fills the rest with dd, whose failure on the full disk is expected, hence || true. sum
  // records checksums and the file list before and after the four commands.
  writeFile(dir / "small.sh",
            test::bytesOf("set -e\nmount -t tmpfs -o size=256k tmb-full '" + small.string() + "'\ncd '" +
                          small.string() + "'\ncp ../TMB.INI ../INJECT.INI ../games/cave.sna .\n"
                          "printf 'the cartridge that works' >tmb.gba\n"
                          "dd if=/dev/zero of=filler bs=4k 2>/dev/null || true\n"
                          "sum() { md5sum TMB.INI tmb.gba cave.sna; ls; }\nsum >../before.txt\n"
                          "run() { log=../$1.txt; shift; '" TMB_BINARY "' \"$@\" >$log 2>&1 || echo \"exit $?\" >>$log; }\n"
                          "run create create --yes cave.sna\nrun preview preview cave.sna shot.png\n"
                          "run import import --update INJECT.INI\nrun config config cave --key A=Q\n"
                          "sum >../after.txt\n"));
  // The mount is private to the unshared process and goes away with it. set -e fails this
  // assertion on any setup step, while run() keeps a failing tmb from stopping the script.
  ASSERT_EQ(std::system(("unshare -rm sh '" + (dir / "small.sh").string() + "'").c_str()), 0);
  struct Expect {
    const char* log;
    const char* said;
  };
  // Each log must hold the command's own failure message and "exit 1", which run() appends when
  // the command fails.
  for (const Expect& e : {Expect{"create.txt", "No space left on device"}, Expect{"preview.txt", "the picture was not written"},
                          Expect{"import.txt", "Nothing was imported: the settings could not be saved"},
                          Expect{"config.txt", "controls of \"cave\" are as they were"}}) {
    const std::string text = readText(dir / e.log);
    EXPECT_NE(text.find(e.said), std::string::npos) << e.log << ": " << text;
    EXPECT_NE(text.find("exit 1"), std::string::npos) << e.log << ": " << text;
  }
  EXPECT_NE(readText(dir / "create.txt").find("No space left"), std::string::npos);
  // Equal checksums and listings show that no file changed and that no temporary file was left on
  // the full disk.
  EXPECT_EQ(readText(dir / "after.txt"), readText(dir / "before.txt")) << "no file changed, none was left behind";
}

}  // namespace
}  // namespace tmb
