#include "machine/tape/edge_loop.h"

#include "gba/memory.h"
#include "gba/io.h"
#include "machine/frame_loop.h"
#include "machine/ports.h"
#include "machine/sound.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "z80/z80_flags.h"
#include "z80/z80_state.h"
#include "z80/z80_tables.h"

namespace tmb {

namespace {

namespace F = PackedFlags;

// A turn runs at most this many instructions, within this many bytes of its IN.
constexpr uint32_t kTurnInstructions = 40;
constexpr uint32_t kTurnReach = 96;

// 2^16 / c rounded up, for c below 256: a quotient by multiplication.
struct Reciprocals {
  uint32_t m[256];
  constexpr Reciprocals() : m() {
    for (uint32_t c = 1; c < 256; ++c) m[c] = (0x10000 + c - 1) / c;
  }
};
constexpr Reciprocals kReciprocals;

// x / c for c in 1..255, x below 2^16: a 32-bit multiplication by 2^16 / c
// rounded up gives the quotient or one more.
uint32_t quotient(uint32_t x, uint32_t c) {
  uint32_t q = (x * kReciprocals.m[c]) >> 16;
  if (q * c > x) --q;
  return q;
}

// The eight registers by their Z80 index (F at 6, in PackedFlags).
struct Regs {
  uint8_t r[8];
};

Regs regsOf(const EdgeLoopRegisters& e) {
  Regs g;
  g.r[kRegB] = static_cast<uint8_t>(e.bc >> 24);
  g.r[kRegC] = static_cast<uint8_t>(e.bc >> 16);
  g.r[kRegD] = static_cast<uint8_t>(e.de >> 24);
  g.r[kRegE] = static_cast<uint8_t>(e.de >> 16);
  g.r[kRegH] = static_cast<uint8_t>(e.hl >> 24);
  g.r[kRegL] = static_cast<uint8_t>(e.hl >> 16);
  g.r[kRegF] = static_cast<uint8_t>(e.f);
  g.r[kRegA] = static_cast<uint8_t>(e.a >> 24);
  return g;
}

// One turn as the interpreter ran it.
struct Turn {
  uint32_t cost = 0, m1 = 0;
  uint8_t written = 0, inputs = 0;         // registers (bit per index)
  uint8_t flagsWritten = 0, inputFlags = 0;
  uint8_t readFlags = 0;                   // flags it tests (inputFlags but those only kept)
  uint32_t low = 0xFFFF, high = 0;         // code addresses run
  bool known = true;                       // only instructions the interpreter knows
  bool back = false;                       // came back to the IN
};

// Condition cc (opcode bits 3..5) on PackedFlags, as the core tests it.
uint8_t conditionBit(uint32_t cc) {
  static constexpr uint8_t kBits[4] = {F::Z, F::C, F::PV, F::S};
  return kBits[cc >> 1];
}

class Interpreter {
 public:
  Interpreter(const uint8_t* memory, uint32_t in, uint8_t value) : mem_(memory), in_(in), value_(value) {}

  // From the IN at in_ round to it again, or out of the loop.
  void run(Regs& g, Turn& t) {
    g_ = &g;
    t_ = &t;
    uint32_t pc = in_;
    for (uint32_t n = 0; n < kTurnInstructions; ++n) {
      if (n > 0 && pc == in_) {
        t.back = true;
        break;
      }
      const uint32_t distance = (pc - in_ + kTurnReach) & 0xFFFF;
      if (distance > 2 * kTurnReach) return fail();
      if (!step(pc, n == 0)) return;
      if (!t.known) return;
    }
    if (!t.back) return fail();  // too long a way round for an edge loop
    t.readFlags = t.inputFlags;
    t.inputFlags = static_cast<uint8_t>(t.inputFlags | static_cast<uint8_t>(~t.flagsWritten));  // kept throughout
  }

 private:
  const uint8_t* mem_;
  uint32_t in_;
  uint8_t value_;
  Regs* g_ = nullptr;
  Turn* t_ = nullptr;

  void fail() { t_->known = false; }
  uint8_t byte(uint32_t a) {
    a &= 0xFFFF;
    if (a < t_->low) t_->low = a;
    if (a > t_->high) t_->high = a;
    return mem_[a];
  }
  uint8_t get(uint32_t i) {
    if (!(t_->written & (1u << i))) t_->inputs = static_cast<uint8_t>(t_->inputs | (1u << i));
    return g_->r[i];
  }
  void set(uint32_t i, uint32_t v) {
    t_->written = static_cast<uint8_t>(t_->written | (1u << i));
    g_->r[i] = static_cast<uint8_t>(v);
  }
  uint8_t flags(uint8_t bits) {
    t_->inputFlags = static_cast<uint8_t>(t_->inputFlags | (bits & ~t_->flagsWritten));
    return g_->r[kRegF];
  }
  // F becomes (F & keep) | v.
  void setFlags(uint8_t keep, uint32_t v) {
    t_->flagsWritten = static_cast<uint8_t>(t_->flagsWritten | static_cast<uint8_t>(~keep));
    g_->r[kRegF] = static_cast<uint8_t>((g_->r[kRegF] & keep) | v);
  }
  bool condition(uint32_t cc) {
    const uint8_t bit = conditionBit(cc);
    return ((flags(bit) & bit) != 0) == (cc & 1);
  }
  void charge(uint32_t tstates, uint32_t m1) {
    t_->cost += tstates;
    t_->m1 += m1;
  }
  void alu(uint32_t k, uint32_t x) {
    const uint32_t a = get(kRegA);
    uint32_t r;
    switch (k) {
      case 0: r = a + x; setFlags(0, z80flags::Add8(a, x, r)); set(kRegA, r); break;
      case 1: r = a + x + ((flags(F::C) >> 1) & 1); setFlags(0, z80flags::Add8(a, x, r)); set(kRegA, r); break;
      case 2: r = a - x; setFlags(0, z80flags::Sub8(a, x, r)); set(kRegA, r); break;
      case 3: r = a - x - ((flags(F::C) >> 1) & 1); setFlags(0, z80flags::Sub8(a, x, r)); set(kRegA, r); break;
      case 4: r = a & x; setFlags(0, SzpTable[r] | F::H); set(kRegA, r); break;
      case 5: r = a ^ x; setFlags(0, SzpTable[r]); set(kRegA, r); break;
      case 6: r = a | x; setFlags(0, SzpTable[r]); set(kRegA, r); break;
      default: r = a - x; setFlags(0, z80flags::Sub8(a, x, r)); break;
    }
  }
  // A jump (or not) to `target`.
  void jump(uint32_t& pc, uint32_t target) { pc = target & 0xFFFF; }

