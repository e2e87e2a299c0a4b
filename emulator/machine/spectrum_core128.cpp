// The Z80 core over the Spectrum 128, for the cartridge: the same core as
// spectrum_core.cpp with the page at 0xC000 paged, run from the cartridge
// ROM while the IWRAM core slot holds the flat core and a 128 has a page
// there other than the resident one (machine/paging.h). Compile it with -marm.
#include "machine/spectrum_machine.h"

#define Z80_CORE_ENTRY SpectrumCore128
#define Z80_CORE_MACHINE tmb::SpectrumMachine128
#define Z80_CORE_SECTION ".core.paged.text"
#define Z80_CORE_DATA_SECTION ".core.paged.data"
#define Z80_CORE_TABLE_IN_ROM 1
#include "z80/z80_core_entry.h"
