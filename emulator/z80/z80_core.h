// The Z80 core: its helpers and handler macros here, the handlers and their
// tables in z80_core_body.h. Include this file only in a
// translation unit that runs the core: on the host call Z80Run<Machine>();
// on the GBA define the entry with z80_core_entry.h. Everything else
// includes z80.h.
//
// Hot registers: A in bits 24..31 of a word, F as PackedFlags in bits 0..7,
// BC/DE/HL and SP in bits 16..31 (so 16-bit steps wrap by themselves and
// the top half indexes memory as a shifted operand), PC a pointer into
// memory reduced lazily: fetches may run up to 0x10000 + n, which the
// GuardMirror answers; every loaded or stored PC is 16-bit, and each line end
// reduces it.
#ifndef TAMBERLIN_Z80_CORE_H
#define TAMBERLIN_Z80_CORE_H

#include "z80.h"
#include "z80_flags.h"

// Hides a value from the optimiser so that it stays in a register.
#define Z80_OPAQUE(x) asm("" : "+r"(x))

// On the GBA the hot registers and the unprefixed handler table are global
// register variables: GCC keeps them in r4..r11 across all the handlers
// instead of shuffling and spilling locals (SP, the least used, is left to
// it). Callee-saved registers survive every call-out. The cost: the
// translation unit that includes this file can use r4..r11 for nothing
// else, so it should hold only the core and its inline call-outs; the entry
// that z80_core_entry.h makes saves them for its caller.
#if defined(__arm__) && !defined(__linux__)
#define Z80_PINNED_REGISTERS 1
register uint32_t zA asm("r4");          // A << 24
register uint32_t zF asm("r5");          // PackedFlags
register uint32_t zBC asm("r6");         // BC << 16
register uint32_t zDE asm("r7");         // DE << 16
register uint32_t zHL asm("r8");         // HL << 16
register const void* const* zTab asm("r9");  // the unprefixed handler table
register const uint8_t* zpc asm("r10");  // PC as a pointer into memory
register int32_t zT asm("r11");          // TStateCounter
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// On the host GCC keeps PC in memory across the table jumps otherwise.
#define Z80_PINNED_REGISTERS 0
#define Z80_PINNED_PC 1
register const uint8_t* zpc asm("r15");
#else
#define Z80_PINNED_REGISTERS 0
#endif

namespace z80core {

// The eight CB rotates and shifts: 0 RLC, 1 RRC, 2 RL, 3 RR, 4 SLA, 5 SRA,
// 6 SLL, 7 SRL. F (in: the carry for RL and RR) becomes the SzpTable entry
// with C the bit shifted out.
template <int K>
__attribute__((always_inline)) inline uint32_t Rotate(uint32_t v, uint32_t& F, const uint8_t* szp) {
  uint32_t r = 0, c = 0;
  switch (K) {
    case 0: c = v >> 7; r = ((v << 1) | c) & 0xFF; break;
    case 1: c = v & 1; r = (v >> 1) | (c << 7); break;
    case 2: c = v >> 7; r = ((v << 1) | ((F >> 1) & 1)) & 0xFF; break;
    case 3: c = v & 1; r = (v >> 1) | ((F & 0x02) << 6); break;
    case 4: c = v >> 7; r = (v << 1) & 0xFF; break;
    case 5: c = v & 1; r = (v >> 1) | (v & 0x80); break;
    case 6: c = v >> 7; r = ((v << 1) | 1) & 0xFF; break;
    default: c = v & 1; r = v >> 1; break;
  }
  F = szp[r] | (c << 1);
  return r;
}

}  // namespace z80core

