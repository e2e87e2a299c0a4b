#include "system/restart.h"

#include "gba/bios.h"
#include "gba/registers.h"

namespace tmb {

void restartEmulator() {
  using namespace gba;
  REG_DMA0CNT_H = 0;
  REG_DMA1CNT_H = 0;
  REG_DMA2CNT_H = 0;
  REG_DMA3CNT_H = 0;
  REG_IME = 0;
  softReset();
}

}  // namespace tmb
