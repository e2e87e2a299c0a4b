// A loader's edge loop, run many turns at once while a tape plays.
//
// Loaders wait for the next edge in a tight loop that counts B up, reads
// port 0xFE and loops while the EAR bit is as before; on the GBA a turn
// costs about as much as a turn's T-states take on a Spectrum, so a turbo
// tape would load at barely real time. At the loop's IN, when the tape's
// level cannot change for whole turns to come, those turns are taken at
// once: B counts on, the counter runs down by their exact cost, and F is
// what the turn's INC B leaves (carry clear from the turn before), so the
// machine stands at a later turn's IN exactly as if it had run them. The
// loop is known by its bytes:
//
//   INC B / RET Z or JR Z,d / LD A,n / IN A,(n) / RRA / RET NC / XOR C / AND m / JR Z,loop
//   INC B / RET Z or JR Z,d / LD A,n / IN A,(n) / AND m / XOR C / JR Z,loop
//
// (the ROM's LD-SAMPLE and the usual turbo loader). The turns stop short of
// the next edge, of B's wrap (the loop's own end), of a line end that
// would find the buttons changed and of the frame's end; the line ends
// passed record the beeper's level as they would have, so the frame and the
// tape run on as if the turns had run.
#ifndef TAMBERLIN_MACHINE_EDGE_LOOP_H
#define TAMBERLIN_MACHINE_EDGE_LOOP_H

#include <stdint.h>

#include "gba/attributes.h"

namespace tmb {

// The core's hot registers at an IN, as its port read stub saves them.
// The port read stub pushes r5, r6, r10, r11 in this order (the host's core
// keeps its registers to itself: no skipping there).
struct EdgeLoopRegisters {
  uint32_t f;             // PackedFlags
  uint32_t bc;            // BC << 16
  const uint8_t* pc;      // just after the IN's operand
  int32_t counter;        // TStateCounter before the IN is charged
};

// The turns that may be skipped at an IN A,(n) whose operand ends just
// before `after` (after[-6] or after[-7] is the loop's first byte, after[5]
// or after[6] its last; every one of them readable), which read `value`,
// with `untilEdge` T-states from this read to the tape's next edge
// (> 0), passing at most `lineEnds` line ends. Sets `cost` to a turn's
// T-states. 0: not such a loop, or the loop ends at this turn, or no whole
// turn fits.
uint32_t edgeLoopTurns(const uint8_t* after, uint32_t value, const EdgeLoopRegisters& r, int32_t untilEdge,
                       uint32_t lineEnds, uint32_t& cost);

// Takes `turns` turns of `cost` T-states: the state at that later turn's IN,
// the counter as the line ends on the way leave it. Returns how many line
// ends that is (the caller runs them).
uint32_t edgeLoopSkip(EdgeLoopRegisters& r, uint32_t turns, uint32_t cost);

// The slow port read's last step on the GBA, `value` read at this IN A,(n)
// or other IN: while the tape plays, finds the loop at r.pc and skips what
// it may, counting the skipped reads as the deck's; returns `value`. ROM,
// Thumb: it runs only for tape games.
TMB_LONG_CALL uint32_t edgeLoopAccelerate(uint32_t value, EdgeLoopRegisters& r);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_EDGE_LOOP_H
