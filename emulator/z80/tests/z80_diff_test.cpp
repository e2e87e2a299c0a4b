// Differential test: every executed opcode of every prefix group, from many
// register, flag and memory states, one instruction in our core and in
// libz80ex; registers, memory, speaker and T-states must agree except where
// the table kDeviations says our core differs by design.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <z80ex/z80ex.h>
}

#include "test_machine.h"

namespace {

enum Group { kMain, kCB, kED, kDD, kFD, kDDCB, kFDCB };

// What may differ from z80ex, by design.
enum : unsigned {
  kIgnoreXY = 1u << 0,        // F bits 3 and 5
  kCostPlus1 = 1u << 1,       // we charge 9 where z80ex charges the published 8
  kCostMinus2 = 1u << 2,      // we charge 9 where z80ex charges the published 11
  kIff1EqualsIff2 = 1u << 3,  // run only from states with IFF1 = IFF2
};

bool In(int op, std::initializer_list<int> set) {
  for (int v : set)
    if (v == op) return true;
  return false;
}
bool IsIndexRegisterForm(int op) {  // IXH/IXL/IYH/IYL as an 8-bit register
  const int lo = op & 7, hi = (op >> 3) & 7;
  if (In(op, {0x24, 0x25, 0x2C, 0x2D})) return true;
  if (op >= 0x40 && op < 0x80 && op != 0x76 && (lo == 4 || lo == 5 || hi == 4 || hi == 5))
    return lo != 6 && hi != 6;
  return op >= 0x80 && op < 0xC0 && (lo == 4 || lo == 5);
}
bool IsIndexPrefix(Group g) { return g == kDD || g == kFD; }

struct Deviation {
  const char* what;
  bool (*applies)(Group, int);
  unsigned mask;
};

const Deviation kDeviations[] = {
    {"undocumented X/Y flags are never computed", [](Group, int) { return true; }, kIgnoreXY},
    {"DD/FD 8-bit forms on IXH, IXL, IYH, IYL charge 9",
     [](Group g, int op) { return IsIndexPrefix(g) && IsIndexRegisterForm(op); }, kCostPlus1},
    {"LD IXH,n / LD IXL,n / LD IYH,n / LD IYL,n charge 9",
     [](Group g, int op) { return IsIndexPrefix(g) && (op == 0x26 || op == 0x2E); }, kCostMinus2},
    {"LD A,I / LD A,R take P/V from IFF1 (z80ex: IFF2)",
     [](Group g, int op) { return g == kED && (op == 0x57 || op == 0x5F); }, kIff1EqualsIff2},
    {"RETI and its copies ED 5D/6D/7D keep the flip-flops (z80ex: IFF1 = IFF2)",
     [](Group g, int op) { return g == kED && In(op, {0x4D, 0x5D, 0x6D, 0x7D}); }, kIff1EqualsIff2},
};
// Not compared with z80ex at all, each checked against our own rule in the
// focused tests: HALT (ends the frame).

unsigned MaskFor(Group g, int op) {
  unsigned m = 0;
  for (const Deviation& d : kDeviations)
    if (d.applies(g, op)) m |= d.mask;
  return m;
}

bool HasIndexForm(int op) {
  static const int kForms[][2] = {
      {0x09, 0x09}, {0x19, 0x19}, {0x21, 0x26}, {0x29, 0x2E}, {0x34, 0x36}, {0x39, 0x39},
      {0x44, 0x46}, {0x4C, 0x4E}, {0x54, 0x56}, {0x5C, 0x5E}, {0x60, 0x75}, {0x77, 0x77},
      {0x7C, 0x7E}, {0x84, 0x86}, {0x8C, 0x8E}, {0x94, 0x96}, {0x9C, 0x9E}, {0xA4, 0xA6},
      {0xAC, 0xAE}, {0xB4, 0xB6}, {0xBC, 0xBE}, {0xCB, 0xCB}, {0xE1, 0xE1}, {0xE3, 0xE3},
      {0xE5, 0xE5}, {0xE9, 0xE9}, {0xF9, 0xF9}};
  for (const auto& f : kForms)
    if (op >= f[0] && op <= f[1]) return true;
  return false;
}

// ---- a machine-neutral register set ----
struct Regs {
  uint16_t AF, BC, DE, HL, SP, PC, IX, IY, AF_, BC_, DE_, HL_;
  uint8_t I, IFF1, IFF2, IM;
  uint8_t R, unused[3];
  int tstates;
  int speaker;  // -1 = untouched
};

std::string Describe(const Regs& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "AF=%04X BC=%04X DE=%04X HL=%04X SP=%04X PC=%04X IX=%04X IY=%04X AF'=%04X BC'=%04X DE'=%04X "
                "HL'=%04X I=%02X R=%02X IFF=%d/%d IM=%d T=%d spk=%d",
                r.AF, r.BC, r.DE, r.HL, r.SP, r.PC, r.IX, r.IY, r.AF_, r.BC_, r.DE_, r.HL_, r.I, r.R, r.IFF1,
                r.IFF2, r.IM, r.tstates, r.speaker);
  return buf;
}

