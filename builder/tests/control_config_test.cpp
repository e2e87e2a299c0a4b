// The control configuration dialog's logic on a small settings file with two presets.
#include <gtest/gtest.h>

#include <set>

#include "core/control_config.h"
#include "core/key_codes.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::RecordingUi;

// Two presets are listed under Control Defaults in this order. Kempston sets all ten buttons,
// while QAOP sets only the four directions, so a QAOP game's Button A box has nothing to show.
const char* const kIni =
    "[Control Defaults]\n"
    "Default0=Kempston\n"
    "Default1=QAOP\n"
    "[Control_Kempston]\n"
    "Button A=JOY FIRE\nButton B=SPACE\nSelect=1\nStart=ENTER\nDPad Right=JOY RIGHT\n"
    "DPad Left=JOY LEFT\nDPad Up=JOY UP\nDPad Down=JOY DOWN\nBack Right=Y\nBack Left=N\n"
    "[Control_QAOP]\n"
    "DPad Up=Q\nDPad Down=A\nDPad Left=O\nDPad Right=P\n";

// Searches kButtonBoxes in order for the box with this button key. If there is no match, it
// records a non-fatal failure and returns box 0, so the test goes on without indexing past the
// table.
int boxOf(const char* buttonKey) {
  for (int i = 0; i < kButtonBoxCount; ++i)
    if (std::string(kButtonBoxes[static_cast<std::size_t>(i)].buttonKey) == buttonKey) return i;
  ADD_FAILURE() << buttonKey;
  return 0;
}

// Gives the text the dialog shows in the box for a button key, with the box index found by boxOf.
std::string shown(const ControlConfig& dialog, const char* buttonKey) { return dialog.boxText(boxOf(buttonKey)); }

// Each test gets its own freshly parsed settings. SetUp writes the [cave] section that the dialog
// reads and writes for this row: its Filename and its Kempston control, matching the row's own
// control field.
struct ControlConfigTest : ::testing::Test {
  SettingsFile settings = SettingsFile::parse(kIni);
  RomListEntry row{"Cave", "Kempston", "cave.sna", "/g/", ""};
  void SetUp() override {
    settings.writeString("cave", "Filename", "Cave");
    settings.writeString("cave", "Control", "Kempston");
  }
};

// The presets appear in Control Defaults order with Custom last. Choice 0 is Kempston, the row's
// control. With a preset chosen the boxes are disabled and show that preset's keys.
TEST_F(ControlConfigTest, ThePresetsThenCustom) {
  ControlConfig dialog(settings, row);
  EXPECT_EQ(dialog.choices(), (std::vector<std::string>{"Kempston", "QAOP", "Custom"}));
  EXPECT_EQ(dialog.choice(), 0);
  EXPECT_EQ(dialog.romName(), "Cave");
  EXPECT_FALSE(dialog.boxesEnabled());
  EXPECT_EQ(shown(dialog, "Button A"), "JOY FIRE");
  EXPECT_EQ(shown(dialog, "Back Left"), "N");
}

// Settings written before new ones started as the shipped TMB.INI: the shipped presets are
// offered and show the keys a build gives them, and Custom starts from those keys.
TEST(ControlConfigOld, SettingsWithoutPresetsShowTheShippedOnes) {
  // These settings hold neither a Control Defaults section nor any Control_ section, so the dialog
  // falls back to the shipped presets. Cursor, the row's control, is then choice 1 of six.
  SettingsFile settings = SettingsFile::parse("[cave]\nFilename=Cave\nControl=Cursor\n");
  RomListEntry row{"Cave", "Cursor", "cave.sna", "/g/", ""};
  ControlConfig dialog(settings, row);
  EXPECT_EQ(dialog.choices(),
            (std::vector<std::string>{"Kempston", "Cursor", "QAOP", "Sinclair", "Auto", "Custom"}));
  EXPECT_EQ(dialog.choice(), 1);
  EXPECT_EQ(shown(dialog, "DPad Up"), "7");
  EXPECT_EQ(shown(dialog, "Button A"), "0");
  // Custom is index 5 here because five shipped presets precede it. Choosing it writes the shipped
  // Cursor keys into [cave], so the game resolves to the same map as Cursor resolved against empty
  // settings.
  dialog.choose(5);  // Custom
  EXPECT_EQ(settings.readString("cave", "DPad Up", ""), "7");
  EXPECT_EQ(resolveControlMap(settings, "cave"), presetControlMap(SettingsFile(), "Cursor"));
}

