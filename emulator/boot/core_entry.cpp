#include "boot/core_entry.h"

#include "gba/attributes.h"
#include "machine/paging.h"
#include "system/globals.h"

// The cores' entries: the flat one in IWRAM's core slot
// (machine/spectrum_core.cpp), the one with a 128's page at 0xC000 paged in
// ROM (machine/spectrum_core128.cpp) and its copy for the core slot
// (machine/spectrum_core128_slot.cpp).
extern "C" TMB_LONG_CALL void SpectrumCore();
extern "C" TMB_LONG_CALL void SpectrumCore128();
extern "C" TMB_LONG_CALL void SpectrumCore128Slot();

namespace tmb {

// A core returns only when another should take over (machine/paging.h).
void enterCore() {
  GlobalsBlock& g = globals();
  for (;;) {
    if (g.coreSlotWanted != g.coreSlot) loadCoreSlot();
    g.coreRunning = g.pagedCore;
    if (!g.coreRunning) {
      SpectrumCore();
    } else if (g.coreSlot == kSlotPaged) {
      SpectrumCore128Slot();
    } else {
      SpectrumCore128();
    }
  }
}

}  // namespace tmb