// ---- z80ex side ----
uint8_t gRefMem[0x10000];
int gRefSpeaker;
uint8_t PortValue(uint16_t port) { return static_cast<uint8_t>((port * 0x9E3779B1u) >> 24); }

Z80EX_BYTE RefRead(Z80EX_CONTEXT*, Z80EX_WORD addr, int, void*) { return gRefMem[addr]; }
void RefWrite(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE v, void*) {
  if (addr >= 0x4000) gRefMem[addr] = v;
}
Z80EX_BYTE RefIn(Z80EX_CONTEXT*, Z80EX_WORD port, void*) { return PortValue(port); }
void RefOut(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void*) {
  if ((port & 0xFF) == 0xFE) gRefSpeaker = (v & 0x10) ? 0x80 : 0x00;
}
Z80EX_BYTE RefIntRead(Z80EX_CONTEXT*, void*) { return 0xFF; }

Z80EX_CONTEXT* NewRef() {
  return z80ex_create(RefRead, nullptr, RefWrite, nullptr, RefIn, nullptr, RefOut, nullptr, RefIntRead, nullptr);
}

void RefSet(Z80EX_CONTEXT* cpu, const Regs& r, uint8_t R) {
  z80ex_set_reg(cpu, regAF, r.AF);
  z80ex_set_reg(cpu, regBC, r.BC);
  z80ex_set_reg(cpu, regDE, r.DE);
  z80ex_set_reg(cpu, regHL, r.HL);
  z80ex_set_reg(cpu, regSP, r.SP);
  z80ex_set_reg(cpu, regPC, r.PC);
  z80ex_set_reg(cpu, regIX, r.IX);
  z80ex_set_reg(cpu, regIY, r.IY);
  z80ex_set_reg(cpu, regAF_, r.AF_);
  z80ex_set_reg(cpu, regBC_, r.BC_);
  z80ex_set_reg(cpu, regDE_, r.DE_);
  z80ex_set_reg(cpu, regHL_, r.HL_);
  z80ex_set_reg(cpu, regI, r.I);
  z80ex_set_reg(cpu, regR, R & 0x7F);
  z80ex_set_reg(cpu, regR7, R & 0x80);
  z80ex_set_reg(cpu, regIM, r.IM);
  z80ex_set_reg(cpu, regIFF1, r.IFF1);
  z80ex_set_reg(cpu, regIFF2, r.IFF2);
}