TEST_F(ControlConfigTest, CustomCopiesThePresetAndAPresetDeletesTheKeys) {
  // A copy taken before the dialog exists, so the next check can prove that constructing the
  // dialog changes nothing.
  const SettingsFile before = settings;
  ControlConfig dialog(settings, row);
  EXPECT_TRUE(settings == before);  // filling the dialog writes nothing

  // With the two presets of kIni ahead of it, Custom is index 2.
  dialog.choose(2);  // Custom
  EXPECT_TRUE(dialog.boxesEnabled());
  EXPECT_EQ(row.control, "Custom");
  // All ten keys, in the dialog's order, after Filename and Control.
  EXPECT_EQ(settings.text().substr(settings.text().find("[cave]")),
            "[cave]\r\nFilename=Cave\r\nControl=Custom\r\nBack Left=N\r\nBack Right=Y\r\nDPad Left=JOY LEFT\r\n"
            "DPad Right=JOY RIGHT\r\nDPad Up=JOY UP\r\nDPad Down=JOY DOWN\r\nSelect=1\r\nStart=ENTER\r\n"
            "Button A=JOY FIRE\r\nButton B=SPACE\r\n\r\n");
  // The copied keys must give the game exactly the map the Kempston preset gave it before.
  EXPECT_EQ(resolveControlMap(settings, "cave"), resolveControlMap(before, "cave"));

  // chooseKey takes a box index and an index into the key list. keyListIndex returns an optional,
  // and it is dereferenced here because "Z" is in the list.
  dialog.chooseKey(boxOf("Button A"), *keyListIndex("Z"));
  EXPECT_EQ(settings.readString("cave", "Button A", ""), "Z");
  EXPECT_EQ(shown(dialog, "Button A"), "Z");

  // Going back to a preset writes Control=QAOP to both the settings and the row, and removes every
  // button key from [cave].
  dialog.choose(1);  // QAOP
  EXPECT_FALSE(dialog.boxesEnabled());
  EXPECT_EQ(shown(dialog, "DPad Up"), "Q");
  EXPECT_EQ(shown(dialog, "Button A"), "<unassigned>");  // not in the preset's section
  EXPECT_EQ(settings.readString("cave", "Control", ""), "QAOP");
  EXPECT_EQ(row.control, "QAOP");
  // The "(gone)" default can only come back when a key is absent, not when it is blank, so this
  // loop proves all ten keys were deleted.
  for (const char* key : kButtonKeys) EXPECT_EQ(settings.readString("cave", key, "(gone)"), "(gone)");

  // The boxes are disabled under a preset, so a key chosen now is ignored and nothing reappears in
  // [cave].
  dialog.chooseKey(boxOf("Button A"), *keyListIndex("Z"));  // boxes disabled: no effect
  EXPECT_EQ(settings.readString("cave", "Button A", "(gone)"), "(gone)");
}

