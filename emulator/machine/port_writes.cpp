#include "machine/port_writes.h"

#include "machine/frame_loop.h"
#include "machine/paging.h"
#include "machine/ports.h"
#include "machine/sound.h"

namespace tmb {

#if defined(__arm__) && !defined(TMB_HOST)
// r0 the port, r1 the value, r11 the core's counter; r2, r3 and ip kept for
// the core. The fast path first; the slow one is Thumb in ROM.
extern "C" __attribute__((naked, section(".iwram.text"), target("arm"))) void tmbPortWriteSlowKeeping() {
  asm volatile(
      "push {r0, r1, r2, r3, ip, lr}\n\t"
      "bl tmbPortWriteFast\n\t"
      "cmp r0, #0\n\t"
      "ldmeqia sp, {r0, r1}\n\t"
      "moveq r2, r11\n\t"
      "ldreq ip, 1f\n\t"
      "moveq lr, pc\n\t"
      "bxeq ip\n\t"
      "pop {r0, r1, r2, r3, ip, lr}\n\t"
      "bx lr\n"
      "1: .word %c0" ::"i"(portWriteSlow));
}
#endif

bool tmbPortWriteFast(uint32_t port, uint32_t value) {
  if (!isAyPort(port) || !globals().ayActive) return false;
  AyChip& chip = ayChip();
  if (isAySelectPort(port)) {
    aySelect(chip, static_cast<uint8_t>(value));
    return true;
  }
  const uint32_t r = chip.selected;
  if (r >= kAyRegisterCount) return true;  // no register: the write goes nowhere
  // The shape restarts the envelope even when it is written unchanged.
  return r != kAyEnvelopeShape && (value & kAyRegisterMask[r]) == chip.reg[r];
}

#if defined(TMB_HOST)
uint32_t host48KWritesTo128Ports = 0;
#endif

namespace {

// A register written renders the settled samples before the write
// (samplesSettled). In the pair's second line that takes the first line's,
// whose speaker part goes in early: the chip adds its own, and
// firstLineLevel takes the sum for the line end to write.
void ayWriteInPair(AyChip& chip, uint8_t value, GlobalsBlock& g, int32_t counter) {
  uint8_t* const samples = writeSampleBuffer(g);
  const uint32_t line = g.samplePosition;
  const uint32_t settled = samplesSettled(g, samples, counter);
  ayWrite(chip, value, samples, settled);
  if (settled == line && line < kSamplesPerFrame) g.firstLineLevel = samples[line - 1];
}

}  // namespace

void portWriteSlow(uint32_t port, uint32_t value, int32_t counter) {
  GlobalsBlock& g = globals();
#if defined(TMB_HOST)
  if (g.machine == kMachine48 && !g.ayActive && (isPagingPort(port) || isAyPort(port))) ++host48KWritesTo128Ports;
#endif
  if (isPagingPort(port)) {
    writePagingPort(static_cast<uint8_t>(value));
    return;
  }
  if (!g.ayActive || !isAyPort(port)) return;
  AyChip& chip = ayChip();
  if (isAySelectPort(port)) {
    aySelect(chip, static_cast<uint8_t>(value));
  } else {
    ayWriteInPair(chip, static_cast<uint8_t>(value), g, counter);
  }
}

void updateAyActive(bool reset) {
  GlobalsBlock& g = globals();
  g.ayActive = g.machine == kMachine128 || g.ayOn48 == 1;
  if (g.ayActive) {
    setPortSlowPath(kSlowPathAy, 0);
  } else {
    setPortSlowPath(0, kSlowPathAy);
  }
  if (reset || !g.ayActive) ayReset(ayChip());
}

}  // namespace tmb
