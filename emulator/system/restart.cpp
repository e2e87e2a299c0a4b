/*
 * Quiets DMA and interrupts, then hands control to the BIOS soft reset, which never returns.
 */
#include "system/restart.h"

#include "gba/bios.h"
#include "gba/io.h"

namespace tmb {

void restartEmulator() {
  gba::stopDmaAndInterrupts();
  gba::softReset();
}

}  // namespace tmb
