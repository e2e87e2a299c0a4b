// Starting a tape game as a Spectrum starts: the machine reset, the ROM
// running from 0, and LOAD "" typed once it is up (machine/tape/tape_deck.h).
#ifndef TAMBERLIN_FRONTEND_TAPE_GAME_H
#define TAMBERLIN_FRONTEND_TAPE_GAME_H

#include <stdint.h>

namespace tmb {

// `image` is the GBA address of the tape image (layout/tape_image.h);
// `machine` kMachine48 or kMachine128 (machine/paging.h). A 128 starts as its
// SPECTRUM command leaves it: 48 BASIC in the 48K ROM, which carries the
// trap, with paging unlocked, so its loader may page RAM and load into any
// page.
void startTapeGame(uint32_t image, uint8_t machine = 0);

// A tape game started from the state the builder reached by loading its
// tape (layout/tape_image.h): the machine, memory and tape position of that
// moment; the game's name and controls stay as the directory gave them.
// False, nothing changed, when the image carries no intact state.
bool startLoadedTape(uint32_t image);
// The loaded state's address, or 0 when the image carries none.
uint32_t tapeLoadedState(uint32_t image, uint32_t* length = nullptr);

// No tape (a snapshot game) and the ROM as it came.
void ejectTape();

// The tape image's loading screen (6,912 bytes), or 0 when it has none.
uint32_t tapeLoadingScreen(uint32_t image);

// A still picture of a tape game for the game selector: its loading screen
// (or the empty screen of a Spectrum just switched on) on a machine that
// waits with interrupts off, and no tape in the deck.
void showTapePreview(uint32_t image);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_TAPE_GAME_H
