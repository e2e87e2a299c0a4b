#include "frontend/exit_to_pogoshell.h"

#include "system/settings.h"

#include "gba/io.h"

#if defined(TMB_HOST)
#include "gba/bios.h"
#else
#include "gba/dma.h"

extern "C" char __exit_sequence_start[], __exit_sequence_end[], __renderer_slot[];
#endif

namespace tmb {

namespace {

// Everything below must compile into the IWRAM routine itself: no call may
// leave for ROM once the first cartridge store has been made.
#if defined(TMB_HOST)
std::vector<CartStore> g_cartStores;
void cartStore16(uint32_t address, uint16_t value) { g_cartStores.push_back({address, value}); }
#else
__attribute__((always_inline)) inline void cartStore16(uint32_t address, uint16_t value) {
  *reinterpret_cast<volatile uint16_t*>(address) = value;
}
#endif

__attribute__((always_inline)) inline void repeatStore16(uint32_t address, uint16_t value) {
  for (uint32_t i = 0; i < kExitRepeat; ++i) cartStore16(address, value);
}

}  // namespace

#if defined(TMB_HOST)
std::vector<CartStore>& recordedCartStores() { return g_cartStores; }
#endif

// The sequence must not run from the cartridge it switches away from, and
// IWRAM has no room to keep it: it is linked in ROM as position-independent
// ARM code (no call, its constants beside it) and copied at the exit into
// the RendererSlot, which no game needs any more.
#if defined(TMB_HOST)
void exitSequence() {
#else
__attribute__((section(".exit.sequence"), target("arm"), noinline, used)) void exitSequence() {
#endif
  gba::stopDmaAndInterrupts();

  cartStore16(0x0930ECA8, 0x5354);
  repeatStore16(0x0802468A, 0x1234);
  cartStore16(0x0802468A, 0x5354);
  repeatStore16(0x0802468A, 0x5678);
  cartStore16(0x0930ECA8, 0x5354);
  cartStore16(0x0802468A, 0x5354);
  cartStore16(0x08ECA800, 0x5678);
  cartStore16(0x080268A0, 0x1234);
  repeatStore16(0x0802468A, 0xABCD);
  cartStore16(0x0930ECA8, 0x5354);
  cartStore16(0x096B592E, 0);

#if defined(TMB_HOST)
  gba::registerRamReset(0);
  gba::softReset();
#else
  // The BIOS calls inline: the wrappers live in ROM, which is no longer ours.
  asm volatile(
      "mov r0, #0\n\t"
      "swi 0x010000\n\t"  // RegisterRamReset
      "swi 0x000000\n\t"  // SoftReset
      ::: "r0", "r1", "r2", "r3", "memory");
  for (;;) {
  }
#endif
}

void exitToPogoshell() {
  saveSettings();
#if defined(TMB_HOST)
  exitSequence();
#else
  const uint32_t bytes = static_cast<uint32_t>(__exit_sequence_end - __exit_sequence_start);
  gba::dma3Copy32(reinterpret_cast<uint32_t>(__exit_sequence_start), reinterpret_cast<uint32_t>(__renderer_slot),
                  bytes);
  reinterpret_cast<void (*)()>(__renderer_slot)();
  __builtin_unreachable();
#endif
}

}  // namespace tmb
