#include "boot/core_entry.h"

#include "gba/attributes.h"
#include "system/globals.h"

// The cores' entries: the flat one in IWRAM (machine/spectrum_core.cpp), the
// one with a 128's page at 0xC000 paged in ROM (machine/spectrum_core128.cpp).
extern "C" TMB_LONG_CALL void SpectrumCore();
extern "C" TMB_LONG_CALL void SpectrumCore128();

namespace tmb {

// A core returns only when the other should take over (machine/paging.h).
void enterCore() {
  GlobalsBlock& g = globals();
  for (;;) {
    g.coreRunning = g.pagedCore;
    if (g.coreRunning) {
      SpectrumCore128();
    } else {
      SpectrumCore();
    }
  }
}

}  // namespace tmb