Regs RefGet(Z80EX_CONTEXT* cpu) {
  Regs r{};
  r.AF = z80ex_get_reg(cpu, regAF);
  r.BC = z80ex_get_reg(cpu, regBC);
  r.DE = z80ex_get_reg(cpu, regDE);
  r.HL = z80ex_get_reg(cpu, regHL);
  r.SP = z80ex_get_reg(cpu, regSP);
  r.PC = z80ex_get_reg(cpu, regPC);
  r.IX = z80ex_get_reg(cpu, regIX);
  r.IY = z80ex_get_reg(cpu, regIY);
  r.AF_ = z80ex_get_reg(cpu, regAF_);
  r.BC_ = z80ex_get_reg(cpu, regBC_);
  r.DE_ = z80ex_get_reg(cpu, regDE_);
  r.HL_ = z80ex_get_reg(cpu, regHL_);
  r.I = static_cast<uint8_t>(z80ex_get_reg(cpu, regI));
  r.R = static_cast<uint8_t>((z80ex_get_reg(cpu, regR) & 0x7F) | (z80ex_get_reg(cpu, regR7) & 0x80));
  r.IM = static_cast<uint8_t>(z80ex_get_reg(cpu, regIM));
  r.IFF1 = static_cast<uint8_t>(z80ex_get_reg(cpu, regIFF1));
  r.IFF2 = static_cast<uint8_t>(z80ex_get_reg(cpu, regIFF2));
  r.speaker = gRefSpeaker;
  return r;
}

// ---- our side ----
// The same core with 0xC000-0xFFFF paged (the Spectrum 128's): that quarter
// lives in its own array, and the flat memory's copy of it holds a filler
// that no access may see.
struct PagedTestMachine : TestMachine {
  static constexpr bool kPagedTop = true;
  alignas(4) inline static uint8_t top[0x4000];
  // The address 0xC000 below the array: only ever indexed from 0xC000 on.
  static uint8_t* TopBank() { return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(top) - 0xC000); }
  // mem is TopBank() for a store at 0xC000 and above: the store never
  // lands in the flat memory's filler.
  static void Write(uint8_t* mem, uint32_t a, uint32_t v) {
    if (a >= 0xC000 && mem == memory) std::abort();
    if (a >= 0x4000) mem[a] = uint8_t(v);
  }
};
constexpr uint8_t kFiller = 0xD3;  // OUT (n),A: a fetch from the wrong place is seen at once
// Our memory as the Z80 sees it.
uint8_t OursAt(bool paged, int a) {
  return paged && a >= 0xC000 ? PagedTestMachine::top[a - 0xC000] : TestMachine::memory[a];
}
void OursLoad(bool paged, const uint8_t* base) {
  std::memcpy(TestMachine::memory, base, 0x10000);
  if (paged) {
    std::memcpy(PagedTestMachine::top, base + 0xC000, 0x4000);
    std::memset(TestMachine::memory + 0xC000, kFiller, 0x4000);
  }
  TestMachine::SyncMirror();
}
void OursSet(const Regs& r, uint8_t R) {
  Z80StateRecord& s = TestMachine::state;
  s.A = uint32_t(r.AF >> 8) << 24;
  s.F = Z80Tables.FlagsToPackedTable[r.AF & 0xFF];
  s.BC = uint32_t(r.BC) << 16;
  s.DE = uint32_t(r.DE) << 16;
  s.HL = uint32_t(r.HL) << 16;
  s.SP = r.SP;
  s.PC = r.PC;
  s.IX = uint32_t(r.IX) << 16;
  s.IY = uint32_t(r.IY) << 16;
  s.AF_ = (uint32_t(r.AF_ >> 8) << 24) | (r.AF_ & 0xFF);
  s.BC_ = uint32_t(r.BC_) << 16;
  s.DE_ = uint32_t(r.DE_) << 16;
  s.HL_ = uint32_t(r.HL_) << 16;
  s.I = uint32_t(r.I) << 24;
  s.R = R;
  s.IM = r.IM;
  s.IFF1 = r.IFF1 ? kIffEnabled : kIffDisabled;
  s.IFF2 = r.IFF2 ? kIffEnabled : kIffDisabled;
}

