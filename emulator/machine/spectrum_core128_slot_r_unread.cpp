// The core slot's paged core (spectrum_core128_slot.cpp) with R left alone,
// for a 128 game that has not used R yet (machine/paging.h). Compile it
// with -marm.
#include "machine/spectrum_machine.h"

#define Z80_CORE_ENTRY SpectrumCore128SlotRUnread
#define Z80_CORE_MACHINE tmb::SpectrumMachine128RUnread
#define Z80_CORE_SECTION ".core.slot128_r_unread.text"
#define Z80_CORE_DATA_SECTION ".core.slot128_r_unread.data"
#include "z80/z80_core_entry.h"
