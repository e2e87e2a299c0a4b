// "Resume": when the menu opens and before the GBA sleeps, the running game's
// state goes to SRAM with its identity on this cartridge; at the next
// power-on the cartridge skips the intro and the menu and goes on with it.
//
// The record is a DiffState (frontend/diff_state.h) of the running directory
// game, at a fixed place: kResume64K or kResume32K (system/memory_map.h).
#ifndef TAMBERLIN_FRONTEND_RESUME_H
#define TAMBERLIN_FRONTEND_RESUME_H

#include <stdint.h>

#include "frontend/diff_state.h"

namespace tmb {

// Where the record lies on this SRAM (by its size).
uint32_t resumePlace();
uint32_t resumePlaceEnd();

// The menu opens or the GBA goes to sleep: with "Resume" on, the running
// directory game's state is written (a Pogoshell start has no directory).
// A state that does not fit leaves no record and says so on the StatusLine.
void writeResume();

// At power-on, once the settings and the directory are read: with "Resume"
// on and an intact record of a game on this cartridge, that game goes on
// where it was; true then. A damaged record is ignored and noted for
// showResumeNote.
bool resumeAtBoot();

// FrontEndState::resumeNote: a damaged record was ignored at power-on; the
// menu opening over the first game (which has not been played yet).
constexpr uint8_t kResumeNoteDamaged = 1;
constexpr uint8_t kResumeNoteFirstMenu = 2;

// The note of a damaged record, on the StatusLine of the menu that opens over
// the first game (it stays until drawStatusLine).
void showResumeNote();

// "Reset Emulator", "Reset ROM" or another game taken from the selector: the
// record no longer holds what runs, so the next power-on starts afresh. With
// Resume off nothing is written.
void forgetResume();

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_RESUME_H