namespace z80core {

// A machine may make the core's stores itself (the Spectrum marks its screen
// cells as it stores) with static void Write(uint8_t* mem, uint32_t address,
// uint32_t value), mem[address] being the byte; otherwise a store below
// 0x4000, into the ROM, is dropped.
template <class Machine>
__attribute__((always_inline)) inline auto Write(uint8_t* mem, uint32_t a, uint32_t v, int)
    -> decltype(Machine::Write(mem, a, v)) {
  Machine::Write(mem, a, v);
}
template <class Machine>
__attribute__((always_inline)) inline void Write(uint8_t* mem, uint32_t a, uint32_t v, long) {
  if (a >= 0x4000) mem[a] = (uint8_t)v;
}
// A machine may take a store's address as it is kept in a register pair's
// top half (HL, BC or DE; zeros below) with static void WriteHigh(uint8_t*
// mem, uint32_t word, uint32_t v), shifting it in its addressing instead
// of the core shifting it first. Otherwise the plain store.
template <class Machine>
__attribute__((always_inline)) inline auto WriteHigh(uint8_t* mem, uint32_t word, uint32_t v, int)
    -> decltype(Machine::WriteHigh(mem, word, v)) {
  Machine::WriteHigh(mem, word, v);
}
template <class Machine>
__attribute__((always_inline)) inline void WriteHigh(uint8_t* mem, uint32_t word, uint32_t v, long) {
  Write<Machine>(mem, word >> 16, v, 0);
}
// A machine may store an even address's halfword (low byte first) in one go
// with static void Write16(uint8_t* mem, uint32_t a, uint32_t v): both bytes
// lie in one quarter and one screen cell. Otherwise two stores, the high
// byte first as a push makes them.
template <class Machine>
__attribute__((always_inline)) inline auto Write16(uint8_t* mem, uint32_t a, uint32_t v, int)
    -> decltype(Machine::Write16(mem, a, v)) {
  Machine::Write16(mem, a, v);
}
template <class Machine>
__attribute__((always_inline)) inline void Write16(uint8_t* mem, uint32_t a, uint32_t v, long) {
  Write<Machine>(mem, a + 1, v >> 8, 0);
  Write<Machine>(mem, a, v & 0xFF, 0);
}

// A machine may take the OUTs to ports whose low byte is not 0xFE with
// static void PortWrite(uint32_t port, uint32_t value, int32_t counter)
// (the 128's paging and sound chip; counter as PortRead has it); otherwise
// they go nowhere.
template <class Machine>
__attribute__((always_inline)) inline auto OtherOut(uint32_t port, uint32_t v, int32_t counter, int)
    -> decltype(Machine::PortWrite(port, v, counter)) {
  Machine::PortWrite(port, v, counter);
}
template <class Machine>
__attribute__((always_inline)) inline void OtherOut(uint32_t, uint32_t, int32_t, long) {}
// The speaker's level (0x80 or 0) at an OUT to 0xFE: a machine may take it
// with static void SpeakerOut(uint32_t level, int32_t counter), to know
// where in its line it comes; otherwise it goes to SpeakerLevel().
template <class Machine>
__attribute__((always_inline)) inline auto SpeakerOut(uint32_t level, int32_t counter, int)
    -> decltype(Machine::SpeakerOut(level, counter)) {
  Machine::SpeakerOut(level, counter);
}
template <class Machine>
__attribute__((always_inline)) inline void SpeakerOut(uint32_t level, int32_t, long) {
  Machine::SpeakerLevel() = (uint8_t)level;
}
// A machine with static constexpr bool kEdTrap = true gives the otherwise
// undefined ED kZ80TrapOpcode a meaning: when it is met, with nothing
// charged, the core parks every register (PC past the two bytes) and calls
// the machine's Parked(Z80Exit::kTrap), which may change any of them.
// Without it the opcode is the two-byte no-op it always was. Only this one
// opcode pays.
constexpr uint32_t kTrapOpcode = kZ80TrapOpcode;
template <class Machine>
constexpr auto HasEdTrap(int) -> decltype(Machine::kEdTrap) {
  return Machine::kEdTrap;
}
template <class Machine>
constexpr bool HasEdTrap(long) {
  return false;
}

// A machine with static constexpr bool kEdgeDelay = true gives the otherwise
// undefined ED kZ80EdgeDelayOpcode the meaning of the Spectrum ROM's delay
// before each tape edge, LD A,16h / DEC A / JR NZ,-3 (LD-EDGE-1, 0x05E7),
// whose LD A,16h it replaces: its 22 turns at once, with their 354 T-states,
// 45 M1 cycles, A and F, PC past the JR. Only this one opcode pays.
constexpr uint32_t kEdgeDelayOpcode = kZ80EdgeDelayOpcode;
template <class Machine>
constexpr auto EdgeDelay(int) -> decltype(Machine::kEdgeDelay) {
  return Machine::kEdgeDelay;
}
template <class Machine>
constexpr bool EdgeDelay(long) {
  return false;
}
// A machine whose 0xC000-0xFFFF is paged (the Spectrum 128) says so with
// static constexpr bool kPagedTop = true and gives the page there with
// static uint8_t* TopBank(): TopBank()[a] is the byte at a >= 0xC000. Its
// core then reads, writes and runs that quarter through TopBank(), and
// finds the page again after each OUT that may have switched it; the
// machine's Write gets TopBank() as its mem for the stores there. A flat
// machine pays nothing.
template <class Machine>
constexpr auto PagedTop(int) -> decltype(Machine::kPagedTop) {
  return Machine::kPagedTop;
}
template <class Machine>
constexpr bool PagedTop(long) {
  return false;
}
template <class Machine>
__attribute__((always_inline)) inline auto TopBank(uint8_t*, int) -> decltype(Machine::TopBank()) {
  return Machine::TopBank();
}
template <class Machine>
__attribute__((always_inline)) inline uint8_t* TopBank(uint8_t* mem, long) {
  return mem;
}
// A machine with static bool LeaveCore() is asked after each OUT that is
// not to port 0xFE whether the core should park its registers and call its
// Parked(Z80Exit::kLeaveCore) there (the 128 changes cores when its top
// page moves).
template <class Machine>
__attribute__((always_inline)) inline auto LeaveCore(int) -> decltype(Machine::LeaveCore()) {
  return Machine::LeaveCore();
}
template <class Machine>
__attribute__((always_inline)) inline bool LeaveCore(long) {
  return false;
}
// A machine with static constexpr bool kCountsR = false has a core that
// leaves R alone, a cycle less at every dispatch: R is seen only through
// LD A,R, and a program that has not used LD A,R or LD R,A yet cannot tell.
// Every core marks the record at those two (Z80StateRecord.rUsed); one that
// leaves R alone then parks (Z80Exit::kLeaveCore) after the instruction, for
// the machine to go on with a core that counts.
template <class Machine>
constexpr auto CountsR(int) -> decltype(Machine::kCountsR) {
  return Machine::kCountsR;
}
template <class Machine>
constexpr bool CountsR(long) {
  return true;
}
// A machine may say how many T-states its frame has left with
// static int32_t TStatesToFrameEnd(int32_t counter): a HALT then counts in R
// the NOPs the halted Z80 fetches, one every 4 T-states after the HALT's own
// 4, until the frame's interrupt. Without it a HALT counts its own fetch only.
template <class Machine>
__attribute__((always_inline)) inline auto HaltedFetches(int32_t counter, int)
    -> decltype((uint32_t)Machine::TStatesToFrameEnd(counter)) {
  const int32_t after = Machine::TStatesToFrameEnd(counter) - 4;
  return after > 0 ? (uint32_t)((after + 3) >> 2) : 0;
}
template <class Machine>
__attribute__((always_inline)) inline uint32_t HaltedFetches(int32_t, long) {
  return 0;
}
// With a paged top quarter the core keeps TopBank() in zTop (found again
// after each OUT that may switch it), so that a load or store chooses
// between two values it holds rather than calling out or branching: a
// branch taken costs several instructions in the cartridge ROM, whence one
// paged core runs, and the program it runs reaches its page as often as
// below it. The memory address a lies in: top for 0xC000 and above there.
// (A macro: GCC lays the paged cores out worse, 360 bytes of ROM more,
// when the choice is a function of its own.)
#define Z80_BASE_OF(mem, top, a) (z80core::PagedTop<Machine>(0) && (a) >= 0xC000 ? (top) : (mem))
template <class Machine>
__attribute__((always_inline)) inline uint32_t Read(const uint8_t* mem, const uint8_t* top, uint32_t a) {
  return Z80_BASE_OF(mem, top, a)[a];
}
// A store gives the machine's Write the base it goes to.
template <class Machine>
__attribute__((always_inline)) inline void Store(uint8_t* mem, uint8_t* top, uint32_t a, uint32_t v) {
  Write<Machine>(Z80_BASE_OF(mem, top, a), a, v, 0);
}
// The same with the address in a register pair's top half.
template <class Machine>
__attribute__((always_inline)) inline void StoreHigh(uint8_t* mem, uint8_t* top, uint32_t word, uint32_t v) {
  // Compared as it is kept: 0xC000 and above is 0xC0000000 and above.
  WriteHigh<Machine>(PagedTop<Machine>(0) && word >= 0xC0000000u ? top : mem, word, v, 0);
}
// The same for an even address's halfword, low byte first: a stack that
// stays even (every stack a program sets up) pushes and pops in one access.
typedef uint16_t __attribute__((may_alias, aligned(2))) Halfword;
template <class Machine>
__attribute__((always_inline)) inline uint32_t Read16(const uint8_t* mem, const uint8_t* top, uint32_t a) {
  return *(const Halfword*)(Z80_BASE_OF(mem, top, a) + a);
}
template <class Machine>
__attribute__((always_inline)) inline void Store16(uint8_t* mem, uint8_t* top, uint32_t a, uint32_t v) {
  Write16<Machine>(Z80_BASE_OF(mem, top, a), a, v, 0);
}

}  // namespace z80core

