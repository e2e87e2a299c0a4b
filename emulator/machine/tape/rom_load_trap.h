// Instant load for the ROM's own tape loader. LD-BYTES (entry 0x0556 in the
// 48K ROM and in the ROMs that keep its layout) reads a flag byte, the data
// and a parity byte from the EAR bit. When a tape game runs, the machine puts
// the core's trap opcode over the routine's first two bytes; the trap hands
// a whole data block to runLdBytes, which leaves every register, flag and
// byte of memory as the routine's byte loop would after reading those bytes
// edge by edge, and continues at the routine's return address.
#ifndef TAMBERLIN_MACHINE_ROM_LOAD_TRAP_H
#define TAMBERLIN_MACHINE_ROM_LOAD_TRAP_H

#include <stdint.h>

#include "machine/tape/tape_memory.h"
#include "z80/z80_state.h"

namespace tmb {

constexpr uint32_t kLdBytes = 0x0556;
// Where the routine loads HL with its exit routine (SA/LD-RET) and pushes it.
constexpr uint32_t kLdBytesReturnLoad = 0x055E;
constexpr uint16_t kLdBytesDefaultReturn = 0x053F;

// What the trap needs to know of the tape: the block as the loader reads it
// (flag byte, data, parity byte), and the EAR level when the routine starts
// and once the block has passed (the loader's C register follows it).
struct LdBytesBlock {
  const uint8_t* bytes;
  uint32_t count;
  uint8_t levelAtEntry;  // 0 or 1
  uint8_t levelAfter;    // 0 or 1
};

// The routine run on `s` as parked at its entry (A the flag wanted, carry set
// to load or clear to verify, IX the address, DE the length), up to its
// return into `returnTo`: success sets carry; a wrong flag byte, a verify
// difference, a bad parity or a block that ends early leave carry clear with
// the registers where the loop stopped. Stores go where the machine's write
// puts them (none into the ROM, screen cells marked; on a 128 the top 16 KB
// are the page selected at 0xC000).
void runLdBytes(Z80StateRecord& s, const LoadMemory& memory, const LdBytesBlock& block, uint16_t returnTo);

// The routine's exit address as the ROM at `rom` names it (LD HL,nn at
// 0x055E), or 0 when the ROM does not look like the standard loader there.
uint16_t ldBytesReturnAddress(const uint8_t* rom);

// The two instructions the trap covers, run on the parked record instead
// (DI, INC D, EX AF,AF', DEC D or NOP, as the ROM has them); false for any
// other byte. PC is set past them and their 4 T-states each are charged.
bool runCoveredInstructions(Z80StateRecord& s, const uint8_t covered[2]);
bool coverable(const uint8_t covered[2]);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_ROM_LOAD_TRAP_H