Regs OursGet() {
  const Z80StateRecord& s = TestMachine::state;
  Regs r{};
  r.AF = uint16_t(((s.A >> 24) << 8) | Z80Tables.PackedToFlagsTable[s.F & 0xFF]);
  r.BC = uint16_t(s.BC >> 16);
  r.DE = uint16_t(s.DE >> 16);
  r.HL = uint16_t(s.HL >> 16);
  r.SP = uint16_t(s.SP);
  r.PC = uint16_t(s.PC);
  r.IX = uint16_t(s.IX >> 16);
  r.IY = uint16_t(s.IY >> 16);
  r.AF_ = uint16_t(((s.AF_ >> 24) << 8) | (s.AF_ & 0xFF));
  r.BC_ = uint16_t(s.BC_ >> 16);
  r.DE_ = uint16_t(s.DE_ >> 16);
  r.HL_ = uint16_t(s.HL_ >> 16);
  r.I = uint8_t(s.I >> 24);
  r.R = s.R;
  r.IM = s.IM;
  r.IFF1 = s.IFF1 == kIffEnabled;
  r.IFF2 = s.IFF2 == kIffEnabled;
  return r;
}

// ---- states ----
const uint16_t kEdge16[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x3FFF, 0x4000, 0x4001, 0x7FFF,
                            0x8000, 0x8001, 0xFF00, 0xFFFE, 0xFFFF, 0x0FFF, 0x1000, 0xEFFF,
                            0xBFFF, 0xC000, 0xC001};  // the paged quarter's edge
const uint8_t kEdge8[] = {0x00, 0x01, 0x0F, 0x10, 0x7F, 0x80, 0x81, 0x99, 0x9A, 0xA0, 0xF0, 0xFE, 0xFF};

struct Gen {
  std::mt19937 rng{12345};
  uint32_t Next() { return rng(); }
  uint16_t W() { return (Next() % 4 == 0) ? kEdge16[Next() % std::size(kEdge16)] : uint16_t(Next()); }
  uint8_t B() { return (Next() % 4 == 0) ? kEdge8[Next() % std::size(kEdge8)] : uint8_t(Next()); }
};

std::vector<uint8_t> Encode(Group g, int op) {
  switch (g) {
    case kMain: return {uint8_t(op)};
    case kCB: return {0xCB, uint8_t(op)};
    case kED: return {0xED, uint8_t(op)};
    case kDD: return {0xDD, uint8_t(op)};
    case kFD: return {0xFD, uint8_t(op)};
    case kDDCB: return {0xDD, 0xCB, 0x00, uint8_t(op)};  // displacement filled in per state
    case kFDCB: return {0xFD, 0xCB, 0x00, uint8_t(op)};
  }
  return {};
}

// The instruction that a byte sequence ends in once the DD and FD prefixes
// that have no effect (before another prefix or a byte with no index form)
// are passed over; `idle` counts those.
struct Decoded {
  Group group;
  int op;
  int idle;
};
Decoded Decode(const std::vector<uint8_t>& code) {
  // Past the last byte reads as 0: a one-byte instruction has no byte after it.
  auto at = [&](size_t i) -> int { return i < code.size() ? code[i] : 0; };
  int idle = 0;
  for (size_t i = 0;; ++i) {
    const int b = at(i), next = at(i + 1);
    if (b == 0xCB) return {kCB, next, idle};
    if (b == 0xED) return {kED, next, idle};
    if (b != 0xDD && b != 0xFD) return {kMain, b, idle};
    if (next == 0xCB) return {b == 0xDD ? kDDCB : kFDCB, at(i + 3), idle};
    if (HasIndexForm(next)) return {b == 0xDD ? kDD : kFD, next, idle};
    ++idle;
  }
}

// Registers, memory and speaker after a run, in comparable form.
struct Outcome {
  Regs regs;
  int badAddr;  // first differing address, or -1
};

