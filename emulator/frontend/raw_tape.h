// A raw .TAP or .TZX file that Pogoshell starts: the file is told by its
// bytes (the TZX signature; for a TAP, a chain of blocks that begins with a
// standard header whose parity holds), and a tape image for the deck is
// written into EWRAM whose block records point at the file's own bytes in
// the cartridge. TZX blocks that need unpacking or rewriting (CSW
// recordings, generalized data, call and select lists, pulses of 32,768
// T-states or more) end the tape there: what comes before them plays. So do
// a block whose length leads past the cartridge, one whose timings of 0
// would make thousands of edges within one instant, and the first block
// from which the tape's jumps and loops would go round in circles without
// playing anything.
#ifndef TAMBERLIN_FRONTEND_RAW_TAPE_H
#define TAMBERLIN_FRONTEND_RAW_TAPE_H

#include <stdint.h>

#include "layout/tape_image.h"
#include "system/memory_map.h"

namespace tmb {

// Behind the tape deck and its menu, below the PogoStartBlock.
constexpr uint32_t kRawTapeImage = kRawTapeArea;
constexpr uint32_t kRawTapeImageEnd = kRawTapeAreaEnd;

// The tape image built from the file at `file`, at kRawTapeImage; 0 when the
// bytes are not a tape this reader knows (or one without a playable block).
uint32_t rawTapeImage(uint32_t file);

// The image at kRawTapeImage (this reader's, or the saved tape's): block
// record `block` of its table, right behind the header, and the header of
// `blockCount` records, `length` bytes in all.
TapeBlockRecord& rawTapeRecord(uint32_t block);
void writeRawTapeHeader(uint32_t blockCount, uint32_t length, uint8_t machine);

// Whether the bytes at `address` start a file this reader would play (a TZX
// signature, or a TAP's first header); nothing is written.
bool looksLikeTapeFile(uint32_t address);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_RAW_TAPE_H