  // One instruction at pc; false once the turn has left the loop.
  bool step(uint32_t& pc, bool first) {
    const uint32_t op = byte(pc);
    const uint32_t y = (op >> 3) & 7, z = op & 7;
    if (first != (op == 0xDB || (op == 0xED && (byte(pc + 1) & 0xC7) == 0x40))) {
      fail();  // the turn's one read is its IN, at its start
      return false;
    }
    if (op >= 0x40 && op < 0x80) {  // LD r,r'
      if (y == 6 || z == 6) return fail(), false;
      set(y, get(z));
      charge(4, 1);
      pc += 1;
      return true;
    }
    if (op >= 0x80 && op < 0xC0) {  // ALU r
      if (z == 6) return fail(), false;
      alu(y, get(z));
      charge(4, 1);
      pc += 1;
      return true;
    }
    switch (op) {
      case 0x00: charge(4, 1); pc += 1; return true;
      case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C: {
        const uint32_t r = (get(y) + 1) & 0xFF;
        set(y, r);
        setFlags(F::C, IncDecFlagsTable[r]);
        charge(4, 1);
        pc += 1;
        return true;
      }
      case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D: {
        const uint32_t r = (get(y) - 1) & 0xFF;
        set(y, r);
        setFlags(F::C, IncDecFlagsTable[256 + r]);
        charge(4, 1);
        pc += 1;
        return true;
      }
      case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x3E:
        set(y, byte(pc + 1));
        charge(7, 1);
        pc += 2;
        return true;
      case 0x07: case 0x0F: case 0x17: case 0x1F: {  // RLCA RRCA RLA RRA
        const uint32_t a = get(kRegA);
        uint32_t r, c;
        if (op == 0x07) { c = a >> 7; r = (a << 1) | c; }
        else if (op == 0x0F) { c = a & 1; r = (a >> 1) | (c << 7); }
        else if (op == 0x17) { c = a >> 7; r = (a << 1) | ((flags(F::C) >> 1) & 1); }
        else { c = a & 1; r = (a >> 1) | (((flags(F::C) >> 1) & 1) << 7); }
        set(kRegA, r);
        setFlags(0xCD, c << 1);
        charge(4, 1);
        pc += 1;
        return true;
      }
      case 0x10: {  // DJNZ
        const uint32_t b = (get(kRegB) - 1) & 0xFF;
        set(kRegB, b);
        if (b != 0) {
          jump(pc, pc + 2 + static_cast<int8_t>(byte(pc + 1)));
          charge(13, 1);
        } else {
          pc += 2;
          charge(8, 1);
        }
        return true;
      }
      case 0x18:
        jump(pc, pc + 2 + static_cast<int8_t>(byte(pc + 1)));
        charge(12, 1);
        return true;
      case 0x20: case 0x28: case 0x30: case 0x38:
        if (condition(y - 4)) {
          jump(pc, pc + 2 + static_cast<int8_t>(byte(pc + 1)));
          charge(12, 1);
        } else {
          pc += 2;
          charge(7, 1);
        }
        return true;
      case 0x2F:
        set(kRegA, ~get(kRegA));
        setFlags(static_cast<uint8_t>(~(F::H | F::N)), F::H | F::N);
        charge(4, 1);
        pc += 1;
        return true;
      case 0x37: setFlags(0xCD, F::C); charge(4, 1); pc += 1; return true;
      case 0x3F: {
        const uint32_t c = flags(F::C) & F::C;
        setFlags(0xCD, (c << 3) | (c ^ F::C));
        charge(4, 1);
        pc += 1;
        return true;
      }
      case 0xC0: case 0xC8: case 0xD0: case 0xD8: case 0xE0: case 0xE8: case 0xF0: case 0xF8:
        if (condition(y)) return false;  // the loop is left
        charge(5, 1);
        pc += 1;
        return true;
      case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA:
      case 0xC3: {
        const uint32_t target = byte(pc + 1) | (byte(pc + 2) << 8);
        if (op == 0xC3 || condition(y)) jump(pc, target);
        else pc += 3;
        charge(10, 1);
        return true;
      }
      case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
        alu(y, byte(pc + 1));
        charge(7, 1);
        pc += 2;
        return true;
      case 0xDB:  // IN A,(n): the port's high byte is A (its keys: see kRulePortVaries)
        set(kRegA, value_);
        charge(11, 1);
        pc += 2;
        return true;
      case 0xED: {  // IN r,(C)
        const uint32_t r = (byte(pc + 1) >> 3) & 7;
        get(kRegB);
        get(kRegC);
        if (r != 6) set(r, value_);
        setFlags(F::C, SzpTable[value_]);
        charge(12, 2);
        pc += 2;
        return true;
      }
      case 0xCB: {
        const uint32_t op2 = byte(pc + 1), r = op2 & 7, k = (op2 >> 3) & 7;
        if (r == 6) return fail(), false;
        const uint32_t v = get(r);
        if (op2 < 0x40) {  // the rotates and shifts, as z80core::Rotate
          uint32_t res, c;
          const uint32_t cin = (k == 2 || k == 3) ? (flags(F::C) >> 1) & 1 : 0;
          switch (k) {
            case 0: c = v >> 7; res = ((v << 1) | c) & 0xFF; break;
            case 1: c = v & 1; res = (v >> 1) | (c << 7); break;
            case 2: c = v >> 7; res = ((v << 1) | cin) & 0xFF; break;
            case 3: c = v & 1; res = (v >> 1) | (cin << 7); break;
            case 4: c = v >> 7; res = (v << 1) & 0xFF; break;
            case 5: c = v & 1; res = (v >> 1) | (v & 0x80); break;
            case 6: c = v >> 7; res = ((v << 1) | 1) & 0xFF; break;
            default: c = v & 1; res = v >> 1; break;
          }
          set(r, res);
          setFlags(0, SzpTable[res] | (c << 1));
        } else if (op2 < 0x80) {  // BIT
          setFlags(F::C, SzpTable[v & (1u << k)] | F::H);
        } else {  // RES, SET
          set(r, op2 < 0xC0 ? v & ~(1u << k) : v | (1u << k));
        }
        charge(8, 2);
        pc += 2;
        return true;
      }
      default:
        fail();
        return false;
    }
  }
};

uint16_t codeSum(const uint8_t* memory, uint32_t low, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t a = low; a <= low + length; ++a) sum = (sum << 5) + sum + memory[a & 0xFFFF] + 1;
  return static_cast<uint16_t>(sum ^ (sum >> 16));
}

// Where each register's byte lies in EdgeLoopRegisters (little-endian words).
constexpr uint8_t kRegisterByte[8] = {11, 10, 15, 14, 19, 18, 4, 3};
static_assert(__builtin_offsetof(EdgeLoopRegisters, bc) == 8 && __builtin_offsetof(EdgeLoopRegisters, hl) == 16,
              "register words");

uint32_t regOf(const EdgeLoopRegisters& e, uint32_t i) {
  return reinterpret_cast<const uint8_t*>(&e)[kRegisterByte[i]];
}

__attribute__((always_inline)) inline bool nearHolds(const EdgeLoopPlan& p, const uint8_t* memory, uint32_t in) {
  const uint8_t* m = memory + (in & 0xFFFF);  // the GuardMirror answers past 0xFFFF
  return (m[2] ^ p.near[0]) == 0 && (m[3] ^ p.near[1]) == 0 && (m[4] ^ p.near[2]) == 0 && (m[5] ^ p.near[3]) == 0;
}

// The plan keeps registers as the pairs lie in memory, each a halfword
// (C B E D L H, then F A), so a pair compares or loads as one.
constexpr uint8_t kSlot[8] = {1, 0, 3, 2, 5, 4, 6, 7};
uint32_t pair(const uint8_t* slots, uint32_t k) { return slots[2 * k] | (slots[2 * k + 1] << 8); }
void setSlots(uint8_t* slots, const Regs& g) {
  for (uint32_t i = 0; i < 8; ++i) slots[kSlot[i]] = g.r[i];
}

// The bytes of a pair that two register bits (high register first) select.
constexpr uint16_t kPairMask[4] = {0, 0xFF00, 0x00FF, 0xFFFF};

// Whether the registers the plan's turn reads before writing them are the
// ones it was made with: the pairs as whole halfwords, no loop.
__attribute__((always_inline)) inline bool inputsHold(const EdgeLoopPlan& p, const EdgeLoopRegisters& r) {
  const uint8_t* k = p.keys;
  const uint32_t in = p.inputs;
  const uint32_t diff = (((r.bc >> 16) ^ pair(k, 0)) & kPairMask[in & 3]) |
                        (((r.de >> 16) ^ pair(k, 1)) & kPairMask[(in >> 2) & 3]) |
                        (((r.hl >> 16) ^ pair(k, 2)) & kPairMask[(in >> 4) & 3]) |
                        (((r.a >> 24) ^ k[7]) & (in & 0x80 ? 0xFFu : 0)) | ((r.f ^ k[6]) & p.inputFlags);
  return diff == 0;
}

// F at an IN whose count stands at `c`.
uint8_t flagsAt(const EdgeLoopPlan& p, uint32_t c) {
  if (!(p.rule & kRuleCountFlags)) return p.flags;
  return static_cast<uint8_t>(IncDecFlagsTable[(p.step < 0 ? 256 : 0) + (c & 0xFF)] | p.flags);
}

}  // namespace