// Each test runs on the flat core and on the paged one.
class Z80Diff : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    TestMachine::Reset();
    TestMachine::portRead = [](uint32_t port) { return PortValue(uint16_t(port)); };
    ref_ = NewRef();
    for (auto& b : base_) b = uint8_t(gen_.Next());
  }
  void TearDown() override { z80ex_destroy(ref_); }

  Regs RandomState(unsigned mask) {
    Regs in{};
    in.AF = uint16_t((gen_.B() << 8) | (gen_.W() & 0xFF));
    in.BC = gen_.W(); in.DE = gen_.W(); in.HL = gen_.W(); in.SP = gen_.W();
    in.IX = gen_.W(); in.IY = gen_.W();
    in.AF_ = uint16_t(gen_.Next()); in.BC_ = gen_.W(); in.DE_ = gen_.W(); in.HL_ = gen_.W();
    in.I = gen_.B();
    in.IM = uint8_t(gen_.Next() % 3);
    in.IFF1 = gen_.Next() & 1;
    in.IFF2 = (mask & kIff1EqualsIff2) ? in.IFF1 : (gen_.Next() & 1);
    // Mostly in RAM; sometimes straddling the top of memory into the ROM.
    const uint32_t where = gen_.Next() % 16;
    in.PC = where == 0 ? uint16_t(0xFFFC + gen_.Next() % 4) : uint16_t(0x4000 + gen_.Next() % 0xBFF0);
    // The paged core runs an instruction from one side of 0xC000 and of
    // 0x10000 (a known limit: code that runs on across either boundary is
    // fetched from the old side until the next jump or line end).
    if (GetParam() && ((in.PC >= 0xBFFC && in.PC < 0xC000) || in.PC >= 0xFFFC)) in.PC = uint16_t(in.PC - 0x10);
    return in;
  }

  // Runs both cores from `in` on memory base_ (code already placed): z80ex
  // for one whole instruction, or for at least `budget` T-states when it is
  // not 0; ours for as many of its own steps as make up the same T-states
  // (a prefix without effect is a step of its own in our core). Returns
  // false, with a message, when they disagree.
  bool Compare(const Regs& in, unsigned mask, int budget, const std::string& what, std::string* why) {
    const uint8_t R = uint8_t(gen_.Next());
    std::memcpy(gRefMem, base_, sizeof base_);
    gRefSpeaker = -1;
    RefSet(ref_, in, R);
    int refT = 0;
    if (budget == 0) {
      do refT += z80ex_step(ref_);
      while (z80ex_last_op_type(ref_) != 0);
    }
    Regs want = RefGet(ref_);
    if (mask & kCostPlus1) refT += 1;
    if (mask & kCostMinus2) refT -= 2;

    const bool paged = GetParam();
    OursLoad(paged, base_);
    TestMachine::speaker = 0x55;
    OursSet(in, R);
    int oursT = 0;
    for (int steps = 0; steps < 64 && oursT < (budget ? budget : refT); ++steps) {
      // The counter at `left` runs whole instructions until it is spent.
      const int left = budget ? budget - oursT : 1;
      TestMachine::state.tStateCounter = left;
      if (paged)
        Z80Run<PagedTestMachine>();
      else
        Z80Run<TestMachine>();
      oursT += left - TestMachine::state.tStateCounter;
    }
    if (budget) {  // z80ex catches up with the instruction boundary ours stopped at
      while (refT < oursT) {
        do refT += z80ex_step(ref_);
        while (z80ex_last_op_type(ref_) != 0);
      }
      want = RefGet(ref_);
    }
    want.tstates = refT;
    Regs got = OursGet();
    got.tstates = oursT;
    got.speaker = TestMachine::speaker == 0x55 ? -1 : TestMachine::speaker;

    const unsigned fmask = (mask & kIgnoreXY) ? 0xD7 : 0xFF;
    want.AF &= uint16_t(0xFF00 | fmask);
    got.AF &= uint16_t(0xFF00 | fmask);

    std::string diff;
    if (std::memcmp(&want, &got, sizeof want) != 0) diff = "registers differ";
    int badAddr = -1;
    for (int a = 0; a < 0x10000 && badAddr < 0; ++a)
      if (gRefMem[a] != OursAt(paged, a)) badAddr = a;
    if (paged)
      for (int a = 0xC000; a < 0x10000 && badAddr < 0; ++a)
        if (TestMachine::memory[a] != kFiller) badAddr = a;
    if (badAddr >= 0) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "memory differs at %04X: want %02X got %02X", badAddr, gRefMem[badAddr],
                    OursAt(paged, badAddr));
      diff += diff.empty() ? buf : std::string("; ") + buf;
    }
    if (diff.empty()) return true;
    *why = what + ": " + diff + "\n  from " + Describe(in) + "\n  want " + Describe(want) + "\n  got  " +
           Describe(got);
    return false;
  }

  // One instruction given as bytes at a random PC from a random state;
  // `af`, when given, replaces the random AF.
  bool RunCode(const std::vector<uint8_t>& code, std::string* why, const uint16_t* af = nullptr) {
    const Decoded d = Decode(code);
    const unsigned mask = MaskFor(d.group, d.op);
    Regs in = RandomState(mask);
    if (af) in.AF = *af;
    for (size_t i = 0; i < code.size(); ++i) base_[(in.PC + i) & 0xFFFF] = code[i];
    std::string what;
    for (uint8_t b : code) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", b);
      what += hex;
    }
    return Compare(in, mask, 0, what, why);
  }

  void CheckGroup(Group g, bool (*executes)(int)) {
    int failures = 0;
    for (int op = 0; op < 256; ++op) {
      if (!executes(op)) continue;
      for (auto& b : base_) b = uint8_t(gen_.Next());  // fresh memory per opcode
      for (int i = 0; i < kStatesPerOpcode; ++i) {
        std::vector<uint8_t> code = Encode(g, op);
        if (g == kDDCB || g == kFDCB) code[2] = gen_.B();
        std::string why;
        if (!RunCode(code, &why)) {
          ADD_FAILURE() << why;
          if (++failures > 20) return;
          break;
        }
      }
    }
  }

  static constexpr int kStatesPerOpcode = 300;
  static constexpr int kChainStates = 4;
  Gen gen_;
  Z80EX_CONTEXT* ref_ = nullptr;
  uint8_t base_[0x10000];
};