// ---- memory ----
#define Z_PAGED_TOP z80core::PagedTop<Machine>(0)
#define Z_RD(a) z80core::Read<Machine>(mem, zTop, (a))
#define Z_WR(a, val) z80core::Store<Machine>(mem, zTop, (a), (val))
#define Z_WR_HIGH(word, val) z80core::StoreHigh<Machine>(mem, zTop, (word), (val))
#if Z80_PINNED_REGISTERS
// Spelled out so that GCC uses the post-indexed load instead of keeping a
// copy of the old PC alive.
#define Z_FETCH() ({ uint32_t b_; asm("ldrb %0, [%1], #1" : "=r"(b_), "+r"(zpc) : "m"(*zpc)); b_; })
#else
#define Z_FETCH() (*zpc++)
#endif
#define Z_FETCH16(dst)                 \
  do {                                 \
    dst = zpc[0] | (zpc[1] << 8);        \
    zpc += 2;                           \
  } while (0)
// PC as a 16-bit value, and loading it. With a paged top quarter, PC
// points into the memory it was loaded from: pcBase is that memory's
// address 0 (mem, or TopBank() while PC is at 0xC000 or above), and
// pcQuarter where PC's quarter of the address space begins there, so that
// a relative jump needs one test to know it stayed in it.
#define Z_PC_BASE (Z_PAGED_TOP ? pcBase : mem)
#define Z_PC ((uint32_t)(zpc - Z_PC_BASE))
#define Z_JP(target)                                                      \
  do {                                                                    \
    if constexpr (Z_PAGED_TOP) {                                          \
      const uint32_t jt_ = (target);                                      \
      pcBase = Z80_BASE_OF(mem, zTop, jt_);                               \
      pcQuarter = pcBase + (jt_ & 0xC000);                                \
      zpc = pcBase + jt_;                                                 \
    } else {                                                              \
      zpc = mem + (target);                                               \
    }                                                                     \
  } while (0)
// After an OUT to a port other than 0xFE: the top page may have switched,
// and a machine may want its core parked there, the instruction's n
// T-states charged (its Parked then decides).
#define Z_REFIND_PC()                                   \
  do {                                                  \
    if constexpr (Z_PAGED_TOP) {                        \
      const uint32_t rp_ = Z_PC & 0xFFFF;               \
      zTop = z80core::TopBank<Machine>(mem, 0);         \
      Z_JP(rp_);                                        \
    }                                                   \
  } while (0)
// Parks the core after an instruction of n T-states, for the machine's
// Parked(Z80Exit::kLeaveCore) to go on with another core.
#define Z_LEAVE_CORE(n)                                 \
  do {                                                  \
    zT -= (n);                                          \
    why = Z80Exit::kLeaveCore;                          \
    goto park;                                          \
  } while (0)
#define Z_LEAVE_IF_ASKED(n)                             \
  do {                                                  \
    if (z80core::LeaveCore<Machine>(0)) Z_LEAVE_CORE(n); \
  } while (0)
#define Z_AFTER_OUT(n)      \
  do {                      \
    Z_REFIND_PC();          \
    Z_LEAVE_IF_ASKED(n);    \
  } while (0)
// A relative jump on a flat machine: PC past the displacement plus it. One
// past 0xFFFF (128 bytes at most) lands in the GuardMirror, as code that
// runs on past the top does, and the next jump or line end brings it back.
// One below 0x0000 would start in the ROM's first 128 bytes: on the GBA no
// test is spent on it, as the build refuses a ROM with such a jump there
// (boot/spectrum_rom.cmake); the host twin wraps it to the top.
#if Z80_PINNED_REGISTERS
#define Z_JR_FLAT()                                                                        \
  do {                                                                                     \
    uint32_t d_;                                                                           \
    asm volatile("ldrsb %1, [%0], #1\n\tadd %0, %0, %1" : "+r"(zpc), "=&r"(d_) : : "memory"); \
  } while (0)
#else
#define Z_JR_FLAT()                             \
  do {                                          \
    zpc += (int32_t)(int8_t)*zpc + 1;           \
    if (zpc < mem) zpc += 0x10000;              \
  } while (0)