TEST_F(ControlConfigTest, CustomGameShowsItsOwnKeys) {
  // This game already uses Custom. It has one key from the list, one name outside the list, and
  // one button (DPad Down) with no key at all.
  settings.writeString("cave", "Control", "Custom");
  settings.writeString("cave", "Button A", "SPACE");
  settings.writeString("cave", "DPad Up", "JOY FIRE 2");  // not in the list: the box is empty
  row.control = "Custom";
  const SettingsFile before = settings;
  ControlConfig dialog(settings, row);
  EXPECT_TRUE(dialog.boxesEnabled());
  EXPECT_EQ(dialog.choice(), 2);
  EXPECT_EQ(shown(dialog, "Button A"), "SPACE");
  EXPECT_EQ(shown(dialog, "DPad Down"), "<unassigned>");  // missing key
  // A stored name that is not in the key list has no list index, and its box shows empty text.
  // This differs from "<unassigned>", which is shown for a key that is missing.
  EXPECT_EQ(dialog.boxKey(boxOf("DPad Up")), std::nullopt);
  EXPECT_EQ(shown(dialog, "DPad Up"), "");
  // Leaving without touching the box keeps the stored name.
  RecordingUi ui;
  // close returns true for a non-blank name. A box the user never touched keeps its stored name,
  // so the settings stay byte for byte as before.
  EXPECT_TRUE(dialog.close("Cave", ui));
  EXPECT_EQ(settings.readString("cave", "DPad Up", ""), "JOY FIRE 2");
  EXPECT_TRUE(settings == before);
}

TEST_F(ControlConfigTest, PresetNotOfferedShowsNoChoice) {
  // The row names a preset that has a Control_Gone section but is missing from Control Defaults.
  // No choice is selected and every box reads "<unassigned>", even though that section holds
  // Button A=Q.
  row.control = "Gone";
  settings.writeString("Control_Gone", "Button A", "Q");
  ControlConfig dialog(settings, row);
  EXPECT_EQ(dialog.choice(), std::nullopt);
  EXPECT_FALSE(dialog.boxesEnabled());
  for (int box = 0; box < kButtonBoxCount; ++box) EXPECT_EQ(dialog.boxText(box), "<unassigned>");
}

TEST_F(ControlConfigTest, BlankNameIsRefusedAndANameRenamesTheRow) {
  ControlConfig dialog(settings, row);
  RecordingUi ui;
  // An empty name and a name made only of spaces are both refused. Each refusal adds one message
  // and leaves Filename as it was.
  for (const char* blank : {"", "   "}) {
    EXPECT_FALSE(dialog.close(blank, ui));
    EXPECT_EQ(settings.readString("cave", "Filename", ""), "Cave");
  }
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "ROM Name cannot be blank. Enter a valid ROM name.");
  EXPECT_EQ(ui.messages[0].caption, "TMB Error");

  // A long name is cut to its first 15 characters, "A Much Longer N". The cut name goes to both
  // the row and Filename, with no further message.
  EXPECT_TRUE(dialog.close("A Much Longer Name Than Fits", ui));
  EXPECT_EQ(row.romName, "A Much Longer N");
  EXPECT_EQ(settings.readString("cave", "Filename", ""), "A Much Longer N");
  EXPECT_EQ(ui.messages.size(), 2u);
}

