// The .SNA and .Z80 (versions 1-3; 48K and 128) loaders. Each reads the file in
// place, sets every register in the Z80StateRecord (hot ones included) and
// fills Z80 RAM 0x4000-0xFFFF. Nothing is checked: any bytes load as some
// machine, and no write ever lands outside Z80 RAM.
#ifndef TAMBERLIN_FRONTEND_SNAPSHOT_LOADERS_H
#define TAMBERLIN_FRONTEND_SNAPSHOT_LOADERS_H

#include <stdint.h>

#include "layout/snapshot_format.h"

namespace tmb {

// `snapshot` is the GBA address of the file's first byte; `machine` the
// directory's (machine/paging.h), `length` the file's or 0 when not known.
// A 128 .SNA needs both to say 128 (a 48K one may run on a 128 by choice;
// with no length known it is taken for one);
// a 128 .Z80 says so itself. A 48K snapshot on a 128 starts with the 48K
// ROM and paging unlocked, as the 128's SPECTRUM command leaves it.
void loadSna(uint32_t snapshot, uint8_t machine = 0, uint32_t length = 0);
void loadZ80(uint32_t snapshot, uint8_t machine = 0);

// Type 0 is a .SNA, any other value a .Z80.
void runSnapshotLoader(uint8_t type, uint32_t snapshot, uint8_t machine = 0, uint32_t length = 0);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_SNAPSHOT_LOADERS_H