#endif
// JR/DJNZ: the displacement at pc, from the address after it. With a paged
// top quarter a jump that leaves PC's quarter (rarely) finds its memory
// again.
#define Z_JR()                                                                              \
  do {                                                                                      \
    if constexpr (Z_PAGED_TOP) {                                                            \
      zpc += (int32_t)(int8_t)*zpc + 1;                                                     \
      if (__builtin_expect((uint32_t)(zpc - pcQuarter) >= 0x4000u, 0)) Z_JP(Z_PC & 0xFFFF); \
    } else {                                                                                \
      Z_JR_FLAT();                                                                          \
    }                                                                                       \
  } while (0)
#define Z_RD16(dst, a)                                     \
  do {                                                     \
    const uint32_t ra_ = (a);                              \
    dst = Z_RD(ra_) | (Z_RD((ra_ + 1) & 0xFFFF) << 8);     \
  } while (0)
#define Z_WR16(a, val)                          \
  do {                                          \
    const uint32_t wa2_ = (a);                  \
    const uint32_t wv_ = (val);                 \
    Z_WR(wa2_, wv_ & 0xFF);                     \
    Z_WR((wa2_ + 1) & 0xFFFF, wv_ >> 8);        \
  } while (0)
// Push and pop byte by byte: the high byte at SP - 1 first, 0xFFFF
// wrapping to 0x0000.
#define Z_PUSH_BYTES(val)                 \
  do {                                    \
    const uint32_t pv_ = (val);           \
    zSP -= 0x10000;                        \
    Z_WR(zSP >> 16, pv_ >> 8);             \
    zSP -= 0x10000;                        \
    Z_WR(zSP >> 16, pv_ & 0xFF);           \
  } while (0)
#define Z_POP_BYTES(dst)                  \
  do {                                    \
    dst = Z_RD(zSP >> 16);                 \
    zSP += 0x10000;                        \
    dst |= Z_RD(zSP >> 16) << 8;           \
    zSP += 0x10000;                        \
  } while (0)
