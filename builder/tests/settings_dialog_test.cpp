// The settings dialog's logic on an in-memory file system: opening, the Pogoshell folder check,
// the theme saved at once, OK and Cancel.
#include <gtest/gtest.h>

#include "core/memory_file_system.h"
#include "core/settings_dialog.h"
#include "core/settings_file.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::RecordingUi;

// Fixture: /pogo holds all three folders the Pogoshell check asks for (plugins, root, theme),
// /noroot lacks root, and /out has none of them. The store is loaded before /w exists, so no file
// is there and it starts empty; /w is added afterwards as the folder that saves write into.
struct SettingsDialogTest : ::testing::Test {
  MemoryFileSystem fs;
  RecordingUi ui;
  SettingsFile settings;
  void SetUp() override {
    fs.addFolder("/pogo/plugins");
    fs.addFolder("/pogo/root");
    fs.addFolder("/pogo/theme");
    fs.addFolder("/noroot/plugins");
    fs.addFolder("/noroot/theme");
    fs.addFolder("/out");
    settings = SettingsFile::load(fs, "/w/TMB.INI");
    fs.addFolder("/w");
  }
  // Reads the file from the file system, not the store, so a test can tell "never written" (the
  // marker) from any written content.
  std::string saved() const {
    const Bytes* b = fs.find("/w/TMB.INI");
    return b ? std::string(b->begin(), b->end()) : "(not saved)";
  }
  // Reads the in-memory store; "(none)" marks a key that is absent from the Settings section.
  std::string value(const char* key) const { return settings.readString("Settings", key, "(none)"); }
};

// With nothing stored, the binary folder shows the drive passed to the constructor. Opening writes
// nothing. OK then saves only TMBBinary, in CRLF form with a blank line closing the section.
TEST_F(SettingsDialogTest, FirstOpeningShowsTheDriveAndSavesNothing) {
  SettingsDialog dialog(settings, fs, ui, "C:");
  EXPECT_EQ(dialog.binaryFolder(), "C:");
  EXPECT_EQ(dialog.pogoshellFolder(), "");
  EXPECT_FALSE(dialog.pluginControlsEnabled());
  EXPECT_FALSE(dialog.themeEnabled());
  EXPECT_EQ(dialog.theme(), 1);  // "Original"
  EXPECT_EQ(saved(), "(not saved)");
  EXPECT_TRUE(dialog.ok());
  EXPECT_EQ(saved(), "[Settings]\r\nTMBBinary=C:\r\n\r\n");
}

TEST_F(SettingsDialogTest, StoredValuesAreShown) {
  settings.writeString("Settings", "TMBBinary", "/out");
  settings.writeString("Settings", "Pogoshell", "/pogo");
  settings.writeString("Settings", "Associations", "Maintain");
  settings.writeString("Settings", "Theme", "PogoXP");
  settings.writeString("Settings", "Compile", "Yes");
  SettingsDialog dialog(settings, fs, ui, "C:");
  EXPECT_EQ(dialog.binaryFolder(), "/out");
  EXPECT_EQ(dialog.pogoshellFolder(), "/pogo");
  EXPECT_TRUE(dialog.associations());
  EXPECT_EQ(dialog.theme(), 2);
  EXPECT_TRUE(dialog.compile());
  EXPECT_TRUE(dialog.pluginControlsEnabled());
  EXPECT_EQ(saved(), "(not saved)");  // a valid folder: nothing to remove, no save
}

// A Pogoshell folder that is away (an SD card not inserted): opening shows the plug-in options
// off and keeps their keys; only a change (OK) removes them.
TEST_F(SettingsDialogTest, InvalidStoredFolderKeepsThePluginKeysUntilOk) {
  // Every plug-in key is set first, so the test can see that opening keeps them. Pogoshell then
  // points at /noroot, which lacks root, and Theme at a name outside the list, so theme() gives
  // nullopt.
  for (const char* key : {"Pogoshell", "Associations", "Theme", "Compile"}) settings.writeString("Settings", key, "x");
  settings.writeString("Settings", "Pogoshell", "/noroot");
  settings.writeString("Settings", "Theme", "Unlisted");
  // A copy of the whole store, so the test can show that opening changed nothing in it.
  const SettingsFile before = settings;
  {
    SettingsDialog dialog(settings, fs, ui, "C:");
    EXPECT_EQ(dialog.pogoshellFolder(), "");
    EXPECT_EQ(dialog.theme(), std::nullopt);
    EXPECT_TRUE(settings == before);
    EXPECT_EQ(saved(), "(not saved)");
  }
  // A fresh dialog on the untouched store shows an empty Pogoshell field; OK deletes all four
  // plug-in keys and saves only TMBBinary.
  SettingsDialog dialog(settings, fs, ui, "C:");
  EXPECT_TRUE(dialog.ok());
  for (const char* key : {"Pogoshell", "Associations", "Theme", "Compile"}) EXPECT_EQ(value(key), "(none)");
  EXPECT_EQ(saved(), "[Settings]\r\nTMBBinary=C:\r\n\r\n");
}