TEST_P(Z80Diff, DeviationTable) {
  // Printed so that a reader of the log sees every mask in force.
  for (const Deviation& d : kDeviations) std::printf("  masked: %s\n", d.what);
  SUCCEED();
}

bool IsPrefix(int op) { return op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD; }

TEST_P(Z80Diff, Unprefixed) {
  CheckGroup(kMain, [](int op) { return op != 0x76 && !IsPrefix(op); });
}
TEST_P(Z80Diff, CB) { CheckGroup(kCB, [](int) { return true; }); }
TEST_P(Z80Diff, ED) { CheckGroup(kED, [](int) { return true; }); }
// DD/FD before a byte without an index form: the prefix idles, the byte runs
// as it stands (HALT aside). Prefixes after prefixes are the chains below.
TEST_P(Z80Diff, DD) { CheckGroup(kDD, [](int op) { return op != 0x76 && !IsPrefix(op); }); }
TEST_P(Z80Diff, FD) { CheckGroup(kFD, [](int op) { return op != 0x76 && !IsPrefix(op); }); }
TEST_P(Z80Diff, DDCB) { CheckGroup(kDDCB, [](int) { return true; }); }
TEST_P(Z80Diff, FDCB) { CheckGroup(kFDCB, [](int) { return true; }); }

TEST_P(Z80Diff, PrefixChains) {
  // Every sequence of two and three prefixes before every byte, with random
  // bytes behind for operands and displacements.
  const uint8_t kPrefixes[] = {0xDD, 0xFD, 0xED, 0xCB};
  int failures = 0;
  for (int length = 2; length <= 3; ++length) {
    const int sequences = length == 2 ? 16 : 64;
    for (int seq = 0; seq < sequences; ++seq) {
      for (int op = 0; op < 256; ++op) {
        std::vector<uint8_t> code;
        for (int i = 0, k = seq; i < length; ++i, k /= 4) code.push_back(kPrefixes[k % 4]);
        code.push_back(uint8_t(op));
        for (int i = 0; i < 3; ++i) code.push_back(uint8_t(gen_.Next()));
        const Decoded d = Decode(code);
        if (d.group == kMain && d.op == 0x76) continue;  // HALT ends our frame
        for (int i = 0; i < kChainStates; ++i) {
          std::string why;
          if (!RunCode(code, &why)) {
            ADD_FAILURE() << why;
            if (++failures > 20) return;
            break;
          }
        }
      }
    }
  }
}