// PUSH, POP, CALL, RET and RST: one halfword access while SP is even (every
// stack a program sets up), the bytes while it is odd. The eight RET cc of
// the flat core and the pushes and pops behind a prefix keep to bytes, for
// IWRAM's sake.
#if Z80_PINNED_REGISTERS
// A jump that GCC can neither fold into conditional instructions (it would
// run both paths) nor lay out in the hot path. The jump is an asm of its
// own, for the literal pools (Z_DISPATCH).
#define Z_IF_SP_ODD(label)                                   \
  do {                                                       \
    asm volatile("tst %0, #0x10000" : : "r"(zSP) : "cc");    \
    asm goto("bne %l[" #label "]" : : : "cc" : label);       \
  } while (0)
#else
#define Z_IF_SP_ODD(label) \
  if (zSP & 0x10000) goto label
#endif
#define Z_PUSH(val)                                              \
  do {                                                           \
    __label__ odd_, done_;                                       \
    const uint32_t pv2_ = (val);                                 \
    Z_IF_SP_ODD(odd_);                                           \
    zSP -= 0x20000;                                              \
    z80core::Store16<Machine>(mem, zTop, zSP >> 16, pv2_);       \
    goto done_;                                                  \
  odd_: __attribute__((cold));                                   \
    Z_PUSH_BYTES(pv2_);                                          \
  done_:;                                                        \
  } while (0)
#define Z_POP(dst)                                               \
  do {                                                           \
    __label__ odd_, done_;                                       \
    Z_IF_SP_ODD(odd_);                                           \
    dst = z80core::Read16<Machine>(mem, zTop, zSP >> 16);        \
    zSP += 0x20000;                                              \
    goto done_;                                                  \
  odd_: __attribute__((cold));                                   \
    Z_POP_BYTES(dst);                                            \
  done_:;                                                        \
  } while (0)
// Threaded dispatch: an unprefixed handler ends in its own charge, line
// test, opcode fetch and jump through the unprefixed table, so it costs its
// own work and these few host instructions (no shared loop, no range test).
// The prefixed handlers, rarer and many, share one such ending (test_fetch)
// to keep IWRAM for the rest of the machine: z80_core_body.h switches
// Z_CHARGE from the one to the other after the unprefixed handlers.
// R counts M1 cycles: the record's R plus a count kept since the core
// resumed, added in at the park (Z_R_VALUE). On the GBA
// the count rides in bits 15..23 of r9, the table's address: IWRAM repeats
// every 32 KB up to 0x03FFFFFF, so the table reads the same at any count,
// and the add that counts costs no register (a local would push the memory
// base out of its register). Only the count's low 7 bits matter, so each
// line end drops its bit 8 (a line holds fewer than 70 M1 cycles): it
// never reaches bit 24.
// A core that runs from the cartridge ROM with its table there (the paged
// core's copy that does, Z80_CORE_TABLE_IN_ROM), which does not repeat,
// counts in a local. A core that leaves R alone (CountsR) counts nothing.
#if defined(Z80_CORE_TABLE_IN_ROM)
#define Z_R_LOCAL true
#else
#define Z_R_LOCAL false
#endif
#define Z_COUNTS_R z80core::CountsR<Machine>(0)
#if Z80_PINNED_REGISTERS
#define Z_R_ADD(n)                                                                 \
  do {                                                                             \
    if constexpr (!Z_COUNTS_R) {                                                   \
    } else if constexpr (Z_R_LOCAL) {                                              \
      zR += (uint32_t)(n);                                                         \
    } else {                                                                       \
      zTab = (const void* const*)((uintptr_t)zTab + (uint32_t)(n) * 0x8000u);      \
    }                                                                              \
  } while (0)
#define Z_R_COUNT() (!Z_COUNTS_R ? 0u : Z_R_LOCAL ? zR : ((uintptr_t)zTab >> 15))
#define Z_R_CLEAR()                                                          \
  do {                                                                       \
    if constexpr (!Z_COUNTS_R) {                                             \
    } else if constexpr (Z_R_LOCAL) {                                        \
      zR = 0;                                                                \
    } else {                                                                 \
      zTab = (const void* const*)((uintptr_t)zTab & ~0x00FF8000u);           \
    }                                                                        \
  } while (0)
#define Z_R_TRIM()                                                           \
  do {                                                                       \
    if constexpr (Z_COUNTS_R && !Z_R_LOCAL) zTab = (const void* const*)((uintptr_t)zTab & ~0x00800000u); \
  } while (0)
#else
#define Z_R_ADD(n)                                \
  do {                                            \
    if constexpr (Z_COUNTS_R) zR += (uint32_t)(n); \
  } while (0)
#define Z_R_COUNT() (Z_COUNTS_R ? zR : 0u)
#define Z_R_CLEAR() (zR = 0)
#define Z_R_TRIM() ((void)0)
#endif
// R as the Z80 has it now.
#define Z_R_VALUE() ((uint8_t)((s.R & 0x80) | ((s.R + Z_R_COUNT()) & 0x7F)))

// The flag tables: on a core whose table is in IWRAM, one add to r9 (at
// any count of R: IWRAM repeats) where a literal load costs three cycles
// (z80_tables.h).
#if Z80_PINNED_REGISTERS
#define Z_FLAG_TABLE(table, fromTable) \
  (Z_R_LOCAL ? (table) : (const uint8_t*)((uintptr_t)zTab + (fromTable)))
#else
#define Z_FLAG_TABLE(table, fromTable) (table)
#endif
#define Z_SZP Z_FLAG_TABLE(SzpTable, kSzpFromTable)
#define Z_INCDEC Z_FLAG_TABLE(IncDecFlagsTable, kIncDecFromTable)

#if Z80_PINNED_REGISTERS
// The next opcode into op_ (lr), counted in R on a core that counts it; cond
// is "" or the condition the line test left ("gt"), then the clobbers.
#define Z_FETCH_OPCODE(op_, cond, ...)                                                                  \
  do {                                                                                                  \
    if constexpr (Z_COUNTS_R)                                                                           \
      asm volatile("add" cond " %1, %1, #0x8000\n\tldr" cond "b %0, [r10], #1"                          \
                   : "=r"(op_), "+r"(zTab) : : __VA_ARGS__);                                            \
    else                                                                                                \
      asm volatile("ldr" cond "b %0, [r10], #1" : "=r"(op_) : "r"(zTab) : __VA_ARGS__);                 \
  } while (0)
// Counts the M1 cycle, fetches into lr and loads PC from the table: as fast
// as a load and a jump through a register, and no register for the opcode
// (a handler that needs it reads zpc[-1]). GCC is told that the jump goes to
// z_hub, whose own dispatch through the table it takes as the jump to every
// handler, so it keeps each value where every handler expects it; the hub
// itself never runs. The jump is an asm of its own, as GCC sizes a jumping
// asm as one instruction when it places its literal pools.
#define Z_DISPATCH()                                                                         \
  do {                                                                                       \
    if constexpr (Z_R_LOCAL) {                                                               \
      Z_R_ADD(1);                                                                            \
      const uint32_t pop_ = Z_FETCH();                                                       \
      asm goto("ldr pc, [r9, %0, lsl #2]" : : "r"(pop_) : : z_hub);                           \
      __builtin_unreachable();                                                               \
    } else {                                                                                 \
      register uint32_t op_ asm("lr");                                                       \
      Z_FETCH_OPCODE(op_, "", "memory");                                                      \
      asm goto("ldr pc, [r9, %0, lsl #2]" : : "r"(op_) : : z_hub);                            \
      __builtin_unreachable();                                                               \
    }                                                                                        \
  } while (0)
#define Z_DISPATCH_HUB()                                                                \
  do {                                                                                  \
    const void* target_;                                                                \
    Z_R_ADD(1);                                                                         \
    op = Z_FETCH();                                                                     \
    asm("ldr %0, [r9, %1, lsl #2]" : "=r"(target_) : "r"(op)); /* the constant table */ \
    goto* target_;                                                                      \
  } while (0)
#else
#define Z_DISPATCH()        \
  do {                      \
    Z_R_ADD(1);             \
    op = Z_FETCH();         \
    goto* Z_MAIN_TABLE[op]; \
  } while (0)
#endif
#if Z80_PINNED_REGISTERS
// GCC would subtract, compare and branch; the charge's own subs sets the
// flags the line test needs. On a core whose table is in IWRAM the next
// opcode's dispatch is conditional on them and a plain branch to the line
// end follows it: a cycle less than a branch taken only at the line end. Each jumping asm is
// one instruction, because GCC sizes a jumping asm as one instruction and
// would misplace its literal pools. All declare that they write the flags,
// so GCC moves no flag-setting code across or between them (the handlers'
// own flag work is done before the charge).
#define Z_CHARGE_THREADED(n)                                                                     \
  do {                                                                                           \
    asm volatile("subs %0, %0, %1" : "+r"(zT) : "I"(n) : "cc");                                  \
    if constexpr (Z_R_LOCAL) {                                                                   \
      asm goto("ble %l[line_end]" : : : "cc" : line_end);                                        \
      Z_DISPATCH();                                                                              \
    } else {                                                                                     \
      register uint32_t op_ asm("lr");                                                           \
      Z_FETCH_OPCODE(op_, "gt", "memory", "cc");                                              \
      asm goto("ldrgt pc, [r9, %0, lsl #2]" : : "r"(op_) : "cc" : z_hub);                       \
      asm goto("b %l[line_end]" : : : "cc" : line_end);                                          \
      __builtin_unreachable();                                                                   \
    }                                                                                            \
  } while (0)
#else
#define Z_CHARGE_THREADED(n)        \
  do {                              \
    zT -= (n);                      \
    if (zT <= 0) goto line_end;     \
    Z_DISPATCH();                   \
  } while (0)
#endif
#define Z_CHARGE_SHARED(n) \
  do {                     \
    zT -= (n);             \
    goto test_fetch;       \
  } while (0)
// The shared ending: the next opcode when the line goes on, else the line end.
#if Z80_PINNED_REGISTERS
#define Z_TEST_FETCH()                                                                                   \
  do {                                                                                                   \
    if constexpr (Z_R_LOCAL) {                                                                           \
      if (zT > 0) Z_DISPATCH();                                                                          \
    } else {                                                                                             \
      asm volatile("cmp %0, #0" : : "r"(zT) : "cc");                                                     \
      register uint32_t op_ asm("lr");                                                                   \
      Z_FETCH_OPCODE(op_, "gt", "memory", "cc");                                              \
      asm goto("ldrgt pc, [r9, %0, lsl #2]" : : "r"(op_) : "cc" : z_hub);                               \
    }                                                                                                    \
  } while (0)
#else
#define Z_TEST_FETCH()      \
  do {                      \
    if (zT > 0) Z_DISPATCH(); \
  } while (0)
#endif
#define Z_CHARGE(n) Z_CHARGE_THREADED(n)

// ---- registers ----
#define Z_B (zBC >> 24)
#define Z_C ((zBC >> 16) & 0xFF)
#define Z_D (zDE >> 24)
#define Z_E ((zDE >> 16) & 0xFF)
#define Z_H (zHL >> 24)
#define Z_L ((zHL >> 16) & 0xFF)
#define Z_A (zA >> 24)
#define Z_XH (*IR >> 24)
#define Z_XL ((*IR >> 16) & 0xFF)
// The same registers as top-byte words (low 24 bits zero), which ARM gets
// with at most one AND or as a free shifted operand.
#define Z_B32 (zBC & 0xFF000000)
#define Z_C32 (zBC << 8)
#define Z_D32 (zDE & 0xFF000000)
#define Z_E32 (zDE << 8)
#define Z_H32 (zHL & 0xFF000000)
#define Z_L32 (zHL << 8)
#define Z_A32 (zA)
#define Z_XH32 (*IR & 0xFF000000)
#define Z_XL32 (*IR << 8)
// A top-byte word moved to the second byte as a shifted operand: GCC would
// rather shift first and mask after, an instruction more.
#define Z_TOP_TO_SECOND(t) ({ uint32_t ts_ = (t); Z80_OPAQUE(ts_); ts_ >> 8; })
#define Z_SET_B32(t) zBC = (zBC & 0x00FF0000) | (t)
#define Z_SET_C32(t) zBC = (zBC & ~0x00FF0000u) | Z_TOP_TO_SECOND(t)
#define Z_SET_D32(t) zDE = (zDE & 0x00FF0000) | (t)
#define Z_SET_E32(t) zDE = (zDE & ~0x00FF0000u) | Z_TOP_TO_SECOND(t)
#define Z_SET_H32(t) zHL = (zHL & 0x00FF0000) | (t)
#define Z_SET_L32(t) zHL = (zHL & ~0x00FF0000u) | Z_TOP_TO_SECOND(t)
#define Z_SET_A32(t) zA = (t)
#define Z_SET_XH32(t) *IR = (*IR & 0x00FF0000) | (t)
#define Z_SET_XL32(t) *IR = (*IR & ~0x00FF0000u) | Z_TOP_TO_SECOND(t)
#define Z_SET_B(v) zBC = (zBC & 0x00FF0000) | ((uint32_t)(v) << 24)
#define Z_SET_C(v) zBC = (zBC & 0xFF000000) | ((uint32_t)(v) << 16)
#define Z_SET_D(v) zDE = (zDE & 0x00FF0000) | ((uint32_t)(v) << 24)
#define Z_SET_E(v) zDE = (zDE & 0xFF000000) | ((uint32_t)(v) << 16)
#define Z_SET_H(v) zHL = (zHL & 0x00FF0000) | ((uint32_t)(v) << 24)
#define Z_SET_L(v) zHL = (zHL & 0xFF000000) | ((uint32_t)(v) << 16)
#define Z_SET_A(v) zA = (uint32_t)(v) << 24
#define Z_SET_XH(v) *IR = (*IR & 0x00FF0000) | ((uint32_t)(v) << 24)
#define Z_SET_XL(v) *IR = (*IR & 0xFF000000) | ((uint32_t)(v) << 16)
// (IX+d) / (IY+d): the displacement follows at PC.
#define Z_IDX() ((((*IR) >> 16) + (uint32_t)(int32_t)(int8_t)*zpc++) & 0xFFFF)

// ---- flag groups ----
#define Z_ADD(x32, n) do { uint32_t f_; zA = z80flags::AddA(zA, (x32), f_); zF = f_; Z_CHARGE(n); } while (0)
// ADC and SBC, rarer and larger, share one tail each (charged before).
#define Z_ADC(x32, n) do { v = (x32) >> 24; zT -= (n); goto adc8; } while (0)
#define Z_SUB(x32, n) do { uint32_t f_; zA = z80flags::SubA(zA, (x32), f_); zF = f_; Z_CHARGE(n); } while (0)
#define Z_SBC(x32, n) do { v = (x32) >> 24; zT -= (n); goto sbc8; } while (0)
#define Z_AND(x32, n) do { zA &= (x32); zF = Z_SZP[zA >> 24] | PackedFlags::H; Z_CHARGE(n); } while (0)
#define Z_XOR(x32, n) do { zA ^= (x32); zF = Z_SZP[zA >> 24]; Z_CHARGE(n); } while (0)
#define Z_OR(x32, n) do { zA |= (x32); zF = Z_SZP[zA >> 24]; Z_CHARGE(n); } while (0)
#define Z_CP(x32, n) do { uint32_t f_; z80flags::SubA(zA, (x32), f_); zF = f_; Z_CHARGE(n); } while (0)
// r = operand + 1 / - 1; C kept.
#define Z_INC(x) do { r = ((x) + 1) & 0xFF; zF = (zF & PackedFlags::C) | Z_INCDEC[r]; } while (0)
#define Z_DEC(x) do { r = ((x) - 1) & 0xFF; zF = (zF & PackedFlags::C) | Z_INCDEC[256 + r]; } while (0)
// The same on a register in the top byte: t is the new top-byte value.
#define Z_INC32(x32) do { t = (x32) + 0x01000000; zF = (zF & PackedFlags::C) | Z_INCDEC[t >> 24]; } while (0)
#define Z_DEC32(x32) do { t = (x32) - 0x01000000; zF = (zF & PackedFlags::C) | Z_INCDEC[256 + (t >> 24)]; } while (0)
// INC and DEC of a register kept in a word's top byte (B, D, H): the byte
// wraps by itself.
#define Z_INC_TOP(reg) do { Z_INC32(reg); reg = t; } while (0)
#define Z_DEC_TOP(reg) do { Z_DEC32(reg); reg = t; } while (0)
// ADD HL/IX/IY,rr: H, N and C only. On the words as they are kept (the
// value in the top half, zeros below) the carry out of bit 31 is C and bit
// 28 of a ^ x ^ sum is H.
#if Z80_PINNED_REGISTERS
// GCC spells the carry as a 0 or 1 with two moves and a shift.
#define Z_ADD16(dst, a32, x32)                                                                  \
  do {                                                                                          \
    t = (a32);                                                                                  \
    v = (x32);                                                                                  \
    asm("eor %[h], %[a], %[x]\n\tadds %[a], %[a], %[x]\n\tand %[f], %[f], #0xCD\n\t"            \
        "orrcs %[f], %[f], #2\n\teor %[h], %[h], %[a]\n\tand %[h], %[h], #0x10000000\n\t"        \
        "orr %[f], %[f], %[h], lsr #24"                                                         \
        : [a] "+r"(t), [f] "+r"(zF), [h] "=&r"(r)                                               \
        : [x] "r"(v)                                                                            \
        : "cc");                                                                                \
    dst = t;                                                                                    \
  } while (0)
#else
#define Z_ADD16(dst, a32, x32) do { t = (a32); v = (x32); r = t + v; \
    zF = (zF & 0xCD) | (((t ^ v ^ r) >> 24) & 0x10) | (r < t ? 0x02 : 0); dst = r; } while (0)
