// SavedStates: the machine frozen into slot 1, slot 2, the selector backup
// (EWRAM) or the SRAM slot, and brought back from there. A 48K's state keeps
// its RAM as it is; a 128's is packed (frontend/packed_state.h).
#ifndef TAMBERLIN_FRONTEND_STATE_SLOTS_H
#define TAMBERLIN_FRONTEND_STATE_SLOTS_H

#include <stdint.h>

namespace tmb {

// FrontEndState::backupMachine when a 128's backup did not fit: returning
// from the selector starts the game again.
constexpr uint8_t kBackupLost = 0xFF;

// A slot is named by its address: kStateSlot1, kStateSlot2,
// kSelectorBackupState (EWRAM) or kSramStateSlot (SRAM, byte access).
// False when the state did not fit (the StatusLine says so for a slot of
// the menu, and the slot keeps what it held) or the SRAM has no slot.
// The backup also notes the machine it was saved from (backupMachine).
bool saveStateIn(uint32_t slot);
// Either form into either machine: the state's machine runs after it.
// False, with nothing changed, when the slot holds no intact SavedState.
bool loadStateFrom(uint32_t slot);
// The same for the menu's routines.
void saveState(uint32_t slot);
void loadState(uint32_t slot);
// The state the builder stored behind a tape image (layout/tape_image.h), in
// either form, read where it lies on the cartridge: `length` bytes at `at`.
// False, with nothing changed, when it is not an intact state.
bool loadStateAt(uint32_t at, uint32_t length);
// The running machine's state written at `at` in the form saveStateIn gives
// it (the 48K form, or a 128's packed for kPackedInTape), for the builder's
// host run. Returns its size; 0 when it needs more than `capacity` bytes.
uint32_t saveStateAt(uint32_t at, uint32_t capacity);

// The parts every form keeps in the same place (the signature's 12 bytes
// are the caller's): the name at 12, the kept globals at 44 (with the
// format's version) and the tape deck's part at `tapeOffset`; written and
// read a byte at a time (SRAM). The load takes the name, registers,
// ControlMap and tape; the machine's memory and paging are the caller's.
void saveStateCommon(uint32_t at, uint32_t tapeOffset);
void loadStateCommon(uint32_t at, uint32_t tapeOffset);
// Whether the state at `at` is of a format version this build reads.
bool stateVersionKnown(uint32_t at);

// The game name of a slot holding an intact state, "* Damaged *" for one
// whose state a load refuses as damaged, else "* Empty *"; `out` gets at
// most 31 characters and a NUL.
void slotName(uint32_t slot, char out[32]);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_STATE_SLOTS_H
