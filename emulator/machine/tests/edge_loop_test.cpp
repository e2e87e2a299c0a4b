// The edge loop's skip against the core running the same loop turn by turn,
// for every loop shape the accelerator knows: at every later turn's IN the
// registers, flags, R and T-states the skip gives are the ones the turns
// leave; the skip stops short of the edge, the count's end and the line's
// end; code that is not such a loop is left alone, and so remembered until
// its bytes change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../z80/tests/test_machine.h"
#include "machine/tape/edge_loop.h"

namespace tmb {
namespace {

using M = TestMachine;

constexpr uint32_t kAt = 0x8000;

struct Shape {
  const char* name;
  std::vector<uint8_t> bytes;  // from the loop's first byte
  uint32_t in;                 // the IN's offset in them
  uint32_t a, bc, de, hl;      // registers on entry (words as the core keeps them)
  uint8_t loops;               // a port value that keeps the loop going
  uint8_t leaves;              // one that ends it
  uint32_t turnsToEnd;         // turns from the first IN until the count ends the loop (0: it never does)
};

// The ROM's LD-SAMPLE and the loops built like it. Timeouts jump to 0x9000.
const Shape kShapes[] = {
    // INC B / RET Z / LD A,7F / IN A,(FE) / RRA / RET NC / XOR C / AND 20 / JR Z
    {"rom LD-SAMPLE", {0x04, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF3}, 4, 0,
     0xF0220000, 0, 0, 0xFF, 0xBF, 15},
    // INC B / JR Z,timeout / LD A,7F / IN A,(FE) / AND 40 / XOR C / JR Z (our turbo loader)
    {"turbo, B up, JR Z", {0x04, 0x28, 0x0B, 0x3E, 0x7F, 0xDB, 0xFE, 0xE6, 0x40, 0xA9, 0x28, 0xF4}, 5, 0,
     0x10400000, 0, 0, 0x5F, 0x1F, 0xEF},
    // INC B / RET Z / IN A,(FE) / RRA / RET NC / XOR C / AND 20 / JR Z: no LD A,n
    {"no LD A,n", {0x04, 0xC8, 0xDB, 0xFE, 0x1F, 0xD0, 0xA9, 0xE6, 0x20, 0x28, 0xF5}, 2, 0, 0x80220000, 0, 0,
     0xFF, 0xBF, 0x7F},
    // INC D / RET Z / IN A,(C) / XOR E / AND 40 / JR Z: BC the port
    {"IN A,(C), D up", {0x14, 0xC8, 0xED, 0x78, 0xAB, 0xE6, 0x40, 0x28, 0xF7}, 2, 0, 0x7FFE0000, 0x40400000, 0,
     0x5F, 0x1F, 0xBF},
    // DEC A / JR Z,timeout / IN L,(C) / BIT 6,L / JR Z: counting down in A
    {"A down, IN L,(C), BIT", {0x3D, 0x28, 0x07, 0xED, 0x68, 0xCB, 0x75, 0x28, 0xF7}, 3, 0x90000000, 0x7FFE0000, 0,
     0, 0x1F, 0x5F, 0x8F},
    // INC C / RET Z / LD A,7F / IN A,(FE) / RLA / RLA / JR C: C counts, carry tests
    {"RLA, C up, JR C", {0x0C, 0xC8, 0x3E, 0x7F, 0xDB, 0xFE, 0x17, 0x17, 0x38, 0xF6}, 4, 0, 0x00C00000, 0, 0,
     0x5F, 0x1F, 0x3F},
    // DEC E / JR Z,timeout / LD A,FE / IN A,(FE) / AND 40 / CP H / JR Z: CP against the level in H
    {"CP H, E down", {0x1D, 0x28, 0x0B, 0x3E, 0xFE, 0xDB, 0xFE, 0xE6, 0x40, 0xBC, 0x28, 0xF4}, 5, 0, 0,
     0x00200000, 0x40000000, 0x40, 0x00, 0x1F},
    // DJNZ / LD A,7F / IN A,(FE) / AND 40 / JR NZ, with the loop's top above: B down, no flags from the count
    {"DJNZ", {0x3E, 0x7F, 0xDB, 0xFE, 0xE6, 0x40, 0x20, 0x02, 0x10, 0xF6}, 2, 0, 0x30000000, 0, 0, 0x1F, 0x5F, 0x30},
};

struct AtIn {
  uint32_t a, f, bc, de, hl;
  uint8_t r;
  int32_t spent;  // T-states from the first IN's read
};

void place(const Shape& s) {
  M::Reset();
  for (size_t i = 0; i < s.bytes.size(); ++i) M::memory[kAt + i] = s.bytes[i];
  M::SyncMirror();
}

// Runs the loop from its start with every read giving `value`, one
// instruction at a time, and returns the state at each turn's IN (before
// it runs) until the loop is left.
std::vector<AtIn> runTurns(const Shape& s, uint32_t f, uint8_t value, uint8_t r0 = 0x35) {
  place(s);
  M::portRead = [value](uint32_t) { return value; };
  M::state.PC = kAt;
  M::state.A = s.a;
  M::state.BC = s.bc;
  M::state.DE = s.de;
  M::state.HL = s.hl;
  M::state.F = f;
  M::state.R = r0;
  M::state.SP = 0xF000;
  std::vector<AtIn> turns;
  int32_t spent = 0;
  const uint32_t in = kAt + s.in;
  while (M::state.PC >= kAt && M::state.PC < kAt + s.bytes.size() && turns.size() < 400) {
    if (M::state.PC == in) {
      if (turns.empty()) spent = 0;
      const Z80StateRecord& z = M::state;
      turns.push_back({z.A, z.F & 0xFF, z.BC, z.DE, z.HL, z.R, spent});
    }
    M::state.tStateCounter = 1;
    M::stepMode = true;
    Z80Run<M>();
    spent += 1 - M::state.tStateCounter;
  }
  return turns;
}

// Where each register's byte lies in EdgeLoopRegisters, by Z80 index (B C D E H L F A).
constexpr uint8_t kRegisterByteForTest[8] = {11, 10, 15, 14, 19, 18, 4, 3};

EdgeLoopRegisters registersAt(const AtIn& t, int32_t counter) {
  return {t.a, t.f, t.bc, t.de, t.hl, M::memory + kAt, counter};
}

TEST(EdgeLoop, SkippedTurnsLeaveWhatRunningThemLeaves) {
  for (const Shape& s : kShapes) {
    for (uint32_t f0 : {0x00u, 0xFFu}) {  // whatever the flags on entry
      const auto turns = runTurns(s, f0, s.loops);
      if (s.turnsToEnd) {
        ASSERT_EQ(turns.size(), s.turnsToEnd) << s.name << ": turns until the count ends the loop";
      }
      ASSERT_GE(turns.size(), 3u) << s.name;
      // From the first IN and from the second: the first sees the flags and
      // A the loop was entered with.
      for (uint32_t from : {0u, 1u}) {
        EdgeLoopPlan plan;
        const EdgeLoopRegisters r = registersAt(turns[from], 100000);
        edgeLoopStudy(M::memory, kAt + s.in, s.loops, r, plan);
        ASSERT_EQ(plan.kind, kEdgeLoopTurns) << s.name << " from turn " << from;
        // The next read on other rows of keys than this one: only while no key is held.
        const bool rowsDiffer = s.bytes[s.in] != 0xED && turns[from].a != turns[from + 1].a;
        EXPECT_EQ((plan.rule & kRulePortVaries) != 0, rowsDiffer) << s.name << " from turn " << from;
        const uint32_t k = edgeLoopTurns(plan, r, 1000000, 1000);
        const uint32_t last = static_cast<uint32_t>(turns.size()) - 1 - from;  // turns the loop has left
        if (s.turnsToEnd) {
          ASSERT_EQ(k, last) << s.name << ": up to the last turn before the count ends the loop";
        } else {
          ASSERT_GE(k, last) << s.name;
        }
        for (uint32_t j = 1; j <= last; ++j) {
          EdgeLoopRegisters skipped = r;
          uint8_t counted = 0;
          edgeLoopSkip(plan, skipped, j, counted);
          const AtIn& want = turns[from + j];
          EXPECT_EQ(skipped.a, want.a) << s.name << " turn " << j;
          EXPECT_EQ(skipped.f, want.f) << s.name << " turn " << j;
          EXPECT_EQ(skipped.bc, want.bc) << s.name << " turn " << j;
          EXPECT_EQ(skipped.de, want.de) << s.name << " turn " << j;
          EXPECT_EQ(skipped.hl, want.hl) << s.name << " turn " << j;
          EXPECT_EQ((turns[from].r + counted) & 0x7F, want.r & 0x7F) << s.name << " R at turn " << j;
          ASSERT_EQ(r.counter - skipped.counter, want.spent - turns[from].spent) << s.name << " turn " << j;
          ASSERT_EQ(skipped.pc, r.pc);
        }
      }
    }
  }
}

// A plan made with one carry, used where the loader's code between edges
// left the other: where it holds, the skip still gives what the core does
// (a carry the turn never tests or sets goes round as it came).
TEST(EdgeLoop, APlanUsedWithTheOtherCarrySkipsAsTheCoreRuns) {
  uint32_t kept = 0;
  for (const Shape& s : kShapes) {
    const auto made = runTurns(s, 0x00, s.loops);
    const auto other = runTurns(s, 0xFF, s.loops);
    for (uint32_t from : {0u, 1u}) {
      EdgeLoopPlan plan;
      edgeLoopStudy(M::memory, kAt + s.in, s.loops, registersAt(made[from], 100000), plan);
      ASSERT_EQ(plan.kind, kEdgeLoopTurns) << s.name;
      const EdgeLoopRegisters r = registersAt(other[from], 100000);
      if ((r.f & 0x02) == (made[from].f & 0x02)) continue;  // the same carry (PackedFlags C)
      const bool holds = edgeLoopPlanHolds(plan, M::memory, kAt + s.in, s.loops, r, 1);
      if (plan.rule & kRuleCarryKept) {
        EXPECT_TRUE(holds) << s.name << ": the carry goes round untouched";
        ++kept;
      }
      if (!holds) continue;
      const uint32_t last = std::min<uint32_t>(static_cast<uint32_t>(other.size()) - 1 - from,
                                               edgeLoopTurns(plan, r, 1000000, 1000));
      ASSERT_GE(last, 1u) << s.name;
      for (uint32_t j = 1; j <= last; ++j) {
        EdgeLoopRegisters skipped = r;
        uint8_t counted = 0;
        edgeLoopSkip(plan, skipped, j, counted);
        const AtIn& want = other[from + j];
        EXPECT_EQ(skipped.f, want.f) << s.name << " from turn " << from << ", turn " << j;
        EXPECT_EQ(skipped.a, want.a) << s.name << " turn " << j;
        EXPECT_EQ(skipped.bc, want.bc) << s.name << " turn " << j;
        EXPECT_EQ(skipped.de, want.de) << s.name << " turn " << j;
        EXPECT_EQ(skipped.hl, want.hl) << s.name << " turn " << j;
        EXPECT_EQ(r.counter - skipped.counter, want.spent - other[from].spent) << s.name << " turn " << j;
      }
    }
  }
  EXPECT_GE(kept, 2u) << "A down, from either turn: its turn never tests or sets the carry";
}

TEST(EdgeLoop, StopsShortOfTheEdgeTheLineEndAndTheLoopsEnd) {
  for (const Shape& s : kShapes) {
    const auto turns = runTurns(s, 0, s.loops);
    const AtIn& at = turns[1];
    const int32_t cost = turns[2].spent - turns[1].spent;
    EdgeLoopPlan plan;
    edgeLoopStudy(M::memory, kAt + s.in, s.loops, registersAt(at, 100000), plan);
    ASSERT_EQ(plan.kind, kEdgeLoopTurns) << s.name;
    EXPECT_EQ(plan.cost, cost) << s.name;
    const uint32_t toEnd = s.turnsToEnd ? s.turnsToEnd - 2 : 0xFFFFFF;
    const uint32_t pastLineEnd = kTStatesPerLinePair / cost + 2;  // turns that need a line end
    // lands: the turn after those, whose read finds the edge, may be taken too.
    struct Case {
      const char* what;
      int32_t counter, untilEdge;
      uint32_t lineEnds, turns;
      bool lands;
    } cases[] = {
        {"edge right after a turn's read", 100000, 3 * cost, 0, 2, true},
        {"edge just after a turn's read", 100000, 3 * cost + 1, 0, 3, true},
        {"edge within the first turn", 100000, 1, 0, 0, true},
        {"line end at a turn's read", 4 * cost, 100000, 0, 3, false},
        {"line end just before it", 4 * cost + 1, 100000, 0, 4, false},
        {"edge and line end at the same read", 3 * cost + 1, 3 * cost + 1, 0, 3, false},
        {"edge one line end on", 3 * cost + 1, 3 * cost + 1, 1, 3, true},
        {"one line end on the way", static_cast<int32_t>(pastLineEnd) * cost + 1 - kTStatesPerLinePair, 100000, 1,
         pastLineEnd, false},
        {"edge at this read", 100000, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
      const EdgeLoopRegisters r = registersAt(at, c.counter);
      const uint32_t turns = edgeLoopTurns(plan, r, c.untilEdge, c.lineEnds);
      EXPECT_EQ(turns, std::min(c.turns, toEnd)) << s.name << ": " << c.what;
      // Landing never steps the count to its wrap: that turn leaves the loop before its read.
      EXPECT_EQ(edgeLoopLands(plan, r, c.untilEdge, c.lineEnds, turns), c.lands && turns + 1 < toEnd + 1)
          << s.name << ": " << c.what;
    }
    if (s.turnsToEnd) {
      EXPECT_EQ(edgeLoopTurns(plan, registersAt(at, 10000000), 10000000, 0), toEnd) << s.name << ": the count's end";
    }
    // A read that ends the loop: nothing to skip.
    EdgeLoopPlan leaves;
    edgeLoopStudy(M::memory, kAt + s.in, s.leaves, registersAt(at, 100000), leaves);
    EXPECT_EQ(leaves.kind, kEdgeLoopLeaves) << s.name;
  }
}

// The fast path's one-step arithmetic gives what the two steps give, over
// counters, edges, line ends and counts around every boundary.
TEST(EdgeLoop, TheFastPathsStepIsTurnsThenLanding) {
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (const Shape& s : kShapes) {
    const auto turns = runTurns(s, 0, s.loops);
    EdgeLoopPlan plan;
    edgeLoopStudy(M::memory, kAt + s.in, s.loops, registersAt(turns[1], 100000), plan);
    ASSERT_EQ(plan.kind, kEdgeLoopTurns) << s.name;
    for (uint32_t i = 0; i < 20000; ++i) {
      EdgeLoopRegisters r = registersAt(turns[1], static_cast<int32_t>(next(3 * kTStatesPerLinePair)) - 20);
      if (plan.count != kRegNone) reinterpret_cast<uint8_t*>(&r)[kRegisterByteForTest[plan.count]] =
          static_cast<uint8_t>(next(256));
      const int32_t untilEdge = static_cast<int32_t>(next(i % 2 ? 3000 : 90000)) - 10;
      const uint32_t lineEnds = next(320);
      const uint32_t want = edgeLoopTurns(plan, r, untilEdge, lineEnds);
      const bool wantLands = edgeLoopLands(plan, r, untilEdge, lineEnds, want);
      bool lands = false;
      ASSERT_EQ(edgeLoopStep(plan, r, untilEdge, lineEnds, lands), want + wantLands)
          << s.name << " counter " << r.counter << " edge " << untilEdge << " line ends " << lineEnds;
      ASSERT_EQ(lands, wantLands) << s.name;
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
  const Shape& s = kShapes[1];  // the turbo loop: B from 1 has room for 254 turns
  for (int32_t c0 : {1, 60, 218, 436}) {
    place(s);
    M::lineStep = kTStatesPerLinePair;  // the Spectrum's line end, a pair of lines
    M::state.PC = kAt + s.in;  // at the IN: the first read with the counter at c0
    M::state.A = 0x7F000000;  // as the LD A,7F before the IN leaves it
    M::state.BC = 0x01400000;
    M::state.SP = 0xF000;
    M::state.tStateCounter = c0;
    C::reads.clear();
    C::value = s.loops;
    M::stepMode = false;
    M::stopRequested = false;
    M::stopAtLineEnd = 60;
    Z80Run<C>();
    ASSERT_GE(C::reads.size(), 100u);
    ASSERT_EQ(C::reads[0].counter, c0);
    EdgeLoopRegisters r{0x7F000000, 0, 0x01400000, 0, 0, M::memory + kAt, c0};
    EdgeLoopPlan plan;
    edgeLoopStudy(M::memory, kAt + s.in, s.loops, r, plan);
    ASSERT_GT(edgeLoopTurns(plan, r, 100000, 100), 0u);
    for (uint32_t j = 1; j < 100; ++j) {
      EdgeLoopRegisters skipped = r;
      uint8_t counted = 0;
      const uint32_t lineEnds = edgeLoopSkip(plan, skipped, j, counted);
      ASSERT_EQ(skipped.counter, C::reads[j].counter) << "from " << c0 << ", turn " << j;
      ASSERT_EQ(static_cast<int>(lineEnds), C::reads[j].lineEnds) << "from " << c0 << ", turn " << j;
      // The most turns with that many line ends: this one and no more, unless
      // the next turn passes no line end either.
      const uint32_t most = edgeLoopTurns(plan, r, 100000, lineEnds);
      ASSERT_GE(most, j);
      if (C::reads[j + 1].lineEnds > C::reads[j].lineEnds) {
        ASSERT_EQ(most, j) << "turn " << j;
      }
    }
  }
}

TEST(EdgeLoop, OtherCodeIsNotALoopAndStaysSoUntilItsBytesChange) {
  const Shape& s = kShapes[0];
  uint8_t frame = 0;  // a new frame at every look: each compares the whole code
  const auto turns = runTurns(s, 0, s.loops);
  const EdgeLoopRegisters r = registersAt(turns[1], 100000);
  struct Case {
    const char* what;
    uint32_t offset;
    uint8_t byte;
  } cases[] = {
      {"a store in the loop", 8, 0x77},            // LD (HL),A for XOR C
      {"a call", 6, 0xCD},                         // CALL for RRA
      {"a second count", 7, 0x0C},                 // INC C for RET NC
      {"a jump that never comes back", 12, 0x00},  // JR Z,+0
  };
  for (const Case& c : cases) {
    place(s);
    M::memory[kAt + c.offset] = c.byte;
    EdgeLoopCache cache{};
    EXPECT_EQ(edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.loops, r, ++frame).kind, kEdgeLoopNone) << c.what;
    // Remembered: the same IN finds the kept verdict, even with other registers.
    EdgeLoopRegisters other = r;
    other.bc ^= 0x00FF0000;
    const EdgeLoopPlan* kept = &edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.loops ^ 0x40, other, ++frame);
    EXPECT_EQ(kept, &cache.plans[0]) << c.what;
    EXPECT_EQ(cache.next, 1) << c.what << ": not studied again";
    // Its bytes put right: studied again, and a loop now.
    M::memory[kAt + c.offset] = s.bytes[c.offset];
    EXPECT_EQ(edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.loops, r, ++frame).kind, kEdgeLoopTurns) << c.what;
  }
  // A kept plan holds only for the value and the inputs it was made with.
  place(s);
  EdgeLoopCache cache{};
  EXPECT_EQ(edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.loops, r, ++frame).kind, kEdgeLoopTurns);
  EXPECT_TRUE(edgeLoopPlanHolds(cache.plans[0], M::memory, kAt + s.in, s.loops, r, ++frame));
  EdgeLoopRegisters otherC = r;
  otherC.bc ^= 0x00200000;  // XOR C reads C
  EXPECT_FALSE(edgeLoopPlanHolds(cache.plans[0], M::memory, kAt + s.in, s.loops, otherC, ++frame));
  EdgeLoopRegisters otherB = r;
  otherB.bc += 0x01000000;  // the count
  EdgeLoopRegisters otherHL = r;
  otherHL.hl ^= 0xFFFF0000;  // not read
  EXPECT_TRUE(edgeLoopPlanHolds(cache.plans[0], M::memory, kAt + s.in, s.loops, otherB, ++frame));
  EXPECT_TRUE(edgeLoopPlanHolds(cache.plans[0], M::memory, kAt + s.in, s.loops, otherHL, ++frame));
  EXPECT_FALSE(edgeLoopPlanHolds(cache.plans[0], M::memory, kAt + s.in, s.loops ^ 0x40, r, ++frame));
  // Within a frame only the bytes right after the IN are compared: a change there is seen at once.
  M::memory[kAt + s.in + 3] = 0xD8;  // RET C for RET NC
  edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.loops, r, frame);
  EXPECT_EQ(cache.next, 2) << "studied again";
  M::memory[kAt + s.in + 3] = s.bytes[s.in + 3];
  // A read that leaves the loop is not kept.
  EXPECT_EQ(edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.leaves, r, ++frame).kind, kEdgeLoopLeaves);
  EXPECT_EQ(cache.next, 2) << "a read that leaves is not kept";
}

