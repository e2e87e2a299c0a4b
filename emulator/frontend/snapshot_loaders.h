// The .SNA and .Z80 (versions 1-3; 48K and 128) loaders. Each reads the file in
// place, sets every register in the Z80StateRecord (hot ones included) and
// fills Z80 RAM 0x4000-0xFFFF. Nothing is checked: any bytes load as some
// machine, and no write ever lands outside Z80 RAM.
#ifndef TAMBERLIN_FRONTEND_SNAPSHOT_LOADERS_H
#define TAMBERLIN_FRONTEND_SNAPSHOT_LOADERS_H

#include <stdint.h>

namespace tmb {

constexpr uint32_t kSnaHeaderSize = 27;
constexpr uint32_t kZ80HeaderSize = 30;
constexpr int32_t kZ80Version1Budget = 65535;
// A version 3 block of this length holds 16,384 bytes uncompressed.
constexpr uint32_t kZ80RawBlockLength = 0xFFFF;

constexpr uint32_t kSna128Size = 131103;  // the shorter form: five more pages

// A .Z80 of version 2 or 3 (its extra header's length) in a Spectrum 128
// hardware mode (byte 34): 128, with Interface 1 or with MGT, and the +2.
inline bool isZ80Mode128(uint8_t extraLength, uint8_t mode) {
  if (extraLength == 23) return mode == 3 || mode == 4;
  return (mode >= 4 && mode <= 6) || mode == 12;
}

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
