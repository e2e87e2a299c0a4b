// The running game's cheats: found in the cartridge's cheat table when the game
// loads, listed by the "Cheat Database" menu with a tick box each, applied and
// taken back; and "Insert Poke", one value written where the user says.
#ifndef TAMBERLIN_FRONTEND_CHEATS_H
#define TAMBERLIN_FRONTEND_CHEATS_H

#include <stddef.h>
#include <stdint.h>

#include "frontend/menu_tree.h"
#include "layout/cheats.h"
#include "system/memory_map.h"

namespace tmb {

// EWRAM between the NameBuffer and the screen marks.
struct CheatState {
  uint32_t gameCheats;                      // cartridge address of the game's GameCheats; 0: none
  uint8_t ticked[TMB_CHEATS_PER_GAME];      // the Cheat Database's tick boxes
  uint8_t reserved[2];
  int16_t pokeHigh;                         // Insert Poke: address / 256 (64-255)
  int16_t pokeLow;                          // address % 256
  int16_t pokeValue;                        // 0-255; also the value of a cheat that asks for one
  uint16_t reserved2;
  uint8_t saved[TMB_CHEAT_SAVED_SLOTS];     // values read before applying, for pokes without an original
  MenuHeader menu;                          // the Cheat Database as the engine reads it
  MenuItem rows[kMenuRows];
  uint32_t end;
};
static_assert(kNameBuffer + kNameBufferSize <= kCheatState, "the cheat state follows the NameBuffer");
static_assert(kCheatState + sizeof(CheatState) <= kScreenMarks, "the cheat state ends before the screen marks");
static_assert(offsetof(CheatState, pokeHigh) == 16, "CheatState.pokeHigh");
static_assert(offsetof(CheatState, menu) % 4 == 0, "the menu is word aligned");

CheatState& cheatState();

// A game was loaded: its cheats (directory entry `index`, or none for a
// Pogoshell start), every box unticked; the Insert Poke values kept in range.
void cheatsForGame(uint32_t index, bool fromDirectory);

// The Cheat Database menu in RAM, built for the running game.
void buildCheatDatabase();
const MenuHeader* cheatDatabaseMenu();

// Applies or takes back cheat `row` as its tick box now says.
void cheatTicked(uint32_t row);

// Insert Poke: the values back in range after a change; the poke itself.
void clampPoke();
void insertPoke();

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_CHEATS_H
