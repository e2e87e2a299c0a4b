// Settings remembered per game in SRAM: the video mode, the custom geometry,
// the frameskip and the controls a user chose in the menu for the running
// game come back when that game starts again. Games without a record of their
// own start with the global settings (and the builder's video mode for them).
//
// The table, at kGameSettings64K or kGameSettings32K by the SRAM's size:
//   0   8  "TMBGAMES"        8  2  record count   10  2  record size (40)
//   12  1  the format's version (kGameTableVersion; 0 in tables made before versions, the same
//          format)   13  3  0
//   16  40 x count records:
//     0  15  game name as the directory has it    15  1  0xFF never used, 0 free, 1 used,
//                                                         2 used, the controls "Auto"
//     16  24 GameFields (system/settings.h): the settings kept per game, then the ControlMap
// A cartridge whose SRAM has no table (the layout before per-game settings)
// starts without per-game settings; the table is made at the first record.
//
// "Auto" controls (input/auto_controls.h): a game whose directory entry has
// kRomEntryAutoControls, or whose record is marked 2, starts with the entry's
// (or the record's) keys and watches its INs in its first seconds and after
// every close of the menu; the pad then gets the joystick the game read most.
// Keys the user sets in the menu end that for the game (its record is marked
// 1); "Auto" in "Quick Redefine" brings it back. A cartridge from before
// takes a record marked 2 for a free one.
#ifndef TAMBERLIN_FRONTEND_GAME_SETTINGS_H
#define TAMBERLIN_FRONTEND_GAME_SETTINGS_H

#include <stdint.h>

#include "system/globals.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace tmb {

constexpr uint32_t kGameTableHeader = 16;
constexpr uint32_t kGameTableVersionOffset = 12;
constexpr uint8_t kGameTableVersion = 1;
constexpr uint32_t kGameRecordSize = 40;
constexpr uint32_t kGameRecordsIn64K = (kGameSettings64KEnd - kGameSettings64K - kGameTableHeader) / kGameRecordSize;
constexpr uint32_t kGameRecordsIn32K = (kGameSettings32KEnd - kGameSettings32K - kGameTableHeader) / kGameRecordSize;
static_assert(kGameRecordsIn64K == 396, "the record count a 64 KB SRAM's table header holds");
static_assert(kGameRecordsIn32K == 812, "the record count a 32 KB SRAM's table header holds");
// New records stop below the saved tape's room (frontend/saved_tape.h).
constexpr uint32_t kGameRecordsUsable64K = (kSavedTape64K - kGameSettings64K - kGameTableHeader) / kGameRecordSize;
constexpr uint32_t kGameRecordsUsable32K = (kSavedTape32K - kGameSettings32K - kGameTableHeader) / kGameRecordSize;
static_assert(kGameRecordsUsable64K == 191, "games remembered on a 64 KB SRAM");
static_assert(kGameRecordsUsable32K == 198, "games remembered on a 32 KB SRAM");
static_assert(kGameSettings64K >= kSramStateSlot + kSavedStateSize, "the table starts behind the SRAM slot");

struct RunningGame {
  char name[16];        // the running game's name as the directory has it
  uint32_t entry;       // its directory entry; 0 in Pogoshell mode
  uint32_t record;      // SRAM address of its record; 0: none
  uint32_t builderMode; // the entry's video mode + 1; 0: none
  GameFields applied;   // the values in effect since the load or the last save
  uint8_t autoControls; // the controls are "Auto"
  uint8_t appliedAuto;  // ... as the record (or the entry) has it
  uint8_t autoFound;    // the Scheme the last watch found (kSchemeNone: none yet)
  uint8_t autoMap[10];  // the keys Auto set last: other keys are the user's
};

struct GameSettingsState {
  RunningGame running;
  RunningGame kept;     // while the selector is open: the game it may come back to ...
  GameFields keptNow;   // ... and the values it had then
};
static_assert(kGameSettingsState + sizeof(GameSettingsState) <= kFrontEndState &&
                  kFrontEndState + kFrontEndStateSize <= kScreenMarks,
              "the state ends before the front end's, which ends before the screen marks");
static_assert(kKeyboardState + kKeyboardStateSize <= kScreenMarks, "the keyboard's state ends before the screen marks");

// The directory entry at `entry` was loaded (its ControlMap taken): its record's
// values replace the globals', else the global ones (and `builderMode`, the
// entry's video mode plus one, when not 0) come back; then they are applied.
void gameLoaded(uint32_t entry, uint8_t builderMode);
// A Pogoshell start: no per-game settings.
void gameLoadedWithoutName();

// At the menu's close: values that changed since the load go into the running
// game's record. True when the game's values are its own (a record, or the
// builder's video mode): they are then no global setting.
bool rememberGameSettings();

// The selector opens: the running game's settings are kept; it was left
// without taking a game: they come back, with the game.
void keepGameSettings();
void restoreGameSettings();

// "Forget Game Settings": the record goes; the global values and the
// directory's ControlMap (and its "Auto") come back.
void forgetGameSettings();

// Whether a record at or past `address` may hold a game's settings: a table
// made before "Resume" or the saved tape may have records in what is now
// their room (frontend/resume.h, frontend/saved_tape.h). Records are taken
// first come, so none lies past the first one never used.
bool gameRecordsReach(uint32_t address);

// The menu has closed: a game with "Auto" controls watches its INs again.
void autoControlsMenuClosed();

// "Auto" of "Quick Redefine": the running game's controls find themselves again.
void chooseAutoControls();

// A state slot's load brought its ControlMap: for a game with "Auto" controls
// they are the ones Auto set, no keys of the user's.
void controlMapLoaded();

// What the Control Menu shows: "Controls: Auto (Sinclair 1)", "Controls: Auto
// (none yet)" or "Controls: set by hand".
const char* controlsText();

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_GAME_SETTINGS_H
