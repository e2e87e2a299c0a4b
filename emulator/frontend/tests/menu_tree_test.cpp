// The menu tree as bytes: header and item layout, every title and row text,
// icons, last indices, terminators, and what each row points at.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu_tree.h"
#include "input/control_menu_data.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb::test {
namespace {

// What a row edits or opens: a menu for type 1, a GlobalsBlock offset for
// types 2, 4 and 8, a ControlMap byte for type 9, a slot for type 7; 0 else.
struct Row {
  // The text the item's own text field must hold, ended by a NUL and padded with blanks.
  const char* text;
  // One of the kItem values; compared with byte 23 of the item and used to pick which of the
  // checks below apply to `what`.
  uint8_t type;
  // Defaults to 0, so Back, Action and game-list rows can be written with two fields; the layout
  // test never compares `what` for those types.
  uint32_t what = 0;
};

// One menu as the test expects to find it. `id` indexes MenuTree, `title` fills the header's first
// 22 bytes, `icon` is header byte 23, and `rows` are laid out 32 bytes apiece from byte 24.
struct ExpectedMenu {
  MenuId id;
  const char* title;
  uint8_t icon;
  std::vector<Row> rows;
};

// Short aliases so each row of the table fits on one line; the values are the kItem constants
// themselves.
constexpr uint8_t kSub = kItemSubmenu, kChoice = kItemChoice, kAction = kItemAction, kToggle = kItemToggle,
                  kList = kItemGameList, kBack = kItemBack, kSlot = kItemSlot, kNumber = kItemNumber,
                  kKey = kItemKey;

// The eight rows every main menu shows after its first row; withFirst and withTape build the main
// menus from it, so a change here reaches all four.
const std::vector<Row> kSharedMain = {
    {"Reset", kSub, kResetMenu},         {"Save", kSub, kSaveMenu},          {"Load", kSub, kLoadMenu},
    {"Video", kSub, kVideoMenu},         {"Audio", kSub, kAudioMenu},        {"Emulation", kSub, kEmulationMenu},
    {"Control", kSub, kControlMenu},     {"Cheats", kSub, kCheatMenu},
};

// Puts `first` ahead of the shared rows. For example, "Load New ROM" first gives nine rows, stored
// as last index 8.
std::vector<Row> withFirst(Row first) {
  std::vector<Row> rows{first};
  rows.insert(rows.end(), kSharedMain.begin(), kSharedMain.end());
  return rows;
}

// A tape game's main menus: "Tape" second.
std::vector<Row> withTape(Row first) {
  // Starts from the plain main menu's nine rows.
  std::vector<Row> rows = withFirst(first);
  // Inserting at begin() + 1 puts "Tape" right after the first row and pushes the shared rows down
  // one place, giving ten rows, last index 9.
  rows.insert(rows.begin() + 1, Row{"Tape", kSub, kTapeMenu});
  return rows;
}

// Built once, on the first call. Entries need not follow MenuId order, because the test looks each
// one up by `id`. There must be one entry per menu except kNoMenu.
const std::vector<ExpectedMenu>& expectedTree() {
  static const std::vector<ExpectedMenu> tree = {
      {kMainMenu, "Main Menu", 1, withFirst({"Load New ROM", kList})},
      {kPogoshellMainMenu, "Main Menu", 1, withFirst({"Exit to Pogoshell", kAction})},
      {kResetMenu, "Reset Menu", 3,
       {{"Reset ROM", kSub, kResetRomMenu}, {"Reset Emulator", kSub, kResetEmulatorMenu}}},
      {kResetRomMenu, "Reset ROM ?", 3, {{"No", kBack}, {"Yes", kAction}}},
      {kResetEmulatorMenu, "Reset Emulator ?", 3, {{"No", kBack}, {"Yes", kAction}}},
      {kSaveMenu, "Save Menu", 4, {{"Snapshot", kSub, kSelectSaveSlotMenu}, {"SRAM", kSub, kSaveSramMenu}}},
      {kSelectSaveSlotMenu, "Select Save Slot", 4,
       {{"Save Snapshot 1", kSlot, kStateSlot1}, {"Save Snapshot 2", kSlot, kStateSlot2}}},
      {kSaveSramMenu, "Save SRAM ?", 4, {{"Save SRAM", kSlot, kSramStateSlot}}},
      {kLoadMenu, "Load Menu", 5, {{"Snapshot", kSub, kSelectLoadSlotMenu}, {"SRAM", kSub, kLoadSramMenu}}},
      {kSelectLoadSlotMenu, "Select Load Slot", 5,
       {{"Load Slot 1", kSlot, kStateSlot1}, {"Load Slot 2", kSlot, kStateSlot2}}},
      {kLoadSramMenu, "Load SRAM ?", 5, {{"Load SRAM", kSlot, kSramStateSlot}}},
      {kVideoMenu, "Video Menu", 6,
       {{"Mode", kSub, kVideoModeMenu}, {"Effects", kSub, kVideoEffectsMenu},
        {"Brightness", kSub, kVideoBrightnessMenu}}},
      {kVideoModeMenu, "Video Mode", 6,
       {{"Full Screen", kChoice, 0x9F}, {"Scale X", kChoice, 0x9F}, {"Scale Y", kChoice, 0x9F},
        {"Scale X & Y", kChoice, 0x9F}, {"Platform Genre", kChoice, 0x9F}, {"Custom", kChoice, 0x9F},
        {"Configure Custom", kSub, kCustomModeMenu}}},
      {kCustomModeMenu, "Custom Mode", 6,
       {{"X Offset", kNumber, 0xA0}, {"Y Offset", kNumber, 0xA2}, {"X Length", kNumber, 0xA4},
        {"Y1 Length", kNumber, 0xA6}, {"Y2 Length", kNumber, 0xA8}, {"Y3 Length", kNumber, 0xAA}}},
      {kVideoEffectsMenu, "Video Effects", 6, {{"Black & White", kToggle, 0x9C}, {"Fake Scanlines", kToggle, 0x9E}}},
      {kVideoBrightnessMenu, "Video Brightness", 6,
       {{"Normal", kChoice, 0x9D}, {"Bright", kChoice, 0x9D}, {"Dark", kChoice, 0x9D}}},
      {kAudioMenu,
       "Audio Menu",
       7,
       {{"Enabled", kToggle, 0xBC},
        {"Tape Sound", kToggle, 0xBE},
        {"AY on 48K", kToggle, 0xF3},
        {"AY Stereo", kSub, kAyStereoMenu}}},
      {kEmulationMenu, "Emulation Menu", 8,
       {{"Frameskip", kSub, kFrameskipMenu}, {"R-Register", kSub, kRRegisterMenu}, {"Renderer", kSub, kRendererMenu},
        {"Pause on menu", kToggle, 0x80}, {"Throttle", kToggle, 0x81}, {"Show Intro", kToggle, 0xFB},
        {"Debugger", kToggle, 0x82}, {"Disassembler", kToggle, 0x83}, {"Forget Game Settings", kAction},
        {"Resume", kToggle, 0xFA}}},
      {kFrameskipMenu, "Frameskip Menu", 8,
       {{"0", kChoice, 0x84}, {"1", kChoice, 0x84}, {"2", kChoice, 0x84}, {"3", kChoice, 0x84}, {"Auto", kChoice, 0x84}}},
      {kRRegisterMenu, "R-Register Menu", 8,
       {{"Use T-State", kChoice, 0x85}, {"Increment +1", kChoice, 0x85}, {"Increment +2", kChoice, 0x85},
        {"Increment +3", kChoice, 0x85}}},
      {kRendererMenu, "Renderer Menu", 8,
       {{"Full (Fastest)", kChoice, 0x86}, {"Top", kChoice, 0x86}, {"Middle", kChoice, 0x86},
        {"Bottom", kChoice, 0x86}}},
      {kControlMenu, "Control Menu", 9,
       {{"Redefine", kSub, kRedefineControlsMenu}, {"Quick Redefine", kSub, kQuickRedefineMenu},
        {"Virtual Keyboard", kSub, kVirtualKeyboardMenu}}},
      {kRedefineControlsMenu, "Redefine Controls", 9,
       {{"Up", kKey, 6}, {"Down", kKey, 7}, {"Left", kKey, 5}, {"Right", kKey, 4}, {"A", kKey, 0}, {"B", kKey, 1},
        {"Select", kKey, 2}, {"Start", kKey, 3}, {"R Shoulder", kKey, 8}, {"L Shoulder", kKey, 9}}},
      {kQuickRedefineMenu, "Quick Redefine", 9, {{"Kempston", kAction}, {"Cursor", kAction}, {"Auto", kAction}}},
      {kVirtualKeyboardMenu, "Virtual Keyboard", 9,
       {{"Disable", kChoice, 0xCC}, {"Top Left", kChoice, 0xCC}, {"Top Right", kChoice, 0xCC},
        {"Bottom Left", kChoice, 0xCC}, {"Bottom Right", kChoice, 0xCC}}},
      {kCheatMenu, "Cheat Menu", 10,
       {{"Insert Poke", kSub, kInsertPokeMenu}, {"Cheat Database", kSub, kCheatDatabaseMenu}}},
      {kInsertPokeMenu, "Insert Poke", 10,
       {{"Addr Hi", kNumber, kCheatState + 16 - kGlobalsBlock}, {"Addr Lo", kNumber, kCheatState + 18 - kGlobalsBlock},
        {"Value", kNumber, kCheatState + 20 - kGlobalsBlock}, {"Poke", kAction}}},
      {kCheatDatabaseMenu, "Cheat Database", 10, {{"No cheats", kBack}}},
      {kTapeMainMenu, "Main Menu", 1, withTape({"Load New ROM", kList})},
      {kTapePogoshellMainMenu, "Main Menu", 1, withTape({"Exit to Pogoshell", kAction})},
      {kTapeMenu, "Tape Menu", 5,
       {{"Play", kAction}, {"Rewind", kAction}, {"Blocks", kSub, kTapeBlocksMenu}, {"Start: Loaded", kAction},
        {"Block", kAction}}},
      {kTapeBlocksMenu, "Tape Blocks", 5, {{"No blocks", kBack}}},
      {kAyStereoMenu, "AY Stereo", 7, {{"Mono", kChoice, 0xF4}, {"ABC", kChoice, 0xF4}, {"ACB", kChoice, 0xF4}}},
  };
  return tree;
}

// Lets offsets be checked as raw bytes against the layout the engine reads, not through the
// struct's field names.
const uint8_t* bytesOf(const MenuHeader* menu) { return reinterpret_cast<const uint8_t*>(menu); }

// A text field: the text, a NUL, blanks up to `end`.
void expectField(const uint8_t* field, const std::string& text, uint32_t end) {
  // The text and its NUL must fit before `end`. An ASSERT inside a void helper leaves only this
  // helper, so the caller's other checks still run.
  ASSERT_LT(text.size(), end);
  // Building the string stops at the first NUL, so this checks both the text and that a terminator
  // follows it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(field)), text);
  // For example, "No" with end 22: byte 2 is the NUL, and bytes 3 to 21 must all be ' '.
  for (uint32_t i = static_cast<uint32_t>(text.size()) + 1; i < end; ++i) EXPECT_EQ(field[i], ' ') << "byte " << i;
}

TEST(MenuTree, EveryMenuIsLaidOutAsTheEngineReadsIt) {
  // One expected entry for each id but kNoMenu, so a new menu fails here until it is added to the
  // table.
  ASSERT_EQ(expectedTree().size(), kMenuCount - 1u);
  // kNoMenu has no menu, and its slot in MenuTree holds null.
  EXPECT_EQ(MenuTree[kNoMenu], nullptr);
  for (const ExpectedMenu& want : expectedTree()) {
    SCOPED_TRACE(want.title);
    const MenuHeader* menu = MenuTree[want.id];
    ASSERT_NE(menu, nullptr);
    const uint8_t* b = bytesOf(menu);
    expectField(b, want.title, 22);
    // The header stores the last index, not the count. Reset Menu's two rows store 1.
    EXPECT_EQ(b[22], want.rows.size() - 1) << "last index";
    EXPECT_EQ(b[23], want.icon);
    for (uint32_t r = 0; r < want.rows.size(); ++r) {
      SCOPED_TRACE(want.rows[r].text);
      // Item r starts at 24 + 32·r, so row 2 starts at byte 88.
      const uint8_t* item = b + 24 + 32 * r;
      const Row& row = want.rows[r];
      // A number row's text must end by byte 19, because bytes 19 to 21 hold its upper bound,
      // lower bound and step (see the next test).
      expectField(item, row.text, row.type == kNumber ? 19 : 22);
      EXPECT_EQ(item[22], 0);
      EXPECT_EQ(item[23], row.type);
      uint32_t target, extra;
      // memcpy reads the words at item offsets 24 and 28 without assuming alignment, in host byte
      // order.
      std::memcpy(&target, item + 24, 4);
      std::memcpy(&extra, item + 28, 4);
      // Action, Back and game-list rows fall to the default case, and their target and extra words
      // are not checked here.
      switch (row.type) {
        case kSub:
          EXPECT_EQ(target, row.what);
          break;
        case kChoice:
        case kToggle:
        case kNumber:
          // For example, "Black & White" must point at kGlobalsBlock + 0x9C.
          EXPECT_EQ(target, kGlobalsBlock + row.what);
          break;
        case kKey:
          // Key rows point into the ControlMap at globals offset 0x50. "Up", with ControlMap byte
          // 6, must point at kGlobalsBlock + 0x56.
          EXPECT_EQ(target, kGlobalsBlock + 0x50 + row.what);
          EXPECT_EQ(extra, 0u);
          break;
        case kSlot:
          EXPECT_EQ(extra, row.what);
          // A slot row keeps its slot number in the extra word. Its target is only checked to be
          // set here; its upper bound is checked in the last test.
          EXPECT_NE(target, 0u);
          break;
        default:
          break;
      }
    }
    // The word after the last item is zero: its first text byte ends the list.
    const uint8_t* end = b + 24 + 32 * want.rows.size();
    // Comparing vectors makes a failure print all four bytes at once.
    EXPECT_EQ(std::vector<uint8_t>(end, end + 4), std::vector<uint8_t>(4, 0));
  }
}

// Bounds are stored as signed bytes in sixteenths. X Offset's range of −64 to 64 is stored as −4
// (0xFC) and 4; X Length's upper bound of 256 is stored as 16.
TEST(MenuTree, NumbersCarryTheirBoundsAndStep) {
  struct Bounds {
    const char* text;
    int lower, upper, step;
  };
  const Bounds bounds[] = {{"X Offset", -64, 64, 1},  {"Y Offset", -64, 64, 1},  {"X Length", 0, 256, 4},
                           {"Y1 Length", 0, 64, 1},   {"Y2 Length", 0, 64, 1},   {"Y3 Length", 0, 64, 1}};
  // menuItems gives the item array that follows the header, so these offsets are relative to each
  // 32-byte item.
  const MenuItem* items = menuItems(MenuTree[kCustomModeMenu]);
  for (uint32_t r = 0; r < 6; ++r) {
    SCOPED_TRACE(bounds[r].text);
    const uint8_t* item = reinterpret_cast<const uint8_t*>(&items[r]);
    // The int8_t cast keeps negative lower bounds negative before scaling.
    EXPECT_EQ(static_cast<int8_t>(item[19]) * 16, bounds[r].upper);
    EXPECT_EQ(static_cast<int8_t>(item[20]) * 16, bounds[r].lower);
    EXPECT_EQ(item[21], bounds[r].step);
  }
}

// The Redefine menu and RedefineEntries must agree entry for entry, in both the label and the
// ControlMap byte each row writes.
TEST(MenuTree, RedefineRowsMatchTheControlMenuData) {
  const MenuItem* items = menuItems(MenuTree[kRedefineControlsMenu]);
  // Only the first kRedefineEntryCount rows are compared.
  for (uint32_t r = 0; r < kRedefineEntryCount; ++r) {
    EXPECT_STREQ(items[r].text, RedefineEntries[r].label);
    EXPECT_EQ(items[r].target, kGlobalsBlock + 0x50 + RedefineEntries[r].controlMapByte);
  }
}

TEST(MenuTree, NoMenuHasMoreThanTenRowsAndEverySubmenuExists) {
  // Each menu is dereferenced without a null check, so every id from 1 to kMenuCount − 1 must have
  // a menu.
  for (uint32_t id = 1; id < kMenuCount; ++id) {
    const MenuHeader* menu = MenuTree[id];
    // Keeps every menu within kMenuRows rows.
    EXPECT_LT(menu->lastIndex, kMenuRows);
    EXPECT_LT(menu->icon, 16);
    for (uint32_t r = 0; r <= menu->lastIndex; ++r) {
      const MenuItem& item = menuItems(menu)[r];
      // Relies on kItemSubmenu and kItemKey being the lowest and highest type values, so any other
      // byte fails here.
      EXPECT_GE(item.type, kItemSubmenu);
      EXPECT_LE(item.type, kItemKey);
      if (item.type == kItemSubmenu) {
        // A submenu's target must lie strictly between kPogoshellMainMenu and kMenuCount, so it
        // always indexes MenuTree.
        EXPECT_GT(item.target, static_cast<uint32_t>(kPogoshellMainMenu)) << item.text;
        EXPECT_LT(item.target, static_cast<uint32_t>(kMenuCount)) << item.text;
      }
      if (item.type == kItemAction || item.type == kItemSlot) {
        // The targets of Action and Slot rows must stay below kRoutineCount.
        EXPECT_LT(item.target, uint32_t{kRoutineCount});
      }
    }
  }
}

}  // namespace
}  // namespace tmb::test
