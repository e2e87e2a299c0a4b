// The OUTs the Spectrum 48K has no use for: the 128's paging port and the
// sound chip's two ports (which a 48K game may use when "AY on 48K" is on).
//
// The core takes OUT (0xFE) itself. Any other OUT whose A1 is 0 (the one
// address line all three ports decode) leaves the core through a stub that
// keeps r1-r3 and ip, as the slow IN does; the 48K's ordinary OUTs pay one
// test of A1.
#ifndef TAMBERLIN_MACHINE_PORT_WRITES_H
#define TAMBERLIN_MACHINE_PORT_WRITES_H

#include <stdint.h>

#include "gba/attributes.h"
#include "machine/ay_chip.h"
#include "machine/gba_pointer.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

inline AyChip& ayChip() { return *block<AyChip>(kAyChipState, sizeof(AyChip)); }
static_assert(sizeof(AyChip) <= kAyChipStateSize, "the chip's state fits its EWRAM block");

// An OUT to `port` (A1 = 0) with `value`, `counter` the core's before the
// OUT is charged; in ROM.
TMB_LONG_CALL void portWriteSlow(uint32_t port, uint32_t value, int32_t counter);

// The chip answers its ports on a 128, and on a 48K when "AY on 48K" is on;
// sets GlobalsBlock.ayActive and the slow IN path to match. `reset` starts
// the chip from power-on.
TMB_LONG_CALL void updateAyActive(bool reset);

#if defined(TMB_HOST)
// Host runs only (the builder's load of a tape): OUTs a 48K took to the
// 128's paging port or sound chip, which it has not (none with "AY on 48K").
extern uint32_t host48KWritesTo128Ports;
#endif

// The OUTs that change nothing but the chip's selection, or write a
// register the value it holds (a music player rewrites all fourteen every
// frame), taken in IWRAM: true when done, false for portWriteSlow.
extern "C" TMB_IWRAM_CODE bool tmbPortWriteFast(uint32_t port, uint32_t value);

#if defined(__arm__) && !defined(TMB_HOST)
// The stub takes the counter from r11, where the core keeps it.
extern "C" void tmbPortWriteSlowKeeping();
__attribute__((always_inline)) inline void callPortWriteSlow(uint32_t port, uint32_t value, int32_t) {
  register uint32_t r0 asm("r0") = port;
  register uint32_t r1 asm("r1") = value;
  asm volatile("bl tmbPortWriteSlowKeeping" : "+r"(r0), "+r"(r1) : : "lr", "cc", "memory");
}
#else
inline void callPortWriteSlow(uint32_t port, uint32_t value, int32_t counter) {
  if (!tmbPortWriteFast(port, value)) portWriteSlow(port, value, counter);
}
#endif

__attribute__((always_inline)) inline void portWrite(uint32_t port, uint32_t value, int32_t counter) {
  if (__builtin_expect((port & 2) == 0, 0)) callPortWriteSlow(port, value & 0xFF, counter);
}

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_PORT_WRITES_H
