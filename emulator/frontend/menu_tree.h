// The menu tree as data: every menu is a MenuHeader, its MenuItems and a zero
// word, interpreted by the engine in menu.cpp. Submenus and routines are named
// by number, variables and slots by their GBA address, so the same tree runs
// on the cartridge and in the host twin.
#ifndef TAMBERLIN_FRONTEND_MENU_TREE_H
#define TAMBERLIN_FRONTEND_MENU_TREE_H

#include <stddef.h>
#include <stdint.h>

namespace tmb {

constexpr uint32_t kMenuTextBytes = 22;
constexpr uint32_t kNumberTextBytes = 19;  // a number's text ends before its bounds
constexpr uint32_t kMenuRows = 10;

struct alignas(4) MenuHeader {
  char title[kMenuTextBytes];  // NUL-terminated, then blanks
  uint8_t lastIndex;           // number of items - 1
  uint8_t icon;                // 0-15
};
static_assert(sizeof(MenuHeader) == 24, "MenuHeader is 24 bytes");
static_assert(offsetof(MenuHeader, lastIndex) == 22, "MenuHeader.lastIndex");
static_assert(offsetof(MenuHeader, icon) == 23, "MenuHeader.icon");

// Bytes 19-21 of a number's text field hold its bounds and step.
constexpr uint32_t kNumberUpper = 19;  // upper bound / 16, signed
constexpr uint32_t kNumberLower = 20;  // lower bound / 16, signed
constexpr uint32_t kNumberStep = 21;

struct alignas(4) MenuItem {
  char text[kMenuTextBytes];  // NUL-terminated, then blanks
  uint8_t zero;
  uint8_t type;     // ItemType
  uint32_t target;  // submenu, variable address or routine, by type
  uint32_t extra;   // routine after a change, or a slot address
};
static_assert(sizeof(MenuItem) == 32, "MenuItem is 32 bytes");
static_assert(offsetof(MenuItem, zero) == 22, "MenuItem.zero");
static_assert(offsetof(MenuItem, type) == 23, "MenuItem.type");
static_assert(offsetof(MenuItem, target) == 24, "MenuItem.target");
static_assert(offsetof(MenuItem, extra) == 28, "MenuItem.extra");

enum ItemType : uint8_t {
  kItemSubmenu = 1,  // target menu, extra routine after entering
  kItemChoice = 2,   // target byte, extra routine after a change
  kItemAction = 3,   // target routine
  kItemToggle = 4,   // target byte, extra routine after a change
  kItemGameList = 5,
  kItemBack = 6,
  kItemSlot = 7,     // target slot routine, extra slot address
  kItemNumber = 8,   // target signed 16-bit value, extra routine after a change
  kItemKey = 9,      // target ControlMap byte
};

// Menu numbers: what a submenu item's target and a MenuStack entry hold.
// 0 is the stack's sentinel.
enum MenuId : uint8_t {
  kNoMenu,
  kMainMenu,
  kPogoshellMainMenu,
  kResetMenu,
  kResetRomMenu,
  kResetEmulatorMenu,
  kSaveMenu,
  kSelectSaveSlotMenu,
  kSaveSramMenu,
  kLoadMenu,
  kSelectLoadSlotMenu,
  kLoadSramMenu,
  kVideoMenu,
  kVideoModeMenu,
  kCustomModeMenu,
  kVideoEffectsMenu,
  kVideoBrightnessMenu,
  kAudioMenu,
  kEmulationMenu,
  kFrameskipMenu,
  kRRegisterMenu,
  kRendererMenu,
  kControlMenu,
  kRedefineControlsMenu,
  kQuickRedefineMenu,
  kVirtualKeyboardMenu,
  kCheatMenu,
  // A tape game's main menus carry "Tape"; the Tape menus are built in RAM
  // as the tape stands (tape_menu.h).
  kTapeMainMenu,
  kTapePogoshellMainMenu,
  kTapeMenu,
  kTapeBlocksMenu,
  kInsertPokeMenu,
  kCheatDatabaseMenu,  // built in RAM for the running game (frontend/cheats.h)
  kAyStereoMenu,
  kMenuCount
};

// Routine numbers for item targets and extras; 0 runs nothing. Each routine
// takes one word (the slot address for the slot routines).
enum RoutineId : uint8_t {
  kNoRoutine,
  kRoutineResetRom,
  kRoutineResetEmulator,
  kRoutineExitToPogoshell,
  kRoutineApplyVideoMode,
  kRoutineConfigureCustom,
  kRoutineApplyCustomGeometry,
  kRoutineApplyColours,
  kRoutineApplyScanlines,
  kRoutineApplyAudio,
  kRoutineQuickKempston,
  kRoutineQuickCursor,
  kRoutineSaveSlot,
  kRoutineLoadSlot,
  kRoutineTapePlayStop,
  kRoutineTapeRewind,
  kRoutineTapeBlock,
  kRoutineTapeMore,
  kRoutineTapeBlocksEntered,
  kRoutineClampPoke,
  kRoutineInsertPoke,
  kRoutineOpenCheatDatabase,
  kRoutineCheatTicked,
  kRoutineForgetGameSettings,
  kRoutineTapeStart,
  kRoutineQuickAuto,
  kRoutineControlEntered,
  kRoutineTapeNext,
  kRoutineSavedTape,
  kRoutineClearSavedTape,
  kRoutineCount
};

// Header of every menu, by MenuId (entry 0 is null).
extern const MenuHeader* const MenuTree[kMenuCount];

inline const MenuItem* menuItems(const MenuHeader* menu) { return reinterpret_cast<const MenuItem*>(menu + 1); }

// ValueGlyphs into the GlobalsBlock scratch (0xE0), NUL-terminated: a boxed
// signed number, or the key-cap label of a SpectrumKeyCode.
void numberGlyphs(uint16_t value);
void keyGlyphs(uint8_t code);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_MENU_TREE_H