TEST(EdgeLoop, RegistersTheLoopLeavesAloneKeepTheirValuesNotThoseItWasStudiedWith) {
  const Shape& s = kShapes[0];  // uses A, B, C and F only
  const auto turns = runTurns(s, 0, s.loops);
  EdgeLoopCache cache{};
  const EdgeLoopRegisters studied = registersAt(turns[1], 100000);
  ASSERT_EQ(edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.loops, studied, 1).kind, kEdgeLoopTurns);
  EdgeLoopRegisters later = studied;  // a later byte of the block: DE and HL have moved on
  later.de = 0x12340000;
  later.hl = 0xABCD0000;
  const EdgeLoopPlan& plan = edgeLoopPlanFor(cache, M::memory, kAt + s.in, s.loops, later, 1);
  ASSERT_EQ(&plan, &cache.plans[0]) << "the kept plan";
  uint8_t counted = 0;
  edgeLoopSkip(plan, later, 3, counted);
  EXPECT_EQ(later.de, 0x12340000u);
  EXPECT_EQ(later.hl, 0xABCD0000u);
  EXPECT_EQ(later.bc, turns[4].bc);
}

TEST(EdgeLoop, AReadOnRowsThatTheCountChangesIsMarked) {
  // INC B / RET Z / IN A,(C) / XOR E / AND 40 / JR Z: B is the port's high byte.
  place({"", {0x04, 0xC8, 0xED, 0x78, 0xAB, 0xE6, 0x40, 0x28, 0xF7}, 2, 0, 0, 0, 0, 0, 0, 0});
  EdgeLoopRegisters r{0, 0, 0x10FE0000, 0x00400000, 0, M::memory + kAt, 100000};
  EdgeLoopPlan plan;
  edgeLoopStudy(M::memory, kAt + 2, 0x5F, r, plan);
  ASSERT_EQ(plan.kind, kEdgeLoopTurns);
  EXPECT_TRUE(plan.rule & kRulePortVaries);
}

}  // namespace
}  // namespace tmb
