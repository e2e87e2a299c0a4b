// The host twin with a whole cartridge of 0xFF behind the emulator's ROMs
// (its image ending at 0x8000), for the fuzz targets that lay their input
// on the cartridge: every offset a header may give reads something.
#ifndef TAMBERLIN_FUZZ_CARTRIDGE_TWIN_H
#define TAMBERLIN_FUZZ_CARTRIDGE_TWIN_H

#include "gba/host/host_twin.h"
#include "gba/memory.h"
#include "system/image_layout.h"

inline void startCartridgeTwin() {
  gba::host::resetTwin();
  gba::host::regions().rom.assign(gba::ROM_SIZE, 0xFF);
  tmb::ImageLayout layout{};
  layout.spectrumRom = gba::ROM_BASE;
  layout.imageEnd = gba::ROM_BASE + 0x8000;
  tmb::setImageLayout(layout);
}

#endif  // TAMBERLIN_FUZZ_CARTRIDGE_TWIN_H
