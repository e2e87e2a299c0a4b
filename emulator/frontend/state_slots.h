// SavedStates: the machine frozen into slot 1, slot 2, the selector backup
// (EWRAM) or the SRAM slot, and brought back from there.
#ifndef TAMBERLIN_FRONTEND_STATE_SLOTS_H
#define TAMBERLIN_FRONTEND_STATE_SLOTS_H

#include <stdint.h>

namespace tmb {

// A slot is named by its address: kStateSlot1, kStateSlot2,
// kSelectorBackupState (EWRAM) or kSramStateSlot (SRAM, byte access).
void saveState(uint32_t slot);
// Does nothing when the slot holds no SavedState.
void loadState(uint32_t slot);
// The game name of a full slot, else "* Empty *"; `out` gets at most 31
// characters and a NUL.
void slotName(uint32_t slot, char out[32]);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_STATE_SLOTS_H
