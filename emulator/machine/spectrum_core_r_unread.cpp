// The flat core as a game starts on it: R left alone, a GBA cycle less an
// instruction, until the game's first LD A,R or LD R,A parks it for the
// copy that counts (spectrum_core.cpp). The boot loads it into the core
// slot. Compile it with -marm.
#include "machine/spectrum_machine.h"

#define Z80_CORE_ENTRY SpectrumCoreRUnread
#define Z80_CORE_MACHINE tmb::SpectrumMachineRUnread
#include "z80/z80_core_entry.h"
