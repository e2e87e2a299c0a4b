// The Z80 core over the Spectrum machine, for the cartridge: ARM code in
// IWRAM with the hot registers pinned to r4-r11, so this unit holds nothing
// but the core and the machine's inline call-outs. Compile it with -marm.
// The copy that counts R, linked to run from the core slot in the place of
// the one that does not (spectrum_core_r_unread.cpp) once a game uses R
// (machine/paging.h).
#include "machine/spectrum_machine.h"

#define Z80_CORE_ENTRY SpectrumCore
#define Z80_CORE_MACHINE tmb::SpectrumMachine
#define Z80_CORE_SECTION ".core.flat.text"
#define Z80_CORE_DATA_SECTION ".core.flat.data"
#include "z80/z80_core_entry.h"
