// The machine of a file Pogoshell starts. Its start block gives the file's
// address and path but not its length (the word after the magic is the
// argument count), and behind a file lie the next file's bytes or erased
// flash, so a 128's .SNA is told from a 48K one by what it holds.
#ifndef TAMBERLIN_FRONTEND_POGO_MACHINE_H
#define TAMBERLIN_FRONTEND_POGO_MACHINE_H

#include <stdint.h>

namespace tmb {

// kMachine128 when the tape image's header names the 128, else kMachine48.
uint8_t tapeMachine(uint32_t image);

// Whether the .SNA at `snapshot` is the Spectrum 128's form: the four bytes
// behind its 48K part read as that form's (the TR-DOS byte 0 or 1, bits 6-7
// of the paging byte clear, as a 128 leaves them; not locked with ROM 0 in)
// and as nothing else (four equal bytes are zeros or erased flash; a tape's
// start is the next file); and when the paging byte puts page 5 or 2 at
// 0xC000, the 48K part holds that page twice, as the 147,487-byte form does.
// A 48K .SNA directly followed by a file whose third and fourth bytes happen
// to pass can still be taken for a 128's; files behind which Pogoshell's
// tree has erased flash, zeros or a tape never are.
bool snaLooks128(uint32_t snapshot);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_POGO_MACHINE_H
