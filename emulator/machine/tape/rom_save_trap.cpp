#include "machine/tape/rom_save_trap.h"

#include "z80/z80_tables.h"

namespace tmb {

// What the routine does to the registers follows from its code alone:
// SA-LEADER ends when DEC H takes H from 0 to 0xFF (XOR 0Fh has cleared
// carry), SA-SYNC-2 puts A = 0Dh and those flags into AF' with EX AF,AF';
// the byte loop ends on the parity byte (H and L both 0 then, B counted down
// by SA-DELAY, C the 0Eh of LD BC,3B0Eh) when INC A finds D at 0xFF; RRA of
// the BREAK row's read just before it has left carry set.
void runSaBytes(Z80StateRecord& s, uint16_t exit) {
  const uint32_t from = s.IX >> 16, length = s.DE >> 16;
  s.A = 0;
  s.F = PackedFlags::C | IncDecFlagsTable[0];
  s.AF_ = uint32_t{0x0D} << 24 | Z80Tables.PackedToFlagsTable[IncDecFlagsTable[256 + 0xFF]];
  s.BC = uint32_t{0x000E} << 16;
  s.DE = uint32_t{0xFFFF} << 16;
  s.HL = 0;
  s.IX = ((from + length + 1) & 0xFFFF) << 16;
  s.IFF1 = kIffDisabled;
  s.IFF2 = kIffDisabled;
  s.PC = exit;
  // The trap's own time, as LD-BYTES' trap counts it: a save takes no time here.
  s.tStateCounter -= 8;
}

}  // namespace tmb
