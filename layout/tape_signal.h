// The tape's signal, edge by edge, from a tape image (layout/tape_image.h).
// Freestanding and heap-free: the GBA's tape deck and the host's tests run
// the same code. The cursor is plain data of fixed size, so a state slot can
// keep it as it is.
//
// Each call of tapeNextEdge is one edge happening now: it returns the signal
// level from now on and the T-states until the next call. The deck sets the
// EAR level, then calls again when that many T-states have passed:
//
//   level ______|‾‾‾‾‾‾‾‾|________|‾‾‾‾
//               call 1   call 2   call 3
//               <-------> = call 1's tstates
//
// The first pulse of a block begins with the edge of that block's first call.
// A block ends with its pause: one more edge, then pauseMs of silence (a
// block without a pause gives a no-change edge of 0 T-states). Control and
// information blocks give one no-change edge of 0 T-states each, and the
// tape's last edge is always a real one. These are the conventions of
// libspectrum's tape player, against which the host tests check every edge;
// tape_signal.cpp says where the TZX format leaves room for other readings.
#ifndef TAMBERLIN_LAYOUT_TAPE_SIGNAL_H
#define TAMBERLIN_LAYOUT_TAPE_SIGNAL_H

#include <stdint.h>

#include "layout/tape_image.h"

namespace tmb {

// Flags of an edge.
constexpr uint8_t kTapeEdgeBlockEnd = 0x01;  // the block is done; the cursor is at the next one
constexpr uint8_t kTapeEdgeStop = 0x02;      // the tape stops here (stop block, or its end)
constexpr uint8_t kTapeEdgeStop48 = 0x04;    // the tape stops here on a 48K machine
constexpr uint8_t kTapeEdgeNoChange = 0x08;  // the level did not change
constexpr uint8_t kTapeEdgeEnd = 0x10;       // the last block is done: the tape is at its end

struct TapeEdge {
  uint32_t tstates;  // until the next edge
  uint8_t level;     // 0 low, 1 high, from now on
  uint8_t flags;
};

// A cursor's phase in a data block: its pilot (and first sync pulse), its
// second sync pulse, its bits (TapeCursor::index counts their edges).
enum TapePhase : uint8_t { kPhasePilot = 0, kPhaseSync2, kPhaseBits };

struct TapeCursor {
  uint32_t block;      // the current block; the block count once at the end
  uint32_t index;      // within the phase: pulse, half bit, sample, symbol or stream entry
  uint32_t offset;     // byte offset of the next pulse list entry
  uint32_t repeat;     // generalized pilot stream: repeats done of the current entry
  uint32_t loopStart;  // block after the loop start, and repetitions still to come
  uint32_t loopLeft;
  uint32_t callBlock;  // the call block being worked through, or kTapeNoCall
  uint32_t callIndex;  // its entry in progress
  uint8_t phase;
  uint8_t pulse;  // pulse within a generalized symbol
  uint8_t level;
  uint8_t zero;
};
static_assert(sizeof(TapeCursor) == 36, "TapeCursor is 36 bytes");

constexpr uint32_t kTapeNoCall = 0xFFFFFFFFu;

// The cursor at the start of block `block` (the end if beyond the last);
// loops and calls are forgotten, the level kept. A fresh cursor: level 0 and
// tapeSeek(c, image, 0).
void tapeSeek(TapeCursor& cursor, const uint8_t* image, uint32_t block);

// The edge at the cursor, and the cursor moved past it. At the end of the
// tape: a no-change edge of 0 T-states with kTapeEdgeStop | kTapeEdgeEnd.
TapeEdge tapeNextEdge(TapeCursor& cursor, const uint8_t* image);

}  // namespace tmb

#endif  // TAMBERLIN_LAYOUT_TAPE_SIGNAL_H
