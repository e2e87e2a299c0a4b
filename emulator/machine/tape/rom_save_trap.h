// Instant save for the ROM's own tape writer. SA-BYTES (entry 0x04C2 in the
// 48K ROM and in the ROMs that keep its layout) writes a flag byte, the data
// and a parity byte to the MIC bit, seconds of pilot and pulses that no tape
// hears here. The machine puts the core's trap opcode over the first two
// bytes of its LD HL,SA/LD-RET; the trap hands the block to the front end's
// saved tape (machine/front_end_hook.h: romSavedBlock) and leaves the
// registers as the routine's byte loop leaves them after a good save, going
// on at SA/LD-RET, which the ROM runs itself (border, BREAK check, EI).
#ifndef TAMBERLIN_MACHINE_ROM_SAVE_TRAP_H
#define TAMBERLIN_MACHINE_ROM_SAVE_TRAP_H

#include <stdint.h>

#include "z80/z80_state.h"

namespace tmb {

constexpr uint32_t kSaBytes = 0x04C2;

// Whether `rom` starts SA-BYTES as the ROM's own does: LD HL,nn / PUSH HL.
inline bool saBytesCoverable(const uint8_t* rom) { return rom[kSaBytes] == 0x21 && rom[kSaBytes + 3] == 0xE5; }

// The routine on `s` as parked at its entry (A the flag, IX the address, DE
// the length) up to its last RET, which goes to `exit` (SA/LD-RET): A 0 and
// the flags of its INC A with carry set (BREAK not pressed), BC 0x000E, DE
// 0xFFFF, HL 0, IX past the block and its parity byte, A' 0x0D with the
// flags of the pilot's last DEC H, interrupts off.
void runSaBytes(Z80StateRecord& s, uint16_t exit);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_ROM_SAVE_TRAP_H