void edgeLoopStudy(const uint8_t* memory, uint32_t in, uint32_t value, const EdgeLoopRegisters& r,
                   EdgeLoopPlan& plan) {
  plan = EdgeLoopPlan{};
  plan.in = static_cast<uint16_t>(in);
  plan.value = static_cast<uint8_t>(value);
  plan.count = kRegNone;
  Interpreter run(memory, in, static_cast<uint8_t>(value));
  const Regs g0 = regsOf(r);
  Regs g1 = g0;
  Turn t1;
  run.run(g1, t1);
  for (uint32_t i = 0; i < 4; ++i) plan.near[i] = memory[(in + 2 + i) & 0xFFFF];
  plan.codeLow = static_cast<uint16_t>(t1.low);
  plan.codeLength = static_cast<uint8_t>(t1.high - t1.low);
  if (!t1.back) {
    // Not round to the IN: the loop ends at this read when it comes round
    // on the other level (the code it runs when it leaves may be anything);
    // otherwise this is no edge loop, whatever the read.
    Regs g = g0;
    Turn t;
    Interpreter other(memory, in, static_cast<uint8_t>(value ^ kEarBit));
    other.run(g, t);
    if (t.back) plan.kind = kEdgeLoopLeaves;
    const uint32_t low = t.low < t1.low ? t.low : t1.low, high = t.high > t1.high ? t.high : t1.high;
    plan.codeLow = static_cast<uint16_t>(low);
    plan.codeLength = static_cast<uint8_t>(high - low);
    plan.codeSum = codeSum(memory, plan.codeLow, plan.codeLength);
    return;
  }
  plan.codeSum = codeSum(memory, plan.codeLow, plan.codeLength);
  Regs g2 = g1;
  Turn t2;
  run.run(g2, t2);
  plan.kind = kEdgeLoopNone;
  if (!t2.known || !t2.back || t2.cost != t1.cost || t2.m1 != t1.m1 || t1.cost > 255 || t2.low != t1.low ||
      t2.high != t1.high)
    return;
  // The count: the one register a turn steps by one; the rest stand still.
  for (uint32_t i = 0; i < 8; ++i) {
    if (i == kRegF || g2.r[i] == g1.r[i]) continue;
    const uint32_t d = (g2.r[i] - g1.r[i]) & 0xFF;
    if (plan.count != kRegNone || (d != 1 && d != 0xFF)) return;
    plan.count = static_cast<uint8_t>(i);
    plan.step = d == 1 ? 1 : -1;
  }
  // The flags at the IN: the count's INC/DEC flags, or the same every turn.
  // Two turns may agree with either by chance: the rule must also hold on
  // turns whose count steps to 0x80 and to 0x10, where those flags differ.
  const auto holds = [&](const EdgeLoopPlan& p) {
    if (flagsAt(p, g1.r[p.count]) != g1.r[kRegF] || flagsAt(p, g2.r[p.count]) != g2.r[kRegF]) return false;
    static constexpr uint8_t kNext[2] = {0x80, 0x10};
    for (uint32_t next : kNext) {
      Regs g = g1;
      const uint32_t c = (next - p.step) & 0xFF;
      g.r[p.count] = static_cast<uint8_t>(c);
      g.r[kRegF] = flagsAt(p, c);
      Turn t;
      run.run(g, t);
      if (!t.back || g.r[kRegF] != flagsAt(p, next)) return false;
    }
    return true;
  };
  if (plan.count == kRegNone) {
    if (g2.r[kRegF] != g1.r[kRegF]) return;
    plan.flags = g1.r[kRegF];
  } else {
    plan.rule = kRuleCountFlags;
    plan.flags = g1.r[kRegF] & F::C;
    if (!holds(plan)) {
      plan.rule = 0;
      plan.flags = g1.r[kRegF];
      if (!holds(plan)) return;
    }
  }
  // Every read on the same port (its keys), unless the count is in it.
  const bool inC = memory[in] == 0xED;
  if (!inC && g1.r[kRegA] != g0.r[kRegA]) plan.rule |= kRulePortVaries;  // no LD A,n before the IN
  if (inC && (plan.count == kRegB || plan.count == kRegC)) plan.rule |= kRulePortVaries;
  if (inC && ((plan.count != kRegB && g1.r[kRegB] != g0.r[kRegB]) || (plan.count != kRegC && g1.r[kRegC] != g0.r[kRegC])))
    return;
  // Does the loop end where the count steps to 0?
  if (plan.count != kRegNone) {
    Regs g = g1;
    const uint32_t last = static_cast<uint8_t>(-plan.step);
    g.r[plan.count] = static_cast<uint8_t>(last);
    g.r[kRegF] = flagsAt(plan, last);
    Turn t;
    run.run(g, t);
    if (!t.back) plan.rule |= kRuleWrapEnds;  // by whatever way
  }
  {
    Regs g = g0;
    Turn t;
    Interpreter other(memory, in, static_cast<uint8_t>(value ^ kEarBit));
    other.run(g, t);
    if (!t.back) plan.rule |= kRuleOtherLeaves;
  }
  plan.cost = static_cast<uint16_t>(t1.cost);
  plan.checkedFrame = 0xFF;  // compared whole at its first use
  plan.m1 = static_cast<uint8_t>(t1.m1);
  setSlots(plan.regs, g1);
  plan.written = static_cast<uint8_t>(t1.written | t2.written);
  // What the first turn read before writing: the next time it must be the same.
  plan.inputs = t1.inputs;
  if (plan.count != kRegNone) plan.inputs = static_cast<uint8_t>(plan.inputs & ~(1u << plan.count));
  plan.inputs = static_cast<uint8_t>(plan.inputs & ~(1u << kRegF));
  plan.inputFlags = t1.inputFlags;
  // A carry the turn neither tests nor sets goes round as it came: a plan
  // for any (the loader's code between edges leaves either).
  if (((t1.flagsWritten | t1.readFlags | t2.flagsWritten | t2.readFlags) & F::C) == 0) {
    plan.rule |= kRuleCarryKept;
    plan.inputFlags = static_cast<uint8_t>(plan.inputFlags & ~F::C);
  }
  setSlots(plan.keys, g0);
  plan.kind = kEdgeLoopTurns;
}

