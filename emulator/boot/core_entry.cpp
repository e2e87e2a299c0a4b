#include "boot/core_entry.h"

#include "gba/attributes.h"
#include "machine/paging.h"
#include "system/globals.h"

// The cores' entries: the flat one in IWRAM's core slot
// (machine/spectrum_core.cpp), the one with a 128's page at 0xC000 paged in
// ROM (machine/spectrum_core128.cpp) and its copy for the core slot
// (machine/spectrum_core128_slot.cpp); the slot's two again with R left
// alone, for a game that has not used it.
extern "C" TMB_LONG_CALL void SpectrumCore();
extern "C" TMB_LONG_CALL void SpectrumCoreRUnread();
extern "C" TMB_LONG_CALL void SpectrumCore128();
extern "C" TMB_LONG_CALL void SpectrumCore128Slot();
extern "C" TMB_LONG_CALL void SpectrumCore128SlotRUnread();

namespace tmb {

// A core returns only when another should take over (machine/paging.h).
void enterCore() {
  GlobalsBlock& g = globals();
  for (;;) {
    if (coreSlotStale(g)) loadCoreSlot();
    g.coreRunning = g.pagedCore;
    if (!g.coreRunning) {
      g.coreSlotCountsR ? SpectrumCore() : SpectrumCoreRUnread();
    } else if (g.coreSlot == kSlotPaged) {
      g.coreSlotCountsR ? SpectrumCore128Slot() : SpectrumCore128SlotRUnread();
    } else {
      SpectrumCore128();
    }
  }
}

}  // namespace tmb
