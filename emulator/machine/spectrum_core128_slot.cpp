// The same paged core as spectrum_core128.cpp, linked to run from the IWRAM
// core slot in the flat core's place: a 128 that spends enough of its frames
// with another page at 0xC000 runs on it throughout (machine/paging.h).
// Compile it with -marm.
#include "machine/spectrum_machine.h"

#define Z80_CORE_ENTRY SpectrumCore128Slot
#define Z80_CORE_MACHINE tmb::SpectrumMachine128
#define Z80_CORE_SECTION ".core.slot128.text"
#define Z80_CORE_DATA_SECTION ".core.slot128.data"
#include "z80/z80_core_entry.h"