#endif

// Condition cc (opcode bits 3..5: NZ Z NC C PO PE P M) tests PackedFlags bit
// 2, 1, 0 or 3 (packed two bits each in 0xC6) for 0 or 1.
#define Z_CC(cc) (((zF >> ((0xC6 >> (((cc) >> 1) * 2)) & 3)) & 1) == ((cc) & 1))
// The paged core shares the longer of its handlers' tails (a jump, a
// return, a push, a store) where the flat one keeps a copy in each: its
// loads, stores and jumps are longer, and it has to fit where the flat one
// does (z80_core_body.h, the shared tails).
#define Z_PAGED_GOTO(label)                \
  do {                                     \
    if constexpr (Z_PAGED_TOP) goto label; \
  } while (0)
// A handler's last store and its charge `n`; the paged core's goes to the
// shared `tail`, which charges `tailN`, with the difference charged here,
// after `paged` has left what the tail wants (the tails find the address
// in addr, or in HL themselves).
#define Z_STORE_END_BY(tail, tailN, n, paged, store) \
  do {                                               \
    if constexpr (Z_PAGED_TOP) {                     \
      paged;                                         \
      zT -= (n) - (tailN);                           \
      goto tail;                                     \
    }                                                \
    store;                                           \
    Z_CHARGE(n);                                     \
  } while (0)
