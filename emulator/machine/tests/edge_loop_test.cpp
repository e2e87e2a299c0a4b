// The edge loop's skip against the core running the same loop turn by turn:
// at every later turn's IN the registers, flags and T-states the skip gives
// are the ones the turns leave; and the skip stops short of the edge, B's
// wrap and the line's end, and leaves other code alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../z80/tests/test_machine.h"
#include "machine/edge_loop.h"

namespace tmb {
namespace {

using M = TestMachine;

constexpr uint32_t kAt = 0x8000;

struct Shape {
  const char* name;
  std::vector<uint8_t> bytes;  // from the loop's first byte; the IN's operand ends at `after`
  uint32_t after;
  uint8_t loops;  // a port value that keeps the loop going with C = 0x40
  uint8_t leaves;
  std::vector<size_t> any;  // bytes that may be anything (LD A,n, the port, the timeout, the mask)
  size_t topBitOnly;        // a byte whose top bit alone matters
};

// The ROM's LD-SAMPLE, and our turbo loader's edge loop (JR Z to a timeout).
const Shape kShapes[] = {
    {"rom", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3}, 6, 0xBF, 0xFF, {3, 5}, 10},
    {"turbo", {0x04, 0x28, 0x0B, 0x3E, 0x7F, 0xDB, 0xFE, 0xE6, 0x40, 0xA9, 0x28, 0xF4}, 7, 0x5F, 0x1F, {2, 4, 6, 8}, 99},
};

struct TurnState {
  uint32_t bc, f;
  int32_t spent;  // T-states from the first IN's read
};

// Runs the loop from its start with every read giving `value`, one
// instruction at a time, and returns the state at each turn's IN (before
// it runs) until the loop is left.
std::vector<TurnState> runTurns(const Shape& s, uint32_t bc, uint32_t f, uint8_t value) {
  M::Reset();
  for (size_t i = 0; i < s.bytes.size(); ++i) M::memory[kAt + i] = s.bytes[i];
  M::SyncMirror();
  M::portRead = [value](uint32_t) { return value; };
  M::state.PC = kAt;
  M::state.BC = bc;
  M::state.F = f;
  M::state.SP = 0xF000;
  std::vector<TurnState> turns;
  int32_t spent = 0;
  bool first = true;
  const uint32_t in = kAt + s.after - 2;
  while (M::state.PC >= kAt && M::state.PC < kAt + s.bytes.size() && turns.size() < 400) {
    if (M::state.PC == in) {
      if (first) spent = 0;
      first = false;
      turns.push_back({M::state.BC, M::state.F & 0xFF, spent});
    }
    M::state.tStateCounter = 1;
    M::stepMode = true;
    Z80Run<M>();
    spent += 1 - M::state.tStateCounter;
  }
  return turns;
}

TEST(EdgeLoop, SkippedTurnsLeaveWhatRunningThemLeaves) {
  for (const Shape& s : kShapes) {
    for (uint32_t b0 : {0x00u, 0x7Fu, 0xF0u}) {
      // Carry set on entry: only the first turn sees it.
      const auto turns = runTurns(s, (b0 << 24) | 0x00400000u, 0xFF, s.loops);
      ASSERT_EQ(turns.size(), 0xFFu - b0) << s.name << " turns until B wraps";
      const uint8_t* after = M::memory + kAt + s.after;
      EdgeLoopRegisters r{turns[0].f, turns[0].bc, after, 100000};
      uint32_t cost = 0;
      const uint32_t k = edgeLoopTurns(after, s.loops, r, 1000000, 0, cost);
      ASSERT_EQ(k, turns.size() - 1) << s.name << ": up to the last turn before the wrap";
      for (uint32_t j = 1; j <= k; ++j) {
        EdgeLoopRegisters skipped = r;
        ASSERT_EQ(edgeLoopSkip(skipped, j, cost), 0u);
        ASSERT_EQ(skipped.bc, turns[j].bc) << s.name << " turn " << j;
        ASSERT_EQ(skipped.f, turns[j].f) << s.name << " turn " << j;
        ASSERT_EQ(r.counter - skipped.counter, turns[j].spent) << s.name << " turn " << j;
        ASSERT_EQ(skipped.pc, after);
      }
    }
  }
}

TEST(EdgeLoop, StopsShortOfTheEdgeTheLineEndAndTheLoopsEnd) {
  for (const Shape& s : kShapes) {
    const auto turns = runTurns(s, 0x10400000u, 0x00, s.loops);
    const uint32_t cost = static_cast<uint32_t>(turns[1].spent);
    std::vector<uint8_t> code = s.bytes;
    const uint8_t* after = code.data() + s.after;
    struct Case {
      const char* what;
      uint32_t value;
      int32_t counter, untilEdge;
      uint32_t turns;
    } cases[] = {
        {"edge right after a turn's read", s.loops, 100000, static_cast<int32_t>(3 * cost), 2},
        {"edge just after a turn's read", s.loops, 100000, static_cast<int32_t>(3 * cost + 1), 3},
        {"line end at a turn's read", s.loops, static_cast<int32_t>(4 * cost), 100000, 3},
        {"line end just before it", s.loops, static_cast<int32_t>(4 * cost + 1), 100000, 4},
        {"B's wrap", s.loops, 100000, 100000, 0xEF},
        {"this read leaves the loop", s.leaves, 100000, 100000, 0},
        {"edge at this read", s.loops, 100000, 0, 0},
    };
    for (const Case& c : cases) {
      EdgeLoopRegisters r{0, 0x10400000u, after, c.counter};
      uint32_t got = 0;
      EXPECT_EQ(edgeLoopTurns(after, c.value, r, c.untilEdge, 0, got), c.turns) << s.name << ": " << c.what;
    }
    // Any other byte changed (an opcode, the JR's target, a mask taking RRA's carry in): not this loop.
    for (size_t i = 0; i < code.size(); ++i) {
      if (std::find(s.any.begin(), s.any.end(), i) != s.any.end()) continue;
      const uint8_t keep = code[i];
      code[i] = static_cast<uint8_t>(keep ^ (i == s.topBitOnly ? 0x80 : 0x01));
      EdgeLoopRegisters r{0, 0x10400000u, after, 100000};
      uint32_t got = 0;
      EXPECT_EQ(edgeLoopTurns(after, s.loops, r, 100000, 0, got), 0u) << s.name << ": byte " << i << " changed";
      code[i] = keep;
    }
  }
}

// The core in line mode, noting the counter and the line ends at each read.
struct CountingMachine : TestMachine {
  struct Read {
    int32_t counter;
    int lineEnds;
  };
  inline static std::vector<Read> reads;
  static uint8_t PortRead(uint32_t, int32_t counter) {
    reads.push_back({counter, lineEnds});
    return reads.size() < 120 ? value : static_cast<uint8_t>(~value);
  }
  inline static uint8_t value = 0;
};

TEST(EdgeLoop, TurnsAcrossLineEndsLeaveTheCounterAndLineEndsTheCoreGives) {
  using C = CountingMachine;
  for (const Shape& s : kShapes) {
    for (int32_t c0 : {1, 60, 218}) {
      M::Reset();
      for (size_t i = 0; i < s.bytes.size(); ++i) M::memory[kAt + i] = s.bytes[i];
      M::SyncMirror();
      M::state.PC = kAt + s.after - 2;  // at the IN: the first read with the counter at c0
      M::state.BC = 0x00400000;
      M::state.SP = 0xF000;
      M::state.tStateCounter = c0;
      C::reads.clear();
      C::value = s.loops;
      M::stepMode = false;
      M::stopRequested = false;
      M::stopAtLineEnd = 60;
      Z80Run<C>();
      ASSERT_GE(C::reads.size(), 100u) << s.name;
      ASSERT_EQ(C::reads[0].counter, c0);
      const uint8_t* after = M::memory + kAt + s.after;
      uint32_t cost = 0;
      EdgeLoopRegisters r{0, 0x01400000, after, c0};
      ASSERT_GT(edgeLoopTurns(after, s.loops, r, 100000, 100, cost), 0u);
      for (uint32_t j = 1; j < 100; ++j) {
        EdgeLoopRegisters skipped = r;
        const uint32_t lineEnds = edgeLoopSkip(skipped, j, cost);
        ASSERT_EQ(skipped.counter, C::reads[j].counter) << s.name << " from " << c0 << ", turn " << j;
        ASSERT_EQ(static_cast<int>(lineEnds), C::reads[j].lineEnds) << s.name << " from " << c0 << ", turn " << j;
        // The most turns with that many line ends: this one and no more, unless
        // the next turn passes no line end either.
        const uint32_t most = edgeLoopTurns(after, s.loops, r, 100000, lineEnds, cost);
        ASSERT_GE(most, j);
        if (C::reads[j + 1].lineEnds > C::reads[j].lineEnds) {
          ASSERT_EQ(most, j) << s.name << " turn " << j;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tmb