bool edgeLoopPlanHolds(EdgeLoopPlan& plan, const uint8_t* memory, uint32_t in, uint32_t value,
                       const EdgeLoopRegisters& r, uint8_t frame) {
  if (plan.in != in) return false;
  if (plan.kind != kEdgeLoopNone && (plan.value != value || !inputsHold(plan, r))) return false;
  if (!nearHolds(plan, memory, in)) return false;
  if (plan.checkedFrame != frame) {
    if (codeSum(memory, plan.codeLow, plan.codeLength) != plan.codeSum) return false;
    plan.checkedFrame = frame;
  }
  return true;
}

namespace {

// The steps of edgeLoopAccelerate, inlined there into one function: a
// call's every few instructions count in Thumb code from ROM.
#define TMB_EDGE_INLINE __attribute__((always_inline)) inline

TMB_EDGE_INLINE uint32_t turnsOf(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge,
                                 uint32_t lineEnds) {
  if (plan.kind != kEdgeLoopTurns || untilEdge <= 0 || r.counter <= 0) return 0;
  // Every later read before the edge, and no more than `lineEnds` line
  // ends on the way (the counter stays above 0 after them).
  uint32_t room = static_cast<uint32_t>(untilEdge - 1);
  const uint32_t inLines = static_cast<uint32_t>(r.counter - 1) + lineEnds * kTStatesPerLinePair;
  if (room > inLines) room = inLines;
  if (room > 0xFFFF) room = 0xFFFF;  // the rest at a later IN
  uint32_t turns = quotient(room, plan.cost);
  // The count short of the step that would end the loop.
  if (plan.count != kRegNone && (plan.rule & kRuleWrapEnds)) {
    const uint32_t c = regOf(r, plan.count);
    uint32_t toEnd = (plan.step > 0 ? 256 - c : c) & 0xFF;
    if (toEnd == 0) toEnd = 256;
    if (turns > toEnd - 1) turns = toEnd - 1;
  }
  return turns;
}

// Whether one turn more than `turns` (those before the edge) may be taken as
// well: the one whose read finds the edge. It must fit the same line ends
// and stop short of the count's wrap as the others.
TMB_EDGE_INLINE bool landsOf(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge,
                             uint32_t lineEnds, uint32_t turns) {
  if (plan.kind != kEdgeLoopTurns || untilEdge <= 0 || r.counter <= 0) return false;
  const uint32_t land = turns + 1, spent = land * plan.cost;
  if (spent < static_cast<uint32_t>(untilEdge)) return false;  // stopped short by something else
  if (spent > 0xFFFF || spent > static_cast<uint32_t>(r.counter - 1) + lineEnds * kTStatesPerLinePair) return false;
  if (plan.count != kRegNone && (plan.rule & kRuleWrapEnds)) {
    const uint32_t c = regOf(r, plan.count);
    uint32_t toEnd = (plan.step > 0 ? 256 - c : c) & 0xFF;
    if (toEnd == 0) toEnd = 256;
    if (land > toEnd - 1) return false;
  }
  return true;
}

TMB_EDGE_INLINE uint32_t skip(const EdgeLoopPlan& plan, EdgeLoopRegisters& r, uint32_t turns, uint8_t& rCount) {
  if (turns == 0) return 0;
  // The registers a turn writes take the plan's values, the rest stay; the
  // count steps on from where it stands.
  const uint32_t c0 = plan.count != kRegNone ? regOf(r, plan.count) : 0;
  const uint32_t carry = r.f & F::C;
  const uint8_t* v = plan.regs;
  const uint32_t w = plan.written;
  // Most loops write no pair but the count's, which steps below.
  if ((w & ~(plan.count != kRegNone ? 1u << plan.count : 0u) & 0x3F) != 0) {
    uint32_t mask = kPairMask[w & 3];
    r.bc = ((((r.bc >> 16) & ~mask) | (pair(v, 0) & mask)) << 16);
    mask = kPairMask[(w >> 2) & 3];
    r.de = ((((r.de >> 16) & ~mask) | (pair(v, 1) & mask)) << 16);
    mask = kPairMask[(w >> 4) & 3];
    r.hl = ((((r.hl >> 16) & ~mask) | (pair(v, 2) & mask)) << 16);
  }
  if (w & 0x80) r.a = static_cast<uint32_t>(v[7]) << 24;
  r.f = plan.flags;
  if (plan.count != kRegNone) {
    uint8_t& count = reinterpret_cast<uint8_t*>(&r)[kRegisterByte[plan.count]];
    count = static_cast<uint8_t>(c0 + turns * static_cast<uint32_t>(static_cast<int32_t>(plan.step)));
    r.f = flagsAt(plan, count);
  }
  if (plan.rule & kRuleCarryKept) r.f = (r.f & ~static_cast<uint32_t>(F::C)) | carry;
  r.counter -= static_cast<int32_t>(turns * plan.cost);
  rCount = static_cast<uint8_t>(rCount + turns * plan.m1);
  // A line end follows every charge that takes the counter to 0 or below:
  // as many as bring it above 0 again (edgeLoopTurns keeps that below 2^16
  // T-states).
  uint32_t lineEnds = 0;
  while (r.counter <= -0x10000) {
    r.counter += kTStatesPerLinePair;
    ++lineEnds;
  }
  if (r.counter > 0) return lineEnds;
  // (quotient() divides by at most 255: by a line, then by two.)
  const uint32_t more = quotient(static_cast<uint32_t>(-r.counter), kTStatesPerLine) / 2 + 1;
  r.counter += static_cast<int32_t>(more * kTStatesPerLinePair);
  return lineEnds + more;
}

TMB_EDGE_INLINE const EdgeLoopPlan& planFor(EdgeLoopCache& cache, const uint8_t* memory, uint32_t in,
                                            uint32_t value, const EdgeLoopRegisters& r, uint8_t frame) {
  alignas(4) static const EdgeLoopPlan kLeaves = {0, kEdgeLoopLeaves, 0, 0, 0, kRegNone, 0, 0, 0, 0, {}, 0, 0, {}, 0, 0, 0, 0, {}};
  // A plan for this IN made with this very value is the usual answer: its
  // first word (the IN, the kind, the value) compared whole, then what it
  // depends on, its code already compared this frame. The full look (the
  // other level's plans, whose read would leave) only when none holds.
  const uint32_t key = (in & 0xFFFF) | (static_cast<uint32_t>(kEdgeLoopTurns) << 16) | (value << 24);
  for (const EdgeLoopPlan& p : cache.plans) {
    uint32_t word;
    __builtin_memcpy(&word, &p, sizeof word);
    if (word == key && p.checkedFrame == frame && inputsHold(p, r) && nearHolds(p, memory, in)) return p;
  }
  for (EdgeLoopPlan& p : cache.plans) {
    if (p.in != in || p.kind == kEdgeLoopLeaves) continue;
    const uint32_t differs = p.value ^ value;
    if (p.kind != kEdgeLoopNone) {
      // The same value, or the edge: the other level, where the loop was seen to leave.
      if (differs != 0 && (differs != kEarBit || !(p.rule & kRuleOtherLeaves))) continue;
      if (!inputsHold(p, r)) continue;
    }
    if (!nearHolds(p, memory, in)) continue;
    if (p.checkedFrame != frame) {
      if (codeSum(memory, p.codeLow, p.codeLength) != p.codeSum) continue;
      p.checkedFrame = frame;
    }
    return p.kind == kEdgeLoopNone || differs == 0 ? p : kLeaves;
  }
  uint32_t slot = cache.next;
  if (slot >= kEdgeLoopPlans) slot = 0;
  EdgeLoopPlan& p = cache.plans[slot];
  edgeLoopStudy(memory, in, value, r, p);
  if (p.kind == kEdgeLoopLeaves) return p;  // not kept: the slot is studied over next time
  cache.next = static_cast<uint8_t>(slot + 1 == kEdgeLoopPlans ? 0 : slot + 1);
  return p;
}

}  // namespace