TEST_F(SettingsDialogTest, PogoshellFolderCheck) {
  struct Case {
    const char* folder;
    const char* warning;  // nullptr: taken
  };
  // /nowhere does not exist at all and still reports \plugins, like /out; /notheme below has
  // plugins and root and reports \theme. So the first missing folder in the order plugins, root,
  // theme is the one named.
  const Case cases[] = {
      {"/pogo", nullptr},
      {"/noroot", "This folder does not appear to contain Pogoshell!\rCan't find folder \\root"},
      {"/out", "This folder does not appear to contain Pogoshell!\rCan't find folder \\plugins"},
      {"/nowhere", "This folder does not appear to contain Pogoshell!\rCan't find folder \\plugins"},
  };
  fs.addFolder("/notheme/plugins");
  fs.addFolder("/notheme/root");
  EXPECT_EQ(pogoshellFolderProblem(fs, "/notheme"),
            std::string("This folder does not appear to contain Pogoshell!\rCan't find folder \\theme"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    SettingsDialog dialog(settings, fs, ui, "C:");
    // A valid folder is accepted first, so a refused choice must also clear a field that was
    // already filled. The messages are then cleared, so only the choice under test is counted.
    dialog.choosePogoshellFolder("/pogo");
    ui.messages.clear();
    EXPECT_EQ(dialog.choosePogoshellFolder(c.folder), c.warning == nullptr);
    if (c.warning) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, c.warning);
      EXPECT_EQ(ui.messages[0].caption, "Tamberlin warning");
      EXPECT_EQ(dialog.pogoshellFolder(), "");
      EXPECT_FALSE(dialog.pluginControlsEnabled());
    } else {
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_EQ(dialog.pogoshellFolder(), c.folder);
      EXPECT_TRUE(dialog.pluginControlsEnabled());
      EXPECT_TRUE(dialog.themeEnabled());
    }
  }
}

// chooseTheme writes Theme (index 0 is "Amiga") and Associations, and saves them at once. The file
// reloaded after the dialog is gone without OK has both, but no TMBBinary, which only OK writes.
TEST_F(SettingsDialogTest, ThemeIsSavedAtOnceEvenOnCancel) {
  {
    SettingsDialog dialog(settings, fs, ui, "C:");
    dialog.choosePogoshellFolder("/pogo");
    EXPECT_TRUE(dialog.chooseTheme(0));
  }  // Cancel: the dialog goes without OK
  const SettingsFile reloaded = SettingsFile::load(fs, "/w/TMB.INI");
  EXPECT_EQ(reloaded.readString("Settings", "Associations", ""), "Maintain");
  EXPECT_EQ(reloaded.readString("Settings", "Theme", ""), "Amiga");
  EXPECT_EQ(reloaded.readString("Settings", "TMBBinary", "(none)"), "(none)");
}

TEST_F(SettingsDialogTest, OkWritesWhatTheDialogShows) {
  settings.writeString("Settings", "Pogoshell", "/pogo");
  settings.writeString("Settings", "Associations", "Maintain");
  settings.writeString("Settings", "Theme", "XPSmall");
  SettingsDialog dialog(settings, fs, ui, "C:");
  dialog.chooseBinaryFolder("/out");
  // Unticking associations disables the theme list at once; OK then deletes both Associations and
  // Theme.
  dialog.clickAssociations(false);
  EXPECT_FALSE(dialog.themeEnabled());
  dialog.setCompile(true);
  EXPECT_TRUE(dialog.ok());
  EXPECT_EQ(value("TMBBinary"), "/out");
  EXPECT_EQ(value("Pogoshell"), "/pogo");
  EXPECT_EQ(value("Associations"), "(none)");
  EXPECT_EQ(value("Theme"), "(none)");
  EXPECT_EQ(value("Compile"), "Yes");
  // The saved file parses back to exactly the store in memory.
  EXPECT_TRUE(SettingsFile::load(fs, "/w/TMB.INI") == settings);

  SettingsDialog again(settings, fs, ui, "C:");
  EXPECT_FALSE(again.associations());
  EXPECT_TRUE(again.themeEnabled());  // enabled with the folder, until the box is clicked
  again.clickAssociations(true);
  again.setCompile(false);
  // /noroot is refused, so the field is empty at OK and Pogoshell is deleted. Ticking associations
  // with no Theme stored writes the list's default.
  again.choosePogoshellFolder("/noroot");
  EXPECT_TRUE(again.ok());
  EXPECT_EQ(value("Pogoshell"), "(none)");
  EXPECT_EQ(value("Associations"), "Maintain");
  EXPECT_EQ(value("Theme"), "Original");  // deleted by the first OK: the list's default
  EXPECT_EQ(value("Compile"), "(none)");
}

// driveOf keeps a drive letter with its colon, or a UNC prefix up to the share (or the server
// alone); a path with neither gives "".
TEST(SettingsDialogDrive, DriveOfAPath) {
  EXPECT_EQ(driveOf("C:\\Games\\Spectrum"), "C:");
  EXPECT_EQ(driveOf("d:"), "d:");
  EXPECT_EQ(driveOf("\\\\server\\share\\games"), "\\\\server\\share");
  EXPECT_EQ(driveOf("\\\\server"), "\\\\server");
  EXPECT_EQ(driveOf("/home/user"), "");
}

}  // namespace
}  // namespace tmb