// The store of `value` at `address`, or at the address in a register
// pair's top half (`word`).
#define Z_STORE_END(tail, tailN, n, address, value) \
  Z_STORE_END_BY(tail, tailN, n, (void)0, Z_WR(address, value))
#define Z_STORE_END_HIGH(tail, tailN, n, word, value) \
  Z_STORE_END_BY(tail, tailN, n, addr = (word) >> 16, Z_WR_HIGH(word, value))
#define Z_JR_CASE(label, cc)                                                       \
  label:                                                                           \
    if (Z_CC(cc)) { Z_PAGED_GOTO(jr_taken); Z_JR(); Z_CHARGE(12); }                \
    zpc += 1;                                                                       \
    Z_CHARGE(7);
#define Z_RET_CASE(label, cc)                                                      \
  label:                                                                           \
    if (Z_CC(cc)) { Z_PAGED_GOTO(ret_taken); Z_POP_BYTES(t); Z_JP(t); Z_CHARGE(11); } \
    Z_CHARGE(5);
#define Z_JP_CASE(label, cc)                                                       \
  label:                                                                           \
    if (Z_CC(cc)) { Z_PAGED_GOTO(jp_taken); Z_FETCH16(t); Z_JP(t); Z_CHARGE(10); } \
    zpc += 2;                                                                       \
    Z_CHARGE(10);
#define Z_CALL_CASE(label, cc)                          \
  label:                                                \
    if (Z_CC(cc)) goto call;                            \
    zpc += 2;                                            \
    Z_CHARGE(10);

// ---- handler labels ----
// An unprefixed handler's label is m_ and its opcode in hex (m_3E); a row
// of eight is named by m_ with the high digit and one of these halves.
#define Z_LO 0, 1, 2, 3, 4, 5, 6, 7
#define Z_HI 8, 9, A, B, C, D, E, F
#define Z_TABLE16(p) \
  &&p##0, &&p##1, &&p##2, &&p##3, &&p##4, &&p##5, &&p##6, &&p##7, \
  &&p##8, &&p##9, &&p##A, &&p##B, &&p##C, &&p##D, &&p##E, &&p##F
