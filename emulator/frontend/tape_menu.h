// The Tape menu of a tape game: Play or Stop, Rewind, the list of blocks to
// go on from, the game's tapes (when it has several) and where the tape stands. Its rows follow the tape, so the
// menu is written into RAM whenever the engine asks for it.
#ifndef TAMBERLIN_FRONTEND_TAPE_MENU_H
#define TAMBERLIN_FRONTEND_TAPE_MENU_H

#include <stdint.h>

#include "frontend/menu_tree.h"
#include "system/memory_map.h"

namespace tmb {

// EWRAM room for the menu built last (header, ten items, the end word).
constexpr uint32_t kTapeMenuBuffer = kTapeMenuState;
constexpr uint32_t kTapeMenuBufferSize = 0x180;

// kTapeMenu or kTapeBlocksMenu as the tape stands now.
const MenuHeader* tapeMenu(uint32_t id);

// The label of block `index` as the list shows it (at most 21 characters).
void tapeBlockLabel(uint32_t image, uint32_t index, char out[kMenuTextBytes]);

// Menu routines.
void tapePlayStop(uint32_t);
void tapeRewind(uint32_t);
void tapeChooseBlock(uint32_t);
void tapeMoreBlocks(uint32_t);
void tapeBlocksEntered(uint32_t);
// "Tape 1 of 2: Next": the game's next tape (after the last, the first) in,
// at its start and stopped.
void tapeNextTape(uint32_t);
// "Start": how a tape game starts from the selector or a reset, the state the
// builder loaded (when the cartridge carries one) or its tape played whole.
void tapeStartChoice(uint32_t);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_TAPE_MENU_H
