// A loader's edge loop, run many turns at once while a tape plays.
//
// Loaders wait for the next edge in a tight loop that counts a register,
// reads port 0xFE and loops while the EAR bit is as before; on the GBA a turn
// costs about as much as a turn's T-states take on a Spectrum, so a turbo
// tape would load at barely real time. At the loop's IN, when the tape's
// level cannot change for whole turns to come, those turns are taken at
// once, leaving the registers, flags, R and the counter exactly as running
// them would.
//
// The loop is not matched against a list of byte patterns: a small
// interpreter of the instructions edge loops are made of runs one turn from
// the IN back to it, twice, and finds what a turn does. A turn may read the
// port once (IN A,(n) or IN r,(C)), count one 8-bit register up or down by
// one (INC, DEC, DJNZ), leave the loop on that count's wrap or on what it
// read (RET cc, JR cc, JP cc out of the loop), and test the read with the
// rotates, AND, OR, XOR, CP, BIT and the like; the flags at the IN must be
// the same at every turn, or those of the count's INC or DEC. That covers the
// ROM's LD-EDGE-1 and the loaders built like it (with or without LD A,n
// before the IN, counting B, C or any other register, up or down, with
// RRA/RLA/AND/CP tests). What a turn does is kept per IN with what it
// depends on (the value read, the registers and flags it reads before it
// writes them, the code bytes it ran), so a later IN of the same loop costs a
// comparison and a few multiplications; a loop found not to be one is
// remembered as such until its bytes change.
//
// The turns stop short of the next edge, of the count's wrap (the loop's own
// end), of a line end that would find the buttons changed and of the frame's
// end; the line ends passed record the beeper's level as they would have, so
// the frame and the tape run on as if the turns had run.
#ifndef TAMBERLIN_MACHINE_EDGE_LOOP_H
#define TAMBERLIN_MACHINE_EDGE_LOOP_H

#include <stdint.h>

#include "gba/attributes.h"

