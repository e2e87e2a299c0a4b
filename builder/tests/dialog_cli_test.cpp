// The real `tmb` command's import, preview, config and settings in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_fixture.h"
#include "core/settings_file.h"
#include "layout/rom_entry.h"
#include "tape_writer.h"
#include "test_support.h"

namespace tmb {
namespace {

struct DialogCli : Cli {
  // Parses TMB.INI afresh from disk on each call, so a check made after a `tmb` run sees what that
  // run saved and not an earlier copy.
  SettingsFile settings() const { return SettingsFile::parse(readText(dir / "TMB.INI")); }
};

TEST_F(DialogCli, ImportAddsThenUpdates) {
  // Two records go into one file: the import makes a section for each, and it counts the two as
  // added.
  std::ofstream(dir / "INJECT.INI", std::ios::binary) << injectRecord("A:\\ROCKET.SNA", "Rocket")
                                                      << injectRecord("A:\\CAVE [48K].Z80", "Cave");
  ASSERT_EQ(tmb("import INJECT.INI"), 0) << err;
  EXPECT_EQ(out, "Quarn INI Import: Import complete!\n2 entries added.\n");
  // The section name is the file name in lower case, with its folder and extension gone and its
  // square brackets turned to braces: "A:\CAVE [48K].Z80" becomes "cave {48k}".
  EXPECT_EQ(settings().readString("cave {48k}", "Button A", ""), "JOY FIRE");
  EXPECT_EQ(settings().readString("rocket", "Filename", ""), "Rocket");

  // Both sections exist from the first import, so this run counts both records as updated and adds
  // none.
  ASSERT_EQ(tmb("import --add --update INJECT.INI"), 0) << err;
  EXPECT_EQ(out, "Quarn INI Import: Import complete!\n2 entries updated.\n0 entries added.\n");

  // Exit status 1 is a file that cannot be used, and the message names it. Status 2 is a command
  // line that is refused: here, one with no file, and one with the option --replace.
  EXPECT_EQ(tmb("import missing.ini"), 1);
  EXPECT_NE(err.find("missing.ini"), std::string::npos) << err;
  EXPECT_EQ(tmb("import"), 2);
  EXPECT_EQ(tmb("import INJECT.INI --replace"), 2);
}

TEST_F(DialogCli, PreviewWritesTheSameScreenFromEveryForm) {
  // The folder of sample snapshots is set by the build as TMB_PREVIEW_FIXTURES. Each output PNG is
  // written into the test's temporary folder.
  const std::string fixtures = TMB_PREVIEW_FIXTURES;
  ASSERT_EQ(tmb("preview " + fixtures + "/rings.sna sna.png"), 0) << err;
  ASSERT_EQ(tmb("preview " + fixtures + "/rings-snapconv.z80 z80.png"), 0) << err;
  const std::string png = readText(dir / "sna.png");
  // Bytes 1 to 3 of a PNG signature spell "PNG"; byte 0 is not text.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height in the IHDR chunk.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\1\0\0\0\0\xC0", 8));
  // The .SNA and the .Z80 of the same game must give byte-identical files, not just the same size.
  EXPECT_EQ(png, readText(dir / "z80.png"));

  // A Spectrum 128 .SNA showing page 7, which holds the rings screen (page 5 is blank): the same picture.
  const std::string rings = readText(fs::path(fixtures) / "rings.sna");
  Bytes tune = test::sna128Snapshot(0, 0x18);
  // Past the 27-byte header, the first 16384 bytes of a .SNA's RAM are page 5. Zeroing them leaves
  // page 7 as the only page with a picture.
  std::fill(tune.begin() + 27, tune.begin() + 27 + 16384, 0);  // page 5
  // After the 49179 bytes of a 48K .SNA come 4 bytes of 128 state, then the other pages. The fifth
  // starts at 49183 + 4 × 16384 = 114719. The 6912 bytes copied are the 6144-byte bitmap and its
  // 768 attributes.
  std::copy(rings.begin() + 27, rings.begin() + 27 + 6912, tune.begin() + 49183 + 4 * 16384);  // page 7, the last
  writeFile(dir / "tune.sna", tune);
  ASSERT_EQ(tmb("preview tune.sna tune.png"), 0) << err;
  // Matching the 48K PNG shows the preview drew page 7 and not the blank page 5.
  EXPECT_EQ(readText(dir / "tune.png"), png);

  // A version 2 .Z80 with one short block and no page 8: refused by create's check, nothing written.
  std::string noScreen(30 + 2 + 23, '\0');
  // Offset 30 holds the length of the extra header, 23 here, which marks version 2; 30 + 2 + 23 =
  // 55 bytes of header.
  noScreen[30] = 23;
  // One memory block follows: a little-endian length of 2, page number 4, and its two data bytes.
  noScreen += std::string{'\x02', '\0', '\x04', '\x01', '\x02'};
  std::ofstream(dir / "none.z80", std::ios::binary) << noScreen;
  // Exit status 1, and the check below it proves no output file is left behind.
  EXPECT_EQ(tmb("preview none.z80 none.png"), 1);
  EXPECT_NE(err.find("none.z80\" has a memory block for page 4 that expands to 2 bytes"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "none.png"));
  EXPECT_EQ(tmb("preview missing.sna x.png"), 1);
  EXPECT_NE(err.find("missing.sna"), std::string::npos) << err;
  // No output file name is a usage error, status 2.
  EXPECT_EQ(tmb("preview only.sna"), 2);
}

TEST_F(DialogCli, ConfigWritesWhatTheDialogWrites) {
  // Key and button names match in any case. Setting any single key turns the game's control into
  // Custom, and --name sets the Filename key.
  ASSERT_EQ(tmb("config games/Cave.SNA --key a=q --key 'Back Left=joy fire' --name 'Deep Cave'"), 0) << err;
  SettingsFile s = settings();
  EXPECT_EQ(s.readString("cave", "Control", ""), "Custom");
  EXPECT_EQ(s.readString("cave", "Filename", ""), "Deep Cave");
  EXPECT_EQ(s.readString("cave", "Button A", ""), "Q");
  EXPECT_EQ(s.readString("cave", "Back Left", ""), "JOY FIRE");
  EXPECT_EQ(s.readString("cave", "Button B", ""), "SPACE");  // copied from the Kempston preset
  // The printed summary pads each setting's name to a column before its value.
  EXPECT_NE(out.find("Button A    Q"), std::string::npos) << out;

  // The preset name matches in any case and is stored in its own spelling. Choosing a preset
  // removes the Custom button keys.
  ASSERT_EQ(tmb("config cave --preset qaop"), 0) << err;
  s = settings();
  EXPECT_EQ(s.readString("cave", "Control", ""), "QAOP");
  EXPECT_EQ(s.readString("cave", "Button A", "(gone)"), "(gone)");

  // Every refused command below must leave TMB.INI unchanged byte for byte; the checks at the end
  // compare against this copy.
  const std::string before = readText(dir / "TMB.INI");
  EXPECT_EQ(tmb("config cave --name ''"), 1);
  // A blank name is exit status 1 with the dialog's own message, not a usage error.
  EXPECT_EQ(err, "TMB Error: ROM Name cannot be blank. Enter a valid ROM name.\n");
  EXPECT_EQ(readText(dir / "TMB.INI"), before);
  EXPECT_EQ(tmb("config cave --preset Nope"), 2);
  // The usage error for an unknown preset lists all six names that are accepted.
  EXPECT_NE(err.find("Kempston, Cursor, QAOP, Sinclair, Auto, Custom"), std::string::npos) << err;
  EXPECT_EQ(tmb("config cave --key X=Q"), 2);
  EXPECT_EQ(tmb("config cave --key A=F1"), 2);
  EXPECT_EQ(tmb("config cave --preset QAOP --key A=Q"), 2);
  EXPECT_EQ(readText(dir / "TMB.INI"), before);
}

// The machine through `tmb config`; `tmb list` shows it. A 128 snapshot stays a 128 game.
TEST_F(DialogCli, ConfigSetsTheMachine) {
  const Bytes sna48 = test::snaSnapshot(1), sna128 = test::sna128Snapshot(2);
  writeFile(dir / "games" / "cave.sna", sna48);
  writeFile(dir / "games" / "tune.sna", sna128);

  // A path under games/ names the section "cave", as later commands do. The value "128k" is stored
  // as "128K".
  ASSERT_EQ(tmb("config games/cave.sna --machine 128k"), 0) << err;
  EXPECT_EQ(settings().readString("cave", "Machine", ""), "128K");
  EXPECT_NE(out.find("Machine     128K\n"), std::string::npos) << out;
  ASSERT_EQ(tmb("config cave --machine 48K"), 0) << err;
  EXPECT_EQ(settings().readString("cave", "Machine", ""), "48K");

  // With no --machine, a 128 snapshot gets 128K written to TMB.INI, and the summary gives the
  // reason.
  ASSERT_EQ(tmb("config games/tune.sna"), 0) << err;
  EXPECT_NE(out.find("Machine     128K (a Spectrum 128 snapshot)\n"), std::string::npos) << out;
  EXPECT_EQ(settings().readString("tune", "Machine", ""), "128K");
  const std::string before = readText(dir / "TMB.INI");
  // Asking for 48K on a 128 snapshot is exit status 1 with a message, and the stored settings stay
  // as they were.
  EXPECT_EQ(tmb("config games/tune.sna --machine 48K"), 1);
  EXPECT_EQ(err, "tmb: \"games/tune.sna\" is a Spectrum 128 snapshot: it runs only on a Spectrum 128, not on a 48K; "
                 "its settings are as they were\n");
  EXPECT_EQ(readText(dir / "TMB.INI"), before);
  // Only 48K and 128K are accepted; anything else is a usage error.
  EXPECT_EQ(tmb("config cave --machine 16K"), 2);
  EXPECT_NE(err.find("--machine takes 48K or 128K, not \"16K\""), std::string::npos) << err;

  // A tape's hardware block names its machine as a 128 snapshot does.
  tapewriter::Tzx tzx;
  // A tape with a hardware block and one standard block of 100 bytes. The test expects config to
  // read this tape as naming the 128.
  tzx.hardware({0, 3, 1}).standard(tapewriter::romBlock(0xFF, Bytes(100, 7)), 1000);
  writeFile(dir / "games" / "music.tzx", tzx.bytes());
  ASSERT_EQ(tmb("config games/music.tzx"), 0) << err;
  EXPECT_NE(out.find("Machine     128K (named by the tape)\n"), std::string::npos) << out;
  EXPECT_EQ(settings().readString("music", "Machine", ""), "128K");
  EXPECT_EQ(tmb("config games/music.tzx --machine 48K"), 1);
  EXPECT_NE(err.find("is a tape whose hardware block names the Spectrum 128"), std::string::npos) << err;

  ASSERT_EQ(tmb("config cave --machine 128K"), 0) << err;
  ASSERT_EQ(tmb("list"), 0) << err;
  // With a machine set, `list` adds a Machine column, and cave's row shows 128K.
  EXPECT_NE(out.find("Machine"), std::string::npos) << out;
  EXPECT_NE(out.find("128K     cave\n"), std::string::npos) << out;

  // RomEntry byte 21 holds the machine (bit 7) beside the video mode + 1 (and bit 5: both have
  // the default preset, Auto).
  ASSERT_EQ(tmb("config cave --video-mode 'scale x & y'"), 0) << err;
  // Each game gets a 32-byte RomEntry.
  ASSERT_EQ(tmb("create --yes games/cave.sna games/tune.sna"), 0) << err;
  // The entries start right after the shipped GBA image, so its size L is their offset in tmb.gba.
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  const Bytes image = readFile(dir / "tmb.gba");
  // 0x80 is the 128 bit, and 0x04 is Scale X & Y (mode 3) + 1; the Auto bit is set as well.
  EXPECT_EQ(image[L + 21], 0x84 | kRomEntryAutoControls) << "cave: the 128, mode 3 + 1";
  // The second entry is 32 bytes on. With no Video Mode of its own, its low bits stay 0.
  EXPECT_EQ(image[L + 32 + 21], 0x80 | kRomEntryAutoControls) << "tune: the 128, the global mode";
}

TEST_F(DialogCli, ConfigGivesAGameTheCheatsOfACheckedPokFile) {
  // Two cheats, each an N line naming it and a Z line of pokes, closed by one Y line.
  std::ofstream(dir / "games" / "lives.pok") << "NLives\nZ 8 40000 1 0\nNTime\nZ 8 40001 2 0\nY\n";
  std::ofstream(dir / "games" / "bad.pok") << "NLives\nZ 8 40000 1 0\n";
  ASSERT_EQ(tmb("config cave --pokes games/lives.pok"), 0) << err;
  // The summary counts the cheats and gives the file's absolute path, which is also the value
  // stored under Pokes.
  EXPECT_NE(out.find("2 cheats in \"" + (dir / "games" / "lives.pok").string() + "\""), std::string::npos) << out;
  EXPECT_EQ(settings().readString("cave", "Pokes", ""), (dir / "games" / "lives.pok").string());

  const std::string before = readText(dir / "TMB.INI");
  EXPECT_EQ(tmb("config cave --pokes games/bad.pok"), 1);
  EXPECT_NE(err.find("bad.pok\" line 3: the file ends without its closing Y line"), std::string::npos) << err;
  EXPECT_EQ(tmb("config cave --pokes games/none.pok"), 1);
  EXPECT_NE(err.find("none.pok"), std::string::npos) << err;
  // --pokes with no file is a usage error, status 2.
  EXPECT_EQ(tmb("config cave --pokes"), 2);
  EXPECT_EQ(readText(dir / "TMB.INI"), before) << "a refused file changes nothing";

  // --no-pokes deletes the Pokes key rather than leaving it empty.
  ASSERT_EQ(tmb("config cave --no-pokes"), 0) << err;
  EXPECT_EQ(settings().readString("cave", "Pokes", "(gone)"), "(gone)");
}

TEST_F(DialogCli, ConfigSetsTheVideoModeAGameStartsIn) {
  // 49179 zero bytes is the size of a 48K .SNA: a 27-byte header and 49152 bytes of RAM.
  writeFile(dir / "games" / "cave.sna", Bytes(49179, 0));
  // The mode name matches in any case and is stored as the menu spells it.
  ASSERT_EQ(tmb("config cave --video-mode 'scale x & y'"), 0) << err;
  EXPECT_EQ(settings().readString("cave", "Video Mode", ""), "Scale X & Y") << "the menu's spelling";
  EXPECT_NE(out.find("Video Mode  Scale X & Y"), std::string::npos) << out;
  ASSERT_EQ(tmb("create --yes games/cave.sna"), 0) << err;
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  // Scale X & Y is mode 3, stored as 3 + 1 = 4, so the value 0 is left for "no mode of its own".
  EXPECT_EQ(readFile(dir / "tmb.gba")[L + 21], 4 | kRomEntryAutoControls) << "RomEntry byte 21: mode 3 + 1, Auto";

  EXPECT_EQ(tmb("config cave --video-mode Widescreen"), 2);
  EXPECT_NE(err.find("no video mode \"Widescreen\""), std::string::npos) << err;
  // "default" deletes the key. Byte 21 then holds only the Auto bit, and the cartridge's global
  // mode applies.
  ASSERT_EQ(tmb("config cave --video-mode default"), 0) << err;
  EXPECT_EQ(settings().readString("cave", "Video Mode", "(gone)"), "(gone)");
  ASSERT_EQ(tmb("create --yes games/cave.sna"), 0) << err;
  EXPECT_EQ(readFile(dir / "tmb.gba")[L + 21], kRomEntryAutoControls) << "the cartridge's global mode";
}

TEST_F(DialogCli, SettingsCheckThePogoshellFolder) {
  fs::create_directories(dir / "pogo" / "plugins");
  fs::create_directories(dir / "pogo" / "theme");
  // The folder has plugins and theme but no root. That is exit status 1, and the warning names the
  // missing \root.
  EXPECT_EQ(tmb("settings --pogoshell pogo"), 1);
  EXPECT_EQ(err, "Tamberlin warning: This folder does not appear to contain Pogoshell!\nCan't find folder \\root\n");
  // A theme cannot be set while no Pogoshell folder is set.
  EXPECT_EQ(tmb("settings --theme PogoXP"), 1);
  EXPECT_NE(err.find("needs a Pogoshell folder"), std::string::npos) << err;

  fs::create_directories(dir / "pogo" / "root");
  // Once root exists, all the options are taken in one run. --binary creates out/gba, and both
  // folders are stored as absolute paths.
  ASSERT_EQ(tmb("settings --pogoshell pogo --theme pogoxp --compile --binary out/gba"), 0) << err;
  EXPECT_TRUE(fs::is_directory(dir / "out" / "gba"));
  SettingsFile s = settings();
  EXPECT_EQ(s.readString("Settings", "Pogoshell", ""), (dir / "pogo").string());
  EXPECT_EQ(s.readString("Settings", "TMBBinary", ""), (dir / "out" / "gba").string());
  EXPECT_EQ(s.readString("Settings", "Associations", ""), "Maintain");
  EXPECT_EQ(s.readString("Settings", "Theme", ""), "PogoXP");
  EXPECT_EQ(s.readString("Settings", "Compile", ""), "Yes");

  // After this run the Theme and Compile keys are both gone, while the Pogoshell folder stays.
  ASSERT_EQ(tmb("settings --no-associations --no-compile"), 0) << err;
  s = settings();
  EXPECT_EQ(s.readString("Settings", "Theme", "(none)"), "(none)");
  EXPECT_EQ(s.readString("Settings", "Compile", "(none)"), "(none)");
  EXPECT_EQ(s.readString("Settings", "Pogoshell", ""), (dir / "pogo").string());

  // The folder goes away (an SD card taken out): showing keeps its keys, a change removes them.
  fs::remove_all(dir / "pogo");
  const std::string before = readText(dir / "TMB.INI");
  // Only showing the settings leaves TMB.INI untouched, though the folder is gone.
  ASSERT_EQ(tmb("settings"), 0) << err;
  EXPECT_NE(out.find("(not found: " + (dir / "pogo").string() + "; the plug-in options are off)"), std::string::npos)
      << out;
  EXPECT_EQ(readText(dir / "TMB.INI"), before);
  // Any change saved while the folder is missing removes the Pogoshell key.
  ASSERT_EQ(tmb("settings --binary out"), 0) << err;
  EXPECT_EQ(settings().readString("Settings", "Pogoshell", "(none)"), "(none)");
  EXPECT_EQ(tmb("settings --theme Nope"), 2);
}

// "Auto": the default preset of new games; its keys go into the entry as any preset's, and bit 5
// of byte 21 has the cartridge find the game's joystick. Any other control clears it, Custom too.
TEST_F(DialogCli, AutoPresetMarksTheEntryAndOtherControlsDoNot) {
  writeFile(dir / "games" / "cave.sna", Bytes(49179, 0));
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  // The ten key codes, bytes 22 to 31 of the entry, that the Kempston preset and a fresh Auto game
  // both give.
  const Bytes kempstonKeys{45, 5, 25, 10, 41, 42, 44, 43, 11, 2};
  struct Step {
    const char* config;  // nothing: the game as create added it
    const char* control;
    bool autoBit;
  };
  // The first step runs no config, so it checks the control that create itself gives a new game.
  // Each later step changes the control, and a create follows it.
  const Step steps[] = {
      {"", "Auto", true},
      {"config cave --preset Kempston", "Kempston", false},
      {"config cave --preset Auto", "Auto", true},
      {"config cave --key L=Z", "Custom", false},
      {"config cave --preset Auto", "Auto", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.config);
    // An empty config string skips the config command; create and the checks run for every step.
    if (*step.config != 0) ASSERT_EQ(tmb(step.config), 0) << err;
    ASSERT_EQ(tmb("create --yes games/cave.sna"), 0) << err;
    EXPECT_EQ(settings().readString("cave", "Control", ""), step.control);
    const Bytes image = readFile(dir / "tmb.gba");
    EXPECT_EQ((image[L + 21] & kRomEntryAutoControls) != 0, step.autoBit);
    // The Custom step moved L to Z, so its keys differ from Kempston's, and the key check is
    // skipped.
    if (std::string(step.control) != "Custom")
      EXPECT_EQ(Bytes(image.begin() + L + 22, image.begin() + L + 32), kempstonKeys) << "Auto starts as Kempston";
  }
  ASSERT_EQ(tmb("config cave"), 0) << err;
  EXPECT_NE(out.find("Auto"), std::string::npos) << out;
  ASSERT_EQ(tmb("list"), 0) << err;
  EXPECT_NE(out.find("Presets (new games get Auto)"), std::string::npos) << out;
}

// A TMB.INI of its own keeps its list and default: Auto is not pushed into it, and a game there
// that names Auto still gets its keys and its bit.
TEST_F(DialogCli, SettingsOfTheirOwnKeepTheirDefault) {
  writeFile(dir / "games" / "cave.sna", Bytes(49179, 0));
  writeFile(dir / "games" / "blocks.sna", Bytes(49179, 0));
  // A TMB.INI whose default preset is Kempston, and a blocks section that names Auto on its own.
  writeFile(dir / "TMB.INI", test::bytesOf("[Control Defaults]\nDefault0n=Kempston\nDefault0=Kempston\n"
                                           "[blocks]\nFilename=blocks\nControl=Auto\n"));
  // cave is new, so it gets the file's default, Kempston, and no Auto bit.
  ASSERT_EQ(tmb("create --yes games/cave.sna games/blocks.sna"), 0) << err;
  EXPECT_EQ(settings().readString("cave", "Control", ""), "Kempston");
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  const Bytes image = readFile(dir / "tmb.gba");
  // The test expects blocks in the first entry and cave in the second, though cave comes first on
  // the command line.
  EXPECT_EQ(image[L + 21] & kRomEntryAutoControls, kRomEntryAutoControls) << "blocks";
  EXPECT_EQ(image[L + 32 + 21] & kRomEntryAutoControls, 0) << "cave";
  EXPECT_EQ(image[L + 22], 45) << "blocks: the shipped Auto keys, A on JOY FIRE";
}

}  // namespace
}  // namespace tmb