TEST_P(Z80Diff, DaaOnEveryInput) {
  int failures = 0;
  for (int i = 0; i < 2048; ++i) {
    // A, and the C, N and H bits of F; the other F bits random.
    const unsigned a = i >> 3, f = (gen_.Next() & 0xEC) | ((i & 4) ? 0x01 : 0) | ((i & 2) ? 0x02 : 0) |
                                    ((i & 1) ? 0x10 : 0);
    const uint16_t af = uint16_t((a << 8) | f);
    std::string why;
    if (!RunCode({0x27}, &why, &af)) {
      ADD_FAILURE() << why;
      if (++failures > 20) return;
    }
  }
}

// Self-overwriting copies: LDIR/LDDR whose destination runs into their own
// two bytes, copying single-byte instructions that then run, compared over a
// few hundred T-states. The code around the copy is kept to instructions
// whose outcome both cores define alike.
TEST_P(Z80Diff, BlockCopyOverItself) {
  const uint8_t kSafe[] = {0x00, 0x04, 0x0C, 0x3C, 0x3D, 0x47, 0x4F, 0x78, 0x80, 0x91,
                           0xA9, 0xB2, 0x07, 0x17, 0x2F, 0x37, 0x3F, 0xEB, 0x27};
  int failures = 0;
  for (int i = 0; i < 4000; ++i) {
    for (auto& b : base_) b = kSafe[gen_.Next() % std::size(kSafe)];
    const bool down = i & 1;
    Regs in = RandomState(0);
    in.PC = uint16_t(0x8000 + gen_.Next() % (GetParam() ? 0x3000 : 0x4000));  // paged: clear of 0xC000
    base_[in.PC] = 0xED;
    base_[(in.PC + 1) & 0xFFFF] = down ? 0xB8 : 0xB0;
    const int gap = int(gen_.Next() % 24);
    in.DE = uint16_t(down ? in.PC + 1 + gap : in.PC - gap);
    in.BC = uint16_t(gen_.Next() % 4 == 0 ? gen_.W() : gen_.Next() % 40);
    if (gen_.Next() % 4 == 0) in.HL = uint16_t(in.DE + (down ? 1 : -1));  // the fill idiom
    std::string why;
    if (!Compare(in, kIgnoreXY, 200 + int(gen_.Next() % 400), down ? "LDDR" : "LDIR", &why)) {
      ADD_FAILURE() << why;
      if (++failures > 20) return;
    }
  }
}

// A fill with LDIR that clears its own code: on a Z80 the copy stops once
// the ED byte is cleared and the program goes on through the NOPs it wrote.
TEST_P(Z80Diff, FillThatClearsItsOwnLdirEndsAsOnTheReference) {
  for (auto& b : base_) b = 0x00;
  const uint8_t program[] = {
      0x21, 0x00, 0x7F,  // 7FF0 LD HL,0x7F00
      0x11, 0x01, 0x7F,  // 7FF3 LD DE,0x7F01
      0x01, 0x00, 0x02,  // 7FF6 LD BC,0x0200: would run 0x100 bytes past the LDIR
      0x36, 0x00,        // 7FF9 LD (HL),0
      0xED, 0xB0,        // 7FFB LDIR
      0x3E, 0x42,        // 7FFD LD A,0x42
      0x18, 0xFE,        // 7FFF JR $
  };
  std::memcpy(base_ + 0x7FF0, program, sizeof program);
  for (int a = 0x8100; a < 0x8200; ++a) base_[a] = uint8_t(a);  // what the runaway copy would clear
  Regs in{};
  in.PC = 0x7FF0;
  in.SP = 0xF000;
  std::string why;
  EXPECT_TRUE(Compare(in, kIgnoreXY, 30000, "fill", &why)) << why;
  EXPECT_EQ(OursAt(GetParam(), 0x7FFB), 0x00) << "the LDIR cleared itself";
  EXPECT_EQ(OursAt(GetParam(), 0x8150), 0x50) << "and copied no further";
  EXPECT_EQ(TestMachine::state.PC & 0xFFFF, 0x7FFFu);
}

