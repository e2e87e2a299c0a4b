// "Reset Emulator": the machine starts again from the cartridge's entry.
#ifndef TAMBERLIN_SYSTEM_RESTART_H
#define TAMBERLIN_SYSTEM_RESTART_H

namespace tmb {

// Stops DMA and interrupts and restarts from ROM through the BIOS. The caller
// saves the settings first.
[[noreturn]] void restartEmulator();

}  // namespace tmb

#endif  // TAMBERLIN_SYSTEM_RESTART_H
