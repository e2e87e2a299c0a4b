// A small, fast compressor of our own for saved states: a Spectrum 128's
// eight RAM pages do not fit the state slots as they are, but game memory
// is full of runs and repeats. One block of at most 65,535 bytes at a time
// (a state packs page by page).
//
// The packed form is a series of tokens, each starting with one byte t:
//   t = 0x00-0x7F  t + 1 literal bytes follow (1-128)
//   t = 0x80-0xFE  copy (t & 0x7F) + 3 bytes (3-129) from D bytes back,
//                  D in the next two bytes, low byte first (1-65,535)
//   t = 0xFF       as above with 130 bytes, and one more byte follows D
//                  that adds to the length (130-385)
// A copy may overlap what it writes: D = 1 repeats one byte.
#ifndef TAMBERLIN_SYSTEM_STATE_PACK_H
#define TAMBERLIN_SYSTEM_STATE_PACK_H

#include <stdint.h>

namespace tmb {

constexpr uint32_t kPackMaxBlock = 65535;
// The most a block of n bytes can take packed: all literals.
constexpr uint32_t packBound(uint32_t n) { return n + (n + 127) / 128; }
// Entries of the match table the packer takes from its caller, as a power
// of two: 12 (8 KB) packs as well as any size tried on game memory.
constexpr uint32_t kPackTableBits = 12;

// Packs src[0, n) (n at most kPackMaxBlock) into dst, using table (1 <<
// tableBits entries, overwritten). Returns the packed size, or 0 when it
// would exceed capacity: then nothing past dst[capacity) was written. With
// dst null it only measures (capacity is then ignored). It writes dst one
// byte at a time, so dst may lie in SRAM.
uint32_t pack(const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t capacity, uint16_t* table, uint32_t tableBits);

// Where the packer and the difference form (system/state_diff.h) write: a
// capacity check, and with no buffer it only counts. Every store is one byte
// (volatile, so none are merged): the SRAM sits on an 8-bit bus.
struct PackOutput {
  volatile uint8_t* dst;
  uint32_t capacity;
  uint32_t size = 0;
  bool room(uint32_t n) const { return !dst || n <= capacity - size; }
  void put(uint8_t b) {
    if (dst) dst[size] = b;
    ++size;
  }
  void put16(uint32_t v) {
    put(static_cast<uint8_t>(v));
    put(static_cast<uint8_t>(v >> 8));
  }
};

// Unpacks src[0, size) into exactly n bytes at dst. False when the packed
// form is malformed or does not give exactly n bytes; it never reads or
// writes outside the two ranges. With dst null it only checks.
bool unpack(const uint8_t* src, uint32_t size, uint8_t* dst, uint32_t n);

}  // namespace tmb

#endif  // TAMBERLIN_SYSTEM_STATE_PACK_H
