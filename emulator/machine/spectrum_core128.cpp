// The Z80 core over the Spectrum 128, for the cartridge: the same core as
// spectrum_core.cpp with the page at 0xC000 paged, linked to run at the same
// IWRAM address and copied there while a 128 runs. Compile it with -marm.
#include "machine/spectrum_machine.h"

#define Z80_CORE_ENTRY SpectrumCore128
#define Z80_CORE_MACHINE tmb::SpectrumMachine128
#define Z80_CORE_SECTION ".core.paged.text"
#define Z80_CORE_DATA_SECTION ".core.paged.data"
#include "z80/z80_core_entry.h"
