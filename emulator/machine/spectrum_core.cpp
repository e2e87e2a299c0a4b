// The Z80 core over the Spectrum machine, for the cartridge: ARM code in
// IWRAM with the hot registers pinned to r4-r11, so this unit holds nothing
// but the core and the machine's inline call-outs. Compile it with -marm.
#include "machine/spectrum_machine.h"

#define Z80_CORE_ENTRY SpectrumCore
#define Z80_CORE_MACHINE tmb::SpectrumMachine
#include "z80/z80_core_entry.h"