#define Z_TABLE(p)                                                                            \
  {Z_TABLE16(p##0), Z_TABLE16(p##1), Z_TABLE16(p##2), Z_TABLE16(p##3), Z_TABLE16(p##4),       \
   Z_TABLE16(p##5), Z_TABLE16(p##6), Z_TABLE16(p##7), Z_TABLE16(p##8), Z_TABLE16(p##9),       \
   Z_TABLE16(p##A), Z_TABLE16(p##B), Z_TABLE16(p##C), Z_TABLE16(p##D), Z_TABLE16(p##E),       \
   Z_TABLE16(p##F)}

// ---- unprefixed row helpers ----
#define Z_ALU_ROW(p, half, OP) Z_ALU_ROW_(p, half, OP)
#define Z_ALU_ROW_(p, d0, d1, d2, d3, d4, d5, d6, d7, OP) \
  p##d0: OP(Z_B32, 4);                                   \
  p##d1: OP(Z_C32, 4);                                   \
  p##d2: OP(Z_D32, 4);                                   \
  p##d3: OP(Z_E32, 4);                                   \
  p##d4: OP(Z_H32, 4);                                   \
  p##d5: OP(Z_L32, 4);                                   \
  p##d6: OP((uint32_t)Z_RD(zHL >> 16) << 24, 7);         \
  p##d7: OP(Z_A32, 4);
#define Z_ALU_ROW_X(base, OP)                                         \
  case (base) + 4: OP(Z_XH32, 9);                                      \
  case (base) + 5: OP(Z_XL32, 9);                                      \
  case (base) + 6: addr = Z_IDX(); OP((uint32_t)Z_RD(addr) << 24, 19);

// LD r,r' rows (dst fixed), the equal pair going to the shared no-op.
#define Z_LD_CASE(label, DST, SRC) label: Z_SET_##DST##32(Z_##SRC##32); Z_CHARGE(4);

// ---- CB rows ----
#define Z_ROT(K, x) do { uint32_t f_ = zF; r = z80core::Rotate<K>((x), f_, Z_SZP); zF = f_; } while (0)
// CB rotates and BIT on registers share one tail per kind (the register is
// put back by op & 7): a branch more for each, a few kilobytes less IWRAM.
// The (HL) forms, common in pixel loops, stay whole.
#define Z_CB_ROT_ROW(K)                                                                      \
  case (K) * 8 + 0: v = Z_B; goto rot##K;                                                    \
  case (K) * 8 + 1: v = Z_C; goto rot##K;                                                    \
  case (K) * 8 + 2: v = Z_D; goto rot##K;                                                    \
  case (K) * 8 + 3: v = Z_E; goto rot##K;                                                    \
  case (K) * 8 + 4: v = Z_H; goto rot##K;                                                    \
  case (K) * 8 + 5: v = Z_L; goto rot##K;                                                    \
  case (K) * 8 + 6: addr = zHL >> 16; Z_ROT(K, Z_RD(addr)); Z_STORE_END_HIGH(cb_hl_store, 15, 15, zHL, r); \
  case (K) * 8 + 7: v = Z_A; goto rot##K;
#define Z_CB_ROT_TAIL(K) \
  rot##K:                \
  Z_ROT(K, v);           \
  goto cb_put;
#define Z_BITF(x, b) zF = Z_SZP[(x) & (1u << (b))] | PackedFlags::H | (zF & PackedFlags::C)
#define Z_CB_BIT_ROW(b)                                                             \
  case 0x40 + (b) * 8 + 0: v = Z_B & (1u << (b)); goto bit_tail;                    \
  case 0x40 + (b) * 8 + 1: v = Z_C & (1u << (b)); goto bit_tail;                    \
  case 0x40 + (b) * 8 + 2: v = Z_D & (1u << (b)); goto bit_tail;                    \
  case 0x40 + (b) * 8 + 3: v = Z_E & (1u << (b)); goto bit_tail;                    \
  case 0x40 + (b) * 8 + 4: v = Z_H & (1u << (b)); goto bit_tail;                    \
  case 0x40 + (b) * 8 + 5: v = Z_L & (1u << (b)); goto bit_tail;                    \
  case 0x40 + (b) * 8 + 6: v = Z_RD(zHL >> 16) & (1u << (b)); zT -= 4; goto bit_tail; \
  case 0x40 + (b) * 8 + 7: v = Z_A & (1u << (b)); goto bit_tail;
// RES (base 0x80) and SET (base 0xC0): the (HL) forms whole, the register
// forms (rare in game code) through one tail that decodes op.
#define Z_CB_RES_ROW(b)                                                                            \
  case 0x80 + (b) * 8 + 0: case 0x80 + (b) * 8 + 1: case 0x80 + (b) * 8 + 2:                       \
  case 0x80 + (b) * 8 + 3: case 0x80 + (b) * 8 + 4: case 0x80 + (b) * 8 + 5:                       \
  case 0x80 + (b) * 8 + 7: goto cb_res_set;                                                        \
  case 0x80 + (b) * 8 + 6: addr = zHL >> 16; r = Z_RD(addr) & ~(1u << (b)); Z_STORE_END_HIGH(cb_hl_store, 15, 15, zHL, r);
#define Z_CB_SET_ROW(b)                                                                            \
  case 0xC0 + (b) * 8 + 0: case 0xC0 + (b) * 8 + 1: case 0xC0 + (b) * 8 + 2:                       \
  case 0xC0 + (b) * 8 + 3: case 0xC0 + (b) * 8 + 4: case 0xC0 + (b) * 8 + 5:                       \
  case 0xC0 + (b) * 8 + 7: goto cb_res_set;                                                        \
  case 0xC0 + (b) * 8 + 6: addr = zHL >> 16; r = Z_RD(addr) | (1u << (b)); Z_STORE_END_HIGH(cb_hl_store, 15, 15, zHL, r);

// ---- DDCB rows: operand v read from addr before dispatch ----
// Every opcode of a row of eight does the same to memory (the register
// copy is put back by op & 7), so the switch is on the row: op >> 3.
#define Z_XCB_ROT_ROW(K) \
  case (K): Z_ROT(K, v); goto xcb_store;
#define Z_XCB_BIT_ROW(b) \
  case 0x08 + (b): Z_BITF(v, b); Z_CHARGE(20);
#define Z_XCB_RES_ROW(b) \
  case 0x10 + (b): r = v & ~(1u << (b)); goto xcb_store;
#define Z_XCB_SET_ROW(b) \
  case 0x18 + (b): r = v | (1u << (b)); goto xcb_store;

#define Z_MAIN_TABLE zTab

// On the host: runs until the machine's Parked returns false.
#ifndef Z80_CORE_TABLE
#define Z80_CORE_TABLE
#endif
template <class Machine>
void Z80Run() {
#include "z80_core_body.h"
}

#endif  // TAMBERLIN_Z80_CORE_H
