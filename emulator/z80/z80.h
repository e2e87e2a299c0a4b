// The Z80 core: public interface.
//
// The core is one function that holds the hot registers (A, F, BC, DE, HL,
// SP, PC, TStateCounter) in processor registers for the whole run: locals on
// the host, r4..r11 on the GBA. It is a template over the machine so that
// the machine's call-outs are bound at compile time and its line-end fast
// path is inlined into the dispatch loop.
//
// A Machine provides these static members:
//
//   Z80StateRecord& State();        the record (the globals block on the GBA)
//   uint8_t* Memory();              65,536 bytes of Z80 address space followed
//                                   by the 256-byte GuardMirror (a copy of
//                                   0x0000..0x00FF)
//   bool LineEnd(int32_t& counter); called whenever the counter is <= 0 after
//                                   an instruction was charged: add a line
//                                   (218) and record the line's sample; return
//                                   true when the frame has ended
//   bool Parked(Z80Exit why);       called whenever the core stops, saying why
//                                   (the frame is over, LeaveCore asked, the
//                                   ED trap), with
//                                   every hot register parked in State() at
//                                   0x24..0x4F (PC and SP as plain 16-bit
//                                   values, the counter already refilled;
//                                   the three machine words are written but
//                                   never read back). It may accept the interrupt
//                                   (Z80AcceptInterrupt), run the front end,
//                                   load a snapshot or a saved state: the core
//                                   reloads all hot registers from State()
//                                   when it returns. Return false to leave
//                                   Z80Run (tests and host tools); the GBA
//                                   never does.
//   uint8_t PortRead(uint32_t port, int32_t counter);
//                                   every IN; port is the 16-bit address,
//                                   counter the TStateCounter before the IN
//                                   is charged (where in the line it reads)
//   void Halt(int32_t counter);     HALT: silence the rest of the frame's
//                                   samples and mark the frame as over; the
//                                   core then sets the counter to 0
//   uint8_t& SpeakerLevel();        written on OUT to port 0xFE (or a
//                                   SpeakerOut, z80_core.h)
//
// R counts every M1 cycle as a Z80's does (see HaltedFetches in z80_core.h
// for a HALT); its bit 7 is what LD R,A left. A machine may have a core that
// leaves R alone until the program first uses it (CountsR in z80_core.h).
//
// So the line end sees only the counter on its fast path, and the record
// whole at frame ends: interrupt acceptance, parking for the front end and
// resuming into a new state are all the same hand-over. Reloading masks
// every hot value to its representation, so a damaged saved state cannot
// break the core. Parked may live in another translation unit (an ordinary
// call, once a frame); LineEnd, PortRead and the accessors should be inline,
// for a call out of the core spills and reloads the registers it holds.
#ifndef TAMBERLIN_Z80_H
#define TAMBERLIN_Z80_H

#include <stdint.h>

#include "z80_sections.h"
#include "z80_state.h"
#include "z80_tables.h"

// The undefined ED opcode a machine may use as its trap (z80_core.h, HasEdTrap).
constexpr uint8_t kZ80TrapOpcode = 0xF5;

// Why the core stopped and called its machine's Parked.
enum class Z80Exit : uint8_t {
  kFrameOver,  // a line end said the frame is over (or a HALT ended it)
  kLeaveCore,  // after an OUT, the machine's LeaveCore asked the core to stop there;
               // or a core that leaves R alone ran LD A,R or LD R,A
  kTrap,       // the machine's ED trap opcode, PC past its two bytes, nothing charged
};

// The one a machine may put over the Spectrum ROM's delay before each tape
// edge (z80_core.h, EdgeDelay).
constexpr uint8_t kZ80EdgeDelayOpcode = 0xF6;

// Z80 address space plus the GuardMirror behind it.
constexpr uint32_t kZ80MemorySize = 0x10000 + 0x100;

// Reset state: cold registers and hot block zeroed, counter one full line.
void Z80Reset(Z80StateRecord& state);

// The frame-end interrupt, on the parked record: when IFF1 is enabled, push
// PC, disable both flip-flops and continue at 0x0038 (modes 0 and 1, 13
// T-states) or at the word read at I * 256 + 0xFF (mode 2, 19 T-states).
// Returns true when the interrupt was accepted. A machine whose 0xC000-0xFFFF
// is paged passes `top`, where top[a] is the byte at a >= 0xC000.
bool Z80AcceptInterrupt(Z80StateRecord& state, uint8_t* memory, uint8_t* top = nullptr);

// The core itself is in z80_core.h, included only by translation units that
// run it. On the host (tests, tools) call Z80Run<Machine>(), which runs until
// the machine's Parked returns false. On the GBA define the entry with
//   #define Z80_CORE_ENTRY SpectrumCore
//   #define Z80_CORE_MACHINE SpectrumMachine
//   #include "z80_core_entry.h"
// which places it in IWRAM as ARM code (GCC ignores section attributes on
// templates) and pins the hot registers to r4..r11 in that unit; the boot
// then calls SpectrumCore() once and it never returns. Keep that unit to the
// core and its inline call-outs and compile it with -marm: no other code in
// it may use r4..r11.

#endif  // TAMBERLIN_Z80_H
