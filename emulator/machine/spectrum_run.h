// Runs the Spectrum on the host (tests, tools) as the cartridge's boot does:
// the flat core, or the paged one while a 128 has a page at 0xC000 other than
// the resident one (machine/paging.h), changing cores as often as the
// program pages, each counting R once the game has used it, until a frame
// end says stop (hostRunOn).
#ifndef TAMBERLIN_MACHINE_SPECTRUM_RUN_H
#define TAMBERLIN_MACHINE_SPECTRUM_RUN_H

#include "machine/frame_loop.h"
#include "machine/paging.h"
#include "machine/spectrum_machine.h"
#include "z80/z80_core.h"

namespace tmb {

inline void runSpectrum() {
  GlobalsBlock& g = globals();
  hostStopped = false;
  do {
    if (coreSlotStale(g)) loadCoreSlot();
    g.coreRunning = g.pagedCore;
    if (g.coreRunning) {
      if (g.coreSlotCountsR || g.coreSlot != kSlotPaged) {
        Z80Run<SpectrumMachine128>();
      } else {
        Z80Run<SpectrumMachine128RUnread>();
      }
    } else if (g.coreSlotCountsR) {
      Z80Run<SpectrumMachine>();
    } else {
      Z80Run<SpectrumMachineRUnread>();
    }
  } while (!hostStopped);
}

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_SPECTRUM_RUN_H
