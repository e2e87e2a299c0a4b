// The frame-end handler of the front end's current mode (1-7: the menu, the
// game selector, the intro). Defined by the image, not by the machine.
#ifndef TAMBERLIN_MACHINE_FRONT_END_HOOK_H
#define TAMBERLIN_MACHINE_FRONT_END_HOOK_H

#include <stdint.h>

#include "gba/attributes.h"

namespace tmb {

TMB_LONG_CALL void frontEndFrame(uint8_t mode);

// L + R + Select are held: the GBA is about to sleep ("Resume" saves the game first).
TMB_LONG_CALL void frontEndBeforeSleep();

// The "Auto" controls' watch has ended (machine/input_watch.h): its counts
// are in the InputWatch.
TMB_LONG_CALL void inputWatchEnded();

// A program's SAVE reached SA-BYTES (machine/tape/rom_save_trap.h): the block
// of `length` bytes from Z80 address `from` (as paged now), behind `flag`, is
// to go to the running game's saved tape. The program goes on as after a
// good save, whatever becomes of the block.
TMB_LONG_CALL void romSavedBlock(uint8_t flag, uint16_t from, uint16_t length);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_FRONT_END_HOOK_H
