// Defines the GBA's core entry: a function in IWRAM, in ARM state, that runs
// the core on a machine and never returns while the machine's Parked says
// go on. GCC places no template in a section of our choosing, so the entry
// is an ordinary function with the core's body included in it:
//
//   #define Z80_CORE_ENTRY SpectrumCore
//   #define Z80_CORE_MACHINE tmb::SpectrumMachine
//   #include "z80/z80_core_entry.h"
//
// Once per translation unit; the unit must be compiled with -marm and hold
// nothing else that uses r4..r11 (see z80_core.h).
// Another core in the same image (the paged ones beside the flat one) names
// its own sections with Z80_CORE_SECTION, so that each can be linked where
// it runs; one that runs from the cartridge ROM, its table there too, also
// defines Z80_CORE_TABLE_IN_ROM (R then counts in a local, z80_core.h).
#ifndef Z80_CORE_SECTION
#define Z80_CORE_SECTION ".iwram.text.z80core"
#define Z80_CORE_DATA_SECTION ".iwram.data.z80dispatch"
#endif
#undef Z80_CORE_TABLE
#if defined(__arm__) && !defined(__linux__)
#define Z80_CORE_CODE __attribute__((section(Z80_CORE_SECTION), target("arm"), noinline))
#define Z80_CORE_TABLE __attribute__((section(Z80_CORE_DATA_SECTION)))
#else
#define Z80_CORE_CODE __attribute__((noinline))
#define Z80_CORE_TABLE
#endif

#include "z80_core.h"

#define Z80_ENTRY_CAT_(a, b) a##b
#define Z80_ENTRY_CAT(a, b) Z80_ENTRY_CAT_(a, b)
#define Z80_ENTRY_STR_(a) #a
#define Z80_ENTRY_STR(a) Z80_ENTRY_STR_(a)

extern "C" Z80_CORE_CODE void Z80_ENTRY_CAT(Z80_CORE_ENTRY, Loop)() {
  using Machine = Z80_CORE_MACHINE;
#include "z80_core_body.h"
}

#if Z80_PINNED_REGISTERS
// The handlers use r4..r11 without saving them, so the entry saves them for
// its caller: a run that ends (tests, benchmarks) returns cleanly.
extern "C" __attribute__((section(Z80_CORE_SECTION), target("arm"), naked)) void Z80_CORE_ENTRY() {
  asm volatile("push {r4-r11, ip, lr}\n\tbl " Z80_ENTRY_STR(Z80_CORE_ENTRY) "Loop\n\tpop {r4-r11, ip, lr}\n\tbx lr");
}
#else
extern "C" void Z80_CORE_ENTRY() { Z80_ENTRY_CAT(Z80_CORE_ENTRY, Loop)(); }
#endif