// Relative jumps across either end of memory: back from the first bytes to
// the top, on from the last bytes to the bottom, with INC A wherever they
// land so that the fetches after the jump count too.
TEST_P(Z80Diff, RelativeJumpsAcrossTheEnds) {
  struct Case {
    uint16_t pc;
    uint8_t op, displacement;
    bool flatOnly;  // the paged core reads on past 0xFFFF from its page (its known limit)
  };
  const Case kCases[] = {
      {0x0000, 0x18, 0x80, false},  // JR to 0xFF82
      {0x0010, 0x10, 0xE0, false},  // DJNZ to 0xFFF2 (or on, as B says)
      {0x0005, 0x20, 0xF0, false},  // JR NZ to 0xFFF7 (or on)
      {0xFFF0, 0x18, 0x7F, false},  // JR to 0x0071
      {0xFFFE, 0x18, 0x10, false},  // JR to 0x0010
      {0xFFF8, 0x38, 0x7F, true},   // JR C to 0x0079, or on past 0xFFFF
      {0xFFFF, 0x18, 0x05, true},   // its displacement at 0x0000
  };
  for (const Case& c : kCases) {
    if (c.flatOnly && GetParam()) continue;
    for (int i = 0; i < 40; ++i) {
      for (auto& b : base_) b = 0x3C;
      Regs in = RandomState(0);
      in.PC = c.pc;
      base_[c.pc] = c.op;
      base_[(c.pc + 1) & 0xFFFF] = c.displacement;
      char what[32];
      std::snprintf(what, sizeof what, "%02X %02X at %04X", c.op, c.displacement, c.pc);
      std::string why;
      ASSERT_TRUE(Compare(in, kIgnoreXY, 40, what, &why)) << why;
    }
  }
}

TEST_P(Z80Diff, InterruptAcceptance) {
  for (int i = 0; i < 3000; ++i) {
    Regs in{};
    in.AF = uint16_t(gen_.Next()); in.BC = gen_.W(); in.DE = gen_.W(); in.HL = gen_.W();
    in.SP = gen_.W(); in.PC = gen_.W(); in.I = gen_.B(); in.IM = uint8_t(gen_.Next() % 3);
    in.IFF1 = in.IFF2 = (gen_.Next() % 4) != 0;
    for (auto& b : base_) b = uint8_t(gen_.Next());

    Z80EX_CONTEXT* cpu = NewRef();  // fresh: no EI shadow from earlier steps
    std::memcpy(gRefMem, base_, sizeof base_);
    gRefSpeaker = -1;
    RefSet(cpu, in, 0);
    Regs want = RefGet(cpu);
    want.tstates = z80ex_int(cpu);
    want = [&] { Regs w = RefGet(cpu); w.tstates = want.tstates; return w; }();
    z80ex_destroy(cpu);

    const bool paged = GetParam();
    OursLoad(paged, base_);
    OursSet(in, 0);
    TestMachine::state.tStateCounter = 218;
    Z80AcceptInterrupt(TestMachine::state, TestMachine::memory, paged ? PagedTestMachine::TopBank() : nullptr);
    Regs got = OursGet();
    got.tstates = 218 - TestMachine::state.tStateCounter;
    got.speaker = -1;

    ASSERT_EQ(Describe(want), Describe(got)) << "from " << Describe(in);
    for (int a = 0; a < 0x10000; ++a) ASSERT_EQ(gRefMem[a], OursAt(paged, a)) << "at " << a << " from " << Describe(in);
  }
}

INSTANTIATE_TEST_SUITE_P(Cores, Z80Diff, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PagedTop" : "Flat"; });

}  // namespace
