// The real `tmb` command's import, preview, config and settings in a temporary folder.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "core/settings_file.h"

namespace tmb {
namespace {

struct DialogCli : Cli {
  SettingsFile settings() const { return SettingsFile::parse(readText(dir / "TMB.INI")); }
};

TEST_F(DialogCli, ImportAddsThenUpdates) {
  std::ofstream(dir / "INJECT.INI", std::ios::binary) << injectRecord("A:\\ROCKET.SNA", "Rocket")
                                                      << injectRecord("A:\\CAVE [48K].Z80", "Cave");
  ASSERT_EQ(tmb("import INJECT.INI"), 0) << err;
  EXPECT_EQ(out, "Quarn INI Import: Import complete!\n2 entries added.\n");
  EXPECT_EQ(settings().readString("cave {48k}", "Button A", ""), "JOY FIRE");
  EXPECT_EQ(settings().readString("rocket", "Filename", ""), "Rocket");

  ASSERT_EQ(tmb("import --add --update INJECT.INI"), 0) << err;
  EXPECT_EQ(out, "Quarn INI Import: Import complete!\n2 entries updated.\n0 entries added.\n");

  EXPECT_EQ(tmb("import missing.ini"), 1);
  EXPECT_NE(err.find("missing.ini"), std::string::npos) << err;
  EXPECT_EQ(tmb("import"), 2);
  EXPECT_EQ(tmb("import INJECT.INI --replace"), 2);
}

TEST_F(DialogCli, PreviewWritesTheSameScreenFromEveryForm) {
  const std::string fixtures = TMB_PREVIEW_FIXTURES;
  ASSERT_EQ(tmb("preview " + fixtures + "/rings.sna sna.png"), 0) << err;
  ASSERT_EQ(tmb("preview " + fixtures + "/rings-snapconv.z80 z80.png"), 0) << err;
  const std::string png = readText(dir / "sna.png");
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height in the IHDR chunk.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\1\0\0\0\0\xC0", 8));
  EXPECT_EQ(png, readText(dir / "z80.png"));

  // A version 2 .Z80 with one short block and no page 8: refused by create's check, nothing written.
  std::string noScreen(30 + 2 + 23, '\0');
  noScreen[30] = 23;
  noScreen += std::string{'\x02', '\0', '\x04', '\x01', '\x02'};
  std::ofstream(dir / "none.z80", std::ios::binary) << noScreen;
  EXPECT_EQ(tmb("preview none.z80 none.png"), 1);
  EXPECT_NE(err.find("none.z80\" has a memory block for page 4 that expands to 2 bytes"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "none.png"));
  EXPECT_EQ(tmb("preview missing.sna x.png"), 1);
  EXPECT_NE(err.find("missing.sna"), std::string::npos) << err;
  EXPECT_EQ(tmb("preview only.sna"), 2);
}

TEST_F(DialogCli, ConfigWritesWhatTheDialogWrites) {
  ASSERT_EQ(tmb("config games/Cave.SNA --key a=q --key 'Back Left=joy fire' --name 'Deep Cave'"), 0) << err;
  SettingsFile s = settings();
  EXPECT_EQ(s.readString("cave", "Control", ""), "Custom");
  EXPECT_EQ(s.readString("cave", "Filename", ""), "Deep Cave");
  EXPECT_EQ(s.readString("cave", "Button A", ""), "Q");
  EXPECT_EQ(s.readString("cave", "Back Left", ""), "JOY FIRE");
  EXPECT_EQ(s.readString("cave", "Button B", ""), "SPACE");  // copied from the Kempston preset
  EXPECT_NE(out.find("Button A    Q"), std::string::npos) << out;

  ASSERT_EQ(tmb("config cave --preset qaop"), 0) << err;
  s = settings();
  EXPECT_EQ(s.readString("cave", "Control", ""), "QAOP");
  EXPECT_EQ(s.readString("cave", "Button A", "(gone)"), "(gone)");

  const std::string before = readText(dir / "TMB.INI");
  EXPECT_EQ(tmb("config cave --name ''"), 1);
  EXPECT_EQ(err, "TMB Error: ROM Name cannot be blank. Enter a valid ROM name.\n");
  EXPECT_EQ(readText(dir / "TMB.INI"), before);
  EXPECT_EQ(tmb("config cave --preset Nope"), 2);
  EXPECT_NE(err.find("Kempston, Cursor, QAOP, Sinclair, Custom"), std::string::npos) << err;
  EXPECT_EQ(tmb("config cave --key X=Q"), 2);
  EXPECT_EQ(tmb("config cave --key A=F1"), 2);
  EXPECT_EQ(tmb("config cave --preset QAOP --key A=Q"), 2);
  EXPECT_EQ(readText(dir / "TMB.INI"), before);
}

TEST_F(DialogCli, SettingsCheckThePogoshellFolder) {
  fs::create_directories(dir / "pogo" / "plugins");
  fs::create_directories(dir / "pogo" / "theme");
  EXPECT_EQ(tmb("settings --pogoshell pogo"), 1);
  EXPECT_EQ(err, "Tamberlin warning: This folder does not appear to contain Pogoshell!\nCan't find folder \\root\n");
  EXPECT_EQ(tmb("settings --theme PogoXP"), 1);
  EXPECT_NE(err.find("needs a Pogoshell folder"), std::string::npos) << err;

  fs::create_directories(dir / "pogo" / "root");
  ASSERT_EQ(tmb("settings --pogoshell pogo --theme pogoxp --compile --binary out/gba"), 0) << err;
  EXPECT_TRUE(fs::is_directory(dir / "out" / "gba"));
  SettingsFile s = settings();
  EXPECT_EQ(s.readString("Settings", "Pogoshell", ""), (dir / "pogo").string());
  EXPECT_EQ(s.readString("Settings", "TMBBinary", ""), (dir / "out" / "gba").string());
  EXPECT_EQ(s.readString("Settings", "Associations", ""), "Maintain");
  EXPECT_EQ(s.readString("Settings", "Theme", ""), "PogoXP");
  EXPECT_EQ(s.readString("Settings", "Compile", ""), "Yes");

  ASSERT_EQ(tmb("settings --no-associations --no-compile"), 0) << err;
  s = settings();
  EXPECT_EQ(s.readString("Settings", "Theme", "(none)"), "(none)");
  EXPECT_EQ(s.readString("Settings", "Compile", "(none)"), "(none)");
  EXPECT_EQ(s.readString("Settings", "Pogoshell", ""), (dir / "pogo").string());

  // The folder goes away (an SD card taken out): showing keeps its keys, a change removes them.
  fs::remove_all(dir / "pogo");
  const std::string before = readText(dir / "TMB.INI");
  ASSERT_EQ(tmb("settings"), 0) << err;
  EXPECT_NE(out.find("(not found: " + (dir / "pogo").string() + "; the plug-in options are off)"), std::string::npos)
      << out;
  EXPECT_EQ(readText(dir / "TMB.INI"), before);
  ASSERT_EQ(tmb("settings --binary out"), 0) << err;
  EXPECT_EQ(settings().readString("Settings", "Pogoshell", "(none)"), "(none)");
  EXPECT_EQ(tmb("settings --theme Nope"), 2);
}

}  // namespace
}  // namespace tmb