// The machine: a 48K snapshot's follows the choice; a file that names its machine (a 128
// snapshot, a tape with a hardware block) runs there, and the dialog refuses the other machine
// and writes nothing.
TEST_F(ControlConfigTest, MachineChoiceAndTheFilesThatNameTheirs) {
  // A missing Machine key reads as 48K, and the choice stays enabled while no file machine is set.
  ControlConfig dialog(settings, row);
  EXPECT_EQ(dialog.machine(), Machine::k48K) << "no key";
  EXPECT_TRUE(dialog.machineEnabled());
  // chooseMachine returns an optional refusal text. An empty result, which tests false, means the
  // choice was accepted and written as "128K" or "48K".
  EXPECT_FALSE(dialog.chooseMachine(Machine::k128K));
  EXPECT_EQ(settings.readString("cave", "Machine", ""), "128K");
  EXPECT_EQ(dialog.machine(), Machine::k128K);
  EXPECT_FALSE(dialog.chooseMachine(Machine::k48K));
  EXPECT_EQ(settings.readString("cave", "Machine", ""), "48K");

  // The bool in FileMachine separates a snapshot from a tape, as the first two refusal texts show
  // for the same 128 machine.
  struct Case {
    FileMachine own;
    const char* refusal;  // of the other machine
  };
  const Case cases[] = {
      {{Machine::k128K, false}, "is a Spectrum 128 snapshot: it runs only on a Spectrum 128, not on a 48K"},
      {{Machine::k128K, true},
       "is a tape whose hardware block names the Spectrum 128: it runs only on a Spectrum 128, not on a 48K"},
      {{Machine::k48K, true},
       "is a tape whose hardware block names the Spectrum 48K: it runs only on a 48K, not on a Spectrum 128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The Machine key is removed before each case, so the last check proves that neither choice
    // wrote it.
    settings.deleteKey("cave", "Machine");
    dialog.setFileMachine(c.own);
    EXPECT_EQ(dialog.machine(), c.own.machine);
    EXPECT_FALSE(dialog.machineEnabled());
    const Machine other = c.own.machine == Machine::k48K ? Machine::k128K : Machine::k48K;
    // value_or("(taken)") turns an accepted choice into text that cannot equal the refusal, so an
    // acceptance fails the comparison.
    EXPECT_EQ(dialog.chooseMachine(other).value_or("(taken)"), c.refusal);
    // Choosing the file's own machine is accepted but still writes nothing.
    EXPECT_FALSE(dialog.chooseMachine(c.own.machine));
    EXPECT_EQ(settings.readString("cave", "Machine", "(none)"), "(none)") << "nothing written";
  }
}

// Checks that every button key appears in exactly one box set equal to kButtonKeys. Each box's x
// must lie inside the panel, and y + 21 may reach kPanelHeight but not pass it.
TEST(ButtonBoxes, EveryButtonOnceAndInsideThePanel) {
  std::set<std::string> keys;
  for (const ButtonBox& box : kButtonBoxes) {
    keys.insert(box.buttonKey);
    EXPECT_GE(box.x, 0);
    EXPECT_LT(box.x, kPanelWidth);
    EXPECT_LT(box.y + 21, kPanelHeight + 1);
  }
  EXPECT_EQ(keys, std::set<std::string>(kButtonKeys.begin(), kButtonKeys.end()));
  // "<unassigned>" is the first entry of the key list. The lookup is case-sensitive, so "space" is
  // not found although "SPACE" is a key.
  EXPECT_EQ(keyListIndex("<unassigned>"), 0);
  EXPECT_EQ(keyListIndex("JOY FIRE"), 45);
  EXPECT_EQ(keyListIndex("space"), std::nullopt);
}

}  // namespace
}  // namespace tmb

namespace tmb {
namespace {

// The dialog edits the row that the list holds, not a copy. After Custom is chosen and the dialog
// is closed, row 1 (the zed.sna game, whose section is "zed") shows the new name and control,
// while row 0 keeps Kempston.
TEST(ControlConfigOnTheList, EditsTheSelectedRowInPlace) {
  SettingsFile settings = SettingsFile::parse(kIni);
  RomList list;
  list.addGames(settings, {"/g/zed.sna", "/g/abc.z80"}, "Kempston");
  list.selectOnly(1);
  ControlConfig dialog(settings, list.row(*list.selectedRow()));
  dialog.choose(2);
  RecordingUi ui;
  ASSERT_TRUE(dialog.close("Zed Two", ui));
  EXPECT_EQ(list.rows()[1].romName, "Zed Two");
  EXPECT_EQ(list.rows()[1].control, "Custom");
  EXPECT_EQ(settings.readString("zed", "Filename", ""), "Zed Two");
  EXPECT_EQ(list.rows()[0].control, "Kempston");
}

}  // namespace
}  // namespace tmb