namespace {

#if defined(__arm__) && !defined(TMB_HOST)
// quotient() for the fast path, out of line there and in IWRAM with it.
__attribute__((section(".iwram.text"), target("thumb"), noinline, optimize("Os"))) uint32_t quotientFast(uint32_t x,
                                                                                                        uint32_t c) {
  return quotient(x, c);
}
#else
uint32_t quotientFast(uint32_t x, uint32_t c) { return quotient(x, c); }
#endif

// turnsOf and landsOf in one, with two divisions by multiplication and no
// more: the turns to the read that finds the edge (E + 1), taken where the
// line ends and the count's wrap allow them all, else as many as they do.
// For the fast path, whose size counts (IWRAM).
TMB_EDGE_INLINE uint32_t stepOf(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge,
                                uint32_t lineEnds, bool& lands) {
  lands = false;
  if (untilEdge <= 0 || r.counter <= 0) return 0;
  uint32_t budget = static_cast<uint32_t>(r.counter - 1) + lineEnds * kTStatesPerLinePair;
  if (budget > 0xFFFF) budget = 0xFFFF;
  uint32_t most = quotientFast(budget, plan.cost);
  if (plan.rule & kRuleWrapEnds) {
    const uint32_t c = regOf(r, plan.count);
    const uint32_t toEnd = ((plan.step > 0 ? 256 - c : c) - 1) & 0xFF;  // 0 -> 255
    if (most > toEnd) most = toEnd;
  }
  uint32_t before = static_cast<uint32_t>(untilEdge - 1);
  if (before > 0xFFFF) before = 0xFFFF;
  const uint32_t edge = quotientFast(before, plan.cost);
  if (edge < most) {
    lands = true;
    return edge + 1;
  }
  return most;
}

}  // namespace