namespace tmb {

// The core's hot registers at an IN, as its port read stub saves them: it
// pushes r4..r8, r10 and r11 in this order (the host's core keeps its
// registers to itself: no skipping there).
struct EdgeLoopRegisters {
  uint32_t a;             // A << 24
  uint32_t f;             // PackedFlags
  uint32_t bc, de, hl;    // each << 16
  const uint8_t* pc;      // just after the IN
  int32_t counter;        // TStateCounter before the IN is charged
};

// What one turn of a loop does, from its IN to the same IN, found by
// edgeLoopStudy; and what it depends on. Its first word (the IN, the kind,
// the value) is the key a plan is looked up by, compared whole.
struct alignas(4) EdgeLoopPlan {
  uint16_t in;           // Z80 address of the IN
  uint8_t kind;          // kEdgeLoopNone, kEdgeLoopLeaves or kEdgeLoopTurns
  uint8_t value;         // the port value the turn was run with
  uint16_t cost;         // T-states a turn
  uint8_t m1;            // M1 cycles a turn (R)
  uint8_t count;         // the counting register (kRegB.., kRegNone)
  int8_t step;           // +1 or -1
  uint8_t checkedFrame;  // the frame whose first use compared the whole code
  uint8_t rule;          // kRule bits; without kRuleCountFlags F is `flags` at every IN (its carry
                         // as it was, with kRuleCarryKept)
  uint8_t flags;         // PackedFlags (see rule)
  uint8_t regs[8];       // C B E D L H F A at the next IN, of those a turn writes (the count's and F aside)
  uint8_t inputs;        // registers the turn reads before writing them (bit per index; F: `inputFlags`)
  uint8_t inputFlags;    // flag bits it reads before writing them
  uint8_t keys[8];       // the registers it was run with, C B E D L H F A
  uint16_t codeLow;      // the code bytes it ran: codeLow to codeLow + codeLength
  uint16_t codeSum;      // and their checksum
  uint8_t codeLength;
  uint8_t written;       // registers a turn writes (the others keep their values)
  uint8_t near[4];       // the bytes after the IN (in + 2 to in + 5), compared at every use
};

// EdgeLoopPlan::rule bits.
constexpr uint8_t kRuleCountFlags = 1;  // F at the IN: the count's INC/DEC flags | `flags` (its carry)
constexpr uint8_t kRulePortVaries = 2;  // the reads' rows of keys differ (the count in B or C of IN r,(C),
                                         // or A before IN A,(n) from before the loop): no key may be held
constexpr uint8_t kRuleOtherLeaves = 4;  // a read of the other EAR level (the edge) leaves the loop
constexpr uint8_t kRuleWrapEnds = 8;     // the loop ends when the count steps to 0
constexpr uint8_t kRuleCarryKept = 16;   // a turn neither tests nor sets the carry: F keeps the one it had

constexpr uint8_t kEdgeLoopNone = 0;    // not a loop this knows: nothing to skip, ever
constexpr uint8_t kEdgeLoopLeaves = 1;  // the loop ends at this turn (with this value)
constexpr uint8_t kEdgeLoopTurns = 2;   // whole turns may be skipped

// Register indices as in the Z80's encoding (A at 7, F at 6).
constexpr uint8_t kRegB = 0, kRegC = 1, kRegD = 2, kRegE = 3, kRegH = 4, kRegL = 5, kRegF = 6, kRegA = 7;
constexpr uint8_t kRegNone = 0xFF;

// Runs turns of the loop whose IN is at `in` (its operand ends at in + 2)
// in `memory` (64 KB, Z80 addresses) from registers `r` (before the IN),
// every read giving `value`, and sets `plan`.
void edgeLoopStudy(const uint8_t* memory, uint32_t in, uint32_t value, const EdgeLoopRegisters& r,
                   EdgeLoopPlan& plan);

// Whether `plan` holds for the loop at `in` now: the same value and inputs,
// the same bytes after the IN, and the same code bytes as a whole when it is
// first used in `frame` (a frame counter).
bool edgeLoopPlanHolds(EdgeLoopPlan& plan, const uint8_t* memory, uint32_t in, uint32_t value,
                       const EdgeLoopRegisters& r, uint8_t frame);

// The turns a plan of kind kEdgeLoopTurns lets skip from registers `r` with
// `untilEdge` T-states from this read to the tape's next edge (> 0),
// passing at most `lineEnds` line ends. No division.
uint32_t edgeLoopTurns(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge, uint32_t lineEnds);

// Whether the turn after those `turns` (edgeLoopTurns's answer) may be
// taken too: the one whose read finds the edge, within the same line ends
// and short of the count's wrap.
bool edgeLoopLands(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge, uint32_t lineEnds,
                   uint32_t turns);

// Both at once: the turns edgeLoopTurns gives, or one more where
// edgeLoopLands says so (`lands`).
uint32_t edgeLoopStep(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge, uint32_t lineEnds,
                      bool& lands);

// Takes `turns` turns: the registers at that later turn's IN, the counter as
// the line ends on the way leave it. Returns how many line ends that is (the
// caller runs them) and adds the turns' M1 cycles to `rCount`.
uint32_t edgeLoopSkip(const EdgeLoopPlan& plan, EdgeLoopRegisters& r, uint32_t turns, uint8_t& rCount);

// A few plans, for the INs recently met (system/memory_map.h places them).
// A plan whose turn leaves the loop is not kept: finding that again takes
// one turn's interpretation, and the ROM's loop alone needs four plans then
// (its two levels to wait for, each ended by an edge).
constexpr uint32_t kEdgeLoopPlans = 3;
struct EdgeLoopCache {
  EdgeLoopPlan plans[kEdgeLoopPlans];
  uint8_t next;  // the one to replace
  uint8_t reserved[3];
  uint32_t reserved7C;  // (the read that leaves the loop is the deck's: TapeDeck::leavesAt)
};
static_assert(sizeof(EdgeLoopCache) == 128, "the cache's block");
static_assert(sizeof(EdgeLoopPlan) == 40, "a plan's size");
static_assert(__builtin_offsetof(EdgeLoopPlan, kind) == 2 && __builtin_offsetof(EdgeLoopPlan, value) == 3,
              "the key word: in, kind, value");

// The plan for the loop at `in`: a kept one that holds, or a new one
// studied now (replacing the oldest).
const EdgeLoopPlan& edgeLoopPlanFor(EdgeLoopCache& cache, const uint8_t* memory, uint32_t in, uint32_t value,
                                    const EdgeLoopRegisters& r, uint8_t frame);

// The slow port read's last step on the GBA, `value` read at this IN A,(n)
// or IN r,(C): while the tape plays, finds the loop at r.pc and skips what
// it may, counting the skipped reads as the deck's; returns what the read
// answers: `value`, or the new level where the turns end on the read that
// finds the edge (edgeLoopLands). ROM,
// Thumb: it runs only for tape games.
TMB_LONG_CALL uint32_t edgeLoopAccelerate(uint32_t value, EdgeLoopRegisters& r);
// The same, first trying the usual case quickly (IWRAM): the port read
// stub's call.
uint32_t edgeLoopAccelerateFast(uint32_t value, EdgeLoopRegisters& r);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_EDGE_LOOP_H
