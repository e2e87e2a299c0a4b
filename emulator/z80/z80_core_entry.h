// Defines the GBA's core entry: a function in IWRAM, in ARM state, that runs
// the core on a machine and never returns while the machine's FrameEnd says
// go on. GCC places no template in a section of our choosing, so the entry
// is an ordinary function with the core's body included in it:
//
//   #define Z80_CORE_ENTRY SpectrumCore
//   #define Z80_CORE_MACHINE tmb::SpectrumMachine
//   #include "z80/z80_core_entry.h"
//
// Once per translation unit; the unit must be compiled with -marm and hold
// nothing else that uses r4..r11 (see z80_core.h).
#include "z80_core.h"

#define Z80_ENTRY_CAT_(a, b) a##b
#define Z80_ENTRY_CAT(a, b) Z80_ENTRY_CAT_(a, b)
#define Z80_ENTRY_STR_(a) #a
#define Z80_ENTRY_STR(a) Z80_ENTRY_STR_(a)

extern "C" Z80_IWRAM_CODE("z80core") void Z80_ENTRY_CAT(Z80_CORE_ENTRY, Loop)() {
  using Machine = Z80_CORE_MACHINE;
#include "z80_core_body.h"
}

#if Z80_PINNED_REGISTERS
// The handlers use r4..r11 without saving them, so the entry saves them for
// its caller: a run that ends (tests, benchmarks) returns cleanly.
extern "C" __attribute__((section(".iwram.text.z80core"), target("arm"), naked)) void Z80_CORE_ENTRY() {
  asm volatile("push {r4-r11, ip, lr}\n\tbl " Z80_ENTRY_STR(Z80_CORE_ENTRY) "Loop\n\tpop {r4-r11, ip, lr}\n\tbx lr");
}
#else
extern "C" void Z80_CORE_ENTRY() { Z80_ENTRY_CAT(Z80_CORE_ENTRY, Loop)(); }
#endif