uint32_t edgeLoopStep(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge, uint32_t lineEnds,
                      bool& lands) {
  return stepOf(plan, r, untilEdge, lineEnds, lands);
}

uint32_t edgeLoopTurns(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge, uint32_t lineEnds) {
  return turnsOf(plan, r, untilEdge, lineEnds);
}

bool edgeLoopLands(const EdgeLoopPlan& plan, const EdgeLoopRegisters& r, int32_t untilEdge, uint32_t lineEnds,
                   uint32_t turns) {
  return landsOf(plan, r, untilEdge, lineEnds, turns);
}

uint32_t edgeLoopSkip(const EdgeLoopPlan& plan, EdgeLoopRegisters& r, uint32_t turns, uint8_t& rCount) {
  return skip(plan, r, turns, rCount);
}

const EdgeLoopPlan& edgeLoopPlanFor(EdgeLoopCache& cache, const uint8_t* memory, uint32_t in, uint32_t value,
                                    const EdgeLoopRegisters& r, uint8_t frame) {
  return planFor(cache, memory, in, value, r, frame);
}

namespace {

// The turns a found plan lets skip at this read, taken: edgeLoopAccelerate's
// and edgeLoopAccelerateFast's common end. `line` is the sample position,
// below the frame's last.
TMB_EDGE_INLINE uint32_t takeTurns(const EdgeLoopPlan& plan, uint32_t value, EdgeLoopRegisters& r, uint32_t in,
                                   uint32_t line) {
  GlobalsBlock& g = globals();
  TapeDeck& d = tapeDeck();
  if (plan.rule & kRulePortVaries) {
    // Each turn reads other rows of keys: skip only while none is held.
    uint32_t rows[2];
    __builtin_memcpy(rows, g.keyboardRows, sizeof rows);
    if ((rows[0] & rows[1]) != 0xFFFFFFFFu) return value;
  }
  // The read's T-state in the frame, as tapeEarAt() took it.
  const int32_t elapsed = static_cast<int32_t>(line + 1) * kTStatesPerLine - r.counter;
  // Line ends that only record the beeper's level (which the loop leaves
  // as it is), up to the frame's last. Every 16th looks at the buttons too:
  // as they are now, it finds nothing new, so it only records as well;
  // otherwise the turns stop before it, and it runs for itself.
  uint32_t stop = kSamplesPerFrame;
  if (gba::keyInput() != g.keyInputSampled && (line | 15) + 1 < stop) stop = (line | 15) + 1;
  const int32_t untilEdge = d.untilEdge - elapsed;
  const uint32_t lines = (stop - 1 - line) / 2;  // line ends: a pair each
  uint32_t turns = turnsOf(plan, r, untilEdge, lines);
  // The turn whose read finds the edge is taken too where it may be: the
  // read then answers the new level here, and the loop leaves at once
  // instead of running that turn and asking the deck again.
  const bool lands = landsOf(plan, r, untilEdge, lines, turns);
  turns += lands;
  // When the edge is what stops the turns, the next read here finds it and
  // leaves the loop: the stub need not ask again (ports.cpp).
  if (!lands && (plan.rule & kRuleOtherLeaves) && static_cast<int32_t>((turns + 1) * plan.cost) >= untilEdge)
    d.leavesAt = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.pc));
  uint8_t counted = 0;
  const uint32_t lineEnds = skip(plan, r, turns, counted);
  if (lineEnds > 0) line = recordLineEnds(g, line, lineEnds);
  g.z80.R = static_cast<uint8_t>((g.z80.R & 0x80) | ((g.z80.R + counted) & 0x7F));
  d.readsThisFrame = static_cast<uint16_t>(d.readsThisFrame + turns);
  if (!lands) return value;
  // The landing turn's read, as tapeEarAt makes it: the keys of its port
  // (the row in A, or in B for IN r,(C), as the turns left them), the tape
  // at its T-state (the level of the edge that stops it, too).
  const uint8_t* memory = gba::at<uint8_t>(kZ80Memory);
  const uint32_t row = memory[in] == 0xDB ? r.a >> 24 : r.bc >> 24;
  tapeAdvanceTo(static_cast<int32_t>(line + 1) * kTStatesPerLine - r.counter);
  return static_cast<uint8_t>((keyTable()[row & 0xFF] & ~kEarBit) | d.ear);
}

}  // namespace

