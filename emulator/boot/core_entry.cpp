#include "boot/core_entry.h"

#include "gba/attributes.h"

// The core's entry, in IWRAM (machine/spectrum_core.cpp).
extern "C" TMB_LONG_CALL void SpectrumCore();

namespace tmb {

void enterCore() {
  SpectrumCore();
  for (;;) {
  }
}

}  // namespace tmb
