#include "machine/edge_loop.h"

#include "gba/registers.h"
#include "machine/sound.h"
#include "machine/tape_deck.h"
#include "system/globals.h"
#include "z80/z80_state.h"
#include "z80/z80_tables.h"

namespace tmb {

namespace {

// Returns the T-states of the loop's part before the IN's read (INC B and
// its test, LD A,n) and sets `start` to the loop's first byte; 0 if the
// bytes are not that.
uint32_t loopHead(const uint8_t* after, const uint8_t*& start) {
  if (after[-2] != 0xDB || after[-4] != 0x3E) return 0;  // LD A,n / IN A,(n)
  if (after[-5] == 0xC8 && after[-6] == 0x04) {          // INC B / RET Z
    start = after - 6;
    return 4 + 5 + 7;
  }
  if (after[-6] == 0x28 && after[-7] == 0x04) {  // INC B / JR Z,d
    start = after - 7;
    return 4 + 7 + 7;
  }
  return 0;
}

// True when the JR Z at `jr` goes back to `start`.
bool jumpsBack(const uint8_t* jr, const uint8_t* start) {
  return jr[0] == 0x28 && static_cast<int8_t>(jr[1]) == start - (jr + 2);
}

}  // namespace

uint32_t edgeLoopTurns(const uint8_t* after, uint32_t value, const EdgeLoopRegisters& r, int32_t untilEdge,
                       uint32_t lineEnds, uint32_t& cost) {
  const uint8_t* start = nullptr;
  const uint32_t head = loopHead(after, start);
  if (head == 0) return 0;
  const uint32_t c = (r.bc >> 16) & 0xFF;
  bool loops;
  if (after[0] == 0x1F && after[1] == 0xD0 && after[2] == 0xA9 && after[3] == 0xE6 && !(after[4] & 0x80) &&
      jumpsBack(after + 5, start)) {
    // RRA / RET NC / XOR C / AND m (RRA's carry in stays out of m).
    loops = (value & 1) && (((value >> 1) ^ c) & after[4]) == 0;
    cost = head + 11 + 4 + 5 + 4 + 7 + 12;
  } else if (after[0] == 0xE6 && after[2] == 0xA9 && jumpsBack(after + 3, start)) {
    // AND m / XOR C.
    loops = ((value & after[1]) ^ c) == 0;
    cost = head + 11 + 7 + 4 + 12;
  } else {
    return 0;
  }
  if (!loops || untilEdge <= 0 || r.counter <= 0) return 0;
  // Every later read before the edge, B short of its wrap, and no more than
  // `lineEnds` line ends on the way (the counter stays above 0 after them).
  uint32_t turns = static_cast<uint32_t>(untilEdge - 1) / cost;
  const uint32_t toWrap = 0xFF - (r.bc >> 24);
  if (turns > toWrap) turns = toWrap;
  const uint32_t inLines = static_cast<uint32_t>(r.counter - 1 + static_cast<int32_t>(lineEnds) * kTStatesPerLine) / cost;
  if (turns > inLines) turns = inLines;
  return turns;
}

uint32_t edgeLoopSkip(EdgeLoopRegisters& r, uint32_t turns, uint32_t cost) {
  if (turns == 0) return 0;
  r.bc += turns << 24;
  r.counter -= static_cast<int32_t>(turns * cost);
  r.f = IncDecFlagsTable[r.bc >> 24];  // the later turn's INC B; the turn before left carry clear
  // A line end follows every charge that takes the counter to 0 or below.
  uint32_t lineEnds = 0;
  while (r.counter <= 0) {
    r.counter += kTStatesPerLine;
    ++lineEnds;
  }
  return lineEnds;
}

uint32_t edgeLoopAccelerate(uint32_t value, EdgeLoopRegisters& r) {
  TapeDeck& d = tapeDeck();
  if (!d.playing || (r.pc[-1] & 1)) return value;  // an odd port is the joystick
  GlobalsBlock& g = globals();
  uint32_t line = g.samplePosition;
  if (line >= kSamplesPerFrame) return value;
  // The read's T-state in the frame, as tapeEarAt() took it.
  const int32_t elapsed = static_cast<int32_t>(line + 1) * kTStatesPerLine - r.counter;
  // Line ends that only record the beeper's level (which the loop leaves
  // as it is), up to the frame's last. Every 16th looks at the buttons too:
  // as they are now, it finds nothing new, so it only records as well;
  // otherwise the turns stop before it, and it runs for itself.
  uint32_t stop = kSamplesPerFrame;
  if (gba::REG_KEYINPUT != g.keyInputSampled && (line | 15) + 1 < stop) stop = (line | 15) + 1;
  uint32_t cost = 0;
  const uint32_t turns = edgeLoopTurns(r.pc, value, r, d.untilEdge - elapsed, stop - 1 - line, cost);
  for (uint32_t n = edgeLoopSkip(r, turns, cost); n > 0; --n) writeSampleBuffer(g)[line++] = g.speakerLevel;
  g.samplePosition = static_cast<uint16_t>(line);
  d.readsThisFrame = static_cast<uint16_t>(d.readsThisFrame + turns);
  return value;
}

}  // namespace tmb