uint32_t edgeLoopAccelerate(uint32_t value, EdgeLoopRegisters& r) {
  TapeDeck& d = tapeDeck();
  if (!d.playing) return value;
  const uint8_t* memory = gba::at<uint8_t>(kZ80Memory);
  const uint32_t in = static_cast<uint32_t>(r.pc - memory) - 2;
  if (in >= 0x10000) return value;  // a 128's page at 0xC000 other than the one in the view
  const uint32_t port = memory[in] == 0xDB ? memory[in + 1] : (r.bc >> 16) & 0xFF;
  if (port & 1) return value;  // an odd port is the joystick
  GlobalsBlock& g = globals();
  const uint32_t line = g.samplePosition;
  if (line >= kSamplesPerFrame) return value;
  EdgeLoopCache& cache = *gba::at<EdgeLoopCache>(kEdgeLoopCacheState);
  const EdgeLoopPlan& plan = planFor(cache, memory, in, value, r, g.frameCounter);
  if (plan.kind == kEdgeLoopNone) d.noEdgeLoopAt = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.pc));
  if (plan.kind != kEdgeLoopTurns) return value;
  return takeTurns(plan, value, r, in, line);
}

#if defined(__arm__) && !defined(TMB_HOST)
// The usual read of a loading loop: a kept plan for this IN and value holds
// (the same inputs, its code compared this frame) and counts in a register.
// From IWRAM, for it comes at every edge; anything else goes the full way,
// which gives the same.
__attribute__((section(".iwram.text"), target("thumb"), noipa, optimize("Os"))) uint32_t edgeLoopAccelerateFast(
    uint32_t value, EdgeLoopRegisters& regs) {
  EdgeLoopRegisters* __restrict r = &regs;
  const uint8_t* memory = gba::at<uint8_t>(kZ80Memory);
  const uint32_t in = static_cast<uint32_t>(r->pc - memory) - 2;
  GlobalsBlock* __restrict g = &globals();
  EdgeLoopCache* __restrict cache = gba::at<EdgeLoopCache>(kEdgeLoopCacheState);
  // Its first word (the IN, the kind, the value) finds it.
  const uint32_t key = in | (static_cast<uint32_t>(kEdgeLoopTurns) << 16) | (value << 24);
  uint32_t line = g->samplePosition;
  uint32_t rows[2];
  __builtin_memcpy(rows, g->keyboardRows, sizeof rows);
  const bool keyHeld = (rows[0] & rows[1]) != 0xFFFFFFFFu;
  const EdgeLoopPlan* __restrict p = cache->plans;
  for (;; ++p) {
    // (An IN in a 128's page away from the view lies past 0xFFFF: the full way refuses it.)
    if (p == cache->plans + kEdgeLoopPlans || line >= kSamplesPerFrame || in > 0xFFFF)
      return edgeLoopAccelerate(value, regs);
    if (*reinterpret_cast<const uint32_t*>(p) != key || p->checkedFrame != g->frameCounter ||
        p->count == kRegNone ||
        ((p->rule & kRulePortVaries) && keyHeld) || !inputsHold(*p, *r) || !nearHolds(*p, memory, in))
      continue;
    break;
  }
  const uint32_t count = p->count, rule = p->rule, written = p->written, cost = p->cost;
  TapeDeck* __restrict d = &tapeDeck();
  const int32_t elapsed = static_cast<int32_t>(line + 1) * kTStatesPerLine - r->counter;
  uint32_t stop = kSamplesPerFrame;
  if (gba::keyInput() != g->keyInputSampled && (line | 15) + 1 < stop) stop = (line | 15) + 1;
  const int32_t untilEdge = d->untilEdge - elapsed;
  bool lands;
  const uint32_t turns = stepOf(*p, *r, untilEdge, (stop - 1 - line) / 2, lands);
  if (turns == 0) return value;  // the registers stay as they are
  // (Where the line ends keep the turns short of the edge, the read that
  // finds it comes here again: the full way tells it leaves the loop.)
  // The turns' registers: A as the plan leaves it, the count stepped on,
  // F as at that count (with the carry it came with where a turn keeps it).
  // skip() in short: calling it here instead makes a turbo load 7% slower
  // and this function 170 bytes larger.
  uint8_t& c = reinterpret_cast<uint8_t*>(r)[kRegisterByte[count]];
  const uint32_t c0 = c;
  if (written & ~(1u << count) & 0x3F) {  // a pair's register besides the count (IN L,(C))
    const uint8_t* v = p->regs;
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t mask = kPairMask[(written >> (2 * k)) & 3];
      uint32_t& word = (&r->bc)[k];
      word = (((word >> 16) & ~mask) | (pair(v, k) & mask)) << 16;
    }
  }
  if (written & 0x80) r->a = static_cast<uint32_t>(p->regs[7]) << 24;
  c = static_cast<uint8_t>(c0 + turns * static_cast<uint32_t>(static_cast<int32_t>(p->step)));
  uint32_t f = flagsAt(*p, c);
  if (rule & kRuleCarryKept) f = (f & ~static_cast<uint32_t>(F::C)) | (r->f & F::C);
  r->f = f;
  int32_t counter = r->counter - static_cast<int32_t>(turns * cost);
  g->z80.R = static_cast<uint8_t>((g->z80.R & 0x80) | ((g->z80.R + turns * p->m1) & 0x7F));
  d->readsThisFrame = static_cast<uint16_t>(d->readsThisFrame + turns);
  // The line ends passed (stepOf keeps the counter above -2^16), each
  // recording the beeper's level.
  if (counter <= 0) {
    const uint32_t more = quotientFast(static_cast<uint32_t>(-counter), kTStatesPerLine) / 2 + 1;
    counter += static_cast<int32_t>(more * kTStatesPerLinePair);
    line = recordLineEnds(*g, line, more);
  }
  r->counter = counter;
  if (!lands) return value;
  const uint32_t row = memory[in] == 0xDB ? r->a >> 24 : r->bc >> 24;
  tapeAdvanceTo(static_cast<int32_t>(line + 1) * kTStatesPerLine - counter);
  return static_cast<uint8_t>((keyTable()[row & 0xFF] & ~kEarBit) | d->ear);
}
#endif

}  // namespace tmb
